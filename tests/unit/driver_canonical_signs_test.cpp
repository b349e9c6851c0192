#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "computation/computation.h"
#include "driver/report_run.h"
#include "parser/parser.h"

namespace {

// X and Y both make A, which goes to Z; every reaction is reversible. The modes, worked out by
// hand and listed in the order of their supports over R1 R2 R3: R2 + R3 (Y = Z), R1 + R3
// (X = Z) and R1 - R2 (X = Y). The run finds the last with the other sign, (-1 R1) (1 R2).
const char network[] =
    "-ENZREV\nR1 R2 R3\n-ENZIRREV\n-METINT\nA\n-METEXT\nX Y Z\n-CAT\n"
    "R1 : X = A\nR2 : Y = A\nR3 : A = Z\n";

std::string report_of(bool canonical_signs) {
    Computation computation(1);
    std::ostringstream console;
    const network_file file = network_from_text(network, console);
    run_names names;
    names.invocation = "kestrane";
    names.input = "network.dat";
    names.output = "/tmp/kestrane_canonical_signs_" + std::to_string(getpid()) + ".txt";
    names.canonical_signs = canonical_signs;
    write_report(file, names, computation);
    std::ifstream in(names.output);
    std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(names.output.c_str());
    return report;
}

// --canonical-signs turns the mode of reversible reactions whose first coefficient is negative,
// with its listing and its overall reaction; everything before the modes stays as it was.
TEST(CanonicalSigns, TurnsModesOfReversibleReactionsToAPositiveFirstCoefficient) {
    const std::string plain = report_of(false);
    const std::string turned = report_of(true);
    const std::size_t modes = plain.find("\nELEMENTARY MODES\n");
    ASSERT_NE(modes, std::string::npos);
    EXPECT_EQ(turned.substr(0, modes), plain.substr(0, modes));
    EXPECT_NE(plain.find("\n-1 1 0\n", modes), std::string::npos);
    for (const char* line :
         {"\n0 1 1\n1 0 1\n1 -1 0\n", " 3: ( 2) [bl 1]  (1 R1) (-1 R2)\n", " 3:\tX = Y\n"}) {
        EXPECT_NE(turned.find(line, modes), std::string::npos) << line;
    }
}

}  // namespace
