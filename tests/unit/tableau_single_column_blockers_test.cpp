#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tableau/one_column_outside.h"
#include "tableau/single_column_blockers.h"

namespace {

// A random pattern of `words` words in which each bit is set with a chance of `density`
// sixteenths.
std::vector<unsigned> random_pattern(unsigned words, unsigned density, std::mt19937& random) {
    std::vector<unsigned> pattern(words, 0u);
    for (unsigned k = 0; k < 32 * words; ++k) {
        if (random() % 16 < density) pattern[k / 32] |= 1u << (k % 32);
    }
    return pattern;
}

// The pattern with `flips` of its bits, chosen at random, set: a row near the given one, as the
// rows of a step around one row are.
std::vector<unsigned> near_pattern(std::vector<unsigned> pattern, unsigned flips,
                                   std::mt19937& random) {
    for (unsigned f = 0; f < flips; ++f) {
        const unsigned k = random() % (32 * pattern.size());
        pattern[k / 32] |= 1u << (k % 32);
    }
    return pattern;
}

unsigned bits_outside(const unsigned* inner, const unsigned* outer, unsigned words) {
    unsigned count = 0;
    for (unsigned k = 0; k < 32 * words; ++k) {
        const unsigned bit = 1u << (k % 32);
        if ((inner[k / 32] & bit) != 0 && (outer[k / 32] & bit) == 0) ++count;
    }
    return count;
}

// Whether every bit of `inner` is set in a or in b.
bool inside_union(const unsigned* inner, const unsigned* a, const unsigned* b, unsigned words) {
    for (unsigned w = 0; w < words; ++w) {
        if ((inner[w] & ~a[w] & ~b[w]) != 0) return false;
    }
    return true;
}

// Both codes give the positions, in order, of the patterns with exactly one bit outside the
// row's, as a bit-by-bit count does: for one to five words (two and four go eight and four at a
// time where the processor can), block lengths and the rests after them.
TEST(RowsOneColumnOutside, FindsThePatternsOneBitAway) {
    std::mt19937 random(5);
    for (const unsigned words : {1u, 2u, 3u, 4u, 5u}) {
        for (const std::size_t count : {0u, 1u, 3u, 4u, 5u, 8u, 9u, 37u, 300u}) {
            const std::vector<unsigned> row = random_pattern(words, 8, random);
            std::vector<unsigned> patterns;
            std::vector<unsigned> expected;
            for (std::size_t p = 0; p < count; ++p) {
                // Most rows are some of the row's own bits and none, one or two more.
                std::vector<unsigned> some = random_pattern(words, 12, random);
                for (unsigned w = 0; w < words; ++w) some[w] &= row[w];
                const std::vector<unsigned> pattern =
                    random() % 4 == 0 ? random_pattern(words, 4, random)
                                      : near_pattern(some, random() % 3, random);
                patterns.insert(patterns.end(), pattern.begin(), pattern.end());
                if (bits_outside(pattern.data(), row.data(), words) == 1) {
                    expected.push_back(static_cast<unsigned>(p));
                }
            }
            SCOPED_TRACE(testing::Message() << words << " words, " << count << " patterns");
            for (const auto find : {rows_one_column_outside, rows_one_column_outside_one_by_one}) {
                std::vector<unsigned> positions(count);
                positions.resize(find(row.data(), patterns.data(), count, words, positions.data()));
                EXPECT_EQ(positions, expected);
            }
        }
    }
}

// On random steps of rows near one another, the blockers refuse a pair (s, o) exactly when a
// third row of the step has one column outside s and that column in o: never a pair that no
// third row lies inside, the soundness the adjacency test relies on. Partners and other rows
// alike may be the blocking row, a partner never for its own pair, and two partners with the same
// column refuse every partner that has it.
TEST(SingleColumnBlockers, RefuseThePairsOfARowOneColumnAway) {
    std::mt19937 random(7);
    for (const unsigned words : {1u, 2u, 4u}) {
        for (int round = 0; round < 40; ++round) {
            Step_Patterns step;
            step.words = words;
            const std::vector<unsigned> all(words, ~0u);
            const std::vector<unsigned> base = random_pattern(words, 2, random);
            const std::size_t rows = 3 + random() % 40;
            for (std::size_t k = 0; k < rows; ++k) {
                const std::vector<unsigned> pattern = near_pattern(base, 1 + random() % 3, random);
                step.add(static_cast<unsigned>(100 + k), pattern.data(), all.data(),
                         random() % 2 == 0);
            }
            Single_Column_Blockers blockers(step);
            for (std::size_t s = 0; s < rows; ++s) {
                const unsigned* ps = &step.patterns[s * words];
                blockers.collect(ps);
                for (std::size_t o = 0; o < rows; ++o) {
                    if (o == s || !step.partner[o]) continue;
                    const unsigned* po = &step.patterns[o * words];
                    bool one_away = false;
                    for (std::size_t k = 0; k < rows; ++k) {
                        const unsigned* pk = &step.patterns[k * words];
                        if (k == s || k == o || bits_outside(pk, ps, words) != 1) continue;
                        one_away = one_away || inside_union(pk, ps, po, words);
                    }
                    EXPECT_EQ(blockers.refuses(step.rows[o], po), one_away)
                        << words << " words, round " << round << ", rows " << s << " and " << o;
                }
            }
        }
    }
}

}  // namespace
