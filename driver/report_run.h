#pragma once

#include "computation/computation.h"
#include "driver/command_line.h"
#include "driver/run.h"
#include "parser/network_file.h"

// Computes every section of the report for the network read from names.input and writes the
// report to names.output, the same bytes as the command line writes (names.invocation is the
// banner's program name), with the computation's threads and console lines. Throws Run_Error;
// the sections written before a failure stay in the report, as on the command line.
// The options' mode source, if set, gives the elementary modes; names.canonical_signs is added
// to them.
void write_report(const network_file& file, const run_names& names, Computation& computation,
                  Run_Options options = {});
