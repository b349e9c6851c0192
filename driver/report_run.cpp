#include "driver/report_run.h"

#include <new>
#include <stdexcept>
#include <utility>

#include "computation/run_error.h"
#include "driver/modes_option.h"
#include "driver/run.h"
#include "matrix/allocation.h"
#include "matrix/range_error.h"
#include "model/model.h"
#include "report/report_file.h"

namespace {

// The run's sections in the order of the report; the mode file takes the modes before the
// comparison changes them.
void run_sections(Run& run, Modes_Output& modes_output) {
    run.header();
    run.metabolite_participation();
    run.stoichiometric_matrix();
    run.kernel();
    run.block_diagonalisation();
    run.subsets();
    run.reduced_system();
    if (run.convex_basis()) {
        run.conservation_relations();
        run.non_negative_conservation_relations();
        run.elementary_modes();
        modes_output.write(run);
        run.close_report();
        run.comparison();
    } else {
        run.close_report();
    }
}

// Lets the report's temporary file replace the report when the run ends, finished or not: the
// sections written so far are kept, as they are when the command line stops.
class Settled_Report {
   public:
    explicit Settled_Report(const char* name) : name_(name) {}
    ~Settled_Report() {
        if (settled_) return;
        try {
            settle_report_file(name_);
        } catch (const Run_Error&) {
            // The run has failed already; its own failure is the one reported.
        }
    }
    void settle() {
        settled_ = true;
        settle_report_file(name_);
    }

   private:
    const char* name_;
    bool settled_ = false;
};

}  // namespace

// A stage whose values overflow is computed again with wider integers inside its section
// (matrix/escalation.h); a value too large for every width of this build ends the run naming the
// section, and the dense tables of the model and the tableaux running out of memory end it with
// the allocation-failure message, as every other allocation does.
void write_report(const network_file& file, const run_names& names, Computation& computation,
                  Run_Options options) {
    try {
        options.canonical_signs = options.canonical_signs || names.canonical_signs;
        Run run(names, build_model(file), computation, std::move(options));
        Settled_Report report(names.output.c_str());
        Modes_Output modes_output(names, file);
        try {
            run_sections(run, modes_output);
        } catch (const Value_Too_Large&) {
            throw value_too_large_error(run.section());
        }
        report.settle();
        modes_output.finish(run);
    } catch (const std::bad_alloc&) {
        throw out_of_memory_error("tables of the computation");
    } catch (const std::length_error&) {
        throw out_of_memory_error("tables of the computation");
    }
}
