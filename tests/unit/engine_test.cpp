#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "computation/run_error.h"
#include "engine/analysis.h"
#include "matrix/wide_integers.h"

namespace {

using Text_Rows = std::vector<std::vector<std::string>>;

std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string case_file(const std::string& name, const std::string& file) {
    return std::string(KESTRANE_TESTS_DIR) + "/e2e/" + name + "/" + file;
}

// The rows of the matrix listed under the heading line in a report, as decimal texts: the lines
// after " matrix dimension rN x cM"; no rows where the section lists none.
Text_Rows listed_rows(const std::string& report, const std::string& heading) {
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line) && line != heading) {
    }
    Text_Rows rows;
    std::getline(in, line);  // the blank line under the heading
    std::getline(in, line);
    int count = 0;
    if (std::sscanf(line.c_str(), " matrix dimension r%d", &count) != 1) return rows;
    for (int i = 0; i < count && std::getline(in, line); ++i) {
        std::istringstream values(line);
        rows.emplace_back(std::istream_iterator<std::string>(values),
                          std::istream_iterator<std::string>());
    }
    return rows;
}

Text_Rows rows_of(const Wide_Mat& m) {
    return m.visit([](const auto* record) {
        Text_Rows rows(static_cast<std::size_t>(record->rows));
        for (int i = 0; i < record->rows; ++i)
            for (int j = 0; j < record->columns; ++j)
                rows[i].push_back(decimal(record->head[i][j]));
        return rows;
    });
}

// The sections the analysis computes hold the rows of the report's sections, in their order:
// the expected reports of the end-to-end cases were worked out by hand.
class Sections_As_Reported : public ::testing::TestWithParam<const char*> {};

TEST_P(Sections_As_Reported, EverySectionHoldsTheReportsRows) {
    const std::string report = text_of(case_file(GetParam(), "expected.report"));
    Computation computation(1);
    Analysis analysis(read_network_file(case_file(GetParam(), "network.dat"), computation),
                      computation);
    EXPECT_EQ(rows_of(analysis.kernel()), listed_rows(report, "KERNEL"));
    EXPECT_EQ(rows_of(analysis.subsets()), listed_rows(report, "SUBSETS OF REACTIONS"));
    EXPECT_EQ(rows_of(analysis.convex_basis()), listed_rows(report, "CONVEX BASIS"));
    EXPECT_EQ(rows_of(analysis.conservation_relations()),
              listed_rows(report, "CONSERVATION RELATIONS"));
    EXPECT_EQ(rows_of(analysis.nonnegative_conservation_relations()),
              listed_rows(report, "NON-NEGATIVE CONSERVATION RELATIONS"));
    EXPECT_EQ(rows_of(analysis.elementary_modes()), listed_rows(report, "ELEMENTARY MODES"));
}

INSTANTIATE_TEST_SUITE_P(Engine, Sections_As_Reported,
                         ::testing::Values("branched", "reversible_branch", "two_blocks",
                                           "contradictory_subsets", "modes_beyond_32_bits",
                                           "conservation_relations_need_64_bits",
                                           "elementary_modes_need_64_bits", "dead_end"));

TEST(Engine, NamesFlagsAndBlocksFollowTheReportsColumns) {
    Computation computation(1);
    Analysis analysis(read_network_file(case_file("branched", "network.dat"), computation),
                      computation);
    EXPECT_EQ(analysis.reactions(),
              (std::vector<std::string>{"Upt", "Hex", "Out1", "Use", "Out2", "Pgi", "Ald"}));
    EXPECT_EQ(analysis.reversible(),
              (std::vector<bool>{false, false, false, false, false, true, true}));
    EXPECT_EQ(analysis.metabolites(),
              (std::vector<std::string>{"Glc", "G6P", "F6P", "ATP", "ADP", "GlcEx", "P1", "P2"}));
    EXPECT_EQ(analysis.external(),
              (std::vector<bool>{false, false, false, false, false, true, true, true}));
    EXPECT_EQ(analysis.stoichiometry()->rows, 8);
    EXPECT_EQ(analysis.reaction_blocks(), std::vector<int>(7, 1));  // "[bl 1]" on every mode
}

// A failure carries the text the command line prints for it, and a second analysis in the same
// process is not affected by the first one's end.
TEST(Engine, FailuresCarryTheCommandLinesText) {
    for (const char* name : {"missing_equals", "two_words", "only_external_metabolites",
                             "undeclared_reaction", "missing_sections"}) {
        SCOPED_TRACE(name);
        Computation computation(1);
        try {
            Analysis analysis(read_network_file(case_file(name, "network.dat"), computation),
                              computation);
            analysis.elementary_modes();
            ADD_FAILURE() << "no failure";
        } catch (const Run_Error& error) {
            EXPECT_EQ(error.what(), text_of(case_file(name, "expected.stdout")));
            EXPECT_EQ(error.failure(), Failure::input);
            EXPECT_EQ(error.status(), 1);
        }
    }
    Computation computation(1);
    Analysis analysis(read_network_file(case_file("branched", "network.dat"), computation),
                      computation);
    EXPECT_EQ(analysis.elementary_modes().rows(), 3);
}

// The progress callback sees every column step of each tableau stage, numbered from 1 to the
// stage's steps; cancelling from it (or from any thread) stops the stage with Failure::cancelled.
TEST(Engine, ProgressAndCancelling) {
    const std::string network = case_file("reversible_branch", "network.dat");
    Computation computation(1);
    std::vector<std::string> seen;
    computation.on_progress([&](const Progress& p) {
        seen.push_back(p.stage + " " + std::to_string(p.step) + "/" + std::to_string(p.steps));
    });
    Analysis analysis(read_network_file(network, computation), computation);
    analysis.elementary_modes();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().rfind("convex basis 1/", 0), 0u) << seen.front();

    Computation cancelled(1);
    cancelled.on_progress([&](const Progress&) { cancelled.cancel(); });
    Analysis stopped(read_network_file(network, cancelled), cancelled);
    try {
        stopped.elementary_modes();
        ADD_FAILURE() << "the cancelled computation finished";
    } catch (const Run_Error& error) {
        EXPECT_EQ(error.failure(), Failure::cancelled);
    }
}

// Two analyses at once on two threads, each with threads of its own, find what one finds alone.
TEST(Engine, TwoComputationsAtOnceDoNotMeet) {
    const std::string network = case_file("modes_beyond_32_bits", "network.dat");
    Computation alone(1);
    Analysis reference(read_network_file(network, alone), alone);
    const Text_Rows expected = rows_of(reference.elementary_modes());
    Text_Rows found[2];
    std::thread runs[2];
    for (int r = 0; r < 2; ++r) {
        runs[r] = std::thread([&, r] {
            Computation computation(2);
            Analysis analysis(read_network_file(network, computation), computation);
            found[r] = rows_of(analysis.elementary_modes());
        });
    }
    for (std::thread& run : runs) run.join();
    EXPECT_EQ(found[0], expected);
    EXPECT_EQ(found[1], expected);
}

}  // namespace
