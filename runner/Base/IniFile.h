// The parsed form of an INI text: named sections of key/value strings. Names
// compare exactly; lists are searched from their head and the first match wins.
// New sections and keys go to the head of their list, so a name given twice in
// a file finds its later occurrence.
#pragma once
#include <cstddef>
#include <forward_list>
#include <string>

class IniFile {
public:
    struct SKey {
        std::string key, value;
    };
    struct SSection {
        std::string name;
        std::forward_list<SKey> keys;
    };

    IniFile() = default;  // no name, no sections
    // Reads the named file (save area first, then the bundle) and parses it; a
    // file found nowhere gives no sections.
    explicit IniFile(const char* name);
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Parses the text as the contents of a file without name.
    void OpenFromString(const char* text);
    // Parses length bytes; the bytes need not end in a zero.
    void Parse(const char* text, size_t length);

    SSection* FindSection(const char* section);
    const SSection* FindSection(const char* section) const;
    // The value of the key in the first section of that name, null when absent.
    const char* FindKey(const char* section, const char* key) const;
    const char* ReadString(const char* section, const char* key, const char* defaultValue) const;
    int ReadInt(const char* section, const char* key, int defaultValue) const;
    // 1, or 0 when section or key is null. Marks the file changed in every case.
    int WriteString(const char* section, const char* key, const char* value);
    int DeleteKey(const char* section, const char* key);
    int DeleteSection(const char* section);
    // The whole file as text; when changed and named, it is also written into
    // the save area and the change mark cleared.
    std::string Flush();

    const char* Name() const { return m_hasName ? m_name.c_str() : nullptr; }
    bool Dirty() const { return m_dirty; }

private:
    std::string m_name;
    bool m_hasName = false;
    std::forward_list<SSection> m_sections;
    bool m_dirty = false;
};

// Reads the file into the INI object (save area, else bundle); false when it
// was found in neither.
bool IniFile_Open(IniFile* ini, const char* path, int flags);
void IniFile_SetKey(IniFile* ini, const char* section, const char* key, const char* value);
