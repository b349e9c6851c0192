#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "tableau/worker_pool.h"

// A quicksort whose work is shared out over the threads of a pool: partitions around the median
// of three elements split a range into parts, the threads take the parts from one stack, and
// each part small enough is finished by another sort on the thread that took it. Equal elements
// may end in any order: the callers sort elements whose keys all differ (candidates after their
// duplicates are gone, modes by their supports), which every correct sort leaves in one order.
namespace parallel_sort_detail {

// Moves the median of *a, *b and *c to *result.
template <typename It, typename Less>
void move_median_to_first(It result, It a, It b, It c, Less& less) {
    if (less(*a, *b)) {
        if (less(*b, *c)) {
            std::iter_swap(result, b);
        } else if (less(*a, *c)) {
            std::iter_swap(result, c);
        } else {
            std::iter_swap(result, a);
        }
    } else if (less(*a, *c)) {
        std::iter_swap(result, a);
    } else if (less(*b, *c)) {
        std::iter_swap(result, c);
    } else {
        std::iter_swap(result, b);
    }
}

// Positions a block scan of the partition looks at before it pairs what it found.
constexpr std::ptrdiff_t block = 64;

// A comparator that finds the stopping places of a block scan itself, all at once, as
// Packed_Pattern_Less does: find_not_less(first, n, pivot, position, found) writes the positions
// position + i (0 <= i < n) of the elements first[i] not less than the pivot, in order, and
// find_not_greater_backward(end, n, pivot, position, found) those, position - i (1 <= i <= n), of
// the elements end[-i] the pivot is not less than; both return how many they wrote.
template <typename Less, typename T>
concept Block_Scanning = requires(const Less& less, const T* elements, const T& pivot,
                                  std::ptrdiff_t n, std::ptrdiff_t* found) {
    { less.find_not_less(elements, n, pivot, n, found) } -> std::same_as<std::ptrdiff_t>;
    {
        less.find_not_greater_backward(elements, n, pivot, n, found)
        } -> std::same_as<std::ptrdiff_t>;
};

// The left scan of a block: the positions (from `first`) of the n elements from `unread` on that
// are not less than the pivot, ascending, into `found`; returns how many.
template <typename It, typename T, typename Less>
std::ptrdiff_t scan_from_left(It first, It unread, std::ptrdiff_t n, const T& pivot, Less& less,
                              std::ptrdiff_t* found) {
    if constexpr (Block_Scanning<Less, T>) {
        return less.find_not_less(std::to_address(unread), n, pivot, unread - first, found);
    } else {
        std::ptrdiff_t count = 0;
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            found[count] = (unread - first) + i;
            count += less(unread[i], pivot) ? 0 : 1;
        }
        return count;
    }
}

// The right scan of a block: the positions of the n elements before `unread_end` that the pivot
// is not less than, descending, into `found`; returns how many.
template <typename It, typename T, typename Less>
std::ptrdiff_t scan_from_right(It first, It unread_end, std::ptrdiff_t n, const T& pivot,
                               Less& less, std::ptrdiff_t* found) {
    if constexpr (Block_Scanning<Less, T>) {
        return less.find_not_greater_backward(std::to_address(unread_end), n, pivot,
                                              unread_end - first, found);
    } else {
        std::ptrdiff_t count = 0;
        for (std::ptrdiff_t i = 1; i <= n; ++i) {
            found[count] = (unread_end - first) - i;
            count += less(pivot, unread_end[-i]) ? 0 : 1;
        }
        return count;
    }
}

// Partitions [first, last) around the median of its first, middle and last elements, which
// ends at *first; returns the start of the right part, whose elements the pivot is not greater
// than, while the pivot is not less than any element of the left part.
//
// A scan from the left stops at elements not less than the pivot, a scan from the right at
// elements not greater, and the two are swapped until the scans cross. Until then each scan
// reads only elements that no swap has touched, so the blocks below find the stopping places of
// a block of elements at a time without a branch on each comparison, and swap the k-th from the
// left with the k-th from the right. Once one side has no unread element left, the plain loop
// finishes from the same state; the pivot at *first and the median's bound stop both scans.
template <typename It, typename Less>
It partition_around_median(It first, It last, Less& less) {
    const It middle = first + (last - first) / 2;
    move_median_to_first(first, first + 1, middle, last - 1, less);
    // The pivot stays at *first throughout: the scans stop at it and never swap it.
    const auto pivot = *first;
    // Elements before `unread` were read from the left, those from `unread_end` on from the
    // right. The found positions wait in the buffers, the left ones ascending and the right ones
    // descending, from their `taken` count on.
    It unread = first + 1;
    It unread_end = last;
    std::ptrdiff_t left_found[block], right_found[block];
    std::ptrdiff_t left_count = 0, left_taken = 0, right_count = 0, right_taken = 0;
    // The plain loop's state: the next element its left scan reads, and the last one its right
    // scan stopped at.
    It left = first + 1;
    It right = last;
    while (true) {
        while (left_taken == left_count && unread < unread_end) {
            // A rest shorter than two blocks is shared between the scans, so that both find
            // about as many elements to swap and the plain loop is left with few.
            const std::ptrdiff_t rest = unread_end - unread;
            const std::ptrdiff_t n = rest < 2 * block ? (rest + 1) / 2 : block;
            left_count = scan_from_left(first, unread, n, pivot, less, left_found);
            left_taken = 0;
            unread += n;
        }
        while (right_taken == right_count && unread < unread_end) {
            const std::ptrdiff_t n = std::min(block, unread_end - unread);
            right_count = scan_from_right(first, unread_end, n, pivot, less, right_found);
            right_taken = 0;
            unread_end -= n;
        }
        if (left_taken == left_count || right_taken == right_count) break;
        // Both positions lie in parts already read, the left one before every unread element
        // and the right one after them: the plain loop would swap exactly these two.
        while (left_taken < left_count && right_taken < right_count) {
            left = first + left_found[left_taken++];
            right = first + right_found[right_taken++];
            std::iter_swap(left, right);
            ++left;
        }
    }
    while (true) {
        while (less(*left, pivot)) ++left;
        --right;
        while (less(pivot, *right)) --right;
        if (!(left < right)) return left;
        std::iter_swap(left, right);
        ++left;
    }
}

// Parts of fewer elements than this are never partitioned: the median of three elements bounds
// both scans of a partition only in longer ones.
constexpr std::ptrdiff_t shortest_partitioned = 17;

// Partitions [first, last) while a part has more than `small` elements (and at least
// shortest_partitioned) and may still be partitioned (`depth` partitions deep at most), and hands
// every part it leaves to finish(first, last); a part that reaches the depth is handed over
// whole, however large.
template <typename It, typename Less, typename Finish>
void partition_down_to(It first, It last, std::ptrdiff_t depth, Less& less, std::ptrdiff_t small,
                       Finish& finish) {
    while (last - first > small && last - first >= shortest_partitioned && depth > 0) {
        --depth;
        const It cut = partition_around_median(first, last, less);
        partition_down_to(cut, last, depth, less, small, finish);
        last = cut;
    }
    if (first != last) finish(first, last);
}

// The partitions a range of `length` elements may take: twice its logarithm, as an introsort
// allows, so that an unlucky input costs no more than a few full sorts.
inline std::ptrdiff_t depth_limit(std::ptrdiff_t length) {
    return 2 * (std::bit_width(static_cast<std::size_t>(length)) - 1);
}

// A range still to be sorted, with the partitions it may still take.
template <typename It>
struct Part {
    It first;
    It last;
    std::ptrdiff_t depth;
};

}  // namespace parallel_sort_detail

// Sorts [first, last) by `less` with the threads of `pool` as far as parts of at most `small`
// elements (or 16, when small is less; larger only where an unlucky input has used up the
// partitions): each part that the partitions leave is handed to finish(first, last, thread), on
// the thread that left it, to be sorted to the end; the parts cover the range. `less` must be a
// strict weak order and safe to call from several threads at once.
//
// The parts that partitions leave are independent, so the threads share them from one stack: a
// thread takes the largest part, partitions it once and puts both pieces back while the part is
// large, and partitions a smaller one down to the small parts itself.
template <typename It, typename Less, typename Finish>
void parallel_sort_down_to(It first, It last, Less less, Worker_Pool& pool, std::ptrdiff_t small,
                           Finish finish) {
    namespace detail = parallel_sort_detail;
    const std::ptrdiff_t length = last - first;
    if (length == 0) return;
    const std::ptrdiff_t depth = detail::depth_limit(length);
    if (pool.size() == 1) {
        auto on_thread = [&finish](It part_first, It part_last) {
            finish(part_first, part_last, 0u);
        };
        detail::partition_down_to(first, last, depth, less, small, on_thread);
        return;
    }
    // Parts of more than this many elements are shared out further: about eight per thread.
    const std::ptrdiff_t split = std::max<std::ptrdiff_t>(4096, length / (8 * pool.size()));
    std::vector<detail::Part<It> > parts{{first, last, depth}};
    std::mutex mutex;
    std::condition_variable changed;
    unsigned busy = 0;  // threads working on a part they took
    pool.run([&](unsigned thread) {
        auto on_thread = [&finish, thread](It part_first, It part_last) {
            finish(part_first, part_last, thread);
        };
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            changed.wait(lock, [&] { return !parts.empty() || busy == 0; });
            if (parts.empty()) return;
            const auto largest = std::max_element(
                parts.begin(), parts.end(),
                [](const auto& a, const auto& b) { return a.last - a.first < b.last - b.first; });
            const detail::Part<It> part = *largest;
            parts.erase(largest);
            ++busy;
            lock.unlock();
            if (part.last - part.first > std::max(split, small) && part.depth > 0) {
                const It cut = detail::partition_around_median(part.first, part.last, less);
                lock.lock();
                parts.push_back({part.first, cut, part.depth - 1});
                parts.push_back({cut, part.last, part.depth - 1});
            } else {
                detail::partition_down_to(part.first, part.last, part.depth, less, small,
                                          on_thread);
                lock.lock();
            }
            --busy;
            changed.notify_all();
        }
    });
}

// Parts that parallel_sort leaves to std::sort: the partitions' block scans compare without
// branching, and std::sort finishes a part this short by insertion.
constexpr std::ptrdiff_t finished_part = 16;

// Sorts [first, last) by `less` with the threads of `pool`, partitioning down to parts of at most
// finished_part elements, which std::sort finishes. `less` must be a strict weak order and safe
// to call from several threads at once.
template <typename It, typename Less>
void parallel_sort(It first, It last, Less less, Worker_Pool& pool) {
    auto by_std_sort = [&less](It part_first, It part_last, unsigned) {
        std::sort(part_first, part_last, less);
    };
    parallel_sort_down_to(first, last, less, pool, finished_part, by_std_sort);
}
