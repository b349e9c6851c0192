#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "tableau/bit_pattern.h"
#include "tableau/candidate_list.h"
#include "tableau/first_generated.h"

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

    Generation_Round(Candidate_Lists& lists, unsigned low, unsigned high, std::size_t budget,
                     bool first, const Bit_Pattern* patterns = nullptr)
        : lists(lists),
          low(low),
          high(high),
          budget(budget),
          first(first),
          patterns(patterns),
          cut(low),
          dropped(lists.size(), 0) {}

    // Whether the round fills list k.
    bool takes(unsigned k) const { return k >= cut && k < high; }

    // Appends `pair` to list k when the round fills it (and, where the round drops duplicates,
    // when its union pattern is new to the list), and keeps within the budget. The pairs added
    // this way are one stream with those that thread 0 generates.
    void add(unsigned k, combination pair) {
        if (!takes(k)) return;
        if (patterns != nullptr && seen_before(k, pair)) {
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

    // Where the round drops duplicates, each generating thread has its own table per list
    // (the_seen(thread, k)), made for `threads` threads by prepare_threads.
    void prepare_threads(unsigned threads);
    Seen_Patterns& the_seen(unsigned thread, unsigned k);
    // Lets every table go, once the round's pairs are generated.
    void forget_seen();

    Candidate_Lists& lists;
    const unsigned low;
    const unsigned high;
    const std::size_t budget;  // in pairs
    // The first round of a step prints the class headings and counts the refused and the
    // possible pairs; later rounds only fill their lists.
    const bool first;
    // With the rows' patterns given, a thread that generates pairs drops every pair whose union
    // pattern it generated before for the same list: of the pairs with one union pattern only
    // the first generated is ever kept (keep_first_generated), and a thread's pairs come in the
    // order they are generated. The lists then hold few more pairs than they keep. The pairs
    // dropped from list k are counted in dropped[k]; a list given up counts again in the round that
    // generates it again.
    const Bit_Pattern* const patterns;
    unsigned cut;
    std::size_t stored = 0;  // pairs in the lists [cut, high)
    std::vector<std::uint64_t> dropped;

   private:
    // The budget is checked again once `stored` passes this: when no list could be given up,
    // only after a sixteenth of the budget more.
    std::size_t check_at = budget;
    // Whether thread 0 generated a pair of the union pattern of `pair` for list k before; files
    // it when not.
    bool seen_before(unsigned k, combination pair);

    // Per thread and list: the union patterns the thread generated for the list.
    std::vector<std::vector<std::unique_ptr<Seen_Patterns> > > seen_;
};

// The rounds of a column step over the lists [0, high) of `lists`, each list holding the pairs of
// one number of common zero columns: every round (dropping duplicates with `patterns`, see
// Generation_Round) calls generate(round) to fill the lists it takes, then process(list, dropped)
// on each of them, the highest first, which empties it; `dropped` counts the pairs the round
// dropped from it. The rounds go on until one has filled the lowest list; with a budget no
// smaller than the step's pairs there is one round.
template <typename Generate, typename Process>
void in_generation_rounds(Candidate_Lists& lists, unsigned high, std::size_t budget,
                          const Bit_Pattern* patterns, Generate&& generate, Process&& process) {
    for (bool first = true;; first = false) {
        Generation_Round round(lists, 0, high, budget, first, patterns);
        generate(round);
        round.forget_seen();
        for (unsigned k = high; k-- > round.cut;) process(lists[k], round.dropped[k]);
        if (round.cut == round.low) return;
        high = round.cut;
    }
}
