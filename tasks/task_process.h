#pragma once

#include <string>

#include "tasks/activity_task.h"
#include "tasks/task_modes.h"
#include "tasks/task_summary.h"

// How a worker starts the process of a task: the program (in task mode, see task_mode.h), the
// network file, the threads of the process and the task's budget.
struct Task_Command {
    std::string program;
    std::string network;
    unsigned threads = 0;  // 0: every core
    Task_Budget budget;
    unsigned split_width = 1;
};

// Runs the task in a process of its own, writing its modes to stem + ".run" and its summary to
// stem + ".run.summary" (its console goes to stem + ".log", kept only when it did not finish), and
// waits for it. A process that is killed, or that ends without a summary, gives a summary of
// status crashed that says how it ended.
Task_Summary run_task_process(const Task_Command& command, const Activity_Task& task,
                              const std::string& stem);

// The path of this process's own executable, for starting it again in task mode or finding the
// programs built beside it.
std::string own_executable();
