#include "Support/Support_Csv.h"

#include <cstring>
#include <string>
#include <vector>

#include "IO/iPad/LoadSave.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_DsGrid.h"

namespace {

// A CR sets the flag, LF keeps it, anything else clears it; a line break while
// the flag is clear starts a line. So CR LF is one break, and a text ending in
// LF has an empty last line while one ending in CR LF does not.
int32_t CountLines(const char* text, size_t length) {
    int32_t lines = 0;
    bool afterReturn = false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            if (!afterReturn) ++lines;
            if (c == '\r') afterReturn = true;
        } else {
            afterReturn = false;
        }
    }
    if (!afterReturn) ++lines;
    return lines;
}

// Cuts the text into lines in place; lines without characters are not
// recorded, except the empty last line of a text ending in LF.
std::vector<char*> SplitLines(char* text, size_t length) {
    std::vector<char*> lines;
    const bool endsInLineFeed = length > 0 && text[length - 1] == '\n';
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        text[i] = '\0';
        if (i > start) lines.push_back(text + start);
        start = i + 1;
    }
    if (start < length)
        lines.push_back(text + start);
    else if (endsInLineFeed)
        lines.push_back(text + length);  // the terminating NUL: an empty line
    return lines;
}

int32_t CountFields(const char* line) {
    int32_t fields = 1;
    bool quoted = false;
    for (size_t i = 0; line[i]; ++i) {
        const char c = line[i];
        if (c == '"') {
            if (quoted) {
                if (line[i + 1] == ',' || line[i + 1] == '\0') quoted = false;
            } else if (i == 0 || line[i - 1] == ',') {
                quoted = true;
            }
        } else if (c == ',' && !quoted) {
            ++fields;
        }
    }
    return fields;
}

// A grid may have at most this many cells per byte of text. A wide first line
// over a run of empty lines would otherwise size a grid of gigabytes from a
// few kilobytes of text, nearly all of it cells no line can reach.
constexpr int64_t kCellsPerTextByte = 64;

}  // namespace

bool CSV_FillGrid(char** lines, int lineCount, int32_t gridId) {
    CDsGrid* grid = DsGrid_Find(gridId);
    if (!lines || !grid) return false;
    std::string field;
    for (int32_t row = 0; row < lineCount && row < grid->Height(); ++row) {
        const char* line = lines[row];
        if (!line) continue;
        field.clear();
        field.reserve(strlen(line));
        int32_t column = 0;
        bool quoted = false;
        bool pairOpen = false;  // quote pairs run on across the fields of a line
        bool fieldStart = true;
        auto store = [&] {
            if (column < grid->Width()) grid->SetCell(column, row, SValue::String(field.c_str()));
            ++column;
            field.clear();
            fieldStart = true;
        };
        for (size_t i = 0; line[i]; ++i) {
            const char c = line[i];
            if (c == ',' && !quoted) {
                store();
                continue;
            }
            if (c == '"') {
                if (fieldStart && !quoted) {
                    quoted = true;
                    fieldStart = false;
                    continue;
                }
                if (quoted && (line[i + 1] == ',' || line[i + 1] == '\0')) {
                    quoted = false;
                    continue;
                }
                pairOpen = !pairOpen;
                if (pairOpen) continue;  // the first of a pair is dropped
            }
            fieldStart = false;
            field += c;
        }
        store();
    }
    return true;
}

int32_t CSV_Load(const char* name) {
    if (!name) return -1;
    size_t size = 0;
    uint8_t* data = nullptr;
    if (LoadSave_SaveFileExists(name))
        data = LoadSave_ReadSaveFile(name, &size);
    else if (LoadSave_BundleFileExists(name))
        data = LoadSave_ReadBundleFile(name, &size);
    if (!data) return -1;
    if (size == 0) {
        VN_Free(data);
        return -1;
    }
    char* text = reinterpret_cast<char*>(data);
    const int32_t height = CountLines(text, size);
    std::vector<char*> lines = SplitLines(text, size);
    if (lines.empty()) {
        VN_Free(data);
        return -1;
    }
    const int32_t width = CountFields(lines[0]);
    if (int64_t(width) * height > kCellsPerTextByte * (int64_t(size) + 1)) {
        VN_Free(data);
        return -1;
    }
    const int32_t id = DsGrid_Create(width, height);
    const CDsGrid* grid = DsGrid_Find(id);
    if (!grid || grid->Width() != width || grid->Height() != height) {
        // The grid refused the size or could not allocate its cells.
        DsGrid_Destroy(id);
        VN_Free(data);
        return -1;
    }
    CSV_FillGrid(lines.data(), static_cast<int>(lines.size()), id);
    VN_Free(data);
    return id;
}
