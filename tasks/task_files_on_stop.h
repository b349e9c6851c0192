#pragma once

#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <string>

// What a run stopped by a signal (Ctrl-C, or mpirun ending its job) leaves of its tasks: nothing.
// The process of the task running in this process is killed before it can write more, then its
// files are removed, and on rank 0 the run files of every task numbered so far. The signal path
// reads only what is kept here in plain form, and makes only async-signal-safe calls.

// The tasks named stem + ".task" + number, for every number below `numbered`, may have run files
// and summaries (until forget_numbered_tasks). The counter must outlive that call.
void watch_numbered_tasks(const std::string& stem, const std::atomic<unsigned>* numbered);
void forget_numbered_tasks();

// SIGHUP, SIGINT, SIGTERM and SIGABRT held back while the object lives (and delivered after).
class Stopping_Signals_Blocked {
   public:
    Stopping_Signals_Blocked();
    ~Stopping_Signals_Blocked();
    Stopping_Signals_Blocked(const Stopping_Signals_Blocked&) = delete;
    Stopping_Signals_Blocked& operator=(const Stopping_Signals_Blocked&) = delete;
    // The mask before, which the object restores.
    const sigset_t& previous() const { return previous_; }

   private:
    sigset_t previous_;
};

// The task process `child` writes the files stem + ".run", ".run.summary" and ".log" (until
// task_process_ended). Call both with the stopping signals blocked, so that no signal comes
// between the start of the process and its registration, nor between its end and the
// registration's.
void task_process_started(pid_t child, const std::string& stem);
void task_process_ended();

// Kills the running task process and waits for it, then removes its files and those of the
// numbered tasks. Async-signal-safe: called from the handlers of the stopping signals.
void remove_task_files_now();

// For a process that writes no report (an MPI worker): SIGHUP, SIGINT and SIGTERM remove the task
// files, then end the program as the signal would.
void remove_task_files_on_stopping_signals();
