#include "driver/command_line.h"

#include "computation/message.h"
#include "computation/run_error.h"
#include "driver/same_file.h"
#include "tableau/worker_pool.h"

run_names get_filein_fileout(int argc, char** argv) {
    if (argc != 3) {
        throw Run_Error(Failure::input,
                        "\nKESTRANE [path]inputfile [path]outputfile\n\n"
                        "\nFilenames as program parameters are not found\n\n");
    }
    run_names names{argv[0], argv[1], argv[2]};
    if (names.input == names.output || names_same_file(argv[1], argv[2])) {
        throw Run_Error(Failure::input,
                        formatted("\nThe name of the input file\n%s\nis the same as the name of "
                                  "the output file\n%s\nProgram prematurely finished.",
                                  names.input.c_str(), names.output.c_str()));
    }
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
