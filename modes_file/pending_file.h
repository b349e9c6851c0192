#pragma once

#include <string>

// A file written under a temporary name beside its destination and renamed into place only when
// it is whole. Until it is committed, the end of the program (whatever its status) and the
// signals SIGHUP, SIGINT, SIGTERM and SIGABRT remove it; a handler that was in place for those
// signals (the report's) still runs afterwards. One pending file at a time.

// Whether a file could be made in place of destination: it must be a regular file or a name not
// taken yet, in a folder where files can be made. Tries it with a temporary file, removed at
// once. Returns false with errno set (EISDIR for a folder, EINVAL for anything else that is not
// a regular file) when not.
bool can_replace_file(const char* destination);

// Makes an empty temporary file beside destination with the permissions of a new file, and
// returns its path; an empty path with errno set when it cannot be made.
std::string begin_pending_file(const char* destination);

// Renames the temporary file to its destination; false with errno set when that fails, and the
// temporary file is removed.
bool commit_pending_file();

// Removes the temporary file, if there is one.
void discard_pending_file();
