#include "driver/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "driver/modes_option.h"
#include "driver/same_file.h"
#include "parser/parser.h"
#include "tableau/worker_pool.h"

run_names get_filein_fileout(int argc, char** argv) {
    run_names names;
    const int first_name = take_options(argc, argv, names);
    if (first_name < 0 || argc - first_name != 2) {
        printf("\nKESTRANE [path]inputfile [path]outputfile\n\n");
        printf("\nFilenames as program parameters are not found\n\n");
        exit(1);
    }
    names.invocation = argv[0];
    names.input = argv[first_name];
    names.output = argv[first_name + 1];
    if (names.input == names.output || names_same_file(names.input.c_str(), names.output.c_str())) {
        printf(
            "\nThe name of the input file\n%s\nis the same as the name of the output file\n%s\n"
            "Program prematurely finished.",
            names.input.c_str(), names.output.c_str());
        exit(1);
    }
    check_modes_file_name(names);
    return names;
}

void use_threads_from_environment() {
    unsigned threads = 0;
    if (!threads_from_environment(&threads)) {
        printf(
            "\nKESTRANE_THREADS must be a whole number from 1 to 1024.\n"
            "Programm prematurely finished.\n");
        exit(1);
    }
    if (threads != 0) set_thread_count(threads);
}

network_file read_network(const std::string& name) {
    std::optional<network_file> file = parser(name.c_str());
    if (!file) exit(1);
    return std::move(*file);
}
