/*
 * Tests additional_em, which compares a convex basis with the elementary modes. It prints each
 * basis vector whose reaction set matches no mode, appends the outcome to a report that already
 * holds text, and zeroes in place every mode equal to a basis vector. The Comparison fixture gives
 * each test its own report starting with a fixed line, runs the comparison with standard output
 * captured, and reads back only the appended part. Fixed cases pin the exact wording, seeded
 * random cases check against an all-pairs reference, and the rest cover a comparison made ahead,
 * the stops on bad input or an unusable report, and a quiet close.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "computation/run_error.h"
#include "report/comparison.h"
#include "report/report_file.h"
#include "tests/support/records.h"
#include "tests/support/report_file.h"
#include "tests/support/stops.h"

namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// A closed report holding the text the run wrote before the comparison is appended.
class Comparison : public ::testing::Test {
   protected:
    void SetUp() override {
        // Parameterised test names hold a slash; the file name must not.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& letter : name)
            if (letter == '/') letter = '_';
        // One file per test, so parameterised cases never read each other's report.
        path = ::testing::TempDir() + "report_comparison_" + name + ".txt";
        std::ofstream(path) << "REPORT\n";
    }
    void TearDown() override { std::remove(path.c_str()); }

    std::string appended() const {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        // The run's own text must still open the file; the comparison may only append after it.
        EXPECT_EQ(all.rfind("REPORT\n", 0), 0u);
        // Seven is the length of "REPORT\n", so only the appended comparison is returned.
        return all.substr(7);
    }

    // Runs the comparison and returns what it printed on standard output.
    std::string compare(Wide_View CB, Wide_Mat& EM) {
        CaptureStdout();
        additional_em(path.c_str(), CB, EM);
        return GetCapturedStdout();
    }

    std::string path;
};

struct Comparison_Case {
    const char* title;
    Rows basis;
    Rows modes;
    const char* console;
    const char* report;
};

class Comparison_Cases : public Comparison,
                         public ::testing::WithParamInterface<Comparison_Case> {};

TEST_P(Comparison_Cases, AppendsModesEqualToBasis) {
    const Comparison_Case& c = GetParam();
    Owned_Mat CB = make_mat(c.basis);
    Wide_Mat EM = make_mat(c.modes);
    EXPECT_EQ(compare(CB.get(), EM), c.console);
    EXPECT_EQ(appended(), c.report);
}

// The closing line depends on how many nonzero modes stay unequal: none gives "ARE EQUAL", one
// gives "The elementary mode", more give the count, e.g. five modes minus three equal gives "(2)".
INSTANTIATE_TEST_SUITE_P(
    Cases, Comparison_Cases,
    ::testing::Values(
        Comparison_Case{
            "AllModesEqual",
            {{1, 0, 1}, {0, 1, 1}},
            {{0, 1, 1}, {1, 0, 1}},
            "",
            "\nThe elementary modes ARE EQUAL to convex basis.\nConvex basis: 1 2 \n\n"},
        Comparison_Case{"OneModeOutsideBasis",
                        {{1, 1, 0}},
                        {{1, 1, 0}, {0, 1, 1}},
                        "",
                        "\nThe elementary mode Convex basis: 1 \n\n"},
        Comparison_Case{"ModesOneTwoFourEqual",
                        {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}},
                        {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 0}, {0, 0, 1, 1}, {1, 0, 1, 0}},
                        "",
                        "\nThe elementary modes (2) Convex basis: 1 2 4 \n\n"},
        Comparison_Case{"BasisVectorNotElementary",
                        {{1, 0, 1}, {1, 1, 0}},
                        {{1, 0, 1}, {0, 1, 1}},
                        "Convex basis   2 is not elementary\n",
                        "\nConvex mode   2 not found in elementary modes."
                        "\nThe elementary mode Convex basis: 1 \n\n"},
        // Same reactions, other coefficients: elementary, but not equal to the mode.
        Comparison_Case{"SameSupportOtherCoefficients",
                        {{1, 2, 0}},
                        {{2, 1, 0}},
                        "",
                        "\nThe elementary mode Convex basis: \n\n"},
        // A zero row is no mode: it is not listed, and the modes after it close up.
        Comparison_Case{"ZeroModeNeitherListedNorCounted",
                        {{0, 1, 1}, {0, 0, 0}},
                        {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}},
                        "",
                        "\nThe elementary mode Convex basis: 2 \n\n"}),
    [](const auto& info) { return std::string(info.param.title); });

// Random modes and a basis made of copies of some modes, of vectors with a mode's reactions but
// other coefficients, and of vectors with reaction sets of no mode; zero modes in between. The
// comparison must agree with the straightforward test of every basis vector against every mode.
class Random_Comparison : public Comparison, public ::testing::WithParamInterface<unsigned> {};

TEST_P(Random_Comparison, SameAsAllPairs) {
    std::mt19937 random(GetParam());
    // Seed 1 gives 100 columns, seed 2 gives 130, seed 3 gives 70.
    const int columns = 70 + static_cast<int>(GetParam() % 3) * 30, modes = 400, vectors = 30;
    std::uniform_int_distribution<int> entry(-2, 2), pick(0, modes - 1), kind(0, 3);
    Rows em(modes, std::vector<int>(columns, 0)), cb;
    // About one row in ten stays zero; in the others an entry is kept when pick is a multiple of
    // three (134 of 400 values), and entry is then nonzero four times in five, so modes are
    // sparse.
    for (auto& row : em)
        if (pick(random) % 10 != 0)
            for (int& v : row) v = entry(random) * (pick(random) % 3 == 0);
    while (static_cast<int>(cb.size()) < vectors) {
        std::vector<int> row = em[pick(random)];
        // Kinds 0 and 3 keep an exact copy, so about half the basis equals some mode.
        const int k = kind(random);
        // Tripling keeps the reaction set, so the vector is elementary but equal to its mode only
        // if the mode is zero.
        if (k == 1)  // same reactions, other coefficients
            for (int& v : row) v *= 3;
        // Fresh entries are nonzero four times in five, a far denser reaction set than the sparse
        // modes have.
        if (k == 2)  // most likely the reaction set of no mode
            for (int& v : row) v = entry(random);
        cb.push_back(row);
    }

    std::string console, report, listed;
    int remaining = 0, zero_lines = 0;
    // Reference: a basis vector is elementary when some mode has nonzero entries in exactly the
    // same columns; coefficients do not matter.
    for (int c = 0; c < vectors; ++c) {
        bool found = false;
        for (int t = 0; t < modes && !found; ++t) {
            found = true;
            for (int j = 0; j < columns; ++j) found &= (cb[c][j] != 0) == (em[t][j] != 0);
        }
        if (found) continue;
        char line[80];
        // The width of three gives "  2" for the second vector, as in the fixed case.
        snprintf(line, sizeof line, "Convex basis %3d is not elementary\n", c + 1);
        console += line;
        snprintf(line, sizeof line, "\nConvex mode %3d not found in elementary modes.", c + 1);
        report += line;
    }
    Rows em_after = em;
    // Zero modes are counted but never listed, so later modes are numbered among nonzero ones: a
    // mode at row 3 after one zero row is listed as 3.
    for (int t = 0; t < modes; ++t) {
        const bool zero = em[t] == std::vector<int>(columns, 0);
        zero_lines += zero;
        // Equality here is of whole rows, coefficients included, unlike the reaction-set test
        // above.
        const bool equal = !zero && std::find(cb.begin(), cb.end(), em[t]) != cb.end();
        if (equal) {
            em_after[t].assign(columns, 0);
            listed += std::to_string(t - zero_lines + 1) + " ";
        }
        remaining += !zero && !equal;
    }

    Owned_Mat CB = make_mat(cb);
    Wide_Mat EM = make_mat(em);
    EXPECT_EQ(compare(CB.get(), EM), console);
    // These two checks make sure each seed exercises both the non-elementary message and the
    // listing, so the comparison is never trivially empty.
    EXPECT_FALSE(console.empty());
    EXPECT_FALSE(listed.empty());
    // Every listed mode must be left as a zero row in the caller's matrix.
    EXPECT_EQ(rows_of(EM), em_after);
    EXPECT_EQ(appended(), report + "\nThe elementary modes (" + std::to_string(remaining) +
                              ") Convex basis: " + listed + "\n\n");
}

INSTANTIATE_TEST_SUITE_P(Seeds, Random_Comparison, ::testing::Values(1u, 2u, 3u));

TEST_F(Comparison, ModesEqualToBasisAreZeroedInPlace) {
    Owned_Mat CB = make_mat({{1, 1, 0}});
    // Only the second mode equals the basis vector; the first shares none of its reaction set and
    // stays as it was.
    Wide_Mat EM = make_mat({{0, 1, 1}, {1, 1, 0}});
    compare(CB.get(), EM);
    EXPECT_EQ(rows_of(EM), (Rows{{0, 1, 1}, {0, 0, 0}}));
}

// The comparison made ahead, as beside the listings, and written later gives what the one call
// gives; a comparison of other modes is refused.
TEST_F(Comparison, MadeAheadWritesTheSame) {
    Owned_Mat CB = make_mat({{1, 0, 1}, {1, 1, 0}});
    Wide_Mat EM = make_mat({{0, 0, 0}, {1, 0, 1}, {0, 1, 1}});
    // The comparison is computed without writing; additional_em then takes it instead of comparing
    // again.
    const Basis_Comparison found = compare_with_basis(CB.get(), EM);
    CaptureStdout();
    additional_em(path.c_str(), CB.get(), EM, found);
    EXPECT_EQ(GetCapturedStdout(), "Convex basis   2 is not elementary\n");
    EXPECT_EQ(appended(),
              "\nConvex mode   2 not found in elementary modes."
              "\nThe elementary mode Convex basis: 1 \n\n");
    // The zero row stays zero and the mode equal to the first basis vector is zeroed; the third is
    // untouched.
    EXPECT_EQ(rows_of(EM), (Rows{{0, 0, 0}, {0, 0, 0}, {0, 1, 1}}));
    Wide_Mat other = make_mat({{1, 0, 1}});
    // found was made from EM, so pairing it with another mode matrix is refused with
    // std::invalid_argument.
    EXPECT_THROW(additional_em(path.c_str(), CB.get(), other, found), std::invalid_argument);
}

TEST_F(Comparison, ModesWithoutRowsStop) {
    Owned_Mat CB = make_mat({{1, 1}});
    Wide_Mat EM = make_rowless_mat(2);
    // With no mode rows the run stops, and its message is the one zero_amount builds from this
    // name.
    EXPECT_STOPS_PRINTING(additional_em(path.c_str(), CB.get(), EM),
                          zero_amount("zero_lines in additional"));
}

TEST_F(Comparison, DifferentReactionCountsStop) {
    Owned_Mat CB = make_mat({{1, 1}});
    // The basis has two columns and the modes three, so no comparison is possible.
    Wide_Mat EM = make_mat({{1, 1, 0}});
    EXPECT_STOPS_PRINTING(additional_em(path.c_str(), CB.get(), EM),
                          "\nThe convex basis has 2 reactions, the elementary modes 3.\n"
                          "Programm prematurely finished.\n");
}

TEST_F(Comparison, UnopenableReportStops) {
    Owned_Mat CB = make_mat({{1, 1}});
    Wide_Mat EM = make_mat({{1, 1}});
    // The folder does not exist, so opening the report fails with ENOENT.
    const std::string missing = ::testing::TempDir() + "no_such_folder/report.txt";
    // The report's name on standard output, the system's reason on standard error.
    try {
        additional_em(missing.c_str(), CB.get(), EM);
        // Reached only when additional_em returned instead of throwing.
        ADD_FAILURE() << "an unopenable report was written";
    } catch (const Run_Error& error) {
        // what() carries a newline, the report name and a blank; the system's reason is kept apart
        // in error_text.
        EXPECT_EQ(error.what(), "\n" + missing + " ");
        EXPECT_EQ(error.error_text(), "File error: No such file or directory\n");
    }
}

TEST_F(Comparison, UnwritableReportStops) {
    Owned_Mat CB = make_mat({{1, 1}});
    Wide_Mat EM = make_mat({{1, 1}});
    // /dev/full opens but every write fails for lack of space, so the stop comes from the
    // incomplete write.
    EXPECT_STOPS_PRINTING(additional_em("/dev/full", CB.get(), EM),
                          "\nThe report file /dev/full could not be written completely.\n"
                          "Programm prematurely finished.\n");
}

TEST(Report_File_Close, WrittenReportClosesQuietly) {
    const std::string path = ::testing::TempDir() + "report_close_test.txt";
    FILE* file = fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fprintf(file, "text\n");
    CaptureStdout();
    // A report that was written fully closes without printing anything.
    close_report_or_stop(file, path.c_str());
    EXPECT_EQ(GetCapturedStdout(), "");
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "text");
    std::remove(path.c_str());
}

}  // namespace
