/*
 * Holds one computation's settings and shared counters. threads() and console() resolve the
 * defaults given at construction. progress() and begin_phase() reset the Step_Count that another
 * thread reads while the computing threads count into it.
 */
#include "computation/computation.h"

#include <streambuf>
#include <thread>

#include "computation/run_error.h"

namespace {

// A stream buffer that takes every character and keeps none: the console of a computation that
// has none.
class Discarding_Buffer : public std::streambuf {
   protected:
    // Answering eof with not_eof reports success even for a flush request, so the stream never
    // turns bad.
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

std::ostream& discarding_stream() {
    // These function-local statics are built once, on first use, and shared by every Computation
    // that has no console.
    static Discarding_Buffer buffer;
    static std::ostream stream(&buffer);
    return stream;
}

}  // namespace

Computation::Computation(unsigned threads, std::ostream* console)
    : threads_(threads), console_(console) {}

unsigned Computation::threads() const {
    if (threads_ != 0) return threads_;
    // hardware_concurrency may answer 0 when the count is unknown; one thread is used then.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

std::ostream& Computation::console() const {
    return console_ != nullptr ? *console_ : discarding_stream();
}

void Computation::stop_if_cancelled() const {
    if (cancelled())
        throw Run_Error(Failure::cancelled,
                        "\nThe computation was cancelled.\nProgramm prematurely finished.\n");
}

void Computation::progress(const Progress& p) const {
    stop_if_cancelled();
    begin_phase(Step_Count::Phase::none, 0);
    step_count_->running.store(true, std::memory_order_relaxed);
    if (progress_) progress_(p);
}

void Computation::begin_phase(Step_Count::Phase phase, std::uint64_t all) const noexcept {
    // The phase goes to none first, so a reader never pairs the old phase with the new totals. The
    // release store below publishes done and all to the acquire load of a reader such as
    // step_count_text.
    step_count_->phase.store(Step_Count::Phase::none, std::memory_order_relaxed);
    step_count_->done.store(0, std::memory_order_relaxed);
    step_count_->all.store(all, std::memory_order_relaxed);
    step_count_->phase.store(phase, std::memory_order_release);
}
