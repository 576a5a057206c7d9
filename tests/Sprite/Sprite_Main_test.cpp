// The sprite store: indices, names, run-time additions and downloads.
#include <gtest/gtest.h>

#include <unordered_map>

#include "ArchiveFixture.h"
#include "HttpJobAnswer.h"
#include "Platform/Platform_Http.h"
#include "IO/iPad/LoadSave.h"
#include "Code/Code_Array.h"
#include "Support/Support_DsMap.h"
#include "ImageFixture.h"
#include "ImageWriter.h"
#include "Platform/Hash.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

using namespace vntools;

namespace {
// A sprite definition with only its name set; the rest keeps SpriteDef's defaults.
SpriteDef Def(const std::string& name) {
    SpriteDef s;
    s.name = name;
    return s;
}

// Writes one sprite per name, or an empty SPRT slot for an empty string, so slot i matches
// names[i]. It then loads that chunk into a freshly initialised sprite store and points saving at
// a temporary folder.
struct Store {
    ArchiveWriter writer;
    std::unique_ptr<FixtureArchive> archive;
    TempFolder files;
    explicit Store(const std::vector<std::string>& names) {
        for (const std::string& n : names) {
            if (n.empty()) writer.AddEmptySlot("SPRT");
            else writer.AddSprite(Def(n));
        }
        archive = std::make_unique<FixtureArchive>(writer);
        Sprite_Init();
        EXPECT_TRUE(Sprite_Load(archive->Chunk("SPRT")));
        LoadSave_SetDirectories(files.path.c_str(), "/nonexistent");
    }
    ~Store() {
        // HTTP work is ended and freed before the sprites, so no download is left pointing into a
        // freed store.
        HttpClient_Shutdown();
        Http_FreeAll();
        Sprite_Free();
    }
};

// n copies of one pixel value, enough to fill an image of n pixels.
std::vector<uint32_t> Opaque(int n) { return std::vector<uint32_t>(size_t(n), 0xFF102030u); }
}  // namespace

TEST(SpriteStore, IndicesNamesAndEmptySlots) {
    // Slot 1 is empty: Number counts all 3 slots, CountUsed only the 2 filled ones.
    Store st({"sprA", "", "sprC"});
    EXPECT_EQ(Sprite_Number(), 3);
    EXPECT_EQ(Sprite_CountUsed(), 2);
    EXPECT_FALSE(Sprite_Exists(1));
    EXPECT_EQ(Sprite_Get(1), nullptr);
    EXPECT_EQ(Sprite_Get(3), nullptr);
    EXPECT_EQ(Sprite_Get(-1), nullptr);
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_STREQ(Sprite_GetName(2), "sprC");
    EXPECT_EQ(Sprite_Find("sprC"), 2);
    // Lookup is case-sensitive, and a null name finds nothing rather than failing.
    EXPECT_EQ(Sprite_Find("sprc"), -1);
    EXPECT_EQ(Sprite_Find(nullptr), -1);
}

TEST(SpriteStore, NamesWhoseHashesCollideFindTheirOwnSprite) {
    // Two names with the same low 31 bits of their hash.
    std::unordered_map<uint32_t, std::string> seen;
    std::string first, second;
    // Tries spr0, spr1 and so on until emplace meets a masked hash already seen; it then holds the
    // earlier name that owns the key, giving two different names with equal keys. The loop ends
    // after at most 2^31 + 1 names.
    for (int i = 0; second.empty(); ++i) {
        std::string name = "spr" + std::to_string(i);
        auto [it, fresh] = seen.emplace(MurmurHash3_String(name.c_str()) & 0x7fffffffu, name);
        if (!fresh) {
            first = it->second;
            second = name;
        }
    }
    Store st({first, second});
    EXPECT_EQ(Sprite_Find(first.c_str()), 0);
    EXPECT_EQ(Sprite_Find(second.c_str()), 1);
    // Deleting the first must not hide the second, which shares its masked hash.
    EXPECT_EQ(Sprite_Delete(0), 1);
    EXPECT_EQ(Sprite_Find(first.c_str()), -1);
    EXPECT_EQ(Sprite_Find(second.c_str()), 1);
}

TEST(SpriteStore, DeletedSlotsStayEmptyAndAreNotReused) {
    Store st({"a", "b", "c", "d", "e", "f"});
    // Deleting the last slot succeeds once; a second delete of the empty slot returns 0.
    EXPECT_EQ(Sprite_Delete(5), 1);
    EXPECT_EQ(Sprite_Delete(5), 0);
    EXPECT_FALSE(Sprite_Exists(5));
    EXPECT_STREQ(Sprite_GetName(5), "<undefined>");
    EXPECT_EQ(Sprite_Find("f"), -1);
    st.files.Write("img.png", MakeTestImage(2, 2, Opaque(4)));
    // The added sprite goes to a new slot 6 rather than the freed slot 5, and its generated name
    // carries that index.
    EXPECT_EQ(Sprite_Add("img.png", 1, false, false, false, true, 0, 0), 6);
    EXPECT_STREQ(Sprite_GetName(6), "__newsprite6");
    EXPECT_EQ(Sprite_Find("__newsprite6"), 6);
}

TEST(SpriteStore, FailedAdditionsAddNoSlot) {
    Store st({"a"});
    st.files.Write("junk.png", "not an image");
    st.files.Write("vector.KLS", "vector");
    // A null name, a missing file, junk bytes, a .KLS file and an oversized GIF canvas all return
    // -1 and add no slot, as the count of 1 shows.
    EXPECT_EQ(Sprite_Add(nullptr, 1, false, false, false, true, 0, 0), -1);
    EXPECT_EQ(Sprite_Add("missing.png", 1, false, false, false, true, 0, 0), -1);
    EXPECT_EQ(Sprite_Add("junk.png", 1, false, false, false, true, 0, 0), -1);
    EXPECT_EQ(Sprite_Add("vector.KLS", 1, false, false, false, true, 0, 0), -1);
    // A few dozen bytes claiming a canvas of 16,384 a side fail like junk.
    const std::vector<uint8_t> huge = EncodeGIFFrames(16384, 16384, {SGifFrame{0, 0, 1, 1, {2}}});
    st.files.Write("huge.gif", std::string(huge.begin(), huge.end()));
    EXPECT_EQ(Sprite_Add("huge.gif", 4, false, false, false, true, 0, 0), -1);
    EXPECT_EQ(Sprite_AddAlpha("junk.png", 1, false, true, 0, 0), -1);
    EXPECT_EQ(Sprite_Number(), 1);
    EXPECT_EQ(Sprite_Find("__newsprite1"), -1);
    // A failed replacement leaves the sprite as it was.
    st.files.Write("img.png", MakeTestImage(4, 2, Opaque(8)));
    // A 4 x 2 image as 2 frames, added at index 1, gives the failed replacement below a sprite to
    // leave untouched.
    const int i = Sprite_Add("img.png", 2, false, false, false, true, 1, 1);
    ASSERT_EQ(i, 1);
    EXPECT_EQ(Sprite_Replace(i, "junk.png", 1, true, false, false, true, 0, 0), 0);
    EXPECT_EQ(Sprite_Get(i)->m_numFrames, 2);
    EXPECT_TRUE(GR_Texture_Exists(Sprite_Get(i)->m_textures[0]));
    // Index 9 names no sprite, so replacing it returns 0.
    EXPECT_EQ(Sprite_Replace(9, "img.png", 1, true, false, false, true, 0, 0), 0);
}

TEST(SpriteStore, AddedImageIsCutIntoFrames) {
    Store st({"a"});
    std::vector<uint32_t> px(6 * 2, 0xFF000000u);
    px[0] = 0;  // one transparent corner pixel in frame 0
    st.files.Write("strip.png", MakeTestImage(6, 2, px));
    // A 6 x 2 strip cut into 3 frames, each 2 wide.
    const int i = Sprite_AddAlpha("strip.png", 3, true, true, 1, 0);
    ASSERT_EQ(i, 1);
    CSprite* s = Sprite_Get(i);
    EXPECT_EQ(s->m_numFrames, 3);
    EXPECT_EQ(s->m_width, 2);
    EXPECT_EQ(s->m_height, 2);
    EXPECT_EQ(s->m_index, 1);
    ASSERT_EQ(s->m_frames.size(), 3u);
    const STexturePageEntry* e = TPE_Get(s->m_frames[2]);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->w, 2);
    // Each frame's own page entry points at that frame's own texture.
    EXPECT_EQ(e->tp, s->m_textures[2]);
    EXPECT_NE(GR_Texture_GetGLObject(s->m_textures[2]), nullptr);
    // Precise from the image's own alpha: the transparent pixel does not collide.
    // At x = 1 with origin 1, room column 0 is frame column 0.
    const SRect box{0, 0, 1, 1};
    EXPECT_EQ(s->PointInMask(0, box, 1, 0, 0, 0, 1, 1, 0), 0);
    EXPECT_EQ(s->PointInMask(0, box, 1, 0, 1, 0, 1, 1, 0), 1);
    // Deleting frees the sprite's textures and own entries.
    const int tex = s->m_textures[0];
    const TPE entry = s->m_frames[0];
    Sprite_Delete(i);
    EXPECT_FALSE(GR_Texture_Exists(tex));
    EXPECT_EQ(TPE_Get(entry), nullptr);
}

// A strip is cut into frames of width / frames columns; a strip of more
// frames than the image has columns would give frames no pixel wide, and is
// refused as an image that does not load, whatever its format.
TEST(SpriteStore, AStripOfMoreFramesThanColumnsDoesNotLoad) {
    Store st({"a"});
    std::vector<uint8_t> indices(4 * 3);
    // Indices 0..3 repeat across every row of the 4 x 3 GIF.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t(i % 4);
    const std::vector<uint8_t> gif = EncodeGIF(4, 3, indices, 0);
    st.files.Write("strip.gif", std::string(gif.begin(), gif.end()));
    st.files.Write("strip.png", MakeTestImage(4, 3, Opaque(12)));
    struct Case {
        const char* file;
        int frames;
        int count, width;  // count 0: refused
    };
    // Zero or negative frame counts load as one frame of the full width; 2 gives two 2-wide
    // frames; 3 and 4 give 1-wide frames (3 leaves a column unused); 5, 6 and 1000 are refused for
    // both the GIF and the PNG.
    const Case cases[] = {
        {"strip.gif", 0, 1, 4},  {"strip.gif", -3, 1, 4}, {"strip.gif", 1, 1, 4}, {"strip.gif", 2, 2, 2},
        {"strip.gif", 3, 3, 1},  {"strip.gif", 4, 4, 1},  {"strip.gif", 5, 0, 0}, {"strip.gif", 6, 0, 0},
        {"strip.png", 4, 4, 1},  {"strip.png", 6, 0, 0},  {"strip.gif", 1000, 0, 0},
    };
    for (const Case& c : cases) {
        const int before = Sprite_Number();
        const int i = Sprite_Add(c.file, c.frames, false, false, false, true, 0, 0);
        if (c.count == 0) {
            EXPECT_EQ(i, -1) << c.file << " as " << c.frames << " frames";
            EXPECT_EQ(Sprite_Number(), before) << c.file << " as " << c.frames << " frames";
            continue;
        }
        ASSERT_GE(i, 0) << c.file << " as " << c.frames << " frames";
        const CSprite* s = Sprite_Get(i);
        EXPECT_EQ(s->m_numFrames, c.count) << c.file << " as " << c.frames << " frames";
        EXPECT_EQ(s->m_width, c.width) << c.file << " as " << c.frames << " frames";
        EXPECT_EQ(s->m_height, 3) << c.file << " as " << c.frames << " frames";
        ASSERT_EQ(s->m_bitmaps.size(), size_t(c.count)) << c.file << " as " << c.frames << " frames";
        for (const CBitmap32* b : s->m_bitmaps) {
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->width, c.width) << c.file << " as " << c.frames << " frames";
        }
    }
    // Refused in place of a sprite, it leaves that sprite as it was; so do raw pixels.
    const int kept = Sprite_Add("strip.gif", 2, false, false, false, true, 0, 0);
    ASSERT_GE(kept, 0);
    // Asking for 6 frames of a 4-wide strip is refused, and the sprite keeps its 2 frames of width
    // 2.
    EXPECT_EQ(Sprite_Replace(kept, "strip.gif", 6, false, false, false, true, 0, 0), 0);
    EXPECT_EQ(Sprite_Get(kept)->m_numFrames, 2);
    EXPECT_EQ(Sprite_Get(kept)->m_width, 2);
    const int before = Sprite_Number();
    // Raw pixels 4 wide as 6 frames are refused the same way and add no slot.
    EXPECT_EQ(Sprite_AddFromPixels(Opaque(12).data(), 4, 3, 6, false, false, 0, 0), -1);
    EXPECT_EQ(Sprite_Number(), before);
}

TEST(SpriteStore, DownloadAnswersAtOnceAndLoadsWhenTheBodyArrives) {
    Store st({"a"});
    // A URL answers at once with a new slot holding no frames yet, already findable by its
    // generated name.
    const int i = Sprite_Add("https://example.invalid/x.png", 1, false, false, false, true, 0, 0);
    ASSERT_EQ(i, 1);
    EXPECT_TRUE(Sprite_Exists(i));
    EXPECT_EQ(Sprite_Get(i)->m_numFrames, 0);
    EXPECT_EQ(Sprite_Find("__newsprite1"), 1);
    // Upper-case schemes are file names.
    EXPECT_EQ(Sprite_Add("HTTP://example.invalid/x.png", 1, false, false, false, true, 0, 0), -1);

    int32_t map = -1;
    // Answering the job with a 3 x 3 image posts a four-entry map (filename, id, http_status,
    // status, with status 0 on success) and loads the sprite as one 3-wide frame.
    EXPECT_EQ(AnswerOldestHttpJob(200, MakeTestImage(3, 3, Opaque(9)), &map), 60);
    const CDsMap* entries = DsMap_Get(map);
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(entries->Size(), 4);
    ASSERT_NE(entries->Find("filename"), nullptr);
    EXPECT_STREQ(entries->Find("filename")->value.pString->text, "https://example.invalid/x.png");
    EXPECT_EQ(entries->Find("id")->value.real, 1.0);
    EXPECT_EQ(entries->Find("http_status")->value.real, 200.0);
    EXPECT_EQ(entries->Find("status")->value.real, 0.0);
    EXPECT_EQ(Sprite_Get(i)->m_numFrames, 1);
    EXPECT_EQ(Sprite_Get(i)->m_width, 3);

    // A failed download still posts its event and leaves the sprite empty.
    const int j = Sprite_Add("http://example.invalid/y.png", 1, false, false, false, true, 0, 0);
    // The 404 answer posts status -1, and sprite j stays empty.
    EXPECT_EQ(AnswerOldestHttpJob(404, "", &map), 60);
    EXPECT_EQ(DsMap_Get(map)->Find("status")->value.real, -1.0);
    EXPECT_EQ(Sprite_Get(j)->m_numFrames, 0);
    // Undecodable body: reported, nothing loaded.
    const int k = Sprite_Add("http://example.invalid/z.png", 1, false, false, false, true, 0, 0);
    LogCapture log;
    EXPECT_EQ(AnswerOldestHttpJob(200, "garbage!", &map), 60);
    // A body that will not decode is logged with the URL, and sprite k keeps no frames.
    EXPECT_TRUE(log.Contains("Failed to decode data in Sprite_Add http://example.invalid/z.png"));
    EXPECT_EQ(Sprite_Get(k)->m_numFrames, 0);
}

TEST(SpriteStore, DuplicateOfAReducedArchiveSpriteKeepsItsDrawnSize) {
    // The frame sits on its page at half size: 4 x 4 pixels standing for 8 x 8.
    CBitmap32* pagePixels = GR_Bitmap32_Create(16, 16);
    // Fills a 4 x 4 block at column 3, row 2 of the page, where the entry below points.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) pagePixels->pixels[size_t((2 + y) * 16 + 3 + x)] = 0xFF0000FFu;
    const int page = GR_Texture_CreateFromBitmap(pagePixels);
    delete pagePixels;
    ArchiveWriter w;
    // The entry takes its 4 x 4 pixels from 3,2 on the page and stands for a cropped and original
    // size of 8 x 8.
    const int rec = w.AddTexturePage(STexturePageEntry{3, 2, 4, 4, 0, 0, 8, 8, 8, 8, int16_t(page)});
    SpriteDef d = Def("sprHalf");
    d.width = d.height = 8;
    d.frames = {rec};
    w.AddSprite(d);
    FixtureArchive a(w);
    Sprite_Init();
    ASSERT_TRUE(Sprite_Load(a.Chunk("SPRT")));
    // The copy reads the frame's pixels at their stored 4 x 4 size, gets entries of its own, and
    // keeps 8 as cropW and ow, so it still draws at 8 x 8.
    const int copy = Sprite_Duplicate(0);
    ASSERT_EQ(copy, 1);
    CSprite* s = Sprite_Get(copy);
    ASSERT_EQ(s->m_bitmaps.size(), 1u);
    EXPECT_EQ(s->m_bitmaps[0]->width, 4);
    EXPECT_EQ(s->m_bitmaps[0]->pixels[0], 0xFF0000FFu);
    EXPECT_TRUE(s->m_ownEntries);
    const STexturePageEntry* e = TPE_Get(s->m_frames[0]);
    EXPECT_EQ(e->w, 4);
    EXPECT_EQ(e->cropW, 8);
    EXPECT_EQ(e->ow, 8);
    // The source still draws from the archive record.
    EXPECT_FALSE(Sprite_Get(0)->m_ownEntries);
    // Assigning sprite 0 onto itself returns 1 and leaves its one frame; with 5, which names no
    // sprite, it returns 0.
    EXPECT_EQ(Sprite_Assign(0, 0), 1);
    EXPECT_EQ(Sprite_Get(0)->m_numFrames, 1);
    EXPECT_EQ(Sprite_Assign(5, 0), 0);
    // No Store owns this archive, so the store is freed here by hand.
    Sprite_Free();
}
