#pragma once

#include <optional>
#include <string>
#include <utility>

#include "tasks/task_process.h"
#include "tasks/task_queue.h"

// One slot in which the tasks run one after another, each in a process of its own: the memory
// peak of the whole run is that of its largest task.
class Process_Workers : public Task_Workers {
   public:
    explicit Process_Workers(Task_Command command) : command_(std::move(command)) {}
    unsigned slots() const override { return 1; }
    void start(unsigned slot, unsigned number, const Activity_Task& task,
               const std::string& stem) override;
    std::pair<unsigned, std::pair<unsigned, Task_Summary> > wait() override;

   private:
    Task_Command command_;
    std::optional<std::pair<unsigned, Task_Summary> > ended_;
};
