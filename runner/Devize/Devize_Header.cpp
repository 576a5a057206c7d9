/*
 * Reads the archive's header chunk into an SGameHeader and spreads its values into process-wide
 * switches and owned name copies. Archive_ParseHeader seeks to fixed offsets from the chunk start,
 * reads each field only when the format version has it, and fills the caller's header only when no
 * read failed. Archive_LoadHeader, the first reading, takes the names, the surface size and the
 * switches. Archive_ReadHeader, the second reading, keeps the header and passes the room values to
 * the archive services. Archive_ResetHeaderSwitches puts the switches back for the next game.
 */
#include "Devize/Devize_Header.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Base/Base_Reader.h"
#include "Code/Code_GC.h"
#include "Devize/Devize_Archive.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Platform/DebugConsole.h"
#include "Platform/Timing.h"

bool g_ArchiveGeneration2 = false;
bool g_NewCodeLayout = true;  // this game's archives are version 17
// g_ObjectModel lives with the collector (Code_GC.cpp).
int32_t g_HeaderKind = HEADER_KIND_GEN8;
bool g_ExternalCallsOff = false;
bool g_InAWindow = false;
SGameHeader g_GameHeader;

namespace {
std::string s_configName, s_projectName, s_displayName;
uint32_t s_surfaceWidth = 0, s_surfaceHeight = 0;

// Where the room order's count sits for each format version (indices follow it).
uint32_t RoomOrderPosition(int version) {
    // From version 10 on, each position is where that version's last field ends: version 13 reads
    // word120 at 120, so the count sits at 124, and version 14 adds word124, which moves it to
    // 128.
    if (version <= 7) return 44;
    if (version <= 9) return 100;
    if (version == 10) return 104;
    if (version == 11) return 112;
    if (version == 12) return 120;
    if (version == 13) return 124;
    return 128;
}

// A 64-bit word stored as two u32: the lower one sign-extended, the upper one
// ORed in above it (a lower word with bit 31 set makes the upper half all ones).
uint64_t Word64(Base_Reader& r) {
    const uint32_t lower = r.U32();
    const uint32_t upper = r.U32();
    // Example: a lower word of 0x80000000 with an upper word of 0 gives 0xFFFFFFFF80000000, while
    // a lower word of 5 with an upper word of 1 gives 0x0000000100000005.
    return uint64_t(int64_t(int32_t(lower))) | uint64_t(upper) << 32;
}
double GameSpeed(double stored) { return SFrameTimer::UsableRate(stored); }
}  // namespace

int32_t SGameHeader::RoomOrder(uint32_t i) const {
    // An out-of-range index and a header without a room order both give -1; memcpy reads the
    // unaligned entry, so i = 2 takes bytes 8 to 11.
    if (i >= roomOrderCount || !roomOrder) return -1;
    int32_t v;
    memcpy(&v, roomOrder + 4 * size_t(i), 4);
    return v;
}

bool Archive_ParseHeader(const SChunk& chunk, SGameHeader& out) {
    Base_Reader r(chunk, "GEN8");
    SGameHeader h;
    const uint64_t base = r.ChunkStart();
    auto at = [&](uint32_t position) { return r.Seek(base + position); };
    // An empty chunk, or a reader that failed at construction, leaves data null.
    if (!r.Failed() && chunk.length > 0) h.data = r.Archive().data + chunk.offset;
    h.length = chunk.length;
    at(0);
    h.debug = r.U8();
    h.formatVersion = r.U8();
    const int version = h.formatVersion;
    at(4);
    h.fileName = r.String(r.U32());
    h.configName = r.String(r.U32());
    h.lastInstanceId = r.U32();
    h.lastTileId = r.U32();
    h.gameId = r.U32();
    if (const uint8_t* guid = r.Bytes(16)) memcpy(h.guid, guid, 16);
    h.projectName = r.String(r.U32());
    h.majorVersion = r.I32();
    h.minorVersion = r.I32();
    if (version >= 8) {
        at(60);
        h.windowWidth = r.U32();
        h.windowHeight = r.U32();
        h.infoFlags = r.U32();
        h.gameSpeed = GameSpeed(r.F64());
    }
    if (version >= 10) {
        at(100);
        h.displayName = r.String(r.U32());
    }
    if (version >= 11) {
        at(104);
        h.word104 = Word64(r);
    }
    if (version >= 12) {
        at(112);
        h.featureBits = Word64(r);
    }
    if (version >= 13) {
        at(120);
        h.word120 = r.U32();
    }
    // No seek is needed here: every version of 14 or more also read word120 at 120, which leaves
    // the reader at 124.
    if (version >= 14) h.word124 = r.U32();
    at(RoomOrderPosition(version));
    h.roomOrderCount = r.U32();
    // The product is formed in 64 bits so that a huge count cannot wrap: 0x40000000 entries would
    // give 0 in 32 bits but give 4 GiB here.
    if (!r.Failed() && uint64_t(h.roomOrderCount) * 4 > r.Remaining())
        r.Fail("room order of %u entries does not fit in the chunk", h.roomOrderCount);
    if (!r.Failed()) h.roomOrder = r.Bytes(uint64_t(h.roomOrderCount) * 4);
    // One check after all the reads covers each of them, and on failure the caller's header is
    // left as it was.
    if (r.Failed()) {
        r.Report();
        return false;
    }
    out = h;
    return true;
}

bool Archive_LoadHeader(const SChunk& chunk) {
    SGameHeader h;
    if (!Archive_ParseHeader(chunk, h)) return false;
    g_GameHeader = h;
    // These are owned copies, so the names stay readable after g_GameHeader is replaced or reset.
    s_configName = h.configName ? h.configName : "";
    s_projectName = h.projectName ? h.projectName : "";
    if (h.formatVersion >= 10) s_displayName = h.displayName ? h.displayName : "";
    // This line only sets the switch; clearing it is left to Archive_ResetHeaderSwitches.
    if (h.infoFlags & HEADER_INFO_NOEXTERNALCALLS) g_ExternalCallsOff = true;
    if (h.formatVersion >= 8) {
        s_surfaceWidth = h.windowWidth;
        s_surfaceHeight = h.windowHeight;
        // The application surface is first made at the game's window size,
        // whatever size the display has by then.
        GR_AppSurfaceWidth = int32_t(h.windowWidth);
        GR_AppSurfaceHeight = int32_t(h.windowHeight);
        g_ObjectModel = (h.infoFlags & HEADER_INFO_OBJECTMODEL) != 0;
        // The bit is cleared after h was copied into g_GameHeader, so only the kept header carries
        // the windowed state.
        if (g_InAWindow) g_GameHeader.infoFlags &= ~HEADER_INFO_FULLSCREEN;
    }
    // Example: version 14 gives false and version 15 gives true.
    g_NewCodeLayout = h.formatVersion > 14;
    g_HeaderKind = HEADER_KIND_GEN8;
    g_ArchiveGeneration2 = h.majorVersion > 1;
    return true;
}

bool Archive_ReadHeader(const SChunk& chunk) {
    SGameHeader h;
    if (!Archive_ParseHeader(chunk, h)) return false;
    // The first reading's window values stay for versions without them.
    if (h.formatVersion < 8) {
        // Versions below 8 read no window fields, so without this step the second reading would
        // zero the size and flags that the first reading took.
        h.windowWidth = g_GameHeader.windowWidth;
        h.windowHeight = g_GameHeader.windowHeight;
        h.infoFlags = g_GameHeader.infoFlags;
    } else if (g_InAWindow) {
        h.infoFlags &= ~HEADER_INFO_FULLSCREEN;
    }
    g_GameHeader = h;
    if (g_ArchiveServices.Room_SetLastInstanceId) g_ArchiveServices.Room_SetLastInstanceId(h.lastInstanceId);
    if (g_ArchiveServices.Room_SetLastTileId) g_ArchiveServices.Room_SetLastTileId(h.lastTileId);
    if (g_ArchiveServices.Room_SetOrder) g_ArchiveServices.Room_SetOrder(g_GameHeader);
    // g_ObjectModel was set by the first reading, so this step depends on Archive_LoadHeader
    // having run before it.
    if (g_ObjectModel && g_ArchiveServices.JS_InitEnvironment) g_ArchiveServices.JS_InitEnvironment();
    return true;
}

void Archive_ResetHeaderSwitches() {
    g_ArchiveGeneration2 = false;
    g_NewCodeLayout = true;
    g_ObjectModel = false;
    g_HeaderKind = HEADER_KIND_GEN8;
    g_ExternalCallsOff = false;
    // This also puts featureBits back to all ones and drops every pointer into the archive.
    g_GameHeader = SGameHeader{};
}

const char* Archive_ConfigName() { return s_configName.c_str(); }
const char* Archive_ProjectName() { return s_projectName.c_str(); }
const char* Archive_DisplayName() { return s_displayName.c_str(); }
void Archive_SetProjectName(const char* name) { s_projectName = name ? name : ""; }

void Archive_ApplicationSurfaceSize(uint32_t* width, uint32_t* height) {
    *width = s_surfaceWidth;
    *height = s_surfaceHeight;
}
