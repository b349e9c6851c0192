#include "tableau/generation_round.h"

void Generation_Round::keep_within_budget() {
    unsigned top = high;
    while (top > cut && lists[top - 1].empty()) --top;
    while (stored > budget && cut + 1 < top) {
        stored -= lists[cut].size();
        lists[cut].release();
        // Its pairs are generated again in a later round, with tables of its own.
        if (seen_) seen_->forget(cut);
        ++cut;
    }
    check_at = stored <= budget ? budget : stored + budget / 16 + 1;
}
