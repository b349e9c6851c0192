#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <set>
#include <vector>

#include "tableau/first_generated.h"

namespace {

struct First_Generated_Case {
    const char* name;
    int columns;
    unsigned rows;
    std::size_t pairs;
    unsigned zero_in;  // a column is zero in a row with probability 1 / zero_in
    unsigned parts;    // the patterns' parts, and the pieces each span is cut in
    unsigned threads;  // of the pool that looks them up
    unsigned spans;    // the pairs come in this many spans
};

std::vector<unsigned> union_of(const Bit_Pattern& bits, combination pair) {
    std::vector<unsigned> united(bits.words_per_row);
    bits.unite(pair.row1, pair.row2, united.data());
    return united;
}

class First_Generated : public ::testing::TestWithParam<First_Generated_Case> {};

// Two lists of pairs generated span by span, each span in a piece per part, keep in generation
// order the first pair of each union pattern, as a set of the patterns seen finds them, whatever
// the number of parts and threads; the pairs dropped are counted per list.
TEST_P(First_Generated, KeepsTheFirstPairOfEachUnionPatternInOrder) {
    const First_Generated_Case& c = GetParam();
    std::mt19937 random(7);
    Bit_Pattern bits(c.columns, c.rows);
    for (unsigned r = 0; r < c.rows; ++r) {
        std::vector<int> row(static_cast<std::size_t>(c.columns));
        for (int& value : row) value = random() % c.zero_in == 0 ? 0 : 1;
        bits.set_pattern(r, row.begin());
    }
    const Pair_Code code = Pair_Code::for_slots(c.rows);
    constexpr unsigned lists = 2;
    std::vector<std::vector<combination> > expected(lists), kept(lists);
    std::vector<std::set<std::vector<unsigned> > > seen(lists);
    std::vector<std::uint64_t> dropped(lists + 1, 0);
    std::uint64_t duplicates = 0;
    Seen_In_Parts tables(bits.words_per_row, c.parts, lists + 1);
    Worker_Pool pool(c.threads);
    for (unsigned span = 0; span < c.spans; ++span) {
        std::vector<Candidate_Lists> pieces(c.parts);
        for (auto& own : pieces) {
            own.resize(lists + 1);
            for (Candidate_List& piece : own) piece.use(code);
        }
        // Pieces of uneven lengths, some empty.
        for (unsigned thread = 0; thread < c.parts; ++thread) {
            for (unsigned k = 0; k < lists; ++k) {
                const std::size_t count = random() % (2 * c.pairs / (c.spans * c.parts) + 1);
                for (std::size_t i = 0; i < count; ++i) {
                    const combination pair{static_cast<unsigned>(random() % c.rows),
                                           static_cast<unsigned>(random() % c.rows)};
                    pieces[thread][k].push_back(pair);
                }
            }
        }
        // The reference walks the pieces of each list in generation order.
        for (unsigned k = 0; k < lists; ++k) {
            for (unsigned thread = 0; thread < c.parts; ++thread) {
                const Candidate_List& piece = pieces[thread][k];
                for (std::size_t i = 0; i < piece.size(); ++i) {
                    if (seen[k].insert(union_of(bits, piece[i])).second) {
                        expected[k].push_back(piece[i]);
                    } else {
                        ++duplicates;
                    }
                }
            }
        }
        // List `lists` is not filled by the round: its pieces stay as they are.
        pieces[0][lists].push_back(combination{1, 0});
        pieces[0][lists].push_back(combination{1, 0});
        tables.drop_seen(pieces, bits, 0, lists, pool, dropped);
        EXPECT_EQ(pieces[0][lists].size(), 2u);
        for (unsigned k = 0; k < lists; ++k) {
            for (unsigned thread = 0; thread < c.parts; ++thread) {
                const Candidate_List& piece = pieces[thread][k];
                for (std::size_t i = 0; i < piece.size(); ++i) kept[k].push_back(piece[i]);
            }
        }
    }
    EXPECT_EQ(dropped[0] + dropped[1], duplicates);
    EXPECT_EQ(dropped[lists], 0u);
    for (unsigned k = 0; k < lists; ++k) {
        ASSERT_EQ(kept[k].size(), expected[k].size()) << "list " << k;
        for (std::size_t i = 0; i < expected[k].size(); ++i) {
            EXPECT_EQ(kept[k][i].row1, expected[k][i].row1) << k << ", " << i;
            EXPECT_EQ(kept[k][i].row2, expected[k][i].row2) << k << ", " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, First_Generated,
    ::testing::Values(First_Generated_Case{"Empty", 40, 10, 0, 2, 1, 1, 1},
                      First_Generated_Case{"OneWordMostlyDuplicates", 20, 12, 3000, 3, 1, 1, 3},
                      // Some 800 rows give tens of thousands of patterns: the tables grow.
                      First_Generated_Case{"ThreeWordsTableGrows", 70, 800, 60000, 2, 1, 1, 2},
                      First_Generated_Case{"FullLastWordTwoParts", 64, 300, 20000, 4, 2, 2, 3},
                      First_Generated_Case{"TwoPartsWide", 70, 800, 200000, 2, 2, 2, 4},
                      First_Generated_Case{"ThreePartsMostlyDuplicates", 40, 60, 300000, 3, 3, 3,
                                           5},
                      // A pool that started fewer threads than asked for still does every part.
                      First_Generated_Case{"ThreePartsTwoThreads", 40, 200, 100000, 3, 3, 2, 3}),
    [](const ::testing::TestParamInfo<First_Generated_Case>& info) { return info.param.name; });

// One pair at a time, a pattern is met once whatever its part; each list has tables of its own,
// and a list forgotten meets its patterns again.
TEST(SeenInParts, OnePairAtATimeByListAndForgotten) {
    Bit_Pattern bits(40, 4);
    // Row 1 is non-zero everywhere; rows 0 and 3 in column 0 only, row 2 in column 5 only.
    std::vector<std::vector<int> > rows(4, std::vector<int>(40, 0));
    rows[1].assign(40, 1);
    rows[0][0] = rows[3][0] = rows[2][5] = 1;
    for (unsigned r = 0; r < 4; ++r) bits.set_pattern(r, rows[r].begin());
    Seen_In_Parts tables(bits.words_per_row, 3, 2);
    EXPECT_FALSE(tables.pair_seen_else_keep(bits, 0, {1, 0}));
    EXPECT_TRUE(tables.pair_seen_else_keep(bits, 0, {2, 1}));  // the same union pattern
    EXPECT_FALSE(tables.pair_seen_else_keep(bits, 0, {2, 0}));
    EXPECT_FALSE(tables.pair_seen_else_keep(bits, 1, {1, 0}));
    tables.forget(0);
    EXPECT_FALSE(tables.pair_seen_else_keep(bits, 0, {2, 1}));
    EXPECT_TRUE(tables.pair_seen_else_keep(bits, 1, {3, 1}));
}

}  // namespace
