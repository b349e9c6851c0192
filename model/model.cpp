/*
 * Builds the network model from the reader's results. The reaction and metabolite names are put in
 * column and row order, and the coefficients are truncated into one dense integer table that N's
 * rows point into. The two lists are built next, and rev and ext are read back from them with
 * getrev. Nint is cut from N by ext. The order of steps matters: metabolite_list reads rev, ext
 * needs metabolite_list, and Nint needs ext.
 */
#include "model/model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "computation/message.h"
#include "computation/run_error.h"
#include "matrix/allocation.h"
#include "matrix/flags.h"
#include "matrix/reshape.h"

namespace {

// Names of reactions in column order and metabolites in row order of N.
std::vector<const std::string*> names_in_order(const std::vector<std::string>& first,
                                               const std::vector<std::string>& second) {
    // The result points into the file's vectors, so it stays valid only while the file lives; with
    // irreversible {A, B} and reversible {C}, C gets index 2.
    std::vector<const std::string*> names;
    for (const std::string& name : first) names.push_back(&name);
    for (const std::string& name : second) names.push_back(&name);
    return names;
}

// Drops the fraction of every coefficient; an integer part outside the 32-bit range has no
// integer coefficient and is refused. The table is metabolites x reactions, row by row.
std::vector<int> truncate_coefficients(const network_file& file,
                                       const std::vector<const std::string*>& reactions,
                                       const std::vector<const std::string*>& mets) {
    // Row by row, so that of several coefficients out of range the first in the table is named.
    for (const auto& [position, coefficient] : file.coefficients) {
        const double value = std::trunc(coefficient.value);
        // The negated test also refuses NaN, since every comparison with NaN is false;
        // 2147483647.9 truncates to 2147483647 and passes.
        if (!(value >= -2147483648.0 && value <= 2147483647.0)) {
            throw Run_Error(Failure::input,
                            formatted("The coefficient %s of metabolite %s in reaction %s does not "
                                      "fit a 32-bit integer.\nCheck your input file.\n",
                                      coefficient.written.c_str(), mets[position.first]->c_str(),
                                      reactions[position.second]->c_str()));
        }
    }
    // Zero-initialised, so any coefficient not listed in the file stays 0.
    std::vector<int> table(mets.size() * reactions.size());
    // Row-major index: with 3 reactions, position (1, 2) lands at 1 * 3 + 2 = 5.
    for (const auto& [position, coefficient] : file.coefficients)
        table[position.first * reactions.size() + position.second] =
            static_cast<int>(std::trunc(coefficient.value));
    return table;
}

enc* enzyme_list(const std::vector<const std::string*>& reactions, std::size_t irreversible) {
    enc* list = new_met_list();
    enc* node = list;
    for (std::size_t j = 0; j < reactions.size(); ++j) {
        node = insert_node_after(node);
        // Flag 1 marks the first `irreversible` columns, which names_in_order put first.
        node->flag = j < irreversible ? 1 : 0;
        node->number = static_cast<int>(j) + 1;
        node->name = *reactions[j];
    }
    return list;
}

enc* metabolite_list(const std::vector<const std::string*>& mets, std::size_t internal,
                     const mat* n, const simple_vector* rev, network_model& model) {
    enc* list = new_met_list();
    enc* node = list;
    for (int m = 0; m < n->rows; ++m) {
        node = insert_node_after(node);
        // Flag 0 marks the internal metabolites, which come first in row order; flag 1 marks the
        // external ones.
        node->flag = static_cast<std::size_t>(m) < internal ? 0 : 1;
        node->number = m + 1;
        node->name = *mets[m];
        // Stores a pointer to the file's own string, so it is valid only while the file lives.
        model.metabolite_names[m] = mets[m]->c_str();
        for (int j = 0; j < n->columns; ++j) {
            int x = n->head[m][j];
            if (x == 0) continue;
            // Only nonzero coefficients count: negative ones raise cons, positive ones raise
            // built, and each adds 'i' or 'r' by the reaction's rev entry.
            ++node->reactions;
            if (x < 0) ++node->cons;
            if (x > 0) ++node->built;
            node->reaction_kinds += rev->head[j] == 1 ? 'i' : 'r';
        }
        model.participation[m] = node->reactions;
    }
    return list;
}

}  // namespace

network_model build_model(const network_file& file) {
    const auto reactions = names_in_order(file.irreversible_reactions, file.reversible_reactions);
    const auto mets = names_in_order(file.internal_metabolites, file.external_metabolites);
    const int reaction_count = static_cast<int>(reactions.size());
    const int metabolite_count = static_cast<int>(mets.size());
    network_model model;
    // Sized in advance because metabolite_list writes these by row index.
    model.metabolite_names.assign(mets.size(), nullptr);
    model.participation.assign(mets.size(), 0);
    // This throws before any record of N is allocated.
    model.integer_table = truncate_coefficients(file, reactions, mets);

    model.N.reset(zero_alloc_array<mat>(1, "N not allocated"));
    model.N->rows = metabolite_count;
    model.N->columns = reaction_count;
    // A network without metabolites is refused by getrev below, with the reader's zero-amount
    // message; the row-pointer array therefore always gets at least one slot.
    model.N->head = zero_alloc_array<int*>(mets.empty() ? 1 : mets.size(), "N->head not allocated");
    // The rows are views into integer_table, so the table must not be resized after this point, or
    // the rows would dangle.
    for (int m = 0; m < metabolite_count; ++m)
        model.N->head[m] =
            model.integer_table.data() + static_cast<std::size_t>(m) * reaction_count;

    model.enzymes.reset(enzyme_list(reactions, file.irreversible_reactions.size()));
    // rev must exist before metabolite_list, which reads rev->head[j] for each column.
    model.rev.reset(getrev(model.enzymes.get()));
    model.metabolite_list.reset(metabolite_list(mets, file.internal_metabolites.size(),
                                                model.N.get(), model.rev.get(), model));
    model.ext.reset(getrev(model.metabolite_list.get()));
    model.Nint.reset(cutnex(model.N.get(), model.ext.get()));
    return model;
}
