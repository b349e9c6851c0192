/*
 * Step_Patterns gathers a step's rows, their patterns masked to the step's columns, and a partner
 * flag for each. Single_Column_Blockers then sorts every column that is the one outside column of
 * some step row into two masks: refusing, or owned by a single partner. collect must run once per
 * row s before refuses is asked about that row's partners. It clears both masks, fills near_ with
 * the rows one column away, marks each one and finally strips refusing columns out of the owned
 * mask.
 */
#include "tableau/single_column_blockers.h"

#include <algorithm>
#include <bit>

#include "tableau/one_column_outside.h"

void Step_Patterns::add(unsigned row, const unsigned* pattern, const unsigned* mask,
                        bool is_partner) {
    rows.push_back(row);
    for (unsigned w = 0; w < words; ++w) patterns.push_back(pattern[w] & mask[w]);
    partner.push_back(is_partner ? 1 : 0);
}

Single_Column_Blockers::Single_Column_Blockers(const Step_Patterns& step)
    : step_(step),
      refusing_(step.words),
      owned_(step.words),
      owner_(std::size_t(step.words) * 32),
      near_(new unsigned[step.rows.size()]) {}

void Single_Column_Blockers::mark(unsigned k, unsigned place) {
    const unsigned w = place / 32;
    const unsigned bit = 1u << (place % 32);
    // The first partner to mark a column owns it; a second partner, or any row that is not a
    // partner, makes it refusing. A non-partner that marks before a partner still lets that
    // partner own the bit, so the cleanup in collect is needed.
    if (!step_.partner[k] || (owned_[w] & bit) != 0) {
        refusing_[w] |= bit;
    } else {
        owned_[w] |= bit;
        owner_[place] = step_.rows[k];
    }
}

void Single_Column_Blockers::collect(const unsigned* pattern) {
    std::fill(refusing_.begin(), refusing_.end(), 0u);
    std::fill(owned_.begin(), owned_.end(), 0u);
    const unsigned words = step_.words;
    // A row with more columns outside refuses only the partners that have all of them, and a row
    // with none is the row itself: the search for a row inside the union settles those.
    const std::size_t found = rows_one_column_outside(pattern, step_.patterns.data(),
                                                      step_.rows.size(), words, near_.get());
    for (std::size_t i = 0; i < found; ++i) {
        const unsigned k = near_[i];
        const unsigned* pk = step_.patterns.data() + std::size_t(k) * words;
        unsigned w = 0;
        while ((pk[w] & ~pattern[w]) == 0) ++w;
        // Each row found has exactly one bit outside the pattern, so the scan above stops at its
        // word. Word 1 with bit 3 gives place 35.
        mark(k, w * 32 + std::countr_zero(pk[w] & ~pattern[w]));
    }
    // A column that is both owned and refusing counts only as refusing, so owner_ is never read
    // for it.
    for (unsigned w = 0; w < words; ++w) owned_[w] &= ~refusing_[w];
}

bool Single_Column_Blockers::refused_by_owned(unsigned o, const unsigned* po) const {
    for (unsigned w = 0; w < step_.words; ++w) {
        for (unsigned owned = po[w] & owned_[w]; owned != 0; owned &= owned - 1) {
            // The owner is the only partner with this column outside s, so every other partner
            // that has the column is refused.
            if (owner_[w * 32 + std::countr_zero(owned)] != o) return true;
        }
    }
    return false;
}
