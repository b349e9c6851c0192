#include "driver/progress_line.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

Progress_Line::Progress_Line(FILE* line, std::ostream& console, bool shown, Clock now)
    : line_(line),
      target_console_(console),
      shown_at_all_(shown),
      now_(std::move(now)),
      buffer_(*this, console.rdbuf()),
      console_(&buffer_) {}

Progress_Line::~Progress_Line() { erase(); }

void Progress_Line::follow(Computation& computation) {
    if (shown_at_all_) computation.on_progress([this](const Progress& p) { draw(p); });
}

void Progress_Line::draw(const Progress& p) {
    if (!shown_at_all_) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto now = now_();
    if (p.stage != stage_ || p.step <= 1) {
        stage_ = p.stage;
        stage_start_ = now;
    }
    const long long seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now - stage_start_).count();
    // Console lines still in the stream's buffer go out first, so that the line follows them.
    target_console_.flush();
    char text[256];
    snprintf(text, sizeof text, "%s: column step %d of %d, %zu rows, %lld:%02lld:%02lld",
             p.stage.c_str(), p.step, p.steps, p.rows, seconds / 3600, seconds / 60 % 60,
             seconds % 60);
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

Progress_Line::Erasing_Buffer::int_type Progress_Line::Erasing_Buffer::overflow(int_type c) {
    owner_.erase();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return target_->sputc(traits_type::to_char_type(c));
}

std::streamsize Progress_Line::Erasing_Buffer::xsputn(const char* s, std::streamsize n) {
    owner_.erase();
    return target_->sputn(s, n);
}

int Progress_Line::Erasing_Buffer::sync() { return target_->pubsync(); }

bool progress_line_wanted() {
    const char* setting = std::getenv("KESTRANE_PROGRESS");
    if (setting != nullptr && std::strcmp(setting, "0") == 0) return false;
    if (setting != nullptr && std::strcmp(setting, "1") == 0) return true;
    return isatty(STDERR_FILENO) == 1;
}
