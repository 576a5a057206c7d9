// Exact resizing of a tracked block for callers that write the new bytes
// themselves (an inflater growing its output, say). Kept apart from
// MemoryManager.h so that its few callers do not rebuild every includer.
#pragma once
#include <cstddef>

namespace MemoryManager {

// Resizes a block from Alloc to exactly size bytes (larger or smaller): the
// first bytes up to the smaller of the two sizes are kept and new bytes are
// left uncleared. A guarded block grows or shrinks in place where the system
// can, so a large block is neither copied nor touched twice; other blocks move.
// Null block: an uncleared Alloc. Size 0, or a failure (reported as a failed
// Alloc is), returns null and leaves the block valid. Resizing a block this
// allocator did not hand out stops the program.
void* Resize(void* block, size_t size, const char* file, int line);

}  // namespace MemoryManager
