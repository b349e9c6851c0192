#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "import/model.h"

// A model of the given reactions (reversible or forward only) and species (external ones as
// boundary species) with the coefficients of each reaction as (species position, value), so
// that the importer's rules scale decimal coefficients per reaction and name everything as the
// network file holds it. Directions are given as flux bounds, -inf or 0 to +inf.
metabolic_model model_of_arrays(
    const std::vector<std::string>& reactions, const std::vector<bool>& reversible,
    const std::vector<std::string>& metabolites, const std::vector<bool>& external,
    const std::vector<std::vector<std::pair<std::size_t, double>>>& columns);
