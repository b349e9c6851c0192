/*
 * Reshapes integer matrices into new zero-filled records owned by the caller: a transpose, an
 * appended identity block, a cut of leading columns, and the rows of internal metabolites. The
 * three templates are instantiated for every width through KESTRANE_FOR_EACH_WIDTH, while cutnex
 * works on 32-bit records only.
 */
#include "matrix/reshape.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "computation/message.h"
#include "computation/run_error.h"
#include "matrix/allocation.h"
#include "matrix/owned_records.h"
#include "matrix/wide_integers.h"

template <typename T>
basic_mat<T>* transp(const basic_mat<T>* m) {
    basic_mat<T>* tm = new_mat<T>(m->columns, m->rows, "tm not allocated", "tm->head not allocated",
                                  "*(tm->head+i) not allocated");
    // Tiles of 64 x 64 entries keep both the rows read and the rows written in the cache.
    constexpr int kTile = 64;
    for (int e0 = 0; e0 < m->rows; e0 += kTile) {
        // The last tile of a dimension may be narrower, for example 150 rows give tiles 0 to 63,
        // 64 to 127 and 128 to 149.
        const int e1 = std::min(e0 + kTile, m->rows);
        for (int d0 = 0; d0 < m->columns; d0 += kTile) {
            const int d1 = std::min(d0 + kTile, m->columns);
            // The new record is zero-filled: only non-zero entries are written.
            for (int e = e0; e < e1; ++e) {
                const T* row = m->head[e];
                for (int d = d0; d < d1; ++d)
                    if (row[d] != 0) tm->head[d][e] = row[d];
            }
        }
    }
    return tm;
}

template <typename T>
basic_mat<T>* addi(const basic_mat<T>* m) {
    // The identity block takes one extra column per row, so a 2 x 3 matrix becomes 2 x 5 with ones
    // at [0][3] and [1][4].
    basic_mat<T>* mi = new_mat<T>(m->rows, m->columns + m->rows, "mi not allocated",
                                  "mi->head not allocated", "*(mi->head+i) not allocated");
    for (int e = 0; e < m->rows; ++e) {
        for (int o = 0; o < m->columns; ++o) mi->head[e][o] = m->head[e][o];
        mi->head[e][m->columns + e] = 1;
    }
    return mi;
}

template <typename T>
basic_mat<T>* cutcol(const basic_mat<T>* m, int cc) {
    // The record and its row pointers exist before the cut is checked, as the labels tell.
    std::unique_ptr<basic_mat<T>, Reference_Mat_Deleter> mc(
        zero_alloc_array<basic_mat<T> >(1, "mc not allocated"));
    mc->head = zero_alloc_array<T*>(m->rows, "mc->head not allocated (3)");
    // A cc equal to the column count passes this check; a negative cc, or one above the column
    // count, ends with an input Run_Error.
    if (cc > m->columns || cc < 0) {
        if (cc < 0) throw Run_Error(Failure::input, "ERROR IN FUNCTION CUTCOL: CC<0!\n");
        throw Run_Error(Failure::input, "ERROR IN FUNCTION CUTCOL: CC>M->ROW!\n");
    }
    mc->rows = m->rows;
    mc->columns = m->columns - cc;
    for (int i = 0; i < m->rows; ++i) {
        mc->head[i] = zero_values<T>(mc->columns, "*(mc->head+i) not allocated");
        // Column o of m lands at o - cc, so with cc = 2, column 2 of m becomes column 0.
        for (int o = cc; o < m->columns; ++o) mc->head[i][o - cc] = m->head[i][o];
    }
    // release hands the finished record to the caller, so mc's deleter no longer acts on it.
    return mc.release();
}

#define KESTRANE_RESHAPE(T)                             \
    template basic_mat<T>* transp(const basic_mat<T>*); \
    template basic_mat<T>* addi(const basic_mat<T>*);   \
    template basic_mat<T>* cutcol(const basic_mat<T>*, int);
KESTRANE_FOR_EACH_WIDTH(KESTRANE_RESHAPE)

mat* cutnex(const mat* n, const simple_vector* ext) {
    // Each row of n must have exactly one external flag, otherwise the input is rejected.
    if (ext->length != n->rows) {
        throw Run_Error(Failure::input,
                        formatted("error in cutnex: %d metabolite flags for %d matrix rows\n",
                                  ext->length, n->rows));
    }
    int internal = 0;
    // Counts the internal metabolites (flag 0) first, so the new matrix gets exactly that many
    // rows.
    for (int d = 0; d < ext->length; ++d)
        if (ext->head[d] == 0) ++internal;
    if (internal == 0) {
        throw Run_Error(Failure::input,
                        "\nThe system comprises only external metabolites.\n"
                        "\r                  \r");
    }
    mat* m = new_mat(internal, n->columns, "m not allocated", "m->head not allocated",
                     "*(m->head+i) not allocated");
    int row = 0;
    for (int d = 0; d < n->rows; ++d) {
        if (ext->head[d] != 0) continue;
        // Internal rows keep their order while row tracks the next free row, for example flags 0,
        // 1, 0 copy rows 0 and 2 of n to rows 0 and 1.
        for (int o = 0; o < n->columns; ++o) m->head[row][o] = n->head[d][o];
        ++row;
    }
    return m;
}
