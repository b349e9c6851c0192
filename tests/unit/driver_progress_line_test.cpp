#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>

#include "driver/progress_line.h"

namespace {

using namespace std::chrono_literals;

// The line and the console lines go into one file, in the order a terminal would show them.
class Screen {
   public:
    Screen() : file_(tmpfile()), buffer_(file_), console_(&buffer_) {}
    ~Screen() { fclose(file_); }
    FILE* file() { return file_; }
    std::ostream& console() { return console_; }
    std::string text() {
        fflush(file_);
        std::string content;
        rewind(file_);
        for (int c = fgetc(file_); c != EOF; c = fgetc(file_)) content += static_cast<char>(c);
        return content;
    }

   private:
    class File_Buffer : public std::streambuf {
       public:
        explicit File_Buffer(FILE* file) : file_(file) {}

       protected:
        int_type overflow(int_type c) override { return fputc(c, file_); }

       private:
        FILE* file_;
    };
    FILE* file_;
    File_Buffer buffer_;
    std::ostream console_;
};

// A clock that the test moves on by hand.
struct Fake_Clock {
    std::chrono::steady_clock::time_point now{};
    Progress_Line::Clock reader() {
        return [this] { return now; };
    }
};

TEST(ProgressLine, DrawsStepRowsAndTimeSinceTheStageBegan) {
    Screen screen;
    Fake_Clock clock;
    clock.now += 100s;
    const std::string first = "\rconvex basis: column step 1 of 3, 12 rows, 0:00:00";
    const std::string second = "\rconvex basis: column step 2 of 3, 140 rows, 1:02:05";
    // A new stage counts its time from its own first step; a line shorter than the one shown
    // covers the rest of it with blanks.
    const std::string third = "\rmodes: column step 1 of 2, 9 rows, 0:00:00" + std::string(9, ' ');
    {
        Progress_Line line(screen.file(), screen.console(), true, clock.reader());
        line.draw({"convex basis", 1, 3, 12});
        clock.now += 3725s;
        line.draw({"convex basis", 2, 3, 140});
        clock.now += 50s;
        line.draw({"modes", 1, 2, 9});
        EXPECT_EQ(screen.text(), first + second + third);
    }
    // Destroyed, it erases what it shows.
    EXPECT_EQ(screen.text(), first + second + third + "\r" + std::string(51, ' ') + "\r");
}

// A console line never lands on the progress line: the line is blanked before it, and drawn
// again only at the next step.
TEST(ProgressLine, ConsoleLinesEraseTheLineFirst) {
    Screen screen;
    Fake_Clock clock;
    Progress_Line line(screen.file(), screen.console(), true, clock.reader());
    line.console() << "before the stage\n";
    line.draw({"elementary modes", 1, 2, 7});
    line.console() << "Processing column " << 4 << std::endl;
    line.console() << "finished\n";
    line.erase();
    const std::string drawn = "\relementary modes: column step 1 of 2, 7 rows, 0:00:00";
    const std::string blank = "\r" + std::string(drawn.size() - 1, ' ') + "\r";
    EXPECT_EQ(screen.text(),
              "before the stage\n" + drawn + blank + "Processing column 4\nfinished\n");
}

// A line that is not shown draws nothing and hands out the console stream itself.
TEST(ProgressLine, LineNotShownLeavesTheConsoleAlone) {
    Screen screen;
    Progress_Line line(screen.file(), screen.console(), false);
    EXPECT_EQ(&line.console(), &screen.console());
    line.draw({"convex basis", 1, 1, 1});
    line.console() << "console\n";
    line.erase();
    EXPECT_EQ(screen.text(), "console\n");
}

// A computation followed by a line shown on the screen, drawn again only by hand.
class Followed_Computation : public ::testing::Test {
   protected:
    Followed_Computation() { line.follow(computation, 0ms); }
    Screen screen;
    Fake_Clock clock;
    Progress_Line line{screen.file(), screen.console(), true, clock.reader()};
    Computation computation{1, &line.console()};
};

// The callback of a computation followed by the line draws its column steps.
TEST_F(Followed_Computation, DrawsItsColumnSteps) {
    computation.progress({"non-negative conservation relations", 2, 5, 30});
    EXPECT_EQ(screen.text(),
              "\rnon-negative conservation relations: column step 2 of 5, 30 rows, 0:00:00");
}

// Within a step the line is drawn again with the counts of the phase under way and the time
// now, and no longer once the stage has finished or the computation was cancelled.
TEST_F(Followed_Computation, RedrawsTheCountsOfTheStepWhileTheStageRuns) {
    computation.progress({"elementary modes", 3, 9, 120});
    computation.begin_phase(Step_Count::Phase::pairs_tested, 500);
    computation.count_done(200);
    clock.now += 7s;
    line.redraw();
    computation.begin_phase(Step_Count::Phase::candidates_decided, 40);
    computation.count_done(40);
    computation.count_done(4096);  // a chunk counted ahead of its work shows no more than all
    clock.now += 61s;
    line.redraw();
    const std::string drawn =
        "\relementary modes: column step 3 of 9, 120 rows, 0:00:00"
        "\relementary modes: column step 3 of 9, 200 of 500 pairs tested, 120 rows, 0:00:07"
        "\relementary modes: column step 3 of 9, 40 of 40 candidates decided, 120 rows, 0:01:08";
    EXPECT_EQ(screen.text(), drawn);
    computation.stage_finished();
    line.redraw();
    computation.progress({"elementary modes", 4, 9, 130});
    computation.cancel();
    line.redraw();
    EXPECT_EQ(screen.text(), drawn + "\relementary modes: column step 4 of 9, 130 rows, 0:01:08" +
                                 std::string(29, ' '));
}

// Left to its own thread, the line moves on within a step.
TEST(ProgressLine, ItsThreadDrawsTheStepAgain) {
    Screen screen;
    std::atomic<int> readings{0};  // each drawing reads the clock once
    const auto clock = [&readings] {
        ++readings;
        return std::chrono::steady_clock::time_point{};
    };
    {
        Progress_Line line(screen.file(), screen.console(), true, clock);
        Computation computation(1, &line.console());
        line.follow(computation, 1ms);
        computation.progress({"convex basis", 1, 2, 5});
        computation.begin_phase(Step_Count::Phase::pairs_tested, 10);
        computation.count_done(3);
        const int drawn_by_the_step = readings;
        // A minute at most, so that a thread that never draws fails the test instead of
        // hanging it.
        for (int waited = 0; readings < drawn_by_the_step + 2 && waited < 60000; ++waited) {
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_GE(readings, drawn_by_the_step + 2);
    }
    EXPECT_NE(
        screen.text().find("\rconvex basis: column step 1 of 2, 3 of 10 pairs tested, 5 rows"),
        std::string::npos);
}

struct Progress_Setting {
    const char* value;  // nullptr: unset
    int wanted;         // -1: as standard error is a terminal
};

class Progress_Line_Setting : public ::testing::TestWithParam<Progress_Setting> {};

TEST_P(Progress_Line_Setting, FollowsTheEnvironmentThenTheTerminal) {
    const Progress_Setting setting = GetParam();
    if (setting.value == nullptr) {
        unsetenv("KESTRANE_PROGRESS");
    } else {
        setenv("KESTRANE_PROGRESS", setting.value, 1);
    }
    const bool terminal = isatty(STDERR_FILENO) == 1;
    EXPECT_EQ(progress_line_wanted(), setting.wanted < 0 ? terminal : setting.wanted == 1);
    unsetenv("KESTRANE_PROGRESS");
}

INSTANTIATE_TEST_SUITE_P(ProgressLine, Progress_Line_Setting,
                         ::testing::Values(Progress_Setting{"0", 0}, Progress_Setting{"1", 1},
                                           Progress_Setting{nullptr, -1}, Progress_Setting{"", -1},
                                           Progress_Setting{"yes", -1}),
                         [](const ::testing::TestParamInfo<Progress_Setting>& info) {
                             const char* value = info.param.value;
                             if (value == nullptr) return std::string("Unset");
                             if (*value == '\0') return std::string("Empty");
                             return std::string("Set_") + value;
                         });

}  // namespace
