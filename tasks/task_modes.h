#pragma once

#include <cstddef>
#include <vector>

#include "computation/computation.h"
#include "matrix/records.h"
#include "matrix/wide_mat.h"
#include "tasks/activity_task.h"

// What a task may use before it stops and is split instead: the rows of its mode tableau at the
// start of a column step, and the peak memory of its process. 0 sets no limit.
struct Task_Budget {
    std::size_t rows = 0;
    std::size_t memory_kib = 0;
};

// The end of a task: its modes, or the columns to split it on.
struct Task_Outcome {
    bool split = false;
    // When split before it is computed: the columns its own order would process last, the last
    // one first, one for each split left. When split over its budget: the column whose step
    // took it over the budget, then those its order processes after it, in that order.
    std::vector<unsigned> split_columns;
    // Otherwise: its modes over every column of the reduced system, primitive, in the report's
    // order (tasks/support_order.h), in the narrowest width that holds them.
    Wide_Mat modes;
    bool over_budget = false;  // split because a budget was exceeded
};

// The elementary modes of the cone {v : R v = 0, v_k >= 0 where srev_k = 1} that are zero in the
// task's zero columns and non-zero in its enforced ones, each irreversible enforced column
// positive. A task with splits left returns its split columns instead (as many as it has splits
// left), one that exceeds the budget during its mode iteration `split_width` of them (none to
// split on: it runs to its end whatever the budget). Uses the computation's threads and console,
// and replaces its progress callback. Throws Run_Error as the run's stages do.
Task_Outcome task_modes(Wide_View R, const simple_vector* srev, const Activity_Task& task,
                        const Task_Budget& budget, unsigned split_width, Computation& computation);
