#pragma once

#include <cstdint>
#include <vector>

#include "matrix/wide_mat.h"

// Decides whether a support (a set of columns of a constraint matrix R) is elementary: whether
// the vectors of {v : R v = 0} that are zero outside it form a line. A non-zero kernel vector v
// with that support is then an elementary mode of any cone it lies in, since no other kernel
// vector has a support strictly inside it.
//
// The rank of R's support columns is found modulo primes below 2^31: the rank modulo a prime is
// at most the rank over the rationals, so rank |support| - 1 modulo one prime proves the line.
// A lower rank modulo every prime of a set whose product exceeds Hadamard's bound on the minors
// of that order proves that every such minor is zero, so the answer is exact either way.
class Elementary_Support {
   public:
    // R: constraints x columns, of any width; kept by reference.
    explicit Elementary_Support(Wide_View R);

    // True when the kernel vectors of R that are zero outside `support` (column indices of R,
    // at least one) form a line; the caller knows a non-zero one.
    bool is_elementary(const std::vector<unsigned>& support);

   private:
    // R modulo primes_[i], row-major, made when first needed.
    const std::vector<std::uint32_t>& residues(std::size_t i);
    // The rank of R's columns `support` modulo primes_[i], or `enough` once it reaches that.
    unsigned rank_modulo(std::size_t i, const std::vector<unsigned>& support, unsigned enough);
    // log2 of an upper bound on |R_kj| per column j.
    double log2_column_bound(unsigned column) const;

    Wide_View R_;
    unsigned rows_;
    unsigned columns_;
    std::vector<double> log2_norm_;  // per column: log2 of a bound on its Euclidean norm
    std::vector<std::uint32_t> primes_;
    std::vector<std::vector<std::uint32_t> > residues_;
    std::vector<std::uint64_t> work_;  // the elimination's matrix
};
