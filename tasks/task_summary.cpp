/*
 * Stores a task's summary as a small text file and reads it back. summary_text writes one key and
 * value per line in a fixed order, then the split columns on one line, then a line holding
 * message, then the message verbatim to the end. summary_from_text checks each key in that same
 * order and rejects any mismatch. write_task_summary writes a .part file and renames it, so
 * read_task_summary finds either no file or a complete one.
 */
#include "tasks/task_summary.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

const char* status_name(Task_Summary::Status status) {
    switch (status) {
        case Task_Summary::Status::finished:
            return "finished";
        case Task_Summary::Status::split:
            return "split";
        case Task_Summary::Status::failed:
            return "failed";
        case Task_Summary::Status::crashed:
            break;
    }
    // A status value outside the four named ones is written as crashed.
    return "crashed";
}

}  // namespace

std::string summary_text(const Task_Summary& summary) {
    std::ostringstream out;
    out << "status " << status_name(summary.status) << "\nmodes " << summary.modes << "\npeak_kib "
        << summary.peak_kib << "\ncpu_seconds " << summary.cpu_seconds << "\nover_budget "
        << summary.over_budget << "\nexit_status " << summary.exit_status << "\ncolumns";
    for (const unsigned c : summary.columns) out << ' ' << c;
    out << "\nmessage\n" << summary.message;
    return out.str();
}

std::optional<Task_Summary> summary_from_text(const std::string& text) {
    std::istringstream in(text);
    Task_Summary summary;
    std::string key, status, line;
    if (!(in >> key >> status) || key != "status") return std::nullopt;
    bool known = false;
    for (const auto s : {Task_Summary::Status::finished, Task_Summary::Status::split,
                         Task_Summary::Status::failed, Task_Summary::Status::crashed}) {
        if (status == status_name(s)) {
            summary.status = s;
            known = true;
        }
    }
    if (!known) return std::nullopt;
    if (!(in >> key >> summary.modes) || key != "modes") return std::nullopt;
    if (!(in >> key >> summary.peak_kib) || key != "peak_kib") return std::nullopt;
    if (!(in >> key >> summary.cpu_seconds) || key != "cpu_seconds") return std::nullopt;
    if (!(in >> key >> summary.over_budget) || key != "over_budget") return std::nullopt;
    if (!(in >> key >> summary.exit_status) || key != "exit_status") return std::nullopt;
    // getline takes the rest of the columns line, which is empty when there are no columns, and
    // consumes its newline so the next line read is the message key.
    if (!(in >> key) || key != "columns" || !std::getline(in, line)) return std::nullopt;
    std::istringstream columns(line);
    for (unsigned c; columns >> c;) summary.columns.push_back(c);
    if (!std::getline(in, line) || line != "message") return std::nullopt;
    // The message keeps its own line breaks, since it runs to the end of the text.
    summary.message.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return summary;
}

bool write_task_summary(const std::string& path, const Task_Summary& summary) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << summary_text(summary);
        if (!out.flush()) return false;
    }
    // rename replaces an existing summary at path in one step on POSIX.
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::optional<Task_Summary> read_task_summary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return summary_from_text(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}
