#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "tableau/bit_pattern.h"
#include "tableau/candidate_list.h"
#include "tableau/first_generated.h"
#include "tableau/worker_pool.h"

// One round of candidate generation in a column step: it fills the lists [cut, high) of
// `lists`, indexed by number of common zero columns, and leaves the lists [low, cut) to a later
// round over them.
//
// `cut` starts at `low` and rises while the lists filled hold more than `budget` pairs and a
// higher list holds any: the lowest filled list is then emptied, its memory given back, and its
// pairs left to the later round, which generates the step's pairs again and keeps only theirs.
// A step whose candidates outgrow the budget then holds the pairs of one round at a time, never
// fewer than those of its largest list, and its lists keep their pairs in the same order.
struct Generation_Round {
    static constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

    // With `patterns`, the round drops duplicates with tables in `parts` parts, one for each
    // thread that generates its pairs.
    Generation_Round(Candidate_Lists& lists, unsigned low, unsigned high, std::size_t budget,
                     bool first, const Bit_Pattern* patterns = nullptr, unsigned parts = 1)
        : lists(lists),
          low(low),
          high(high),
          budget(budget),
          first(first),
          patterns(patterns),
          cut(low),
          dropped(lists.size(), 0) {
        if (patterns != nullptr) {
            seen_ = std::make_unique<Seen_In_Parts>(patterns->words_per_row, parts, lists.size());
        }
    }

    // Whether the round fills list k.
    bool takes(unsigned k) const { return k >= cut && k < high; }

    // Appends `pair` to list k when the round fills it (and, where the round drops duplicates,
    // when its union pattern is new to the list), and keeps within the budget. The pairs added
    // this way are looked up in the same parted tables as those the threads generate, between
    // the threads' spans, so the generation order holds across both.
    void add(unsigned k, combination pair) {
        if (!takes(k)) return;
        if (seen_ && seen_->pair_seen_else_keep(*patterns, k, pair)) {
            ++dropped[k];
            return;
        }
        lists[k].push_back(pair);
        if (++stored > check_at) keep_within_budget();
    }

    // Gives up the lowest filled lists while the lists hold more than `budget` pairs and a
    // higher list holds any.
    void keep_within_budget();

    // Grows list k by `count` pairs left for the caller to set, when the round fills it;
    // returns the position of the first of them, or not_filled. The budget is kept by a call of
    // keep_within_budget once the pairs are set.
    //
    // The caller expects `rest` times `count` pairs more for the list: a block that must grow
    // grows at once to hold them too, but never beyond the budget, so that a guess from a dense
    // stretch of pairs never asks for more memory than the budget allows.
    static constexpr std::size_t not_filled = unlimited;
    std::size_t make_room(unsigned k, std::size_t count, double rest = 0.0) {
        if (!takes(k)) return not_filled;
        stored += count;
        const double expected =
            static_cast<double>(lists[k].size() + count) + static_cast<double>(count) * rest;
        return lists[k].extend(count, expected >= static_cast<double>(budget)
                                          ? budget
                                          : static_cast<std::size_t>(expected));
    }

    // Drops from the lists of the generating threads, pieces[thread][k] (as many threads as the
    // round's parts), the pairs whose union patterns were generated before for list k, for each
    // list the round fills, and counts them in `dropped`; the pieces follow each other in the
    // threads' order.
    void drop_seen(std::vector<Candidate_Lists>& pieces, Worker_Pool& pool) {
        seen_->drop_seen(pieces, *patterns, cut, high, pool, dropped);
    }
    // Lets every table go, once the round's pairs are generated.
    void forget_seen() { seen_.reset(); }

    Candidate_Lists& lists;
    const unsigned low;
    const unsigned high;
    const std::size_t budget;  // in pairs
    // The first round of a step prints the class headings and counts the refused and the
    // possible pairs; later rounds only fill their lists.
    const bool first;
    // With the rows' patterns given, the round drops every pair whose union pattern was
    // generated before for the same list: of the pairs with one union pattern only the first
    // generated is kept, so the lists hold their distinct candidates only. The pairs dropped from
    // list k are counted in dropped[k]; a list given up counts again in the round that generates
    // it again.
    const Bit_Pattern* const patterns;
    unsigned cut;
    std::size_t stored = 0;  // pairs in the lists [cut, high)
    std::vector<std::uint64_t> dropped;

   private:
    // The budget is checked again once `stored` passes this: when no list could be given up,
    // only after a sixteenth of the budget more.
    std::size_t check_at = budget;
    // The union patterns generated for each list, where the round drops duplicates.
    std::unique_ptr<Seen_In_Parts> seen_;
};

// The rounds of a column step over the lists [0, high) of `lists`, each list holding the pairs of
// one number of common zero columns: every round (dropping duplicates with `patterns` in `parts`
// parts, see Generation_Round) calls generate(round) to fill the lists it takes, then process(list,
// dropped) on each of them, the highest first, which empties it; `dropped` counts the pairs the
// round dropped from it. The rounds go on until one has filled the lowest list; with a budget no
// smaller than the step's pairs there is one round.
template <typename Generate, typename Process>
void in_generation_rounds(Candidate_Lists& lists, unsigned high, std::size_t budget,
                          const Bit_Pattern* patterns, unsigned parts, Generate&& generate,
                          Process&& process) {
    for (bool first = true;; first = false) {
        Generation_Round round(lists, 0, high, budget, first, patterns, parts);
        generate(round);
        round.forget_seen();
        for (unsigned k = high; k-- > round.cut;) process(lists[k], round.dropped[k]);
        if (round.cut == round.low) return;
        high = round.cut;
    }
}
