#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "computation/computation.h"
#include "driver/tableau_stages.h"
#include "engine/analysis.h"
#include "tasks/activity_task.h"
#include "tasks/task_modes.h"
#include "tests/support/random_rows.h"
#include "tests/support/records.h"

namespace {

TEST(ActivityTask, SplitsIntoChildrenThatEnforceOneColumnEachAndOneThatZeroesThemAll) {
    const Activity_Task parent{{1}, {4}, 2};
    const std::vector<Activity_Task> children = split_task(parent, {6, 0});
    const std::vector<Activity_Task> expected = {
        {{1}, {4, 6}, 1}, {{1, 6}, {0, 4}, 1}, {{0, 1, 6}, {4}, 1}};
    EXPECT_EQ(children, expected);
    EXPECT_EQ(split_task(Activity_Task{}, {}), std::vector<Activity_Task>{Activity_Task{}});
}

TEST(ActivityTask, SplitBeforeItIsComputedIntoTheTreeOfItsSplitsAndOverBudgetIntoOne) {
    const Activity_Task parent{{1}, {4}, 2};
    const std::vector<Activity_Task> tree = {
        {{1}, {0, 4, 6}, 0}, {{0, 1}, {4, 6}, 0}, {{1, 6}, {0, 4}, 0}, {{0, 1, 6}, {4}, 0}};
    EXPECT_EQ(split_tree(parent, {6, 0}), tree);
    EXPECT_EQ(task_children(parent, {6, 0}), tree);
    // Three columns: the leaves with fewer zero columns come first, in the splits' order.
    const std::vector<Activity_Task> deeper = {{{1}, {0, 3, 4, 6}, 0}, {{1, 3}, {0, 4, 6}, 0},
                                               {{0, 1}, {3, 4, 6}, 0}, {{1, 6}, {0, 3, 4}, 0},
                                               {{0, 1, 3}, {4, 6}, 0}, {{1, 3, 6}, {0, 4}, 0},
                                               {{0, 1, 6}, {3, 4}, 0}, {{0, 1, 3, 6}, {4}, 0}};
    EXPECT_EQ(split_tree(parent, {6, 0, 3}), deeper);
    const Activity_Task computed{{1}, {4}, 0};
    EXPECT_EQ(task_children(computed, {6, 0}), split_task(computed, {6, 0}));
    EXPECT_EQ(split_tree(computed, {}), std::vector<Activity_Task>{computed});
}

TEST(ActivityTask, TextRoundTripsAndRefusesMalformedTasks) {
    const Activity_Task task{{0, 3, 12}, {5}, 4};
    EXPECT_EQ(task_text(task), "Z=0,3,12;E=5;S=4");
    EXPECT_EQ(task_from_text(task_text(task)), task);
    EXPECT_EQ(task_from_text("Z=;E=;S=0"), Activity_Task{});
    for (const char* bad : {"", "Z=1;E=2", "Z=1;E=1;S=0", "Z=1,1;E=;S=0", "Z=1,;E=;S=0",
                            "Z=x;E=;S=0", "E=;Z=;S=0", "Z=;E=;S=0;", "Z=;E=;S=-1"}) {
        EXPECT_THROW(task_from_text(bad), std::invalid_argument) << bad;
    }
}

// A mode over the subsets, every one of whose non-zero columns is reversible, turned so that
// its first non-zero value is positive: such modes may come out of a task with either sign.
std::vector<int> canonical(std::vector<int> row, const std::vector<int>& irreversible) {
    bool free_sign = true;
    for (std::size_t k = 0; k < row.size(); ++k)
        if (row[k] != 0 && irreversible[k] != 0) free_sign = false;
    const auto first = std::find_if(row.begin(), row.end(), [](int x) { return x != 0; });
    if (free_sign && first != row.end() && *first < 0)
        for (int& x : row) x = -x;
    return row;
}

Rows canonical_rows(const Rows& rows, const std::vector<int>& irreversible) {
    Rows result;
    for (const auto& row : rows) result.push_back(canonical(row, irreversible));
    return result;
}

// The modes of the whole cone as the run finds them, over the columns of R.
Rows single_run_modes(const mat* R, const std::vector<int>& irreversible) {
    Computation computation(1);
    const Owned_Vector srev = make_vector(irreversible);
    const Reduced_Basis basis = reduced_convex_basis(R, srev.get(), computation);
    if (basis.vectors.rows() == 0) return {};
    Rows identity(R->columns, std::vector<int>(R->columns, 0));
    for (int k = 0; k < R->columns; ++k) identity[k][k] = 1;
    const Owned_Mat S = make_mat(identity);
    return rows_of(expanded_elementary_modes(basis.tableau, S.get(), computation));
}

struct Split_Run {
    Rows modes;              // the leaves' modes, leaf after leaf
    std::size_t leaves = 0;  // tasks that gave modes
    std::size_t splits = 0;  // tasks split on their budget
};

// Works through the tasks from the whole cone down, splitting each task that asks for it.
Split_Run split_run(const mat* R, const std::vector<int>& irreversible, unsigned depth,
                    unsigned width, const Task_Budget& budget, unsigned threads) {
    Computation computation(threads);
    const Owned_Vector srev = make_vector(irreversible);
    std::deque<Activity_Task> queue{Activity_Task{{}, {}, depth}};
    Split_Run run;
    while (!queue.empty()) {
        const Activity_Task task = queue.front();
        queue.pop_front();
        const Task_Outcome outcome = task_modes(R, srev.get(), task, budget, width, computation);
        if (outcome.split) {
            EXPECT_FALSE(outcome.split_columns.empty());
            run.splits += outcome.over_budget;
            for (auto& child : task_children(task, outcome.split_columns)) queue.push_back(child);
            continue;
        }
        ++run.leaves;
        const Rows leaf = rows_of(outcome.modes);
        for (const auto& row : leaf) {
            for (const unsigned z : task.zero) EXPECT_EQ(row[z], 0);
            for (const unsigned e : task.enforced) EXPECT_NE(row[e], 0);
        }
        // Each leaf is in the report's order: ascending supports, zero before non-zero.
        const auto support = [](const std::vector<int>& row) {
            std::vector<bool> s;
            for (const int x : row) s.push_back(x != 0);
            return s;
        };
        for (std::size_t i = 1; i < leaf.size(); ++i)
            EXPECT_LT(support(leaf[i - 1]), support(leaf[i]));
        run.modes.insert(run.modes.end(), leaf.begin(), leaf.end());
    }
    return run;
}

// The leaves of every split hold the single run's modes, each once (reversible ones up to sign).
// Returns the tasks split on their budget, and adds the splits into several leaves to `split`.
std::size_t expect_same_modes_when_split(const mat* R, const std::vector<int>& irreversible,
                                         std::size_t& split) {
    std::size_t over_budget = 0;
    const Rows whole = canonical_rows(single_run_modes(R, irreversible), irreversible);
    const std::multiset<std::vector<int>> expected(whole.begin(), whole.end());
    struct Setting {
        unsigned depth, width;
        Task_Budget budget;
        unsigned threads;
    };
    for (const Setting& s :
         {Setting{0, 1, {}, 1}, Setting{1, 1, {}, 1}, Setting{2, 2, {}, 2}, Setting{4, 1, {}, 1},
          Setting{0, 1, {3, 0}, 1}, Setting{1, 2, {1, 0}, 2}}) {
        const Split_Run run = split_run(R, irreversible, s.depth, s.width, s.budget, s.threads);
        const Rows found = canonical_rows(run.modes, irreversible);
        over_budget += run.splits;
        split += run.leaves > 1;
        EXPECT_EQ(std::multiset<std::vector<int>>(found.begin(), found.end()), expected)
            << "depth " << s.depth << ", width " << s.width << ", row budget " << s.budget.rows;
    }
    // Tasks may enforce any columns, irreversible ones too (their cones then treat them as
    // reversible): split on the first three columns whatever they are.
    std::vector<unsigned> first_columns;
    for (unsigned c = 0; c < std::min(3u, unsigned(R->columns)); ++c) first_columns.push_back(c);
    Computation computation(1);
    const Owned_Vector srev = make_vector(irreversible);
    Rows found;
    for (const Activity_Task& task : split_task(Activity_Task{}, first_columns)) {
        const Rows leaf = rows_of(task_modes(R, srev.get(), task, {}, 1, computation).modes);
        found.insert(found.end(), leaf.begin(), leaf.end());
    }
    found = canonical_rows(found, irreversible);
    EXPECT_EQ(std::multiset<std::vector<int>>(found.begin(), found.end()), expected)
        << "split on the first columns";
    return over_budget;
}

TEST(TaskModes, LeavesOfEverySplitHoldTheSingleRunsModesOnce_RandomSystems) {
    std::mt19937 random(29);
    std::size_t split = 0, over_budget = 0;
    for (int network = 0; network < 40; ++network) {
        const int metabolites = 2 + network % 4;
        const int columns = metabolites + 3 + network % 5;
        const Rows r = random_rows(random, metabolites, columns, 0.5, 3);
        std::vector<int> irreversible(columns);
        for (int& x : irreversible) x = std::bernoulli_distribution(0.6)(random) ? 1 : 0;
        const Owned_Mat R = make_mat(r);
        SCOPED_TRACE("random system " + std::to_string(network));
        over_budget += expect_same_modes_when_split(R.get(), irreversible, split);
    }
    // Most settings of most systems do split, some of them on their budget.
    EXPECT_GT(split, 100u);
    EXPECT_GT(over_budget, 20u);
}

TEST(TaskModes, LeavesOfEverySplitHoldTheSingleRunsModesOnce_ExampleNetworks) {
    for (const char* name : {"toy_central.dat", "branched.dat"}) {
        Computation computation(1);
        Analysis analysis(
            read_network_file(std::string(KESTRANE_TESTS_DIR) + "/../examples/" + name,
                              computation),
            computation);
        const Rows R = rows_of(analysis.reduced_system());
        const simple_vector* srev = analysis.subset_irreversibility();
        const std::vector<int> irreversible(srev->head, srev->head + srev->length);
        const Owned_Mat R_mat = make_mat(R);
        SCOPED_TRACE(name);
        std::size_t split = 0;
        expect_same_modes_when_split(R_mat.get(), irreversible, split);
        EXPECT_GE(split, 4u);
    }
}

}  // namespace
