/*
 * Manages the malloc block of a candidate list: it grows by doubling through realloc, copies other
 * lists' pairs into positions already reserved, and hands pages to or back from the system with
 * madvise. Every block carries 8 bytes beyond its pairs, so a full 64-bit number can be written at
 * the last pair. The page helpers act only on whole pages inside a byte range, so bytes outside it
 * are not touched. Large ranges are split over the pool's threads, and small ones are handled by
 * the calling thread.
 */
#include "tableau/candidate_list.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "tableau/taken_pages.h"

Candidate_List::~Candidate_List() { std::free(block_); }

Candidate_List::Candidate_List(Candidate_List&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      code_(other.code_) {}

Candidate_List& Candidate_List::operator=(Candidate_List&& other) noexcept {
    if (this != &other) {
        std::free(block_);
        block_ = std::exchange(other.block_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        code_ = other.code_;
    }
    return *this;
}

void Candidate_List::use(Pair_Code code) {
    if (!empty()) throw std::logic_error("Candidate_List::use: the list holds pairs");
    release();
    code_ = code;
}

void Candidate_List::reallocate(std::size_t bytes) {
    if (bytes == 0) {
        release();
        return;
    }
    // The 8 extra bytes let store and push_back write a whole 64-bit number at the last pair.
    void* moved = std::realloc(block_, bytes + sizeof(std::uint64_t));
    if (moved == nullptr) throw std::bad_alloc();
    block_ = moved;
}

void Candidate_List::grow(std::size_t count) {
    // A list with room for 100 pairs that needs 101 grows to 200; an empty list starts at 64.
    const std::size_t capacity = std::max({count, 2 * capacity_, std::size_t(64)});
    reallocate(capacity * code_.bytes());
    capacity_ = capacity;
}

std::size_t Candidate_List::extend(std::size_t count, std::size_t expected) {
    if (size_ + count > capacity_) grow(std::max(size_ + count, expected));
    const std::size_t first = size_;
    size_ += count;
    return first;
}

void Candidate_List::copy_in(std::size_t position, const Candidate_List& from) {
    if (!(from.code_ == code_)) {
        throw std::logic_error("Candidate_List::copy_in: the lists store their pairs differently");
    }
    // Checked in this order so that size_ - position cannot wrap, since position is tested first.
    if (position > size_ || from.size_ > size_ - position) {
        throw std::out_of_range("Candidate_List::copy_in: beyond the list");
    }
    if (from.empty()) return;
    std::memcpy(bytes() + position * code_.bytes(), from.bytes(), from.size_ * code_.bytes());
}

void Candidate_List::release() {
    std::free(block_);
    block_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

void Candidate_List::make_room_for_keys(std::size_t bytes) {
    const std::size_t pair_bytes = code_.bytes();
    // For example, 1000 pairs of 6 bytes with keys of 16 bytes need 16000 bytes, which is room for
    // 2667 pairs.
    if (size_ * bytes > capacity_ * pair_bytes) {
        const std::size_t capacity = (size_ * bytes + pair_bytes - 1) / pair_bytes;
        reallocate(capacity * pair_bytes);
        capacity_ = capacity;
    }
}

void Candidate_List::shrink_to(std::size_t count) {
    // A count of 0 frees the block through reallocate.
    size_ = count;
    reallocate(count * code_.bytes());
    capacity_ = count;
}

Candidate_List::Pages Candidate_List::whole_pages(std::size_t from, std::size_t to) const {
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t block = reinterpret_cast<std::uintptr_t>(block_);
    // Rounded inward to the first page boundary at or after from and the last one at or before to,
    // so the pages lie wholly inside the range.
    const std::uintptr_t first = (block + from + page - 1) & ~(page - 1);
    const std::uintptr_t end = (block + to) & ~(page - 1);
    return Pages{first, end > first ? (end - first) / page : 0, page};
}

void Candidate_List::advise_in_threads(std::size_t from, std::size_t to, int advice,
                                       Worker_Pool& pool) {
    const Pages pages = whole_pages(from, to);
    // With one thread, or fewer than shared_release_pages pages, the advice is skipped here.
    if (pool.size() <= 1 || pages.count < shared_release_pages) return;
    const unsigned threads = pool.size();
    pool.run([&](unsigned thread) {
        // Thread t of T takes pages [count t / T, count (t+1) / T); with 10 pages and 4 threads
        // that gives 0-2, 2-5, 5-7 and 7-10.
        const std::uintptr_t first = pages.first + pages.size * (pages.count * thread / threads);
        const std::uintptr_t last =
            pages.first + pages.size * (pages.count * (thread + 1) / threads);
        // Advice only: where it fails, the pages are given back or taken as before.
        madvise(reinterpret_cast<void*>(first), last - first, advice);
    });
}

void Candidate_List::take_pages(std::size_t from, std::size_t to, Worker_Pool& pool) {
    if (to <= from) return;
#ifdef MADV_POPULATE_WRITE
    // Shared only where advise_in_threads would share it; the single call below handles the rest.
    if (pool.size() > 1 && whole_pages(from, to).count >= shared_release_pages) {
        advise_in_threads(from, to, MADV_POPULATE_WRITE, pool);
        return;
    }
#endif
    ::take_pages(bytes() + from, to - from);
}

void Candidate_List::let_go(std::size_t first, std::size_t last) {
    // Starting 8 bytes in keeps the page that the number written for pair first - 1 reaches.
    const Pages pages = whole_pages(first * code_.bytes() + 8, last * code_.bytes());
    // Advice only: where it fails, the pages stay taken.
    if (pages.count > 0) {
        madvise(reinterpret_cast<void*>(pages.first), pages.count * pages.size, MADV_DONTNEED);
    }
}

void Candidate_List::shrink_to(std::size_t count, Worker_Pool& pool) {
    // The whole pages of the block beyond the pairs kept and the 8 bytes to spare: giving them
    // back changes nothing that the block goes on holding, and no bytes of the allocator's.
    advise_in_threads(count * code_.bytes() + 8, capacity_ * code_.bytes(), MADV_DONTNEED, pool);
    shrink_to(count);
}
