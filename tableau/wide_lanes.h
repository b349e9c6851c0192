#pragma once

// The parts that the 512-bit kernels over row patterns share: a pattern of two or four words is
// one or two 64-bit lanes, so that a register holds eight or four patterns.

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstring>

// The pattern of 2 * Lanes words in every group of Lanes lanes. The broadcast without a mask
// starts from an undefined register, which GCC 12 warns about.
template <unsigned Lanes>
__attribute__((target("avx512f,avx512vl"))) inline __m512i broadcast_pattern(
    const unsigned* pattern) {
    if constexpr (Lanes == 1) {
        long long first;
        std::memcpy(&first, pattern, sizeof first);
        return _mm512_set1_epi64(first);
    } else {
        return _mm512_maskz_broadcast_i32x4(
            0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern)));
    }
}

// The number of bits set in each pattern of `bits`, in the first lane of its group (the lanes
// first_lanes<Lanes> selects).
template <unsigned Lanes>
__attribute__((target("avx512f,avx512vl,avx512vpopcntdq"))) inline __m512i pattern_popcount(
    __m512i bits) {
    const __m512i ones = _mm512_popcnt_epi64(bits);
    if constexpr (Lanes == 1) {
        return ones;
    } else {
        // The plain shuffle starts from an undefined register too.
        return _mm512_add_epi64(ones, _mm512_maskz_shuffle_epi32(0xFFFF, ones, _MM_PERM_BADC));
    }
}

// The first lane of every group of Lanes lanes.
template <unsigned Lanes>
constexpr __mmask8 first_lanes = Lanes == 1 ? 0xFF : 0x55;

#endif
