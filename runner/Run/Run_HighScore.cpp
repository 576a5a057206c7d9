#include "Run/Run_HighScore.h"

#include <cstring>
#include <string>
#include <vector>

#include "Base/LoadSave_File.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Score.h"

namespace {

struct SHighScoreEntry {
    bool hasName = false;
    std::string name;
    int32_t score = 0;
};

struct SHighScoreTable {
    SHighScoreEntry entries[HIGHSCORE_PLACES];
};

SHighScoreTable s_table;
bool s_dirty = false;
std::string s_fontName = "Times New Roman";
std::string s_caption = "Top Ten Players";
std::string s_emptyName = "<nobody>";
std::string s_closeHint = "press <Escape> to close";

constexpr uint8_t kMagic[4] = {'H', 'I', 'S', 'C'};
constexpr uint8_t kPadByte = 0xF0;

// Little-endian reader over the file's bytes; every read is checked.
struct SReader {
    const uint8_t* data;
    size_t size;
    size_t position = 0;
    bool ReadI32(int32_t* out) {
        if (size - position < 4 || position > size) return false;
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= uint32_t(data[position + i]) << (8 * i);
        position += 4;
        *out = static_cast<int32_t>(u);
        return true;
    }
    bool Skip(size_t n) {
        if (position > size || size - position < n) return false;
        position += n;
        return true;
    }
};

void PutI32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reads the file's entries over the table, place 1 first. A file without the
// magic or claiming more bytes than it has changes nothing (false). Reading
// stops at the first entry that is bad (a name length outside 0 to 256) or
// does not fit the stored length: the places read before it keep their new
// values, that place and those after it keep theirs.
bool ParseTable(const uint8_t* data, size_t size, SHighScoreTable* table) {
    if (size < 8 || memcmp(data, kMagic, 4) != 0) return false;
    const uint32_t stored = uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 | uint32_t(data[7]) << 24;
    if (stored > size || stored < 8) return false;
    SReader reader{data, stored, 8};
    for (SHighScoreEntry& entry : table->entries) {
        int32_t n, score;
        if (!reader.ReadI32(&n) || n < 0 || n > HIGHSCORE_MAX_NAME) break;
        const size_t start = reader.position;
        const size_t padded = (static_cast<size_t>(n) + 3) & ~size_t(3);
        if (!reader.Skip(padded) || !reader.ReadI32(&score)) break;
        entry.hasName = n > 0;
        entry.name.assign(reinterpret_cast<const char*>(data + start), static_cast<size_t>(n));
        entry.score = score;
    }
    return true;
}

bool ValidPlace(int32_t place) { return place >= 1 && place <= HIGHSCORE_PLACES; }

}  // namespace

void HighScore_InitTexts() {
    s_fontName = "Times New Roman";
    s_caption = "Top Ten Players";
    s_emptyName = "<nobody>";
    s_closeHint = "press <Escape> to close";
}

void HighScore_Init() {
    HighScore_InitTexts();
    HighScore_Clear();
    HighScore_Load();
}

void HighScore_Clear() {
    for (SHighScoreEntry& entry : s_table.entries) {
        entry.hasName = true;
        entry.name = s_emptyName;
        entry.score = 0;
    }
}

void HighScore_Add(const char* name, int32_t score) {
    int32_t place = 0;
    while (place < HIGHSCORE_PLACES && s_table.entries[place].score >= score) ++place;
    if (place == HIGHSCORE_PLACES) return;
    for (int32_t i = HIGHSCORE_PLACES - 1; i > place; --i) s_table.entries[i] = std::move(s_table.entries[i - 1]);
    SHighScoreEntry& entry = s_table.entries[place];
    entry.hasName = name != nullptr;
    entry.name = name ? name : "";
    entry.score = score;
    s_dirty = true;
}

int32_t HighScore_Value(int32_t place) { return ValidPlace(place) ? s_table.entries[place - 1].score : 0; }

const char* HighScore_Name(int32_t place) { return ValidPlace(place) ? s_table.entries[place - 1].name.c_str() : ""; }

void HighScore_Load() {
    // No table saved yet is the normal first start, not a failed read.
    size_t size = 0;
    uint8_t* data = LoadSave_SaveFileExists(HIGHSCORE_FILE) ? LoadSave_ReadSaveFile(HIGHSCORE_FILE, &size) : nullptr;
    if (data) {
        ParseTable(data, size, &s_table);
        MemoryManager::Free(data);
    }
    s_dirty = false;
}

void HighScore_Save() {
    if (!s_dirty) return;
    s_dirty = false;
    std::vector<uint8_t> bytes(kMagic, kMagic + 4);
    PutI32(bytes, 0);  // the file length, filled in below
    for (const SHighScoreEntry& entry : s_table.entries) {
        const size_t n = entry.hasName ? std::min(entry.name.size(), size_t(HIGHSCORE_MAX_NAME)) : 0;
        PutI32(bytes, static_cast<uint32_t>(n));
        bytes.insert(bytes.end(), entry.name.begin(), entry.name.begin() + static_cast<std::ptrdiff_t>(n));
        while (bytes.size() % 4 != 0) bytes.push_back(kPadByte);
        PutI32(bytes, static_cast<uint32_t>(entry.score));
    }
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(length >> (8 * i));
    const std::string path = LoadSave_SavePath(HIGHSCORE_FILE);
    if (!path.empty()) LoadSave_WriteFile(path.c_str(), bytes.data(), bytes.size());
}

void HighScore_Show() {}

bool HighScore_IsDirty() { return s_dirty; }

void HighScore_SetStrings(const char* caption, const char* emptyName, const char* closeHint) {
    if (caption) s_caption = caption;
    if (emptyName) s_emptyName = emptyName;
    if (closeHint) s_closeHint = closeHint;
}
const char* HighScore_Caption() { return s_caption.c_str(); }
const char* HighScore_EmptyName() { return s_emptyName.c_str(); }
const char* HighScore_CloseHint() { return s_closeHint.c_str(); }
const char* HighScore_FontName() { return s_fontName.c_str(); }
void HighScore_SetFontName(const char* name) {
    if (name) s_fontName = name;
}

// The highscore_* built-ins are registered with the interaction group; the
// group's label stays where the registration order has it.
void HighScore_RegisterFunctions() {}
