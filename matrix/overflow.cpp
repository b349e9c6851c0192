/*
 * Throws a value-too-large Run_Error naming the stage where a 64-bit result did not fit a 32-bit
 * coefficient.
 */
#include "matrix/overflow.h"

#include "computation/message.h"
#include "computation/run_error.h"

void integer_overflow(const char* stage) {
    throw Run_Error(Failure::value_too_large,
                    formatted("\nInteger overflow in %s: the network's coefficients are too large "
                              "for 32-bit arithmetic.\nProgramm prematurely finished.\n",
                              stage));
}
