#pragma once

#include <memory>
#include <vector>

// A quick first part of the adjacency test of a convex-basis column step, for the pairs of one
// row s at a time. A pair (s, o) is not adjacent when a third irreversible row k of the step has
// all its non-zero irreversible columns among those of s or o, that is when the columns of k
// outside the support of s all lie in the support of o. Where that rest is one column c, every
// partner o non-zero in c (and other than k) is refused at once: the rows of the step one column
// away from s mark the columns that refuse. On the large steps most pairs that are not adjacent
// are refused so, by one test of a few words, before any search for a row inside their union.

// The irreversible rows of a step: their slots, their patterns over the irreversible columns one
// after another, and whether each row can be a partner of the rows whose pairs are tested.
struct Step_Patterns {
    unsigned words = 0;
    std::vector<unsigned> rows;
    std::vector<unsigned> patterns;
    std::vector<char> partner;

    // Appends slot `row` with its pattern masked by `mask` (words long each).
    void add(unsigned row, const unsigned* pattern, const unsigned* mask, bool is_partner);
};

// The columns that refuse the pairs of one row; one object per thread, over rows that stay put.
class Single_Column_Blockers {
   public:
    explicit Single_Column_Blockers(const Step_Patterns& step);

    // Marks, for the row of `pattern`, the columns c for which another row of the step has c as
    // its only column outside that pattern. Only the step's columns count: the row's own
    // pattern serves, whatever it holds in the others (the step's patterns are zero there).
    void collect(const unsigned* pattern);

    // True when, after collect for row s, the pair of s with the partner in slot `o` and of
    // pattern `po` is certainly not adjacent; false leaves the question open.
    // Inline: it is the first test of every candidate pair of a large step.
    bool refuses(unsigned o, const unsigned* po) const {
        unsigned refused = 0;
        unsigned owned = 0;
        for (unsigned w = 0; w < step_.words; ++w) {
            refused |= po[w] & refusing_[w];
            owned |= po[w] & owned_[w];
        }
        if (refused != 0) return true;
        return owned != 0 && refused_by_owned(o, po);
    }

   private:
    // Whether the partner o has a column of another partner's own.
    bool refused_by_owned(unsigned o, const unsigned* po) const;

    // Records row k (position in the step) with only the bit at `place` (word * 32 + bit from the
    // lowest) outside the pattern.
    void mark(unsigned k, unsigned place);

    const Step_Patterns& step_;
    // Columns that refuse every partner: their rows cannot be partners, or two partners have them.
    std::vector<unsigned> refusing_;
    // Columns of exactly one partner row, owner_[place]: they refuse every other partner.
    std::vector<unsigned> owned_;
    std::vector<unsigned> owner_;
    // Positions of the rows one column away from the row collected for.
    std::unique_ptr<unsigned[]> near_;
};
