#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

// An allocator for the large tables that are read at random places, one look per candidate pair:
// a block of at least 2 MiB is aligned to 2 MiB and the kernel is asked to back it with huge
// pages (transparent huge pages, where the system leaves them to the program's advice). With
// 4 KiB pages nearly every look at a table of hundreds of megabytes also misses the processor's
// page-table cache; with 2 MiB pages it halves the time of a look (measured here on tables of
// 128 MiB and 1 GiB). Smaller blocks come from operator new as usual.
template <typename T>
struct Huge_Page_Allocator {
    using value_type = T;
    static constexpr std::size_t huge_page = std::size_t(2) << 20;

    Huge_Page_Allocator() = default;
    template <typename U>
    Huge_Page_Allocator(const Huge_Page_Allocator<U>&) {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < huge_page) return static_cast<T*>(::operator new(bytes));
        const std::size_t whole = (bytes + huge_page - 1) / huge_page * huge_page;
        void* block = std::aligned_alloc(huge_page, whole);
        if (block == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        // Advice only: where it fails, the block has pages of the usual size.
        madvise(block, whole, MADV_HUGEPAGE);
#endif
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t n) {
        if (n * sizeof(T) < huge_page) {
            ::operator delete(block);
        } else {
            std::free(block);
        }
    }

    template <typename U>
    bool operator==(const Huge_Page_Allocator<U>&) const {
        return true;
    }
};
