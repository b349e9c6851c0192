/*
 * Builds a metabolic_model from parallel arrays: one species per metabolite and one reaction per
 * reaction name, whose coefficients name their species. operator[] checks none of this: external
 * must match metabolites in length, and species positions must stay below metabolites.size().
 */
#include "python/model_arrays.h"

#include <limits>

metabolic_model model_of_arrays(
    const std::vector<std::string>& reactions, const std::vector<bool>& reversible,
    const std::vector<std::string>& metabolites, const std::vector<bool>& external,
    const std::vector<std::vector<std::pair<std::size_t, double>>>& columns) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    metabolic_model model;
    model.format = "arrays";
    for (std::size_t i = 0; i < metabolites.size(); ++i)
        model.species.push_back({metabolites[i], external[i]});
    for (std::size_t j = 0; j < reactions.size(); ++j) {
        model_reaction reaction;
        reaction.id = reactions[j];
        reaction.reversible = reversible[j];
        // A reversible reaction gets bounds (-inf, +inf) and a forward-only one gets (0, +inf).
        reaction.bounds = flux_bounds{reversible[j] ? -infinity : 0.0, infinity};
        for (const auto& [species, value] : columns[j])
            reaction.stoichiometry.emplace_back(metabolites[species], value);
        model.reactions.push_back(std::move(reaction));
    }
    return model;
}
