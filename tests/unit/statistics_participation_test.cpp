/*
 * Checks how save_frequency_of_metabolites_in_output lists the number of reactions each metabolite
 * takes part in. It writes one line per metabolite, most reactions first, with its kind, then a
 * total line, then the histogram of those counts and its power-law fit. The fixture keeps names
 * and counts in row order and builds a separate metabolite list in another order. So the kind
 * printed must come from the node whose name matches, not from the position.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "matrix/records.h"
#include "statistics/participation.h"
#include "tests/support/records.h"
#include "tests/support/stops.h"

namespace {

// external becomes the node's flag; 0 is printed as int.
struct Metabolite {
    const char* name;
    int external;
    int reactions;
};

// Sets the names and counts in row order of N and builds the metabolite list, whose node
// order may differ: kinds are found by name.
class Participation : public ::testing::Test {
   protected:
    void SetUp() override {
        // Sets decimal format and precision 6 on std::cout, as a fresh run has them, whatever an
        // earlier test left.
        std::cout.flags(std::ios_base::dec | std::ios_base::skipws);
        std::cout.precision(6);
    }
    void TearDown() override { free_met_list(list); }
    // list_order holds indexes into rows, in the order their nodes are appended to the list.
    void set_network(const std::vector<Metabolite>& rows, const std::vector<int>& list_order) {
        metabolites.clear();
        participation.clear();
        for (const Metabolite& m : rows) {
            metabolites.push_back(m.name);
            participation.push_back(m.reactions);
        }
        list = new_met_list();
        for (int i : list_order) {
            enc* node = append_node(list);
            node->name = rows[i].name;
            node->flag = rows[i].external;
        }
    }
    std::string run() {
        char* buffer = nullptr;
        size_t size = 0;
        // The report goes to memory; buffer and size are read only after the fclose below has
        // flushed them, and the buffer is freed afterwards.
        FILE* report = open_memstream(&buffer, &size);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(save_frequency_of_metabolites_in_output(report, list, metabolites, participation),
                  0);
        ::testing::internal::GetCapturedStdout();
        fclose(report);
        std::string text(buffer, size);
        free(buffer);
        return text;
    }
    enc* list = nullptr;
    std::vector<const char*> metabolites;  // names in row order of N
    std::vector<int> participation;        // per metabolite, its reactions
};

TEST_F(Participation, ListsMostConnectedFirst) {
    // A internal in 3 reactions, B external in 1, C internal in 2; rows: internal first.
    set_network({{"A", 0, 3}, {"C", 0, 2}, {"B", 1, 1}}, {2, 0, 1});
    EXPECT_EQ(run(),
              "\n"
              "  3 int      A\n"
              "  2 int      C\n"
              "  1 external B\n"
              "  3 metabolites,   6 is the summarized frequency\n"
              // Histogram (0, 1, 1, 1): all log-frequencies equal, no correlation.
              "\nedges\tfrequency of nodes\n"
              "  1\t  1\n  2\t  1\n  3\t  1\n"
              "freq_of_nodes = 1.0000 * edges^(+0.0000)\n"
              "Linear correlation coefficient r = -2.000000\n"
              "The dependency is not significant.\n");
}

TEST_F(Participation, EqualCountsKeepRowOrderAndUnusedMetabolitesComeLast) {
    // R and S both have 2 and P and T both 1: ties stay in row order, whatever their kind. The
    // total is 1 + 0 + 2 + 2 + 1 = 6.
    set_network({{"P", 0, 1}, {"Q", 0, 0}, {"R", 0, 2}, {"S", 1, 2}, {"T", 1, 1}}, {0, 1, 2, 3, 4});
    const std::string text = run();
    EXPECT_EQ(text.substr(0, text.find("\nedges")),
              "\n"
              "  2 int      R\n"
              "  2 external S\n"
              "  1 int      P\n"
              "  1 external T\n"
              "  0 int      Q\n"
              "  5 metabolites,   6 is the summarized frequency\n");
    // The histogram counts metabolites per number of reactions, from 1 on.
    EXPECT_NE(text.find("\nedges\tfrequency of nodes\n  1\t  2\n  2\t  2\n"), std::string::npos);
}

TEST_F(Participation, NoMetaboliteInAnyReactionEndsWithZeroAmountMessage) {
    // With every count zero the histogram has no entry from 1 on, so the regression inside it has
    // nothing to allocate and stops.
    set_network({{"A", 0, 0}, {"B", 1, 0}}, {0, 1});
    FILE* scratch = tmpfile();
    ASSERT_NE(scratch, nullptr);
    EXPECT_STOPS_PRINTING(
        save_frequency_of_metabolites_in_output(scratch, list, metabolites, participation),
        "\namount for allocation is zero : x in mlr not allocated\nProgramm prematurely "
        "finished.\n");
    fclose(scratch);
}

}  // namespace
