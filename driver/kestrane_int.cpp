#include <cstdio>
#include <iostream>
#include <new>
#include <stdexcept>
#include <system_error>

#include "computation/computation.h"
#include "computation/run_error.h"
#include "driver/command_line.h"
#include "driver/progress_line.h"
#include "driver/report_run.h"
#include "driver/whole_numbers.h"
#include "matrix/allocation.h"
#include "parser/parser.h"
#include "tasks/task_mode.h"

namespace {

// The run's steps: the help or the version asked for alone, else the file names, the progress
// line and the threads, the network file, the report. The progress line is erased before the last
// console line, and on a failure before its message.
int run(int argc, char** argv) {
    if (answered_help_or_version(argc, argv)) return 0;
    const run_names names = get_filein_fileout(argc, argv);
    Progress_Line progress(stderr, std::cout, progress_line_wanted());
    Computation computation(threads_asked_for(), &progress.console());
    progress.follow(computation);
    const network_file file = parser(names.input.c_str(), std::cout);
    write_report(file, names, computation);
    progress.erase();
    printf("\nProgram correctly finished.\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (asks_for_task_mode(argc, argv)) return task_mode(argc, argv);
    try {
        return run(argc, argv);
    } catch (const Run_Error& error) {
        return print_failure(error);
    } catch (const std::bad_alloc&) {
        return print_failure(out_of_memory_error("tables of the computation"));
    } catch (const std::length_error&) {
        return print_failure(out_of_memory_error("tables of the computation"));
    } catch (const std::system_error& error) {
        // Threads the system will not start are done without; any other refusal ends the run.
        std::cout << std::flush;
        printf("\nThe system refused the run a resource: %s\nProgramm prematurely finished.\n",
               error.what());
        fflush(stdout);
        return 1;
    }
}
