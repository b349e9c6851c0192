#pragma once

#include <vector>

#include "tableau/bit_pattern.h"

// The order of the report's modes: by support, one bit per column with column 0 the highest bit
// of the first 32-bit word, compared word by word as unsigned numbers (pattern_words_less), the
// order the mode tableau sorts its rows in. Elementary modes have distinct supports, so the
// order is total on them and sorted runs of modes merge into the one sorted list.

inline unsigned support_words(unsigned columns) { return (columns + 31) / 32; }

// Writes the support of row (`columns` values) into words (support_words(columns) of them).
template <typename T>
void fill_support(const T* row, unsigned columns, unsigned* words) {
    for (unsigned w = 0; w < support_words(columns); ++w) words[w] = 0;
    for (unsigned c = 0; c < columns; ++c) {
        if (row[c] != 0) words[c / 32] |= 1u << (31 - c % 32);
    }
}
