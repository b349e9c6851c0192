/*
 * Runs one task as a process of its own. It parses the command line, reads the network, computes
 * the task's modes within the given budget, then writes either a run file or a split outcome, and
 * writes a summary next to the run file. task_mode is the entry point; asks_for_task_mode tells
 * whether argv starts with --task. Run errors, values too large and memory exhaustion become a
 * failed or crashed summary rather than an exit code, so the caller reads those outcomes from the
 * summary file. Bad arguments or an unwritable summary return 1.
 */
#include "tasks/task_mode.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>

#include "computation/computation.h"
#include "computation/run_error.h"
#include "driver/whole_numbers.h"
#include "engine/analysis.h"
#include "matrix/range_error.h"
#include "tasks/run_file.h"
#include "tasks/task_modes.h"
#include "tasks/task_summary.h"

namespace {

struct Task_Arguments {
    Activity_Task task;
    std::string run_file;
    std::string network;
    Task_Budget budget;
    unsigned split_width = 1;
};

std::size_t option_number(const char* text, const char* option) {
    // The limit SIZE_MAX / 1024 keeps the product of --memory-budget times 1024 within size_t.
    const std::optional<std::size_t> value = whole_number(text, SIZE_MAX / 1024);
    if (!value) {
        throw std::invalid_argument(std::string(option) + " takes a whole number, not \"" + text +
                                    "\"");
    }
    return *value;
}

Task_Arguments task_arguments(int argc, char** argv) {
    Task_Arguments arguments;
    bool has_task = false;
    int i = 1;
    // Options come in pairs and must precede the network path. The loop stops at the first
    // argument without a leading -- or when no value follows it.
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--task") {
            arguments.task = task_from_text(value);
            has_task = true;
        } else if (option == "--run-file") {
            arguments.run_file = value;
        } else if (option == "--rows-budget") {
            arguments.budget.rows = option_number(value, "--rows-budget");
        } else if (option == "--memory-budget") {
            // The budget is given in MiB, as the usage text says, and is stored in KiB.
            arguments.budget.memory_kib = option_number(value, "--memory-budget") * 1024;
        } else if (option == "--split-columns") {
            arguments.split_width = static_cast<unsigned>(option_number(value, "--split-columns"));
        } else {
            throw std::invalid_argument("unknown option " + option);
        }
    }
    // Exactly one argument must remain: the network file. For example, "--task T --run-file f net"
    // has argc 6, and the loop stops with i = 5, so i + 1 == argc.
    if (!has_task || arguments.run_file.empty() || i + 1 != argc) {
        throw std::invalid_argument(
            "usage: --task TASK --run-file FILE [--rows-budget ROWS] [--memory-budget MIB] "
            "[--split-columns K] NETWORK");
    }
    arguments.network = argv[i];
    return arguments;
}

void add_usage(Task_Summary& summary) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, hence peak_kib; the CPU time adds user and system time,
    // seconds plus microseconds.
    summary.peak_kib = static_cast<std::size_t>(usage.ru_maxrss);
    summary.cpu_seconds =
        static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Task_Summary computed(const Task_Arguments& arguments) {
    Computation computation(threads_asked_for(), &std::cout);
    Analysis analysis(read_network_file(arguments.network, computation), computation);
    const Wide_Mat& R = analysis.reduced_system();
    Task_Outcome outcome = task_modes(R, analysis.subset_irreversibility(), arguments.task,
                                      arguments.budget, arguments.split_width, computation);
    Task_Summary summary;
    // A split task writes no run file; its summary carries the columns to split on and whether the
    // budget was exceeded.
    if (outcome.split) {
        summary.status = Task_Summary::Status::split;
        summary.columns = outcome.split_columns;
        summary.over_budget = outcome.over_budget;
    } else {
        write_run_file(arguments.run_file, outcome.modes);
        summary.status = Task_Summary::Status::finished;
        summary.modes = static_cast<std::uint64_t>(outcome.modes.rows());
    }
    return summary;
}

Task_Summary failed(const Run_Error& error) {
    Task_Summary summary;
    summary.status = Task_Summary::Status::failed;
    summary.exit_status = error.status();
    summary.message = error.what();
    return summary;
}

}  // namespace

bool asks_for_task_mode(int argc, char** argv) {
    return argc > 1 && std::strcmp(argv[1], "--task") == 0;
}

int task_mode(int argc, char** argv) {
    // A task whose worker is gone (stopped by Ctrl-C under mpirun, say) ends with it.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) return 1;
    Task_Arguments arguments;
    try {
        arguments = task_arguments(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    Task_Summary summary;
    try {
        summary = computed(arguments);
    } catch (const Run_Error& error) {
        summary = failed(error);
    } catch (const Value_Too_Large&) {
        // A value too wide for any width is reported as a failed task, with the error that
        // value_too_large_error builds.
        summary = failed(value_too_large_error("ELEMENTARY MODES"));
    } catch (const std::bad_alloc&) {
        // Memory exhaustion is recorded as crashed rather than failed, and it sets no exit status.
        summary.status = Task_Summary::Status::crashed;
        summary.message = "ran out of memory";
    }
    // Usage is measured after the computation, so the peak memory and CPU time cover all of it,
    // also for a failed task.
    add_usage(summary);
    std::cout << std::flush;
    // The summary sits at the run file's path plus ".summary"; only a failure to write it makes
    // the exit status 1 at this point.
    if (!write_task_summary(arguments.run_file + ".summary", summary)) {
        std::fprintf(stderr, "Cannot write the task summary %s.summary\n",
                     arguments.run_file.c_str());
        return 1;
    }
    return 0;
}
