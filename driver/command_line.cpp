#include "driver/command_line.h"

#include "computation/message.h"
#include "computation/run_error.h"
#include "driver/modes_option.h"
#include "driver/same_file.h"
#include "tableau/worker_pool.h"

run_names get_filein_fileout(int argc, char** argv) {
    run_names names;
    const int first_name = take_options(argc, argv, names);
    if (first_name < 0 || argc - first_name != 2) {
        throw Run_Error(Failure::input,
                        "\nKESTRANE [path]inputfile [path]outputfile\n\n"
                        "\nFilenames as program parameters are not found\n\n");
    }
    names.invocation = argv[0];
    names.input = argv[first_name];
    names.output = argv[first_name + 1];
    if (names.input == names.output || names_same_file(names.input.c_str(), names.output.c_str())) {
        throw Run_Error(Failure::input,
                        formatted("\nThe name of the input file\n%s\nis the same as the name of "
                                  "the output file\n%s\nProgram prematurely finished.",
                                  names.input.c_str(), names.output.c_str()));
    }
    check_modes_file_name(names);
    return names;
}

unsigned threads_asked_for() {
    unsigned threads = 0;
    if (!threads_from_environment(&threads)) {
        throw Run_Error(Failure::input,
                        "\nKESTRANE_THREADS must be a whole number from 1 to 1024.\n"
                        "Programm prematurely finished.\n");
    }
    return threads;
}
