/*
 * Runs each task to its end inside start, through run_task_process, and keeps its number and
 * summary; wait hands them back once, under slot 0.
 */
#include "tasks/process_workers.h"

#include <stdexcept>

void Process_Workers::start(unsigned, unsigned number, const Activity_Task& task,
                            const std::string& stem) {
    ended_.emplace(number, run_task_process(command_, task, stem));
}

std::pair<unsigned, std::pair<unsigned, Task_Summary> > Process_Workers::wait() {
    if (!ended_) throw std::logic_error("Process_Workers::wait: no task was started");
    auto result = std::make_pair(0u, std::move(*ended_));
    ended_.reset();
    return result;
}
