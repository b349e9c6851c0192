/*
 * Builds the Run_Error that ends a run when a value outgrows even the widest width, naming the
 * section in its message.
 */
#include "matrix/range_error.h"

#include "computation/message.h"

Run_Error value_too_large_error(const char* section) {
    return Run_Error(Failure::value_too_large,
                     formatted("\nA value in the section %s does not fit a 128-bit integer, and "
                               "this build has no unbounded integers.\nProgramm prematurely "
                               "finished.\n",
                               section));
}
