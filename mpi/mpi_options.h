#pragma once

#include <optional>
#include <string>

#include "driver/command_line.h"
#include "tasks/task_process.h"

// What kestrane-mpi is started with:
//
//   mpirun -np N kestrane-mpi [--split-depth D] [--split-columns K] [--rows-budget ROWS]
//       [--memory-budget MIB] [--run-dir DIR] [--task-program PROGRAM] [--task-log FILE]
//       NETWORK REPORT
struct Mpi_Options {
    run_names names;
    // Splits of the whole problem before any task is computed; unset: from the number of ranks.
    std::optional<unsigned> split_depth;
    std::string run_dir;   // where the run files go: the report's folder by default
    std::string task_log;  // one line per settled task for the bench, or empty for none
    Task_Command command;  // program, network, budget and split width of every task
};

// The default budgets of a task: rows of its mode tableau (tasks this large take several GiB)
// and half of the machine's memory.
constexpr std::size_t default_rows_budget = 20'000'000;
std::size_t default_memory_budget_kib();

// The split depth when none is asked for: enough tasks for eight per worker rank (ranks 1 to
// N - 1; alone, rank 0 is the worker), so that every rank has work while the largest tasks
// finish. (On ecc2comp_glc, the queue's replay finishes soonest with 8 to 36 tasks
// per worker from 8 ranks on; deeper splits cost more processor time in all.)
unsigned default_split_depth(int ranks);

// Reads the options and the two file names; Run_Error with the usage text or the reason for
// anything else.
Mpi_Options mpi_options(int argc, char** argv);
