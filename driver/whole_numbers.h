#pragma once

#include <cstddef>
#include <optional>

// The threads KESTRANE_THREADS asks the run to use (0, the default, also when it is set but
// empty: every core); Run_Error with its message for a value that is not a whole number from 1
// to 1024.
unsigned threads_asked_for();

// The value of a whole decimal number of at most `largest` written alone (no sign, no spaces), or
// nothing.
std::optional<std::size_t> whole_number(const char* text, std::size_t largest);
