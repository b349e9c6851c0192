#include "python/released_run.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace py = pybind11;

namespace {

// The computing thread and what ends its wait. Joining cancels the computation first when it
// has not finished, so that no path out of run_released leaves the thread running.
class Computing_Thread {
   public:
    Computing_Thread(Computation& computation, const std::function<void()>& work)
        : computation_(computation) {
        thread_ = std::thread([this, &work] {
            try {
                work();
            } catch (...) {
                failure_ = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
            finished_signal_.notify_all();
        });
    }
    ~Computing_Thread() {
        if (thread_.joinable()) {
            computation_.cancel();
            join();
        }
    }

    // Waits up to the slice with the GIL released; true once the thread has finished.
    bool wait(std::chrono::milliseconds slice) {
        py::gil_scoped_release release;
        std::unique_lock<std::mutex> lock(mutex_);
        return finished_signal_.wait_for(lock, slice, [this] { return finished_; });
    }

    // Joins with the GIL released: the thread may be waiting for it in the progress callback.
    void join() {
        py::gil_scoped_release release;
        thread_.join();
    }

    std::exception_ptr failure() const { return failure_; }

   private:
    Computation& computation_;
    std::mutex mutex_;
    std::condition_variable finished_signal_;
    bool finished_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace

void run_released(Computation& computation, const py::object& progress, const py::object& cancel,
                  const std::function<void()>& work) {
    std::optional<py::error_already_set> callback_error;
    if (!progress.is_none()) {
        computation.on_progress([&](const Progress& p) {
            py::gil_scoped_acquire gil;
            if (callback_error) return;
            try {
                progress(p.stage, p.step, p.steps, p.rows);
            } catch (py::error_already_set& error) {
                callback_error.emplace(std::move(error));
                computation.cancel();
            }
        });
    }

    std::optional<py::error_already_set> interruption;
    {
        Computing_Thread thread(computation, work);
        while (!thread.wait(std::chrono::milliseconds(100))) {
            if (PyErr_CheckSignals() != 0) {
                interruption.emplace();
                computation.cancel();
                break;
            }
            if (!cancel.is_none() && cancel.attr("is_set")().cast<bool>()) computation.cancel();
        }
        thread.join();
        if (!interruption && !callback_error && thread.failure())
            std::rethrow_exception(thread.failure());
    }
    if (interruption) throw *interruption;
    if (callback_error) throw *callback_error;
}
