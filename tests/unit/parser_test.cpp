/*
 * Tests the network reader at several depths. The whole reader, parser, reads a file and prints
 * warnings to a stream, or throws Run_Error. parse_network_text reads the text alone and returns a
 * status, keeping what it read before an error. The helpers get_reactions_vector, check_number and
 * Name_Index are also tested directly. read_network_file and read_network both collect their
 * results into one reader_result. Each starts the coefficient table as the marker table untouched,
 * so a test can tell whether the reader replaced it. The table is compared either sparsely or
 * through dense_table, which places the table's entries over a metabolites-by-reactions grid with
 * internal rows before external ones and irreversible columns before reversible ones.
 */
#include "parser/parser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "computation/run_error.h"
#include "parser/coefficient_table.h"
#include "parser/name_index.h"
#include "parser/reaction_equations.h"

namespace {

using names = std::vector<std::string>;

// Writes a network file into the test's temporary folder and returns its path. ctest runs the
// tests in parallel processes, so the name carries the process id.
std::string write_network(const std::string& content) {
    // The process id keeps paths apart between parallel processes, and the counter keeps them
    // apart within one process. The files are left in place.
    static int counter = 0;
    const std::string path = ::testing::TempDir() + "parser_test_" + std::to_string(getpid()) +
                             "_" + std::to_string(++counter) + ".net";
    // Binary mode writes the content byte for byte, so line ends such as "\r\n" reach the file as
    // the test wrote them.
    std::ofstream file(path, std::ios::out | std::ios::binary | std::ios::trunc);
    file << content;
    return path;
}

// Holds what either reading path returns. A status of -1 means no reading has set it.
struct reader_result {
    int status = -1;
    std::string out;
    names header, reversible, irreversible, internal, external;
    coefficient_table coefficients;
    // Only read_network fills with_equation, through parse_network_text.
    std::vector<bool> with_equation;

    // Moves the lists out of file, leaving them emptied, so each reading takes them once.
    void take(network_file& file) {
        header = std::move(file.header_lines);
        reversible = std::move(file.reversible_reactions);
        irreversible = std::move(file.irreversible_reactions);
        internal = std::move(file.internal_metabolites);
        external = std::move(file.external_metabolites);
        coefficients = std::move(file.coefficients);
    }
};

// An entry no network fills: while it is there, the reader has not replaced the table.
const coefficient_table untouched{{{99, 99}, {7.0, "7"}}};

// The coefficients as a dense table, metabolites x reactions; the marker 7.0 alone when the
// reader left the table as it was.
std::vector<double> dense_table(const reader_result& r) {
    // The (99, 99) entry lies outside every table used here. While it is present the reader did
    // not hand back a table, and the dense view collapses to {7.0}.
    if (r.coefficients == untouched) return {7.0};
    // Columns count irreversible reactions first. An entry at row 1, column 2 of a 3-column table
    // therefore lands at index 1 * 3 + 2 = 5.
    const std::size_t columns = r.irreversible.size() + r.reversible.size();
    std::vector<double> table((r.internal.size() + r.external.size()) * columns, 0.0);
    for (const auto& [position, coefficient] : r.coefficients)
        table.at(position.first * columns + position.second) = coefficient.value;
    return table;
}

// Reads a file with the whole reader, warnings included; a failed reading hands back nothing,
// so the lists stay empty and the table untouched.
reader_result read_network_file(const std::string& path) {
    reader_result result;
    // The marker is set before the reading, so a thrown Run_Error leaves it in place.
    result.coefficients = untouched;
    std::ostringstream console;
    try {
        // Warnings go to console. On failure, the console text written so far comes before the
        // error's own message.
        network_file file = parser(path.c_str(), console);
        result.out = console.str();
        result.status = 0;
        result.take(file);
    } catch (const Run_Error& error) {
        result.out = console.str() + error.what();
        result.status = 1;
    }
    return result;
}

// Reads the text of a network file, without the warnings about declarations; what was read up
// to an error stays in the result.
reader_result read_network(const std::string& content) {
    reader_result result;
    network_file file;
    file.coefficients = untouched;
    // Messages are appended to out and the status is returned. Because file's table starts as the
    // marker, a reading that stops before the table is replaced still shows {7.0}.
    result.status = parse_network_text(content, file, result.with_equation, result.out);
    result.take(file);
    return result;
}

// In R3 : 3 A = Y the left side gives A -3 and the right side gives Y +1. Both land in column 0,
// because R3 is the only irreversible reaction.
TEST(Parser, CompleteSmallFile) {
    const reader_result r =
        read_network_file(write_network("A small network\n"
                                        "-ENZREV\n"
                                        "R1 R2\n"
                                        "-ENZIRREV\n"
                                        "R3\n"
                                        "-METINT\n"
                                        "A B\n"
                                        "-METEXT\n"
                                        "X Y\n"
                                        "-CAT\n"
                                        "R1 : A = B\n"
                                        "R2 : B = 2 X\n"
                                        "R3 : 3 A = Y\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.header, names({"A small network"}));
    EXPECT_EQ(r.reversible, names({"R1", "R2"}));
    EXPECT_EQ(r.irreversible, names({"R3"}));
    EXPECT_EQ(r.internal, names({"A", "B"}));
    EXPECT_EQ(r.external, names({"X", "Y"}));
    // Rows A, B, X, Y; columns R3 (irreversible first), R1, R2.
    EXPECT_EQ(dense_table(r), std::vector<double>({-3, -1, 0,  //
                                                   0, 1, -1,   //
                                                   0, 0, 2,    //
                                                   1, 0, 0}));
}

TEST(Parser, MissingFileGivesOnlyItsMessage) {
    const std::string path = ::testing::TempDir() + "parser_test_no_such_file.net";
    // Removing the path first makes sure the file is absent even if an earlier run left one.
    std::remove(path.c_str());
    const reader_result r = read_network_file(path);
    EXPECT_EQ(r.status, 1);
    // Only the not-found line is expected: no section messages follow it, and the table stays the
    // marker.
    EXPECT_EQ(r.out, "File " + path + " not found\n");
    EXPECT_TRUE(r.header.empty());
    EXPECT_EQ(dense_table(r), std::vector<double>({7.0}));
}

struct section_case {
    const char* name;
    const char* content;
    int status;
    const char* out;
    names header, reversible, irreversible, internal, external;
    std::vector<double> table;
};

class Sections : public ::testing::TestWithParam<section_case> {};

// Every list and the table are compared, so a name dropped or moved between lists fails here.
TEST_P(Sections, ListsMessagesAndTable) {
    const section_case& c = GetParam();
    const reader_result r = read_network(c.content);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.header, c.header);
    EXPECT_EQ(r.reversible, c.reversible);
    EXPECT_EQ(r.irreversible, c.irreversible);
    EXPECT_EQ(r.internal, c.internal);
    EXPECT_EQ(r.external, c.external);
    EXPECT_EQ(dense_table(r), c.table);
}

// An unread key also counts later keys as missing, so a file with no recognised key reports all
// five.
const char* const all_parts_missing =
    "The -ENZREV part is not found in the file!\n"
    "The -ENZIRREV part is not found in the file!\n"
    "The -METINT part is not found in the file!\n"
    "The -METEXT part is not found in the file!\n"
    "The -CAT part is not found in the file!\n";

// Names on the -ENZREV line itself are dropped. A key inside a word, as in "B-METEXT", ends the
// list there and loses that word, while a key on a later line of its own becomes a plain name. A
// name declared in two lists gets two rows or columns, but only the first row and first column
// receive its coefficients. A missing key makes the rest of the file join the last list read, and
// the table stays the marker.
const section_case section_cases[] = {
    {"NamesOnEnzrevLineAreLost",
     "-ENZREV R0\nR1\n-ENZIRREV\nR3\n-METINT\nA\n-METEXT\n-CAT\nR1 : A = \n",
     0,
     "",
     {},
     {"R1"},
     {"R3"},
     {"A"},
     {},
     {0, -1}},
    {"NamesFollowLaterKeysOnTheirLine",
     "title\n-ENZREV\nR1 -ENZIRREV R3 -METINT A -METEXT X -CAT R3 : A = X",
     0,
     "",
     {"title"},
     {"R1"},
     {"R3"},
     {"A"},
     {"X"},
     {-1, 0, 1, 0}},
    {"KeyInsideWordEndsList",
     "-ENZREV\nR1 a-ENZIRREVb R2\n-METINT\nA B-METEXT C\n-METEXT\nX\n-CAT\nR2 : A = C\n",
     0,
     "",
     {},
     {"R1"},
     {"R2"},
     {"A"},
     {"C", "-METEXT", "X"},
     {-1, 0, 1, 0, 0, 0, 0, 0}},
    {"EmptyLists",
     "\n-ENZREV\n-ENZIRREV\nR3\n-METINT\n\n\nA\n-METEXT\n-CAT\nR3 : A = \n",
     0,
     "",
     {""},
     {},
     {"R3"},
     {"A"},
     {},
     {-1}},
    {"KeysBeforeEnzrevLineChangeNothing",
     "-CAT -METINT\nR1 : A = B\n-ENZREV\n-ENZIRREV\nR1\n-METINT\nA\n-METEXT\n-CAT\nR1 : A = \n",
     0,
     "",
     {"-CAT -METINT", "R1 : A = B"},
     {},
     {"R1"},
     {"A"},
     {},
     {-1}},
    {"NameInBothListsFillsIrreversibleColumnAndInternalRow",
     "-ENZREV\nR1\n-ENZIRREV\nR1\n-METINT\nA\n-METEXT\nA\n-CAT\nR1 : A = \n",
     0,
     "",
     {},
     {"R1"},
     {"R1"},
     {"A"},
     {"A"},
     {-1, 0, 0, 0}},
    {"LowerCaseEnzrevIsNoKey",
     "title\n-enzrev\nR1\n-ENZIRREV\n-METINT\nA\n-METEXT\n-CAT\nR1 : A = ",
     1,
     all_parts_missing,
     {"title", "-enzrev", "R1", "-ENZIRREV", "-METINT", "A", "-METEXT", "-CAT", "R1 : A = "},
     {},
     {},
     {},
     {},
     {7.0}},
    {"MissingMetextReportsLaterKeysToo",
     "-ENZREV\nR1\n-ENZIRREV\n-METINT\nA\nX\n-CAT\nR1 : A = X\n",
     1,
     "The -METEXT part is not found in the file!\n"
     "The -CAT part is not found in the file!\n",
     {},
     {"R1"},
     {},
     {"A", "X", "-CAT", "R1", ":", "A", "=", "X"},
     {},
     {7.0}},
    {"KeysOutOfOrder",
     "-ENZREV\n-METINT\nA\n-ENZIRREV\nR1\n-METEXT\n-CAT\nR1 : A = \n",
     1,
     "The -METINT part is not found in the file!\n"
     "The -METEXT part is not found in the file!\n"
     "The -CAT part is not found in the file!\n",
     {},
     {"-METINT", "A"},
     {"R1", "-METEXT", "-CAT", "R1", ":", "A", "="},
     {},
     {},
     {7.0}},
    {"EmptyFile", "", 1, all_parts_missing, {}, {}, {}, {}, {}, {7.0}},
};

// Each case's name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(Parser, Sections, ::testing::ValuesIn(section_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Equations are read against these declarations; the text of a case follows "-CAT" directly,
// so it begins with the rest of the "-CAT" line.
const char* const declarations =
    "Equations test\n-ENZREV\nR1 R2\n-ENZIRREV\nR3\n-METINT\nA B\n-METEXT\nX Y\n-CAT";
// Internal metabolites A and B come before the external X and Y.
const names table_rows = {"A", "B", "X", "Y"};
// The irreversible R3 is column 0, ahead of the reversible R1 and R2.
const names table_columns = {"R3", "R1", "R2"};

struct entry {
    const char* metabolite;
    const char* reaction;
    double value;
};

struct equation_case {
    const char* name;
    const char* equations;
    int status;
    const char* out;
    std::vector<entry> entries;  // every other entry of the table must stay 0.0
};

// Builds the expected dense table from a case's entries. Every entry not listed stays 0.0.
std::vector<double> table_of(const std::vector<entry>& entries) {
    std::vector<double> table(table_rows.size() * table_columns.size(), 0.0);
    for (const entry& e : entries) {
        // An index over table_rows alone, with an empty second list, gives each name's position in
        // that list.
        const long row = Name_Index(table_rows, {}).position(e.metabolite);
        const long column = Name_Index(table_columns, {}).position(e.reaction);
        table.at(static_cast<std::size_t>(row) * table_columns.size() +
                 static_cast<std::size_t>(column)) = e.value;
    }
    return table;
}

class Equations : public ::testing::TestWithParam<equation_case> {};

TEST_P(Equations, MessagesAndTable) {
    const equation_case& c = GetParam();
    // The case text is appended right after "-CAT", so a case beginning with "\n" starts its
    // equations on the next line.
    const reader_result r = read_network(std::string(declarations) + c.equations);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(dense_table(r), table_of(c.entries));
}

// Expected whenever the text after "-CAT" does not begin with an equation line holding a ":" as
// the second word. The empty line, the blank line, the "\r\n" line and the line without a colon
// cases all reach it.
const char* const first_reaction_error =
    "Wrong syntax in the first reaction. Check your input file\n";
const double infinity = std::numeric_limits<double>::infinity();

// Left-side names get negative coefficients and right-side names positive ones, so R1 : A + 2 B =
// X gives A -1, B -2, X +1. A number after a name carries over to the next name, and "-1" on the
// left becomes +1. A repeated name keeps the value of its last occurrence, so A + 2 A = 3 A leaves
// 3. Warnings keep status 0, while errors give status 1 and keep the entries written before them.
const equation_case equation_cases[] = {
    {"SidesAndCoefficients",
     "\nR1 : A + 2 B = X\n",
     0,
     "",
     {{"A", "R1", -1}, {"B", "R1", -2}, {"X", "R1", 1}}},
    {"ColumnPerReaction",
     "\nR3 : A = X\nR1 : B = Y\nR2 : X = A\n",
     0,
     "",
     {{"A", "R3", -1},
      {"X", "R3", 1},
      {"B", "R1", -1},
      {"Y", "R1", 1},
      {"X", "R2", -1},
      {"A", "R2", 1}}},
    {"ColonAttachedToName",
     "\nR1: A = B\n",
     1,
     "R1: has not been found among declared reactions.\nCheck your input file.\n",
     {}},
    {"ColonNotSecond",
     "\nR1 - : A = B\n",
     1,
     "In reaction R1 \":\" is missing. Check your input file.\n",
     {}},
    {"TwoWordsKeepEntriesWrittenBefore",
     "\nR1 : A B = X\n",
     1,
     "Two words one after another in reaction R1\nCheck syntax!\n",
     {{"A", "R1", -1}}},
    {"TwoNumbers",
     "\nR1 : 2 3 A = B\n",
     1,
     "In reaction R1 two numbers follow one another.\nCheck your input file.\n",
     {}},
    {"CoefficientAfterName",
     "\nR1 : A 2 + B = X\n",
     0,
     "",
     {{"A", "R1", -1}, {"B", "R1", -2}, {"X", "R1", 1}}},
    {"CoefficientCarriedOverOperator",
     "\nR1 : A + 2 + B = X\n",
     0,
     "Wrong syntax in reaction R1.\nNo metabolite before +.\n",
     {{"A", "R1", -1}, {"B", "R1", -2}, {"X", "R1", 1}}},
    {"PlusWithoutName",
     "\nR1 : + A = B\n",
     0,
     "Wrong syntax in reaction R1.\nNo metabolite before +.\n",
     {{"A", "R1", -1}, {"B", "R1", 1}}},
    {"EqualsWithoutName",
     "\nR1 : = A\n",
     0,
     "Wrong syntax in reaction R1.\nNo metabolite before =.\n",
     {{"A", "R1", 1}}},
    {"NoProducts", "\nR1 : A = \n", 0, "", {{"A", "R1", -1}}},
    {"RealCoefficients",
     "\nR1 : 0.5 A = 2e1 B + 1.5E+0 X\n",
     0,
     "",
     {{"A", "R1", -0.5}, {"B", "R1", 20}, {"X", "R1", 1.5}}},
    {"NegativeCoefficient", "\nR1 : -1 A = B\n", 0, "", {{"A", "R1", 1}, {"B", "R1", 1}}},
    {"ZeroIsAName",
     "\nR1 : 0 A = B\n",
     1,
     "0 has not been found among declared metabolites.\nCheck your input file.\n",
     {}},
    {"NumberPrefixIsAName",
     "\nR1 : A = 2B\n",
     1,
     "2B has not been found among declared metabolites.\nCheck your input file.\n",
     {{"A", "R1", -1}}},
    {"LastOccurrenceWins", "\nR1 : A + 2 A = 3 A\n", 0, "", {{"A", "R1", 3}}},
    {"SecondEquationOverwritesItsEntries",
     "\nR1 : A = B\nR1 : 3 A = X\n",
     0,
     "",
     {{"A", "R1", -3}, {"B", "R1", 1}, {"X", "R1", 1}}},
    {"FullStopNoticeOnceAfterAll",
     "\nR1 : A = B .\nR3 : A = X .\nR2 : B = Y\n",
     0,
     "The \".\" at the end of reaction was deprecated you can safely remove them!\n",
     {{"A", "R1", -1},
      {"B", "R1", 1},
      {"A", "R3", -1},
      {"X", "R3", 1},
      {"B", "R2", -1},
      {"Y", "R2", 1}}},
    {"FullStopInsideIsIgnored", "\nR1 : 2 . A = B\n", 0, "", {{"A", "R1", -2}, {"B", "R1", 1}}},
    {"ErrorStopsReadingAndNotice",
     "\nR3 : A = X .\nR1 : A B = X\nR2 : A = B\n",
     1,
     "Two words one after another in reaction R1\nCheck syntax!\n",
     {{"A", "R3", -1}, {"X", "R3", 1}, {"A", "R1", -1}}},
    {"NanCoefficientRefused",
     "\nR1 : nan A = B\n",
     1,
     "In reaction R1 the coefficient nan is not a number.\nCheck your input file.\n",
     {}},
    {"InfiniteCoefficientPassedOn",
     "\nR1 : inf A = B\n",
     0,
     "",
     {{"A", "R1", -infinity}, {"B", "R1", 1}}},
    {"ContinuationLinesWithEmptyLine",
     "\nR1 : A +\n\n2 B\n= X\nR3 : A = B\n",
     0,
     "",
     {{"A", "R1", -1}, {"B", "R1", -2}, {"X", "R1", 1}, {"A", "R3", -1}, {"B", "R3", 1}}},
    {"LastLineWithoutLineBreak", "\nR1 : A = B", 0, "", {{"A", "R1", -1}, {"B", "R1", 1}}},
    {"ContinuationWithoutLineBreakAtEnd",
     "\nR1 : A = B\n+ X",
     0,
     "",
     {{"A", "R1", -1}, {"B", "R1", 1}, {"X", "R1", 1}}},
    {"EquationOnCatLine", " R1 : A = B\n", 0, "", {{"A", "R1", -1}, {"B", "R1", 1}}},
    {"EmptyLinesBeforeFirstEquation",
     "\n\n\nR1 : A = B\n",
     0,
     "",
     {{"A", "R1", -1}, {"B", "R1", 1}}},
    {"BlankLinesBetweenEquations",
     "\nR1 : A = B\n   \n\t\nR3 : A = X\n",
     0,
     "",
     {{"A", "R1", -1}, {"B", "R1", 1}, {"A", "R3", -1}, {"X", "R3", 1}}},
    {"TrailingBlanksOnCatLine", "   \nR1 : A = B\n", 1, first_reaction_error, {}},
    {"BlankLineBeforeFirstEquation", "\n  \nR1 : A = B\n", 1, first_reaction_error, {}},
    {"CarriageReturnLineEnds", "\r\nR1 : A = B\r\n", 1, first_reaction_error, {}},
    {"FirstLineWithoutColon", "\nR1 A = B\nR3 : A = B\n", 1, first_reaction_error, {}},
    {"NoEquation", "\n\n", 1, first_reaction_error, {}},
    {"CatEndsFile", "", 1, first_reaction_error, {}},
    // Without " = " the file cannot be read on.
    {"NoBlankAfterSign", "\nR1 : A =B\n", 1, "Reaction R1 : A =Bmissing \"=\".\n", {}},
    {"JoinedTextWithoutSign",
     "\nR1 : A\n\n=B\nR3 : A = B\n",
     1,
     "Reaction R1 : A =Bmissing \"=\".\n",
     {}},
    {"TabsAroundSign", "\nR1 : A\t=\tB\n", 1, "Reaction R1 : A\t=\tBmissing \"=\".\n", {}},
    {"NoSignAfterEarlierWarning",
     "\nR1 : = A\nR3 : A=B",
     1,
     "Wrong syntax in reaction R1.\nNo metabolite before =.\nReaction R3 : A=Bmissing \"=\".\n",
     {{"A", "R1", 1}}},
};

INSTANTIATE_TEST_SUITE_P(Parser, Equations, ::testing::ValuesIn(equation_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each call gathers one equation and leaves the stream at the line that begins the next.
TEST(GetReactionsVector, GathersOneEquationPerCall) {
    std::istringstream stream("\nR1 : A\n\n+ B = X\n  \nR2 : B = X\n\nR3 : X = \n");
    std::vector<std::string> tokens;
    std::string messages;
    // The call returns 1 while another equation follows and 0 after the last one. The empty line
    // inside R1, and the blank line after it, do not break the equation.
    EXPECT_EQ(get_reactions_vector(stream, tokens, messages), 1);
    EXPECT_EQ(tokens, names({"R1", ":", "A", "+", "B", "=", "X"}));
    tokens.clear();
    EXPECT_EQ(get_reactions_vector(stream, tokens, messages), 1);
    EXPECT_EQ(tokens, names({"R2", ":", "B", "=", "X"}));
    tokens.clear();
    EXPECT_EQ(get_reactions_vector(stream, tokens, messages), 0);
    // The last equation keeps its trailing "=" with nothing after it.
    EXPECT_EQ(tokens, names({"R3", ":", "X", "="}));
}

TEST(GetReactionsVector, NoEquationLeavesTokensEmpty) {
    // The first line has no ":" as its second word, so the call fails with the first-reaction
    // message and gathers nothing.
    std::istringstream stream("\nR1 A = B\n");
    std::vector<std::string> tokens;
    std::string messages;
    get_reactions_vector(stream, tokens, messages);
    EXPECT_EQ(messages, first_reaction_error);
    EXPECT_TRUE(tokens.empty());
}

TEST(CheckNumber, WholeTokenMustReadAsNumber) {
    const struct {
        const char* token;
        double value;
    } cases[] = {{"2", 2}, {"-1.5", -1.5}, {"+3", 3}, {"1e2", 100}, {".5", 0.5},
                 {"0", 0}, {"0.0", 0},     {"2x", 0}, {"", 0},      {"+", 0},
                 {"=", 0}, {".", 0},       {"A", 0},  {"1e", 0}};
    // Both "0" and any token that is not wholly a number read as 0. This is why, in the equations,
    // a coefficient written as 0 is taken for a metabolite name.
    for (const auto& c : cases) {
        EXPECT_EQ(check_number(c.token), c.value) << "token \"" << c.token << "\"";
    }
    // NaN and infinities are read like other numbers; in the equations, only NaN is refused.
    EXPECT_TRUE(std::isnan(check_number("nan")));
    EXPECT_EQ(check_number("-inf"), -std::numeric_limits<double>::infinity());
}

// Names match exactly; the first list comes first, the second lies behind it, and a name
// declared twice stands where it was declared first.
TEST(NameIndex, FirstDeclarationOfAnExactMatch) {
    const names first = {"A", "B", "a", "B"};
    const names second = {"C", "A", "D"};
    const Name_Index index(first, second);
    // A name declared twice, such as B, keeps its first position, 1.
    EXPECT_EQ(index.position("A"), 0);
    EXPECT_EQ(index.position("B"), 1);
    EXPECT_EQ(index.position("a"), 2);
    // Positions in the second list are offset by the size of the first list, 4. So C is 4 and D is
    // 6, while A, already in the first list, stays at 0.
    EXPECT_EQ(index.position("C"), 4);
    EXPECT_EQ(index.position("D"), 6);
    EXPECT_EQ(index.position("E"), -1);
    // Matching is exact: case matters, and a trailing blank makes a different name.
    EXPECT_EQ(index.position("B "), -1);
    EXPECT_EQ(Name_Index(names(), names()).position("A"), -1);
}

// A message quotes a coefficient as written; the sign of its side is in the value only.
TEST(Equations, CoefficientsKeepTheirText) {
    // On the left, -2147483649 is stored as +2147483649, while its text stays "-2147483649". A
    // coefficient that was not written has empty text.
    const reader_result r = read_network(std::string(declarations) +
                                         "\nR1 : 0.5 A = 2e1 B + X\nR3 : -2147483649 A = Y\n");
    ASSERT_EQ(r.status, 0);
    // Rows A, B, X, Y; columns R3, R1, R2.
    const coefficient_table expected{{{0, 0}, {2147483649.0, "-2147483649"}},
                                     {{0, 1}, {-0.5, "0.5"}},
                                     {{1, 1}, {20, "2e1"}},
                                     {{2, 1}, {1, ""}},
                                     {{3, 0}, {1, ""}}};
    EXPECT_EQ(r.coefficients, expected);
    // Flags follow the column order R3, R1, R2, and only R2 has no equation.
    EXPECT_EQ(r.with_equation, std::vector<bool>({true, true, false}));
}

// Names cost no table of their product: 50,000 reactions and 50,000 metabolites with one
// equation give two entries, where a dense table would take 20 GB before the first equation.
TEST(Parser, TableHoldsOnlyTheEntriesEquationsName) {
    // There are 50,000 irreversible reactions and 50,000 internal metabolites, so the external X
    // is row 50000.
    std::string text = "-ENZREV\n-ENZIRREV\n";
    for (int i = 0; i < 50000; ++i) text += "R" + std::to_string(i) + "\n";
    text += "-METINT\n";
    for (int i = 0; i < 50000; ++i) text += "M" + std::to_string(i) + "\n";
    text += "-METEXT\nX\n-CAT\nR7 : X = M3\n";
    const reader_result r = read_network(text);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.irreversible.size(), 50000u);
    ASSERT_EQ(r.internal.size(), 50000u);
    // R7 : X = M3 gives M3 (row 3) +1 and X (row 50000) -1 in column 7.
    const coefficient_table expected{{{3, 7}, {1, ""}}, {{50000, 7}, {-1, ""}}};
    EXPECT_EQ(r.coefficients, expected);
}

// The file is read into memory first: a pipe, which cannot be set back, reads like a file.
TEST(Parser, PipeReadsLikeFile) {
    const std::string content =
        std::string(declarations) + "\nR1 : A = B\nR3 : A\n= X\nR2 : B = Y\n";
    // The whole text is written and the write end closed before reading, so the reader meets end
    // of input after the last equation.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(ends[1]);
    // /dev/fd/N names the pipe's read end as a path, which parser can open like a file.
    const reader_result r = read_network_file("/dev/fd/" + std::to_string(ends[0]));
    close(ends[0]);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dense_table(r), dense_table(read_network(content)));
}

TEST(Parser, FolderGivesTheSystemsReason) {
    // The temporary folder itself serves as a path that exists but cannot be read as a file.
    const std::string path = ::testing::TempDir();
    const reader_result r = read_network_file(path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "File " + path + " cannot be read: Is a directory\n");
    EXPECT_TRUE(r.header.empty());
}

TEST(Parser, UnreadableFileGivesTheSystemsReason) {
    // The permission check does not stop the superuser, so the expected message could not appear.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
    const std::string path = write_network(std::string(declarations) + "\nR1 : A = B\n");
    // Mode 0 removes every read permission from the file.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    const reader_result r = read_network_file(path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "File " + path + " cannot be read: Permission denied\n");
}

struct declaration_case {
    const char* name;
    const char* content;
    const char* out;
};

class Declarations : public ::testing::TestWithParam<declaration_case> {};

// The warnings follow a complete reading; the table is the same as without them.
TEST_P(Declarations, WarnAboutWhatEquationsCannotFill) {
    // The same text is read once with warnings and once without, and the two must agree on status.
    const declaration_case& c = GetParam();
    const reader_result r = read_network_file(write_network(c.content));
    const reader_result quiet = read_network(c.content);
    EXPECT_EQ(r.status, quiet.status);
    EXPECT_EQ(r.out, c.out);
    // A failed reading hands back no table from parser, so the tables are compared only on
    // success.
    if (r.status == 0) {
        EXPECT_EQ(r.coefficients, quiet.coefficients);
    }
}

// Duplicate declarations are reported first, then reactions without an equation, in file order. A
// repeated reaction with no equation is reported once, and an error suppresses every warning.
const declaration_case declaration_cases[] = {
    {"NoneWhenEveryNameIsFilled",
     "-ENZREV\nR1\n-ENZIRREV\nR2\n-METINT\nA\n-METEXT\nX\n-CAT\nR1 : X = A\nR2 : A = X\n", ""},
    {"ReactionTwiceInOneSection",
     "-ENZREV\n-ENZIRREV\nR1 R2 R1\n-METINT\nA\n-METEXT\nX\n-CAT\nR1 : X = A\nR2 : A = X\n",
     "Warning: reaction R1 is declared again under -ENZIRREV; its equation fills one column only, "
     "the other stays zero.\n"},
    {"ReactionInBothSections",
     "-ENZREV\nR1\n-ENZIRREV\nR1\n-METINT\nA\n-METEXT\nX\n-CAT\nR1 : X = A\n",
     "Warning: reaction R1 is declared again under -ENZIRREV; its equation fills one column only, "
     "the other stays zero.\n"},
    {"MetaboliteTwiceAndAsBothKinds",
     "-ENZREV\nR1\n-ENZIRREV\n-METINT\nA B A\n-METEXT\nB X\n-CAT\nR1 : X = A + B\n",
     "Warning: metabolite A is declared again under -METINT; its coefficients fill one row only, "
     "the other stays zero.\n"
     "Warning: metabolite B is declared again under -METEXT; its coefficients fill one row only, "
     "the other stays zero.\n"},
    {"ReactionsWithoutEquationInFileOrder",
     "-ENZREV\nR4 R1\n-ENZIRREV\nR3 R2\n-METINT\nA\n-METEXT\nX\n-CAT\nR1 : X = A\nR2 : A = X\n",
     "Warning: reaction R4 has no equation; its column stays zero.\n"
     "Warning: reaction R3 has no equation; its column stays zero.\n"},
    {"RepeatedReactionWithoutEquationOnce",
     "-ENZREV\nR1 R2 R2\n-ENZIRREV\n-METINT\nA\n-METEXT\nX\n-CAT\nR1 : X = A\n",
     "Warning: reaction R2 is declared again under -ENZREV; its equation fills one column only, "
     "the other stays zero.\n"
     "Warning: reaction R2 has no equation; its column stays zero.\n"},
    {"NoneAfterAnError",
     "-ENZREV\nR1 R1\n-ENZIRREV\nR2\n-METINT\nA\n-METEXT\nX\n-CAT\nR1 : X Y = A\n",
     "Two words one after another in reaction R1\nCheck syntax!\n"},
};

INSTANTIATE_TEST_SUITE_P(Parser, Declarations, ::testing::ValuesIn(declaration_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
