#pragma once

#include <ostream>

#include "matrix/records.h"

// Writes the branch point flags of the reduced system's rows to the console: "\nBranches "
// followed by one digit per flag (1 = branch point, kept) and a line end.
void write_branches(std::ostream& console, const simple_vector* branch);
