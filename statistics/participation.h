#pragma once

#include <cstdio>
#include <vector>

#include "matrix/records.h"

// Lists every metabolite (names in row order, with the number of reactions each takes part in)
// with its number of reactions, the most connected first (ties in row order), its kind looked
// up by name in the metabolite list (head node), and the total; then writes the edge-node
// regression. Returns 0.
int save_frequency_of_metabolites_in_output(FILE* report, const enc* metabolite_list,
                                            const std::vector<const char*>& metabolites,
                                            const std::vector<int>& participation);
