/*
 * Builds the zeroed pattern store and answers per-row queries (common zero counts, pattern order)
 * through the inline word helpers.
 */
#include "tableau/bit_pattern.h"

// For 70 bits: 3 words, 6 columns in the last.
Bit_Pattern::Bit_Pattern(int bits, unsigned rows)
    : words_per_row(static_cast<unsigned>(bits / 32 + (bits % 32 != 0 ? 1 : 0))),
      bits_in_last_word(bits % 32 != 0 ? bits % 32 : 32) {
    patterns.assign(std::size_t(rows) * words_per_row, 0u);
}

unsigned Bit_Pattern::count_common_zeros(unsigned a, unsigned b, const unsigned* mask) const {
    return common_zeros(pattern(a), pattern(b), mask, words_per_row);
}

bool Bit_Pattern_Less::operator()(unsigned a, unsigned b) const {
    return pattern_words_less(bits_.pattern(a), bits_.pattern(b), bits_.words_per_row);
}
