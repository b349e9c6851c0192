#include "tableau/first_generated.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "tableau/taken_pages.h"

std::uint64_t pattern_hash(const unsigned* pattern, unsigned words) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (unsigned w = 0; w < words; ++w) {
        h ^= pattern[w];
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    return h;
}

namespace {

// The pass lets the pages of the pairs it has read go whenever it has read this many bytes
// more.
constexpr std::size_t let_go_bytes = std::size_t(32) << 20;

// Pairs looked at together: their hashes are computed and their first slots fetched before any
// of them is looked up.
constexpr std::size_t group = 16;

// `size` free slots, their pages taken at once (take_pages): the tables' growth caused half the
// page faults of a run.
std::vector<std::uint64_t> free_slots(std::size_t size) {
    std::vector<std::uint64_t> slots;
    slots.reserve(size);
    take_pages(slots.data(), size * sizeof(std::uint64_t));
    slots.resize(size, 0);
    return slots;
}

}  // namespace

Seen_Patterns::Seen_Patterns(unsigned words)
    : words_(words), narrow_(words <= 2), slots_(free_slots(1024)) {}

void Seen_Patterns::grow() {
    std::vector<std::uint64_t> old = free_slots(slots_.size() * 2);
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
        std::size_t slot = pattern_hash(pattern.data(), words_) & mask;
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
            hashes[i] = pattern_hash(united, words);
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

// Runs job(p) for every p below `parts` on the threads of `pool`, thread t taking t, t + size,
// and so on: every part is done whatever the pool's size.
template <typename Job>
void for_each_part(Worker_Pool& pool, unsigned parts, const Job& job) {
    pool.run([&](unsigned thread) {
        for (unsigned p = thread; p < parts; p += pool.size()) job(p);
    });
}

}  // namespace

Seen_In_Parts::Seen_In_Parts(unsigned words, unsigned parts, std::size_t lists)
    : words_(words), tables_(parts) {
    for (auto& tables : tables_) tables.resize(lists);
}

Seen_Patterns& Seen_In_Parts::table(unsigned part, unsigned k) {
    std::unique_ptr<Seen_Patterns>& table = tables_[part][k];
    if (!table) table = std::make_unique<Seen_Patterns>(words_);
    return *table;
}

void Seen_In_Parts::forget(unsigned k) {
    for (auto& tables : tables_) tables[k].reset();
}

bool Seen_In_Parts::pair_seen_else_keep(const Bit_Pattern& bits, unsigned k, combination pair) {
    united_.resize(words_);
    bits.unite(pair.row1, pair.row2, united_.data());
    const std::uint64_t hash = pattern_hash(united_.data(), words_);
    return table(part_of(hash, parts()), k).seen_else_keep(united_.data(), hash);
}

void Seen_In_Parts::drop_seen(std::vector<Candidate_Lists>& pieces, const Bit_Pattern& bits,
                              unsigned low, unsigned high, Worker_Pool& pool,
                              std::vector<std::uint64_t>& dropped) {
    const unsigned threads = parts();
    if (threads == 1) {
        // One part: the pieces are one list, whose duplicates go in place in one pass.
        for (unsigned k = low; k < high; ++k) {
            Candidate_List& list = pieces[0][k];
            if (list.empty()) continue;
            const std::size_t kept = keep_unseen(list, bits, 0, list.size(), 0, table(0, k));
            dropped[k] += list.size() - kept;
            list.truncate(kept);
        }
        return;
    }
    pieces_.resize(threads);
    for_each_part(pool, threads,
                  [&](unsigned thread) { hash_pieces(pieces, bits, low, high, thread); });
    for_each_part(pool, threads, [&](unsigned part) {
        for (unsigned k = low; k < high; ++k) mark_unseen(pieces, bits, k, part);
    });
    std::vector<std::vector<std::uint64_t> > gone(threads, std::vector<std::uint64_t>(high, 0));
    for_each_part(pool, threads, [&](unsigned thread) {
        for (unsigned k = low; k < high; ++k) {
            Candidate_List& piece = pieces[thread][k];
            const std::vector<unsigned char>& keep = pieces_[thread][k].keep;
            std::size_t kept = 0;
            // Every pair is set where the next kept one goes (kept <= i), without a branch.
            for (std::size_t i = 0; i < piece.size(); ++i) {
                piece.set(kept, piece[i]);
                kept += keep[i];
            }
            gone[thread][k] = piece.size() - kept;
            piece.truncate(kept);
        }
    });
    for (unsigned k = low; k < high; ++k) {
        for (unsigned thread = 0; thread < threads; ++thread) dropped[k] += gone[thread][k];
    }
}

void Seen_In_Parts::hash_pieces(std::vector<Candidate_Lists>& pieces, const Bit_Pattern& bits,
                                unsigned low, unsigned high, unsigned thread) {
    const unsigned parts = this->parts();
    pieces_[thread].resize(pieces[thread].size());
    std::vector<unsigned> united(words_);
    for (unsigned k = low; k < high; ++k) {
        const Candidate_List& piece = pieces[thread][k];
        Piece_Parts& by_part = pieces_[thread][k];
        const std::size_t size = piece.size();
        by_part.hashes.resize(size);
        by_part.starts.assign(parts + 1, 0);
        by_part.order.resize(size);
        by_part.keep.resize(size);
        for (std::size_t i = 0; i < size; ++i) {
            const combination pair = piece[i];
            bits.unite(pair.row1, pair.row2, united.data());
            by_part.hashes[i] = pattern_hash(united.data(), words_);
            ++by_part.starts[part_of(by_part.hashes[i], parts) + 1];
        }
        for (unsigned p = 0; p < parts; ++p) by_part.starts[p + 1] += by_part.starts[p];
        // Placed by the part, without a branch that would fail half the time.
        std::vector<std::size_t> next(by_part.starts.begin(), by_part.starts.end() - 1);
        for (std::size_t i = 0; i < size; ++i) {
            by_part.order[next[part_of(by_part.hashes[i], parts)]++] = i;
        }
    }
}

void Seen_In_Parts::mark_unseen(std::vector<Candidate_Lists>& pieces, const Bit_Pattern& bits,
                                unsigned k, unsigned part) {
    const unsigned threads = parts();
    Seen_Patterns& seen = table(part, k);
    std::vector<unsigned> patterns(group * words_);
    for (unsigned thread = 0; thread < threads; ++thread) {
        const Candidate_List& piece = pieces[thread][k];
        Piece_Parts& by_part = pieces_[thread][k];
        const std::size_t* order = by_part.order.data() + by_part.starts[part];
        const std::size_t count = by_part.starts[part + 1] - by_part.starts[part];
        // A group at a time: the patterns united and their first slots fetched before any of
        // them is looked up.
        for (std::size_t first = 0; first < count; first += group) {
            const std::size_t n = std::min(group, count - first);
            for (std::size_t j = 0; j < n; ++j) {
                const combination pair = piece[order[first + j]];
                bits.unite(pair.row1, pair.row2, patterns.data() + j * words_);
                __builtin_prefetch(seen.first_slot(by_part.hashes[order[first + j]]));
            }
            for (std::size_t j = 0; j < n; ++j) {
                const std::size_t i = order[first + j];
                by_part.keep[i] =
                    !seen.seen_else_keep(patterns.data() + j * words_, by_part.hashes[i]);
            }
        }
    }
}
