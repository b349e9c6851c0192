#pragma once

#include <memory>
#include <string>
#include <vector>

#include "computation/computation.h"
#include "matrix/records.h"
#include "matrix/wide_mat.h"
#include "parser/network_file.h"

// Reads the network file named path. Throws Run_Error(Failure::input) with the reader's message
// (what the command line prints before it stops) when the file is refused; the warnings about
// declarations the equations cannot fill go to the computation's console.
network_file read_network_file(const std::string& path, Computation& computation);

// Reads a network from the text of a network file, as read_network_file does.
network_file read_network_text(const std::string& text, Computation& computation);

// One network and the sections the report is made of, computed on request without a report.
// Each section is computed once, with what it needs before it, in the order and with the
// arithmetic of the command line's run: the rows of every record are those of the report's
// section, in its order. Records are owned by the analysis (valid until it goes); a Wide_Mat
// holds the narrowest integer width that takes every value. Every failure throws Run_Error.
class Analysis {
   public:
    // Builds the network model from what the reader returned; throws Run_Error(Failure::input)
    // for a coefficient that does not fit 32 bits or a network of external metabolites only.
    Analysis(network_file file, Computation& computation);
    ~Analysis();
    Analysis(const Analysis&) = delete;
    Analysis& operator=(const Analysis&) = delete;

    // Reaction names in column order (irreversible reactions first, as the report sorts them).
    const std::vector<std::string>& reactions() const;
    // Per reaction, true where it is reversible.
    const std::vector<bool>& reversible() const;
    // Metabolite names in row order of the stoichiometric matrix: internal ones, then external.
    const std::vector<std::string>& metabolites() const;
    // Per metabolite, true where it is external.
    const std::vector<bool>& external() const;
    // The stoichiometric matrix, every metabolite x reaction, coefficients truncated to integers.
    const mat* stoichiometry() const;
    // The internal metabolites x reactions.
    const mat* internal_stoichiometry() const;

    // KERNEL: rows are kernel vectors over the reactions.
    const Wide_Mat& kernel();
    // SUBSETS OF REACTIONS: rows are enzyme subsets over the reactions (after the kernel).
    const Wide_Mat& subsets();
    // REDUCED SYSTEM: branch point metabolites x subsets.
    const Wide_Mat& reduced_system();
    // Per column of the reduced system (its subsets), 1 where the subset is irreversible.
    const simple_vector* subset_irreversibility();
    // CONVEX BASIS over the reactions; no rows where there is none.
    const Wide_Mat& convex_basis();
    // CONSERVATION RELATIONS: rows over the internal metabolites.
    const Wide_Mat& conservation_relations();
    // NON-NEGATIVE CONSERVATION RELATIONS: rows over the internal metabolites.
    const Wide_Mat& nonnegative_conservation_relations();
    // ELEMENTARY MODES over the reactions, in the report's order; no rows where there is no
    // convex basis.
    const Wide_Mat& elementary_modes();
    // Per reaction, the block of the kernel's block diagonalisation it belongs to (0: none).
    const std::vector<int>& reaction_blocks();

   private:
    struct State;
    std::unique_ptr<State> state_;
};
