#include "tableau/one_column_outside.h"

#include "tableau/bit_pattern.h"
#include "tableau/shared_zeros.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "tableau/wide_lanes.h"
#endif

namespace {

template <unsigned Words>
std::size_t one_column_outside(const unsigned* pattern, const unsigned* patterns, std::size_t count,
                               unsigned words, unsigned* positions) {
    const unsigned width = Words != 0 ? Words : words;
    std::size_t found = 0;
    for (std::size_t k = 0; k < count; ++k, patterns += width) {
        // Exactly one bit outside: one word has bits outside, and that word only one, found
        // without a population count, which the portable build has only as a library call.
        unsigned words_outside = 0;
        unsigned several = 0;
        for (unsigned w = 0; w < width; ++w) {
            const unsigned outside = patterns[w] & ~pattern[w];
            words_outside += outside != 0 ? 1 : 0;
            several |= outside & (outside - 1);
        }
        positions[found] = static_cast<unsigned>(k);
        found += words_outside == 1 && several == 0 ? 1 : 0;
    }
    return found;
}

#if defined(__x86_64__)

// Patterns of 2 * Lanes words, 8 / Lanes at a time: each pattern is Lanes 64-bit lanes, whose
// counts of bits outside are added into its first lane.
template <unsigned Lanes>
__attribute__((target("avx512f,avx512vl,avx512vpopcntdq"))) std::size_t wide_one_column_outside(
    const unsigned* pattern, const unsigned* patterns, std::size_t count, unsigned* positions) {
    constexpr unsigned per_block = 8 / Lanes;
    // The complement of the row's pattern: the intrinsic of and-not starts from an undefined
    // register, which GCC 12 warns about.
    const __m512i off_row =
        _mm512_xor_si512(broadcast_pattern<Lanes>(pattern), _mm512_set1_epi64(-1));
    const __m512i one = _mm512_set1_epi64(1);
    std::size_t found = 0;
    std::size_t k = 0;
    for (; k + per_block <= count; k += per_block) {
        const __m512i others = _mm512_loadu_si512(patterns + 2 * Lanes * k);
        const __m512i outside = pattern_popcount<Lanes>(_mm512_and_si512(off_row, others));
        unsigned single = _mm512_mask_cmpeq_epi64_mask(first_lanes<Lanes>, outside, one);
        for (; single != 0; single &= single - 1) {
            positions[found++] = static_cast<unsigned>(k + __builtin_ctz(single) / Lanes);
        }
    }
    const std::size_t rest = one_column_outside<2 * Lanes>(pattern, patterns + 2 * Lanes * k,
                                                           count - k, 2 * Lanes, positions + found);
    for (std::size_t i = found; i < found + rest; ++i) positions[i] += static_cast<unsigned>(k);
    return found + rest;
}

#endif

}  // namespace

std::size_t rows_one_column_outside_one_by_one(const unsigned* pattern, const unsigned* patterns,
                                               std::size_t count, unsigned words,
                                               unsigned* positions) {
    return with_fixed_width(words, [&](auto fixed) {
        return one_column_outside<fixed>(pattern, patterns, count, words, positions);
    });
}

std::size_t rows_one_column_outside(const unsigned* pattern, const unsigned* patterns,
                                    std::size_t count, unsigned words, unsigned* positions) {
#if defined(__x86_64__)
    if (has_wide_popcount()) {
        if (words == 2) return wide_one_column_outside<1>(pattern, patterns, count, positions);
        if (words == 4) return wide_one_column_outside<2>(pattern, patterns, count, positions);
    }
#endif
    return rows_one_column_outside_one_by_one(pattern, patterns, count, words, positions);
}
