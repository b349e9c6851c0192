#pragma once

#include "driver/command_line.h"
#include "parser/network_file.h"

class Run;

// The options that stand before the two file names: --modes FILE asks for the HDF5 mode file
// (modes_file/modes_file.h), --canonical-signs for modes of reversible reactions turned one way.
// Sets them in names and returns the index of the first file name, or -1 for an option this program
// does not know, one without its value (or with an empty one), or one given twice.
int take_options(int argc, char** argv, run_names& names);

// With a mode file asked for: Run_Error with a message when this build cannot
// write one, when it names the network file or the report, or when no file can be made in its
// place (a folder, a device, a folder that does not exist or takes no new files).
void check_modes_file_name(const run_names& names);

// The HDF5 mode file a run was asked for, if any: written to a temporary file beside its name
// while the run goes on, and renamed into place once the run has finished. A file that cannot be
// written throws Run_Error with a message; a run that stops for any reason leaves no
// file, temporary or not.
class Modes_Output {
   public:
    // names and file must outlive it.
    Modes_Output(const run_names& names, const network_file& file) : names_(names), file_(file) {}
    // A run that did not finish leaves no mode file, temporary or not.
    ~Modes_Output();
    Modes_Output(const Modes_Output&) = delete;
    Modes_Output& operator=(const Modes_Output&) = delete;

    // Writes the elementary modes of the run with its model: called once they are listed and
    // before they are compared with the convex basis, which zeroes the modes equal to a basis
    // vector.
    void write(const Run& run);
    // At the end of a finished run: writes the file if the run has not (there was no convex
    // basis, so no modes), and renames it into place.
    void finish(const Run& run);

   private:
    [[noreturn]] void not_written() const;

    const run_names& names_;
    const network_file& file_;
    bool written_ = false;
    bool committed_ = false;
};
