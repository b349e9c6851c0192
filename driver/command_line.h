#pragma once

#include <string>

class Run_Error;

// The names a run is started with.
struct run_names {
    std::string invocation;  // argv[0], for the report banner
    std::string input;       // the network file
    std::string output;      // the report
    std::string modes;       // the HDF5 mode file (--modes), or empty for none
    // --canonical-signs: every mode made only of reversible reactions is listed with its first
    // non-zero coefficient positive, as a run split into tasks lists it.
    bool canonical_signs = false;
};

// For `kestrane --help` (or -h) and `kestrane --version`, the option alone, prints the usage or
// the version on standard output and returns true; for any other arguments returns false.
bool answered_help_or_version(int argc, char** argv);

// The options (driver/modes_option.h), then exactly two file names, which must name different
// files, and a mode file that can be written in its place; otherwise Run_Error with the usage
// text, or the message that says why.
run_names get_filein_fileout(int argc, char** argv);

// Prints a failure as the command line reports it: its text on standard output after every
// console line so far, the system's reason (if any) on standard error. Returns its exit status.
int print_failure(const Run_Error& error);
