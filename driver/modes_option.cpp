/*
 * Reads the options ahead of the two file names and checks the mode file's name against the other
 * two files. Modes_Output then writes the mode file: write() fills a temporary once, and finish()
 * renames it into place. The destructor discards a temporary that was written but never committed.
 * A failed write discards the temporary and throws Run_Error with Failure::system.
 */
#include "driver/modes_option.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "computation/message.h"
#include "computation/run_error.h"
#include "driver/run.h"
#include "driver/same_file.h"
#include "driver/version.h"

#ifdef KESTRANE_HAVE_HDF5
#include "modes_file/modes_file.h"
#include "modes_file/pending_file.h"
#include "modes_file/sha256.h"
#endif

namespace {

// True when the two names lead to one file: the same spelling, one existing file, or, for a
// name not taken yet, the same name in the same folder.
bool same_place(const std::string& a, const std::string& b) {
    if (a == b || names_same_file(a.c_str(), b.c_str()) || names_same_file(b.c_str(), a.c_str()))
        return true;
    struct stat folder_a {};
    struct stat folder_b {};
    // For a name not taken yet, equal last parts and folders with the same device and inode count
    // as one place, however the folders are spelled.
    return last_part_of(a) == last_part_of(b) && stat(folder_of(a).c_str(), &folder_a) == 0 &&
           stat(folder_of(b).c_str(), &folder_b) == 0 && folder_a.st_dev == folder_b.st_dev &&
           folder_a.st_ino == folder_b.st_ino;
}

}  // namespace

int take_options(int argc, char** argv, run_names& names) {
    int i = 1;
    bool modes_given = false;
    // Every argument starting with "--" before the first file name is taken as an option.
    while (i < argc && std::strncmp(argv[i], "--", 2) == 0) {
        // A second --canonical-signs fails this test and falls to the --modes check below, which
        // returns -1.
        if (std::strcmp(argv[i], "--canonical-signs") == 0 && !names.canonical_signs) {
            names.canonical_signs = true;
            ++i;
            continue;
        }
        if (std::strcmp(argv[i], "--modes") != 0 || modes_given || i + 1 >= argc ||
            argv[i + 1][0] == '\0')
            return -1;
        names.modes = argv[i + 1];
        modes_given = true;
        i += 2;
    }
    // For kestrane --canonical-signs in out this is 2, the index of in.
    return i;
}

void check_modes_file_name(const run_names& names) {
    if (names.modes.empty()) return;
#ifndef KESTRANE_HAVE_HDF5
    // Without HDF5, any mode file is refused before its name is compared.
    throw Run_Error(Failure::input,
                    "\nThis build of kestrane cannot write HDF5 mode files.\n"
                    "Programm prematurely finished.\n");
#endif
    if (same_place(names.modes, names.input)) {
        throw Run_Error(Failure::input,
                        formatted("\nThe name of the mode file\n%s\nis the same as the name of "
                                  "the input file\n%s\nProgram prematurely finished.",
                                  names.modes.c_str(), names.input.c_str()));
    }
    if (same_place(names.modes, names.output)) {
        throw Run_Error(Failure::input,
                        formatted("\nThe name of the mode file\n%s\nis the same as the name of "
                                  "the output file\n%s\nProgram prematurely finished.",
                                  names.modes.c_str(), names.output.c_str()));
    }
#ifdef KESTRANE_HAVE_HDF5
    // The message reads errno as can_replace_file left it; EINVAL is reported as not a regular
    // file.
    if (!can_replace_file(names.modes.c_str())) {
        throw Run_Error(Failure::system,
                        formatted("\nThe mode file %s cannot be written: %s\nProgramm prematurely "
                                  "finished.\n",
                                  names.modes.c_str(),
                                  errno == EINVAL ? "not a regular file" : strerror(errno)));
    }
#endif
}

void Modes_Output::write(const Run& run) {
    if (names_.modes.empty() || written_) return;
    // Set before writing, so a second call never writes again, and the destructor discards the
    // temporary even when this write throws.
    written_ = true;
#ifdef KESTRANE_HAVE_HDF5
    const std::string temporary = begin_pending_file(names_.modes.c_str());
    if (temporary.empty() ||
        !write_modes_file(temporary.c_str(), run.elementary_modes_found(), run.model(),
                          program_version, sha256_hex(file_.text)))
        not_written();
#else
    (void)run;
#endif
}

void Modes_Output::finish(const Run& run) {
    if (names_.modes.empty()) return;
    // Does nothing when the modes were already written; otherwise writes them now, for a run
    // without a convex basis.
    write(run);
    // Marked before the rename, so a failed commit is discarded by not_written and not again by
    // the destructor.
    committed_ = true;
#ifdef KESTRANE_HAVE_HDF5
    if (!commit_pending_file()) not_written();
#endif
}

Modes_Output::~Modes_Output() {
#ifdef KESTRANE_HAVE_HDF5
    if (written_ && !committed_) discard_pending_file();
#endif
}

void Modes_Output::not_written() const {
#ifdef KESTRANE_HAVE_HDF5
    discard_pending_file();
#endif
    throw Run_Error(Failure::system, formatted("\nThe mode file %s could not be written "
                                               "completely.\nProgramm prematurely finished.\n",
                                               names_.modes.c_str()));
}
