#pragma once

#include <string>
#include <vector>

// A sub-problem of the elementary modes by reaction activity, over the columns of the reduced
// system (its enzyme subsets, which every run finds in the same order): the modes that are zero
// in every column of `zero` and non-zero in every column of `enforced`.
struct Activity_Task {
    std::vector<unsigned> zero;      // ascending
    std::vector<unsigned> enforced;  // ascending
    // Splits still to be made before the task is computed (the split depth asked for, less the
    // splits above it).
    unsigned splits_left = 0;

    bool operator==(const Activity_Task&) const = default;
};

// The children of `parent` split on the columns q1 ... qk (neither zero nor enforced in it):
// (Z + {q1 ... q(j-1)}, E + {qj}) for j = 1 ... k, then (Z + {q1 ... qk}, E). Their mode sets
// are disjoint and together make the parent's. Each child has one split fewer left.
std::vector<Activity_Task> split_task(const Activity_Task& parent,
                                      const std::vector<unsigned>& columns);

// The 2^k leaves of splitting `parent` on q1, then each child on q2, and so on to qk: the
// tasks that are zero or enforced in each of q1 ... qk, every choice once, none with splits
// left; those with fewer zero columns first, in the order of the splits where they tie.
std::vector<Activity_Task> split_tree(const Activity_Task& parent,
                                      const std::vector<unsigned>& columns);

// The tasks that replace `parent` split on `columns`: a task with splits left (split before it
// is computed) by the tree of its splits, made at once so that no task is started only to find
// its next split column; a task over its budget by one split on all of them.
std::vector<Activity_Task> task_children(const Activity_Task& parent,
                                         const std::vector<unsigned>& columns);

// The task as one word of text, "Z=1,4;E=2;S=0" (a list may be empty: "Z=;E=;S=0"), and back.
// Reading throws std::invalid_argument with the reason for anything else, for a column given
// twice and for a column both zero and enforced.
std::string task_text(const Activity_Task& task);
Activity_Task task_from_text(const std::string& text);
