/*
 * Tableau holds the rows of the computation. Each row is one column of the input matrix, stored as
 * stride coefficients together with its bit pattern, reversibility, zero pattern and status, all
 * indexed by slot. The growth helpers reserve and resize these parallel arrays together and take
 * the pages of each new block before anything is written. The other methods order the columns by
 * how rows combine in them, copy rows out into matrix records of the narrowest width that holds
 * them, sort slots by bit pattern, and keep the running time. The file ends by instantiating every
 * width.
 */
#include "tableau/tableau.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <numeric>
#include <stdexcept>
#include <type_traits>

#include "matrix/allocation.h"
#include "matrix/owned_records.h"
#include "tableau/kestrane_tableau.h"
#include "tableau/parallel_sort.h"
#include "tableau/taken_pages.h"
#include "tableau/worker_pool.h"

namespace {

// Fewer rows are sorted by the calling thread alone.
constexpr unsigned shared_sort_rows = 8192;

// A null record or a negative size is refused before any count is used as unsigned. The result
// becomes the number of tableau rows.
unsigned checked_columns(Wide_View m) {
    if (m.visit([](const auto* record) { return record == nullptr; }) || m.rows() < 0 ||
        m.columns() < 0) {
        throw std::invalid_argument("tableau: matrix record missing or with a negative size");
    }
    return static_cast<unsigned>(m.columns());
}

// A zero-filled matrix record with room for `rows` row pointers and no rows yet. A tableau
// without rows still gets a one-element pointer array, so that the record is released as usual.
template <typename W>
basic_mat<W>* new_result_record(unsigned rows, unsigned columns, const char* label) {
    basic_mat<W>* result = zero_alloc_array<basic_mat<W> >(1, label);
    result->rows = static_cast<int>(rows);
    result->columns = static_cast<int>(columns);
    result->head = zero_alloc_array<W*>(std::max(rows, 1u), label);
    return result;
}

}  // namespace

// rows and reactions both start at the matrix's column count. A row's stride holds m.rows()
// entries plus one entry per tableau row.
template <typename T, typename Combination>
Tableau<T, Combination>::Tableau(Wide_View m, const simple_vector* /*rev*/, unsigned* /*order*/)
    : rows(checked_columns(m)),
      req_zeros(0),
      reactions(rows),
      scratch_pattern(nullptr),
      stride(static_cast<unsigned>(m.rows()) + rows),
      reversible_rows(rows, false),
      irreversible_columns(rows, false),
      zero_pattern(rows, Zero_Pattern{0, 0, 0, 0, 0}),
      bit_patterns(static_cast<int>(rows), rows),
      row_status(rows, 0),
      start_clock(0),
      minutes_used(0.0f) {}

template <typename T, typename Combination>
void Tableau<T, Combination>::copy_row(unsigned from, unsigned to) {
    // The whole stride is copied, not just the reaction entries. The slot `to` must already exist,
    // for example through resize_tableau.
    auto source = coefficients.begin() + std::size_t(from) * stride;
    std::copy(source, source + stride, coefficients.begin() + std::size_t(to) * stride);
    const unsigned* words = bit_patterns.pattern(from);
    std::copy(words, words + bit_patterns.words_per_row, bit_patterns.pattern(to));
    reversible_rows[to] = reversible_rows[from];
    zero_pattern[to] = zero_pattern[from];
    row_status[to] = row_status[from];
}

namespace {

// The tableau's arrays grow into blocks whose pages are taken at once (take_pages) before the
// rows are moved or written there, not one page fault at a time: the tableau's growth caused
// half the page faults of a large run.

// Moves v into a block of room for `capacity` elements, the pages of its elements taken first.
template <typename Vector>
void move_to_block(Vector& v, std::size_t capacity) {
    Vector grown;
    grown.reserve(capacity);
    // grown.data() already points at the new block, and only the part the moved elements will fill
    // is taken. The swap then hands the old storage to grown, which frees it.
    take_pages(grown.data(), v.size() * sizeof(typename Vector::value_type));
    grown.insert(grown.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
    v.swap(grown);
}

// Makes room in v for `wanted` elements, growing it as resizing would: to at least twice its
// size.
template <typename Vector>
void reserve_growing(Vector& v, std::size_t wanted) {
    // Doubling keeps repeated growth cheap: a size of 1000 asked to hold 1001 moves to room for
    // 2000.
    if (wanted > v.capacity()) move_to_block(v, std::max(wanted, 2 * v.size()));
}
// std::vector<bool> has no data(), so it reserves without taking pages. Being a non-template, this
// overload wins over the template.
void reserve_growing(std::vector<bool>& v, std::size_t wanted) {
    if (wanted > v.capacity()) v.reserve(std::max(wanted, 2 * v.size()));
}

// Resizes v to `count` elements, the new ones `fill`.
template <typename Vector>
void resize_growing(Vector& v, std::size_t count, const typename Vector::value_type& fill) {
    if (count > v.size()) {
        reserve_growing(v, count);
        // Resizing from 10 to 25 elements takes the pages of the 15 new elements at data() + 10.
        // This reads data() after reserve_growing, so it points into the new block.
        take_pages(v.data() + v.size(), (count - v.size()) * sizeof(typename Vector::value_type));
    }
    v.resize(count, fill);
}

}  // namespace

template <typename T, typename Combination>
void Tableau<T, Combination>::resize_tableau(unsigned n) {
    const std::size_t words = bit_patterns.words_per_row;
    reversible_rows.resize(n, false);
    resize_growing(zero_pattern, n, Zero_Pattern{0, 0, 0, 0, 0});
    // New rows get patterns of all ones words, status -2 and zero coefficients. Shrinking keeps
    // the capacity.
    resize_growing(bit_patterns.patterns, std::size_t(n) * words, 0xFFFFFFFFu);
    resize_growing(row_status, n, -2);
    resize_growing(coefficients, std::size_t(n) * stride, T(0));
}

template <typename T, typename Combination>
void Tableau<T, Combination>::reserve_tableau(unsigned n) {
    reserve_growing(reversible_rows, n);
    reserve_growing(zero_pattern, n);
    reserve_growing(bit_patterns.patterns, std::size_t(n) * bit_patterns.words_per_row);
    reserve_growing(row_status, n);
    reserve_growing(coefficients, std::size_t(n) * stride);
}

template <typename T, typename Combination>
void Tableau<T, Combination>::set_zero_pattern(unsigned r) {
    // at() throws std::out_of_range for a slot past the end. Only the first `reactions` entries
    // are scanned, so a row 0, 3, 0 counts 2 zeros whatever follows in its stride.
    Zero_Pattern& z = zero_pattern.at(r);
    z = Zero_Pattern{INT_MAX, -1, INT_MAX, -1, 0};
    const T* row = coefficients.data() + std::size_t(r) * stride;
    for (unsigned t = 0; t < reactions; ++t) {
        const int column = static_cast<int>(t);
        if (row[t] == 0) {
            ++z.zeros;
            z.first_zero = std::min(z.first_zero, column);
            z.last_zero = std::max(z.last_zero, column);
        } else {
            z.first_nonzero = std::min(z.first_nonzero, column);
            z.last_nonzero = std::max(z.last_nonzero, column);
        }
    }
}

template <typename T, typename Combination>
void Tableau<T, Combination>::set_pattern(unsigned r) {
    // The pattern is built from the row's coefficients starting at its slot, so it has to be
    // refreshed after those change.
    bit_patterns.set_pattern(r, coefficients.cbegin() + std::size_t(r) * stride);
}

template <typename T, typename Combination>
void Tableau<T, Combination>::calculate_column_order(std::vector<unsigned>& column_list,
                                                     bool plain_count,
                                                     std::vector<unsigned>* settled) {
    // With fewer than two columns nothing is ordered, and `settled` is left untouched.
    if (column_list.size() < 2) return;
    // key is indexed by column number, so it is sized to stride rather than to the list.
    std::vector<unsigned> key(stride, 0u);
    for (unsigned j : column_list) {
        unsigned rev = 0, pos = 0, neg = 0;
        for (unsigned r = 0; r < rows; ++r) {
            const T value = coefficients[std::size_t(r) * stride + j];
            if (value == 0) continue;
            if (reversible_rows[r]) {
                ++rev;
            } else if (value > 0) {
                ++pos;
            } else {
                ++neg;
            }
        }
        if (plain_count) {
            key[j] = rev + pos + neg;
        } else if ((rev == 0 && (pos == 0 || neg == 0)) || (rev == 1 && pos == 0 && neg == 0)) {
            // Nothing can be combined in this column: every row there keeps its sign.
            key[j] = 0;
        } else {
            // Reversible reactions go after all irreversible ones.
            key[j] = rev + pos + neg + (irreversible_columns.at(j) ? 0u : rows);
        }
    }
    std::stable_sort(column_list.begin(), column_list.end(), Descending_Combinations(key));
    if (settled == nullptr) return;
    // Only the run of key-0 columns at the back is moved. The stable sort leaves equal keys in
    // their given order.
    while (!column_list.empty() && key[column_list.back()] == 0) {
        settled->push_back(column_list.back());
        column_list.pop_back();
    }
}

template <typename T, typename Combination>
std::size_t Tableau<T, Combination>::rows_width_needed() const {
    std::size_t needed = 0;
    // When T has width index 0 there is nothing narrower, so the scan is skipped and 0 is
    // returned. The scan stops early once an entry needs T's own width.
    if constexpr (width_index < T >> 0) {
        for (unsigned r = 0; r < rows; ++r) {
            const T* row = coefficients.data() + std::size_t(r) * stride;
            for (unsigned k = 0; k < reactions; ++k) {
                needed = std::max(needed, width_needed(row[k]));
                if (needed == width_index<T>) return needed;
            }
        }
    }
    return needed;
}

template <typename T, typename Combination>
template <typename W>
basic_mat<W>* Tableau<T, Combination>::copy_rows(const std::vector<unsigned>& slots,
                                                 const char* label) const {
    Owned_Basic_Mat<W> result(
        new_result_record<W>(static_cast<unsigned>(slots.size()), reactions, label));
    for (std::size_t g = 0; g < slots.size(); ++g) {
        // At least one value is allocated, so a tableau with no reactions still gets a row. Only
        // the reaction entries of each slot are converted, not the rest of its stride.
        W* row = zero_values<W>(std::max(reactions, 1u), label);
        result->head[g] = row;
        const T* first = coefficients.data() + std::size_t(slots[g]) * stride;
        std::transform(first, first + reactions, row,
                       [](const T& value) { return converted<W>(value); });
    }
    return result.release();
}

template <typename T, typename Combination>
Wide_Mat Tableau<T, Combination>::copy_rows_narrowest(const std::vector<unsigned>& slots,
                                                      const char* label) const {
    // width_at turns the index into a tag of the needed width; visit then runs copy_rows for that
    // width's type W.
    return std::visit(
        [&](auto width) {
            using W = typename decltype(width)::type;
            return Wide_Mat(owned(copy_rows<W>(slots, label)));
        },
        width_at(rows_width_needed()));
}

template <typename T, typename Combination>
Wide_Mat Tableau<T, Combination>::make_mat() const {
    std::vector<unsigned> slots(rows);
    std::iota(slots.begin(), slots.end(), 0u);
    return copy_rows_narrowest(slots, "make_mat");
}

template <typename T, typename Combination>
std::vector<unsigned> Tableau<T, Combination>::sorted_slots() const {
    console() << "Sorting modes... ";
    std::vector<unsigned> index(rows);
    std::iota(index.begin(), index.end(), 0u);
    // The threads share the sort of many modes; their supports all differ, so any sort gives one
    // order.
    Worker_Pool pool(rows >= shared_sort_rows ? thread_total() : 1);
    // Patterns are compared word by word; under shared_sort_rows the calling thread sorts alone.
    parallel_sort(index.begin(), index.end(), Bit_Pattern_Less(bit_patterns), pool);
    return index;
}

template <typename T, typename Combination>
mat* Tableau<T, Combination>::make_sorted_ref_mat() {
    if constexpr (!std::is_same_v<T, int>) {
        throw std::logic_error("make_sorted_ref_mat: the rows are not 32-bit records");
    } else {
        const std::vector<unsigned> index = sorted_slots();
        mat* result = new_result_record<int>(rows, reactions, "make_sorted_ref_mat");
        for (unsigned g = 0; g < rows; ++g) {
            // The rows are not copied: they point into coefficients. The record is valid only
            // until coefficients is reallocated by a resize or reserve.
            result->head[g] = coefficients.data() + std::size_t(index[g]) * stride;
        }
        console() << "finished\n";
        return result;
    }
}

template <typename T, typename Combination>
Wide_Mat Tableau<T, Combination>::make_sorted_mat() const {
    Wide_Mat result = copy_rows_narrowest(sorted_slots(), "make_sorted_mat");
    console() << "finished\n";
    return result;
}

template <typename T, typename Combination>
unsigned Tableau<T, Combination>::thread_total() const {
    // The computation's thread count takes precedence; without one, the global count is used.
    return computation != nullptr ? computation->threads() : thread_count();
}

template <typename T, typename Combination>
void Tableau<T, Combination>::report_step(unsigned step, unsigned steps,
                                          std::size_t rows_in_tableau) const {
    if (computation == nullptr) return;
    computation->progress(
        Progress{stage, static_cast<int>(step), static_cast<int>(steps), rows_in_tableau});
}

template <typename T, typename Combination>
std::clock_t Tableau<T, Combination>::start_time() {
    start_clock = std::clock();
    return start_clock;
}

template <typename T, typename Combination>
void Tableau<T, Combination>::take_time(bool print) {
    const std::clock_t now = std::clock();
    // The readings are taken as unsigned 32-bit numbers; a reading below the start means the
    // clock wrapped around.
    const std::uint32_t now32 = static_cast<std::uint32_t>(now);
    const std::uint32_t start32 = static_cast<std::uint32_t>(start_clock);
    // Elapsed ticks come from 32-bit readings of std::clock.
    const std::uint32_t elapsed =
        now32 >= start32 ? now32 - start32 : 2147483647u - start32 + now32;
    // 60,000,000 ticks make one minute here, so 90,000,000 elapsed ticks add 1.5 minutes. Moving
    // start_clock to now keeps the next reading from counting these ticks twice.
    minutes_used += static_cast<float>(elapsed) / 60000000.0f;
    start_clock = now;
    if (print) write_time_used(console(), minutes_used);
}

void write_time_used(std::ostream& out, float minutes_used) {
    const float whole = std::floor(minutes_used);
    const char fill = out.fill();
    // The seconds are padded to five characters, so 2.5 minutes prints as 2m30.00s and 5.5 seconds
    // as 0m05.50s.
    out << "Time used for calculations so far: " << static_cast<long>(whole) << "m"
        << std::setfill('0') << std::setw(5) << std::fixed << std::setprecision(2)
        << (minutes_used - whole) * 60.0f << "s" << std::endl;
    // The float format and fill are put back so later output on the stream is unaffected.
    out.unsetf(std::ios::floatfield);
    out.fill(fill);
}

// The tableau is instantiated once for each coefficient width, each with its Int_Combination.
#define KESTRANE_TABLEAU(T) template class Tableau<T, Int_Combination<T> >;
KESTRANE_FOR_EACH_WIDTH(KESTRANE_TABLEAU)
