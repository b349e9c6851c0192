#pragma once

#include <iostream>

#include "matrix/owned_records.h"
#include "matrix/records.h"

// The non-zero rows of m, each divided by the greatest common divisor of its entries, as a new
// record owned by the caller; when every row is zero, a copy of m, and "there is no
// simplification ..." on the console. With `branch`, it receives the branch flags of the rows of
// m (1 = row kept), which are also written to the console ("Branches ...").
template <typename T>
basic_mat<T>* simplify(const basic_mat<T>* m, std::ostream& console = std::cout,
                       Owned_Vector* branch = nullptr);

// Negates, in place, every row that has a negative entry and no positive one.
template <typename T>
void switch_if_all_rows_are_minus_into_plus(basic_mat<T>* m);
