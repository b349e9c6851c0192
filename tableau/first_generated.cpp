#include "tableau/first_generated.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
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

// The pass lets the pages of the pairs it has read go whenever it has read this many bytes
// more.
constexpr std::size_t let_go_bytes = std::size_t(32) << 20;

// Pairs looked at together: their hashes are computed and their first slots fetched before any
// of them is looked up.
constexpr std::size_t group = 16;

}  // namespace

Seen_Patterns::Seen_Patterns(unsigned words) : words_(words), narrow_(words <= 2) {
    slots_.assign(1024, 0);
}

bool Seen_Patterns::pair_seen_else_keep(const Bit_Pattern& bits, combination pair) {
    united_.resize(words_);
    bits.unite(pair.row1, pair.row2, united_.data());
    return seen_else_keep(united_.data(), hash_of(united_.data(), words_));
}

void Seen_Patterns::grow() {
    std::vector<std::uint64_t> old(slots_.size() * 2, 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    std::vector<unsigned> pattern(words_);
    for (const std::uint64_t kept : old) {
        if (kept == 0) continue;
        if (narrow_) {
            pattern[0] = static_cast<unsigned>(kept >> 32);
            if (words_ > 1) pattern[1] = static_cast<unsigned>(kept);
        } else {
            std::copy(stored(kept), stored(kept) + words_, pattern.begin());
        }
        std::size_t slot = hash_of(pattern.data(), words_) & mask;
        while (slots_[slot] != 0) slot = (slot + 1) & mask;
        slots_[slot] = kept;
    }
}

std::size_t keep_unseen(Candidate_List& list, const Bit_Pattern& bits, std::size_t begin,
                        std::size_t end, std::size_t kept, Seen_Patterns& table) {
    const unsigned words = bits.words_per_row;
    std::vector<unsigned> patterns(group * words);
    std::array<std::uint64_t, group> hashes;
    std::array<combination, group> pairs;
    std::size_t let_go_to = begin;  // the pairs before it, beyond the kept ones, are let go
    for (std::size_t first = begin; first < end; first += group) {
        // Of the largest lists most pairs are duplicates: the pages they leave between the kept
        // pairs and those not read yet go back as the pass goes on, so that the list and the
        // tables never take much more than the list did at first.
        if ((first - let_go_to) * list.code().bytes() >= let_go_bytes) {
            list.let_go(kept, first);
            let_go_to = first;
        }
        const std::size_t n = std::min(group, end - first);
        for (std::size_t i = 0; i < n; ++i) {
            pairs[i] = list[first + i];
            unsigned* united = patterns.data() + i * words;
            bits.unite(pairs[i].row1, pairs[i].row2, united);
            hashes[i] = hash_of(united, words);
            __builtin_prefetch(table.first_slot(hashes[i]));
        }
        for (std::size_t i = 0; i < n; ++i) {
            // Position kept is at most first + i, so the pairs not read yet stay as they are; a
            // duplicate's pair there is overwritten by the next one kept.
            list.set(kept, pairs[i]);
            if (!table.seen_else_keep(patterns.data() + i * words, hashes[i])) ++kept;
        }
    }
    return kept;
}

namespace {

// Lists shorter than this are de-duplicated by one thread alone.
constexpr std::size_t shared_list = std::size_t(1) << 16;

}  // namespace

std::size_t keep_first_generated(Candidate_List& list, const Bit_Pattern& bits, Worker_Pool& pool) {
    const std::size_t count = list.size();
    const unsigned threads = count < shared_list ? 1u : pool.size();
    // Each thread keeps the first candidate of each pattern in its own contiguous part of the
    // list, in order, at the part's front; then the kept ones of the later parts, in order, are
    // kept again where the first part's table (and what joins it) does not hold their patterns
    // yet. Most duplicates go in the first round, which the threads share.
    std::vector<std::size_t> bounds(threads + 1);
    for (unsigned t = 0; t <= threads; ++t) bounds[t] = count * t / threads;
    std::vector<std::size_t> part_kept(threads);
    std::vector<std::unique_ptr<Seen_Patterns> > tables(threads);
    const auto keep_in_part = [&](unsigned t) {
        tables[t] = std::make_unique<Seen_Patterns>(bits.words_per_row);
        part_kept[t] = keep_unseen(list, bits, bounds[t], bounds[t + 1], bounds[t], *tables[t]);
        // Only the first part's table is asked again.
        if (t > 0) tables[t].reset();
    };
    if (threads == 1) {
        keep_in_part(0);
    } else {
        pool.run([&](unsigned t) {
            if (t < threads) keep_in_part(t);
        });
    }
    std::size_t kept = part_kept[0];
    for (unsigned t = 1; t < threads; ++t) {
        kept = keep_unseen(list, bits, bounds[t], part_kept[t], kept, *tables[0]);
    }
    list.truncate(kept);
    return kept;
}
