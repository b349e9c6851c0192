#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tasks/activity_task.h"
#include "tasks/task_summary.h"

// The tasks of one run, from the whole problem down to the tasks that finish: each waiting task
// has a number (its run file's name), a finished one leaves its run file, a split one its
// children, a crashed one is tried once more, then split, then ends the run.
class Task_Queue {
   public:
    // The run files are named stem + ".task" + number + ".run".
    Task_Queue(Activity_Task root, std::string stem);

    bool has_waiting() const { return !waiting_.empty(); }
    // The next waiting task and its number.
    std::pair<unsigned, Activity_Task> take();
    // The name of task `number`'s files without their ending (".run", ".run.summary", ".log").
    std::string stem_of(unsigned number) const;
    // What those names start with, and how many tasks have a number so far (read by the
    // handlers of the stopping signals, which remove their files).
    const std::string& stem() const { return stem_; }
    const std::atomic<unsigned>& numbered() const { return numbered_; }

    // Records what became of task `number` and writes its line to the console. A task that
    // failed ends the run: Run_Error with the message and status of the single run's failure;
    // one that crashed after it was split is a Run_Error too.
    void settle(unsigned number, const Task_Summary& summary, std::ostream& console);

    // The run files of the finished tasks that found modes.
    const std::vector<std::string>& run_files() const { return run_files_; }
    // Over the finished tasks: their modes, processor time and largest peak of memory.
    std::uint64_t modes() const { return modes_; }
    double cpu_seconds() const { return cpu_seconds_; }
    std::size_t largest_peak_kib() const { return largest_peak_kib_; }
    // The summaries of every task settled, by number, for the bench.
    const std::vector<std::pair<Activity_Task, Task_Summary> >& settled() const { return settled_; }

   private:
    struct Entry {
        Activity_Task task;
        unsigned attempts = 0;  // crashes so far
    };
    void add(Entry entry);

    std::string stem_;
    std::deque<std::pair<unsigned, Entry> > waiting_;
    std::vector<Entry> entries_;  // every task by number
    std::atomic<unsigned> numbered_{0};
    unsigned running_ = 0;
    unsigned finished_ = 0;
    std::vector<std::string> run_files_;
    std::uint64_t modes_ = 0;
    double cpu_seconds_ = 0;
    std::size_t largest_peak_kib_ = 0;
    std::vector<std::pair<Activity_Task, Task_Summary> > settled_;
};

// Where tasks run: `slots` of them at once.
class Task_Workers {
   public:
    virtual ~Task_Workers() = default;
    virtual unsigned slots() const = 0;
    // Starts task `number` (whose files are named by stem) in a free slot.
    virtual void start(unsigned slot, unsigned number, const Activity_Task& task,
                       const std::string& stem) = 0;
    // Waits for a started task to end: its slot, its number and its summary.
    virtual std::pair<unsigned, std::pair<unsigned, Task_Summary> > wait() = 0;
};

// Hands the queue's tasks to the workers' free slots until every task is settled.
void work_through(Task_Queue& queue, Task_Workers& workers, std::ostream& console);
