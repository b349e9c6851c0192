#pragma once

#include <cstddef>

#include "tableau/bit_pattern.h"
#include "tableau/candidate_list.h"
#include "tableau/worker_pool.h"

// Of the candidates of `list` whose two rows have one union pattern, keeps the one that comes
// first in the list and drops the others; the kept candidates stay in their order, at the front
// of the list, which is truncated to them. Returns how many it kept.
//
// The list holds its pairs in the order they were generated, which the threads keep (the
// generation's lists end exactly as with one thread), so the candidate kept for each pattern is
// the first generated: a rule that depends neither on the number of threads nor on any sort.
// Hash tables of the kept candidates' positions, keyed by their union patterns, find the
// duplicates in one pass over the list, the threads of `pool` each taking a part of it first;
// a table takes a few bytes per kept candidate, not per pair.
std::size_t keep_first_generated(Candidate_List& list, const Bit_Pattern& bits, Worker_Pool& pool);
