// Sprites from the SPRT chunk: both entry layouts, boxes, origins, radius,
// frames and packed masks, and the mask tests of the collision code.
#include <gtest/gtest.h>

#include <functional>

#include "ArchiveFixture.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

using namespace vntools;

namespace {
SpriteDef Def(const char* name, int w, int h) {
    SpriteDef s;
    s.name = name;
    s.width = w;
    s.height = h;
    s.bboxLeft = 0;
    s.bboxTop = 0;
    s.bboxRight = w - 1;
    s.bboxBottom = h - 1;
    return s;
}

std::vector<uint8_t> Pixels(int w, int h, std::function<bool(int, int)> solid) {
    std::vector<uint8_t> m(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m[size_t(y * w + x)] = solid(x, y) ? 1 : 0;
    return m;
}

struct Loaded {
    ArchiveWriter writer;
    std::unique_ptr<FixtureArchive> archive;
    bool ok = false;
};

void Load(Loaded& l) {
    l.archive = std::make_unique<FixtureArchive>(l.writer);
    Sprite_Init();
    l.ok = Sprite_Load(l.archive->Chunk("SPRT"));
}
}  // namespace

TEST(Sprite, ExtendedEntryFieldsInFileOrder) {
    Loaded l;
    const int page = l.writer.AddTexturePage(STexturePageEntry{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0});
    SpriteDef d = Def("sprPlayer", 16, 16);
    d.bboxLeft = 2;
    d.bboxTop = 3;
    d.bboxRight = 12;
    d.bboxBottom = 14;
    d.xOrigin = 8;
    d.yOrigin = 7;
    d.bboxMode = 2;
    d.collisionKind = 2;
    d.smooth = true;
    d.speed = 15.0f;
    d.speedType = 0;
    d.frames = {page, page, -1, page};
    l.writer.AddSprite(d);
    Load(l);
    ASSERT_TRUE(l.ok);
    CSprite* s = Sprite_Get(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_bbox.left, 2);
    EXPECT_EQ(s->m_bbox.top, 3);
    EXPECT_EQ(s->m_bbox.right, 12);
    EXPECT_EQ(s->m_bbox.bottom, 14);
    EXPECT_EQ(s->m_xOrigin, 8);
    EXPECT_EQ(s->m_yOrigin, 7);
    EXPECT_EQ(s->m_radius, 13);  // ceil(sqrt(64 + 81))
    EXPECT_EQ(s->m_bboxMode, 2);
    EXPECT_FALSE(s->m_precise);
    EXPECT_TRUE(s->m_rotatedRect);
    EXPECT_TRUE(s->m_smooth);
    EXPECT_FLOAT_EQ(s->m_speed, 15.0f);
    EXPECT_EQ(s->m_numFrames, 4);
    EXPECT_STREQ(s->m_pName, "sprPlayer");
    EXPECT_EQ(s->m_index, 0);
    // Frames are handles of the archive's records; a 0 reference is a null frame.
    const STexturePageEntry* rec = TPE_Get(s->m_frames[0]);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(rec), l.archive->bytes.data() + l.writer.TexturePageOffset(page));
    EXPECT_EQ(s->m_frames[0], s->m_frames[1]);
    EXPECT_FALSE(s->m_frames[2]);
    // Frame -1 of four wraps to frame 3.
    EXPECT_EQ(s->GetTexture(-1).entry, s->m_frames[3]);
    Sprite_Free();
}

TEST(Sprite, OlderLayouts) {
    // Extended entry without the archive-generation flag: no speed words and no
    // frame-count word; the mask count follows the kind word.
    {
        Loaded l;
        l.writer = ArchiveWriter(ArchiveOptions{false, 16});
        SpriteDef d = Def("a", 4, 2);
        d.masks = {Pixels(4, 2, [](int x, int) { return x == 1; })};
        l.writer.AddSprite(d);
        Load(l);
        ASSERT_TRUE(l.ok);
        CSprite* s = Sprite_Get(0);
        EXPECT_EQ(s->m_numFrames, 0);
        EXPECT_FLOAT_EQ(s->m_speed, 30.0f);
        EXPECT_EQ(s->m_packedMaskCount, 1);
        Sprite_Free();
    }
    // Non-extended entries: the count in the header word, or 0 there and the
    // count leading the payload when the archive-generation flag is set.
    for (bool inPayload : {false, true}) {
        Loaded l;
        const int page = l.writer.AddTexturePage(STexturePageEntry{0, 0, 4, 2, 0, 0, 4, 2, 4, 2, 0});
        SpriteDef d = Def("b", 4, 2);
        d.extended = false;
        d.countInPayload = inPayload;
        d.frames = {page, page, page};
        l.writer.AddSprite(d);
        Load(l);
        ASSERT_TRUE(l.ok) << inPayload;
        EXPECT_EQ(Sprite_Get(0)->m_numFrames, 3) << inPayload;
        EXPECT_EQ(Sprite_Get(0)->m_kind, uint32_t(SPRITE_BITMAP));
        Sprite_Free();
    }
}

TEST(Sprite, PackedMasksUnpackLazilyHighBitFirst) {
    Loaded l;
    const int page = l.writer.AddTexturePage(STexturePageEntry{0, 0, 10, 3, 0, 0, 10, 3, 10, 3, 0});
    SpriteDef d = Def("m", 10, 3);
    d.frames = std::vector<int>(8, page);
    // One mask for all eight frames: the diagonal and the last column.
    d.masks = {Pixels(10, 3, [](int x, int y) { return x == y || x == 9; })};
    l.writer.AddSprite(d);
    Load(l);
    ASSERT_TRUE(l.ok);
    CSprite* s = Sprite_Get(0);
    EXPECT_FALSE(s->m_masksBuilt);
    const SRect box{0, 0, 9, 2};
    for (int frame : {0, 5, 7}) {
        EXPECT_EQ(s->PointInMask(frame, box, 0, 0, 9, 1, 1, 1, 0), 1) << frame;
        EXPECT_EQ(s->PointInMask(frame, box, 0, 0, 8, 1, 1, 1, 0), 0) << frame;
        EXPECT_EQ(s->PointInMask(frame, box, 0, 0, 2, 2, 1, 1, 0), 1) << frame;
    }
    EXPECT_TRUE(s->m_masksBuilt);
    ASSERT_EQ(s->m_masks.size(), 1u);
    // Changing the mask of an archive sprite only drops the expansion; the next
    // test expands the packed bits again.
    s->SetCollisionMask(false, 1, SRect{0, 0, 9, 2}, 1, 0);
    EXPECT_FALSE(s->m_masksBuilt);
    EXPECT_EQ(s->PointInMask(0, box, 0, 0, 8, 1, 1, 1, 0), 0);
    Sprite_Free();
}

TEST(Sprite, EdgePixelsFloorForPointsTruncateForRectangles) {
    Loaded l;
    SpriteDef d = Def("e", 4, 4);
    d.xOrigin = 2;
    d.yOrigin = 2;
    d.frames = {};
    d.masks = {Pixels(4, 4, [](int x, int) { return x == 0; })};
    l.writer.AddSprite(d);
    Load(l);
    ASSERT_TRUE(l.ok);
    CSprite* s = Sprite_Get(0);
    s->m_numFrames = 1;  // frames are not needed for mask tests
    const int x = 10, y = 10;
    const SRect box{7, 7, 12, 12};
    // One pixel left of the frame: column floor(-0.5) = -1 for a point, but
    // trunc(-0.5) = 0 for a rectangle, which hits the solid first column.
    EXPECT_EQ(s->PointInMask(0, box, x, y, float(x - 2 - 1), 10, 1, 1, 0), 0);
    EXPECT_EQ(s->RectInMask(0, box, x, y, SRect{x - 2 - 1, 10, x - 2 - 1, 10}, 1, 1, 0), 1);
    EXPECT_EQ(s->PointInMask(0, box, x, y, float(x - 2), 10, 1, 1, 0), 1);
    // A vertical line through the solid column, and one beside it.
    EXPECT_EQ(s->LineInMask(0, box, x, y, 8, 0, 8, 20, 1, 1, 0), 1);
    EXPECT_EQ(s->LineInMask(0, box, x, y, 9, 0, 9, 20, 1, 1, 0), 0);
    // A steep diagonal crossing the column, and a shallow one crossing it.
    EXPECT_EQ(s->LineInMask(0, box, x, y, 7, 8, 9, 12, 1, 1, 0), 1);
    EXPECT_EQ(s->LineInMask(0, box, x, y, 5, 9, 11, 10, 1, 1, 0), 1);
    // Ellipse around the column.
    EXPECT_EQ(s->EllipseInMask(0, box, x, y, SRect{6, 8, 10, 12}, 1, 1, 0), 1);
    EXPECT_EQ(s->EllipseInMask(0, box, x, y, SRect{9, 8, 13, 12}, 1, 1, 0), 0);
    // Doubled in x: column 0 covers room columns 6 and 7.
    EXPECT_EQ(s->PointInMask(0, SRect{4, 4, 16, 16}, x, y, 6, 10, 2, 1, 0), 1);
    EXPECT_EQ(s->PointInMask(0, SRect{4, 4, 16, 16}, x, y, 8, 10, 2, 1, 0), 0);
    Sprite_Free();
}

TEST(Sprite, PreciseCollisionPlainScaledAndRotated) {
    Loaded l;
    SpriteDef d = Def("dot", 5, 5);
    d.xOrigin = 2;
    d.yOrigin = 2;
    d.masks = {Pixels(5, 5, [](int x, int y) { return x == 2 && y == 2; })};
    l.writer.AddSprite(d);
    SpriteDef bar = Def("bar", 5, 1);
    bar.masks = {Pixels(5, 1, [](int, int) { return true; })};
    l.writer.AddSprite(bar);
    Load(l);
    ASSERT_TRUE(l.ok);
    CSprite* dot = Sprite_Get(0);
    CSprite* b = Sprite_Get(1);
    dot->m_numFrames = b->m_numFrames = 1;
    const SRect dotBox{8, 8, 12, 12};
    // The bar lies on row 10 from column 8: it covers the dot's centre.
    EXPECT_EQ(CSprite::PreciseCollision(dot, 0, dotBox, 10, 10, b, 0, SRect{8, 10, 12, 10}, 8, 10, 1, 1, 0, 1, 1, 0), 1);
    EXPECT_EQ(CSprite::PreciseCollision(dot, 0, dotBox, 10, 10, b, 0, SRect{8, 11, 12, 11}, 8, 11, 1, 1, 0, 1, 1, 0), 0);
    // Scale 0 never collides.
    EXPECT_EQ(CSprite::PreciseCollision(dot, 0, dotBox, 10, 10, b, 0, SRect{8, 10, 12, 10}, 8, 10, 0, 1, 0, 1, 1, 0), 0);
    // Rotated by 90 degrees the bar stands upright through column 10.
    EXPECT_EQ(CSprite::PreciseCollision(dot, 0, dotBox, 10, 10, b, 0, SRect{10, 6, 10, 10}, 10, 10, 1, 1, 0, 1, 1, 90), 1);
    // Stretched three times in y, the dot covers rows 9 to 11 (scaled mapping).
    EXPECT_EQ(CSprite::PreciseCollision(dot, 0, SRect{8, 4, 12, 16}, 10, 10, b, 0, SRect{8, 11, 12, 11}, 8, 11, 1, 3, 0, 1, 1, 0), 1);
    Sprite_Free();
}

TEST(Sprite, BuildMaskShapesToleranceAndJoin) {
    CSprite s;
    s.m_width = 10;
    s.m_height = 10;
    s.m_bbox = SRect{0, 0, 9, 9};
    SSpriteMask m;
    s.BuildMask(nullptr, m, nullptr, 2, 0);
    EXPECT_EQ(m.bytes[4 * 10 + 0], 1);  // (0, 4)
    EXPECT_EQ(m.bytes[0], 0);           // (0, 0)
    s.BuildMask(nullptr, m, nullptr, 3, 0);
    EXPECT_EQ(m.bytes[4 * 10 + 4], 1);
    EXPECT_EQ(m.bytes[1 * 10 + 1], 0);
    s.BuildMask(nullptr, m, nullptr, 7, 0);  // unknown kinds stay empty
    for (uint8_t b : m.bytes) EXPECT_EQ(b, 0);

    CBitmap32* bmp = GR_Bitmap32_Create(10, 10);
    bmp->pixels[0] = 0x01000000;   // alpha 1
    bmp->pixels[1] = 0xFF000000;   // alpha 255
    s.BuildMask(nullptr, m, bmp, 0, 0u << 24);
    EXPECT_EQ(m.bytes[0], 1);
    EXPECT_EQ(m.bytes[1], 1);
    s.BuildMask(nullptr, m, bmp, 0, 255u << 24);
    EXPECT_EQ(m.bytes[0], 0);
    EXPECT_EQ(m.bytes[1], 0);
    // Joining ORs the join mask in.
    SSpriteMask join;
    join.bytes.assign(100, 0);
    join.bytes[99] = 1;
    s.BuildMask(&join, m, bmp, 0, 0);
    EXPECT_EQ(m.bytes[99], 1);
    delete bmp;
}

TEST(Sprite, SharedMasksJoinFrameZeroNotThePreviousFrame) {
    CSprite s;
    s.m_width = 3;
    s.m_height = 1;
    s.m_numFrames = 3;
    for (int f = 0; f < 3; ++f) {
        CBitmap32* b = GR_Bitmap32_Create(3, 1);
        b->pixels[size_t(f)] = 0xFF000000;  // frame f is solid at column f
        s.m_bitmaps.push_back(b);
    }
    s.SetCollisionMask(false, 1, SRect{0, 0, 0, 0}, 0, 0);
    ASSERT_EQ(s.m_masks.size(), 3u);
    EXPECT_EQ(s.m_masks[2].bytes, (std::vector<uint8_t>{1, 0, 1}));
    EXPECT_EQ(s.m_masks[1].bytes, (std::vector<uint8_t>{1, 1, 0}));
    s.SetCollisionMask(true, 1, SRect{0, 0, 0, 0}, 0, 0);
    EXPECT_EQ(s.m_masks[2].bytes, (std::vector<uint8_t>{0, 0, 1}));
}

TEST(Sprite, SetBBoxOnlyInManualModeAndRadiusFollowsOrigin) {
    CSprite s;
    s.m_width = 16;
    s.m_height = 16;
    s.SetBBox(1, 2, 3, 4);
    EXPECT_EQ(s.m_bbox.right, 0);
    s.SetBBoxMode(2);
    s.SetBBox(1, 2, 3, 4);
    EXPECT_EQ(s.m_bbox.right, 3);
    s.m_xOrigin = 8;
    s.m_yOrigin = 7;
    s.SetBBoxMode(1);
    EXPECT_EQ(s.m_radius, 13);
}

// The radius reaches the farthest corner from the origin, wherever in int32
// the origin lies.
TEST(Sprite, RadiusOfAnyOriginIsTheDistanceToTheFarthestCorner) {
    const struct {
        int32_t xOrigin, yOrigin, radius;
    } cases[] = {
        {8, 7, 13},
        {0, 0, 23},                   // ceil(sqrt(2 * 16 * 16))
        {-100, 0, 118},               // ceil(sqrt(116 * 116 + 16 * 16))
        {INT32_MIN, 8, INT32_MAX},    // beyond int: the limit
        {INT32_MAX, INT32_MIN, INT32_MAX},
        {8, INT32_MAX, INT32_MAX},
    };
    for (const auto& c : cases) {
        CSprite s;
        s.m_width = 16;
        s.m_height = 16;
        s.m_xOrigin = c.xOrigin;
        s.m_yOrigin = c.yOrigin;
        s.SetBBoxMode(1);
        EXPECT_EQ(s.m_radius, c.radius) << c.xOrigin << ", " << c.yOrigin;
    }
}

TEST(Sprite, CorruptEntriesLoadNothing) {
    struct Damage {
        const char* what;
        std::function<void(FixtureArchive&, const ArchiveWriter&)> apply;
        const char* message;
    };
    const std::vector<Damage> damages = {
        {"frame count", [](FixtureArchive& a, const ArchiveWriter& w) { a.Put32(w.EntryOffset("SPRT", 1) + 76, 0x7FFFFFFF); }, "frames run past"},
        {"mask count", [](FixtureArchive& a, const ArchiveWriter& w) { a.Put32(w.EntryOffset("SPRT", 1) + 76 + 4 + 4, 1000); }, "packed masks"},
        {"negative width", [](FixtureArchive& a, const ArchiveWriter& w) { a.Put32(w.EntryOffset("SPRT", 1) + 4, uint32_t(-5)); }, "negative"},
        {"frame record", [](FixtureArchive& a, const ArchiveWriter& w) { a.Put32(w.EntryOffset("SPRT", 1) + 80, 0xFFFFFF00u); }, "texture-page"},
        {"entry reference", [](FixtureArchive& a, const ArchiveWriter&) { a.Put32(a.Chunk("SPRT").offset + 8, 0xFFFFFF00u); }, "outside the chunk"},
    };
    for (const Damage& d : damages) {
        ArchiveWriter w;
        const int page = w.AddTexturePage(STexturePageEntry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0});
        w.AddSprite(Def("ok", 4, 4));
        SpriteDef s = Def("victim", 4, 4);
        s.frames = {page};
        s.masks = {Pixels(4, 4, [](int, int) { return true; })};
        w.AddSprite(s);
        FixtureArchive a(w);
        d.apply(a, w);
        Sprite_Init();
        Sprite_CreateEmpty();
        LogCapture log;
        EXPECT_FALSE(Sprite_Load(a.Chunk("SPRT"))) << d.what;
        EXPECT_TRUE(log.Contains("SPRT: ")) << d.what;
        EXPECT_TRUE(log.Contains(d.message)) << d.what << ": " << log.text;
        EXPECT_EQ(Sprite_Number(), 1) << d.what;  // the store is as it was
        Sprite_Free();
    }
}
