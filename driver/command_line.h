#pragma once

#include <string>

// The names a run is started with.
struct run_names {
    std::string invocation;  // argv[0], for the report banner
    std::string input;       // the network file
    std::string output;      // the report
};

// Exactly two file names, which must name different files; otherwise Run_Error with the usage
// text, or the same-file message.
run_names get_filein_fileout(int argc, char** argv);

// The threads KESTRANE_THREADS asks the run to use (0, the default, also when it is set but
// empty: every core); Run_Error with its message for a value that is not a whole number from 1
// to 1024.
unsigned threads_asked_for();
