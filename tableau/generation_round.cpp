#include "tableau/generation_round.h"

void Generation_Round::keep_within_budget() {
    unsigned top = high;
    while (top > cut && lists[top - 1].empty()) --top;
    while (stored > budget && cut + 1 < top) {
        stored -= lists[cut].size();
        lists[cut].release();
        // Its pairs are generated again in a later round, with tables of its own.
        for (auto& tables : seen_) tables[cut].reset();
        ++cut;
    }
    check_at = stored <= budget ? budget : stored + budget / 16 + 1;
}

void Generation_Round::prepare_threads(unsigned threads) {
    seen_.resize(threads);
    for (auto& tables : seen_) tables.resize(lists.size());
}

Seen_Patterns& Generation_Round::the_seen(unsigned thread, unsigned k) {
    std::unique_ptr<Seen_Patterns>& table = seen_[thread][k];
    if (!table) table = std::make_unique<Seen_Patterns>(patterns->words_per_row);
    return *table;
}

void Generation_Round::forget_seen() { seen_.clear(); }

bool Generation_Round::seen_before(unsigned k, combination pair) {
    if (seen_.empty()) prepare_threads(1);
    return the_seen(0, k).pair_seen_else_keep(*patterns, pair);
}
