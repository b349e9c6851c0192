#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What became of one task, as its process writes it beside its run file and as a worker hands
// it back: a few lines of "key value", the failure's message last.
struct Task_Summary {
    enum class Status { finished, split, failed, crashed };
    Status status = Status::crashed;
    std::uint64_t modes = 0;        // finished: the rows of its run file
    std::size_t peak_kib = 0;       // the peak resident memory of its process
    double cpu_seconds = 0;         // the processor time of its process
    std::vector<unsigned> columns;  // split: the columns to split it on
    bool over_budget = false;       // split: because it exceeded its budget
    int exit_status = 0;            // failed: the status the single run ends with
    std::string message;            // failed: what the single run prints; crashed: how it ended
};

std::string summary_text(const Task_Summary& summary);
// nullopt for a text that is not a summary.
std::optional<Task_Summary> summary_from_text(const std::string& text);

// Written to a temporary file and renamed into place: a summary is there whole or not at all.
// false when it cannot be written.
bool write_task_summary(const std::string& path, const Task_Summary& summary);
std::optional<Task_Summary> read_task_summary(const std::string& path);
