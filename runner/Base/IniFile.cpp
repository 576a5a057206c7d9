#include "Base/IniFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Base/LoadSave_File.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"

namespace {

// The whole file from the save area when it has it, else from the bundle.
// A name found in neither is an empty file, not a failure: a game opens its
// save file before it ever wrote one, so the bundle is only read when the
// file is there, and the reader's "Unable to open" stays for a real fault.
bool ReadText(const char* name, std::string& text) {
    size_t size = 0;
    uint8_t* bytes = nullptr;
    if (LoadSave_SaveFileExists(name))
        bytes = LoadSave_ReadSaveFile(name, &size);
    else if (LoadSave_BundleFileExists(name))
        bytes = LoadSave_ReadBundleFile(name, &size);
    if (!bytes) return false;
    text.assign(reinterpret_cast<const char*>(bytes), size);
    VN_Free(bytes);
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Every read is bounded by the length: the text is untrusted and need not end
// in a zero.
struct SParser {
    const char* text;
    size_t length;
    size_t pos = 0;

    bool AtEnd() const { return pos >= length; }

    // Steps over blanks and comment lines; the number of line feeds passed.
    int SkipBlanks() {
        int lineFeeds = 0;
        while (pos < length) {
            const char c = text[pos];
            if (IsBlank(c)) {
                lineFeeds += c == '\n';
                ++pos;
            } else if (c == '#' || c == ';') {
                while (pos < length && !IsLineEnd(text[pos])) ++pos;
            } else {
                break;
            }
        }
        return lineFeeds;
    }

    // At '[': the name up to ']'; false when the text has no ']' after it.
    bool Section(std::string& name) {
        const void* close = memchr(text + pos + 1, ']', length - pos - 1);
        if (!close) return false;
        const size_t end = size_t(static_cast<const char*>(close) - text);
        name.assign(text + pos + 1, end - pos - 1);
        pos = end + 1;
        return true;
    }

    enum EKeyResult { eKeyMade, eNoKey, eEnd };

    EKeyResult Key(std::string& key, std::string& value) {
        SkipBlanks();
        if (AtEnd()) return eEnd;
        if (text[pos] == '[') return eNoKey;
        const void* equals = memchr(text + pos, '=', length - pos);
        if (!equals) return eEnd;
        size_t keyEnd = size_t(static_cast<const char*>(equals) - text);
        const size_t afterEquals = keyEnd + 1;
        while (keyEnd > pos) {
            const char c = text[keyEnd - 1];
            if (!IsBlank(c) && c != '#' && c != ';') break;
            --keyEnd;
        }
        key.assign(text + pos, keyEnd - pos);
        pos = afterEquals;
        // An empty value (or only a comment) drops the key.
        if (SkipBlanks() > 0) return eNoKey;
        value.clear();
        if (AtEnd()) return eKeyMade;
        const char quote = text[pos];
        if (quote == '"' || quote == '\'') {
            const size_t start = ++pos;
            while (pos < length && text[pos] != quote && !IsLineEnd(text[pos])) ++pos;
            value.assign(text + start, pos - start);
            while (pos < length && !IsLineEnd(text[pos])) ++pos;  // the rest of the line
        } else {
            const size_t start = pos;
            while (pos < length && !IsLineEnd(text[pos]) && text[pos] != '#' && text[pos] != ';') ++pos;
            size_t end = pos;
            while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
            value.assign(text + start, end - start);
        }
        return eKeyMade;
    }
};

}  // namespace

IniFile::IniFile(const char* name) {
    m_hasName = name != nullptr;
    m_name = name ? name : "";
    std::string text;
    if (name && ReadText(name, text)) Parse(text.data(), text.size());
}

void IniFile::OpenFromString(const char* text) {
    m_sections.clear();
    if (text) Parse(text, strlen(text));
}

void IniFile::Parse(const char* text, size_t length) {
    if (!text) return;
    SParser p{text, length};
    if (length > 2 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) p.pos = 3;
    // Everything before the first section header is ignored, keys included.
    p.SkipBlanks();
    while (!p.AtEnd() && text[p.pos] != '[') ++p.pos;
    if (p.AtEnd()) return;
    std::string name;
    if (!p.Section(name)) return;
    m_sections.push_front(SSection{name, {}});
    SSection* current = &m_sections.front();
    std::string key, value;
    while (!p.AtEnd()) {
        const SParser::EKeyResult made = p.Key(key, value);
        if (made == SParser::eEnd) return;
        if (made == SParser::eKeyMade) {
            current->keys.push_front(SKey{key, value});
            continue;
        }
        if (!p.AtEnd() && text[p.pos] == '[') {
            if (!p.Section(name)) return;
            m_sections.push_front(SSection{name, {}});
            current = &m_sections.front();
        }
    }
}

IniFile::SSection* IniFile::FindSection(const char* section) {
    if (!section) return nullptr;
    for (SSection& s : m_sections)
        if (s.name == section) return &s;
    return nullptr;
}

const IniFile::SSection* IniFile::FindSection(const char* section) const {
    return const_cast<IniFile*>(this)->FindSection(section);
}

const char* IniFile::FindKey(const char* section, const char* key) const {
    const SSection* s = FindSection(section);
    if (!s || !key) return nullptr;
    for (const SKey& k : s->keys)
        if (k.key == key) return k.value.c_str();
    return nullptr;
}

const char* IniFile::ReadString(const char* section, const char* key, const char* defaultValue) const {
    const char* value = FindKey(section, key);
    return value ? value : defaultValue;
}

int IniFile::ReadInt(const char* section, const char* key, int defaultValue) const {
    const char* value = FindKey(section, key);
    return value ? atoi(value) : defaultValue;
}

int IniFile::WriteString(const char* section, const char* key, const char* value) {
    m_dirty = true;
    if (section && strcmp(section, "SYSTEM_COMMAND") == 0) {
        // A command channel, never stored: the flush command writes the file now.
        if (key && value && strcmp(key, "INI_FILE_FLUSH") == 0 && strcmp(value, "NOW") == 0) Flush();
        return 1;
    }
    if (!section || !key) return 0;
    SSection* s = FindSection(section);
    if (!s) {
        m_sections.push_front(SSection{section, {}});
        s = &m_sections.front();
    }
    for (SKey& k : s->keys)
        if (k.key == key) {
            k.value = value ? value : "";
            return 1;
        }
    s->keys.push_front(SKey{key, value ? value : ""});
    return 1;
}

int IniFile::DeleteKey(const char* section, const char* key) {
    SSection* s = FindSection(section);
    if (!s || !key) return 0;
    for (auto before = s->keys.before_begin(), it = s->keys.begin(); it != s->keys.end(); before = it++)
        if (it->key == key) {
            s->keys.erase_after(before);
            m_dirty = true;
            return 1;
        }
    return 0;
}

int IniFile::DeleteSection(const char* section) {
    if (!section) return 0;
    for (auto before = m_sections.before_begin(), it = m_sections.begin(); it != m_sections.end(); before = it++)
        if (it->name == section) {
            m_sections.erase_after(before);
            m_dirty = true;
            return 1;
        }
    return 0;
}

std::string IniFile::Flush() {
    // The lists hold the file's order reversed (a lookup meets the occurrence
    // nearer the end of the file first); written back in file order, so that a
    // name given twice keeps which occurrence a lookup sees across any number
    // of writes and reads. Entries added since the read come last.
    std::vector<const SSection*> sections;
    for (const SSection& s : m_sections) sections.push_back(&s);
    std::string text;
    std::vector<const SKey*> keys;
    for (auto section = sections.rbegin(); section != sections.rend(); ++section) {
        const SSection& s = **section;
        text += '[';
        text += s.name;
        text += "]\r\n";
        keys.clear();
        for (const SKey& k : s.keys) keys.push_back(&k);
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            const SKey& k = **key;
            // A value holding a double quote is enclosed in apostrophes, so that
            // it reads back whole; one holding both kinds cannot be kept whole.
            const bool apostrophes = k.value.find('"') != std::string::npos && k.value.find('\'') == std::string::npos;
            const char quote = apostrophes ? '\'' : '"';
            text += k.key;
            text += '=';
            text += quote;
            text += k.value;
            text += quote;
            text += "\r\n";
        }
    }
    if (m_dirty && m_hasName) {
        // A save area that cannot be written (read-only, full, not a folder)
        // leaves the old file whole; the game plays on, and each failed write
        // is said once, naming the file and the system's reason.
        char path[2048];
        const bool named = LoadSave_MakeSavePath(path, sizeof path, m_name.c_str()) == 0 && path[0];
        if (!named)
            g_pDebugConsole->Output("INI: could not write %s: the name gives no place in the save area\n", m_name.c_str());
        else if (!LoadSave_WriteFile(path, text.data(), text.size()))
            g_pDebugConsole->Output("INI: could not write %s: %s\n", path, strerror(errno));
        m_dirty = false;
    }
    return text;
}

bool IniFile_Open(IniFile* ini, const char* path, int) {
    if (!ini || !path) return false;
    std::string text;
    if (!ReadText(path, text)) return false;
    ini->Parse(text.data(), text.size());
    return true;
}

void IniFile_SetKey(IniFile* ini, const char* section, const char* key, const char* value) {
    if (ini) ini->WriteString(section, key, value);
}
