#pragma once

#include <string>

// True when input names a regular file and output names that same file (same device and
// inode), in whatever spelling: "./x", an absolute path, a symbolic or a hard link. An output
// that does not exist yet is never the input.
bool names_same_file(const char* input, const char* output);

// The folder part of a file name ("." for a bare name, "/" for a file in the root).
std::string folder_of(const std::string& name);

// The name after the last '/'.
std::string last_part_of(const std::string& name);
