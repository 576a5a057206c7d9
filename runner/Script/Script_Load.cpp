// The SCPT chunk reader.
#include <cstdint>
#include <vector>

#include "Base/Base_Reader.h"
#include "Script/Script_Main.h"

bool Script_Load(const SChunk& chunk) {
    Base_Reader r(chunk, "SCPT");
    uint32_t count = 0;
    r.ListCount(count);
    struct SEntry {
        const char* name;  // null: empty slot
        int32_t codeIndex;
    };
    std::vector<SEntry> entries(count, SEntry{nullptr, -1});
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        // Each slot's reference sits at a fixed place, four bytes per slot after the count, so the
        // reader returns there after reading the previous entry.
        r.Seek(chunk.offset + 4 + 4 * uint64_t(i));
        const uint32_t ref = r.U32();
        // A zero reference, or one that Entry rejects, leaves the slot empty, with a null name and
        // index -1.
        if (ref == 0 || !r.Entry(ref, 8)) continue;
        const char* name = r.String(r.U32());
        entries[i] = SEntry{name ? name : "", r.I32()};
    }
    if (r.Failed()) {
        r.Report();
        return false;
    }
    // Every entry is checked: only a failed allocation can stop the store here.
    if (!Script_Resize(static_cast<int32_t>(count))) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (entries[i].name && !Script_Set(static_cast<int32_t>(i), entries[i].name, entries[i].codeIndex)) {
            // A failed Set empties the whole store instead of leaving part of it filled.
            Script_Init();
            return false;
        }
    return true;
}
