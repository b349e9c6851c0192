/*
 * Writes the console line announcing that a stage is recomputed with wider integers.
 */
#include "driver/escalation.h"

#include <ostream>

void announce_escalation(std::ostream& console, const char* stage, const char* width) {
    console << "\nInteger overflow in " << stage << ": computing it again with " << width
            << " integers.\n"
            << std::flush;
}
