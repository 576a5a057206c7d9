// Page-backed regions for memory that is filled once and kept for the life of
// the program (allocator chunks, value-cell and bucket slabs).
#pragma once
#include <cstddef>

namespace MemoryPages {

// A zeroed region of at least `bytes`, page aligned, with every page already
// backed. The first touch of a fresh page costs a fault each; backing a whole
// region in one request is many times cheaper, and keeps that cost out of the
// first use of each block carved from it. Null when the system refuses.
// Regions are never returned.
void* AllocBacked(size_t bytes);

// Backs the whole pages inside [block, block + bytes) in one request, for a
// fresh block about to be filled whole (a clearing allocation): its fill would
// otherwise fault the pages in one by one. Pages already backed are left as
// they are; small blocks and a kernel without the request are left alone.
void Prefault(void* block, size_t bytes);

}  // namespace MemoryPages
