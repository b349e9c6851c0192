/*
 * Removes one row of a matrix or one element of a flag vector in place, moving every later entry
 * up by one so that the order is kept. The reduction cancels a subset with both calls using the
 * same index, which keeps each row of S matched with its flag.
 */
#include "matrix/row_removal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "computation/message.h"
#include "computation/run_error.h"
#include "matrix/allocation.h"
#include "matrix/wide_integers.h"

template <typename T>
void delete_zero_line(basic_mat<T>* m, int i) {
    if (m->rows <= 0 || i < 0) {
        throw Run_Error(
            Failure::input,
            formatted("error in delete_zero_line: no row %d in a matrix of %d rows\n", i, m->rows));
    }
    // The row arrays stay in place: the contents below row i move up one row, the last array goes.
    for (int r = i + 1; r < m->rows; ++r)
        std::copy(m->head[r], m->head[r] + m->columns, m->head[r - 1]);
    // The last row array is freed with the same one-element minimum that freemat uses, and its
    // pointer is cleared because rows drops by one.
    free_values(m->head[m->rows - 1], std::max(m->columns, 1));
    m->head[m->rows - 1] = nullptr;
    --m->rows;
}

#define KESTRANE_ROW_REMOVAL(T) template void delete_zero_line(basic_mat<T>*, int);
KESTRANE_FOR_EACH_WIDTH(KESTRANE_ROW_REMOVAL)

void delete_corresponding_row_in_rev(simple_vector* v, int i) {
    if (v->length <= 0 || i < 0) {
        throw Run_Error(
            Failure::input,
            formatted("error in delete_corresponding_row_in_rev: no element %d in a vector of %d\n",
                      i, v->length));
    }
    for (int e = i + 1; e < v->length; ++e) v->head[e - 1] = v->head[e];
    --v->length;
}
