#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

// Where a long stage stands: the column step being processed (1-based) of all its steps, and
// the rows its tableau holds.
struct Progress {
    std::string stage;  // "convex basis", "non-negative conservation relations", "elementary modes"
    int step = 0;
    int steps = 0;
    std::size_t rows = 0;
};

// How far the current column step of a tableau stage has come, in one of its two phases: the
// pairs of rows tested for a common zero pattern, then the candidates those tests found, each
// decided (made into a row or refused). The computing threads count; the progress line's own
// thread reads the counts while they change.
struct Step_Count {
    enum class Phase : int { none, pairs_tested, candidates_decided };
    std::atomic<Phase> phase{Phase::none};
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> all{0};
    // From a stage's first column step until it finishes or is cancelled.
    std::atomic<bool> running{false};
};

// The state that belongs to one computation and to nothing else: its thread count, where its
// console lines go, its cancel flag and its progress callback. Every stage reads them from the
// Computation it is handed, so that two computations in one process, one after the other or at
// once on two threads, cannot meet.
class Computation {
   public:
    // threads: how many threads the iterations, sorts and products use; 0 means every core.
    // console: the stream for the console lines (column steps, counters, "Found ..."); nullptr
    // discards them.
    explicit Computation(unsigned threads = 0, std::ostream* console = nullptr);
    Computation(const Computation&) = delete;
    Computation& operator=(const Computation&) = delete;

    // The thread count asked for, with 0 resolved to the number of cores.
    unsigned threads() const;
    // The console stream, or one that discards what it is given.
    std::ostream& console() const;
    bool has_console() const { return console_ != nullptr; }

    // Asks the computation to stop; safe from any thread and from a signal handler. The stages
    // check the flag at least once per column step and inside long candidate loops, and then
    // throw Run_Error(Failure::cancelled).
    void cancel() noexcept {
        cancelled_.store(true, std::memory_order_relaxed);
        step_count_->running.store(false, std::memory_order_relaxed);
    }
    bool cancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }
    // Throws Run_Error(Failure::cancelled) once cancel was called.
    void stop_if_cancelled() const;

    // The callback receives every column step of the tableau stages, on the computing thread;
    // what it throws ends the computation and reaches the caller.
    void on_progress(std::function<void(const Progress&)> callback) {
        progress_ = std::move(callback);
    }
    // Hands p to the callback, if there is one, after checking the cancel flag; the step's
    // count starts anew.
    void progress(const Progress& p) const;

    // The count of the step under way, for a reader on another thread; it outlives the
    // computation as long as the reader holds it.
    std::shared_ptr<const Step_Count> step_count() const { return step_count_; }
    // Starts a phase of the step with `all` pairs or candidates to go.
    void begin_phase(Step_Count::Phase phase, std::uint64_t all) const noexcept;
    // Counts `done` more pairs or candidates of the phase; safe from any thread.
    void count_done(std::uint64_t done) const noexcept {
        step_count_->done.fetch_add(done, std::memory_order_relaxed);
    }
    // The stage has made its last step.
    void stage_finished() const noexcept {
        step_count_->running.store(false, std::memory_order_relaxed);
    }

   private:
    unsigned threads_;
    std::ostream* console_;
    std::atomic<bool> cancelled_{false};
    std::function<void(const Progress&)> progress_;
    std::shared_ptr<Step_Count> step_count_ = std::make_shared<Step_Count>();
};
