#include "tasks/activity_task.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <stdexcept>

// Why the children of a split are disjoint and cover their parent. Let the parent's modes be the
// set M (modes zero on Z and non-zero on E) and take q1 ... qk outside Z and E. Every mode m of M
// either is zero in all of q1 ... qk, and then lies in the last child (Z + {q1 ... qk}, E), or has
// a first column qj among them where it is non-zero: it is zero in q1 ... q(j-1) and non-zero in
// qj, so it lies in the child (Z + {q1 ... q(j-1)}, E + {qj}) and in no other. Conversely every
// child only adds conditions to the parent's, so its modes are in M. Each mode of M thus lies in
// exactly one child: the run files of the leaves never share a mode and together hold all of
// them.
std::vector<Activity_Task> split_task(const Activity_Task& parent,
                                      const std::vector<unsigned>& columns) {
    std::vector<Activity_Task> children;
    Activity_Task zero_so_far = parent;
    zero_so_far.splits_left = parent.splits_left > 0 ? parent.splits_left - 1 : 0;
    for (const unsigned q : columns) {
        Activity_Task child = zero_so_far;
        child.enforced.insert(std::upper_bound(child.enforced.begin(), child.enforced.end(), q), q);
        children.push_back(std::move(child));
        zero_so_far.zero.insert(
            std::upper_bound(zero_so_far.zero.begin(), zero_so_far.zero.end(), q), q);
    }
    children.push_back(std::move(zero_so_far));
    return children;
}

std::vector<Activity_Task> split_tree(const Activity_Task& parent,
                                      const std::vector<unsigned>& columns) {
    Activity_Task root = parent;
    root.splits_left = 0;
    std::vector<Activity_Task> level{root};
    for (const unsigned q : columns) {
        std::vector<Activity_Task> next;
        for (const Activity_Task& task : level) {
            for (Activity_Task& child : split_task(task, {q})) next.push_back(std::move(child));
        }
        level = std::move(next);
    }
    // Each zero column takes a reaction set out of a task's tableaux, so the leaves with the
    // fewest zero columns are the largest: they come first, and the queue hands them out before
    // the small ones, so that no large task is the last to start.
    std::stable_sort(level.begin(), level.end(),
                     [](const Activity_Task& a, const Activity_Task& b) {
                         return a.zero.size() < b.zero.size();
                     });
    return level;
}

std::vector<Activity_Task> task_children(const Activity_Task& parent,
                                         const std::vector<unsigned>& columns) {
    return parent.splits_left > 0 ? split_tree(parent, columns) : split_task(parent, columns);
}

namespace {

void append_list(std::string& text, const std::vector<unsigned>& columns) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(columns[i]);
    }
}

// The numbers of "a,b,c" (none for an empty text), ascending without repeats.
std::vector<unsigned> list_from_text(const std::string& text, const std::string& whole) {
    std::vector<unsigned> columns;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(',', at), text.size());
        unsigned value = 0;
        const auto [ptr, error] = std::from_chars(text.data() + at, text.data() + end, value);
        if (error != std::errc() || ptr != text.data() + end) {
            throw std::invalid_argument("not a column number in task \"" + whole + "\"");
        }
        columns.push_back(value);
        at = end + 1;
        if (end + 1 == text.size())
            throw std::invalid_argument("a list ends with a comma in task \"" + whole + "\"");
    }
    std::sort(columns.begin(), columns.end());
    if (std::adjacent_find(columns.begin(), columns.end()) != columns.end()) {
        throw std::invalid_argument("a column is given twice in task \"" + whole + "\"");
    }
    return columns;
}

// The text after `key` up to the next ';' (or the end), starting at `at`, which moves past it.
std::string field(const std::string& text, std::size_t& at, const char* key) {
    const std::string prefix(key);
    if (text.compare(at, prefix.size(), prefix) != 0) {
        throw std::invalid_argument("task \"" + text + "\" is not of the form Z=...;E=...;S=...");
    }
    at += prefix.size();
    const std::size_t end = std::min(text.find(';', at), text.size());
    std::string value = text.substr(at, end - at);
    at = end == text.size() ? end : end + 1;
    return value;
}

}  // namespace

std::string task_text(const Activity_Task& task) {
    std::string text = "Z=";
    append_list(text, task.zero);
    text += ";E=";
    append_list(text, task.enforced);
    text += ";S=" + std::to_string(task.splits_left);
    return text;
}

Activity_Task task_from_text(const std::string& text) {
    Activity_Task task;
    std::size_t at = 0;
    task.zero = list_from_text(field(text, at, "Z="), text);
    task.enforced = list_from_text(field(text, at, "E="), text);
    const std::vector<unsigned> splits = list_from_text(field(text, at, "S="), text);
    if (splits.size() != 1 || at != text.size() || text.back() == ';') {
        throw std::invalid_argument("task \"" + text + "\" is not of the form Z=...;E=...;S=...");
    }
    task.splits_left = splits[0];
    std::vector<unsigned> both;
    std::set_intersection(task.zero.begin(), task.zero.end(), task.enforced.begin(),
                          task.enforced.end(), std::back_inserter(both));
    if (!both.empty()) {
        throw std::invalid_argument("column " + std::to_string(both[0]) +
                                    " is both zero and enforced in task \"" + text + "\"");
    }
    return task;
}
