// The LANG table: keys, languages with their texts, empty and corrupt chunks.
#include <gtest/gtest.h>

#include "ArchiveFixture.h"
#include "ArchiveWriter.h"
#include "Language/Language_Manager.h"

using namespace vntools;

TEST(Language, TablesHoldKeysNamesRegionsAndTexts) {
    ArchiveWriter w;
    LanguagesDef l;
    l.keys = {"menu_play", "menu_quit"};
    // The second language has no text for the second key; it is written as a zero offset and reads
    // back as null.
    l.languages = {{"English", "en", {"Play", "Quit"}}, {"Japanese", "ja", {"Asobu", std::nullopt}}};
    w.AddLanguages(l);
    FixtureArchive a(w);
    ASSERT_TRUE(Language_Load(a.Chunk("LANG")));
    EXPECT_EQ(Language_Count(), 2);
    EXPECT_EQ(Language_EntryCount(), 2);
    // With languages loaded, language 0 is the current one.
    EXPECT_EQ(Language_Current(), 0);
    EXPECT_STREQ(Language_GetKey(1), "menu_quit");
    EXPECT_STREQ(Language_GetName(1), "Japanese");
    EXPECT_STREQ(Language_GetRegion(0), "en");
    EXPECT_STREQ(Language_GetText(0, 1), "Quit");
    EXPECT_STREQ(Language_GetText(1, 0), "Asobu");
    EXPECT_EQ(Language_GetText(1, 1), nullptr);  // zero text offset
    // A language index past the last one and a negative key index both read null.
    EXPECT_EQ(Language_GetText(2, 0), nullptr);
    EXPECT_EQ(Language_GetKey(-1), nullptr);
}

TEST(Language, AChunkWithoutLanguagesOrEntriesSelectsNothing) {
    const struct {
        const char* what;
        LanguagesDef def;
    } cases[] = {
        {"languages without entries", LanguagesDef{1, {}, {{"English", "en", {}}}}},
        {"entries without languages", LanguagesDef{1, {"key"}, {}}},
        {"this game's empty chunk", LanguagesDef{}},
    };
    // Each chunk loads without error yet leaves no languages, no entries and no current language:
    // both are needed to select one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveWriter w;
        w.AddLanguages(c.def);
        FixtureArchive a(w);
        ASSERT_TRUE(Language_Load(a.Chunk("LANG")));
        EXPECT_EQ(Language_Count(), 0);
        EXPECT_EQ(Language_EntryCount(), 0);
        EXPECT_EQ(Language_Current(), -1);
    }
}

TEST(Language, ACorruptChunkLeavesTheTablesEmpty) {
    ArchiveWriter w;
    LanguagesDef l;
    l.keys = {"k"};
    l.languages = {{"English", "en", {"text"}}};
    w.AddLanguages(l);
    FixtureArchive a(w);
    const SChunk chunk = a.Chunk("LANG");
    ASSERT_TRUE(Language_Load(chunk));
    // A language count whose records do not fit in the chunk.
    a.Put32(chunk.offset + 4, 0x40000000u);
    // The failed load also empties the tables filled by the load just before.
    EXPECT_FALSE(Language_Load(chunk));
    EXPECT_EQ(Language_Count(), 0);
    EXPECT_EQ(Language_Current(), -1);
    // A text reference outside the archive.
    a.Put32(chunk.offset + 4, 1);
    a.Put32(chunk.offset + 24, 0x7FFFFFF0u);
    EXPECT_FALSE(Language_Load(chunk));
    EXPECT_EQ(Language_Count(), 0);
}
