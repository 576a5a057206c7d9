/*
 * Reads a game archive held in memory. It first empties the stores and forgets what the last pass
 * kept. It then walks the chunks in stored order with CChunkWalker and hands each tag, through the
 * kHandlers table, to a reader of its own or to one that another subsystem registers in
 * g_ArchiveServices. After the walk it runs the post-walk hooks. The pass keeps state between
 * chunks: s_archive, whose generation and format fields change once the header chunk has been
 * read, and the TPAG records that the TXTR reader later rewrites in place. A TPAG chunk therefore
 * only has its records rewritten when it comes before TXTR. The GLOB and GMEN code index lists are
 * kept for their getters.
 */
#include "Devize/Devize_Archive.h"

#include <cstring>
#include <vector>

#include "Background/Background_Main.h"
#include "Devize/Devize_Header.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_TPE.h"
#include "Language/Language_Manager.h"
#include "Option/Option_Main.h"
#include "Path/Path_Main.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Main.h"

SArchiveServices g_ArchiveServices;

namespace {

// The archive of the current pass, returned by Archive_Current; its generation2 and formatVersion
// are updated after each header chunk.
SArchive s_archive;
// What the pass keeps of the chunks it met.
std::vector<STexturePageEntry*> s_tpagRecords;  // TPAG records inside the archive
// The chunk offset of the last TPAG, used with the archive address and size to recognise the same
// records on a later pass.
uint32_t s_tpagOffset = 0;                     // 0: no TPAG met
// Filled by Archive_ReadTextures; index i is the page made for archive texture i.
std::vector<int32_t> s_pages;                  // TXTR: page of each archive texture
// Both lists point into archive memory, so they stay valid only while that memory does.
SCodeIndexList s_globalScripts, s_gameEndCode;

// The texture numbers the TPAG records held before the rewrite, remembered for
// the archive memory they were read from together with the numbers written, so
// a later pass over the same, already rewritten memory maps from the originals.
struct SPageRewrite {
    // Together with size and tpagOffset this identifies the archive memory that original and
    // written belong to.
    const uint8_t* data = nullptr;
    size_t size = 0;
    uint32_t tpagOffset = 0;
    // The tp values the records held before this memory was first rewritten.
    std::vector<int16_t> original;
    // What the last rewrite stored; a record still holding its written value has not been touched
    // since.
    std::vector<int16_t> written;
};
// ForgetKept and Archive_Free leave this alone, so it outlives game end.
SPageRewrite s_rewrite;

void Call(ArchiveHook hook) {
    if (hook) hook();
}

// Clears only per-pass pointers and lists; s_rewrite is deliberately not touched here.
void ForgetKept() {
    s_tpagRecords.clear();
    s_tpagOffset = 0;
    s_pages.clear();
    s_globalScripts = SCodeIndexList{};
    s_gameEndCode = SCodeIndexList{};
}

// Returning true counts the chunk as read, so a skipped tag never fails the load.
bool Skip(const SChunk&) { return true; }

// An entry of another subsystem that is not there yet: the chunk is passed over.
bool Missing(ArchiveChunkReader reader, const SChunk& chunk, const char* tag, const char* name) {
    // With a reader, its result decides corruption; without one, the chunk is logged on the silent
    // console and the load goes on.
    if (reader) return reader(chunk);
    g_pSilentConsole->Output("Chunk %s skipped: %s is not available\n", tag, name);
    return true;
}

// The list is a u32 count followed by count u32 words, and the list keeps a pointer to those words
// rather than a copy. The byte length is computed in 64 bits, so a count near 2^32 cannot wrap the
// product.
bool ReadCodeIndexList(const SChunk& chunk, const char* tag, SCodeIndexList& list) {
    Base_Reader r(chunk, tag);
    uint32_t count = 0;
    if (!r.ListCount(count)) {
        r.Report();
        return false;
    }
    list.count = count;
    list.words = r.Bytes(uint64_t(count) * 4);
    return true;
}

// Each list entry is a u32 reference that r.TexturePage turns into a record pointer inside the
// archive; a null result is left out. Nothing is kept unless the whole list reads without failure.
bool ReadTexturePageList(const SChunk& chunk) {
    Base_Reader r(chunk, "TPAG");
    uint32_t count = 0;
    std::vector<STexturePageEntry*> records;
    if (r.ListCount(count)) {
        records.reserve(count);
        for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
            const uint32_t reference = r.U32();
            STexturePageEntry* record = r.TexturePage(reference);
            if (record) records.push_back(record);
        }
    }
    if (r.Failed()) {
        r.Report();
        return false;
    }
    s_tpagRecords = std::move(records);
    s_tpagOffset = chunk.offset;
    return true;
}

// The audio system is chosen from g_Options.newAudio as it stands when this chunk is met.
bool ReadSounds(const SChunk& c) {
    return g_Options.newAudio ? Missing(g_ArchiveServices.Audio_Load, c, "SOND", "Audio_Load")
                              : Missing(g_ArchiveServices.Sound_Init, c, "SOND", "Sound_Init");
}
// Under legacy sounds the chunk is accepted and ignored.
bool ReadAudioGroups(const SChunk& c) {
    return g_Options.newAudio ? Missing(g_ArchiveServices.AudioGroup_Load, c, "AGRP", "AudioGroup_Load") : true;
}
bool ReadWaves(const SChunk& c) {
    return g_Options.newAudio ? Missing(g_ArchiveServices.Audio_WAVs, c, "AUDO", "Audio_WAVs")
                              : Missing(g_ArchiveServices.Wave_Init, c, "AUDO", "Wave_Init");
}
// The particle-shape hook runs only once the embedded images have been read without error.
bool ReadEmbeddedImages(const SChunk& c) {
    if (!Missing(g_ArchiveServices.EmbeddedImages_Load, c, "EMBI", "EmbeddedImages_Load")) return false;
    Call(g_ArchiveServices.ParticleShapes_FindEmbedded);
    return true;
}
// GEN7 and GENL are read with the GEN8 reader after marking the header as the old kind.
bool ReadOldHeader(const SChunk& c) {
    g_HeaderKind = HEADER_KIND_OLD;
    return Archive_ReadHeader(c);
}
// The options reader reports corruption through an out-parameter rather than its return value.
bool ReadOptions(const SChunk& c) {
    bool corrupt = false;
    Option_Load(c, &corrupt);
    return !corrupt;
}

struct SChunkHandler {
    uint32_t tag;
    bool (*read)(const SChunk& chunk);
};

// Tags this runner knows, with the reader each is handed to.
const SChunkHandler kHandlers[] = {
    {Archive_Tag("GEN8"), Archive_ReadHeader},
    {Archive_Tag("GEN7"), ReadOldHeader},
    {Archive_Tag("GENL"), ReadOldHeader},
    {Archive_Tag("OPTN"), ReadOptions},
    {Archive_Tag("LANG"), Language_Load},
    {Archive_Tag("EXTN"), [](const SChunk& c) { return Missing(g_ArchiveServices.Extension_Load, c, "EXTN", "Extension_Load"); }},
    {Archive_Tag("SOND"), ReadSounds},
    {Archive_Tag("AGRP"), ReadAudioGroups},
    {Archive_Tag("SPRT"), Sprite_Load},
    {Archive_Tag("BGND"), Background_Load},
    {Archive_Tag("PATH"), Path_Load},
    {Archive_Tag("SCPT"), [](const SChunk& c) { return Missing(g_ArchiveServices.Script_Load, c, "SCPT", "Script_Load"); }},
    {Archive_Tag("GLOB"), [](const SChunk& c) { return ReadCodeIndexList(c, "GLOB", s_globalScripts); }},
    {Archive_Tag("SHDR"), [](const SChunk& c) { return Missing(g_ArchiveServices.Shader_Load, c, "SHDR", "Shader_Load"); }},
    {Archive_Tag("FONT"), Font_Load},
    {Archive_Tag("TMLN"), [](const SChunk& c) { return Missing(g_ArchiveServices.TimeLine_Load, c, "TMLN", "TimeLine_Load"); }},
    {Archive_Tag("OBJT"), [](const SChunk& c) { return Missing(g_ArchiveServices.Object_Load, c, "OBJT", "Object_Load"); }},
    {Archive_Tag("ROOM"), [](const SChunk& c) { return Missing(g_ArchiveServices.Room_Load, c, "ROOM", "Room_Load"); }},
    {Archive_Tag("EMBI"), ReadEmbeddedImages},
    {Archive_Tag("TPAG"), ReadTexturePageList},
    {Archive_Tag("TGIN"), [](const SChunk& c) { return Missing(g_ArchiveServices.TextureGroups_Load, c, "TGIN", "TextureGroups_Load"); }},
    {Archive_Tag("TXTR"), Archive_ReadTextures},
    {Archive_Tag("AUDO"), ReadWaves},
    {Archive_Tag("CODE"), [](const SChunk& c) { return Missing(g_ArchiveServices.Code_LoadChunk, c, "CODE", "Code_LoadChunk"); }},
    {Archive_Tag("FUNC"), [](const SChunk& c) { return Missing(g_ArchiveServices.Code_LoadFunctions, c, "FUNC", "Code_LoadFunctions"); }},
    {Archive_Tag("GMEN"), [](const SChunk& c) { return ReadCodeIndexList(c, "GMEN", s_gameEndCode); }},
    // Read by the code load before the pass.
    {Archive_Tag("STRG"), Skip},
    {Archive_Tag("VARI"), Skip},
    // Nothing in this runner reads these.
    {Archive_Tag("DAFL"), Skip},
    {Archive_Tag("STAT"), Skip},
    {Archive_Tag("RASP"), Skip},
    {Archive_Tag("PSPS"), Skip},
    {Archive_Tag("HELP"), Skip},
};

// A linear search in table order; each tag appears once in kHandlers, so the first match is the
// only one.
const SChunkHandler* FindHandler(uint32_t tag) {
    for (const SChunkHandler& h : kHandlers)
        if (h.tag == tag) return &h;
    return nullptr;
}

// The camera and layer resets depend on g_ArchiveGeneration2 as it is before the walk, not on the
// header the walk will read.
void EmptyStores() {
    g_pSilentConsole->Output("initialise everything!\n");
    Call(g_ArchiveServices.Sound_InitStore);
    Sprite_Init();
    Background_FreeAll();
    Path_FreeAll();
    Call(g_ArchiveServices.Script_Init);
    Font_Init();
    Call(g_ArchiveServices.TimeLine_Init);
    Call(g_ArchiveServices.Object_Init);
    Call(g_ArchiveServices.Room_Init);
    Option_Reset();
    if (g_ArchiveGeneration2) {
        Call(g_ArchiveServices.CameraManager_Reset);
        Call(g_ArchiveServices.Room_ResetLayers);
    }
}

}  // namespace

// m_next starts at 8, just past the tag and length words of the container. As an example, a
// 1000-byte archive is accepted only when its length word is 992.
CChunkWalker::CChunkWalker(const SArchive& archive) : m_archive(&archive) {
    if (!archive.data || archive.size < 9) return;
    uint32_t length;
    memcpy(&length, archive.data + 4, 4);
    m_containerOk = uint64_t(length) == archive.size - 8;
}

// Reaching exactly the archive end is a clean stop. Fewer than 8 bytes left for a chunk header, or
// a data length past the end, is a failure. The comparisons are done in 64 bits, so offset plus
// length cannot wrap. For example, with size 100 and m_next 92, the header fits and the length
// must be 0. Chunks follow each other with no padding between them.
bool CChunkWalker::Next(SChunk& chunk, uint32_t& tag) {
    if (!m_containerOk || m_failed || m_next >= m_archive->size) return false;
    if (m_archive->size - m_next < 8) {
        m_failed = true;
        return false;
    }
    uint32_t length;
    memcpy(&tag, m_archive->data + m_next, 4);
    memcpy(&length, m_archive->data + m_next + 4, 4);
    const uint64_t dataOffset = m_next + 8;
    if (length > m_archive->size - dataOffset) {
        m_failed = true;
        return false;
    }
    // Archive_ProcessChunks limits the size to the u32 range, so the data offset fits the chunk's
    // u32 field.
    chunk = SChunk{m_archive, uint32_t(dataOffset), length};
    m_next = dataOffset + length;
    return true;
}

// Copies the tag's bytes in stored order, so Archive_Tag("GEN8") comes back as "GEN8".
SChunkTagText Archive_TagText(uint32_t tag) {
    SChunkTagText t;
    memcpy(t.text, &tag, 4);
    t.text[4] = '\0';
    return t;
}

// memcpy reads the word whatever the alignment of words; a list with no words, or an index of
// count or more, gives -1.
int32_t SCodeIndexList::At(uint32_t i) const {
    if (i >= count || !words) return -1;
    int32_t v;
    memcpy(&v, words + 4 * size_t(i), 4);
    return v;
}

// The stores are emptied and the kept state is dropped even when data is null, so a failed call
// still leaves empty stores.
bool Archive_ProcessChunks(uint8_t* data, size_t size) {
    EmptyStores();
    ForgetKept();
    Call(g_ArchiveServices.PrepareGlobals);
    if (!data) return false;

    // Chunk offsets are u32: a larger block cannot be an archive.
    s_archive = SArchive{data, size <= 0xFFFFFFFFu ? size : 0, g_ArchiveGeneration2, g_GameHeader.formatVersion};
    CChunkWalker walker(s_archive);
    // A broken container yields no chunks, because Next refuses to walk.
    bool result = walker.ContainerOk();
    if (!result) g_pDebugConsole->Output("The game archive is not a valid FORM file (%zu bytes)\n", size);

    SChunk chunk;
    uint32_t tag;
    while (walker.Next(chunk, tag)) {
        const SChunkTagText name = Archive_TagText(tag);
        g_pSilentConsole->Output("Process Chunk: %s   %d\n", name.text, int(chunk.length));
        MemoryScope_Begin(name.text);
        // Zero-length chunks are never handed to a reader, and a zero-length chunk with an unknown
        // tag is not an error either.
        if (chunk.length != 0) {
            const SChunkHandler* handler = FindHandler(tag);
            if (!handler) {
                g_pDebugConsole->Output("unknown Chunk %s:%d\n", name.text, int(tag));
                // An unknown or corrupt chunk marks the load failed but does not stop the walk, so
                // the later chunks are still read.
                result = false;
            } else if (!handler->read(chunk)) {
                g_pDebugConsole->Output("Chunk %s is corrupt\n", name.text);
                result = false;
            }
        }
        MemoryScope_End();
        // The header read in the pass decides the layouts of the chunks after it.
        if (tag == Archive_Tag("GEN8") || tag == Archive_Tag("GEN7") || tag == Archive_Tag("GENL")) {
            // This runs even when the header reader failed. A major version above 1 makes the
            // chunks that follow use the second-generation layouts.
            s_archive.generation2 = g_GameHeader.majorVersion > 1;
            s_archive.formatVersion = g_GameHeader.formatVersion;
        }
    }
    if (walker.Failed()) {
        // On failure Next does not advance m_next, so Offset is the start of the broken chunk.
        g_pDebugConsole->Output("Chunk at %llu runs past the end of the game archive\n", (unsigned long long)walker.Offset());
        result = false;
    }

    // The post-walk hooks run even after a failed walk.
    if (g_ObjectModel) Call(g_ArchiveServices.BuildObjectModelGlobals);
    if (g_ArchiveServices.ResolveSlots && !g_ArchiveServices.ResolveSlots()) result = false;
    return result;
}

bool LoadGameData(uint8_t* data, size_t size) {
    g_pSilentConsole->Output("LoadGameData()\n");
    if (Archive_ProcessChunks(data, size)) return true;
    g_pDebugConsole->Output("Failed to load the game\n");
    return false;
}

const SArchive& Archive_Current() { return s_archive; }

bool Archive_ReadTextures(const SChunk& chunk) {
    Base_Reader r(chunk, "TXTR");
    const SArchive& archive = r.Archive();
    struct SEntry {
        uint32_t flags, levels, offset;
    };
    // Every entry is checked before any page is made, so a corrupt chunk makes none.
    std::vector<SEntry> entries;
    uint32_t count = 0;
    if (r.ListCount(count)) {
        entries.resize(count);
        const uint64_t table = r.Tell();
        for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
            r.Seek(table + 4 * uint64_t(i));
            const uint32_t reference = r.U32();
            if (!r.Entry(reference, archive.generation2 ? 12 : 8)) break;
            SEntry& e = entries[i];
            e.flags = r.U32();
            e.levels = archive.generation2 ? r.U32() : 0;
            e.offset = r.U32();
            if (e.offset != 0 && e.offset >= archive.size) r.Fail("texture %u data at %u lies outside the archive", i, e.offset);
        }
    }
    if (r.Failed()) {
        r.Report();
        return false;
    }

    // Each page defaults to -1 until its texture is created.
    s_pages.assign(count, -1);
    for (uint32_t i = 0; i < count; ++i) {
        const SEntry& e = entries[i];
        const uint8_t* png = e.offset ? archive.data + e.offset : nullptr;
        // The bytes from the data to the archive end, for example 1000 for offset 4000 in a
        // 5000-byte archive.
        const size_t bound = e.offset ? archive.size - e.offset : 0;
        const int page = GR_Texture_CreateFromPage(png, bound, int(e.flags & 1));
        s_pages[i] = page;
        if (archive.generation2 && e.levels != 0)
            if (CTexture* t = GR_Texture_GetGLObject(page)) t->flags |= TEXTURE_MIPS_WANTED;
    }

    // Texture-page rewrite: each record's texture number becomes its page number.
    const size_t n = s_tpagRecords.size();
    // When it is the same memory, TPAG offset and record count, and every record still holds its
    // last written value, the records hold page numbers, so the remembered originals are used. For
    // example, if tp was 2 and s_pages[2] was 7, a second pass sees 7 and maps from 2 again.
    bool again = s_rewrite.data == archive.data && s_rewrite.size == archive.size && s_rewrite.tpagOffset == s_tpagOffset &&
                 s_rewrite.written.size() == n;
    for (size_t i = 0; again && i < n; ++i) again = s_tpagRecords[i]->tp == s_rewrite.written[i];
    if (!again) {
        s_rewrite.data = archive.data;
        s_rewrite.size = archive.size;
        s_rewrite.tpagOffset = s_tpagOffset;
        s_rewrite.original.resize(n);
        for (size_t i = 0; i < n; ++i) s_rewrite.original[i] = s_tpagRecords[i]->tp;
    }
    s_rewrite.written.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const int16_t original = s_rewrite.original[i];
        int16_t page = original;
        // An original outside 0..count-1, or a page above INT16_MAX, keeps the original number and
        // is only logged.
        if (original >= 0 && uint32_t(original) < count && s_pages[size_t(original)] <= INT16_MAX) page = int16_t(s_pages[size_t(original)]);
        else g_pDebugConsole->Output("what!!!!\n");
        s_tpagRecords[i]->tp = page;
        s_rewrite.written[i] = page;
    }

    // The texture groups are remapped with the same page list after the records.
    if (g_ArchiveServices.TextureGroups_RemapPages) g_ArchiveServices.TextureGroups_RemapPages(s_pages.data(), int(count));
    return true;
}

const int32_t* Archive_TexturePages(int* count) {
    *count = int(s_pages.size());
    return s_pages.data();
}

const SCodeIndexList& Archive_GlobalScripts() { return s_globalScripts; }
const SCodeIndexList& Archive_GameEndCode() { return s_gameEndCode; }

// s_rewrite survives this call, so a later pass over the same memory still maps from the original
// numbers.
void Archive_Free() {
    ForgetKept();
    s_archive = SArchive{};
}
