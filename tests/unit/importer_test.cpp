/*
 * Table-driven unit tests of the model importer. They cover the flux direction, the names written
 * to the network file, the suggestions for unknown ids, coefficient scaling, gzip reading, nesting
 * limits, the command line, the replacement of the network file under a signal, the conversion of
 * a model to network text, SBML bounds from kinetic-law parameters, and the reaction table. Most
 * tests fill a local array of cases, loop over it, call one importer function and compare its
 * result or its import_error text with the expected one. The input or a `what` label is streamed
 * into each expectation to name the case that failed.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "import/command_line.h"
#include "import/conversion.h"
#include "import/gzip.h"
#include "import/import_error.h"
#include "import/interrupted_write.h"
#include "import/model_file.h"
#include "import/naming.h"
#include "import/nesting.h"
#include "import/network_file.h"
#include "import/reaction_list.h"
#include "import/scaling.h"

namespace {

// Reversibility: from the flux bounds where there are some, else from the model's own flag.
struct Direction_Case {
    // Streamed into the failure message to name the case.
    const char* what;
    // std::nullopt stands for a reaction with no bounds, which leaves the decision to the
    // reversible flag.
    std::optional<flux_bounds> bounds;
    bool reversible;
    // When set, the reversible flag wins even over bounds, as the last two cases show.
    bool flag_decides;
    direction expected;
};

TEST(Direction, FollowsTheBoundsElseTheFlag) {
    // HUGE_VAL is positive infinity for doubles, so {-inf, inf} stands for a reaction with no
    // limit either way.
    const double inf = HUGE_VAL;
    const Direction_Case cases[] = {
        {"open both ways", flux_bounds{-1000, 1000}, false, false, direction::reversible},
        {"unbounded", flux_bounds{-inf, inf}, false, false, direction::reversible},
        {"lower zero", flux_bounds{0, 1000}, true, false, direction::forward},
        {"fixed positive flux", flux_bounds{5, 5}, true, false, direction::forward},
        {"upper zero", flux_bounds{-1000, 0}, true, false, direction::backward},
        {"fixed negative flux", flux_bounds{-5, -5}, true, false, direction::backward},
        {"both zero", flux_bounds{0, 0}, true, false, direction::blocked},
        {"lower above upper", flux_bounds{10, 5}, true, false, direction::blocked},
        {"negative, lower above upper", flux_bounds{-1, -2}, true, false, direction::blocked},
        {"no bounds, reversible", std::nullopt, true, false, direction::reversible},
        {"no bounds, irreversible", std::nullopt, false, false, direction::forward},
        {"the flag decides over bounds", flux_bounds{-1000, 1000}, false, true, direction::forward},
        {"the flag decides over blocked bounds", flux_bounds{0, 0}, true, true,
         direction::reversible},
    };
    // Each case gets a fresh model_reaction with only these three fields set, so the other fields
    // keep their defaults.
    for (const Direction_Case& c : cases) {
        model_reaction reaction;
        reaction.bounds = c.bounds;
        reaction.reversible = c.reversible;
        reaction.flag_decides = c.flag_decides;
        EXPECT_EQ(direction_of(reaction), c.expected) << c.what;
    }
}

// The cases show that a prefix is removed only when something follows it, that whitespace and each
// non-ASCII character become one "_", and that "-" becomes "_". They also show that tokens reading
// as numbers (other than zero) or as lone "+", "=", ".", ":" get a leading "_", and that an empty
// id becomes "_".
TEST(Network_Name, HoldsOnlyWhatTheReaderTakesAsAName) {
    const struct {
        const char* id;
        const char* prefix;
        const char* expected;
    } cases[] = {
        {"R_PGI", "R_", "PGI"},
        {"M_glc__D_e", "M_", "glc__D_e"},
        {"PGI", "R_", "PGI"},
        {"R_", "R_", "R_"},  // the prefix alone stays
        {"R_PGI", "", "R_PGI"},
        {"a b\tc\nd", "", "a_b_c_d"},
        {"glc\u20ac\u00e9x", "", "glc__x"},  // one "_" per non-ASCII character
        {"x-ENZIRREV", "", "x_ENZIRREV"},
        {"-CAT-METINT", "", "_CAT_METINT"},
        {"a-METEXT-ENZREV", "", "a_METEXT_ENZREV"},
        {"1e5", "", "_1e5"},
        {"M_1", "M_", "_1"},
        {"-3.5", "", "_-3.5"},
        {"inf", "", "_inf"},
        {"nan", "", "_nan"},
        {"0x1A", "", "_0x1A"},
        {"0", "", "0"},  // a token that reads as zero is a name
        {"13dpg_c", "", "13dpg_c"},
        {"+", "", "_+"},
        {"=", "", "_="},
        {".", "", "_."},
        {":", "", "_:"},
        {"", "", "_"},
        // SBML's numeric escapes, decoded before the prefix goes, as cobrapy's reader does.
        {"M_h2o__45__c", "M_", "h2o-c"},
        {"R___45__x", "R_", "-x"},
        {"M_a__46____45__b", "M_", "a.-b"},
        {"M_x__040__y", "M_", "x(y"},
        {"M_a__45_b", "M_", "a__45_b"},
        {"M_a__45__45__b", "M_", "a-45__b"},
        {"M_a__8364__b", "M_", "a_b"},               // the euro sign, not printable ASCII
        {"M_a__1114112__b", "M_", "a__1114112__b"},  // beyond Unicode
        {"M_a__00000000000000045__b", "M_", "a-b"},
        {"M_a__32__b", "M_", "a_b"},
        {"x__45__y", "", "x__45__y"},  // JSON ids are not escaped
    };
    for (const auto& c : cases) EXPECT_EQ(network_name(c.id, c.prefix), c.expected) << c.id;
    // Unlike network_name, decoded_sbml_id keeps the decoded non-ASCII characters and leaves the
    // prefix in place.
    EXPECT_EQ(decoded_sbml_id("M_a__8364__b__128512__"), "M_a\u20acb\U0001F600");
    // Newline, tab and the "-" before a section keyword each become "_", so the text cannot open a
    // section of the network file.
    EXPECT_EQ(header_safe("model\nfile -ENZREV\t1"), "model_file _ENZREV_1");
}

// Suggestions ignore letter case, match with or without the prefix, require a distance below the
// name's length, and are capped at three with ties kept in the order of ids.
TEST(Closest_Ids, SuggestsAtMostThreeNearIdsClosestFirst) {
    const std::vector<std::string> ids = {"R_PFK", "R_PGK", "R_PGI", "R_ENO", "R_PGM", "R_r1"};
    const struct {
        const char* name;
        std::vector<std::string> expected;
    } cases[] = {
        {"PGX", {"R_PGK", "R_PGI", "R_PGM"}},  // distance 1, not PFK's 2
        {"pfk", {"R_PFK"}},                    // letter case aside
        {"PXX", {"R_PFK", "R_PGK", "R_PGI"}},  // the first three at distance 2
        {"R_ENA", {"R_ENO"}},                  // with the prefix too
        {"r9", {"R_r1"}},
        {"x", {}},  // a distance below the name's length only
        {"GLUTAMINASE", {}},
    };
    // "R_" is the prefix that closest_ids may leave out when comparing.
    for (const auto& c : cases) EXPECT_EQ(closest_ids(c.name, ids, "R_"), c.expected) << c.name;
}

// unique_names is given every name in advance, and a repeat is numbered past any suffixed name on
// that list. Traced: the first "a" is kept; the second would be a_2, but a_2 is listed, so it
// becomes a_3; a later "a" becomes a_4.
TEST(Unique_Names, NumbersRepeatsPastNamesOthersBear) {
    unique_names names({"a", "a", "a_2", "b"});
    EXPECT_EQ(names.take("a"), "a");
    EXPECT_EQ(names.take("a"), "a_3");  // a_2 is the name of a later element
    EXPECT_EQ(names.take("a_2"), "a_2");
    EXPECT_EQ(names.take("b"), "b");
    EXPECT_EQ(names.take("b_b"), "b_b");
    EXPECT_EQ(names.take("a"), "a_4");
}

// For example {-0.5, 1.5} needs the factor 2, giving {-1, 3}; whole coefficients keep the factor
// 1.
TEST(Scaling, MultipliesByTheSmallestFactorThatMakesEveryCoefficientWhole) {
    const struct {
        std::vector<double> coefficients;
        std::int64_t factor;
        std::vector<std::int64_t> values;
    } cases[] = {
        {{-1, 2, 1}, 1, {-1, 2, 1}},
        {{-0.5, 1.5}, 2, {-1, 3}},
        {{-0.1, -0.2, 0.3}, 10, {-1, -2, 3}},
        {{-0.25, 0.5}, 4, {-1, 2}},
        // 1.496 = 187/125 and 59.81 = 5981/100: the factor is 2^2 5^3, not 1000
        {{-1.496, 59.81}, 500, {-748, 29905}},
        {{0.000001}, 1000000, {1}},
        {{-0.333333, 1}, 1000000, {-333333, 1000000}},
        {{-2147483647.0, 2147483647.0}, 1, {-2147483647LL, 2147483647LL}},
        {{1e9}, 1, {1000000000}},
    };
    for (const auto& c : cases) {
        // One metabolite name per coefficient, and "R" as the reaction name, only feed the error
        // texts.
        const std::vector<std::string> names(c.coefficients.size(), "m");
        const scaled_coefficients scaled = scale_to_integers(c.coefficients, names, "R");
        EXPECT_EQ(scaled.factor, c.factor) << c.coefficients[0];
        EXPECT_EQ(scaled.values, c.values) << c.coefficients[0];
    }
}

// The limits are a factor of at most 1000000 and a scaled magnitude of at most 2147483647. The
// third case passes each coefficient alone: 0.0009765625 = 2^-10 and 0.00032 = 5^-5. Together they
// need 2^10 * 5^5 = 1024 * 3125 = 3200000. The last case scales -1073741824 by 2 to -2^31, one
// past the limit.
TEST(Scaling, RefusesFactorsAboveAMillionAndCoefficientsBeyond32Bits) {
    const struct {
        std::vector<double> coefficients;
        const char* message;
    } cases[] = {
        {{1e-7},
         "Reaction R cannot be scaled to whole coefficients: the coefficient 1e-07 of m needs a "
         "factor above 1000000."},
        {{0.1, 1.0 / 3},
         "Reaction R cannot be scaled to whole coefficients: the coefficient 0.3333333333333333 "
         "of m needs a factor above 1000000."},
        {{0.0009765625, 0.00032},
         "Reaction R cannot be scaled to whole coefficients: together they need the factor "
         "3200000, which is above 1000000."},
        {{2147483648.0},
         "Reaction R: the coefficient 2147483648 of m is too large: a network file holds "
         "coefficients up to 2147483647 in magnitude."},
        // -2^31 fits an int32_t, but the file writes it as the amount 2^31 on the left side
        {{-2147483648.0},
         "Reaction R: the coefficient -2147483648 of m is too large: a network file holds "
         "coefficients up to 2147483647 in magnitude."},
        {{1e300},
         "Reaction R: the coefficient 1e+300 of m is too large: a network file holds "
         "coefficients up to 2147483647 in magnitude."},
        {{0.5, -1073741824},
         "Reaction R: the coefficient -1073741824 of m, scaled by 2, is too large: a network "
         "file holds coefficients up to 2147483647 in magnitude."},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> names(c.coefficients.size(), "m");
        try {
            // Any case that returns instead of throwing counts as a failure.
            scale_to_integers(c.coefficients, names, "R");
            ADD_FAILURE() << "accepted " << c.message;
        } catch (const import_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// Window bits 16 + MAX_WBITS make zlib write a gzip header and trailer rather than a zlib one. The
// output buffer is sized from deflateBound plus slack, so one deflate call with Z_FINISH can write
// everything. The string is then cut to total_out.
std::string gzip_of(const std::string& text) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Two gzip members back to back must inflate to both texts joined in order. Data cut to a third,
// or a gzip magic number followed by something that is not deflate data, must throw.
TEST(Gzip, ReadsEveryMemberAndRefusesDataCutShort) {
    const std::string first(100000, 'x');  // more than one output buffer
    const std::string both = gzip_of(first) + gzip_of("<sbml/>");
    EXPECT_TRUE(is_gzip(both));
    EXPECT_FALSE(is_gzip("<sbml/>"));
    // gunzip takes the data, the file name used in its messages, and the largest inflated size it
    // accepts.
    EXPECT_EQ(gunzip(both, "m.gz", default_max_inflated), first + "<sbml/>");
    EXPECT_THROW(gunzip(both.substr(0, both.size() / 3), "m.gz", default_max_inflated),
                 import_error);
    EXPECT_THROW(gunzip(std::string("\x1f\x8b") + "not deflate data", "m.gz", default_max_inflated),
                 import_error);
}

// A limit equal to the inflated size passes. One byte less, 200002 - 1 = 200001, must throw with
// that limit named in the message.
TEST(Gzip, InflatesUpToTheLimitAndNotAByteMore) {
    const std::string content = std::string(200000, ' ') + "{}";  // across several buffers
    const std::string compressed = gzip_of(content);
    EXPECT_EQ(gunzip(compressed, "m.gz", content.size()), content);
    try {
        gunzip(compressed, "m.gz", content.size() - 1);
        ADD_FAILURE() << "inflated beyond the limit";
    } catch (const import_error& error) {
        EXPECT_STREQ(error.what(),
                     "m.gz: the compressed model inflates to more than 200001 bytes "
                     "(--max-inflated).");
    }
}

// Builds the deep test nestings by concatenation.
std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

// The nesting is counted as the parsers will see it: what looks like a tag inside a comment, a
// CDATA section, a processing instruction, an attribute value or a JSON string is none, an
// element closed at once adds no level, and siblings do not add up.
TEST(Nesting, RefusesTheFirstLevelBeyondTheLimitWithItsLine) {
    // open holds limit - 1 levels, so one more "<a>" or "[" reaches exactly the limit and a second
    // one goes past it.
    const int limit = largest_nesting_depth;
    const std::string open = repeated("<a>", limit - 1);
    const std::string close = repeated("</a>", limit - 1);
    // Every tag-like piece here is inside a comment, CDATA, a processing instruction or an
    // attribute value, or closes at once, so the text must not add a level.
    const std::string noise =
        "<!-- <a><a> --><![CDATA[<a><a>]]><?pi <a><a>?><b x='/>' y=\"<a>\"/><c/>";
    const auto xml = check_xml_nesting;
    const auto json = check_json_nesting;
    const struct {
        const char* what;
        // Both checkers take the text and the file label used in the message, and throw
        // import_error on refusal.
        void (*check)(const std::string&, const char*);
        std::string text;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {"elements at the limit", xml, open + "<a>" + noise + "</a>" + close, nullptr},
        {"an element beyond", xml, open + "\n<a>\n<a/><a></a></a>" + close,
         "m, line 3: the elements are nested more than 1000 levels deep."},
        {"sibling elements", xml, "<r>" + repeated("<a><b></b></a>", 2 * limit) + "</r>", nullptr},
        {"an attribute value with '>'", xml, open + "<a x='>'><a>" + close,
         "m, line 1: the elements are nested more than 1000 levels deep."},
        {"a document type", xml,
         "<?xml version='1.0'?>\n<!DOCTYPE sbml [<!ENTITY e '<a/>'>]>\n<sbml/>",
         "m, line 2: the document type declaration is not supported: SBML does not use one."},
        {"arrays at the limit", json,
         repeated("[", limit - 1) + "{\"a\": \"[{\\\"[\"}" + repeated("]", limit - 1), nullptr},
        {"an array beyond", json, "{\"a\":\n" + repeated("[", limit) + repeated("]", limit) + "}",
         "m, line 2: the arrays and objects are nested more than 1000 levels deep."},
        {"sibling arrays", json, "[" + repeated("[{}],", 2 * limit) + "[]]", nullptr},
    };
    // A check that returns must be a case with no message; a check that throws must produce
    // exactly the case's message.
    for (const auto& c : cases) {
        try {
            c.check(c.text, "m");
            EXPECT_EQ(c.message, nullptr) << c.what;
        } catch (const import_error& error) {
            EXPECT_STREQ(error.what(), c.message) << c.what;
        }
    }
}

// Options may come before, between or after the two file names, in both the "--opt value" and
// "--opt=value" forms. Repeated --drop values are kept in the order given.
TEST(Command_Line, ReadsTheFilesAndOptions) {
    const std::vector<const char*> arguments = {"kestrane-import", "--drop",       "R_BIO",
                                                "model.xml",       "--external=h", "net.dat",
                                                "--exchange",      "external",     "--drop=ATPM"};
    import_command command;
    ASSERT_TRUE(read_command_line(static_cast<int>(arguments.size()), arguments.data(), command));
    EXPECT_EQ(command.model_file, "model.xml");
    EXPECT_EQ(command.network_file, "net.dat");
    EXPECT_EQ(command.options.dropped_reactions, (std::vector<std::string>{"R_BIO", "ATPM"}));
    EXPECT_EQ(command.options.external_metabolites, std::vector<std::string>{"h"});
    EXPECT_EQ(command.options.exchange, exchange_rule::external);

    // Each refusal names its fault on the first line, before the usage text.
    const struct {
        std::vector<const char*> arguments;
        const char* first_line;
    } refused[] = {
        {{"kestrane-import", "model.xml"}, "The network file is not given."},
        {{"kestrane-import", "model.xml", "net.dat", "third"},
         "The argument third is one too many: give the model file and the network file."},
        {{"kestrane-import", "model.xml", "net.dat", "--drop"}, "The option --drop needs a value."},
        {{"kestrane-import", "model.xml", "net.dat", "--exchange", "none"},
         "The option --exchange takes boundary or external, not none."},
        {{"kestrane-import", "model.xml", "net.dat", "--keep", "x"},
         "The option --keep is unknown."},
        {{"kestrane-import", "model.xml", "--help"}, ""},
        {{"kestrane-import", "--version", "model.xml"}, "The option --version is unknown."},
        {{"kestrane-import", "--list", "model.xml", "net.dat"},
         "The argument net.dat is one too many: --list takes the model file alone."},
        {{"kestrane-import", "--list", "model.xml", "--drop", "R1"},
         "The options --drop, --external and --exchange do not apply to --list."},
        {{"kestrane-import", "--list", "a.xml", "--list", "b.xml"},
         "The option --list is given twice."},
    };
    // Each refusal prints to standard output, so the output is captured for every case and only
    // its first line is compared.
    for (const auto& c : refused) {
        import_command ignored;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(
            read_command_line(static_cast<int>(c.arguments.size()), c.arguments.data(), ignored))
            << c.first_line;
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(output.substr(0, output.find('\n')), c.first_line);
    }
}

// --help, -h and --version succeed with import_action::finished; --list succeeds with
// import_action::list, takes only a model file and prints nothing.
TEST(Command_Line, HelpVersionAndListAreCommandsOfTheirOwn) {
    const struct {
        std::vector<const char*> arguments;
        import_action action;
        const char* first_line;
    } cases[] = {
        {{"kestrane-import", "--help"},
         import_action::finished,
         "kestrane-import MODEL NETWORK_FILE [--drop REACTION]... [--external METABOLITE]... "
         "[--exchange boundary|external] [--max-inflated SIZE]"},
        {{"kestrane-import", "-h"}, import_action::finished, "kestrane-import MODEL NETWORK_FILE"},
        {{"kestrane-import", "--version"}, import_action::finished, "kestrane-import 4.9.1"},
        {{"kestrane-import", "--list", "model.xml", "--max-inflated", "2K"},
         import_action::list,
         ""},
        {{"kestrane-import", "--max-inflated=2K", "--list=model.xml"}, import_action::list, ""},
    };
    for (const auto& c : cases) {
        import_command command;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(
            read_command_line(static_cast<int>(c.arguments.size()), c.arguments.data(), command));
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(command.action, c.action) << c.arguments[1];
        // Only the start of the output is compared. With an empty first_line nothing is compared,
        // which is why list cases check for empty output separately.
        EXPECT_EQ(output.substr(0, std::strlen(c.first_line)), c.first_line);
        if (c.action == import_action::list) {
            EXPECT_EQ(command.model_file, "model.xml");
            // "2K" is read as 2 * 1024 bytes.
            EXPECT_EQ(command.max_inflated, 2048u);
            EXPECT_EQ(output, "");
        }
    }
}

// K, M and G shift by 10, 20 and 30 bits. 17179869183 is 2^34 - 1, so shifting it by 30 bits still
// fits 64 bits, while 2^34 shifted by 30 bits is 2^64 and must be refused. Zero, signs, fractions,
// blanks and other suffixes are refused too.
TEST(Command_Line, ReadsTheInflatedSizeInBytesKibMibOrGib) {
    const struct {
        const char* value;
        std::uint64_t size;  // 0: refused
    } cases[] = {
        {"512", 512},
        {"3K", 3 << 10},
        {"3M", 3 << 20},
        {"2G", std::uint64_t{2} << 30},
        {"18446744073709551615", UINT64_MAX},
        {"17179869183G", std::uint64_t{17179869183} << 30},
        {"17179869184G", 0},  // 2^64 bytes
        {"18446744073709551616", 0},
        {"0", 0},
        {"0K", 0},
        {"", 0},
        {"M", 0},
        {"-1", 0},
        {"1T", 0},
        {"1.5G", 0},
        {"1 G", 0},
    };
    for (const auto& c : cases) {
        const std::string option = std::string("--max-inflated=") + c.value;
        const std::vector<const char*> arguments = {"kestrane-import", "m.xml.gz", "n.dat",
                                                    option.c_str()};
        import_command command;
        testing::internal::CaptureStdout();
        const bool read =
            read_command_line(static_cast<int>(arguments.size()), arguments.data(), command);
        const std::string output = testing::internal::GetCapturedStdout();
        // A size of 0 in the table marks a value that must be refused.
        EXPECT_EQ(read, c.size != 0) << c.value;
        if (read) {
            EXPECT_EQ(command.max_inflated, c.size) << c.value;
        } else {
            EXPECT_EQ(output.substr(0, output.find('\n')),
                      std::string("The option --max-inflated takes a number of bytes above zero, "
                                  "optionally followed by K, M or G, not ") +
                          c.value + ".");
        }
    }
    import_command defaults;
    const std::vector<const char*> plain = {"kestrane-import", "m.xml.gz", "n.dat"};
    ASSERT_TRUE(read_command_line(3, plain.data(), defaults));
    // Without the option the limit is 1 GiB.
    EXPECT_EQ(defaults.max_inflated, std::uint64_t{1} << 30);
}

// A stopping signal while the network file is written removes the temporary file beside it
// and still ends the program by that signal; the older network file stays as it was.
TEST(Network_File, AStoppingSignalWhileWritingRemovesTheTemporaryFile) {
    // Each signal gets its own folder from mkdtemp, holding an older network.dat. A forked child
    // opens the replacement, writes and flushes a line, then raises the signal.
    for (const int stopping : {SIGHUP, SIGINT, SIGTERM}) {
        char folder_template[] = "/tmp/importer_test.XXXXXX";
        const std::filesystem::path folder = mkdtemp(folder_template);
        const std::string name = folder / "network.dat";
        std::ofstream(name) << "older\n";
        const pid_t child = fork();
        if (child == 0) {
            std::string temporary;
            FILE* file = open_replacement_removed_on_signal(name.c_str(), temporary);
            // _exit codes 2 and 3 tell a child that could not open the replacement apart from one
            // the signal did not end. _exit also skips the child's copy of the test runner's exit
            // handlers.
            if (file == nullptr || temporary.empty()) _exit(2);
            fputs("-ENZREV\n", file);
            fflush(file);
            raise(stopping);
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child must have died by the very signal it raised, not by an exit call.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == stopping) << status;
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path().filename());
        // Only network.dat may remain, so the temporary file beside it was removed.
        EXPECT_EQ(files, std::vector<std::string>{"network.dat"}) << stopping;
        std::ifstream older(name);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), {}), "older\n");
        std::filesystem::remove_all(folder);
    }
}

// Fills only id, stoichiometry and the reversible flag, leaving every other model_reaction field
// at its default.
model_reaction reaction(const std::string& id,
                        std::vector<std::pair<std::string, double>> stoichiometry,
                        bool reversible) {
    model_reaction r;
    r.id = id;
    r.stoichiometry = std::move(stoichiometry);
    r.reversible = reversible;
    return r;
}

// The equations of the network file, the lines after -CAT.
std::string equations(const converted_network& network) {
    const std::string text = network_text(network);
    // Adding 5 skips the five characters of "-CAT\n".
    return text.substr(text.find("-CAT\n") + 5);
}

// R_A_b already names an internal species, so the boundary metabolite for A gets the free name
// A_b_2. That metabolite is shared by both exchange reactions, and each consumed amount reappears
// on the right as the same amount of its boundary metabolite. The R_ and M_ prefixes are left out
// for SBML.
TEST(Conversion, ExchangedMetabolitesShareOneBoundaryMetaboliteOfAFreeName) {
    metabolic_model model;
    model.format = "SBML level 3 version 1";
    model.species = {{"M_A", false}, {"M_A_b", false}, {"M_B", false}};
    model.reactions = {reaction("R_EX_A", {{"M_A", -1}}, true),
                       reaction("R_DM_A", {{"M_A", -2}, {"M_B", -1}}, false),
                       reaction("R_T", {{"M_A_b", -1}, {"M_A", 1}, {"M_B", 1}}, false)};
    const converted_network network = convert_model(model, import_options{}, "m.xml");
    EXPECT_EQ(equations(network),
              "EX_A : A = A_b_2\n"
              "DM_A : 2 A + B = 2 A_b_2 + B_b\n"
              "T : A_b = A + B\n");
    // Indices 3 and 4 are the two added boundary metabolites; index 1 is the model's own internal
    // A_b.
    ASSERT_EQ(network.metabolites.size(), 5u);
    EXPECT_FALSE(network.metabolites[1].external);  // the model's own A_b
    EXPECT_TRUE(network.metabolites[3].external);
    EXPECT_TRUE(network.metabolites[4].external);
}

// For COBRA JSON the ids keep their prefixes. A network whose metabolites are all made external is
// refused, and so is an --external id that matches no whole JSON id.
TEST(Conversion, KeepsJsonIdsWholeAndRefusesNetworksWithoutInternalMetabolites) {
    metabolic_model model;
    model.format = "COBRA JSON";
    model.species = {{"M_x", false}, {"y", false}};
    model.reactions = {reaction("R_f", {{"M_x", -1}, {"y", 1}}, false)};
    EXPECT_EQ(equations(convert_model(model, import_options{}, "m.json")), "R_f : M_x = y\n");

    import_options all_external;
    all_external.external_metabolites = {"M_x", "y"};
    EXPECT_THROW(convert_model(model, all_external, "m.json"), import_error);
    import_options unknown;
    unknown.external_metabolites = {"x"};  // JSON ids have no prefix to leave out
    EXPECT_THROW(convert_model(model, unknown, "m.json"), import_error);
}

// R_ADK__45__1 decodes to ADK-1. "atp" and "ATPN" are close enough to get a suggestion, while
// "ADK" gets none.
TEST(Conversion, RefusesAnUnknownIdWithTheClosestIdsAndFindsDecodedOnes) {
    metabolic_model model;
    model.format = "SBML level 2 version 1";
    model.species = {{"M_atp_c", false}, {"M_adp_c", false}, {"M_amp_c", false}};
    model.reactions = {
        reaction("R_ADK__45__1", {{"M_atp_c", -1}, {"M_amp_c", -1}, {"M_adp_c", 2}}, true),
        reaction("R_ATPM", {{"M_atp_c", -1}, {"M_adp_c", 1}}, false)};
    const struct {
        std::vector<std::string> dropped;
        std::vector<std::string> external;
        const char* message;
    } refused[] = {
        {{},
         {"atp"},
         "--external atp: the model has no metabolite of this id.\nDid you mean: M_atp_c?"},
        {{"ADK"}, {}, "--drop ADK: the model has no reaction of this id."},
        {{"ATPN"}, {}, "--drop ATPN: the model has no reaction of this id.\nDid you mean: R_ATPM?"},
    };
    for (const auto& c : refused) {
        import_options options;
        options.dropped_reactions = c.dropped;
        options.external_metabolites = c.external;
        try {
            convert_model(model, options, "m.xml");
            ADD_FAILURE() << c.message;
        } catch (const import_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    import_options decoded;
    decoded.dropped_reactions = {"ADK-1"};  // the id as cobrapy reads it
    // Dropping ADK-1 leaves ATPM alone, so only atp_c and adp_c appear, with no prefixes.
    EXPECT_EQ(equations(convert_model(model, decoded, "m.xml")), "ATPM : atp_c = adp_c\n");
}

// COBRA's SBML without fbc: the bounds in the kinetic law's parameters (level 3: local ones).
TEST(Sbml, ReadsBoundsAndObjectiveFromKineticLawParameters) {
    // No fbc package here: the bounds and objective come from the kinetic law's local parameters
    // only.
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<sbml xmlns="http://www.sbml.org/sbml/level3/version1/core" level="3" version="1">
  <model id="m">
    <listOfCompartments><compartment id="c" constant="true"/></listOfCompartments>
    <listOfSpecies>
      <species id="M_a" compartment="c" hasOnlySubstanceUnits="false" boundaryCondition="false"
               constant="false"/>
      <species id="M_b" compartment="c" hasOnlySubstanceUnits="false" boundaryCondition="false"
               constant="false"/>
    </listOfSpecies>
    <listOfReactions>
      <reaction id="R_back" reversible="true" fast="false">
        <listOfReactants><speciesReference species="M_a" stoichiometry="1" constant="true"/>
        </listOfReactants>
        <listOfProducts><speciesReference species="M_b" stoichiometry="1" constant="true"/>
        </listOfProducts>
        <kineticLaw><listOfLocalParameters>
          <localParameter id="LOWER_BOUND" value="-5"/>
          <localParameter id="UPPER_BOUND" value="-1"/>
          <localParameter id="OBJECTIVE_COEFFICIENT" value="1"/>
        </listOfLocalParameters></kineticLaw>
      </reaction>
      <reaction id="R_lower_only" reversible="false" fast="false">
        <listOfReactants><speciesReference species="M_b" stoichiometry="1" constant="true"/>
        </listOfReactants>
        <kineticLaw><listOfLocalParameters><localParameter id="LOWER_BOUND" value="-2"/>
          <localParameter id="OBJECTIVE_COEFFICIENT" value="0"/></listOfLocalParameters>
        </kineticLaw>
      </reaction>
      <reaction id="R_attribute" reversible="false" fast="false">
        <listOfReactants><speciesReference species="M_a" stoichiometry="1" constant="true"/>
        </listOfReactants>
      </reaction>
    </listOfReactions>
  </model>
</sbml>
)";
    const metabolic_model model = read_model_text(text, "m.xml", default_max_inflated);
    ASSERT_EQ(model.reactions.size(), 3u);
    const model_reaction& back = model.reactions[0];
    ASSERT_TRUE(back.bounds);
    EXPECT_TRUE(back.bounds_in_kinetic_law);
    EXPECT_EQ(back.bounds->lower, -5.0);
    EXPECT_EQ(back.bounds->upper, -1.0);
    EXPECT_TRUE(back.objective);
    // Both bounds below zero make the reaction backward, whatever reversible="true" says.
    EXPECT_EQ(direction_of(back), direction::backward);
    // One bound given: the other is open, as with fbc's bounds.
    ASSERT_TRUE(model.reactions[1].bounds);
    EXPECT_EQ(model.reactions[1].bounds->lower, -2.0);
    // HUGE_VAL in upper marks the bound that was not given as open.
    EXPECT_EQ(model.reactions[1].bounds->upper, HUGE_VAL);
    EXPECT_FALSE(model.reactions[1].objective);
    EXPECT_FALSE(model.reactions[2].bounds);
    EXPECT_FALSE(model.reactions[2].bounds_in_kinetic_law);

    const std::string network = network_text(convert_model(model, import_options{}, "m.xml"));
    // The network text notes where bounds came from, and names the reactions whose direction came
    // from the attribute instead.
    EXPECT_NE(network.find("\nbounds: kineticLaw parameters LOWER_BOUND/UPPER_BOUND\n"),
              std::string::npos);
    EXPECT_NE(network.find("without bounds from\n  the reversible attribute\n"), std::string::npos);
    // The backward reaction is written turned around, products first.
    EXPECT_NE(network.find("back : b = a\n"), std::string::npos);

    std::string nan_bound = text;
    // Four characters replace the quoted "-5", so the first bound reads "NaN", which must be
    // refused.
    nan_bound.replace(nan_bound.find("\"-5\""), 4, "\"NaN\"");
    EXPECT_THROW(read_model_text(nan_bound, "m.xml", default_max_inflated), import_error);
}

TEST(Reaction_Table, MarksDirectionExchangeObjectiveAndBiomass) {
    metabolic_model model;
    model.reactions = {reaction("EX_a", {{"a", -1}}, true),
                       reaction("Growth_core", {{"a", -1}, {"b", 1}}, false),
                       reaction("r", {{"a", -1}, {"b", 1}}, false)};
    // -HUGE_VAL and 0.25 give a reversible reaction with a finite upper bound, shown as "-inf" and
    // "0.25".
    model.reactions[0].bounds = flux_bounds{-HUGE_VAL, 0.25};
    model.reactions[1].name = "core\nmass";
    model.reactions[1].objective = true;
    model.reactions[2].name = "BioMass";
    // A lower bound above the upper one makes the reaction blocked.
    model.reactions[2].bounds = flux_bounds{1e30, 0};
    // Reactions without bounds show "-". The newline in a name becomes "_". "Growth_core" and
    // "BioMass" are both marked biomass, and EX_a alone is marked exchange.
    EXPECT_EQ(reaction_table(model),
              "reaction     name       lower  upper  direction   exchange  marks\n"
              "EX_a                     -inf   0.25  reversible  exchange\n"
              "Growth_core  core_mass      -      -  forward               objective, biomass\n"
              "r            BioMass    1e+30      0  blocked               biomass\n");
}

}  // namespace
