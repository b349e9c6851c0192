#pragma once

#include <string>
#include <utility>

#include "tasks/task_process.h"
#include "tasks/task_queue.h"

// The ranks 1 to N - 1 of the MPI job as the slots of rank 0's queue: rank 0 sends a task to a
// free rank, which runs it in a process of its own (run_task_process) and sends its summary
// back.
class Mpi_Workers : public Task_Workers {
   public:
    // ranks: the size of the job (at least 2).
    explicit Mpi_Workers(int ranks) : ranks_(ranks) {}
    unsigned slots() const override { return static_cast<unsigned>(ranks_ - 1); }
    void start(unsigned slot, unsigned number, const Activity_Task& task,
               const std::string& stem) override;
    std::pair<unsigned, std::pair<unsigned, Task_Summary> > wait() override;

   private:
    int ranks_;
};

// Rank 0 tells every other rank that there is no more work.
void release_workers(int ranks);

// The loop of ranks 1 to N - 1: runs the tasks rank 0 sends with `command` (its program,
// network, budget and split width) until rank 0 releases it.
void serve_tasks(const Task_Command& command);
