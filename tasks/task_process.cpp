/*
 * Starts one task as a child process of this program in task mode and turns the way it ended into
 * a Task_Summary. run_task_process builds the command line and an environment, spawns the child
 * with its output going to a log file and registers it with task_process_started. It then blocks
 * in wait_for until the child exits and reads back the summary the child wrote. A child that could
 * not be spawned or waited for, was killed, or left no summary yields a crashed summary. Stopping
 * signals are blocked around the spawn and around the reaping, so no handler runs between the
 * spawn and task_process_started, or between task_process_ended and the reaping.
 */
#include "tasks/task_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tasks/task_files_on_stop.h"

extern char** environ;

namespace {

// The environment of this process with KESTRANE_THREADS set to `threads` (left as it is for 0).
std::vector<std::string> task_environment(unsigned threads) {
    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v) {
        // Every existing KESTRANE_THREADS entry is dropped so that the one appended below is the
        // only one; 17 is the length of the prefix including the equals sign.
        if (threads > 0 && std::strncmp(*v, "KESTRANE_THREADS=", 17) == 0) continue;
        variables.emplace_back(*v);
    }
    if (threads > 0) variables.push_back("KESTRANE_THREADS=" + std::to_string(threads));
    return variables;
}

// Exposes each string's buffer as char*, followed by the null terminator that posix_spawn expects
// for argv and envp; the pointers stay valid only while `texts` is alive and unchanged.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& t : texts) result.push_back(t.data());
    result.push_back(nullptr);
    return result;
}

// Waits for the task process to end, then reaps it with the stopping signals held back, so that
// a signal's handler never kills a process id that is free again. Its wait status, or -1.
int wait_for(pid_t child) {
    siginfo_t ended{};
    int waited = 0;
    // The loop restarts a wait interrupted by a signal; WNOWAIT leaves the child unreaped, so its
    // process id is not free yet.
    while ((waited = waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT)) < 0 &&
           errno == EINTR) {
    }
    const Stopping_Signals_Blocked blocked;
    task_process_ended();
    int status = 0;
    if (waited < 0 || waitpid(child, &status, 0) != child) return -1;
    return status;
}

Task_Summary crashed(const std::string& how) {
    Task_Summary summary;
    summary.status = Task_Summary::Status::crashed;
    summary.message = how;
    return summary;
}

}  // namespace

std::string own_executable() {
    std::vector<char> path(4096);
    // readlink does not terminate the path, so the returned length builds the string; an empty
    // result means the link could not be read.
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return {};
    return std::string(path.data(), static_cast<std::size_t>(length));
}

Task_Summary run_task_process(const Task_Command& command, const Activity_Task& task,
                              const std::string& stem) {
    const std::string summary_path = stem + ".run.summary";
    const std::string log = stem + ".log";
    // A summary left by an earlier run with the same stem is removed first, so only one written by
    // the new child can be read below.
    std::remove(summary_path.c_str());
    std::vector<std::string> arguments = {command.program, "--task", task_text(task), "--run-file",
                                          stem + ".run"};
    if (command.budget.rows > 0) {
        arguments.insert(arguments.end(), {"--rows-budget", std::to_string(command.budget.rows)});
    }
    if (command.budget.memory_kib > 0) {
        // The budget is passed in whole MiB, truncated: 1536 KiB becomes 1.
        arguments.insert(arguments.end(),
                         {"--memory-budget", std::to_string(command.budget.memory_kib / 1024)});
    }
    arguments.insert(arguments.end(),
                     {"--split-columns", std::to_string(command.split_width), command.network});
    std::vector<std::string> environment = task_environment(command.threads);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in order: stdout is opened on the log first, then stderr is made a copy of
    // it, so both streams go to the log.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    int spawned = 0;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    {
        // The process starts with the signal mask this one had before.
        const Stopping_Signals_Blocked blocked;
        posix_spawnattr_setsigmask(&attributes, &blocked.previous());
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        // The pointer arrays built here are temporaries that last until the end of this statement.
        spawned = posix_spawn(&child, command.program.c_str(), &actions, &attributes,
                              pointers(arguments).data(), pointers(environment).data());
        if (spawned == 0) task_process_started(child, stem);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return crashed("could not be started: " + std::string(std::strerror(spawned)));
    const int status = wait_for(child);
    if (status == -1)
        return crashed("could not be waited for: " + std::string(std::strerror(errno)));
    if (WIFSIGNALED(status)) {
        return crashed("was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
                       strsignal(WTERMSIG(status)) + ")");
    }
    std::optional<Task_Summary> summary = read_task_summary(summary_path);
    if (!summary) {
        return crashed("ended with status " + std::to_string(WEXITSTATUS(status)) +
                       " without a summary (its console: " + log + ")");
    }
    std::remove(summary_path.c_str());
    // The log is kept only for a crashed summary.
    if (summary->status != Task_Summary::Status::crashed) std::remove(log.c_str());
    return *summary;
}
