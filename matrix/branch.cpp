/*
 * Writes the branch flags one after another, without separators, on one line.
 */
#include "matrix/branch.h"

void write_branches(std::ostream& console, const simple_vector* branch) {
    console << "\nBranches ";
    for (int i = 0; i < branch->length; ++i) console << branch->head[i];
    console << "\n";
}
