#pragma once

#include <cstdio>

#include "matrix/records.h"
#include "matrix/wide_mat.h"

// Lists every row of m as its reactions with coefficients, labelled by row number; rows naming
// no reaction are left out. `listings` counts the calls so far in this run and is raised by one:
// from the fourth listing of a run on (that of the elementary modes), each row also carries its
// count of reactions and the tags of the blocks those reactions lie in, read from block_table
// ((r + 1) x (r + 1) for r = m.columns; may be null). Returns m.rows.
int fenzymeoutput(Wide_View m, const enc* enzymes, FILE* file, const int* block_table,
                  int& listings);
