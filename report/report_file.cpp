#include "report/report_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "computation/message.h"
#include "computation/run_error.h"
#include "report/replacement_file.h"
#include "report/signal_handling.h"

namespace {

// A report written through a temporary file. Plain character arrays and a flag, so that the
// signal handler may read them.
struct Pending_Report {
    const char* temporary_path = nullptr;
    const char* report_path = nullptr;
    // Where an interrupted run leaves its sections: the report's name, or, when a report was
    // there before the run, REPORT.partial beside it, so that a whole report is never replaced
    // by part of one.
    const char* interrupted_path = nullptr;
    FILE* temporary_stream = nullptr;  // open until the report is closed
    volatile sig_atomic_t pending = 0;
};

// The reports of the computations in this process that are still being written: one for the
// command line, one per report a library caller writes at a time.
std::array<Pending_Report, 64> reports;
std::mutex reports_mutex;
bool signals_left_alone = false;
std::atomic<void (*)()> action_before_stopping{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free, "read by the signal handler");

void write_text(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = write(STDOUT_FILENO, text, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

// Keeps every report as far as it was flushed, then lets the signal end the program. An
// interruption (SIGINT, SIGTERM) says on the console where the finished sections are and ends
// with the shell's status for the signal; SIGHUP and SIGABRT end the program by the signal
// itself. Only async-signal-safe calls: rename, write, _exit.
void on_stopping_signal(int signal_number) {
    if (void (*action)() = action_before_stopping.load()) action();
    const bool interrupted = signal_number == SIGINT || signal_number == SIGTERM;
    bool kept = false;
    for (Pending_Report& report : reports) {
        if (!report.pending) continue;
        const char* target = interrupted ? report.interrupted_path : report.report_path;
        rename(report.temporary_path, target);
        report.pending = 0;
        if (!interrupted) continue;
        write_text("\nThe run was interrupted: the sections finished so far are in ");
        write_text(target);
        write_text(".\n");
        kept = true;
    }
    if (kept) _exit(128 + signal_number);
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

[[noreturn]] void report_incomplete(const char* name) {
    throw Run_Error(Failure::system,
                    formatted("\nThe report file %s could not be written completely.\nProgramm "
                              "prematurely finished.\n",
                              name));
}

// The temporary file, closed, replaces the report; if it cannot, it is removed. Returns whether
// the report was replaced. Called with the reports locked.
bool replace(Pending_Report& report) {
    const sigset_t previous = block_signals(report_stopping_signals);
    if (report.temporary_stream != nullptr) fclose(report.temporary_stream);
    report.temporary_stream = nullptr;
    const bool replaced = rename(report.temporary_path, report.report_path) == 0;
    if (!replaced) unlink(report.temporary_path);
    report.pending = 0;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    delete[] report.temporary_path;
    delete[] report.report_path;
    delete[] report.interrupted_path;
    report.temporary_path = nullptr;
    report.report_path = nullptr;
    report.interrupted_path = nullptr;
    return replaced;
}

// Run at the end of the program, whatever its status: the reports not settled yet replace
// theirs. If one cannot, the program ends with status 1.
void replace_reports() {
    const std::lock_guard<std::mutex> lock(reports_mutex);
    for (Pending_Report& report : reports) {
        if (!report.pending) continue;
        std::string name = report.report_path;
        if (replace(report)) continue;
        // Inside exit(), so the status is set with _exit.
        fflush(stdout);
        printf(
            "\nThe report file %s could not be written completely.\nProgramm prematurely "
            "finished.\n",
            name.c_str());
        fflush(stdout);
        _exit(1);
    }
}

char* copy_of(const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

Pending_Report* pending_report_named(const char* name) {
    for (Pending_Report& report : reports)
        if (report.pending && std::strcmp(name, report.report_path) == 0) return &report;
    return nullptr;
}

}  // namespace

void before_stopping_signal(void (*action)()) { action_before_stopping.store(action); }

void leave_stopping_signals_alone() { signals_left_alone = true; }

FILE* open_report_file(const char* name) {
    const std::lock_guard<std::mutex> lock(reports_mutex);
    // No signal may come between the making of the temporary file and its registration.
    const sigset_t previous = block_signals(report_stopping_signals);
    struct stat existing {};
    const bool report_existed = stat(name, &existing) == 0;
    std::string path;
    FILE* stream = open_replacement_file(name, path);
    if (stream != nullptr && !path.empty()) {
        Pending_Report* free_slot = nullptr;
        for (Pending_Report& report : reports)
            if (!report.pending && report.temporary_path == nullptr) free_slot = &report;
        if (free_slot == nullptr) {
            // More reports at once than this process keeps track of: written directly.
            fclose(stream);
            unlink(path.c_str());
            stream = fopen(name, "w");
        } else {
            free_slot->temporary_path = copy_of(path);
            free_slot->report_path = copy_of(name);
            free_slot->interrupted_path =
                copy_of(report_existed ? std::string(name) + ".partial" : std::string(name));
            free_slot->temporary_stream = stream;
            free_slot->pending = 1;
            static const bool registered = [] {
                if (!signals_left_alone) catch_signals(report_stopping_signals, on_stopping_signal);
                return atexit(replace_reports) == 0;
            }();
            (void)registered;
        }
    }
    const int error = errno;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return stream;
}

const char* report_file_in_use(const char* name) {
    const std::lock_guard<std::mutex> lock(reports_mutex);
    const Pending_Report* report = pending_report_named(name);
    return report != nullptr ? report->temporary_path : name;
}

void settle_report_file(const char* name) {
    const std::lock_guard<std::mutex> lock(reports_mutex);
    Pending_Report* report = pending_report_named(name);
    if (report != nullptr && !replace(*report)) report_incomplete(name);
}

void flush_report_or_stop(FILE* file, const char* name) {
    // The stream buffers the report, so a full disk often shows only when it is flushed; the
    // error flag also keeps every earlier failed write.
    if (fflush(file) != 0 || ferror(file)) report_incomplete(name);
}

void close_report_or_stop(FILE* file, const char* name) {
    bool failed = fflush(file) != 0;
    if (ferror(file)) failed = true;
    {
        const std::lock_guard<std::mutex> lock(reports_mutex);
        for (Pending_Report& report : reports)
            if (report.temporary_stream == file) report.temporary_stream = nullptr;
    }
    if (fclose(file) != 0) failed = true;
    if (failed) report_incomplete(name);
}
