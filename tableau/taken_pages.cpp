#include "tableau/taken_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

// The size of a transparent huge page on x86-64; where it is another, the advice covers fewer
// or more small pages, and stays advice.
constexpr std::uintptr_t huge_page = std::uintptr_t(2) << 20;

}  // namespace

void take_pages(void* first, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (bytes < taken_at_once) return;
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(first);
    const std::uintptr_t from = (start + page - 1) & ~(page - 1);
    const std::uintptr_t to = (start + bytes) & ~(page - 1);
    if (to <= from) return;
    // The block's whole huge pages are asked for as such: the tables that drop duplicate
    // candidates are looked up at random places, tens of millions of times a step, and a table
    // of hundreds of megabytes in pages of 4 KiB lies far beyond what the processor's cache of
    // page translations (TLB) covers, so that a look-up would also walk the page tables.
    const std::uintptr_t huge_from = (start + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t huge_to = (start + bytes) & ~(huge_page - 1);
    if (huge_to > huge_from) {
        madvise(reinterpret_cast<void*>(huge_from), huge_to - huge_from, MADV_HUGEPAGE);
    }
    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)first;
    (void)bytes;
#endif
}
