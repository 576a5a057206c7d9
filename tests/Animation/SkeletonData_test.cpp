// Skeleton sprite data: the block forms, the shared scramble, page textures,
// rejected descriptions and atlases, and the name lists.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Animation/Animation_Kit.h"
#include "Animation/Animation_Scramble.h"
#include "Animation/Animation_SpriteData.h"
#include "Graphics/Graphics_Texture.h"
#include "ArchiveFixture.h"
#include "BuiltinCall.h"
#include "IO/iPad/LoadSave.h"
#include "SkeletonFixture.h"
#include "Support/Support_DsList.h"
#include "Support/Support_DsMap.h"

namespace {

// The text ends with two escaped bytes, so the round trip covers bytes outside plain characters.
TEST(SkeletonScramble, ArchiveWriterAndLoaderAgree) {
    const std::string text = "{\"bones\":[{\"name\":\"root\"}]} \x01\xFF";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // Scrambles in place; the check below only asks that the bytes changed.
    Skeleton_ScrambleText(bytes.data(), bytes.size());
    EXPECT_NE(std::string(bytes.begin(), bytes.end()), text);
    std::vector<uint8_t> plain(bytes.size());
    // Unscrambles into a second buffer, leaving the scrambled bytes as they are, and must give
    // back the original text exactly.
    Skeleton_UnscrambleText(bytes.data(), plain.data(), bytes.size());
    EXPECT_EQ(std::string(plain.begin(), plain.end()), text);
}

TEST(SkeletonSpriteData, ABlockLoadsTwiceAndStaysAsStored) {
    // The runner loads the archive again after every game end: the stored
    // texts must not be unscrambled in place.
    const std::vector<uint8_t> block = HeroBlock();
    // A copy to compare against after both loads.
    const std::vector<uint8_t> before = block;
    for (int pass = 0; pass < 2; ++pass) {
        CSkeletonSpriteData data;
        // Each pass loads into a fresh data object from the same block.
        ASSERT_TRUE(LoadBlock(data, block)) << data.GetError();
        EXPECT_TRUE(data.IsLoaded());
        EXPECT_EQ(data.GetPageCount(), 1);
    }
    EXPECT_EQ(block, before);
}

TEST(SkeletonSpriteData, AFileNameWithTwoDotsLoadsBothFilesFromItsFolder) {
    // A temporary folder serves as the load directory; the atlas is found by replacing .json with
    // .atlas in hero.skel.json, even with a dot in the folder name, and hero.png sits in the same
    // folder.
    TempFolder files;
    LoadSave_SetDirectories(files.path.c_str(), "/nonexistent");
    std::filesystem::create_directories(files.path + "/art.v2");
    const std::vector<uint8_t> png = HeroPng();
    files.Write("art.v2/hero.skel.json", kHeroJson);
    files.Write("art.v2/hero.skel.atlas", kHeroAtlas);
    files.Write("art.v2/hero.png", std::string(png.begin(), png.end()));
    LogCapture log;
    CSkeletonSpriteData data;
    ASSERT_TRUE(data.LoadFromPath((files.path + "/art.v2/hero.skel.json").c_str())) << data.GetError();
    EXPECT_EQ(data.GetPageCount(), 1);
    // The page texture is made from hero.png, 64 pixels wide.
    EXPECT_EQ(GR_Texture_Get(data.GetPageTexture(0))->width, 64);
    // The loader logs the first region, the first page and the default skin.
    EXPECT_TRUE(log.Contains("First region name: body, x: 0, y: 0"));
    EXPECT_TRUE(log.Contains("First page name: hero.png, size: 64, 64"));
    EXPECT_TRUE(log.Contains("Default skin name: default"));
    // A missing atlas: not loaded, nothing said.
    CSkeletonSpriteData missing;
    // No other.atlas exists, so loading fails.
    EXPECT_FALSE(missing.LoadFromPath((files.path + "/art.v2/other.json").c_str()));
}

TEST(SkeletonSpriteData, PagesBeyondTheImagesReuseTheLastImage) {
    // Three pages, each with one region, but the block below carries only two images.
    const std::string atlas = "page a.png 4 4\nregion body 0 0 4 4\npage b.png 4 4\nregion arm 0 0 4 4\npage c.png 4 4\nregion armRed 0 0 2 2\n";
    const std::string small = MakeTestImage(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu));
    // The first image is the hero's 64 x 64 PNG; the last is a 2 x 2 white test image.
    const SkeletonPageImage image{64, 64, HeroPng()}, last{2, 2, std::vector<uint8_t>(small.begin(), small.end())};
    // From byte 4 the block's header holds three 32-bit fields, the JSON length, the atlas length
    // and the image count; the texts and images follow from byte 16.
    const std::vector<uint8_t> block = SkeletonPayload(2, kHeroJson, atlas, {image, last});
    CSkeletonSpriteData data;
    uint32_t json, atlasLength, count;
    // Read in host byte order with memcpy, which also avoids unaligned loads.
    memcpy(&json, &block[4], 4);
    memcpy(&atlasLength, &block[8], 4);
    memcpy(&count, &block[12], 4);
    // The multi-page loader takes the body after the 16-byte header plus the three header values.
    ASSERT_TRUE(data.LoadFromMemoryMultiPage(block.data() + 16, block.size() - 16, json, atlasLength, count)) << data.GetError();
    ASSERT_EQ(data.GetPageCount(), 3);
    const int first = data.GetPageTexture(0), second = data.GetPageTexture(1), third = data.GetPageTexture(2);
    EXPECT_GE(first, 0);
    // Each page has a texture of its own (freed once each); the third is made from the last image.
    EXPECT_NE(first, second);
    EXPECT_NE(third, second);
    const spAtlasPage* pages = data.GetAtlas()->pages;
    // Page sizes come from the images, not the atlas: the first page says 4 4 but is 64 wide, and
    // the second and third take the 2 x 2 image.
    EXPECT_EQ(pages->width, 64);
    EXPECT_EQ(pages->next->width, 2);
    EXPECT_EQ(pages->next->next->width, 2);
    EXPECT_EQ(GR_Texture_Get(third)->width, 2);
    // Out of range, either way, is the first page.
    for (int n : {-3, 0, 3, 100}) EXPECT_EQ(data.GetPageTexture(n), first) << n;
}

TEST(SkeletonSpriteData, FreeingTheSpriteFreesItsPagesAndAttachmentAtlasesFreeNone) {
    // Holds the page texture's handle past the data object's lifetime.
    int texture = -1;
    {
        CSkeletonSpriteData data;
        ASSERT_TRUE(LoadBlock(data, HeroBlock()));
        texture = data.GetPageTexture(0);
        ASSERT_TRUE(GR_Texture_Exists(texture));
        // A second atlas whose page points at the sprite's texture, disposed while the sprite data
        // still lives.
        spAtlas* borrowed = new spAtlas;
        borrowed->pages = spAtlasPage_create(borrowed, "lent");
        borrowed->pages->rendererObject = texture;
        spAtlas_dispose(borrowed);
        // Disposing that atlas left the texture alive.
        EXPECT_TRUE(GR_Texture_Exists(texture));
    }
    // Leaving the scope destroyed the data, and with it its page texture.
    EXPECT_FALSE(GR_Texture_Exists(texture));
}

TEST(SkeletonSpriteData, TruncatedMultiPageRecordsAreRefused) {
    // A block with one image.
    const std::vector<uint8_t> block = SkeletonPayload(2, kHeroJson, kHeroAtlas, {SkeletonPageImage{64, 64, HeroPng()}});
    uint32_t json, atlasLength;
    memcpy(&json, &block[4], 4);
    memcpy(&atlasLength, &block[8], 4);
    CSkeletonSpriteData data;
    // The block claims three images but holds one.
    EXPECT_FALSE(data.LoadFromMemoryMultiPage(block.data() + 16, block.size() - 16, json, atlasLength, 3));
    // The refused load leaves nothing marked as loaded.
    EXPECT_FALSE(data.IsLoaded());
}

// One rejected case: a label for the failure message, and the JSON and atlas texts to load.
struct SBadText {
    const char* what;
    std::string json;
    std::string atlas;
};

TEST(SkeletonSpriteData, MalformedOrInconsistentInputIsRejected) {
    const std::string json = kHeroJson, atlas = kHeroAtlas;
    // The start of a mesh attachment, completed by each mesh case with its own vertices.
    const std::string mesh = R"("body": {"body": {"type": "mesh", "uvs": [0,0, 1,0, 1,1], "triangles": [0,1,2], )";
    // Each case changes one thing in the hero's JSON or atlas through Replace, the rest staying as
    // in the loadable hero data; for example, parent listed later points the body's parent at arm,
    // which comes after body, and keys out of order puts a key at time 2 before one at time 1.
    const std::vector<SBadText> cases = {
        {"not json", "{\"bones\": [", atlas},
        {"truncated", json.substr(0, json.size() / 2), atlas},
        {"trailing text", json + "x", atlas},
        {"parent listed later", Replace(json, R"("parent": "root", "y": 10)", R"("parent": "arm", "y": 10)"), atlas},
        {"slot of a missing bone", Replace(json, R"("bone": "body", "attachment": "body")", R"("bone": "leg", "attachment": "body")"), atlas},
        {"blend out of range", Replace(json, R"("blend": 1)", R"("blend": 7)"), atlas},
        {"region missing from atlas", Replace(json, R"("path": "armRed")", R"("path": "nowhere")"), atlas},
        {"mesh vertices disagree with uvs",
         Replace(json, R"("body": {"body": {"type": "region", "width": 20, "height": 20}},)", mesh + R"("vertices": [0,0, 1,0]}},)"), atlas},
        {"mesh triangle past its vertices",
         Replace(json, R"("body": {"body": {"type": "region", "width": 20, "height": 20}},)",
                 R"("body": {"body": {"type": "mesh", "uvs": [0,0, 1,0, 1,1], "triangles": [0,1,3], "vertices": [0,0, 1,0, 1,1]}},)"),
         atlas},
        {"weight on a missing bone",
         Replace(json, R"("vertices": [-10, -10, 10, -10, 10, 10, -10, 10])", R"("weights": [[[0, 1, 1, 1]], [[9, 1, 1, 1]], [[0, 0, 0, 1]]])"),
         atlas},
        {"unknown event key", Replace(json, R"([0.5, "step"])", R"([0.5, "jump"])"), atlas},
        {"keys out of order", Replace(json, R"([[0, 0], [2, 90]])", R"([[2, 0], [1, 90]])"), atlas},
        {"rotate key without value", Replace(json, R"([[0, 0], [2, 90]])", R"([[0], [2, 90]])"), atlas},
        {"region off its page", json, Replace(atlas, "region arm 20 0 10 4", "region arm 60 0 10 4")},
        {"region before a page", json, "region body 0 0 4 4\n" + atlas},
        {"unknown atlas record", json, atlas + "frame x\n"},
        {"negative page size", json, Replace(atlas, "64 64", "-64 64")},
    };
    for (const SBadText& c : cases) {
        CSkeletonSpriteData data;
        // Every case must fail, leave the data unloaded and give a non-empty error text.
        EXPECT_FALSE(LoadBlock(data, HeroBlock(c.json.c_str(), c.atlas.c_str()))) << c.what;
        EXPECT_FALSE(data.IsLoaded()) << c.what;
        EXPECT_STRNE(data.GetError(), "") << c.what;
    }
}

TEST(SkeletonSpriteData, NameListsAppendInTheDataOrder) {
    CSkeletonSpriteData data;
    ASSERT_TRUE(LoadBlock(data, HeroBlock()));
    const int id = DsList_Create();
    CDsList* list = DsList_Get(id);
    // The 42 already in the list shows that each List call appends rather than clearing.
    list->Add(SValue::Real(42));
    data.ListAnimations(list);
    data.ListSkins(list);
    data.ListBones(list);
    data.ListSlots(list);
    // Animations, skins, bones and slots in that order, each in the data's own order; body and arm
    // appear twice, once as bones and once as slots.
    const std::vector<std::string> expected = {"walk", "idle", "default", "red", "root", "body", "arm", "body", "arm", "hitbox", "empty"};
    ASSERT_EQ(list->Size(), int(expected.size()) + 1);
    EXPECT_EQ(list->GetItem(0)->ToReal(), 42);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(TextOf(*list->GetItem(int(i) + 1)), expected[i]) << i;

    list->Clear();
    // One ds_map per slot, four in all, stored in the list as their indices in real values.
    data.ListSlotData(list);
    ASSERT_EQ(list->Size(), 4);
    // Item 1 is the arm slot, whose bone and attachment are both named arm.
    const CDsMap* arm = DsMap_Get(int(list->GetItem(1)->ToReal()));
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(TextOf(arm->Find("name")->value), "arm");
    EXPECT_EQ(TextOf(arm->Find("bone")->value), "arm");
    EXPECT_EQ(TextOf(arm->Find("attachment")->value), "arm");
    // The fourth slot, empty, has no attachment and reports (none).
    EXPECT_EQ(TextOf(DsMap_Get(int(list->GetItem(3)->ToReal()))->Find("attachment")->value), "(none)");
    DsList_Destroy(id);
}

}  // namespace
