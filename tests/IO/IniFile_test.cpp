#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Base/IniFile.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/DebugConsole.h"
#include "ImageFixture.h"

namespace {

// The file as one line per entry: "[section]" or "key=value", in list order.
std::string Listing(IniFile& ini) { return ini.Flush(); }

std::string ReadAll(const std::string& path) {
    std::string bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    char chunk[512];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, got);
    fclose(f);
    return bytes;
}

}  // namespace

TEST(IniParse, KeysAndValuesAsWritten) {
    struct Case {
        const char* text;
        const char* section;
        const char* key;
        const char* expected;  // null: no such key
    } cases[] = {
        {"[a]\nk=v\n", "a", "k", "v"},
        {"\xEF\xBB\xBF[a]\nk=v", "a", "k", "v"},
        {"k=1\n[a]\nx=2\n", "a", "k", nullptr},  // before the first section: ignored
        {"[a]\n  key = a b  ;comment\n", "a", "key", "a b"},
        {"[a]\nkey = a b\t#c\n", "a", "key", "a b"},
        {"[a]\nkey = 'it''s'\n", "a", "key", "it"},
        {"[a]\nkey = \"x;y#z\" rest\n", "a", "key", "x;y#z"},
        {"[a]\nkey = \"open\nnext=1\n", "a", "key", "open"},
        {"[a]\nkey=\nnext=1\n", "a", "key", nullptr},  // empty value: dropped
        {"[a]\nkey=\nnext=1\n", "a", "next", "1"},
        {"[a]\nkey=", "a", "key", ""},  // at the very end: kept, empty
        {"[a]\nkey= ;only a comment\nn=2\n", "a", "key", nullptr},
        {"[a]\nabc\nx=1\n", "a", "abc\nx", "1"},  // a line without '=' joins the next
        {"[a]\r\nabc\r\nx=1\r\n", "a", "abc\r\nx", "1"},
        {"[a b]\nk=v\n", "a b", "k", "v"},
        {"[ a ]\nk=v\n", " a ", "k", "v"},
        {"; top\n# more\n[a]\n;c\nk=v\n", "a", "k", "v"},
        {"[a]\nk=1\nk=2\n", "a", "k", "2"},  // the later occurrence wins
        {"[a]\nk=1\n[a]\nk=2\n", "a", "k", "2"},
        {"[a]\nk=1\n[b\nk=2\n", "a", "k", "1"},  // no ']': parsing ends
        {"[a]\nK=1\n", "a", "k", nullptr},       // names are case-sensitive
        {"[a]\nk=v", "A", "k", nullptr},
        {"no section at all\nk=v\n", "", "k", nullptr},
        {"[a]\nk", "a", "k", nullptr},  // no '=' before the end
        {"", "a", "k", nullptr},
        {"[", "", "", nullptr},
        {"[a]\nk=v\r\n", "a", "k", "v"},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.OpenFromString(c.text);
        const char* got = ini.FindKey(c.section, c.key);
        if (!c.expected) {
            EXPECT_EQ(got, nullptr) << c.text;
        } else {
            ASSERT_NE(got, nullptr) << c.text;
            EXPECT_STREQ(got, c.expected) << c.text;
        }
    }
}

TEST(IniParse, BoundedOnTextWithoutTerminator) {
    // Every prefix of a text, parsed from a block without a zero after it.
    const std::string text = "\xEF\xBB\xBF[s]\nk = 'v' x\n[t]\nq=\"w\nz= a ;c\n";
    // Each must read as the same prefix does from a zero-terminated copy.
    for (size_t n = 0; n <= text.size(); ++n) {
        std::vector<char> exact(text.begin(), text.begin() + long(n));
        IniFile bounded;
        bounded.Parse(exact.data(), exact.size());
        const std::string terminated = text.substr(0, n);
        IniFile reference;
        reference.OpenFromString(terminated.c_str());
        EXPECT_EQ(Listing(bounded), Listing(reference)) << "prefix of " << n << " bytes";
        for (const char* key : {"k", "q", "z"})
            for (const char* section : {"s", "t"}) {
                const char* a = bounded.FindKey(section, key);
                const char* b = reference.FindKey(section, key);
                EXPECT_EQ(a == nullptr, b == nullptr) << n << " " << section << "." << key;
                if (a && b) {
                    EXPECT_STREQ(a, b) << n << " " << section << "." << key;
                }
            }
    }
    // The whole text, for a fixed point: both keys of [s] and [t] are there.
    IniFile whole;
    whole.Parse(text.data(), text.size());
    ASSERT_NE(whole.FindKey("s", "k"), nullptr);
    EXPECT_STREQ(whole.FindKey("s", "k"), "v");
    ASSERT_NE(whole.FindKey("t", "z"), nullptr);
    EXPECT_STREQ(whole.FindKey("t", "z"), "a");
}

TEST(IniWrite, OutputFormat) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[a]\n", "[a]\r\n"},
        {"[a]\nk=v\n", "[a]\r\nk=\"v\"\r\n"},
        // Read and written back: sections and keys keep the file's order.
        {"[a]\nk1=1\nk2=2\n[b]\nx=3\n", "[a]\r\nk1=\"1\"\r\nk2=\"2\"\r\n[b]\r\nx=\"3\"\r\n"},
        // A value holding a double quote is kept whole by apostrophes.
        {"[a]\nk='say \"hi\"'\n", "[a]\r\nk='say \"hi\"'\r\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.OpenFromString(c.text);
        EXPECT_EQ(Listing(ini), c.expected) << c.text;
    }
}

// A name given twice: a lookup sees the occurrence nearer the end of the
// file, and keeps seeing it through any number of writes and re-reads.
TEST(IniWrite, RepeatedNamesAreStableAcrossWriteAndRead) {
    struct Case {
        const char* text;
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"[a]\nk=1\nk=2\n", "a", "k", "2"},
        {"[a]\nk=1\n[a]\nk=2\n", "a", "k", "2"},
        {"[a]\nk=1\n[b]\nx=0\n[a]\nj=2\n", "a", "k", nullptr},  // only the later [a] is searched
        {"[a]\nk=1\n[a]\nk=2\nk=3\n[a]\nj=4\n", "a", "j", "4"},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.OpenFromString(c.text);
        std::string text = ini.Flush();
        const std::string first = text;
        for (int round = 0; round < 3; ++round) {
            IniFile again;
            again.OpenFromString(text.c_str());
            const char* got = again.FindKey(c.section, c.key);
            if (c.expected)
                EXPECT_STREQ(got, c.expected) << c.text << " round " << round;
            else
                EXPECT_EQ(got, nullptr) << c.text << " round " << round;
            text = again.Flush();
            EXPECT_EQ(text, first) << c.text << " round " << round;
        }
    }
}

TEST(IniWrite, QuotedValuesReadBackUnchanged) {
    const char* values[] = {"plain", "", " spaced ", "semi;colon", "hash#", "say \"hi\"", "it's"};
    IniFile ini;
    int n = 0;
    for (const char* v : values) ini.WriteString("s", ("k" + std::to_string(n++)).c_str(), v);
    IniFile again;
    again.OpenFromString(ini.Flush().c_str());
    n = 0;
    for (const char* v : values) {
        const char* got = again.FindKey("s", ("k" + std::to_string(n++)).c_str());
        ASSERT_NE(got, nullptr) << v;
        EXPECT_STREQ(got, v);
    }
}

TEST(IniWrite, ChangesAndDeletes) {
    IniFile ini;
    ini.OpenFromString("[a]\nk=1\nj=2\n[b]\nz=3\n");
    EXPECT_FALSE(ini.Dirty());
    EXPECT_EQ(ini.WriteString("a", "k", "one"), 1);
    EXPECT_EQ(ini.WriteString("c", "n", nullptr), 1);
    EXPECT_EQ(ini.WriteString(nullptr, "n", "x"), 0);
    EXPECT_EQ(ini.WriteString("a", nullptr, "x"), 0);
    EXPECT_TRUE(ini.Dirty());
    EXPECT_STREQ(ini.FindKey("a", "k"), "one");
    EXPECT_STREQ(ini.FindKey("c", "n"), "");
    EXPECT_EQ(ini.DeleteKey("a", "j"), 1);
    EXPECT_EQ(ini.DeleteKey("a", "j"), 0);
    EXPECT_EQ(ini.DeleteSection("b"), 1);
    EXPECT_EQ(ini.DeleteSection("b"), 0);
    EXPECT_EQ(ini.ReadInt("a", "missing", 7), 7);
    EXPECT_STREQ(ini.ReadString("a", "missing", "dflt"), "dflt");
    EXPECT_EQ(ini.Flush(), "[a]\r\nk=\"one\"\r\n[c]\r\nn=\"\"\r\n");
    // The command section stores nothing.
    ini.WriteString("SYSTEM_COMMAND", "other", "x");
    EXPECT_EQ(ini.FindSection("SYSTEM_COMMAND"), nullptr);
}

TEST(IniFileSaveArea, WrittenOnFlushOnlyWhenChanged) {
    TempFolder save, bundle;
    LoadSave_SetDirectories(save.path.c_str(), bundle.path.c_str());
    bundle.Write("opts.ini", "[s]\nk=bundle\n");
    {
        IniFile ini("opts.ini");
        EXPECT_STREQ(ini.FindKey("s", "k"), "bundle");
        ini.Flush();  // only read: nothing written
        EXPECT_EQ(ReadAll(save.path + "/opts.ini"), "<missing>");
        ini.WriteString("s", "k", "saved");
        ini.Flush();
        EXPECT_FALSE(ini.Dirty());
    }
    EXPECT_EQ(ReadAll(save.path + "/opts.ini"), "[s]\r\nk=\"saved\"\r\n");
    // The save area now hides the bundle's file.
    IniFile again("opts.ini");
    EXPECT_STREQ(again.FindKey("s", "k"), "saved");
    IniFile none("nowhere.ini");
    EXPECT_EQ(none.FindSection("s"), nullptr);
}

TEST(IniFileSaveArea, FlushCommandWritesAtOnce) {
    TempFolder save, bundle;
    LoadSave_SetDirectories(save.path.c_str(), bundle.path.c_str());
    IniFile ini("sub/dir/cmd.ini");
    ini.WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW");
    EXPECT_EQ(ReadAll(save.path + "/sub/dir/cmd.ini"), "");
    ini.WriteString("a", "b", "c");
    ini.WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW");
    EXPECT_EQ(ReadAll(save.path + "/sub/dir/cmd.ini"), "[a]\r\nb=\"c\"\r\n");
}

namespace {
std::vector<std::string> s_iniLog;
void CaptureIniLog(const char* text) { s_iniLog.emplace_back(text); }
}  // namespace

// A game opens its save file before it has ever written one: that is an empty
// file, not a fault, so nothing is logged; a file that is there reads silently
// from either place.
TEST(IniFileSaveArea, AFileFoundNowhereOpensEmptyWithoutAComplaint) {
    TempFolder save, bundle;
    LoadSave_SetDirectories(save.path.c_str(), bundle.path.c_str());
    bundle.Write("shipped.ini", "[s]\nk=bundle\n");
    s_iniLog.clear();
    Platform_SetLogSink(CaptureIniLog);
    DebugConsole_SetMirror(false);
    {
        IniFile first("save.ini");
        EXPECT_EQ(first.FindSection("stats"), nullptr);
        IniFile shipped("shipped.ini");
        EXPECT_STREQ(shipped.FindKey("s", "k"), "bundle");
        first.WriteString("stats", "gems", "3");
        first.Flush();
    }
    IniFile written("save.ini");
    EXPECT_STREQ(written.FindKey("stats", "gems"), "3");
    Platform_SetLogSink(nullptr);
    for (const std::string& line : s_iniLog) EXPECT_EQ(line.find("Unable to open"), std::string::npos) << line;
}
