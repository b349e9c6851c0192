/*
 * Turns the command line of kestrane-mpi into Mpi_Options. Defaults for the task budgets and the
 * task program are set first, then pairs of a "--" option and its value override them, and the
 * last two arguments name the network and the report. Every problem ends in a Run_Error with
 * Failure::input, most of them through refuse, which appends the usage text. The run folder is
 * checked last, after it has defaulted to the report's folder.
 */
#include "mpi/mpi_options.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "computation/run_error.h"
#include "driver/same_file.h"
#include "driver/whole_numbers.h"

namespace {

const char usage[] =
    "\nUsage: mpirun -np N kestrane-mpi [--split-depth D] [--split-columns K] [--rows-budget "
    "ROWS]\n"
    "       [--memory-budget MIB] [--run-dir DIR] [--task-program PROGRAM] [--task-log FILE]\n"
    "       NETWORK REPORT\n"
    "Programm prematurely finished.\n";

[[noreturn]] void refuse(const std::string& why) {
    // usage begins with a newline; skipping it lets the reason's own trailing newline separate the
    // reason from the usage lines.
    throw Run_Error(Failure::input, "\n" + why + "\n" + std::string(usage + 1));
}

std::size_t option_number(const char* text, const std::string& option, std::size_t largest) {
    const std::optional<std::size_t> value = whole_number(text, largest);
    if (!value) {
        refuse(option + " takes a whole number from 0 to " + std::to_string(largest) + ", not \"" +
               text + "\"");
    }
    return *value;
}

// The absolute form of an existing file's name, for task processes started elsewhere.
std::string absolute(const std::string& name) {
    // Given a null buffer, realpath allocates the result, which is freed after copying. When the
    // name cannot be resolved it is passed on as given.
    char* resolved = realpath(name.c_str(), nullptr);
    if (resolved == nullptr) return name;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// The task program built beside this one (kestrane-task, which starts in a fraction of the time
// this program takes to load its libraries), or this program in task mode where it is missing.
std::string default_task_program() {
    const std::string self = own_executable();
    // With no '/' in the path, rfind gives npos and npos + 1 wraps to 0, so the name looked for is
    // plain kestrane-task.
    const std::string beside = self.substr(0, self.rfind('/') + 1) + "kestrane-task";
    return access(beside.c_str(), X_OK) == 0 ? beside : self;
}

}  // namespace

std::size_t default_memory_budget_kib() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    // Halving the page count before multiplying keeps the product smaller. The result is 0 when
    // sysconf cannot tell the page count or size.
    return static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(page_size) / 1024;
}

unsigned default_split_depth(int ranks) {
    // Eight tasks per worker, with rank 0 counted as the only worker when ranks is 1. The depth is
    // the least power of two reaching that many tasks, capped at 30. For example, four ranks give
    // 3 workers, 24 tasks and depth 5 (32 tasks).
    const unsigned tasks = 8 * static_cast<unsigned>(std::max(1, ranks - 1));
    unsigned depth = 0;
    while (depth < 30 && (1u << depth) < tasks) ++depth;
    return depth;
}

Mpi_Options mpi_options(int argc, char** argv) {
    Mpi_Options options;
    options.names.invocation = argv[0];
    options.command.budget.rows = default_rows_budget;
    options.command.budget.memory_kib = default_memory_budget_kib();
    options.command.program = default_task_program();
    int i = 1;
    // Options are read in pairs while the next argument starts with "--", so a file name beginning
    // with "--" is read as an option.
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc) refuse(option + " needs a value");
        const char* value = argv[i + 1];
        if (option == "--split-depth") {
            options.split_depth = static_cast<unsigned>(option_number(value, option, 30));
        } else if (option == "--split-columns") {
            options.command.split_width = static_cast<unsigned>(option_number(value, option, 64));
            if (options.command.split_width == 0) refuse("--split-columns takes at least 1");
        } else if (option == "--rows-budget") {
            options.command.budget.rows = option_number(value, option, SIZE_MAX);
        } else if (option == "--memory-budget") {
            options.command.budget.memory_kib =
                option_number(value, option, SIZE_MAX / 1024) * 1024;
        } else if (option == "--run-dir") {
            options.run_dir = value;
        } else if (option == "--task-program") {
            options.command.program = value;
        } else if (option == "--task-log") {
            options.task_log = value;
        } else {
            refuse("Unknown option " + option);
        }
    }
    if (argc - i != 2) refuse("kestrane-mpi takes a network file and a report file");
    options.names.input = argv[i];
    options.names.output = argv[i + 1];
    if (names_same_file(options.names.input.c_str(), options.names.output.c_str())) {
        refuse("The network file and the report are the same file");
    }
    options.command.network = absolute(options.names.input);
    if (options.run_dir.empty()) options.run_dir = folder_of(options.names.output);
    // Creating run files in the folder needs both write and search permission. The errno left by
    // access gives the second part of the error.
    if (access(options.run_dir.c_str(), W_OK | X_OK) != 0) {
        throw Run_Error(Failure::input,
                        "\nThe folder for the run files\n" + options.run_dir +
                            "\ncannot take new files.\nProgramm prematurely finished.\n",
                        std::string(std::strerror(errno)) + "\n");
    }
    return options;
}
