// kestrane-mpi: the report of kestrane, with the elementary modes computed as tasks split by
// reaction activity over the ranks of an MPI job (see README.md).
#include <mpi.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>

#include "computation/computation.h"
#include "computation/run_error.h"
#include "driver/command_line.h"
#include "driver/report_run.h"
#include "driver/same_file.h"
#include "driver/whole_numbers.h"
#include "mpi/mpi_options.h"
#include "mpi/mpi_workers.h"
#include "parser/parser.h"
#include "report/report_file.h"
#include "tasks/process_workers.h"
#include "tasks/run_merge.h"
#include "tasks/task_files_on_stop.h"
#include "tasks/task_mode.h"
#include "tasks/task_queue.h"

namespace {

// One line per settled task (its text, status, modes, processor seconds, peak KiB and the
// columns it was split on), then the seconds the merge of the run files took.
void write_task_log(const std::string& path, const Task_Queue& queue, double merge_seconds) {
    if (path.empty()) return;
    std::ofstream log(path);
    log << "task\tstatus\tmodes\tcpu_seconds\tpeak_kib\tsplit_columns\n";
    for (const auto& [task, summary] : queue.settled()) {
        const char* status = summary.status == Task_Summary::Status::finished ? "finished"
                             : summary.status == Task_Summary::Status::split  ? "split"
                                                                              : "crashed";
        log << task_text(task) << '\t' << status << '\t' << summary.modes << '\t'
            << summary.cpu_seconds << '\t' << summary.peak_kib << '\t';
        for (std::size_t i = 0; i < summary.columns.size(); ++i) {
            log << (i > 0 ? "," : "") << summary.columns[i];
        }
        log << '\n';
    }
    log << "# merge_seconds " << merge_seconds << '\n';
}

// Removes the run files of the queue's finished tasks when the run ends, whether the merge has
// read them or the run stopped before; a stopping signal removes every task's files.
class Run_Files_Removal {
   public:
    explicit Run_Files_Removal(const Task_Queue& queue) : queue_(queue) {
        watch_numbered_tasks(queue.stem(), &queue.numbered());
    }
    ~Run_Files_Removal() {
        forget_numbered_tasks();
        for (const std::string& file : queue_.run_files()) std::remove(file.c_str());
    }
    Run_Files_Removal(const Run_Files_Removal&) = delete;
    Run_Files_Removal& operator=(const Run_Files_Removal&) = delete;

   private:
    const Task_Queue& queue_;
};

// The elementary modes over the subsets, from the tasks run on the other ranks (or, alone, one
// after another here), merged from their run files.
Wide_Mat modes_from_tasks(const Mpi_Options& options, int ranks, unsigned columns,
                          std::ostream& console) {
    Task_Queue queue(
        Activity_Task{{}, {}, options.split_depth.value_or(default_split_depth(ranks))},
        options.run_dir + "/" + last_part_of(options.names.output));
    const Run_Files_Removal removal(queue);
    if (ranks > 1) {
        Mpi_Workers workers(ranks);
        work_through(queue, workers, console);
    } else {
        Process_Workers workers(options.command);
        work_through(queue, workers, console);
    }
    console << "Merging " << queue.run_files().size() << " run files of " << queue.modes()
            << " modes... " << std::flush;
    const auto merge_start = std::chrono::steady_clock::now();
    Wide_Mat modes = merge_run_files(queue.run_files(), columns);
    const std::chrono::duration<double> merge_time = std::chrono::steady_clock::now() - merge_start;
    console << "finished" << std::endl;
    write_task_log(options.task_log, queue, merge_time.count());
    return modes;
}

int coordinate(int argc, char** argv, int ranks) {
    try {
        const Mpi_Options options = mpi_options(argc, argv);
        Computation computation(threads_asked_for(), &std::cout);
        const network_file file = parser(options.names.input.c_str(), std::cout);
        // A stopping signal kills the task process running here (alone, -np 1) and removes the
        // tasks' files before the report's handler keeps the sections written so far.
        before_stopping_signal(remove_task_files_now);
        Run_Options run_options;
        run_options.canonical_signs = true;
        run_options.mode_source = [&](Wide_View R, const simple_vector*) {
            return modes_from_tasks(options, ranks, static_cast<unsigned>(R.columns()), std::cout);
        };
        write_report(file, options.names, computation, std::move(run_options));
        std::printf("\nProgram correctly finished.\n");
        return 0;
    } catch (const Run_Error& error) {
        return print_failure(error);
    } catch (const std::bad_alloc&) {
        return print_failure(out_of_memory_error("tables of the computation"));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A task's process is kestrane-task, or this program started again in task mode outside MPI
    // (where kestrane-task is missing, or through a --task-program that starts it).
    if (asks_for_task_mode(argc, argv)) return task_mode(argc, argv);
    MPI_Init(&argc, &argv);
    int rank = 0;
    int ranks = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    int status = 0;
    if (rank == 0) {
        status = coordinate(argc, argv, ranks);
        release_workers(ranks);
    } else {
        // The workers read the options too; rank 0 reports what is wrong with them.
        remove_task_files_on_stopping_signals();
        try {
            serve_tasks(mpi_options(argc, argv).command);
        } catch (const Run_Error&) {
            MPI_Status ignored;
            MPI_Recv(nullptr, 0, MPI_CHAR, 0, MPI_ANY_TAG, MPI_COMM_WORLD, &ignored);
        }
    }
    MPI_Finalize();
    return status;
}
