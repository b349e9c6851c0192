#include "tasks/task_modes.h"

#include <sys/resource.h>

#include <algorithm>
#include <numeric>
#include <variant>

#include "driver/escalation.h"
#include "driver/tableau_stages.h"
#include "matrix/allocation.h"
#include "matrix/owned_records.h"
#include "tableau/kernel_tableau.h"
#include "tasks/elementary_support.h"
#include "tasks/support_order.h"

// How a task finds its modes, and why they are the right ones.
//
// Zero columns: a mode of the network that is zero in the columns Z is a mode of the network
// without them, and a mode of that smaller network, extended by zeros, is a mode of the whole
// (a support strictly inside it would also avoid Z). The task's tableaux are built without Z.
//
// Enforced columns E: the task's cone treats them as reversible (irreversible ones are
// oriented afterwards) and its mode iteration processes every other reversible column in its
// own order, then stops before the columns of E, as a full run whose last steps they were would
// stand before those steps. A column step only adds rows that are zero in its column and deletes
// rows (condition seven); so every mode of the full run that is non-zero in all of E was already
// a row before E's steps, and the rows non-zero in all of E are those modes together with rows
// that E's steps would have deleted as not elementary. The latter are recognised directly: a
// kernel vector is elementary exactly when the kernel vectors zero outside its support form a
// line, that is when R's columns of its support have rank one less than their number
// (tasks/elementary_support.h). What is left are the elementary vectors of the relaxed cone that
// are non-zero in E; a mode of the network is such a vector that is non-negative in its
// irreversible columns, so each row is turned positive in the first irreversible column of E
// where it may be (a reversible row of the relaxed cone), and dropped where it is then negative
// in one of them.

namespace {

struct Over_Budget {};

// Clears the computation's progress callback when the task ends, however it ends.
class Budget_Watch {
   public:
    explicit Budget_Watch(Computation& computation) : computation_(computation) {}
    ~Budget_Watch() { computation_.on_progress(nullptr); }
    Budget_Watch(const Budget_Watch&) = delete;
    Budget_Watch& operator=(const Budget_Watch&) = delete;

   private:
    Computation& computation_;
};

// The columns of the task's tableaux in R's numbering, and its enforced columns in theirs.
struct Task_Columns {
    std::vector<unsigned> kept;                   // R's columns that are not zero, ascending
    std::vector<unsigned> enforced;               // task columns that are enforced
    std::vector<unsigned> irreversible_enforced;  // of those, the irreversible ones of R
};

Task_Columns task_columns(unsigned columns, const simple_vector* srev, const Activity_Task& task) {
    Task_Columns result;
    for (unsigned c = 0; c < columns; ++c) {
        if (std::binary_search(task.zero.begin(), task.zero.end(), c)) continue;
        const unsigned index = static_cast<unsigned>(result.kept.size());
        if (std::binary_search(task.enforced.begin(), task.enforced.end(), c)) {
            result.enforced.push_back(index);
            if (srev->head[c] > 0) result.irreversible_enforced.push_back(index);
        }
        result.kept.push_back(c);
    }
    return result;
}

template <typename T>
Owned_Basic_Mat<T> columns_of(const basic_mat<T>* m, const std::vector<unsigned>& kept) {
    Owned_Basic_Mat<T> result(
        new_result_mat<T>(m->rows, static_cast<int>(kept.size()), "task system"));
    for (int i = 0; i < m->rows; ++i) {
        for (std::size_t j = 0; j < kept.size(); ++j) result->head[i][j] = m->head[i][kept[j]];
    }
    return result;
}

// The subsets' irreversibility in the task: enforced columns are reversible there.
Owned_Vector task_reversibility(const simple_vector* srev, const Task_Columns& columns) {
    Owned_Vector result(
        new_vector(static_cast<int>(columns.kept.size()), "task srev", "task srev->head"));
    for (std::size_t t = 0; t < columns.kept.size(); ++t)
        result->head[t] = srev->head[columns.kept[t]];
    for (const unsigned t : columns.enforced) result->head[t] = 0;
    return result;
}

std::size_t peak_memory_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss);
}

// A split on up to `width` columns (at least one) of `order`, starting at `first`.
Task_Outcome split_outcome(const std::vector<unsigned>& order, std::size_t first, unsigned width,
                           bool over_budget) {
    Task_Outcome outcome;
    outcome.split = true;
    outcome.over_budget = over_budget;
    const std::size_t k = std::min<std::size_t>(std::max(width, 1u), order.size() - first);
    const auto from = order.begin() + static_cast<std::ptrdiff_t>(first);
    outcome.split_columns.assign(from, from + static_cast<std::ptrdiff_t>(k));
    return outcome;
}

// Where the split of a task over its budget starts in `order` (last processed first), found
// over budget at the start of column step `step` (from 1): at the column whose step took it over.
// The child that enforces that column skips exactly that step and shares the task's tableaux
// before it, which were within the budget; enforcing a column processed later would leave the
// child the very steps that took the task over its budget, to be computed and exceeded again.
// Found over budget before any step, the split starts at the first column processed.
std::size_t first_split_column(std::size_t columns, int step) {
    const std::size_t done = step > 1 ? static_cast<std::size_t>(step - 1) : 1;
    return columns - std::min(done, columns);
}

Wide_Mat no_modes(unsigned columns) {
    return Wide_Mat(
        Owned_Basic_Mat<int>(new_result_mat<int>(0, static_cast<int>(columns), "task modes")));
}

// The rows of mode tableau t that are modes of the task (see above), over R's columns, in the
// report's order.
template <typename T>
Wide_Mat enforced_modes(Kernel_Tableau<T>& t, const Task_Columns& columns, Wide_View R_task,
                        unsigned all_columns) {
    Elementary_Support elementary(R_task);
    std::vector<unsigned> kept_rows;
    std::vector<unsigned> support;
    for (unsigned r = 0; r < t.rows; ++r) {
        T* row = t.coefficients.data() + std::size_t(r) * t.stride;
        const bool active = std::all_of(columns.enforced.begin(), columns.enforced.end(),
                                        [&](unsigned c) { return row[c] != 0; });
        if (!active) continue;
        if (!columns.irreversible_enforced.empty() && row[columns.irreversible_enforced[0]] < 0 &&
            t.reversible_rows[r]) {
            for (unsigned k = 0; k < t.reactions; ++k) row[k] = -row[k];
        }
        const bool positive =
            std::all_of(columns.irreversible_enforced.begin(), columns.irreversible_enforced.end(),
                        [&](unsigned c) { return row[c] > 0; });
        if (!positive) continue;
        if (!columns.enforced.empty()) {
            support.clear();
            for (unsigned k = 0; k < t.reactions; ++k) {
                if (row[k] != 0) support.push_back(k);
            }
            if (!elementary.is_elementary(support)) continue;
        }
        kept_rows.push_back(r);
    }
    Owned_Basic_Mat<T> modes(new_result_mat<T>(static_cast<int>(kept_rows.size()),
                                               static_cast<int>(all_columns), "task modes"));
    for (std::size_t i = 0; i < kept_rows.size(); ++i) {
        const T* row = t.coefficients.data() + std::size_t(kept_rows[i]) * t.stride;
        for (std::size_t k = 0; k < columns.kept.size(); ++k)
            modes->head[i][columns.kept[k]] = row[k];
    }
    // The report's order of the rows.
    const unsigned words = support_words(all_columns);
    std::vector<unsigned> patterns(kept_rows.size() * words);
    for (std::size_t i = 0; i < kept_rows.size(); ++i) {
        fill_support(modes->head[i], all_columns, patterns.data() + i * words);
    }
    std::vector<unsigned> order(kept_rows.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
        return pattern_words_less(patterns.data() + std::size_t(a) * words,
                                  patterns.data() + std::size_t(b) * words, words);
    });
    std::vector<T*> sorted(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = modes->head[order[i]];
    std::copy(sorted.begin(), sorted.end(), modes->head);
    return narrowest(std::move(modes));
}

}  // namespace

Task_Outcome task_modes(Wide_View R, const simple_vector* srev, const Activity_Task& task,
                        const Task_Budget& budget, unsigned split_width, Computation& computation) {
    const unsigned all_columns = static_cast<unsigned>(R.columns());
    const Task_Columns columns = task_columns(all_columns, srev, task);
    Task_Outcome outcome;
    if (columns.kept.empty()) {
        outcome.modes = no_modes(all_columns);
        return outcome;
    }
    const Wide_Mat R_task =
        R.visit([&](const auto* m) { return Wide_Mat(columns_of(m, columns.kept)); });
    const Owned_Vector srev_task = task_reversibility(srev, columns);
    Reduced_Basis basis = reduced_convex_basis(R_task, srev_task.get(), computation);
    if (basis.vectors.rows() == 0) {
        outcome.modes = no_modes(all_columns);
        return outcome;
    }
    basis.vectors = Wide_Mat();

    std::vector<unsigned> order;  // the task's column order in R's numbering, last processed first
    int exceeded_at = 0;          // the column step at whose start a budget was exceeded
    const Budget_Watch watch(computation);
    computation.on_progress([&](const Progress& p) {
        if (p.stage != "elementary modes" || order.empty()) return;
        if ((budget.rows > 0 && p.rows > budget.rows) ||
            (budget.memory_kib > 0 && peak_memory_kib() > budget.memory_kib)) {
            exceeded_at = p.step;
            throw Over_Budget{};
        }
    });
    try {
        return std::visit(
            [&](const auto& basis_tableau) {
                const char* stage = "the elementary modes";
                return with_escalation(
                    computation.console(), stage, basis.tableau.index(), [&](auto width) {
                        using T = typename decltype(width)::type;
                        Kernel_Tableau<T> modes(*basis_tableau);
                        modes.attach(computation, "elementary modes");
                        order.clear();
                        for (const unsigned c : modes.column_order(columns.enforced)) {
                            order.push_back(columns.kept[c]);
                        }
                        if (task.splits_left > 0 && !order.empty()) {
                            return split_outcome(order, 0, task.splits_left, false);
                        }
                        modes.elementary_modes(true, true, columns.enforced);
                        Task_Outcome result;
                        result.modes = enforced_modes(modes, columns, R_task, all_columns);
                        return result;
                    });
            },
            basis.tableau);
    } catch (const Over_Budget&) {
        return split_outcome(order, first_split_column(order.size(), exceeded_at), split_width,
                             true);
    }
}
