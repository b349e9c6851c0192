/*
 * Turns the command line into run_names, answers --help and --version given alone, and prints a
 * Run_Error as the command line reports it. get_filein_fileout checks the two file names, then
 * hands the mode file to check_modes_file_name; every refusal is a Run_Error with Failure::input.
 */
#include "driver/command_line.h"

#include <cstdio>
#include <cstring>
#include <iostream>

#include "computation/message.h"
#include "computation/run_error.h"
#include "driver/modes_option.h"
#include "driver/same_file.h"
#include "driver/version.h"

run_names get_filein_fileout(int argc, char** argv) {
    run_names names;
    const int first_name = take_options(argc, argv, names);
    // Exactly two names must follow the options. For kestrane --modes m.h5 in out, argc is 5 and
    // first_name 3, leaving 2. A -1 from take_options gives the usage text.
    if (first_name < 0 || argc - first_name != 2) {
        throw Run_Error(Failure::input,
                        "\nKESTRANE [path]inputfile [path]outputfile\n\n"
                        "\nFilenames as program parameters are not found\n\n");
    }
    names.invocation = argv[0];
    names.input = argv[first_name];
    names.output = argv[first_name + 1];
    // Equal spellings are refused without asking the file system; otherwise names_same_file
    // decides.
    if (names.input == names.output || names_same_file(names.input.c_str(), names.output.c_str())) {
        throw Run_Error(Failure::input,
                        formatted("\nThe name of the input file\n%s\nis the same as the name of "
                                  "the output file\n%s\nProgram prematurely finished.",
                                  names.input.c_str(), names.output.c_str()));
    }
    check_modes_file_name(names);
    return names;
}

bool answered_help_or_version(int argc, char** argv) {
    // Only the option alone counts. --help followed by file names is not answered here and goes on
    // to take_options, which refuses it.
    if (argc != 2) return false;
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        printf(
            "Usage: kestrane [--modes FILE.h5] [--canonical-signs] NETWORK REPORT\n"
            "\n"
            "Reads the metabolic network in the file NETWORK and writes its structural analysis\n"
            "to the file REPORT; with --modes, the elementary modes also go to the HDF5 file\n"
            "FILE.h5.\n"
            "\n"
            "  -h, --help          print this text and exit\n"
            "  --version           print the program's version and exit\n"
            "  --canonical-signs   list every mode made only of reversible reactions with its\n"
            "                      first non-zero coefficient positive, as kestrane-mpi does\n"
            "\n"
            "Environment:\n"
            "  KESTRANE_THREADS=N   the threads of the computation, 1 to 1024 (default: every "
            "core)\n"
            "  KESTRANE_PROGRESS=0  no progress line on standard error\n"
            "  KESTRANE_PROGRESS=1  the progress line even when standard error is not a terminal\n"
            "\n"
            "The network file's format and the report are described in README.md.\n");
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        printf("kestrane %s\n", program_version);
        return true;
    }
    return false;
}

int print_failure(const Run_Error& error) {
    // The C++ stream is flushed before fputs writes to stdout, and stdout before stderr. The
    // failure therefore follows every console line already written, and the system's reason
    // follows the failure.
    std::cout << std::flush;
    fputs(error.what(), stdout);
    fflush(stdout);
    if (!error.error_text().empty()) fputs(error.error_text().c_str(), stderr);
    return error.status();
}
