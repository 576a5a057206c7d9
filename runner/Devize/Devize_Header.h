// The archive header chunk (GEN8, also GEN7 and GENL) and the process-wide values
// it sets. It is read twice: once before anything else for the code load
// (Archive_LoadHeader) and again in stored order by the chunk pass
// (Archive_ReadHeader).
#pragma once
#include <cstdint>

struct SChunk;

// What one header chunk says. Texts point into the archive (null when absent).
struct SGameHeader {
    const uint8_t* data = nullptr;  // the chunk data inside the archive
    uint32_t length = 0;
    uint8_t debug = 0;
    uint8_t formatVersion = 0;
    const char* fileName = nullptr;  // the game's file name (the debug overlay shows it)
    const char* configName = nullptr;
    const char* projectName = nullptr;
    const char* displayName = nullptr;  // version 10 and later
    uint32_t lastInstanceId = 0;
    uint32_t lastTileId = 0;
    uint32_t gameId = 0;
    uint8_t guid[16] = {};
    int32_t majorVersion = 0;
    int32_t minorVersion = 0;
    uint32_t windowWidth = 0, windowHeight = 0, infoFlags = 0;  // version 8 and later
    // Frames per second the newer format paces by (version 8 and later); 0 means
    // no target. A stored value that is not a finite number above 0 reads as 0,
    // one below 1 as 1, and one above HEADER_MAX_GAME_SPEED as that limit.
    double gameSpeed = 0.0;
    uint64_t word104 = 0;            // version 11 and later, no reader
    uint64_t featureBits = ~0ull;    // version 12 and later; all bits before
    uint32_t word120 = 0, word124 = 0;  // versions 13 and 14 on, no reader
    uint32_t roomOrderCount = 0;
    const uint8_t* roomOrder = nullptr;  // roomOrderCount u32 room indices (unaligned)

    int32_t RoomOrder(uint32_t i) const;  // -1 out of range
};

// Info flag bits.
constexpr uint32_t HEADER_INFO_FULLSCREEN = 1u << 0;
constexpr uint32_t HEADER_INFO_NOEXTERNALCALLS = 1u << 12;
constexpr uint32_t HEADER_INFO_OBJECTMODEL = 1u << 15;

// The fastest game speed a header may ask for: a frame of one microsecond.
constexpr double HEADER_MAX_GAME_SPEED = 1000000.0;

constexpr int32_t HEADER_KIND_GEN8 = 800;
constexpr int32_t HEADER_KIND_OLD = 700;  // "GEN7" or "GENL"

// Reads a header chunk with every field its version has; false (and a debug
// console line) when the chunk is too short for them or a text lies outside the
// archive.
bool Archive_ParseHeader(const SChunk& chunk, SGameHeader& header);

// ---- process-wide values the header sets ----------------------------------------
// The archive-generation flag: the major version is above 1. Game end puts it
// and the switches below back to their start values
// (Archive_ResetHeaderSwitches), so a second game in the same process reads
// with its own layout.
extern bool g_ArchiveGeneration2;
extern bool g_NewCodeLayout;     // format version above 14: the newer VARI, FUNC and CODE layouts
extern bool g_ObjectModel;       // info bit 15: the object-and-method runtime and its collector
extern int32_t g_HeaderKind;     // HEADER_KIND_GEN8 or HEADER_KIND_OLD
// Set by "-steam", by info bit 12 and for a launched game; cleared at game end.
extern bool g_ExternalCallsOff;
// "-inawindow": the full-screen bits of the header and of the options are cleared when read.
extern bool g_InAWindow;

// The header as the chunk pass kept it (Archive_ReadHeader).
extern SGameHeader g_GameHeader;

// First reading, for the code load: keeps the header and takes the debug flag,
// format version, names (owned copies), game id, window size and info flags, and
// sets the flags above (the generation flag last); the window size is also the
// size the application surface is first made at. False for a corrupt chunk,
// with nothing changed.
bool Archive_LoadHeader(const SChunk& chunk);
// Second reading, in the chunk pass: keeps the header, game id and GUID, hands
// the last instance and tile ids and the room order to the room store and,
// with the object model on, builds the object runtime's environment.
bool Archive_ReadHeader(const SChunk& chunk);

// Game end: the switches above and the kept header go back to their values
// at program start.
void Archive_ResetHeaderSwitches();

// Owned copies made by the first reading ("" when absent).
const char* Archive_ConfigName();
const char* Archive_ProjectName();
const char* Archive_DisplayName();
void Archive_SetProjectName(const char* name);
// The application-surface size the first reading took from the window size.
void Archive_ApplicationSurfaceSize(uint32_t* width, uint32_t* height);
