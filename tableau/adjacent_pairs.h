#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "tableau/candidates.h"
#include "tableau/worker_pool.h"

// The pairs of a convex-basis column step without a pivot: pairs of irreversible rows of
// opposite signs in the column whose combinations are extreme directions of the next step's cone,
// found with the candidate machinery of the elementary-mode iteration. The rows of the smaller
// side are taken one at a time, by the threads; each row's partners with enough common zero
// columns are found as the elementary-mode iteration's generation finds them, and tested against
// the step's single-column blockers and a pattern tree of its irreversible rows (adjacency
// test); the adjacent pairs come back in the order the step combines them. No candidates are held
// beyond one row's.

// What the adjacency test of a step compares.
struct Adjacency_Step {
    // The rows of the step, every one of them, in the step's order.
    const std::vector<unsigned>* rows;
    // The rows non-zero in the column, in the step's order (all irreversible), and per row of
    // them whether it is positive there.
    const std::vector<unsigned>* column_rows;
    const std::vector<char>* positive;
    // Pattern-layout masks of the irreversible and of the reversible reaction columns.
    const std::vector<unsigned>* irreversible;
    const std::vector<unsigned>* reversible;
    // Common irreversible zero columns that a pair needs to be adjacent at all (d - 2 for a cone of
    // dimension d).
    unsigned wanted;
    // Pairs of opposite signs in the column.
    std::size_t opposite_pairs;
};

// A pair as positions i < j in the step's column rows.
using Position_Pair = std::pair<unsigned, unsigned>;

// The adjacent pairs of the step, ascending by i, then by j: the order in which a scan of every
// pair (i, j), i < j, meets them. Two rows are adjacent when no other irreversible row of the step
// has all its non-zero irreversible columns among theirs (their union); pairs sharing fewer
// than `wanted` irreversible zero columns are not adjacent and are refused before that test.
template <typename T>
std::vector<Position_Pair> adjacent_pairs(const Mode_Tableau<T>& t, const Adjacency_Step& step,
                                          Worker_Pool& pool);
