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

extern char** environ;

namespace {

// The environment of this process with KESTRANE_THREADS set to `threads` (left as it is for 0).
std::vector<std::string> task_environment(unsigned threads) {
    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v) {
        if (threads > 0 && std::strncmp(*v, "KESTRANE_THREADS=", 17) == 0) continue;
        variables.emplace_back(*v);
    }
    if (threads > 0) variables.push_back("KESTRANE_THREADS=" + std::to_string(threads));
    return variables;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& t : texts) result.push_back(t.data());
    result.push_back(nullptr);
    return result;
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
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return {};
    return std::string(path.data(), static_cast<std::size_t>(length));
}

Task_Summary run_task_process(const Task_Command& command, const Activity_Task& task,
                              const std::string& stem) {
    const std::string summary_path = stem + ".run.summary";
    const std::string log = stem + ".log";
    std::remove(summary_path.c_str());
    std::vector<std::string> arguments = {command.program, "--task", task_text(task), "--run-file",
                                          stem + ".run"};
    if (command.budget.rows > 0) {
        arguments.insert(arguments.end(), {"--rows-budget", std::to_string(command.budget.rows)});
    }
    if (command.budget.memory_kib > 0) {
        arguments.insert(arguments.end(),
                         {"--memory-budget", std::to_string(command.budget.memory_kib / 1024)});
    }
    arguments.insert(arguments.end(),
                     {"--split-columns", std::to_string(command.split_width), command.network});
    std::vector<std::string> environment = task_environment(command.threads);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, command.program.c_str(), &actions, nullptr,
                                    pointers(arguments).data(), pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return crashed("could not be started: " + std::string(std::strerror(spawned)));
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return crashed("could not be waited for: " + std::string(std::strerror(errno)));
    }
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
    if (summary->status != Task_Summary::Status::crashed) std::remove(log.c_str());
    return *summary;
}
