#pragma once

#include <pybind11/numpy.h>

#include "matrix/records.h"
#include "matrix/wide_mat.h"

// The rows of a section as a new numpy array of rows x columns that owns its values: int32 when
// every value fits 32 bits, int64 when every value fits 64 bits, else an array of Python's
// integers (dtype object). A section without a record gives 0 x columns.
pybind11::array numpy_rows(const Wide_Mat& m, int columns);

// A record of the network's 32-bit values as a new int32 array.
pybind11::array numpy_rows(const mat* m);
