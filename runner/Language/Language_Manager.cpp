/*
 * Loads the LANG chunk into file-level tables: the entry keys and, for each language, its name,
 * region and one text per key, all as pointers the reader hands back from the chunk. Language_Load
 * frees the old tables first and builds the new ones in locals, which are moved in only after
 * every read has succeeded. A failed read therefore leaves empty tables and no selected language.
 * The getters check bounds and answer null outside them.
 */
#include "Language/Language_Manager.h"

#include <vector>

#include "Base/Base_Reader.h"

namespace {
struct SLanguage {
    const char* name = nullptr;
    const char* region = nullptr;
    std::vector<const char*> texts;  // one per entry key
};

std::vector<const char*> s_keys;
std::vector<SLanguage> s_languages;
int32_t s_current = -1;
}  // namespace

void Language_Free() {
    s_keys.clear();
    s_keys.shrink_to_fit();
    s_languages.clear();
    s_languages.shrink_to_fit();
    s_current = -1;
}

bool Language_Load(const SChunk& chunk) {
    Language_Free();
    Base_Reader r(chunk, "LANG");
    // This first value is read and discarded, only to move past it.
    r.U32();
    const uint32_t languages = r.U32();
    const uint32_t entries = r.U32();
    // This leaves the empty tables and s_current of -1 that Language_Free set. The int32_t tests
    // also turn away counts above INT32_MAX, which the int32_t getters could not report.
    if (!r.Failed() && (languages == 0 || entries == 0 || int32_t(languages) < 1 || int32_t(entries) < 1)) return true;
    // Keys, then per language {name, region, texts}, all u32 references.
    if (!r.Failed() && uint64_t(entries) * 4 + uint64_t(languages) * (8 + uint64_t(entries) * 4) > r.Remaining())
        r.Fail("%u languages of %u entries do not fit in the chunk", languages, entries);
    // The size check above is done in 64 bits so large counts cannot wrap. For example, 2
    // languages of 3 entries need 3*4 + 2*(8 + 3*4) = 52 bytes.
    std::vector<const char*> keys;
    std::vector<SLanguage> table;
    if (!r.Failed()) {
        keys.resize(entries);
        for (const char*& key : keys) key = r.String(r.U32());
        table.resize(languages);
        for (SLanguage& l : table) {
            l.name = r.String(r.U32());
            l.region = r.String(r.U32());
            l.texts.resize(entries);
            for (const char*& text : l.texts) text = r.String(r.U32());
        }
    }
    if (r.Failed()) {
        r.Report();
        return false;
    }
    // Moved in only after a read with no failure, so a bad chunk never leaves half-filled tables.
    s_keys = std::move(keys);
    s_languages = std::move(table);
    s_current = 0;
    return true;
}

int32_t Language_Count() { return int32_t(s_languages.size()); }
int32_t Language_EntryCount() { return int32_t(s_keys.size()); }
int32_t Language_Current() { return s_current; }

// Each getter answers null for an index that is negative or not below the count.
const char* Language_GetKey(int32_t entry) { return entry >= 0 && size_t(entry) < s_keys.size() ? s_keys[size_t(entry)] : nullptr; }

const char* Language_GetName(int32_t language) {
    return language >= 0 && size_t(language) < s_languages.size() ? s_languages[size_t(language)].name : nullptr;
}

const char* Language_GetRegion(int32_t language) {
    return language >= 0 && size_t(language) < s_languages.size() ? s_languages[size_t(language)].region : nullptr;
}

const char* Language_GetText(int32_t language, int32_t entry) {
    if (language < 0 || size_t(language) >= s_languages.size() || entry < 0 || size_t(entry) >= s_keys.size()) return nullptr;
    return s_languages[size_t(language)].texts[size_t(entry)];
}
