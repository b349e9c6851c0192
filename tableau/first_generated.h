#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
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
    std::vector<unsigned> wide_;  // the patterns of more than two words
    std::size_t kept_ = 0;
};

// Walks the pairs [begin, end) of the list in order and keeps each whose union pattern `table`
// has not met, setting it at position kept onward (kept <= begin); returns the position after
// the last one kept.
std::size_t keep_unseen(Candidate_List& list, const Bit_Pattern& bits, std::size_t begin,
                        std::size_t end, std::size_t kept, Seen_Patterns& table);

// The hash of a union pattern of `words` words, as the tables file it.
std::uint64_t pattern_hash(const unsigned* pattern, unsigned words);

// Which of `parts` parts a pattern of hash `hash` falls in: the high half of the hash, as the
// slot is taken from the low half.
inline unsigned part_of(std::uint64_t hash, unsigned parts) {
    return static_cast<unsigned>(((hash >> 32) * parts) >> 32);
}

// The union patterns met so far in the pairs generated for each of several lists, split in
// `parts` parts by their hashes, so that as many threads look duplicates up at once, each in the
// tables of its own part. A pattern is always filed in the same part, and each part sees its
// pairs in the order they were generated, so the survivor rule holds whatever the number of
// parts: of the candidates with one union pattern, the one whose pair of rows was generated
// first is kept, in the order REV/REV, IRREV_POS/REV, IRREV_NEG/REV, IRREV_POS/IRREV_NEG, then by
// outer row, then by inner row.
class Seen_In_Parts {
   public:
    Seen_In_Parts(unsigned words, unsigned parts, std::size_t lists);

    unsigned parts() const { return static_cast<unsigned>(tables_.size()); }

    // Whether the union pattern of `pair` was met for list k before; else it is met now. By one
    // thread while no other looks.
    bool pair_seen_else_keep(const Bit_Pattern& bits, unsigned k, combination pair);

    // Drops from each list k in [low, high) of the pieces, pieces[thread][k] for thread 0, 1, ...
    // being the pairs generated next for list k, every pair whose union pattern was met before,
    // in an earlier piece or earlier in its own; counts them in dropped[k]. There is a piece per
    // part. The threads of `pool` (as many as the parts, where they run best) each look up the
    // pairs of a part, then keep the pairs left of a part's pieces, in order.
    void drop_seen(std::vector<Candidate_Lists>& pieces, const Bit_Pattern& bits, unsigned low,
                   unsigned high, Worker_Pool& pool, std::vector<std::uint64_t>& dropped);

    // Forgets the patterns of list k, whose pairs will be generated again.
    void forget(unsigned k);

   private:
    Seen_Patterns& table(unsigned part, unsigned k);
    // Looks up the pairs of part `part` in the pieces of list k, in order, and marks those to
    // keep.
    void mark_unseen(std::vector<Candidate_Lists>& pieces, const Bit_Pattern& bits, unsigned k,
                     unsigned part);

    unsigned words_;
    std::vector<std::vector<std::unique_ptr<Seen_Patterns> > > tables_;  // [part][k]
    // The pairs of one piece by part: the hashes of their union patterns, in the piece's
    // order, and the positions of part p's pairs, in order, at order[starts[p]] up to
    // order[starts[p + 1]]. Which pairs to keep is marked by the part.
    struct Piece_Parts {
        std::vector<std::uint64_t> hashes;
        std::vector<std::size_t> starts;
        std::vector<std::size_t> order;
        std::vector<unsigned char> keep;
    };
    // Sorts the pairs of the thread's pieces of the lists [low, high) into their parts.
    void hash_pieces(std::vector<Candidate_Lists>& pieces, const Bit_Pattern& bits, unsigned low,
                     unsigned high, unsigned thread);

    std::vector<std::vector<Piece_Parts> > pieces_;  // [thread][k]
    std::vector<unsigned> united_;                   // scratch for pair_seen_else_keep
};
