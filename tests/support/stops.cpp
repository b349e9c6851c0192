/*
 * Captures what an operation prints to standard output and appends the text of any Run_Error it
 * throws, so tests can compare a whole stop message in one string.
 */
#include "tests/support/stops.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "computation/run_error.h"

std::string stop_text(const std::function<void()>& operation) {
    ::testing::internal::CaptureStdout();
    std::string failure = "(no failure)";
    try {
        operation();
    } catch (const Run_Error& error) {
        failure = error.what();
    }
    // Both C++ and C buffers are flushed so that nothing printed is left behind when the capture
    // ends.
    std::cout << std::flush;
    fflush(stdout);
    return ::testing::internal::GetCapturedStdout() + failure;
}

void route_stdout_to_captured_stream() {
    fflush(stdout);
    // After the flush, descriptor 1 becomes a copy of descriptor 2.
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

std::string zero_amount(const std::string& label) {
    return "\namount for allocation is zero : " + label + "\nProgramm prematurely finished.\n";
}
