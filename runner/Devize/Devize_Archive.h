// The game archive: an IFF "FORM" container of tagged chunks, read in stored
// order with each chunk handed to the store that owns it.
//
// Container: u32 "FORM", u32 length (the archive size - 8), then chunks {u32 tag,
// u32 length N, N bytes}. Every offset inside a chunk counts from the first byte
// of "FORM". The archive stays in memory, writable, for the whole game: readers
// keep pointers into it and the texture-page records are rewritten in place.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Base/Base_Reader.h"

struct SGameHeader;

// ---- walking the container ----------------------------------------------------------
// Walks the chunks of an archive in stored order. A chunk whose header or data
// would run past the end of the archive stops the walk as a failure.
class CChunkWalker {
public:
    explicit CChunkWalker(const SArchive& archive);
    // The length word equals the archive size - 8 and the archive has at least 9 bytes.
    bool ContainerOk() const { return m_containerOk; }
    // The next chunk and its tag (the four characters as stored, read as a u32);
    // false at the end of the archive or on a broken chunk (see Failed).
    bool Next(SChunk& chunk, uint32_t& tag);
    bool Failed() const { return m_failed; }
    uint64_t Offset() const { return m_next; }

private:
    const SArchive* m_archive;
    uint64_t m_next = 8;
    bool m_containerOk = false;
    bool m_failed = false;
};

// The four characters of a tag, NUL-terminated.
struct SChunkTagText {
    char text[5];
};
SChunkTagText Archive_TagText(uint32_t tag);
constexpr uint32_t Archive_Tag(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 | uint32_t(uint8_t(t[3])) << 24;
}

// ---- what the chunk pass calls of other subsystems -----------------------------------
// A chunk reader: false means the chunk is corrupt (it reported why) and the load fails.
using ArchiveChunkReader = bool (*)(const SChunk& chunk);
using ArchiveHook = void (*)();

// The readers and steps that other subsystems own. Each owner fills its entries
// at start-up; an empty reader entry skips its chunk with a line on the silent
// console, an empty hook is not called.
struct SArchiveServices {
    // Stores emptied before the chunks are read, in this order among the stores
    // the pass empties itself: sounds, sprites, backgrounds, paths, scripts,
    // fonts, timelines, objects, rooms, options; then, for second-generation
    // archives, the camera manager and the room layer state.
    ArchiveHook Sound_InitStore = nullptr;
    ArchiveHook Script_Init = nullptr;
    ArchiveHook TimeLine_Init = nullptr;
    ArchiveHook Object_Init = nullptr;
    ArchiveHook Room_Init = nullptr;
    ArchiveHook CameraManager_Reset = nullptr;
    ArchiveHook Room_ResetLayers = nullptr;

    // Before the walk: the variable tables from the compiled game's descriptor,
    // the collector's generation records and the global instance.
    ArchiveHook PrepareGlobals = nullptr;
    // After the walk: the object runtime's global objects (object model only),
    // then the compiled code's variable and function slots resolved by name.
    ArchiveHook BuildObjectModelGlobals = nullptr;
    bool (*ResolveSlots)() = nullptr;  // false: a name cannot be bound, the load fails

    // Chunk readers by the name of the chunk they read.
    ArchiveChunkReader Extension_Load = nullptr;      // EXTN
    ArchiveChunkReader Audio_Load = nullptr;          // SOND, new audio system
    ArchiveChunkReader Sound_Init = nullptr;          // SOND, legacy sounds
    ArchiveChunkReader AudioGroup_Load = nullptr;     // AGRP, new audio system only
    ArchiveChunkReader Script_Load = nullptr;         // SCPT
    ArchiveChunkReader Shader_Load = nullptr;         // SHDR
    ArchiveChunkReader TimeLine_Load = nullptr;       // TMLN
    ArchiveChunkReader Object_Load = nullptr;         // OBJT
    ArchiveChunkReader Room_Load = nullptr;           // ROOM
    ArchiveChunkReader EmbeddedImages_Load = nullptr; // EMBI, followed by ParticleShapes_FindEmbedded
    ArchiveHook ParticleShapes_FindEmbedded = nullptr;
    ArchiveChunkReader TextureGroups_Load = nullptr;  // TGIN
    ArchiveChunkReader Audio_WAVs = nullptr;          // AUDO, new audio system
    ArchiveChunkReader Wave_Init = nullptr;           // AUDO, legacy sounds
    ArchiveChunkReader Code_LoadChunk = nullptr;      // CODE
    ArchiveChunkReader Code_LoadFunctions = nullptr;  // FUNC
    // Replaces the archive texture numbers of the texture groups by page numbers
    // (end of TXTR): pages[i] is the page made for archive texture i.
    void (*TextureGroups_RemapPages)(const int32_t* pages, int count) = nullptr;

    // The header's hand-over to the room store and the object runtime.
    void (*Room_SetLastInstanceId)(uint32_t id) = nullptr;
    void (*Room_SetLastTileId)(uint32_t id) = nullptr;
    void (*Room_SetOrder)(const SGameHeader& header) = nullptr;
    ArchiveHook JS_InitEnvironment = nullptr;
};
extern SArchiveServices g_ArchiveServices;

// ---- the chunk pass ---------------------------------------------------------------------
// Empties the stores, prepares the globals, hands every chunk in stored order to
// its reader and resolves the compiled code's slots. False when no archive was
// given, the container is broken (length word, size, a chunk outside the
// archive), a reader found its chunk corrupt or a tag is unknown; the archive
// is used in place, never copied.
bool Archive_ProcessChunks(uint8_t* data, size_t size);
// The chunk pass of the game preparation: logs "LoadGameData()\n" and, when the
// pass fails, "Failed to load the game\n" on the log console.
bool LoadGameData(uint8_t* data, size_t size);

// The archive of the last chunk pass (data null before one).
const SArchive& Archive_Current();

// TXTR: a texture page per entry, then the kept TPAG records take the page
// numbers in place of the archive's texture numbers.
bool Archive_ReadTextures(const SChunk& chunk);
// Page number of each archive texture of the last TXTR (count 0 before one).
const int32_t* Archive_TexturePages(int* count);

// Code index lists kept from GLOB (global-script code, run by the script
// preparation) and GMEN (game-end code).
struct SCodeIndexList {
    uint32_t count = 0;
    const uint8_t* words = nullptr;  // count u32 inside the archive
    int32_t At(uint32_t i) const;    // -1 out of range
};
const SCodeIndexList& Archive_GlobalScripts();
const SCodeIndexList& Archive_GameEndCode();

// Game end: forgets what the pass kept (chunk pointers, the page list). The
// archive's original texture numbers are remembered across this, so a new pass
// over the same archive memory maps the records from their original values.
void Archive_Free();
