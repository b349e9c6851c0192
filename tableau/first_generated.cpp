#include "tableau/first_generated.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

std::uint64_t hash_of(const unsigned* pattern, unsigned words) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (unsigned w = 0; w < words; ++w) {
        h ^= pattern[w];
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    return h;
}

// The candidates kept so far, by union pattern, in an open-addressing table at most three
// quarters full. A slot holds a tag (the hash's high half, made odd so that 0 marks a free slot)
// and the kept candidate's position in the list; a pattern whose tag matches is compared with
// the union of the kept candidate's rows.
class Kept_Patterns {
   public:
    Kept_Patterns(const Candidate_List& list, const Bit_Pattern& bits)
        : list_(list), bits_(bits), words_(bits.words_per_row) {
        slots_.assign(1024, Slot{0, 0});
    }

    // True when a candidate of `pattern` was kept before; else keeps the one at `position`.
    bool seen_else_keep(const unsigned* pattern, std::uint64_t hash, std::size_t position) {
        const unsigned tag = static_cast<unsigned>(hash >> 32) | 1u;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            Slot& kept = slots_[slot];
            if (kept.tag == 0) {
                kept = Slot{tag, static_cast<std::uint32_t>(position)};
                if (++kept_ * 4 > slots_.size() * 3) grow();
                return false;
            }
            if (kept.tag == tag && same_union(pattern, list_[kept.position])) return true;
        }
    }

    // Where the pattern of hash `hash` is looked for first, for a prefetch.
    const void* first_slot(std::uint64_t hash) const { return &slots_[hash & (slots_.size() - 1)]; }

   private:
    struct Slot {
        std::uint32_t tag;
        std::uint32_t position;
    };

    bool same_union(const unsigned* pattern, combination pair) const {
        const unsigned* a = bits_.pattern(pair.row1);
        const unsigned* b = bits_.pattern(pair.row2);
        for (unsigned w = 0; w < words_; ++w) {
            if ((a[w] | b[w]) != pattern[w]) return false;
        }
        return true;
    }

    // Doubles the table and files the kept candidates again, by the tags' hashes.
    void grow() {
        std::vector<Slot> old(slots_.size() * 2, Slot{0, 0});
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        std::vector<unsigned> pattern(words_);
        for (const Slot& kept : old) {
            if (kept.tag == 0) continue;
            const combination pair = list_[kept.position];
            const unsigned* a = bits_.pattern(pair.row1);
            const unsigned* b = bits_.pattern(pair.row2);
            for (unsigned w = 0; w < words_; ++w) pattern[w] = a[w] | b[w];
            std::size_t slot = hash_of(pattern.data(), words_) & mask;
            while (slots_[slot].tag != 0) slot = (slot + 1) & mask;
            slots_[slot] = kept;
        }
    }

    const Candidate_List& list_;
    const Bit_Pattern& bits_;
    unsigned words_;
    std::vector<Slot> slots_;
    std::size_t kept_ = 0;
};

// Pairs looked at together: their hashes are computed and their first slots fetched before any
// of them is looked up.
constexpr std::size_t group = 16;

}  // namespace

std::size_t keep_first_generated(Candidate_List& list, const Bit_Pattern& bits) {
    // The table keeps positions in 32 bits: a longer list is left as it is, for the sort to
    // find its duplicates.
    if (list.size() > UINT32_MAX) return list.size();
    const unsigned words = bits.words_per_row;
    Kept_Patterns kept_patterns(list, bits);
    std::vector<unsigned> patterns(group * words);
    std::array<std::uint64_t, group> hashes;
    std::array<combination, group> pairs;
    std::size_t kept = 0;
    for (std::size_t first = 0; first < list.size(); first += group) {
        const std::size_t n = std::min(group, list.size() - first);
        for (std::size_t i = 0; i < n; ++i) {
            pairs[i] = list[first + i];
            const unsigned* a = bits.pattern(pairs[i].row1);
            const unsigned* b = bits.pattern(pairs[i].row2);
            unsigned* united = patterns.data() + i * words;
            for (unsigned w = 0; w < words; ++w) united[w] = a[w] | b[w];
            hashes[i] = hash_of(united, words);
            __builtin_prefetch(kept_patterns.first_slot(hashes[i]));
        }
        for (std::size_t i = 0; i < n; ++i) {
            // Set at once, so that the table finds it there when it grows: position kept is at
            // most first + i, so the pairs not read yet stay as they are; a duplicate's pair
            // there is overwritten by the next one kept.
            list.set(kept, pairs[i]);
            if (!kept_patterns.seen_else_keep(patterns.data() + i * words, hashes[i], kept)) ++kept;
        }
    }
    list.truncate(kept);
    return kept;
}
