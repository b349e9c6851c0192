#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>

#include "computation/computation.h"

// The one line on standard error that shows where a tableau stage stands while it runs: its
// stage, column step, the pairs or candidates of the step done out of all, rows and elapsed
// time, rewritten in place with "\r". It is erased before any console line goes out through
// console() and when it is destroyed, so that a terminal showing both streams keeps the console
// lines whole; while a stage runs, its own thread draws it again a few times a second, so that
// the counts and the time move within a long step.
class Progress_Line {
   public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // line: where the line is drawn (standard error); console: the stream the console lines go
    // to; shown: false for a line that never draws and leaves console() as console itself; now:
    // the wall clock (a test hands in its own).
    Progress_Line(
        FILE* line, std::ostream& console, bool shown,
        Clock now = [] { return std::chrono::steady_clock::now(); });
    Progress_Line(const Progress_Line&) = delete;
    Progress_Line& operator=(const Progress_Line&) = delete;
    ~Progress_Line();

    // Draws p over the line shown, if any; the elapsed time counts from p's stage's first step.
    void draw(const Progress& p);
    // Draws every column step of computation, whose console must be console(), with the counts
    // of its step; while a stage runs, the line is drawn again every `interval` (none: only
    // redraw() does).
    void follow(Computation& computation,
                std::chrono::milliseconds interval = std::chrono::milliseconds(250));
    // Draws the last step again with the counts and the time as they are now, if a stage of the
    // computation followed is running.
    void redraw();
    // Blanks the line shown and puts the cursor back at its start; nothing when none is shown.
    void erase();
    // The stream for the console lines: it erases the line before passing them on.
    std::ostream& console() { return shown_at_all_ ? console_ : target_console_; }

   private:
    // Passes every character on to the console stream's buffer, after erasing the line.
    class Erasing_Buffer : public std::streambuf {
       public:
        Erasing_Buffer(Progress_Line& owner, std::streambuf* target)
            : owner_(owner), target_(target) {}

       protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;

       private:
        Progress_Line& owner_;
        std::streambuf* target_;
    };

    void erase_locked();
    void draw_locked();
    // The thread that calls redraw() every interval until the line is destroyed.
    void keep_drawing(std::chrono::milliseconds interval);

    FILE* line_;
    std::ostream& target_console_;
    bool shown_at_all_;
    Clock now_;
    Erasing_Buffer buffer_;
    std::ostream console_;
    std::mutex mutex_;
    std::optional<Progress> last_;  // the last step drawn
    std::chrono::steady_clock::time_point stage_start_;
    std::size_t shown_ = 0;  // characters of the line on screen; 0 when none is shown
    std::shared_ptr<const Step_Count> count_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::thread drawer_;
};

// Whether the run draws a progress line: KESTRANE_PROGRESS=0 never, =1 always, otherwise (unset
// or any other value) when standard error is a terminal.
bool progress_line_wanted();
