#include "tableau/adjacent_pairs.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>

#include "matrix/wide_integers.h"
#include "tableau/generation_round.h"
#include "tableau/kernel_tableau.h"
#include "tableau/pattern_tree.h"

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

    Covering_Rows(const Mode_Tableau<T>& t, const Adjacency_Step& step) : t_(t), step_(step) {
        if (step.opposite_pairs < tree_pairs) return;
        const unsigned words = t.bit_patterns.words_per_row;
        tree_.emplace(words, t.reactions);
        const std::vector<unsigned>& irreversible = *step.irreversible;
        std::vector<unsigned> columns(words);
        for (unsigned k : *step.rows) {
            if (t.reversible_rows[k]) continue;
            const unsigned* pattern = t.bit_patterns.pattern(k);
            for (unsigned w = 0; w < words; ++w) columns[w] = pattern[w] & irreversible[w];
            tree_->insert(k, columns.data());
        }
    }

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
    std::optional<Pattern_Tree> tree_;
};

// Pairs of a step whose candidates are generated and tested together: a 32nd of the candidate
// budget, by default 2^22 pairs, at most 32 MiB of candidates at 8 bytes a pair.
std::size_t block_pairs() { return std::max<std::size_t>(candidate_budget() / 32, 1); }

// Candidates a thread tests at a time, and the fewest worth sharing out over the threads.
constexpr std::size_t test_chunk = 256;
constexpr std::size_t parallel_tests = 4 * test_chunk;

// Tests the candidates of the lists [low, high) and appends the adjacent ones, as positions in
// the step's column rows (`position_of` by slot), to the list of the thread that tested them.
// The threads take chunks of the lists one after another, as if they were one list.
template <typename T>
void keep_adjacent(const Mode_Tableau<T>& t, const Candidate_Lists& lists, unsigned low,
                   unsigned high, const Covering_Rows<T>& covering,
                   const std::vector<unsigned>& position_of,
                   std::vector<std::vector<Position_Pair> >& adjacent, Worker_Pool& pool) {
    std::vector<std::size_t> starts{0};  // of each list in the lists one after another
    for (unsigned k = low; k < high; ++k) starts.push_back(starts.back() + lists[k].size());
    const std::size_t total = starts.back();
    std::atomic<std::size_t> next{0};
    const auto test = [&](unsigned thread) {
        std::vector<unsigned> joint(t.bit_patterns.words_per_row);
        Recent<const unsigned*> recent;
        for (;;) {
            const std::size_t from = next.fetch_add(test_chunk, std::memory_order_relaxed);
            if (from >= total) return;
            t.stop_if_cancelled();
            const std::size_t to = std::min(from + test_chunk, total);
            // The list that holds candidate `from`, and its position there.
            std::size_t list = static_cast<std::size_t>(
                std::upper_bound(starts.begin(), starts.end(), from) - starts.begin() - 1);
            for (std::size_t i = from; i < to; ++i) {
                while (i >= starts[list + 1]) ++list;
                const combination pair = lists[low + list][i - starts[list]];
                t.bit_patterns.unite(pair.row1, pair.row2, joint.data());
                if (covering.covered(pair.row1, pair.row2, joint.data(), recent)) continue;
                const unsigned p = position_of[pair.row1];
                const unsigned q = position_of[pair.row2];
                adjacent[thread].emplace_back(std::min(p, q), std::max(p, q));
            }
        }
    };
    if (total < parallel_tests || pool.size() == 1) {
        test(0);
    } else {
        pool.run(test);
    }
}

}  // namespace

template <typename T>
std::vector<Position_Pair> adjacent_pairs(const Mode_Tableau<T>& t, const Adjacency_Step& step,
                                          Candidate_Lists& lists, Worker_Pool& pool) {
    const std::vector<unsigned>& column_rows = *step.column_rows;
    std::vector<unsigned> positive_rows, negative_rows;
    std::vector<unsigned> position_of(t.row_status.size(), 0);
    for (unsigned p = 0; p < column_rows.size(); ++p) {
        ((*step.positive)[p] ? positive_rows : negative_rows).push_back(column_rows[p]);
        position_of[column_rows[p]] = p;
    }
    const Covering_Rows<T> covering(t, step);
    std::vector<std::vector<Position_Pair> > adjacent(pool.size());
    const Pair_Code code = Pair_Code::for_slots(t.row_status.size());
    for (Candidate_List& list : lists) list.use(code);
    // The reversible columns are set in the patterns, so that only irreversible zeros count.
    const Zero_Filter filter{step.wanted, step.reversible->data()};
    // The step's progress counts the pairs as the blocks generate them.
    t.begin_phase(Step_Count::Phase::pairs_tested, step.opposite_pairs);
    // The positive rows go in blocks of about block_pairs() pairs, each block's candidates
    // generated and tested before the next: the candidates held at once stay few, whatever the
    // step's pairs.
    std::vector<unsigned> block;
    const std::size_t block_rows =
        std::max<std::size_t>(1, block_pairs() / std::max<std::size_t>(1, negative_rows.size()));
    for (std::size_t first = 0; first < positive_rows.size(); first += block_rows) {
        const std::size_t last = std::min(first + block_rows, positive_rows.size());
        block.assign(positive_rows.begin() + first, positive_rows.begin() + last);
        const auto generate = [&](Generation_Round& round) {
            std::int64_t refused = 0;
            generate_pairs_with(t, block, negative_rows, filter, round, refused, pool);
            keep_adjacent(t, lists, round.cut, round.high, covering, position_of, adjacent, pool);
        };
        // Pairs with one union pattern are not duplicates here: at most one of them is adjacent.
        in_generation_rounds(lists, static_cast<unsigned>(lists.size()), candidate_budget(),
                             nullptr, 1, generate,
                             [](Candidate_List& list, std::uint64_t) { list.release(); });
    }
    std::vector<Position_Pair> pairs = std::move(adjacent[0]);
    for (unsigned thread = 1; thread < adjacent.size(); ++thread) {
        pairs.insert(pairs.end(), adjacent[thread].begin(), adjacent[thread].end());
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

#define KESTRANE_ADJACENT_PAIRS(T)                      \
    template std::vector<Position_Pair> adjacent_pairs( \
        const Mode_Tableau<T>&, const Adjacency_Step&, Candidate_Lists&, Worker_Pool&);
KESTRANE_FOR_EACH_WIDTH(KESTRANE_ADJACENT_PAIRS)
