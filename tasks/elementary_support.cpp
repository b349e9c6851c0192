#include "tasks/elementary_support.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>

namespace {

// The largest primes below 2^31, as many as asked for, largest first.
std::vector<std::uint32_t> primes_below_two_to_31(std::size_t count) {
    std::vector<std::uint32_t> primes;
    for (std::uint32_t n = (1u << 31) - 1; primes.size() < count; n -= 2) {
        bool prime = true;
        for (std::uint32_t d = 3; std::uint64_t(d) * d <= n; d += 2) {
            if (n % d == 0) {
                prime = false;
                break;
            }
        }
        if (prime) primes.push_back(n);
    }
    return primes;
}

template <typename T>
std::uint32_t residue(const T& value, std::uint32_t p) {
    if constexpr (is_bounded<T>) {
        const Int128 r = Int128(value) % p;
        return static_cast<std::uint32_t>(r < 0 ? r + p : r);
    } else {
        return static_cast<std::uint32_t>(mpz_fdiv_ui(value.get_mpz_t(), p));
    }
}

// log2 of |value| + 1, rounded up a little.
template <typename T>
double log2_bound(const T& value) {
    if constexpr (is_bounded<T>) {
        const long double magnitude =
            value < 0 ? -static_cast<long double>(value) : static_cast<long double>(value);
        return std::log2(static_cast<double>(magnitude) + 1.0) + 1e-9;
    } else {
        return static_cast<double>(mpz_sizeinbase(value.get_mpz_t(), 2));
    }
}

std::uint32_t inverse(std::uint32_t a, std::uint32_t p) {
    // a^(p-2) mod p
    std::uint64_t result = 1, base = a;
    for (std::uint32_t e = p - 2; e > 0; e >>= 1) {
        if (e & 1) result = result * base % p;
        base = base * base % p;
    }
    return static_cast<std::uint32_t>(result);
}

}  // namespace

Elementary_Support::Elementary_Support(Wide_View R)
    : R_(R), rows_(static_cast<unsigned>(R.rows())), columns_(static_cast<unsigned>(R.columns())) {
    R_.visit([&](const auto* m) {
        log2_norm_.assign(columns_, 0.0);
        for (unsigned j = 0; j < columns_; ++j) {
            double largest = 0.0;
            for (unsigned i = 0; i < rows_; ++i)
                largest = std::max(largest, log2_bound(m->head[i][j]));
            // |column|_2 <= sqrt(rows) * max |R_ij|
            log2_norm_[j] = largest + 0.5 * std::log2(static_cast<double>(std::max(rows_, 1u)));
        }
    });
}

const std::vector<std::uint32_t>& Elementary_Support::residues(std::size_t i) {
    while (primes_.size() <= i)
        primes_ = primes_below_two_to_31(std::max<std::size_t>(4, 2 * primes_.size()));
    if (residues_.size() <= i) residues_.resize(i + 1);
    std::vector<std::uint32_t>& table = residues_[i];
    if (table.empty() && rows_ * columns_ > 0) {
        table.resize(std::size_t(rows_) * columns_);
        R_.visit([&](const auto* m) {
            for (unsigned r = 0; r < rows_; ++r)
                for (unsigned c = 0; c < columns_; ++c)
                    table[std::size_t(r) * columns_ + c] = residue(m->head[r][c], primes_[i]);
        });
    }
    return table;
}

namespace {

// The rank of the rows x width matrix `work` (values below p) modulo p, by Gaussian
// elimination, or `enough` once the rank reaches it; `work` is overwritten. With p a compile-time
// constant the compiler replaces the divisions of the remainders by multiplications.
template <typename Modulus>
unsigned eliminated_rank(std::vector<std::uint64_t>& work, unsigned rows, std::size_t width,
                         unsigned enough, Modulus modulus) {
    const std::uint64_t p = modulus;
    unsigned rank = 0;
    for (std::size_t c = 0; c < width && rank < rows && rank < enough; ++c) {
        unsigned pivot = rank;
        while (pivot < rows && work[pivot * width + c] == 0) ++pivot;
        if (pivot == rows) continue;
        if (pivot != rank) {
            for (std::size_t k = c; k < width; ++k)
                std::swap(work[pivot * width + k], work[rank * width + k]);
        }
        const std::uint64_t scale = inverse(static_cast<std::uint32_t>(work[rank * width + c]),
                                            static_cast<std::uint32_t>(p));
        for (unsigned r = rank + 1; r < rows; ++r) {
            const std::uint64_t factor = work[r * width + c] * scale % p;
            if (factor == 0) continue;
            for (std::size_t k = c; k < width; ++k) {
                work[r * width + k] =
                    (work[r * width + k] + (p - factor) * work[rank * width + k]) % p;
            }
        }
        ++rank;
    }
    return rank;
}

}  // namespace

unsigned Elementary_Support::rank_modulo(std::size_t i, const std::vector<unsigned>& support,
                                         unsigned enough) {
    const std::vector<std::uint32_t>& table = residues(i);
    const std::size_t width = support.size();
    work_.resize(std::size_t(rows_) * width);
    for (unsigned r = 0; r < rows_; ++r)
        for (std::size_t c = 0; c < width; ++c)
            work_[r * width + c] = table[std::size_t(r) * columns_ + support[c]];
    // The first prime is 2^31 - 1, the one almost every row is decided with.
    if (primes_[i] == 2147483647u) {
        return eliminated_rank(work_, rows_, width, enough,
                               std::integral_constant<std::uint64_t, 2147483647u>{});
    }
    return eliminated_rank(work_, rows_, width, enough, std::uint64_t(primes_[i]));
}

bool Elementary_Support::is_elementary(const std::vector<unsigned>& support) {
    const unsigned wanted = static_cast<unsigned>(support.size()) - 1;
    if (wanted == 0) return true;
    // Hadamard's bound on a minor of order `wanted` over these columns: the product of the
    // largest `wanted` column norms.
    std::vector<double> norms;
    for (const unsigned c : support) norms.push_back(log2_norm_[c]);
    std::sort(norms.begin(), norms.end(), std::greater<>());
    double log2_bound = 1.0;
    for (unsigned k = 0; k < wanted; ++k) log2_bound += norms[k];
    // Each prime exceeds 2^30: enough of them that their product exceeds the bound.
    const std::size_t primes_needed = static_cast<std::size_t>(std::ceil(log2_bound / 30.0)) + 1;
    for (std::size_t i = 0; i < primes_needed; ++i) {
        if (rank_modulo(i, support, wanted) == wanted) return true;
    }
    return false;
}
