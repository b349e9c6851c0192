#include "driver/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

Progress_Line::Progress_Line(FILE* line, std::ostream& console, bool shown, Clock now)
    : line_(line),
      target_console_(console),
      shown_at_all_(shown),
      now_(std::move(now)),
      buffer_(*this, console.rdbuf()),
      console_(&buffer_) {}

Progress_Line::~Progress_Line() {
    if (drawer_.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        stopping_.notify_all();
        drawer_.join();
    }
    erase();
}

void Progress_Line::follow(Computation& computation, std::chrono::milliseconds interval) {
    if (!shown_at_all_) return;
    count_ = computation.step_count();
    computation.on_progress([this](const Progress& p) { draw(p); });
    if (interval.count() > 0) drawer_ = std::thread([this, interval] { keep_drawing(interval); });
}

void Progress_Line::keep_drawing(std::chrono::milliseconds interval) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_.wait_for(lock, interval, [this] { return stopped_; })) {
        if (count_ && count_->running.load(std::memory_order_relaxed)) draw_locked();
    }
}

void Progress_Line::draw(const Progress& p) {
    if (!shown_at_all_) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!last_ || p.stage != last_->stage || p.step <= 1) stage_start_ = now_();
    last_ = p;
    draw_locked();
}

void Progress_Line::redraw() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (count_ && count_->running.load(std::memory_order_relaxed)) draw_locked();
}

namespace {

// ", D of N pairs tested" or ", D of N candidates decided" while a phase of the step runs.
std::string step_count_text(const Step_Count* count) {
    if (count == nullptr) return "";
    const Step_Count::Phase phase = count->phase.load(std::memory_order_acquire);
    if (phase == Step_Count::Phase::none) return "";
    const unsigned long long all = count->all.load(std::memory_order_relaxed);
    // Counted ahead of the work by a chunk at most, never beyond the phase's total.
    const unsigned long long done =
        std::min<unsigned long long>(count->done.load(std::memory_order_relaxed), all);
    char text[96];
    snprintf(text, sizeof text, ", %llu of %llu %s", done, all,
             phase == Step_Count::Phase::pairs_tested ? "pairs tested" : "candidates decided");
    return text;
}

}  // namespace

void Progress_Line::draw_locked() {
    if (!last_) return;
    const Progress& p = *last_;
    const long long seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now_() - stage_start_).count();
    // Console lines still in the stream's buffer go out first, so that the line follows them.
    target_console_.flush();
    char text[384];
    snprintf(text, sizeof text, "%s: column step %d of %d%s, %zu rows, %lld:%02lld:%02lld",
             p.stage.c_str(), p.step, p.steps, step_count_text(count_.get()).c_str(), p.rows,
             seconds / 3600, seconds / 60 % 60, seconds % 60);
    const std::size_t drawn = std::strlen(text);
    // A shorter line than the one shown is padded with blanks, which cover the rest of it.
    const std::size_t padding = shown_ > drawn ? shown_ - drawn : 0;
    fprintf(line_, "\r%s%*s", text, static_cast<int>(padding), "");
    fflush(line_);
    shown_ = drawn + padding;
}

void Progress_Line::erase() {
    const std::lock_guard<std::mutex> lock(mutex_);
    erase_locked();
}

void Progress_Line::erase_locked() {
    if (shown_ == 0) return;
    fprintf(line_, "\r%*s\r", static_cast<int>(shown_), "");
    fflush(line_);
    shown_ = 0;
}

// The line's lock is held while the characters go on, so that its own thread cannot draw it
// in the middle of a console line.
Progress_Line::Erasing_Buffer::int_type Progress_Line::Erasing_Buffer::overflow(int_type c) {
    const std::lock_guard<std::mutex> lock(owner_.mutex_);
    owner_.erase_locked();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return target_->sputc(traits_type::to_char_type(c));
}

std::streamsize Progress_Line::Erasing_Buffer::xsputn(const char* s, std::streamsize n) {
    const std::lock_guard<std::mutex> lock(owner_.mutex_);
    owner_.erase_locked();
    return target_->sputn(s, n);
}

int Progress_Line::Erasing_Buffer::sync() {
    const std::lock_guard<std::mutex> lock(owner_.mutex_);
    return target_->pubsync();
}

bool progress_line_wanted() {
    const char* setting = std::getenv("KESTRANE_PROGRESS");
    if (setting != nullptr && std::strcmp(setting, "0") == 0) return false;
    if (setting != nullptr && std::strcmp(setting, "1") == 0) return true;
    return isatty(STDERR_FILENO) == 1;
}
