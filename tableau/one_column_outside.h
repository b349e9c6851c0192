#pragma once

#include <cstddef>

// The innermost loop of the single-column blockers: which rows have exactly one non-zero column
// outside a given row's support.

// The positions k in [0, count) of `patterns` (`count` patterns of `words` words, one after
// another) with exactly one bit set that is not set in `pattern`, written in ascending order to
// `positions` (room for count entries); returns how many.
//
// Patterns of two and of four words are tested eight and four at a time with the processor's
// 512-bit population count where it has one; the others one at a time.
std::size_t rows_one_column_outside(const unsigned* pattern, const unsigned* patterns,
                                    std::size_t count, unsigned words, unsigned* positions);

// rows_one_column_outside one pattern at a time, whatever the processor has.
std::size_t rows_one_column_outside_one_by_one(const unsigned* pattern, const unsigned* patterns,
                                               std::size_t count, unsigned words,
                                               unsigned* positions);
