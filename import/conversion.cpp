/*
 * Turns a model that has been read into a network of named metabolites and reactions with whole
 * coefficients, recording each decision in the network's notes. convert_model first resolves the
 * --drop and --external names to model positions, then judges each reaction with direction_of and
 * is_exchange. Survivors become kept_reaction entries, with backward ones already negated. Only
 * afterwards are the used species numbered and named, because leaving out exchange reactions can
 * still make species external. Finally each kept reaction is named, scaled and, for an exchange,
 * given boundary metabolites appended after the species.
 */
#include "import/conversion.h"

#include <algorithm>
#include <map>
#include <set>

#include "import/import_error.h"
#include "import/naming.h"
#include "import/scaling.h"

namespace {

// A format starting with SBML is what brings in the R_ and M_ prefixes below.
bool is_sbml(const metabolic_model& model) { return model.format.compare(0, 4, "SBML") == 0; }

// Positions of the elements an option names: the id itself, or the id with the prefix before
// it, as written or (SBML) with its numeric escapes decoded. Throws an import_error for a name
// the model does not have, which suggests the closest ids on a line of its own.
template <typename Element>
std::set<std::size_t> named_positions(const std::vector<Element>& elements,
                                      const std::vector<std::string>& names,
                                      const std::string& prefix, const char* option,
                                      const char* kind) {
    std::set<std::size_t> positions;
    for (const std::string& name : names) {
        // An element matches by its raw id or, for SBML only (a non-empty prefix), by its decoded
        // id. Each name is tried as written and then with the prefix, so "--drop PGI" on an SBML
        // model also finds R_PGI.
        const auto named = [&](const std::string& wanted) {
            return std::find_if(elements.begin(), elements.end(), [&](const Element& e) {
                return e.id == wanted || (!prefix.empty() && decoded_sbml_id(e.id) == wanted);
            });
        };
        auto found = named(name);
        if (found == elements.end()) found = named(prefix + name);
        if (found == elements.end()) {
            std::vector<std::string> ids;
            for (const Element& e : elements) ids.push_back(e.id);
            const std::vector<std::string> closest = closest_ids(name, ids, prefix);
            // Without close ids the message has no suggestion line; otherwise the suggestions are
            // joined with commas.
            if (closest.empty())
                refuse("%s %s: the model has no %s of this id.", option, name.c_str(), kind);
            std::string list = closest.front();
            for (std::size_t i = 1; i < closest.size(); ++i) list += ", " + closest[i];
            refuse("%s %s: the model has no %s of this id.\nDid you mean: %s?", option,
                   name.c_str(), kind, list.c_str());
        }
        // Positions go into a set, so a name given twice, or two names reaching the same element,
        // count once.
        positions.insert(static_cast<std::size_t>(found - elements.begin()));
    }
    return positions;
}

// Whether a name is more than the id without its prefix.
bool is_renamed(const std::string& name, const std::string& id, const std::string& prefix) {
    // With the prefix M_, the name glc for id M_glc, or glc for id glc, is not a renaming; glc_1
    // for M_glc is.
    return name != id && prefix + name != id;
}

// A reaction kept for the network, before it is named and scaled.
struct kept_reaction {
    std::size_t position;  // in the model
    bool reversible;
    bool exchange;                                             // every metabolite on one side
    std::vector<std::pair<std::size_t, double>> coefficients;  // species position, value
};

}  // namespace

// The model's flag decides when the reader marked it so or no bounds were given. Tested in order:
// 0..0 is blocked rather than forward, 5..1 is blocked, 0..1000 is forward, -1000..1000 is
// reversible, and -1000..0 is backward.
direction direction_of(const model_reaction& reaction) {
    if (reaction.flag_decides || !reaction.bounds)
        return reaction.reversible ? direction::reversible : direction::forward;
    const double lower = reaction.bounds->lower;
    const double upper = reaction.bounds->upper;
    if ((lower == 0.0 && upper == 0.0) || lower > upper) return direction::blocked;
    if (lower >= 0.0) return direction::forward;
    if (upper > 0.0) return direction::reversible;
    return direction::backward;
}

bool is_exchange(const model_reaction& reaction) {
    for (const auto& entry : reaction.stoichiometry)
        if ((entry.second > 0) != (reaction.stoichiometry.front().second > 0)) return false;
    return !reaction.stoichiometry.empty();
}

converted_network convert_model(const metabolic_model& model, const import_options& options,
                                const std::string& source) {
    const std::string reaction_prefix = is_sbml(model) ? "R_" : "";
    const std::string species_prefix = is_sbml(model) ? "M_" : "";
    const auto reaction_name = [&](std::size_t r) {
        return network_name(model.reactions[r].id, reaction_prefix);
    };
    const auto species_name = [&](std::size_t s) {
        return network_name(model.species[s].id, species_prefix);
    };

    converted_network network;
    conversion_notes& notes = network.notes;
    notes.source = source;
    notes.model_id = model.id;
    notes.exchange = options.exchange;

    // Both option lists are resolved before the loop, so a misspelled name fails before any
    // reaction is judged.
    const std::set<std::size_t> dropped = named_positions(
        model.reactions, options.dropped_reactions, reaction_prefix, "--drop", "reaction");
    const std::set<std::size_t> chosen_external = named_positions(
        model.species, options.external_metabolites, species_prefix, "--external", "metabolite");
    std::map<std::string, std::size_t> species_position;
    std::vector<bool> external(model.species.size());
    for (std::size_t s = 0; s < model.species.size(); ++s) {
        species_position[model.species[s].id] = s;
        // Boundary species and chosen ones start external. Exchange reactions left out in the loop
        // can make more species external.
        external[s] = model.species[s].boundary || chosen_external.count(s) != 0;
    }

    std::vector<kept_reaction> kept;
    for (std::size_t r = 0; r < model.reactions.size(); ++r) {
        const model_reaction& reaction = model.reactions[r];
        // The checks run in this order, so a dropped reaction is noted only as dropped even when
        // it is empty or blocked.
        if (dropped.count(r) != 0) {
            notes.dropped.push_back(reaction_name(r));
            continue;
        }
        if (reaction.stoichiometry.empty()) {
            notes.without_metabolites.push_back(reaction_name(r));
            continue;
        }
        const direction way = direction_of(reaction);
        if (way == direction::blocked) {
            notes.blocked.push_back(reaction_name(r));
            continue;
        }
        // Records which source decided the direction of at least one reaction that is not dropped,
        // empty or blocked. Exchanges left out later still count.
        if (reaction.flag_decides)
            notes.flag_used = true;
        else if (reaction.bounds)
            (reaction.bounds_in_kinetic_law ? notes.kinetic_law_bounds_used : notes.bounds_used) =
                true;
        else
            notes.attribute_used = true;

        kept_reaction k{r, way == direction::reversible, is_exchange(reaction), {}};
        // A backward reaction is written the other way round by negating every coefficient. So A
        // -> B with bounds -1000..0 becomes the irreversible B -> A.
        const double sign = way == direction::backward ? -1.0 : 1.0;
        for (const auto& [species, value] : reaction.stoichiometry)
            k.coefficients.emplace_back(species_position.at(species), sign * value);
        // Under the external rule the exchange's species become external for every reaction that
        // uses them. The reaction itself is left out, so a species used only by it ends up unused.
        if (k.exchange && options.exchange == exchange_rule::external) {
            notes.exchanges_left_out.push_back(reaction_name(r));
            for (const auto& entry : k.coefficients) external[entry.first] = true;
            continue;
        }
        if (way == direction::backward) notes.backwards.push_back(reaction_name(r));
        kept.push_back(std::move(k));
    }
    if (kept.empty()) refuse("No reaction of the model is left for the network.");

    // Metabolites: the species that kept reactions use, in model order.
    std::vector<bool> used(model.species.size());
    for (const kept_reaction& k : kept)
        for (const auto& entry : k.coefficients) used[entry.first] = true;
    std::vector<std::string> species_candidates;
    for (std::size_t s = 0; s < model.species.size(); ++s)
        if (used[s]) species_candidates.push_back(species_name(s));
    unique_names metabolite_names(species_candidates);
    // metabolite_of holds a network row only for used species; the entries of unused ones are
    // never read.
    std::vector<std::size_t> metabolite_of(model.species.size());
    for (std::size_t s = 0; s < model.species.size(); ++s) {
        if (!used[s]) {
            notes.unused_metabolites.push_back(species_name(s));
            continue;
        }
        const std::string name = metabolite_names.take(species_name(s));
        if (is_renamed(name, model.species[s].id, species_prefix))
            notes.renamed.emplace_back(name, model.species[s].id);
        metabolite_of[s] = network.metabolites.size();
        network.metabolites.push_back({name, external[s]});
    }
    // Only chosen metabolites that some kept reaction uses are reported, under their network
    // names.
    for (std::size_t s : chosen_external)
        if (used[s]) notes.made_external.push_back(network.metabolites[metabolite_of[s]].name);
    bool internal_left = false;
    for (const network_metabolite& m : network.metabolites) internal_left |= !m.external;
    // The check runs before boundary metabolites are added, which are always external and cannot
    // change its outcome.
    if (!internal_left) refuse("No internal metabolite is left for the network.");

    std::vector<std::string> reaction_candidates;
    for (const kept_reaction& k : kept) reaction_candidates.push_back(reaction_name(k.position));
    unique_names reaction_names(reaction_candidates);
    // A species exchanged by several reactions has one boundary metabolite.
    std::map<std::size_t, std::size_t> boundary_of;
    for (const kept_reaction& k : kept) {
        const std::string& id = model.reactions[k.position].id;
        network_reaction reaction;
        reaction.name = reaction_names.take(reaction_name(k.position));
        if (is_renamed(reaction.name, id, reaction_prefix))
            notes.renamed.emplace_back(reaction.name, id);
        reaction.reversible = k.reversible;

        std::vector<double> values;
        std::vector<std::string> names;
        for (const auto& [species, value] : k.coefficients) {
            values.push_back(value);
            names.push_back(network.metabolites[metabolite_of[species]].name);
        }
        // Scaling is given the network names, so its refusals name metabolites and the reaction as
        // the file will. Only a factor other than 1 is noted.
        const scaled_coefficients scaled = scale_to_integers(values, names, reaction.name);
        if (scaled.factor != 1) notes.scaled.emplace_back(reaction.name, scaled.factor);
        for (std::size_t i = 0; i < values.size(); ++i)
            reaction.coefficients.emplace_back(metabolite_of[k.coefficients[i].first],
                                               scaled.values[i]);
        if (k.exchange) {
            // The boundary metabolite balances each metabolite on the empty side.
            for (std::size_t i = 0; i < values.size(); ++i) {
                const std::size_t species = k.coefficients[i].first;
                // emplace leaves an existing entry alone. The current size therefore becomes a row
                // index only for a new species, whose boundary metabolite is appended next, and
                // later exchanges of the same species reuse that row.
                auto [boundary, is_new] = boundary_of.emplace(species, network.metabolites.size());
                if (is_new) {
                    const std::string& exchanged = network.metabolites[metabolite_of[species]].name;
                    // The boundary name is taken from the same metabolite_names as the species
                    // names.
                    network.metabolites.push_back({metabolite_names.take(exchanged + "_b"), true});
                }
                // The negated coefficient balances the exchanged metabolite. An uptake with A at
                // +1 gets A_b at -1, reading A_b -> A.
                reaction.coefficients.emplace_back(boundary->second, -scaled.values[i]);
            }
        }
        network.reactions.push_back(std::move(reaction));
    }
    return network;
}
