// Embedded images and texture groups read from archive chunks built by the
// archive writer (their references patched in once the layout is known).
#include <gtest/gtest.h>

#include <vector>

#include "../Animation/SkeletonFixture.h"
#include "ArchiveFixture.h"
#include "ArchiveWriter.h"
#include "Graphics/Graphics_TextureGroups.h"
#include "Graphics/Graphics_TPE.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

using namespace vntools;

TEST(EmbeddedImagesChunk, NamedEntriesAreFoundWholeOrByPart) {
    ArchiveWriter w;
    w.AddString("imgShadow");
    w.AddString("imgSpark");
    const int shadow = w.AddTexturePage(STexturePageEntry{1, 2, 3, 4, 0, 0, 3, 4, 3, 4, 0});
    const int spark = w.AddTexturePage(STexturePageEntry{5, 6, 7, 8, 0, 0, 7, 8, 7, 8, 0});
    w.AddRawChunk("EMBI", std::vector<uint8_t>(24, 0));
    FixtureArchive a(w);
    const uint32_t base = w.ChunkDataOffset("EMBI");
    const uint32_t words[6] = {1, 2, w.StringOffset("imgShadow"), w.TexturePageOffset(shadow), w.StringOffset("imgSpark"), w.TexturePageOffset(spark)};
    for (uint32_t i = 0; i < 6; ++i) a.Put32(base + 4 * i, words[i]);
    ASSERT_TRUE(EmbeddedImages_Load(a.Chunk("EMBI")));
    EXPECT_EQ(EmbeddedImages_Count(), 2);
    const SEmbeddedImage* found = EmbeddedImage_Find("imgSpark", false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->entry->x, 5);
    EXPECT_EQ(EmbeddedImage_Find("Spark", false), nullptr);
    ASSERT_NE(EmbeddedImage_Find("Sha", true), nullptr);
    EXPECT_EQ(EmbeddedImage_Find("Sha", true)->entry->x, 1);
    EXPECT_EQ(EmbeddedImage_Find(nullptr, true), nullptr);
    // Another version is refused and leaves nothing.
    a.Put32(base, 2);
    EXPECT_FALSE(EmbeddedImages_Load(a.Chunk("EMBI")));
    EXPECT_EQ(EmbeddedImages_Count(), 0);
    // A count the chunk cannot hold fails cleanly.
    a.Put32(base, 1);
    a.Put32(base + 4, 1000);
    EXPECT_FALSE(EmbeddedImages_Load(a.Chunk("EMBI")));
    TextureGroups_Free();
}

TEST(TextureGroupsChunk, PagesBecomeTextureIndices) {
    ArchiveWriter w;
    w.AddString("grpLevel1");
    w.AddRawChunk("TGIN", std::vector<uint8_t>(72, 0));
    FixtureArchive a(w);
    const uint32_t c = w.ChunkDataOffset("TGIN");
    // version, count, record; the record's six references; then the lists.
    const uint32_t words[18] = {1, 1, c + 12, w.StringOffset("grpLevel1"), c + 36, c + 48, c + 56, c + 60, c + 64,
                                2, 1, 4,  // pages: archive pages 1 and 4
                                1, 7,     // sprites
                                0, 0,     // skeletons, fonts
                                1, 3};    // tilesets
    for (uint32_t i = 0; i < 18; ++i) a.Put32(c + 4 * i, words[i]);
    ASSERT_TRUE(TextureGroups_Load(a.Chunk("TGIN")));
    ASSERT_EQ(TextureGroups_Count(), 1);
    const int32_t pages[2] = {11, 12};
    TextureGroups_RemapPages(pages, 2);
    const STextureGroup* g = TextureGroup_Find("grpLevel1");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->textures, (std::vector<int32_t>{12, 4}));  // 4 names no page made: kept
    EXPECT_EQ(TextureGroup_Item(g->sprites, 0), 7u);
    EXPECT_EQ(TextureGroup_Item(g->tilesets, 0), 3u);
    EXPECT_EQ(TextureGroup_FindByTexture(12), g);
    EXPECT_EQ(TextureGroup_FindByTexture(11), nullptr);
    EXPECT_EQ(TextureGroup_Find("grpNone"), nullptr);
    // A list running past the chunk fails the load; a newer version is refused.
    a.Put32(c + 36, 1000000);
    EXPECT_FALSE(TextureGroups_Load(a.Chunk("TGIN")));
    a.Put32(c, 2);
    EXPECT_FALSE(TextureGroups_Load(a.Chunk("TGIN")));
    EXPECT_EQ(TextureGroups_Count(), 0);
    TextureGroups_Free();
}

// A group naming a skeleton sprite holds its atlas-page textures after its own
// pages; those are texture indices already and are left alone by the remap.
TEST(TextureGroupsChunk, SkeletonSpritesAddTheirAtlasPages) {
    ArchiveWriter w;
    SpriteDef plain;
    plain.name = "plain";
    w.AddSprite(plain);
    SpriteDef hero;
    hero.name = "hero";
    hero.kind = 2;
    hero.payload = HeroBlock();
    w.AddSprite(hero);
    w.AddString("grpHero");
    w.AddRawChunk("TGIN", std::vector<uint8_t>(72, 0));
    FixtureArchive a(w);
    Sprite_Init();
    ASSERT_TRUE(Sprite_Load(a.Chunk("SPRT")));
    const CSkeletonSpriteData* data = Sprite_Get(1)->m_skeleton;
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GetPageCount(), 1);
    const int32_t atlas = data->GetPageTexture(0);
    ASSERT_GE(atlas, 0);
    EXPECT_EQ(data->GetPageTexture(3), atlas) << "a page past the end answers the first page";

    const uint32_t c = w.ChunkDataOffset("TGIN");
    const uint32_t words[18] = {1, 1, c + 12, w.StringOffset("grpHero"), c + 36, c + 44, c + 48, c + 60, c + 64,
                                1, 0,        // pages: archive page 0
                                0,           // sprites
                                2, 0, 1,     // skeletons: the plain sprite adds nothing, the hero its page
                                0, 0, 0};    // fonts, tilesets
    for (uint32_t i = 0; i < 18; ++i) a.Put32(c + 4 * i, words[i]);
    ASSERT_TRUE(TextureGroups_Load(a.Chunk("TGIN")));
    // Every number up to the atlas texture names a page, so a remap of the
    // appended entry would show.
    std::vector<int32_t> pages(size_t(atlas) + 1);
    for (size_t i = 0; i < pages.size(); ++i) pages[i] = int32_t(500 + i);
    TextureGroups_RemapPages(pages.data(), int(pages.size()));
    const STextureGroup* g = TextureGroup_Find("grpHero");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->pageCount, 1);
    EXPECT_EQ(g->textures, (std::vector<int32_t>{500, atlas}));
    EXPECT_EQ(TextureGroup_FindByTexture(atlas), g);
    TextureGroups_Free();
    Sprite_Free();
}
