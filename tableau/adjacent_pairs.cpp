#include "tableau/adjacent_pairs.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "matrix/wide_integers.h"
#include "tableau/kernel_tableau.h"
#include "tableau/pattern_tree.h"
#include "tableau/shared_zeros.h"
#include "tableau/single_column_blockers.h"

namespace {

// The question of the adjacency test: does an irreversible row of the step other than a and b
// have all its non-zero irreversible columns among those of a or b (their union `joint`)? Then a
// and b are not adjacent and their combination is not an extreme direction. Reversible rows are
// left out: they are zero in every irreversible column, so each of them would lie inside every
// union and refuse every pair.
//
// A step with many pairs files its irreversible rows, by their irreversible columns, in a
// pattern tree and asks it; a step with few pairs scans the rows for each, since filing them
// would cost more than the scans (a chain of thousands of reactions has one pair a step).
template <typename T>
class Covering_Rows {
   public:
    // Pairs of a step from which on the rows are filed in a tree.
    static constexpr std::size_t tree_pairs = 64;

    // `partner[k]` tells whether slot k is a row of the side whose rows are paired with the
    // rows taken one at a time.
    Covering_Rows(const Mode_Tableau<T>& t, const Adjacency_Step& step,
                  const std::vector<char>& partner)
        : t_(t), step_(step) {
        if (step.opposite_pairs < tree_pairs) return;
        const unsigned words = t.bit_patterns.words_per_row;
        filed_.words = words;
        for (unsigned k : *step.rows) {
            if (t.reversible_rows[k]) continue;
            filed_.add(k, t.bit_patterns.pattern(k), step.irreversible->data(), partner[k] != 0);
        }
        tree_.emplace(words, t.reactions);
        for (std::size_t i = 0; i < filed_.rows.size(); ++i) {
            tree_->insert(filed_.rows[i], filed_.patterns.data() + i * words);
        }
    }

    // The step's irreversible rows as the tree files them; nullptr for a step without a tree.
    const Step_Patterns* filed() const { return tree_ ? &filed_ : nullptr; }

    // Several threads may ask at once, each with its own recent rows.
    bool covered(unsigned a, unsigned b, const unsigned* joint,
                 Recent<const unsigned*>& recent) const {
        const unsigned words = t_.bit_patterns.words_per_row;
        if (tree_) return row_inside_except(*tree_, words, joint, a, b, recent) != no_row;
        const std::vector<unsigned>& irreversible = *step_.irreversible;
        for (unsigned k : *step_.rows) {
            if (k == a || k == b || t_.reversible_rows[k]) continue;
            const unsigned* pattern = t_.bit_patterns.pattern(k);
            unsigned w = 0;
            while (w < words && (irreversible[w] & ~joint[w] & pattern[w]) == 0) ++w;
            if (w == words) return true;
        }
        return false;
    }

   private:
    const Mode_Tableau<T>& t_;
    const Adjacency_Step& step_;
    Step_Patterns filed_;
    std::optional<Pattern_Tree> tree_;
};

// Steps of fewer pairs are tested on the calling thread alone.
constexpr std::size_t parallel_tests = 1024;

// The single-column blockers of a row pay for their scan of the step's rows when the row has at
// least one candidate per this many rows of the step; a row with fewer candidates goes straight
// to the search for a row inside each union.
constexpr std::size_t rows_per_candidate = 16;

// The two sides of a step: the rows taken one at a time (the smaller side, so that the
// single-column blockers are collected for as few rows as possible) and their partners.
struct Sides {
    std::vector<unsigned> outer;
    std::vector<unsigned> partners;
    std::vector<char> partner;  // by slot
};

Sides sides_of(const Adjacency_Step& step, std::size_t slots) {
    const std::vector<unsigned>& column_rows = *step.column_rows;
    std::vector<unsigned> positive_rows, negative_rows;
    for (unsigned p = 0; p < column_rows.size(); ++p) {
        ((*step.positive)[p] ? positive_rows : negative_rows).push_back(column_rows[p]);
    }
    const bool positive_outer = positive_rows.size() <= negative_rows.size();
    Sides sides{positive_outer ? std::move(positive_rows) : std::move(negative_rows),
                positive_outer ? std::move(negative_rows) : std::move(positive_rows),
                std::vector<char>(slots, 0)};
    for (unsigned r : sides.partners) sides.partner[r] = 1;
    return sides;
}

}  // namespace

template <typename T>
std::vector<Position_Pair> adjacent_pairs(const Mode_Tableau<T>& t, const Adjacency_Step& step,
                                          Worker_Pool& pool) {
    const std::vector<unsigned>& column_rows = *step.column_rows;
    std::vector<unsigned> position_of(t.row_status.size(), 0);
    for (unsigned p = 0; p < column_rows.size(); ++p) position_of[column_rows[p]] = p;
    const Sides sides = sides_of(step, t.row_status.size());
    const Covering_Rows<T> covering(t, step, sides.partner);
    // The reversible columns are set in the patterns, so that only irreversible zeros count.
    const Zero_Filter filter{step.wanted, step.reversible->data()};
    const std::vector<unsigned> partner_patterns =
        gathered_patterns(t.bit_patterns, sides.partners.data(),
                          sides.partners.data() + sides.partners.size(), filter);
    const unsigned words = t.bit_patterns.words_per_row;
    const std::size_t partners = sides.partners.size();
    std::vector<std::vector<Position_Pair> > adjacent(pool.size());
    t.begin_phase(Step_Count::Phase::pairs_tested, step.opposite_pairs);
    std::atomic<std::size_t> next{0};
    const auto test = [&](unsigned thread) {
        std::unique_ptr<unsigned[]> positions(new unsigned[partners]);
        std::unique_ptr<unsigned[]> zeros(new unsigned[partners]);
        std::vector<unsigned> joint(words), filtered;
        Recent<const unsigned*> recent;
        std::optional<Single_Column_Blockers> blockers;
        if (covering.filed() != nullptr) blockers.emplace(*covering.filed());
        for (;;) {
            const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= sides.outer.size()) return;
            t.stop_if_cancelled();
            t.count_done(partners);
            const unsigned a = sides.outer[i];
            // Pairs with fewer common irreversible zeros than a cone of the step's dimension
            // allows are refused without any test.
            const std::size_t found = rows_sharing_zeros(
                filtered_pattern(t.bit_patterns, a, filter, filtered), partner_patterns.data(),
                partners, words, filter.wanted, positions.get(), zeros.get());
            const bool quick =
                blockers && found * rows_per_candidate >= covering.filed()->rows.size();
            if (quick) blockers->collect(t.bit_patterns.pattern(a));
            for (std::size_t f = 0; f < found; ++f) {
                const unsigned b = sides.partners[positions[f]];
                // The partner's pattern as gathered: the reversible columns set in it do not
                // count, the blockers having irreversible columns only.
                const unsigned* pb = partner_patterns.data() + std::size_t(positions[f]) * words;
                if (quick && blockers->refuses(b, pb)) continue;
                t.bit_patterns.unite(a, b, joint.data());
                if (covering.covered(a, b, joint.data(), recent)) continue;
                const unsigned p = position_of[a];
                const unsigned q = position_of[b];
                adjacent[thread].emplace_back(std::min(p, q), std::max(p, q));
            }
        }
    };
    if (step.opposite_pairs < parallel_tests || pool.size() == 1) {
        test(0);
    } else {
        pool.run(test);
    }
    std::vector<Position_Pair> pairs = std::move(adjacent[0]);
    for (unsigned thread = 1; thread < adjacent.size(); ++thread) {
        pairs.insert(pairs.end(), adjacent[thread].begin(), adjacent[thread].end());
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

#define KESTRANE_ADJACENT_PAIRS(T)                                             \
    template std::vector<Position_Pair> adjacent_pairs(const Mode_Tableau<T>&, \
                                                       const Adjacency_Step&, Worker_Pool&);
KESTRANE_FOR_EACH_WIDTH(KESTRANE_ADJACENT_PAIRS)
