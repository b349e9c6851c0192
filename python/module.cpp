// kestrane._kestrane: the engine, the report and the importer for Python. Converts arguments
// and results; the package kestrane (python/kestrane) gives them their Python shape.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "computation/computation.h"
#include "computation/run_error.h"
#include "driver/report_run.h"
#include "engine/analysis.h"
#include "import/conversion.h"
#include "import/import_error.h"
#include "import/model_file.h"
#include "import/network_file.h"
#include "python/model_arrays.h"
#include "python/records.h"
#include "python/released_run.h"
#include "report/report_file.h"

namespace py = pybind11;

namespace {

// A network as the reader returned it, with its names and stoichiometric matrix in the
// report's order, and the name its report gives as input file.
struct Python_Network {
    // The file is kept so that sections and reports can rebuild an Analysis from it on each call.
    network_file file;
    std::string source;
    std::vector<std::string> reactions;
    std::vector<bool> reversible;
    std::vector<std::string> metabolites;
    std::vector<bool> external;
    py::array stoichiometry;
};

// The Analysis is built from file before the move below, on a single-threaded Computation, only to
// read the names and the matrix in the report's order.
std::unique_ptr<Python_Network> described(network_file file, std::string source) {
    auto network = std::make_unique<Python_Network>();
    Computation computation(1);
    const Analysis analysis(file, computation);
    network->file = std::move(file);
    network->source = std::move(source);
    network->reactions = analysis.reactions();
    network->reversible = analysis.reversible();
    network->metabolites = analysis.metabolites();
    network->external = analysis.external();
    network->stoichiometry = numpy_rows(analysis.stoichiometry());
    return network;
}

// The sections a network computes on request, by the names of the package's methods.
struct Section {
    const char* name;
    // The Analysis member that computes the section and returns a reference to its rows.
    const Wide_Mat& (Analysis::*compute)();
    bool over_metabolites;  // rows over the internal metabolites, else over the reactions
};

// A new section needs one entry here: its name, its method, and whether its rows have one column
// per internal metabolite.
constexpr Section sections[] = {
    {"kernel", &Analysis::kernel, false},
    {"subsets", &Analysis::subsets, false},
    {"convex_basis", &Analysis::convex_basis, false},
    {"conservation_relations", &Analysis::conservation_relations, true},
    {"nonnegative_conservation_relations", &Analysis::nonnegative_conservation_relations, true},
    {"elementary_modes", &Analysis::elementary_modes, false},
};

py::array compute_section(const Python_Network& network, const std::string& name, unsigned threads,
                          const py::object& progress, const py::object& cancel) {
    // A linear search over the entries; an unknown name raises ValueError before any work starts.
    const Section* section = nullptr;
    for (const Section& s : sections) {
        if (name == s.name) section = &s;
    }
    if (section == nullptr) throw py::value_error("no section " + name);
    Computation computation(threads);
    std::unique_ptr<Analysis> analysis;
    const Wide_Mat* rows = nullptr;
    // The Analysis is built inside the work, so reading and computing both run on the computing
    // thread with the caller's thread count. It outlives run_released, so rows still points into
    // it below.
    run_released(computation, progress, cancel, [&] {
        analysis = std::make_unique<Analysis>(network.file, computation);
        rows = &((*analysis).*(section->compute))();
    });
    // The column count only shapes an empty result (0 x columns). For example, 5 metabolites of
    // which 2 are external give 3 columns for the conservation sections.
    std::size_t columns = network.reactions.size();
    if (section->over_metabolites) {
        columns = 0;
        for (bool external : network.external) columns += !external;
    }
    return numpy_rows(*rows, static_cast<int>(columns));
}

void report(const Python_Network& network, const std::string& path, unsigned threads,
            const py::object& progress, const py::object& cancel) {
    Computation computation(threads);
    const run_names names{"kestrane", network.source, path, ""};
    // The report is written on the computing thread, so progress and cancellation reach it as they
    // reach a section.
    run_released(computation, progress, cancel,
                 [&] { write_report(network.file, names, computation); });
}

std::string imported_network_text(const metabolic_model& model, const std::string& source,
                                  const std::vector<std::string>& drop,
                                  const std::vector<std::string>& external,
                                  bool exchange_external) {
    import_options options;
    options.dropped_reactions = drop;
    options.external_metabolites = external;
    // exchange_external picks the importer's rule for exchange reactions; false, as for arrays,
    // uses the boundary-metabolite rule.
    options.exchange =
        exchange_external ? exchange_rule::external : exchange_rule::boundary_metabolite;
    return network_text(convert_model(model, options, source));
}

// The kestrane.Error (or subclass) for the failure, raised from the exception translator.
void set_python_error(const char* failure, int status, const char* message,
                      const std::string& error_text = {}) {
    const py::object error = py::module_::import("kestrane._errors")
                                 .attr("error_for")(failure, status, message, error_text);
    // error_for builds the exception instance; raising it with its own type makes Python see that
    // exact object, subclass included.
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
}

const char* failure_name(Failure failure) {
    switch (failure) {
        case Failure::input:
            return "input";
        case Failure::out_of_memory:
            return "out_of_memory";
        case Failure::value_too_large:
            return "value_too_large";
        case Failure::system:
            return "system";
        case Failure::cancelled:
            return "cancelled";
    }
    // Reached only for a value outside the listed enumerators, which is then reported as input.
    return "input";
}

}  // namespace

PYBIND11_MODULE(_kestrane, m) {
    // Ctrl-C is the interpreter's: a report written from Python installs no handler of its own
    // for the signals that stop the command line.
    leave_stopping_signals_alone();
    // Exceptions other than these two propagate out of the translator and are left to pybind11's
    // other translators.
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const Run_Error& error) {
            set_python_error(failure_name(error.failure()), error.status(), error.what(),
                             error.error_text());
        } catch (const import_error& error) {
            // Import errors carry no failure kind or status, so they map to input with status 1.
            set_python_error("input", 1, error.what());
        }
    });

    // Network objects are made only by the two static readers; no constructor is bound.
    py::class_<Python_Network>(m, "Network")
        .def_static("read",
                    [](const std::string& path) {
                        Computation computation(1);
                        network_file file;
                        {
                            py::gil_scoped_release release;
                            // Only the reading runs without the GIL. described runs after the GIL
                            // is back, since it creates a numpy array.
                            file = read_network_file(path, computation);
                        }
                        return described(std::move(file), path);
                    })
        .def_static("from_text",
                    [](const std::string& text, const std::string& source) {
                        Computation computation(1);
                        network_file file;
                        {
                            py::gil_scoped_release release;
                            file = read_network_text(text, computation);
                        }
                        return described(std::move(file), source);
                    })
        .def_readonly("source", &Python_Network::source)
        .def_readonly("reactions", &Python_Network::reactions)
        .def_readonly("reversible", &Python_Network::reversible)
        .def_readonly("metabolites", &Python_Network::metabolites)
        .def_readonly("external", &Python_Network::external)
        .def_readonly("stoichiometry", &Python_Network::stoichiometry)
        .def("section", &compute_section)
        .def("report", &report);

    m.def("model_network_text",
          [](const py::bytes& model, const std::string& file_name, const std::string& source_kind,
             const std::vector<std::string>& drop, const std::vector<std::string>& external,
             bool exchange_external) {
              // The bytes are copied into a std::string while the GIL is held, because no Python
              // object may be touched after the release. The returned string is converted only
              // once the guard has ended.
              std::string text = model;
              py::gil_scoped_release release;
              const metabolic_model read =
                  read_model_text(std::move(text), file_name.c_str(), default_max_inflated);
              // The source names the input kind with the detected format in brackets: kind K and
              // format F give "K (F)".
              return imported_network_text(read, source_kind + " (" + read.format + ")", drop,
                                           external, exchange_external);
          });
    m.def("arrays_network_text",
          [](const std::vector<std::string>& reactions, const std::vector<bool>& reversible,
             const std::vector<std::string>& metabolites, const std::vector<bool>& external,
             const std::vector<std::vector<std::pair<std::size_t, double>>>& columns) {
              // Arrays drop no reactions and add no external metabolites, since external ones are
              // already given as boundary species.
              return imported_network_text(
                  model_of_arrays(reactions, reversible, metabolites, external, columns), "arrays",
                  {}, {}, false);
          });
}
