#include <cstdio>
#include <iostream>
#include <new>
#include <stdexcept>
#include <system_error>

#include "computation/computation.h"
#include "computation/run_error.h"
#include "driver/command_line.h"
#include "driver/report_run.h"
#include "matrix/allocation.h"
#include "parser/parser.h"

namespace {

// Prints a failure as the command line reports it: its text on standard output after every
// console line so far, the system's reason (if any) on standard error.
int stop(const Run_Error& error) {
    std::cout << std::flush;
    fputs(error.what(), stdout);
    fflush(stdout);
    if (!error.error_text().empty()) fputs(error.error_text().c_str(), stderr);
    return error.status();
}

// The run's steps: the file names, the threads, the network file, the report.
int run(int argc, char** argv) {
    const run_names names = get_filein_fileout(argc, argv);
    Computation computation(threads_asked_for(), &std::cout);
    const network_file file = parser(names.input.c_str(), std::cout);
    write_report(file, names, computation);
    printf("\nProgram correctly finished.\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const Run_Error& error) {
        return stop(error);
    } catch (const std::bad_alloc&) {
        return stop(out_of_memory_error("tables of the computation"));
    } catch (const std::length_error&) {
        return stop(out_of_memory_error("tables of the computation"));
    } catch (const std::system_error& error) {
        // Threads the system will not start are done without; any other refusal ends the run.
        std::cout << std::flush;
        printf("\nThe system refused the run a resource: %s\nProgramm prematurely finished.\n",
               error.what());
        fflush(stdout);
        return 1;
    }
}
