#include "engine/analysis.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "computation/run_error.h"
#include "driver/tableau_stages.h"
#include "matrix/allocation.h"
#include "matrix/flags.h"
#include "matrix/kernel.h"
#include "matrix/products.h"
#include "matrix/range_error.h"
#include "matrix/reduction.h"
#include "matrix/reshape.h"
#include "matrix/subset.h"
#include "model/model.h"
#include "parser/parser.h"
#include "report/block_diagonalisation.h"

namespace {

// Runs one section: a value too large for every width of this build names the section, and
// tables that do not fit in memory end it with the allocation-failure message, as on the
// command line.
template <typename Compute>
decltype(auto) in_section(const char* section, Compute&& compute) {
    try {
        return compute();
    } catch (const Value_Too_Large&) {
        throw value_too_large_error(section);
    } catch (const std::bad_alloc&) {
        throw out_of_memory_error("tables of the computation");
    } catch (const std::length_error&) {
        throw out_of_memory_error("tables of the computation");
    }
}

std::vector<std::string> names_of(const enc* list) {
    std::vector<std::string> names;
    for (const enc* node = list->next; !is_tail(node); node = node->next)
        names.push_back(node->name);
    return names;
}

// Per list node, whether its flag is `flag`.
std::vector<bool> flags_of(const enc* list, int flag) {
    std::vector<bool> flags;
    for (const enc* node = list->next; !is_tail(node); node = node->next)
        flags.push_back(node->flag == flag);
    return flags;
}

// A copy of m in its own width.
template <typename T>
Wide_Mat copy_of(const basic_mat<T>* m) {
    return Wide_Mat(converted_mat<T>(m));
}

// A record of no rows over `columns` columns: the section found nothing.
Wide_Mat no_rows(int columns) {
    Owned_Mat m(zero_alloc_array<mat>(1, "mc not allocated"));
    m->columns = columns;
    return Wide_Mat(std::move(m));
}

// m, or a record of no rows where every value of m is zero: the report lists such a section as
// "- not found -" (a network of full column rank keeps rows of zeros in its kernel).
Wide_Mat found_rows(Wide_Mat m) {
    const bool all_zero = m.visit([](const auto* record) {
        for (int i = 0; i < record->rows; ++i)
            for (int j = 0; j < record->columns; ++j)
                if (record->head[i][j] != 0) return false;
        return true;
    });
    if (!all_zero) return m;
    return no_rows(m.columns());
}

}  // namespace

network_file read_network_file(const std::string& path, Computation& computation) {
    return parser(path.c_str(), computation.console());
}

network_file read_network_text(const std::string& text, Computation& computation) {
    return network_from_text(text, computation.console());
}

struct Analysis::State {
    State(Computation& c, network_file f) : computation(c), file(std::move(f)) {}

    Computation& computation;
    network_file file;  // the model's names point into it
    network_model model;
    std::vector<std::string> reactions;
    std::vector<bool> reversible;
    std::vector<std::string> metabolites;
    std::vector<bool> external;

    std::optional<Wide_Mat> K;         // the kernel the subsets are found from
    std::optional<Wide_Mat> listed_K;  // the kernel as the report lists it
    std::optional<Wide_Mat> listed_S;  // the subsets as the report lists them
    std::optional<Wide_Mat> S;         // the subsets left after the contradictory ones
    std::optional<Wide_Mat> R, CBx, CR, NNCR, EMx;
    Owned_Vector srev;    // per subset, 1 = irreversible
    Reduced_Basis basis;  // the convex basis over the subsets, with its tableau
    std::optional<std::vector<int>> blocks;
};

Analysis::Analysis(network_file file, Computation& computation)
    : state_(std::make_unique<State>(computation, std::move(file))) {
    State& s = *state_;
    s.model = in_section("STOICHIOMETRIC MATRIX", [&] { return build_model(s.file); });
    s.reactions = names_of(s.model.enzymes.get());
    s.reversible = flags_of(s.model.enzymes.get(), 0);
    s.metabolites = names_of(s.model.metabolite_list.get());
    s.external = flags_of(s.model.metabolite_list.get(), 1);
}

Analysis::~Analysis() = default;

const std::vector<std::string>& Analysis::reactions() const { return state_->reactions; }
const std::vector<bool>& Analysis::reversible() const { return state_->reversible; }
const std::vector<std::string>& Analysis::metabolites() const { return state_->metabolites; }
const std::vector<bool>& Analysis::external() const { return state_->external; }
const mat* Analysis::stoichiometry() const { return state_->model.N.get(); }
const mat* Analysis::internal_stoichiometry() const { return state_->model.Nint.get(); }

const Wide_Mat& Analysis::kernel() {
    State& s = *state_;
    if (!s.K) {
        s.K = in_section("KERNEL",
                         [&] { return ::kernel(s.model.Nint.get(), s.computation.console()); });
        s.listed_K = found_rows(s.K->visit([](const auto* m) { return copy_of(m); }));
    }
    return *s.listed_K;
}

const Wide_Mat& Analysis::subsets() {
    State& s = *state_;
    if (!s.listed_S) {
        kernel();
        const Wide_Mat& K = *s.K;
        in_section("SUBSETS OF REACTIONS", [&] {
            const Owned_Array<int*> flag_holder = zero_filled<int*>(1, "wrong_subset ");
            Wide_Mat S = subset(K, s.model.rev.get(), flag_holder.get(), s.computation.console());
            const Owned_Array<int> contradiction_flags(flag_holder[0]);
            // Subsets whose irreversible reactions run both ways carry no flux: the run lists
            // them, then cancels them before the reduced system, and so does the analysis.
            s.listed_S = S.visit([](const auto* m) { return copy_of(m); });
            s.srev.reset(S.visit([&](const auto* m) { return subrev(m, s.model.rev.get()); }));
            cancel_contradictory_subsets(S, s.srev.get(), contradiction_flags.get());
            s.S = std::move(S);
        });
    }
    return *s.listed_S;
}

const Wide_Mat& Analysis::reduced_system() {
    State& s = *state_;
    if (!s.R) {
        subsets();
        s.R = in_section("REDUCED SYSTEM", [&] {
            return ::reduced_system(s.model.Nint.get(), *s.S, s.computation.console()).R;
        });
    }
    return *s.R;
}

const simple_vector* Analysis::subset_irreversibility() {
    subsets();
    return state_->srev.get();
}

const Wide_Mat& Analysis::convex_basis() {
    State& s = *state_;
    if (!s.CBx) {
        const Wide_Mat& R = reduced_system();
        s.CBx = in_section("CONVEX BASIS", [&] {
            s.basis = reduced_convex_basis(R, s.srev.get(), s.computation);
            if (s.basis.vectors.rows() == 0) return no_rows(s.model.Nint->columns);
            Wide_Mat CBx = mult(s.basis.vectors, *s.S);
            s.basis.vectors = Wide_Mat();
            return CBx;
        });
    }
    return *s.CBx;
}

const Wide_Mat& Analysis::conservation_relations() {
    State& s = *state_;
    if (!s.CR) {
        s.CR = in_section("CONSERVATION RELATIONS", [&] {
            const Owned_Mat Nint_t(transp(s.model.Nint.get()));
            return found_rows(::kernel(Nint_t.get(), s.computation.console()));
        });
    }
    return *s.CR;
}

const Wide_Mat& Analysis::nonnegative_conservation_relations() {
    State& s = *state_;
    if (!s.NNCR) {
        s.NNCR = in_section("NON-NEGATIVE CONSERVATION RELATIONS", [&] {
            const Owned_Mat Nint_t(transp(s.model.Nint.get()));
            const Owned_Vector all_irreversible(
                new_vector(s.model.Nint->rows, "r not allocated", "r->head not allocated"));
            for (int i = 0; i < all_irreversible->length; ++i) all_irreversible->head[i] = 1;
            return ::non_negative_conservation_relations(Nint_t.get(), all_irreversible.get(),
                                                         s.computation);
        });
    }
    return *s.NNCR;
}

const Wide_Mat& Analysis::elementary_modes() {
    State& s = *state_;
    if (!s.EMx) {
        convex_basis();
        s.EMx = in_section("ELEMENTARY MODES", [&] {
            if (s.CBx->rows() == 0) return no_rows(s.model.Nint->columns);
            Wide_Mat EMx = expanded_elementary_modes(s.basis.tableau, *s.S, s.computation);
            s.basis.tableau = Basis_Tableau();
            return EMx;
        });
    }
    return *s.EMx;
}

const std::vector<int>& Analysis::reaction_blocks() {
    State& s = *state_;
    if (!s.blocks) {
        kernel();
        const Wide_Mat& K = *s.K;
        s.blocks = in_section("BLOCK DIAGONALISATION", [&] {
            // The listing goes nowhere: only the block of each reaction is kept.
            FILE* listing = fopen("/dev/null", "w");
            if (listing == nullptr) throw out_of_memory_error("eimob in main");
            const Owned_Array<int*> holder = zero_filled<int*>(1, "eimob in main");
            try {
                ::block_diagonalisation(holder.get(), listing, K, s.model.enzymes.get(),
                                        s.model.metabolite_list.get(), s.computation.console());
            } catch (...) {
                fclose(listing);
                throw;
            }
            fclose(listing);
            const Owned_Array<int> table(holder[0]);
            // Entry t * r + o is t + 1 when reaction o lies in block t (from 1).
            const int r = K.columns();
            std::vector<int> blocks(static_cast<std::size_t>(r), 0);
            for (int t = 1; t <= r; ++t)
                for (int o = 0; o < r; ++o)
                    if (table[static_cast<std::size_t>(t) * r + o] != 0)
                        blocks[static_cast<std::size_t>(o)] = t;
            return blocks;
        });
    }
    return *s.blocks;
}
