/*
 * Each stage runs inside with_escalation, which hands every attempt a width type; each attempt
 * builds a fresh tableau over its input, attaches the computation and iterates. The convex-basis
 * stage keeps its narrowed tableau in Reduced_Basis, and expanded_elementary_modes starts from it,
 * so the convex basis must be computed before the modes.
 */
#include "driver/tableau_stages.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "driver/escalation.h"
#include "matrix/products.h"
#include "tableau/kernel_tableau.h"
#include "tableau/worker_pool.h"

namespace {

// The tableau t after its convex basis has been computed, in the narrowest coefficients that
// hold the basis: t itself, or a copy when the basis fits narrower ones than t computed it in.
template <typename T>
Basis_Tableau narrowest_tableau(Owned_Basis_Tableau<T> t) {
    // The tag chosen by the width the rows need carries its type as ::type, so the result's width
    // follows the basis rather than the attempt's T.
    return std::visit(
        [&](auto width) -> Basis_Tableau {
            using W = typename decltype(width)::type;
            if constexpr (std::is_same_v<W, T>) {
                return std::move(t);
            } else {
                return std::make_unique<Kestrane_Tableau<W, Int_Combination<W> > >(*t);
            }
        },
        width_at(t->rows_width_needed()));
}

}  // namespace

Reduced_Basis reduced_convex_basis(Wide_View R, const simple_vector* srev,
                                   const Computation& computation) {
    return with_escalation(computation.console(), "the convex basis", R.width(), [&](auto width) {
        using T = typename decltype(width)::type;
        auto t = std::make_unique<Kestrane_Tableau<T, Int_Combination<T> > >(R, srev, nullptr);
        t->attach(computation, "convex basis");
        Kestrane_Iteration iteration(*t);
        t->convex_basis(iteration, false);
        // The basis is read out before t is moved into narrowest_tableau, which takes ownership of
        // it.
        Wide_Mat vectors = t->make_mat();
        return Reduced_Basis{std::move(vectors), narrowest_tableau(std::move(t))};
    });
}

Wide_Mat non_negative_conservation_relations(const mat* Nint_t,
                                             const simple_vector* all_irreversible,
                                             const Computation& computation) {
    const char* stage = "the non-negative conservation relations";
    // Nint_t is a plain int matrix, so this stage is given 0 where the convex basis passes R's
    // width.
    return with_escalation(computation.console(), stage, 0, [&](auto width) {
        using T = typename decltype(width)::type;
        // This tableau lives only for the attempt: just its matrix is returned, unlike the convex
        // basis, whose tableau is kept.
        Kestrane_Tableau<T, Int_Combination<T> > t(Nint_t, all_irreversible, nullptr);
        t.attach(computation, "non-negative conservation relations");
        Kestrane_Iteration iteration(t);
        t.convex_basis(iteration, false);
        return t.make_mat();
    });
}

Wide_Mat expanded_elementary_modes(const Basis_Tableau& basis, Wide_View S,
                                   const Computation& computation) {
    return std::visit(
        [&](const auto& basis_tableau) {
            const char* stage = "the elementary modes";
            // The variant's index is passed as the starting width, so the first attempt runs in
            // the width the basis tableau was kept in.
            return with_escalation(computation.console(), stage, basis.index(), [&](auto width) {
                using T = typename decltype(width)::type;
                Kernel_Tableau<T> modes(*basis_tableau);
                modes.attach(computation, "elementary modes");
                modes.take_time(false);
                modes.start_time();
                modes.elementary_modes(true, true);
                // For int, EM refers to the mode tableau's rows, so the product is taken here,
                // while modes is still alive.
                if constexpr (std::is_same_v<T, int>) {
                    // The rows of EM stay the mode tableau's: only the record is released.
                    const Owned_Reference_Mat EM(modes.make_sorted_ref_mat());
                    return mult(EM.get(), S, computation.threads());
                } else {
                    const Wide_Mat EM = modes.make_sorted_mat();
                    return mult(EM, S, computation.threads());
                }
            });
        },
        basis);
}
