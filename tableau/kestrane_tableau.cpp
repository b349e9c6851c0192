#include "tableau/kestrane_tableau.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <type_traits>

#include "matrix/wide_integers.h"
#include "tableau/adjacent_pairs.h"
#include "tableau/worker_pool.h"

namespace {

// Rows that take no part in a column step keep their slot; new rows take free slots, and the
// store grows by this many slots whenever none is free.
constexpr unsigned slot_chunk = 128;

// Pattern-layout mask with the bits of the irreversible reaction columns set; the bits that
// stand for no column stay 0.
std::vector<unsigned> irreversibility_mask(const std::vector<bool>& irreversible_columns,
                                           unsigned words) {
    std::vector<unsigned> mask(words, 0u);
    for (unsigned k = 0; k < irreversible_columns.size(); ++k) {
        if (irreversible_columns[k]) mask[k / 32] |= 1u << (31 - k % 32);
    }
    return mask;
}

// The irreversible reaction columns and the others, in pattern layout.
struct Adjacency_Masks {
    std::vector<unsigned> irreversible;
    std::vector<unsigned> reversible;  // the padding bits included
};

// What the column steps of one convex-basis run share: the threads of the adjacency tests. The
// threads start with the first step that has many pairs: most convex bases (the conservation
// relations', small networks') have none, and start no thread.
class Convex_Run {
   public:
    explicit Convex_Run(unsigned threads) : threads_(threads) {}

    // The threads for a step of `pairs` pairs of opposite signs.
    Worker_Pool& pool_for(std::size_t pairs) {
        if (pairs < shared_step_pairs) return one_thread_;
        if (!pool_) pool_ = std::make_unique<Worker_Pool>(threads_);
        return *pool_;
    }

   private:
    // Steps of fewer pairs are tested on the calling thread alone.
    static constexpr std::size_t shared_step_pairs = std::size_t(1) << 14;

    unsigned threads_;
    Worker_Pool one_thread_{1};
    std::unique_ptr<Worker_Pool> pool_;
};

template <typename Table>
void print_column_progress(const Table& t, const Kestrane_Iteration& it, unsigned col,
                           unsigned step, unsigned constraint_columns) {
    std::ostream& console = t.console();
    console << "Processing column " << col << " (" << step + 1 << "/" << constraint_columns << ")"
            << "; allocated " << t.row_status.size() << " rows, last row at " << t.rows << ", "
            << it.free_slots.size() << " free rows\n"
            << it.current_rows->size() << " rows in tableau" << std::endl;
    console << it.accepted << " rows accepted, " << std::endl;
    console << it.deleted << " rows deleted by condition seven, " << it.ignored
            << " combinations ignored by concial dependence, " << std::endl;
}

// Takes the smallest free slot for a new row, or grows the store by a chunk when none is free;
// keeps t.rows at the highest slot in use.
template <typename Table>
unsigned take_slot(Table& t, Kestrane_Iteration& it, unsigned last_slot) {
    if (it.free_slots.empty()) {
        t.rows = std::max(t.rows, last_slot);
        const unsigned n = t.rows + 1;
        t.rows = n;
        t.resize_tableau(n + slot_chunk);
        for (unsigned s = n + 1; s < n + slot_chunk; ++s) it.free_slots.push(s);
        return n;
    }
    const unsigned n = it.free_slots.top();
    it.free_slots.pop();
    t.rows = std::max(t.rows, n);
    return n;
}

// The rows of the current step split by the column under elimination: [begin, mid) are the rows
// with a non-zero entry there, in their previous order, the rest follow. The order within the
// list matters: pairs are combined in it, so it decides which free slot each new row takes and
// thereby the order of the basis rows in the report (and of the rows the mode iteration starts
// from); the split therefore keeps it (stable_partition).
struct Column_Rows {
    std::vector<unsigned>::iterator begin;
    std::vector<unsigned>::iterator mid;
};

// The step's pivot and how it changes the zeros an extreme direction needs. A reversible row with
// the largest magnitude in the column cancels the column from every other row by itself
// (Gaussian pivot) and is moved to the front; without one, a column whose non-zero rows are all
// of one sign forms no pair (those rows leave). In both cases, as for a column that is zero in
// every row, req_zeros grows by one, which leaves req_zeros - step as it was (see adjacent).
struct Pivot_Choice {
    bool pivot;                  // whether there is a pivot
    std::size_t opposite_pairs;  // pairs of irreversible rows with opposite signs in the column
};

template <typename Table, typename Value>
Pivot_Choice choose_pivot(Table& t, const Column_Rows& rows, Value value) {
    using T = std::remove_cvref_t<decltype(value(0u))>;
    auto pivot = rows.mid;
    T largest = 0;
    std::size_t pos = 0, neg = 0;
    for (auto p = rows.begin; p != rows.mid; ++p) {
        const T& v = value(*p);
        if (t.reversible_rows[*p]) {
            if (magnitude(v) > largest) {
                largest = magnitude(v);
                pivot = p;
            }
        } else if (v > 0) {
            ++pos;
        } else {
            ++neg;
        }
    }
    if (pivot != rows.mid) {
        t.req_zeros += 1;
        std::iter_swap(pivot, rows.begin);
        return {true, pos * neg};
    }
    if (pos == 0 || neg == 0) t.req_zeros += 1;
    return {false, pos * neg};
}

// The adjacency bound of a column step without a pivot. req_zeros starts at the number of
// irreversible columns, the dimension of the pointed part of the cone before any constraint; a
// column whose rows of both signs are paired cuts that part with a hyperplane and lowers its
// dimension by one, and raises step without raising req_zeros, while every other column raises
// both (choose_pivot). So req_zeros - step is the dimension d of the pointed part of the cone cut
// so far. Two extreme directions of a pointed cone of dimension d are adjacent only when they are
// zero together in at least d - 2 of its inequalities, here the irreversible columns: a pair with
// fewer common zeros is refused without the exact test, which then looks for a third row inside
// their union.
template <typename Table>
unsigned zeros_for_adjacency(const Table& t, unsigned step) {
    return static_cast<unsigned>(std::max<std::int64_t>(std::int64_t(t.req_zeros) - 2 - step, 0));
}

// Where a column step stands, for its pairs.
struct Column_Step {
    unsigned step;        // columns done before this one
    unsigned last_slot;   // highest slot in use when the step began
    unsigned start_rows;  // rows of the tableau before the first step
};

// The pairs a column step combines, as positions in its column rows, in the order it combines
// them: with a pivot, the pivot (first) with every other row; else the adjacent pairs of
// irreversible rows of opposite signs, found by the elementary-mode iteration's machinery.
template <typename Table, typename Value>
std::vector<Position_Pair> pairs_to_combine(Table& t, Kestrane_Iteration& it,
                                            const Column_Rows& rows, const Pivot_Choice& choice,
                                            Value value, const Adjacency_Masks& masks,
                                            unsigned step, Convex_Run& run) {
    const unsigned m = static_cast<unsigned>(rows.mid - rows.begin);
    std::vector<Position_Pair> pairs;
    if (choice.pivot) {
        t.begin_phase(Step_Count::Phase::pairs_tested, m - 1);
        for (unsigned j = 1; j < m; ++j) pairs.emplace_back(0, j);
        t.count_done(m - 1);
        return pairs;
    }
    const std::vector<unsigned> column_rows(rows.begin, rows.mid);
    std::vector<char> positive(m);
    for (unsigned p = 0; p < m; ++p) positive[p] = value(column_rows[p]) > 0;
    const Adjacency_Step adjacency{.rows = it.current_rows.get(),
                                   .column_rows = &column_rows,
                                   .positive = &positive,
                                   .irreversible = &masks.irreversible,
                                   .reversible = &masks.reversible,
                                   .wanted = zeros_for_adjacency(t, step),
                                   .opposite_pairs = choice.opposite_pairs};
    pairs = adjacent_pairs(t, adjacency, run.pool_for(choice.opposite_pairs));
    it.ignored += static_cast<unsigned>(choice.opposite_pairs - pairs.size());
    return pairs;
}

// Combines the pairs of rows with non-zero entries in the column (positions in `rows`, in
// order) into new rows that are zero there. The new rows go to the next step. On Range_Error the
// pair and the step are saved in `it` and the exception passed on.
template <typename Combination, typename Table, typename Value>
void combine_pairs(Table& t, Kestrane_Iteration& it, const Column_Rows& rows,
                   const std::vector<Position_Pair>& pairs, Value value, const Column_Step& step) {
    using T = std::remove_cvref_t<decltype(value(0u))>;
    std::size_t combined = 0;
    for (const auto& [i, j] : pairs) {
        if (++combined % 4096 == 0) t.stop_if_cancelled();
        const unsigned a = rows.begin[i];
        const unsigned b = rows.begin[j];
        // Copies: taking a slot may grow the tableau and move the coefficient store.
        const T va = value(a);
        const T vb = value(b);
        const bool a_reversible = t.reversible_rows[a];
        const bool b_reversible = t.reversible_rows[b];
        const unsigned n = take_slot(t, it, step.last_slot);
        try {
            Combination::combine_rows(std::size_t(a) * t.stride, std::size_t(b) * t.stride, t, va,
                                      vb, a_reversible, b_reversible, std::size_t(n) * t.stride,
                                      t.zero_pattern[n]);
        } catch (const Range_Error&) {
            it.resume_first = &rows.begin[i];
            it.resume_second = &rows.begin[j];
            it.new_slot = n;
            it.step = step.step;
            it.last_slot = step.last_slot;
            it.start_rows = step.start_rows;
            t.rows += 1;
            throw;
        }
        t.set_pattern(n);
        t.reversible_rows[n] = a_reversible && b_reversible;
        ++it.accepted;
        it.next_rows->push_back(n);
        Combination::normalize_row(std::size_t(n) * t.stride, t);
        t.row_status[n] = static_cast<int>(step.step);
    }
}

// The rows that leave the column step free their slots; those with a zero in the column go on
// to the next step after the new rows, and t.rows becomes the highest slot in use again.
template <typename Table>
void finish_column(Table& t, Kestrane_Iteration& it, const Column_Rows& rows,
                   std::vector<unsigned>& current) {
    for (auto p = rows.begin; p != rows.mid; ++p) it.free_slots.push(*p);
    for (auto p = rows.mid; p != current.end(); ++p) {
        it.next_rows->push_back(*p);
        t.rows = std::max(t.rows, *p);
    }
    std::swap(it.current_rows, it.next_rows);
    it.next_rows->clear();
}

}  // namespace

template <typename T, typename Combination>
Kestrane_Tableau<T, Combination>::Kestrane_Tableau(Wide_View m, const simple_vector* rev,
                                                   unsigned* order)
    : Tableau<T, Combination>(m, rev, order) {
    this->minutes_used = 0.0f;
    this->start_clock = std::clock();
    const unsigned n = this->reactions;
    const unsigned constraints = static_cast<unsigned>(m.rows());
    this->coefficients.assign(std::size_t(this->rows) * this->stride, T(0));
    this->scratch_pattern = std::make_unique<unsigned[]>(this->bit_patterns.words_per_row);
    if (rev != nullptr && n > 0 && (rev->head == nullptr || rev->length < static_cast<int>(n))) {
        throw std::out_of_range(
            "Kestrane_Tableau: reversibility vector shorter than the reactions");
    }
    for (unsigned k = 0; k < n; ++k) {
        this->irreversible_columns.at(k) = rev != nullptr && rev->head[k] > 1e-6;
    }
    m.visit([&](const auto* record) {
        for (unsigned r = 0; r < this->rows; ++r) {
            T* row = this->coefficients.data() + std::size_t(r) * this->stride;
            for (unsigned i = 0; i < constraints; ++i) {
                if (!fits<T>(record->head[i][r])) throw Range_Error();
                row[n + i] = converted<T>(record->head[i][r]);
            }
        }
    });
    for (unsigned r = 0; r < this->rows; ++r) {
        T* row = this->coefficients.data() + std::size_t(r) * this->stride;
        row[r] = 1;
        this->set_pattern(r);
        this->reversible_rows.at(r) = !this->irreversible_columns[r];
        this->set_zero_pattern(r);
        this->row_status.at(r) = -1;
    }
}

template <typename T, typename Combination>
void Kestrane_Tableau<T, Combination>::compact_tableau(std::vector<unsigned>& live,
                                                       Free_Slots& free) {
    if (free.empty()) return;
    this->rows = 0;
    std::sort(live.begin(), live.end());
    for (auto entry = live.end(); entry != live.begin();) {
        --entry;
        const unsigned f = free.top();
        if (*entry > f) {
            this->copy_row(*entry, f);
            free.pop();
            free.push(*entry);
            *entry = f;
        }
        this->rows = std::max(this->rows, *entry);
    }
}

template <typename T, typename Combination>
void Kestrane_Tableau<T, Combination>::convex_basis(Kestrane_Iteration& it, bool resume) {
    if (resume) {
        throw std::logic_error(
            "convex_basis: continuing an iteration interrupted by overflow is not supported");
    }
    const unsigned words = this->bit_patterns.words_per_row;
    Adjacency_Masks masks{irreversibility_mask(this->irreversible_columns, words),
                          std::vector<unsigned>(words)};
    for (unsigned w = 0; w < words; ++w) masks.reversible[w] = ~masks.irreversible[w];
    Convex_Run run(this->thread_total());
    const unsigned constraint_columns = this->stride - this->reactions;

    this->req_zeros = static_cast<int>(
        std::count(this->irreversible_columns.begin(), this->irreversible_columns.end(), true));
    it.column_order.resize(constraint_columns);
    std::iota(it.column_order.begin(), it.column_order.end(), this->reactions);
    this->calculate_column_order(it.column_order, true, nullptr);
    const unsigned start_rows = this->rows;
    unsigned step = 0;
    this->rows -= 1;  // from here on the highest slot in use

    while (step < constraint_columns && !it.current_rows->empty()) {
        std::vector<unsigned>& current = *it.current_rows;
        const unsigned col = it.column_order.back();
        it.column_order.pop_back();
        print_column_progress(*this, it, col, step, constraint_columns);
        this->report_step(step + 1, constraint_columns, it.current_rows->size());
        this->take_time(false);

        auto value = [this, col](unsigned r) -> const T& {
            return this->coefficients[std::size_t(r) * this->stride + col];
        };
        const Column_Rows rows{current.begin(),
                               std::stable_partition(current.begin(), current.end(),
                                                     [&](unsigned r) { return value(r) != 0; })};
        if (rows.mid == rows.begin) {
            this->req_zeros += 1;
            ++step;
            continue;
        }
        const Pivot_Choice choice = choose_pivot(*this, rows, value);

        const std::vector<Position_Pair> pairs =
            pairs_to_combine(*this, it, rows, choice, value, masks, step, run);
        const unsigned last_slot = this->rows;
        this->rows = 0;
        combine_pairs<Combination>(*this, it, rows, pairs, value, {step, last_slot, start_rows});
        finish_column(*this, it, rows, current);
        ++step;
    }

    if (it.current_rows->empty()) {
        this->rows = 0;
    } else {
        compact_tableau(*it.current_rows, it.free_slots);
        this->rows += 1;
    }
    this->req_zeros -= static_cast<int>(constraint_columns);
    for (unsigned r = 0; r < this->rows; ++r) {
        if (this->reversible_rows[r]) this->req_zeros += 1;
    }
    this->stage_finished();
    this->console() << "Found " << this->rows << " convex basis vectors" << std::endl;
    this->take_time(false);
}

template <typename T, typename Combination>
Kestrane_Iteration::Kestrane_Iteration(const Kestrane_Tableau<T, Combination>& t)
    : current_rows(std::make_unique<std::vector<unsigned> >(t.rows)),
      next_rows(std::make_unique<std::vector<unsigned> >()) {
    std::iota(current_rows->begin(), current_rows->end(), 0u);
}

#define KESTRANE_CONVEX_BASIS(T)                             \
    template class Kestrane_Tableau<T, Int_Combination<T> >; \
    template Kestrane_Iteration::Kestrane_Iteration(         \
        const Kestrane_Tableau<T, Int_Combination<T> >&);
KESTRANE_FOR_EACH_WIDTH(KESTRANE_CONVEX_BASIS)
