/*
 * Builds per-row flag vectors: getrev copies the flags of a linked list's nodes, and subrev marks
 * each matrix row that touches a reversible column.
 */
#include "matrix/flags.h"

#include <cstdio>
#include <cstdlib>

#include "computation/message.h"
#include "computation/run_error.h"
#include "matrix/wide_integers.h"

simple_vector* getrev(const enc* list) {
    int count = 0;
    // Counted first, since the vector's length is fixed when it is made; the walk starts after the
    // head node.
    for (const enc* node = list->next; !is_tail(node); node = node->next) ++count;
    simple_vector* v = new_vector(count, "v not allocated", "v->head not allocated");
    int i = 0;
    for (const enc* node = list->next; !is_tail(node); node = node->next) v->head[i++] = node->flag;
    return v;
}

template <typename T>
simple_vector* subrev(const basic_mat<T>* s, const simple_vector* rev) {
    // rev is indexed by column, so every column needs its flag.
    if (rev->length < s->columns) {
        throw Run_Error(Failure::input,
                        formatted("error in subrev: %d reversibility flags for %d columns\n",
                                  rev->length, s->columns));
    }
    simple_vector* r = new_vector(s->rows, "r not allocated", "r->head not allocated");
    for (int d = 0; d < s->rows; ++d) {
        for (int e = 0; e < s->columns; ++e) {
            // One reversible column with a non-zero entry is enough: a row with entries in columns
            // 0 and 2 and rev {0, 0, 1} gets 1.
            if (s->head[d][e] != 0 && rev->head[e] != 0) {
                r->head[d] = 1;
                break;
            }
        }
    }
    return r;
}

#define KESTRANE_FLAGS(T) template simple_vector* subrev(const basic_mat<T>*, const simple_vector*);
KESTRANE_FOR_EACH_WIDTH(KESTRANE_FLAGS)
