/*
 * Builds matrix, vector and name-list records from plain standard containers for the tests, and
 * reads records of any element width back into rows of ints or of decimal texts. Reading goes
 * through Wide_View::visit, whose generic lambda is instantiated once per element width, so one
 * loop serves every width. wide_mat_of goes the other way: it parses decimal texts into the widest
 * type this build has (mpz_class with GMP, Int128 without) and lets narrowest choose the smallest
 * width that holds every value.
 */
#include "tests/support/records.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

Owned_Mat make_mat(const Rows& rows) {
    // The column count comes from the first row, so rows must hold at least one row and every row
    // must be at least that long.
    mat* m = new_mat(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()), "test m",
                     "test m->head", "test row");
    for (int i = 0; i < m->rows; ++i)
        for (int o = 0; o < m->columns; ++o) m->head[i][o] = rows[i][o];
    return Owned_Mat(m);
}

Owned_Mat make_rowless_mat(int columns) {
    // calloc zeroes every field, so the record starts with no rows and no row storage; only the
    // column count is set.
    mat* m = static_cast<mat*>(calloc(1, sizeof(mat)));
    m->columns = columns;
    return Owned_Mat(m);
}

Owned_Vector make_vector(const std::vector<int>& values) {
    simple_vector* v = new_vector(static_cast<int>(values.size()), "test v", "test v->head");
    for (int i = 0; i < v->length; ++i) v->head[i] = values[i];
    return Owned_Vector(v);
}

Rows rows_of(Wide_View m) {
    // EXPECT rather than ASSERT records the failure but still runs the conversion below.
    EXPECT_EQ(m.width(), width_index<int>) << "the record is wider than 32 bits";
    return m.visit([](const auto* record) {
        // Starts with one empty row per record row, which push_back then fills column by column.
        Rows rows(record->rows);
        for (int i = 0; i < record->rows; ++i) {
            for (int j = 0; j < record->columns; ++j)
                rows[i].push_back(converted<int>(record->head[i][j]));
        }
        return rows;
    });
}

Digit_Rows digits_of(Wide_View m) {
    return m.visit([](const auto* record) {
        Digit_Rows rows(record->rows);
        for (int i = 0; i < record->rows; ++i) {
            for (int j = 0; j < record->columns; ++j)
                rows[i].push_back(decimal(record->head[i][j]));
        }
        return rows;
    });
}

std::vector<int> values_of(const simple_vector* v) {
    // Copies exactly length values starting at head.
    return std::vector<int>(v->head, v->head + v->length);
}

namespace {

// The value of decimal digits with an optional minus sign in front, in the widest width.
#ifdef KESTRANE_HAVE_GMP
using Parsed = mpz_class;
// Any digit string fits, since mpz_class grows as needed.
Parsed parsed(const std::string& digits) { return mpz_class(digits); }
#else
using Parsed = Int128;
// Accumulates most significant digit first; for "-12" the sign is skipped, value goes 0 -> 1 ->
// 12, and -12 is returned. Nothing here checks for non-digit characters.
Parsed parsed(const std::string& digits) {
    const bool negative = digits[0] == '-';
    Int128 value = 0;
    for (std::size_t i = negative ? 1 : 0; i < digits.size(); ++i)
        value = value * 10 + (digits[i] - '0');
    return negative ? -value : value;
}
#endif

}  // namespace

Wide_Mat wide_mat_of(const Digit_Rows& rows) {
    // Built in the widest width so that every parsed value fits before narrowest picks a smaller
    // one.
    Owned_Basic_Mat<Parsed> m(new_result_mat<Parsed>(static_cast<int>(rows.size()),
                                                     static_cast<int>(rows[0].size()), "test"));
    for (int i = 0; i < m->rows; ++i) {
        for (int j = 0; j < m->columns; ++j) m->head[i][j] = parsed(rows[i][j]);
    }
    return narrowest(std::move(m));
}

enc* append_node(enc* list) {
    enc* last = list;
    while (!is_tail(last->next)) last = last->next;
    return insert_node_after(last);
}

Owned_List make_list(const std::vector<std::string>& names) {
    enc* list = new_met_list();
    int number = 0;
    for (const std::string& name : names) {
        enc* node = append_node(list);
        node->name = name;
        // Pre-increment numbers the first node 1.
        node->number = ++number;
    }
    return Owned_List(list);
}

int row_gcd(const std::vector<int>& row) {
    int g = 0;
    // Starting from 0 works because gcd(0, x) = |x|; for {4, -6} the fold gives gcd(0, 4) = 4,
    // then gcd(4, -6) = 2.
    for (int x : row) g = std::gcd(g, x);
    return g;
}
