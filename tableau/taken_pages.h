#pragma once

#include <cstddef>

// Takes the whole pages of the `bytes` bytes from `first` in one call, before they are written:
// on the virtual machines this runs on, a page fault costs several times the clearing of its
// page, and a large block written for the first time would take one fault per page. The block's
// whole huge pages (2 MiB), where it has any, are asked for as huge pages. Advice only: where
// the system cannot, the pages are taken as they are written. Blocks of fewer than
// taken_at_once bytes are left as they are.
void take_pages(void* first, std::size_t bytes);

constexpr std::size_t taken_at_once = std::size_t(1) << 18;
