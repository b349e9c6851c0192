/*
 * Turns allocation failures into Run_Error exceptions with labelled messages: zero_alloc refuses a
 * zero count as an input failure and reports a null calloc result as out of memory.
 */
#include "matrix/allocation.h"

#include <cstdlib>

#include "computation/message.h"
#include "computation/run_error.h"

Run_Error out_of_memory_error(const char* label) {
    return Run_Error(Failure::out_of_memory,
                     formatted("\nNot enough memory: %s\nProgramm prematurely finished.\n", label));
}

void not_enough_memory(const char* label) { throw out_of_memory_error(label); }

void amount_is_zero(const char* label) {
    throw Run_Error(
        Failure::input,
        formatted("\namount for allocation is zero : %s\nProgramm prematurely finished.\n", label));
}

void* zero_alloc(std::size_t count, std::size_t size, const char* label) {
    // Checked before calloc, which may return null for zero elements.
    if (count == 0) amount_is_zero(label);
    void* p = calloc(count, size);
    if (p == nullptr) not_enough_memory(label);
    return p;
}
