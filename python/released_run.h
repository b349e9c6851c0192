#pragma once

#include <pybind11/pybind11.h>

#include <functional>

#include "computation/computation.h"

// Runs work, which computes with `computation`, on a thread of its own while the calling thread
// waits with the GIL released, in slices of 100 ms. Between the slices it handles the signals
// Python has caught (Ctrl-C raises KeyboardInterrupt) and looks whether `cancel` (None or an
// object with is_set(), a threading.Event) is set; either cancels the computation. progress
// (None or a callable) receives stage, step, steps and rows of every column step, with the GIL
// held; what it raises cancels the computation. After the computing thread has ended, raises
// in this order: the interruption, the callback's exception, what work threw.
void run_released(Computation& computation, const pybind11::object& progress,
                  const pybind11::object& cancel, const std::function<void()>& work);
