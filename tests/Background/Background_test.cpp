// Backgrounds: the BGND chunk with tile sets, the store and run-time images.
#include <gtest/gtest.h>

#include <functional>

#include "ArchiveFixture.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "HttpJobAnswer.h"
#include "Platform/Platform_Http.h"
#include "IO/iPad/LoadSave.h"
#include "Support/Support_DsMap.h"
#include "ImageFixture.h"

using namespace vntools;

namespace {
// The page defaults to -1 unless a record index from AddTexturePage is passed in.
BackgroundDef Def(const std::string& name, int page = -1) {
    BackgroundDef b;
    b.name = name;
    b.texturePage = page;
    return b;
}

// Tile ids run 0, 3, ..., 81, so TileId(27) is 81.
TileSetDef Tiles() {
    TileSetDef t;
    t.tileCount = 28;
    for (uint32_t i = 0; i < 28; ++i) t.tileIds.push_back(i * 3);
    return t;
}

// Writes the BGND chunk and loads it, then points the file directories at a temporary folder so
// that bare names like "ok.png" resolve there. The destructor shuts down HTTP and frees every
// background so the next test starts empty.
struct Store {
    ArchiveWriter writer;
    std::unique_ptr<FixtureArchive> archive;
    TempFolder files;
    int pageTexture = -1;
    explicit Store(ArchiveOptions options = {}) : writer(options) {}
    void Load() {
        writer.UseListChunk("BGND");
        archive = std::make_unique<FixtureArchive>(writer);
        // An ASSERT here returns only from Load, not from the calling test.
        ASSERT_TRUE(Background_Load(archive->Chunk("BGND")));
        LoadSave_SetDirectories(files.path.c_str(), "/nonexistent");
    }
    ~Store() {
        HttpClient_Shutdown();
        Http_FreeAll();
        Background_Free();
    }
};
}  // namespace

TEST(Background, TileSetFieldsOnlyWithTheNewerLayout) {
    struct Case {
        bool generation2;
        uint32_t version;
        int expectedTileWidth;
    };
    // Tile fields are read only when both the second-generation layout and tile-set version 2 are
    // used; each of the other two cases leaves them zero.
    for (Case c : {Case{true, 2, 16}, Case{true, 1, 0}, Case{false, 2, 0}}) {
        Store st(ArchiveOptions{c.generation2, 17});
        const int page = st.writer.AddTexturePage(STexturePageEntry{0, 0, 118, 118, 0, 0, 118, 118, 120, 100, 0});
        BackgroundDef d = Def("bgTiles", page);
        d.tiles = Tiles();
        d.tiles->version = c.version;
        st.writer.AddBackground(d);
        st.Load();
        CBackground* b = Background_Get(0);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetWidth(), 120);  // the bounding size
        EXPECT_EQ(b->GetHeight(), 100);
        EXPECT_EQ(b->m_tileWidth, c.expectedTileWidth) << c.generation2 << c.version;
        if (c.expectedTileWidth) {
            EXPECT_EQ(b->m_tileBorderX, 2);
            EXPECT_EQ(b->m_tileColumns, 5);
            EXPECT_EQ(b->m_tileCount, 28);
            EXPECT_EQ(b->m_frameTime, 66666);
            EXPECT_EQ(b->TileId(27), 81u);
            // An id past the tile count reads as 0.
            EXPECT_EQ(b->TileId(28), 0u);
        } else {
            EXPECT_EQ(b->m_tileCount, 0);
            EXPECT_EQ(b->TileId(0), 0u);
        }
    }
}

TEST(Background, StoreLookups) {
    Store st;
    st.writer.AddBackground(Def("bgSky"));
    st.writer.AddEmptySlot("BGND");
    st.writer.AddBackground(Def("bgSky"));
    st.Load();
    // The empty slot between the two definitions still counts, giving 3.
    EXPECT_EQ(Background_Number(), 3);
    EXPECT_EQ(Background_Find("bgSky"), 0);
    // The lookup is case-sensitive and returns the first match; once slot 0 is deleted, the
    // duplicate in slot 2 is found.
    EXPECT_EQ(Background_Find("bgsky"), -1);
    EXPECT_FALSE(Background_Exists(1));
    EXPECT_STREQ(Background_GetName(1), "<undefined>");
    EXPECT_EQ(Background_Get(7), nullptr);
    Background_Delete(0);
    EXPECT_EQ(Background_Find("bgSky"), 2);
    // Assigning a background onto itself returns 0, while an empty slot as target is filled.
    EXPECT_EQ(Background_Assign(2, 2), 0);
    EXPECT_EQ(Background_Assign(1, 2), 1);  // an empty target gets a background
    // The generated name carries the index of the new slot, here 3.
    EXPECT_STREQ(Background_GetName(Background_CreateNew()), "__newbackground3");
}

TEST(Background, BackgroundWithoutImageDrawsNothing) {
    CBackground b;
    EXPECT_EQ(b.GetWidth(), 0);
    EXPECT_EQ(b.Draw(0, 0), 0);
    EXPECT_TRUE(b.GetTexture().IsNone());
    b.MakePageEntry();
    EXPECT_FALSE(b.m_pageEntry);
    b.CreateColour(4, 4, 0x00FF00, true);
    // A width of 0 draws nothing and returns 0.
    EXPECT_EQ(b.DrawStretched(0xFFFFFF, 0, 0, 0, 10, 1), 0);
    const bool recording = g_GRDrawLogOn;
    g_GRDrawLogOn = true;
    GR_DrawLog_Reset();
    EXPECT_EQ(b.DrawStretched(0xFFFFFF, 0, 0, 8, 2, 1), 1);
    g_GRDrawLogOn = recording;
    ASSERT_FALSE(g_GRDrawLog.empty());
    EXPECT_STREQ(g_GRDrawLog[0].call, "GR_TPE_Draw");
    EXPECT_FLOAT_EQ(g_GRDrawLog[0].args[4], 2.0f);  // x scale 8 / 4
    EXPECT_FLOAT_EQ(g_GRDrawLog[0].args[5], 0.5f);
}

TEST(Background, FailedLoadsAddNothingAndKeepTheImage) {
    Store st;
    st.Load();
    st.files.Write("junk.png", "not an image");
    st.files.Write("ok.png", MakeTestImage(2, 3, std::vector<uint32_t>(6, 0xFF00FF00u)));
    // A missing file fails with -1 before any decode is attempted, unlike the junk file below,
    // which logs a decode failure.
    EXPECT_EQ(Background_Add("missing.png", false, false, true), -1);
    LogCapture log;
    EXPECT_EQ(Background_Add("junk.png", false, false, true), -1);
    EXPECT_TRUE(log.Contains("Failed to decode background data in"));
    EXPECT_EQ(Background_AddAlpha("junk.png", true), -1);
    EXPECT_EQ(Background_Number(), 0);
    const int i = Background_Add("ok.png", false, false, true);
    ASSERT_EQ(i, 0);
    CBackground* b = Background_Get(i);
    EXPECT_EQ(b->GetWidth(), 2);
    const int texture = b->m_texture;
    // A replacement that does not decode keeps the image, its texture and its entry.
    EXPECT_EQ(Background_Replace(i, "junk.png", false, false, true), 0);
    EXPECT_EQ(Background_ReplaceAlpha(i, "junk.png", true), 0);
    EXPECT_EQ(b->m_texture, texture);
    EXPECT_TRUE(GR_Texture_Exists(texture));
    EXPECT_EQ(TPE_Get(b->m_pageEntry)->tp, texture);
    EXPECT_EQ(b->GetWidth(), 2);
    // A replacement into an empty slot that fails leaves the slot empty.
    const int empty = Background_CreateNew();
    Background_Delete(empty);
    EXPECT_EQ(Background_Replace(empty, "junk.png", false, false, true), 0);
    EXPECT_FALSE(Background_Exists(empty));
    EXPECT_EQ(Background_Replace(empty, "ok.png", false, false, true), 1);
    EXPECT_TRUE(Background_Exists(empty));
}

TEST(Background, DuplicateOfAnArchiveBackgroundOwnsItsPixels) {
    CBitmap32* page = GR_Bitmap32_Create(8, 8);
    for (uint32_t& p : page->pixels) p = 0xFF112233u;
    const int texture = GR_Texture_CreateFromBitmap(page);
    delete page;
    Store st;
    // Stored at half size: 4 x 4 pixels standing for 8 x 8.
    const int rec = st.writer.AddTexturePage(STexturePageEntry{2, 2, 4, 4, 0, 0, 8, 8, 8, 8, int16_t(texture)});
    st.writer.AddBackground(Def("bgArchive", rec));
    st.Load();
    const int copy = Background_Duplicate(0);
    ASSERT_EQ(copy, 1);
    CBackground* c = Background_Get(copy);
    ASSERT_NE(c->m_bitmap, nullptr);
    EXPECT_EQ(c->m_bitmap->width, 4);
    // Pixel 5 lies inside the copied 4 x 4 region, so it carries the page's fill colour.
    EXPECT_EQ(c->m_bitmap->pixels[5], 0xFF112233u);
    EXPECT_TRUE(c->m_ownPageEntry);
    EXPECT_GE(c->m_texture, 0);
    const STexturePageEntry* e = TPE_Get(c->m_pageEntry);
    EXPECT_EQ(e->w, 4);
    EXPECT_EQ(e->cropW, 8);  // still draws at full size
    EXPECT_FALSE(Background_Get(0)->m_ownPageEntry);
    // Only the copy gets its own texture and entry; the archive background keeps drawing from the
    // shared page.
    EXPECT_EQ(Background_Get(0)->m_texture, -1);
}

TEST(Background, DownloadsPostTheirEvent) {
    Store st;
    st.Load();
    // A URL returns its new index at once, with an empty image until the request is answered.
    const int i = Background_Add("http://example.invalid/b.png", false, false, true);
    ASSERT_EQ(i, 0);
    EXPECT_EQ(Background_Get(i)->GetWidth(), 0);
    int32_t map = -1;
    // Answering the oldest job with status 200 and a PNG posts event 60, whose map names the
    // background index as id.
    EXPECT_EQ(AnswerOldestHttpJob(200, MakeTestImage(5, 1, std::vector<uint32_t>(5, 0xFF000000u)), &map), 60);
    EXPECT_EQ(Background_Get(i)->GetWidth(), 5);
    EXPECT_EQ(DsMap_Get(map)->Find("id")->value.real, 0.0);
    EXPECT_EQ(Background_Replace(i, "https://example.invalid/c.png", false, false, true), 0);
    // A failed download still posts the event, with the status in http_status, and keeps the
    // earlier 5-pixel image.
    EXPECT_EQ(AnswerOldestHttpJob(500, "", &map), 60);
    EXPECT_EQ(DsMap_Get(map)->Find("http_status")->value.real, 500.0);
    EXPECT_EQ(Background_Get(i)->GetWidth(), 5);
}

TEST(Background, CorruptEntriesLoadNothing) {
    struct Damage {
        const char* what;
        std::function<void(FixtureArchive&, const ArchiveWriter&)> apply;
        const char* message;
    };
    const std::vector<Damage> damages = {
        {"tile count", [](FixtureArchive& a, const ArchiveWriter& w) { a.Put32(w.EntryOffset("BGND", 0) + 48, 0x10000000); }, "tile ids"},
        {"negative tiles", [](FixtureArchive& a, const ArchiveWriter& w) { a.Put32(w.EntryOffset("BGND", 0) + 44, uint32_t(-1)); }, "tile set"},
        {"page record", [](FixtureArchive& a, const ArchiveWriter& w) { a.Put32(w.EntryOffset("BGND", 0) + 16, 0xFFFFFF00u); }, "texture-page"},
    };
    for (const Damage& d : damages) {
        ArchiveWriter w;
        BackgroundDef def = Def("bg", w.AddTexturePage(STexturePageEntry{}));
        def.tiles = Tiles();
        w.AddBackground(def);
        FixtureArchive a(w);
        d.apply(a, w);
        // Clearing the store first lets the count check see only what this load added.
        Background_FreeAll();
        LogCapture log;
        EXPECT_FALSE(Background_Load(a.Chunk("BGND"))) << d.what;
        EXPECT_TRUE(log.Contains(d.message)) << d.what << ": " << log.text;
        EXPECT_EQ(Background_Number(), 0);
    }
}
