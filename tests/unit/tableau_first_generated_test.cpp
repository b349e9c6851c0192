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
    unsigned threads;  // lists of 2^16 pairs and more are shared out over them
};

std::vector<unsigned> union_of(const Bit_Pattern& bits, combination pair) {
    std::vector<unsigned> united(bits.words_per_row);
    bits.unite(pair.row1, pair.row2, united.data());
    return united;
}

class First_Generated : public ::testing::TestWithParam<First_Generated_Case> {};

// The list keeps, in generation order, the first pair of each union pattern, as a set of the
// patterns seen finds them, whatever the number of threads.
TEST_P(First_Generated, KeepsTheFirstPairOfEachUnionPatternInOrder) {
    const First_Generated_Case& c = GetParam();
    std::mt19937 random(7);
    Bit_Pattern bits(c.columns, c.rows);
    for (unsigned r = 0; r < c.rows; ++r) {
        std::vector<int> row(static_cast<std::size_t>(c.columns));
        for (int& value : row) value = random() % c.zero_in == 0 ? 0 : 1;
        bits.set_pattern(r, row.begin());
    }
    Candidate_List list;
    list.use(Pair_Code::for_slots(c.rows));
    std::vector<combination> expected;
    std::set<std::vector<unsigned> > seen;
    for (std::size_t i = 0; i < c.pairs; ++i) {
        const combination pair{static_cast<unsigned>(random() % c.rows),
                               static_cast<unsigned>(random() % c.rows)};
        list.push_back(pair);
        if (seen.insert(union_of(bits, pair)).second) expected.push_back(pair);
    }
    Worker_Pool pool(c.threads);
    EXPECT_EQ(keep_first_generated(list, bits, pool), expected.size());
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list[i].row1, expected[i].row1) << i;
        EXPECT_EQ(list[i].row2, expected[i].row2) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, First_Generated,
    ::testing::Values(First_Generated_Case{"Empty", 40, 10, 0, 2, 1},
                      First_Generated_Case{"OneWordMostlyDuplicates", 20, 12, 3000, 3, 1},
                      // Some 800 rows give tens of thousands of patterns: the table grows.
                      First_Generated_Case{"ThreeWordsTableGrows", 70, 800, 60000, 2, 1},
                      First_Generated_Case{"FullLastWord", 64, 300, 20000, 4, 2},
                      // Shared out: each thread's part first, then the later parts' kept pairs
                      // against the first part's table.
                      First_Generated_Case{"TwoThreads", 70, 800, 200000, 2, 2},
                      First_Generated_Case{"ThreeThreadsMostlyDuplicates", 40, 60, 300000, 3, 3}),
    [](const ::testing::TestParamInfo<First_Generated_Case>& info) { return info.param.name; });

}  // namespace
