// Writes game archives: a "FORM" container of tagged chunks with its string table
// (STRG) and texture-page records (TPAG), in the layouts the runner's chunk
// readers expect. Used by tests to build fixture archives in memory and by the
// game build.
//
// Usage: add resources (each Add... call appends one entry to its chunk), then
// Finish() lays the chunks out in the order their tags were first used (TPAG and
// STRG last unless placed earlier with PlaceChunk) and resolves every reference:
// string references point at a string's first character (its u32 length word
// just before, a NUL after), texture-page and entry references are absolute
// offsets from the first byte of "FORM". Entries and chunks start on 4-byte
// boundaries.
//
// A new chunk kind is one Add function that builds its entry with a ChunkBuilder
// (see AddSprite for a list chunk, AddHeader for a single-record chunk).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Graphics/Graphics_TPE.h"

namespace vntools {

class ArchiveWriter;

// The bytes of one chunk (or one entry) under construction. Values whose final
// position is unknown while building are written as 0 and patched by Finish.
class ChunkBuilder {
public:
    explicit ChunkBuilder(ArchiveWriter* writer) : m_writer(writer) {}

    size_t Size() const { return m_bytes.size(); }
    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void I16(int16_t v) { Raw(&v, 2); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void I32(int32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void U64(uint64_t v) { Raw(&v, 8); }
    void F64(double v) { Raw(&v, 8); }
    void I64(int64_t v) { Raw(&v, 8); }
    void Raw(const void* data, size_t size);
    void Align(size_t n);
    void Put32At(size_t position, uint32_t v);

    // u32 reference to a string of the string table (interned).
    void StringRef(const std::string& text);
    // u32 reference to a texture-page record of the writer; id < 0 writes 0.
    void TexturePageRef(int id);
    // u32 absolute offset of a position inside this chunk.
    void LocalRef(size_t target);
    void LocalRefAt(size_t position, size_t target);

    // A list {u32 count, count u32 references}, each entry written by its
    // function on a 4-byte boundary after the list; an empty function writes a 0
    // reference. Answers the entries' positions (0 for empty slots).
    std::vector<size_t> List(const std::vector<std::function<void(ChunkBuilder&)>>& entries);

private:
    friend class ArchiveWriter;
    enum class FixKind { String, TexturePage, Local };
    struct Fixup {
        size_t position;
        FixKind kind;
        uint64_t target;
    };
    ArchiveWriter* m_writer;
    std::vector<uint8_t> m_bytes;
    std::vector<Fixup> m_fixups;
};

struct ArchiveOptions {
    bool generation2 = true;  // written as major version 2; selects the newer entry layouts
    int formatVersion = 17;   // header version byte
};

struct HeaderDef {
    uint8_t debug = 0;
    std::string fileName = "game", configName = "Default", projectName = "game", displayName = "game";
    uint32_t lastInstanceId = 100000, lastTileId = 10000000, gameId = 0;
    uint32_t windowWidth = 640, windowHeight = 480, infoFlags = 0;
    double gameSpeed = 60.0;  // frames per second the newer format paces by
    int32_t minorVersion = 0;
    std::vector<uint32_t> roomOrder;
};

// ROOM (ArchiveWriter_Rooms.cpp). Lists are always written (an empty list has
// count 0); the layer list only when hasLayers is set, which also sets the
// entry's layer flag (0x20000).
struct RoomBackgroundDef {
    bool visible = false, foreground = false;
    int32_t index = -1, x = 0, y = 0;
    bool htiled = true, vtiled = true;
    int32_t hspeed = 0, vspeed = 0;
    bool stretch = false;
};
struct RoomViewDef {
    bool enabled = false;
    int32_t x = 0, y = 0, width = 640, height = 480;
    int32_t portX = 0, portY = 0, portWidth = 640, portHeight = 480;
    int32_t borderH = 32, borderV = 32, speedH = -1, speedV = -1, follow = -1;
};
struct RoomInstanceDef {
    int32_t x = 0, y = 0, objectIndex = 0, id = 0, creationCode = -1;
    float xscale = 1.0f, yscale = 1.0f, imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF;
    float rotation = 0.0f;
    int32_t preCreationCode = -1;
};
struct RoomTileDef {
    int32_t x = 0, y = 0, background = -1, sourceLeft = 0, sourceTop = 0, width = 16, height = 16, depth = 0, id = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
};
struct RoomSpriteAssetDef {
    std::string name;
    int32_t sprite = -1, x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
    float imageIndex = 0.0f, rotation = 0.0f;
};
struct RoomLayerDef {
    std::string name;  // empty writes a 0 reference
    int32_t id = 0, type = 2, depth = 0;
    float x = 0.0f, y = 0.0f, hspeed = 0.0f, vspeed = 0.0f;
    bool visible = true;
    // Type 1, background.
    bool bgVisible = true, bgForeground = false;
    int32_t bgSprite = -1;
    bool bgHtiled = false, bgVtiled = false, bgStretch = false;
    uint32_t bgColour = 0xFFFFFFFF;
    float bgImageIndex = 0.0f, bgImageSpeed = 1.0f;
    int32_t bgSpeedType = 0;
    // Type 2, instances: their ids.
    std::vector<int32_t> instances;
    // Type 3, assets; a list left out writes a 0 reference.
    std::vector<RoomTileDef> tiles;
    std::vector<RoomSpriteAssetDef> sprites;
    bool writeTiles = true, writeSprites = true;
    // Type 4, tilemap: width x height cells follow.
    int32_t tileset = -1, width = 0, height = 0;
    std::vector<uint32_t> cells;
};
struct RoomDef {
    std::string name;
    std::optional<std::string> caption;
    int32_t width = 640, height = 480, speed = 30;
    bool persistent = false;
    uint32_t colour = 0xC0C0C0;
    bool showColour = true;
    int32_t creationCode = -1;
    uint32_t flags = 0;  // bit 0 views enabled, 1 clear view background, 2 do not clear the display
    std::vector<RoomBackgroundDef> backgrounds;
    std::vector<RoomViewDef> views;
    std::vector<RoomInstanceDef> instances;
    std::vector<RoomTileDef> tiles;
    bool physics = false;
    float gravityX = 0.0f, gravityY = 10.0f, pixelsToMetres = 0.1f;
    bool hasLayers = true;
    std::vector<RoomLayerDef> layers;
};

struct SpriteDef {
    std::string name;
    int width = 16, height = 16;
    int bboxLeft = 0, bboxTop = 0, bboxRight = 15, bboxBottom = 15;  // written in file order left, right, bottom, top
    bool transparent = true, smooth = false, preload = true;
    int bboxMode = 0;
    int collisionKind = 1;  // 0 rectangle, 1 precise, 2 rotated rectangle
    int xOrigin = 0, yOrigin = 0;
    bool extended = true;  // frame-count word -1 and the kind/speed words
    bool countInPayload = false;  // non-extended: frame-count word 0, count in the payload
    int layoutVersion = 1, kind = 0;
    float speed = 1.0f;
    int speedType = 1;
    std::vector<int> frames;  // texture-page record ids; -1 writes a null frame
    // Collision masks, one byte per pixel (non-zero = solid), width x height
    // each; packed by the writer, first pixel in the high bit.
    std::vector<std::vector<uint8_t>> masks;
    uint32_t vectorVersion = 8;     // kind 1: data version (> 7 writes the frames list)
    std::vector<uint8_t> payload;   // kind 1 and 2: the bytes after the header words
};

struct TileSetDef {
    uint32_t version = 2;
    int tileWidth = 16, tileHeight = 16, borderX = 2, borderY = 2, columns = 5, framesPerTile = 1, tileCount = 0;
    int64_t frameTime = 66666;
    std::vector<uint32_t> tileIds;  // tileCount x framesPerTile
};

struct BackgroundDef {
    std::string name;
    bool transparent = false, smooth = false, preload = true;
    int texturePage = -1;
    std::optional<TileSetDef> tiles;
};

struct GlyphDef {
    uint16_t character;
    int16_t x, y, width, height, shift, offset;
    std::vector<std::pair<int16_t, int16_t>> kerning;
};

struct FontDef {
    std::string name, fontName;
    float size = 12.0f;
    bool sizeAsFloat = true;  // versions above 16: negated float bits, else a whole number
    bool bold = false, italic = false;
    uint16_t first = 32;
    uint8_t charset = 0;
    int antialias = -1;  // -1 stores 0 (not given); otherwise stored plus 1
    uint32_t last = 127;
    int texturePage = -1;
    float xScale = 1.0f, yScale = 1.0f;
    int32_t yOffset = 0;
    std::vector<GlyphDef> glyphs;  // written in this order
};

struct PathPointDef {
    float x, y, speed;
};
struct PathDef {
    std::string name;
    uint32_t kind = 0;
    bool closed = false;
    uint32_t precision = 4;
    std::vector<PathPointDef> points;
};

// ---- code chunks (ArchiveWriter_Code.cpp) ----------------------------------------
struct ScriptDef {
    std::string name;
    int32_t codeIndex = 0;
};

// SHDR entries: the GLSL ES vertex and fragment sources and the attribute names
// are strings of the string table (an empty source or name writes a 0
// reference); the six further sources are 0. With versioned set, bit 31 of the
// type word is set and the versioned block follows: the version, four
// (0, size) pairs, then four words of 0.
struct ShaderDef {
    std::string name;
    uint32_t kind = 1;
    std::string vertex, fragment;
    std::vector<std::string> attributes;
    bool versioned = false;
    int32_t version = 2;
};

struct TimeLineMomentDef {
    int32_t time = 0;
    int32_t codeIndex = -1;  // written in the moment's one action record
};
struct TimeLineDef {
    std::string name;
    std::vector<TimeLineMomentDef> moments;  // written in this order
};

struct ExtensionFunctionDef {
    std::string name;
    int32_t id = 1;
    int32_t kind = 11;
    int32_t resultType = 2;  // 1 string, 2 real
    std::string externalName;
    std::vector<int32_t> argumentTypes;  // 1 string, 2 real; their count is the argument count
};
struct ExtensionFileDef {
    std::string fileName;
    std::optional<std::string> initName, finalName;  // nullopt writes a 0 reference
    int32_t kind = 4;
    std::vector<std::optional<ExtensionFunctionDef>> functions;  // nullopt writes a 0 offset
};
struct ExtensionDef {
    std::string folderName, name, className;
    std::vector<std::optional<ExtensionFileDef>> files;  // nullopt writes a 0 offset
};

// OPTN. The same definition writes either form: the current one (first word
// negative, then the layout number and a 64-bit flag word) or the older one
// (a sequence of int32 words, one per flag or number).
struct OptionsDef {
    bool currentForm = true;
    int32_t layout = 2;  // the current form's layout number
    uint64_t flags = 0;  // bit n as the current form stores it
    int32_t scale = 100;
    uint32_t windowColour = 0xFFFFFF;
    uint32_t number24 = 0, number28 = 0, number32 = 0, number36 = 0, number40 = 0, flag56 = 0;
    std::vector<std::pair<std::string, std::string>> constants;  // {name, value}
};

// SOND of the audio system (36 bytes): flags 100 streamed, 101 a WAV image in
// AUDO, 102 Ogg data in AUDO played compressed, 103 Ogg data decoded on load.
struct SoundDef {
    std::string name;
    uint32_t flags = 101;
    uint32_t type = 0;
    std::string fileName;  // "" writes a 0 reference
    uint32_t effects = 0;
    float volume = 1.0f;
    float pitch = 1.0f;
    int32_t group = 0;
    int32_t audioIndex = -1;  // entry of the AUDO chunk; -1 for a streamed sound
};
// SOND of the legacy sound layer (36 bytes).
struct LegacySoundDef {
    std::string name;
    int32_t kind = 0;
    std::string extension = ".wav", fileName;
    uint32_t effects = 0;
    float volume = 1.0f, pan = 0.0f;
    bool preload = true;
    int32_t audioIndex = -1;
};
// An audio group file "audiogroup%d.dat": an IFF file holding one AUDO chunk
// whose entries count their offsets from the file's first byte.
std::vector<uint8_t> BuildAudioGroupFile(const std::vector<std::vector<uint8_t>>& entries);

// LANG. A text left empty (nullopt) is written as a 0 reference.
struct LanguageDef {
    std::string name, region;
    std::vector<std::optional<std::string>> texts;  // one per key
};
struct LanguagesDef {
    uint32_t version = 1;
    std::vector<std::string> keys;
    std::vector<LanguageDef> languages;
};

// TXTR entry. The image bytes follow the entry inside the chunk; noData writes
// a 0 data offset.
struct TextureDef {
    uint32_t flags = 0;
    uint32_t levels = 0;  // second-generation archives only
    std::vector<uint8_t> image;
    bool noData = false;
};

// A PNG file of width x height 32-bit pixels (bytes R, G, B, A in memory).
std::vector<uint8_t> EncodePNG(int width, int height, const std::vector<uint32_t>& pixels);

// OBJT entries. Events are written per type in the order given; each action
// record is 36 bytes with its code index at byte 32 (the runner reads only the
// first action).
struct ObjectEventDef {
    int type = 0;
    uint32_t subtype = 0;
    std::vector<int32_t> codeIndices;  // one action record each
};
struct ObjectDef {
    std::string name;  // empty writes a 0 reference
    uint32_t sprite = 0xFFFFFFFFu;
    bool visible = true, solid = false, persistent = false;
    int32_t depth = 0, parent = -100, mask = -1;
    // Physics block (format version 6 and later; friction, awake, kinematic
    // and the points from version 9).
    bool usesPhysics = false, sensor = false;
    int32_t shapeKind = 1, collisionGroup = 0;
    float density = 0.5f, restitution = 0.1f, linearDamping = 0.1f, angularDamping = 0.1f, friction = 0.2f;
    bool awake = true, kinematic = false;
    std::vector<std::pair<float, float>> points;
    uint32_t eventTypeCount = 15;  // length of the event-type table
    std::vector<ObjectEventDef> events;
};

// ---- byte-code chunks (ArchiveWriter_Load.cpp) --------------------------------------
// VARI, FUNC and CODE of an archive that carries byte code, in the layout of the
// format version (above 14: the newer one). A code entry's body is its words as
// given; an occurrence names an instruction of a body (entry, word index) whose
// next word is the operand the loader patches. The writer links each name's
// occurrences into their chain: every operand's chain bits hold the distance to
// the next occurrence (the low 28 bits for variables, 29 in the older layout,
// the whole word for functions; a variable operand's top 4 bits are kept).
struct CodeOccurrenceDef {
    int entry = 0;
    int word = 0;
};
struct CodeEntryDef {
    std::string name;
    std::vector<uint32_t> body;
    uint32_t locals = 0;  // the newer layout's word read by the code units
};
struct VariableRefDef {
    std::string name;
    int32_t scope = -1, id = 0;  // newer layout only
    std::vector<CodeOccurrenceDef> occurrences;
};
struct FunctionRefDef {
    std::string name;
    std::vector<CodeOccurrenceDef> occurrences;
};
struct LocalNamesDef {
    std::string codeName;
    std::vector<std::string> names;
};
// The debug side file's DBGI data, by code index: the unit's source text and
// its line table {code offset, source position}. Layout: u32 count, count
// entries {u32 source offset, u32 source length, u32 line-table offset, u32
// line count} (offsets from the data's start), then the tables and the
// NUL-terminated texts, each on a 4-byte boundary.
struct CodeDebugDef {
    std::string source;
    std::vector<std::pair<int32_t, int32_t>> lines;
};
std::vector<uint8_t> DebugInfoChunk(const std::vector<CodeDebugDef>& units);

struct ByteCodeDef {
    uint32_t globalCount = 0, instanceCount = 0, localCount = 0;  // the newer VARI header
    std::vector<VariableRefDef> variables;
    std::vector<FunctionRefDef> functions;
    std::vector<LocalNamesDef> locals;  // newer FUNC only
    std::vector<CodeEntryDef> code;
};

class ArchiveWriter {
public:
    explicit ArchiveWriter(ArchiveOptions options = {});
    const ArchiveOptions& Options() const { return m_options; }

    int AddString(const std::string& text);  // interned; answers its id
    int AddTexturePage(const STexturePageEntry& record);

    void AddHeader(const HeaderDef& header);  // GEN8
    int AddSprite(const SpriteDef& sprite);   // SPRT
    int AddBackground(const BackgroundDef& background);  // BGND
    int AddFont(const FontDef& font);         // FONT
    int AddPath(const PathDef& path);         // PATH
    int AddScript(const ScriptDef& script);   // SCPT
    int AddShader(const ShaderDef& shader);   // SHDR
    int AddTimeLine(const TimeLineDef& timeline);     // TMLN: moments, their events and actions
    int AddExtension(const ExtensionDef& extension);  // EXTN: the package, its files and functions
    // Game chunks (ArchiveWriter_Game.cpp).
    void AddOptions(const OptionsDef& options);       // OPTN
    void AddLanguages(const LanguagesDef& languages); // LANG
    int AddTexture(const TextureDef& texture);        // TXTR
    // GLOB, GMEN: {u32 count, count code indices}.
    void AddCodeIndexList(const std::string& tag, const std::vector<int32_t>& codes);
    int AddObject(const ObjectDef& object);   // OBJT
    // Audio (ArchiveWriter_Audio.cpp): SOND (either layout), AGRP names, AUDO entries {u32 length, bytes}.
    int AddSound(const SoundDef& sound);
    int AddLegacySound(const LegacySoundDef& sound);
    int AddAudioGroup(const std::string& name);
    int AddAudio(const std::vector<uint8_t>& bytes);
    // A 0 reference in a list chunk (an empty slot); answers the slot index.
    int AddEmptySlot(const std::string& tag);
    // A list chunk written even when nothing is added to it (count 0).
    void UseListChunk(const std::string& tag);
    // Puts a chunk that is built at the end (TPAG, STRG) at this point of the order.
    void PlaceChunk(const std::string& tag);
    // A chunk of given bytes, written as they are (zero-padded to 4 bytes).
    void AddRawChunk(const std::string& tag, std::vector<uint8_t> bytes);
    int AddRoom(const RoomDef& room);         // ROOM
    // VARI, FUNC and CODE (each written only when it has something to hold).
    void AddByteCode(const ByteCodeDef& code);
    // Absolute offset of an occurrence's instruction in the last Finish().
    uint32_t CodeOccurrenceOffset(const CodeOccurrenceDef& at) const;
    // Runs at the end of Finish() on the finished bytes, with the layout known.
    using Finisher = std::function<void(const ArchiveWriter& writer, std::vector<uint8_t>& bytes)>;
    void AddFinisher(Finisher finisher);

    std::vector<uint8_t> Finish();

    // Layout of the last Finish(), absolute offsets from "FORM".
    uint32_t ChunkDataOffset(const std::string& tag) const;
    uint32_t ChunkLength(const std::string& tag) const;
    uint32_t EntryOffset(const std::string& tag, int index) const;
    uint32_t TexturePageOffset(int id) const;
    uint32_t StringOffset(const std::string& text) const;  // of the first character

private:
    friend class ChunkBuilder;
    struct Chunk {
        std::string tag;
        bool isList = false;
        std::vector<std::function<void(ChunkBuilder&)>> entries;  // list chunks
        std::function<void(ChunkBuilder&)> body;                   // other chunks
        std::vector<uint8_t> raw;
        bool isRaw = false;
        // Layout
        uint32_t dataOffset = 0, length = 0;
        std::vector<size_t> entryPositions;
    };
    Chunk& ChunkFor(const std::string& tag);
    int AddEntry(const std::string& tag, std::function<void(ChunkBuilder&)> entry);

    ArchiveOptions m_options;
    std::vector<Chunk> m_chunks;
    std::vector<std::string> m_strings;
    std::map<std::string, int> m_stringIds;
    std::vector<STexturePageEntry> m_pages;
    std::vector<uint32_t> m_stringOffsets, m_pageOffsets;
    std::vector<Finisher> m_finishers;
};

// Packs a mask of one byte per pixel into rows of ceil(width / 8) bytes, first
// pixel in the high bit.
std::vector<uint8_t> PackMask(const std::vector<uint8_t>& pixels, int width, int height);

}  // namespace vntools
