#pragma once

#include <string>

// The text printf would write for format and its arguments: the messages of a failure are
// made with it, each from one format literal, and carried by a Run_Error.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends the text printf would write for format and its arguments to text.
void append_formatted(std::string& text, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
