#include "tableau/shared_zeros.h"

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>

#include "tableau/wide_lanes.h"
#endif

namespace {

// Zero columns that the patterns a and b (`Words` words each, or `words` when Words is 0) have in
// common.
template <unsigned Words>
inline unsigned zeros_in_union(const unsigned* a, const unsigned* b, unsigned words) {
    const unsigned width = Words != 0 ? Words : words;
    unsigned ones = 0;
    for (unsigned w = 0; w < width; ++w)
        ones += static_cast<unsigned>(__builtin_popcount(a[w] | b[w]));
    return 32 * width - ones;
}

template <unsigned Words>
inline std::size_t sharing_zeros(const unsigned* pa, const unsigned* patterns, std::size_t count,
                                 unsigned words, unsigned wanted, unsigned* positions,
                                 unsigned* zeros) {
    const unsigned width = Words != 0 ? Words : words;
    std::size_t found = 0;
    for (std::size_t p = 0; p < count; ++p, patterns += width) {
        const unsigned z = zeros_in_union<Words>(pa, patterns, words);
        positions[found] = static_cast<unsigned>(p);
        zeros[found] = z;
        found += z >= wanted ? 1 : 0;
    }
    return found;
}

#if defined(__x86_64__)

// Stores the first `Entries` (eight or four) entries of `packed` at `to`.
template <unsigned Entries>
__attribute__((target("avx512f,avx512vl"))) void store_block(unsigned* to, __m256i packed) {
    if constexpr (Entries == 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), packed);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(packed));
    }
}

// rows_sharing_zeros for patterns of 2 * Lanes words (two or four), 8 / Lanes at a time: each
// pattern is Lanes 64-bit lanes, whose counts of non-zero columns are added into its first lane.
// The positions and counts of the patterns that share enough zeros are packed to the front of a
// register, whose first entries, one per pattern of the block, are stored whole; the entries
// beyond those found are overwritten by the next block's, and stay within the count entries,
// since a block is stored at no more than its own position.
template <unsigned Lanes>
__attribute__((target("avx512f,avx512vl,avx512vpopcntdq"))) std::size_t wide_sharing_zeros(
    const unsigned* pa, const unsigned* patterns, std::size_t count, unsigned wanted,
    unsigned* positions, unsigned* zeros) {
    constexpr unsigned per_block = 8 / Lanes;
    const __m512i row = broadcast_pattern<Lanes>(pa);
    const __m512i columns = _mm512_set1_epi64(64 * Lanes);
    const __m512i least = _mm512_set1_epi64(wanted);
    // Lane i of a block stands for the pattern at position i / Lanes of the block.
    const __m256i position = Lanes == 1 ? _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)
                                        : _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    std::size_t found = 0;
    std::size_t p = 0;
    for (; p + per_block <= count; p += per_block) {
        const __m512i other = _mm512_loadu_si512(patterns + 2 * Lanes * p);
        const __m512i ones = pattern_popcount<Lanes>(_mm512_or_si512(row, other));
        const __m512i common = _mm512_sub_epi64(columns, ones);
        const __mmask8 enough = _mm512_mask_cmpge_epu64_mask(first_lanes<Lanes>, common, least);
        if (enough != 0) {
            const __m256i at = _mm256_add_epi32(position, _mm256_set1_epi32(static_cast<int>(p)));
            store_block<per_block>(positions + found, _mm256_maskz_compress_epi32(enough, at));
            store_block<per_block>(
                zeros + found,
                _mm256_maskz_compress_epi32(enough, _mm512_maskz_cvtepi64_epi32(0xFF, common)));
            found += static_cast<std::size_t>(__builtin_popcount(enough));
        }
    }
    for (; p < count; ++p) {
        const unsigned z = zeros_in_union<2 * Lanes>(pa, patterns + 2 * Lanes * p, 2 * Lanes);
        positions[found] = static_cast<unsigned>(p);
        zeros[found] = z;
        found += z >= wanted ? 1 : 0;
    }
    return found;
}

#endif

}  // namespace

bool has_wide_popcount() {
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512vl") &&
                            __builtin_cpu_supports("avx512vpopcntdq");
    return has;
#else
    return false;
#endif
}

// Built twice, with and without the processor's population count, the one to use chosen when
// the program starts.
__attribute__((target_clones("popcnt", "default"))) std::size_t rows_sharing_zeros_one_by_one(
    const unsigned* pa, const unsigned* patterns, std::size_t count, unsigned words,
    unsigned wanted, unsigned* positions, unsigned* zeros) {
    switch (words) {
        case 1:
            return sharing_zeros<1>(pa, patterns, count, words, wanted, positions, zeros);
        case 2:
            return sharing_zeros<2>(pa, patterns, count, words, wanted, positions, zeros);
        case 3:
            return sharing_zeros<3>(pa, patterns, count, words, wanted, positions, zeros);
        case 4:
            return sharing_zeros<4>(pa, patterns, count, words, wanted, positions, zeros);
        default:
            return sharing_zeros<0>(pa, patterns, count, words, wanted, positions, zeros);
    }
}

std::size_t rows_sharing_zeros(const unsigned* pa, const unsigned* patterns, std::size_t count,
                               unsigned words, unsigned wanted, unsigned* positions,
                               unsigned* zeros) {
#if defined(__x86_64__)
    if (has_wide_popcount()) {
        if (words == 2) return wide_sharing_zeros<1>(pa, patterns, count, wanted, positions, zeros);
        if (words == 4) return wide_sharing_zeros<2>(pa, patterns, count, wanted, positions, zeros);
    }
#endif
    return rows_sharing_zeros_one_by_one(pa, patterns, count, words, wanted, positions, zeros);
}
