/*
 * Checks that build_model turns a parsed network_file into its model. The test network is
 * small_network(), which declares metabolites internal before external, in the order the lists
 * give them, and reactions irreversible before reversible. The first test traces the dense tables
 * built from the coefficients, the per-column and per-row flags, the reaction list and the
 * per-metabolite counts against that order. The failure tests expect build_model to stop with a
 * printed message, through EXPECT_STOPS_PRINTING, for a coefficient out of 32-bit range and for a
 * network without internal metabolites.
 */
#include "model/model.h"

#include <gtest/gtest.h>

#include "tests/support/records.h"
#include "tests/support/stops.h"

namespace {

// R1 (reversible) : A = 2.7 X;  R2, R3 (irreversible) : X = A + B and B = -1.5 Y, A internal
// after B in the file, X and Y external.
network_file small_network() {
    network_file file;
    file.reversible_reactions = {"R1"};
    file.irreversible_reactions = {"R2", "R3"};
    file.internal_metabolites = {"B", "A"};
    file.external_metabolites = {"X", "Y"};
    // Rows B, A, X, Y; columns R2, R3 (irreversible first), R1.
    file.coefficients = {{{1, 2}, {-1, ""}},      {{2, 2}, {2.7, "2.7"}}, {{2, 0}, {-1, ""}},
                         {{1, 0}, {1, ""}},       {{0, 0}, {1, ""}},      {{0, 1}, {-1, ""}},
                         {{3, 1}, {-1.5, "-1.5"}}};
    return file;
}

TEST(Model, RowsAndColumnsInModelOrderWithTruncatedCoefficients) {
    const network_file file = small_network();
    const network_model model = build_model(file);
    // Rows are B, A, X, Y and columns R2, R3, R1. The 2.7 at (X, R1) becomes 2 and the -1.5 at (Y,
    // R3) becomes -1, so the coefficients are cut toward zero rather than rounded.
    EXPECT_EQ(rows_of(model.N.get()), (Rows{{1, -1, 0}, {1, 0, -1}, {-1, 0, 2}, {0, -1, 0}}));
    // Only the first two rows, B and A, are the internal ones, so this table keeps them alone.
    EXPECT_EQ(rows_of(model.Nint.get()), (Rows{{1, -1, 0}, {1, 0, -1}}));
    // One value per column in model order: the irreversible R2 and R3 carry 1 and the reversible
    // R1 carries 0.
    EXPECT_EQ(values_of(model.rev.get()), (std::vector<int>{1, 1, 0}));
    // One value per row: the external rows X and Y carry 1.
    EXPECT_EQ(values_of(model.ext.get()), (std::vector<int>{0, 0, 1, 1}));

    std::vector<std::string> reactions;
    // The walk starts at the node after enzymes and stops at the tail, so neither end node is read
    // as a reaction.
    for (const enc* node = model.enzymes->next; !is_tail(node); node = node->next)
        reactions.push_back(node->name + ":" + std::to_string(node->flag));
    EXPECT_EQ(reactions, (std::vector<std::string>{"R2:1", "R3:1", "R1:0"}));

    // Per metabolite: consumed in, produced in, reactions, and their kinds in column order.
    std::vector<std::string> counts;
    for (const enc* node = model.metabolite_list->next; !is_tail(node); node = node->next)
        counts.push_back(node->name + " " + std::to_string(node->cons) + " " +
                         std::to_string(node->built) + " " + std::to_string(node->reactions) + " " +
                         node->reaction_kinds);
    // The counts follow the rows of N. For example, A's row {1, 0, -1} has one negative entry
    // (cons 1, in R1) and one positive entry (built 1, in R2), so it has 2 reactions whose kinds,
    // read in column order R2 then R1, are "ir".
    EXPECT_EQ(counts,
              (std::vector<std::string>{"B 1 1 2 ii", "A 1 1 2 ir", "X 1 1 2 ir", "Y 1 0 1 i"}));
    // participation holds the same reaction counts as the list above, one per metabolite row.
    EXPECT_EQ(model.participation, (std::vector<int>{2, 2, 2, 1}));
    ASSERT_EQ(model.metabolite_names.size(), 4u);
    // Index 1 is A because B is declared first in the internal list.
    EXPECT_STREQ(model.metabolite_names[1], "A");
}

TEST(ModelFailure, RefusesCoefficientBeyond32Bits) {
    network_file file = small_network();
    // -2147483649 lies one below the smallest 32-bit integer, and the message quotes the
    // coefficient by its text.
    file.coefficients[{3, 1}] = {-2147483649.0, "-2147483649"};
    EXPECT_STOPS_PRINTING(build_model(file),
                          "The coefficient -2147483649 of metabolite Y in reaction R3 does not fit "
                          "a 32-bit integer.\nCheck your input file.\n");
}

TEST(ModelFailure, RefusesNetworkWithoutInternalMetabolites) {
    network_file file = small_network();
    file.internal_metabolites.clear();
    // Without internal metabolites the rows are X and Y, so the single entry {0, 0} sits at (X,
    // R2).
    file.coefficients = {{{0, 0}, {1, ""}}};
    EXPECT_STOPS_PRINTING(
        build_model(file),
        "\nThe system comprises only external metabolites.\n\r                  \r");
}

}  // namespace
