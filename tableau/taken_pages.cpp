#include "tableau/taken_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void take_pages(void* first, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (bytes < taken_at_once) return;
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(first);
    const std::uintptr_t from = (start + page - 1) & ~(page - 1);
    const std::uintptr_t to = (start + bytes) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)first;
    (void)bytes;
#endif
}
