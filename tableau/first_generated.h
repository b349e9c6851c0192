#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tableau/bit_pattern.h"
#include "tableau/candidate_list.h"
#include "tableau/worker_pool.h"

// The union patterns met so far in a stream of candidate pairs, in an open-addressing table at
// most three quarters full, so that a duplicate is told from a new pattern by one look at the
// table where it can. A pattern of at most two words is the slot itself (never 0: every union
// pattern has a bit set). A wider one is kept in a list of its own, in the order met, and the
// slot holds a tag (the hash's high half, made odd so that 0 marks a free slot) and its place in
// that list. A table takes 11 to 22 bytes per pattern of two words.
class Seen_Patterns {
   public:
    // A table for patterns of `words` words.
    explicit Seen_Patterns(unsigned words);

    // True when `pattern` (of hash `hash`) was met before; else it is met now. Inline: it is
    // asked for every pair of the largest lists.
    bool seen_else_keep(const unsigned* pattern, std::uint64_t hash) {
        const std::uint64_t entry =
            narrow_ ? packed(pattern)
                    : ((hash >> 32 | 1u) << 32) | static_cast<std::uint32_t>(kept_);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint64_t kept = slots_[slot];
            if (kept == 0) {
                slots_[slot] = entry;
                if (!narrow_) wide_.insert(wide_.end(), pattern, pattern + words_);
                if (++kept_ * 4 > slots_.size() * 3) grow();
                return false;
            }
            if (narrow_ ? kept == entry
                        : (kept >> 32) == (entry >> 32) &&
                              std::equal(pattern, pattern + words_, stored(kept))) {
                return true;
            }
        }
    }

    // seen_else_keep for the union pattern of the rows of `pair`.
    bool pair_seen_else_keep(const Bit_Pattern& bits, combination pair);

    // Where the pattern of hash `hash` is looked for first, for a prefetch.
    const void* first_slot(std::uint64_t hash) const { return &slots_[hash & (slots_.size() - 1)]; }

   private:
    std::uint64_t packed(const unsigned* pattern) const {
        return (std::uint64_t(pattern[0]) << 32) | (words_ > 1 ? pattern[1] : 0u);
    }
    const unsigned* stored(std::uint64_t entry) const {
        return wide_.data() + std::size_t(entry & 0xFFFFFFFFu) * words_;
    }
    // Doubles the table and files the patterns again.
    void grow();

    unsigned words_;
    bool narrow_;
    std::vector<std::uint64_t> slots_;
    std::vector<unsigned> wide_;    // the patterns of more than two words
    std::vector<unsigned> united_;  // scratch for pair_seen_else_keep
    std::size_t kept_ = 0;
};

// Walks the pairs [begin, end) of the list in order and keeps each whose union pattern `table`
// has not met, setting it at position kept onward (kept <= begin); returns the position after
// the last one kept.
std::size_t keep_unseen(Candidate_List& list, const Bit_Pattern& bits, std::size_t begin,
                        std::size_t end, std::size_t kept, Seen_Patterns& table);

// Of the candidates of `list` whose two rows have one union pattern, keeps the one that comes
// first in the list and drops the others; the kept candidates stay in their order, at the front
// of the list, which is truncated to them. Returns how many it kept.
//
// The list holds its pairs in the order they were generated, which the threads keep (the
// generation's lists end exactly as with one thread), so the candidate kept for each pattern is
// the first generated: a rule that depends neither on the number of threads nor on any sort.
// Tables of the kept candidates' union patterns (Seen_Patterns) find the duplicates in one pass
// over the list, the threads of `pool` each taking a part of it first; a table takes a few bytes
// per kept candidate, not per pair.
std::size_t keep_first_generated(Candidate_List& list, const Bit_Pattern& bits, Worker_Pool& pool);
