// The resource built-ins: the registered set per archive generation, and per
// family what a script sees for present and missing resources, the reports in
// their order, and the store and definition changes they make.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ArchiveFixture.h"
#include "Background/Background_Main.h"
#include "Platform/Platform_Http.h"
#include "Support/Support_HttpJobs.h"
#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Main.h"
#include "Code/Code_Function.h"
#include "Devize/Devize_Header.h"
#include "ErrorCapture.h"
#include "Function/Function_Resource.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Texture.h"
#include "IO/iPad/LoadSave.h"
#include "ImageFixture.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Script/Script_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

using namespace vntools;

namespace {

// Wraps a double as a real value, the form every numeric argument below takes when passed to a
// built-in.
SValue R(double d) { return SValue::Real(d); }
// Builds a string value through SetString, used for file names, asset names and group names passed
// to the built-ins.
SValue S(const char* text) {
    SValue v;
    v.SetString(text);
    return v;
}

// A one-row array of reals; a second row when asked.
SValue ArrayOf(std::initializer_list<double> items, bool secondRow = false) {
    // The array's reference object is made against this value before its kind is set. Items are
    // then written at indices 0, 1, 2 and so on, in the order given.
    SValue array;
    array.pArray = SRefArray::New(&array);
    array.kind = VALUE_ARRAY;
    // Each item goes to the next index, so ArrayOf({0, 7, 2}) puts sprite 7 at index 1. That is
    // where sprite_prefetch_multi meets it and logs it as not found.
    int32_t i = 0;
    for (double d : items) {
        const SValue v = SValue::Real(d);
        Code_SetArrayElement(&array, &v, i++);
    }
    // The extra element written when secondRow is set is what the flush case relies on to get
    // "array parameter invalid" and a result of -1.
    if (secondRow) {
        const SValue v = SValue::Real(0);
        Code_SetArrayElement(&array, &v, 32000);
    }
    return array;
}

// The built-ins registered against a fresh table, with the error road quiet.
class ResourceBuiltins : public testing::Test {
protected:
    // Order matters here. The table is freed before registration so it holds only the resource
    // set, and the generation flag is set first so every test in this fixture sees the
    // generation-2 set of 209 built-ins.
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        g_ArchiveGeneration2 = true;
        Function_Free();
        InitResourceFunctions();
    }
    // Puts back the globals that tests change: the table, the generation flag, and the debug level
    // that texture_debug_messages sets.
    void TearDown() override {
        Function_Free();
        g_ArchiveGeneration2 = false;
        g_TextureDebugLevel = 0;
        ResetErrorRoad();
    }
    // The last error text after the call, the error road cleared for the next.
    static std::string ReportOf(const char* name, std::initializer_list<SValue> args, SValue* result = nullptr) {
        // The error road is reset before the call so an earlier report can't be read as this
        // call's. An empty string means g_ErrorOccurred stayed false, and the result is copied out
        // only when a pointer is given.
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        const SValue r = CallBuiltinNamed(name, args);
        if (result) *result = r;
        return g_ErrorOccurred ? LastErrorText() : "";
    }
};

// Archive sprites "spr0".."spr<n-1>" (16 x 16, one frame) and a save folder.
struct SpriteStore {
    // The writer holds the sprite definitions, the archive is built from it, and the temp folder
    // receives anything the built-ins save.
    ArchiveWriter writer;
    std::unique_ptr<FixtureArchive> archive;
    TempFolder files;
    // Each sprite is named "spr<i>" and has xOrigin 3, which sprite_get_xoffset later reads back.
    // The save directory is pointed at the temp folder so file names passed to sprite_save and
    // sprite_add resolve inside it.
    explicit SpriteStore(int count) {
        for (int i = 0; i < count; ++i) {
            SpriteDef d;
            d.name = "spr" + std::to_string(i);
            d.xOrigin = 3;
            d.frames = {-1};
            writer.AddSprite(d);
        }
        archive = std::make_unique<FixtureArchive>(writer);
        Sprite_Init();
        EXPECT_TRUE(Sprite_Load(archive->Chunk("SPRT")));
        LoadSave_SetDirectories(files.path.c_str(), "/nonexistent");
    }
    // HTTP work is shut down and freed before the sprites are freed, so the next test starts with
    // no sprites left from this one.
    ~SpriteStore() {
        HttpClient_Shutdown();
        Http_FreeAll();
        Sprite_Free();
    }
    // Joins the folder and a file name, which lets the test read back the PNGs that sprite_save
    // and sprite_save_strip wrote.
    std::string Path(const std::string& name) const { return files.path + "/" + name; }
};

// A run-time sprite of w x h frames side by side, pixel i of frame f = colour(f).
int PixelSprite(int w, int h, int frames, uint32_t (*colour)(int frame)) {
    // The strip is w * frames pixels wide and h high, in row-major order, and column x belongs to
    // frame x / w. For example, with w = 8 and 2 frames, columns 0..7 get colour(0) and columns
    // 8..15 get colour(1). The call returns the new sprite's index.
    std::vector<uint32_t> pixels(size_t(w * frames * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * frames; ++x) pixels[size_t(y * w * frames + x)] = colour(x / w);
    return Sprite_AddFromPixels(pixels.data(), w * frames, h, frames, false, false, 0, 0);
}

// Reads the whole file as bytes and decodes it. It copies w * h pixels out before freeing the
// decoder's buffer, and gives an empty vector when decoding returns no pixels.
std::vector<uint32_t> ReadPng(const std::string& path, int* w, int* h) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint32_t* pixels = LoadPNGToBitmap32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), w, h, 0);
    if (!pixels) return {};
    std::vector<uint32_t> copy(pixels, pixels + size_t(*w) * size_t(*h));
    FreeLoadedPNG(pixels);
    return copy;
}

}  // namespace

// ---- registration ---------------------------------------------------------------------------

TEST_F(ResourceBuiltins, EachArchiveGenerationRegistersItsOwnSet) {
    // Each case holds the expected table size for one generation, names that must be found in it,
    // and names that must not be.
    struct Case {
        bool generation2;
        int count;
        std::vector<const char*> present, absent;
    };
    const Case cases[] = {
        {true, 209, {"room_get_camera", "texture_prefetch", "sprite_get_speed", "room_set_viewport"}, {"room_set_view", "object_get_depth"}},
        {false, 197, {"room_set_view", "object_get_depth", "object_set_depth"}, {"room_get_camera", "texture_prefetch", "sprite_set_speed"}},
    };
    // The table is freed before every registration, so the count reflects only that generation:
    // 209 for generation 2 and 197 otherwise. Resource_BuiltinCount must agree with what
    // registration actually added.
    for (const Case& c : cases) {
        Function_Free();
        g_ArchiveGeneration2 = c.generation2;
        InitResourceFunctions();
        EXPECT_EQ(g_FunctionCount, c.count);
        EXPECT_EQ(Resource_BuiltinCount(c.generation2), c.count);
        int index = -1;
        for (const char* name : c.present) EXPECT_TRUE(Function_Find(name, &index)) << name;
        for (const char* name : c.absent) EXPECT_FALSE(Function_Find(name, &index)) << name;
    }
    // The order runs sprites, backgrounds, textures, sounds, ... assets last.
    const char* first = nullptr;
    const char* last = nullptr;
    BuiltinRoutine routine = nullptr;
    int count = 0;
    // After the loop the table holds the last case's set, the older generation, so these first and
    // last names come from that set. The routine and count are filled only because GetInfo
    // requires somewhere to put them.
    Function_GetInfo(0, &first, &routine, &count);
    Function_GetInfo(g_FunctionCount - 1, &last, &routine, &count);
    EXPECT_STREQ(first, "sprite_name");
    EXPECT_STREQ(last, "asset_get_type");
}

TEST_F(ResourceBuiltins, TwoNamesOfOneBuiltinShareTheRoutine) {
    // Each pair is two names for one built-in. Equal routine pointers mean a change to the routine
    // changes both names alike.
    const char* pairs[][2] = {{"sprite_name", "sprite_get_name"}, {"background_create_color", "background_create_colour"},
                              {"sound_delete", "audio_delete"}, {"room_set_background_color", "room_set_background_colour"},
                              {"object_name", "object_get_name"}};
    for (auto& p : pairs) {
        int a = -1, b = -1;
        // ASSERT stops the test at the first unregistered name, since GetInfo on index -1 would be
        // meaningless.
        ASSERT_TRUE(Function_Find(p[0], &a) && Function_Find(p[1], &b)) << p[0];
        BuiltinRoutine ra = nullptr, rb = nullptr;
        const char* name = nullptr;
        int count = 0;
        Function_GetInfo(a, &name, &ra, &count);
        Function_GetInfo(b, &name, &rb, &count);
        EXPECT_EQ(ra, rb) << p[0];
    }
}

// ---- sprites -----------------------------------------------------------------------------------

TEST_F(ResourceBuiltins, SpriteQueriesOfPresentAndMissingSprites) {
    // Two archive sprites exist, so 1 is present while 7 and -1 are missing. The expected present
    // values come from the store: width 16, xoffset 3, and bbox_right 15 (width minus one).
    // Missing sprites give 0 from sprite_exists and -1 from every other query.
    SpriteStore store(2);
    struct Case {
        const char* name;
        double present, missing;
    };
    const Case cases[] = {{"sprite_exists", 1, 0},         {"sprite_get_number", 1, -1},    {"sprite_get_width", 16, -1},
                          {"sprite_get_xoffset", 3, -1},    {"sprite_get_bbox_right", 15, -1}, {"sprite_get_precise", 1, -1},
                          {"sprite_get_transparent", 1, -1}, {"sprite_get_speed", 1, -1},     {"sprite_get_speed_type", 1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(CallReal(c.name, {R(1)}), c.present) << c.name;
        EXPECT_EQ(CallReal(c.name, {R(7)}), c.missing) << c.name;
        EXPECT_EQ(CallReal(c.name, {R(-1)}), c.missing) << c.name;
    }
    // A present sprite yields its archive name, and a missing one yields the literal text
    // "<undefined>".
    EXPECT_EQ(TextOf(CallBuiltinNamed("sprite_get_name", {R(1)})), "spr1");
    EXPECT_EQ(TextOf(CallBuiltinNamed("sprite_name", {R(9)})), "<undefined>");
    // The frame count is set to the largest int32 and must come back exactly as a real, with no
    // clamping.
    Sprite_Get(1)->m_numFrames = 2147483647;  // a skeleton sprite's count
    EXPECT_EQ(CallReal("sprite_get_number", {R(1)}), 2147483647.0);
}

TEST_F(ResourceBuiltins, SpriteChangesRefreshTheInstancesUsingTheSprite) {
    // Three instances of one object are made. Two use sprite 1, and one of those two is
    // deactivated; the third uses sprite 0. Dirty flags are cleared first so only
    // sprite_set_offset can set them. The result shows deactivated users are refreshed too, while
    // users of another sprite are left alone.
    SpriteStore store(2);
    CInstanceWorld world;
    const int32_t object = world.AddObject("obj");
    CInstance* user = world.Create(object);
    CInstance* sleeper = world.Create(object);
    CInstance* other = world.Create(object);
    user->spriteIndex = sleeper->spriteIndex = 1;
    other->spriteIndex = 0;
    CInstanceWorld::Deactivate(sleeper);
    for (CInstance* i : {user, sleeper, other}) i->flags &= ~INSTANCE_BBOX_DIRTY;
    CallBuiltinNamed("sprite_set_offset", {R(1), R(4), R(5)});
    EXPECT_EQ(Sprite_Get(1)->m_xOrigin, 4);
    EXPECT_EQ(Sprite_Get(1)->m_yOrigin, 5);
    EXPECT_TRUE(user->flags & INSTANCE_BBOX_DIRTY);
    EXPECT_TRUE(sleeper->flags & INSTANCE_BBOX_DIRTY);
    EXPECT_FALSE(other->flags & INSTANCE_BBOX_DIRTY);
    // The box only changes in manual mode.
    CallBuiltinNamed("sprite_set_bbox", {R(1), R(1), R(2), R(3), R(4)});
    EXPECT_EQ(Sprite_Get(1)->m_bbox.left, 0);
    CallBuiltinNamed("sprite_set_bbox_mode", {R(1), R(2)});
    CallBuiltinNamed("sprite_set_bbox", {R(1), R(1), R(2), R(3), R(4)});
    EXPECT_EQ(Sprite_Get(1)->m_bbox.bottom, 4);
    // Speed 12.5 and speed type 0 are read back as set, replacing the 1 and 1 that sprite 1
    // answered before.
    CallBuiltinNamed("sprite_set_speed", {R(1), R(12.5), R(0)});
    EXPECT_EQ(CallReal("sprite_get_speed", {R(1)}), 12.5);
    EXPECT_EQ(CallReal("sprite_get_speed_type", {R(1)}), 0);
}

TEST_F(ResourceBuiltins, SpriteStoreOperationsReportInTheirOrder) {
    // Sprite 0 is plain, sprite 1 is vector and sprite 2 is skeleton. The cases fix the order of
    // checks: existence comes first ({1, 9}), and a vector source is reported before a skeleton
    // destination ({2, 1}). Every case must also give an undefined result.
    SpriteStore store(3);
    Sprite_Get(1)->m_kind = SPRITE_VECTOR;
    Sprite_Get(2)->m_kind = SPRITE_SKELETON;
    struct Case {
        const char* name;
        std::vector<double> args;
        const char* report;
    };
    const Case cases[] = {
        {"sprite_assign", {1, 9}, "Cannot assign to or from non-existing sprite"},
        {"sprite_assign", {1, 0}, "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite"},
        {"sprite_assign", {2, 1}, "sprite_assign: not supported for vector sprites - source sprite is a vector sprite"},
        {"sprite_assign", {2, 0}, "sprite_assign: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {"sprite_merge", {0, 2}, "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
        {"sprite_merge", {9, 0}, "Cannot merge to or from non-existing sprite"},
        {"sprite_duplicate", {2}, "sprite_duplicate: not supported for skeleton based sprites"},
        {"sprite_duplicate", {1}, "sprite_duplicate: not supported for vector sprites"},
        {"sprite_save", {1, 0, 0}, "sprite_save: not supported for vector sprites"},
        {"sprite_collision_mask", {1, 0, 0, 0, 0, 0, 0, 0, 0}, "sprite_collision_mask: not supported for vector sprites"},
        {"sprite_set_precise", {1, 1}, "sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated"},
        {"sprite_add_from_surface", {1, 0, 0, 0, 1, 1, 0, 0}, "sprite_add_from_surface: not supported with vector sprites"},
        {"sprite_set_alpha_from_sprite", {0, 1}, "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency from is a vector sprite"},
        {"sprite_merge", {0, 0}, "sprite_merge() requires the destination sprite to have been duplicated"},
    };
    // All arguments are reals, except that sprite_save's last argument is replaced by a file name
    // string.
    for (const Case& c : cases) {
        std::vector<SValue> args;
        for (double d : c.args) args.push_back(R(d));
        if (std::string(c.name) == "sprite_save") args.back() = S("x.png");
        // The error road is reset per case so LastErrorText holds only this call's report, matched
        // as a substring.
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        const SValue r = CallBuiltinNamed(c.name, args);
        EXPECT_NE(LastErrorText().find(c.report), std::string::npos) << c.name << ": " << LastErrorText();
        EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << c.name;
    }
    // Missing sprites answer -1 without a report.
    for (const char* name : {"sprite_duplicate", "sprite_delete"}) {
        SValue r;
        EXPECT_EQ(ReportOf(name, {R(40)}, &r), "") << name;
        EXPECT_EQ(r.real, -1) << name;
    }
    EXPECT_EQ(CallReal("sprite_replace", {R(40), S("a.png"), R(1), R(0), R(0), R(0), R(0)}), -1);
}

TEST_F(ResourceBuiltins, SpriteAddFromFilesAndUndecodableImages) {
    // One archive sprite exists, so the first added sprite gets index 1. A 100-pixel strip cut
    // into 3 frames gives 100 / 3 = 33 pixels per frame. Origin arguments 2 and 1 set the offsets.
    SpriteStore store(1);
    std::vector<uint32_t> pixels(size_t(100 * 10), 0xFF0000FFu);
    store.files.Write("strip.png", MakeTestImage(100, 10, pixels));
    store.files.Write("junk.png", "this is no image at all");
    const double strip = CallReal("sprite_add", {S("strip.png"), R(3), R(0), R(0), R(2), R(1)});
    ASSERT_EQ(strip, 1);
    EXPECT_EQ(CallReal("sprite_get_width", {R(1)}), 33);  // the last column is dropped
    EXPECT_EQ(CallReal("sprite_get_number", {R(1)}), 3);
    EXPECT_EQ(CallReal("sprite_get_xoffset", {R(1)}), 2);
    // The log is captured from here on so the failed load of junk.png can be found in it.
    LogLines log;
    // Undecodable and absent files both answer -1 and add nothing, so the count stays at 2.
    EXPECT_EQ(CallReal("sprite_add", {S("junk.png"), R(1), R(0), R(0), R(0), R(0)}), -1);
    EXPECT_EQ(CallReal("sprite_add", {S("absent.png"), R(1), R(0), R(0), R(0), R(0)}), -1);
    EXPECT_EQ(Sprite_Number(), 2);
    // A failed replace answers 0 and leaves the sprite as it was: 3 frames. A good replace with 2
    // frames answers 1 and gives 100 / 2 = 50 pixels per frame.
    EXPECT_EQ(CallReal("sprite_replace", {R(1), S("junk.png"), R(1), R(0), R(0), R(0), R(0)}), 0);
    EXPECT_EQ(CallReal("sprite_get_number", {R(1)}), 3);  // unchanged
    EXPECT_NE(log.All().find("junk.png"), std::string::npos);
    EXPECT_EQ(CallReal("sprite_replace", {R(1), S("strip.png"), R(2), R(0), R(0), R(0), R(0)}), 1);
    EXPECT_EQ(CallReal("sprite_get_width", {R(1)}), 50);
}

TEST_F(ResourceBuiltins, SavedFramesAndStripsKeepInsideBothImages) {
    // This makes an 8 x 4 sprite with 2 frames, each frame a single colour, with frame 1 different
    // from frame 0.
    SpriteStore store(1);
    const int s = PixelSprite(8, 4, 2, [](int f) { return f ? 0xFF00FF00u : 0xFFFF0000u; });
    ASSERT_GE(s, 0);
    // A frame bitmap wider and taller than the sprite: copies are clipped.
    CSprite* sprite = Sprite_Get(s);
    // The test frees frame 0's bitmap itself before putting in a 20 x 9 bitmap, which is larger
    // than the 8 x 4 frame in both directions.
    delete sprite->m_bitmaps[0];
    sprite->m_bitmaps[0] = GR_Bitmap32_CreateFilled(20, 9, 0x0000FF);
    // The strip is 8 * 2 = 16 wide and 4 high. Frame 0 is clipped to columns 0..7, so frame 1
    // still starts at column 8 and fills through the bottom-right pixel (3 * 16 + 15).
    CallBuiltinNamed("sprite_save_strip", {R(s), S("strip.png")});
    int w = 0, h = 0;
    std::vector<uint32_t> strip = ReadPng(store.Path("strip.png"), &w, &h);
    ASSERT_EQ(w, 16);
    ASSERT_EQ(h, 4);
    EXPECT_EQ(strip[0], 0xFF0000FFu);       // frame 0 (red), clipped to its 8 columns
    EXPECT_EQ(strip[8], 0xFF00FF00u);       // frame 1 where it belongs
    EXPECT_EQ(strip[3 * 16 + 15], 0xFF00FF00u);
    // The single frame is written with its own size.
    CallBuiltinNamed("sprite_save", {R(s), R(0), S("frame.png")});
    ReadPng(store.Path("frame.png"), &w, &h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 9);
    // Archive sprites have no frame bitmaps: nothing is written.
    LogLines log;
    CallBuiltinNamed("sprite_save_strip", {R(0), S("none.png")});
    EXPECT_EQ(log.Count("sprite_save_strip() failed - Missing bitmap data"), 1);
    EXPECT_FALSE(LoadSave_SaveFileExists("none.png"));
}

TEST_F(ResourceBuiltins, MergeAndAlphaWorkOnRunTimeFrames) {
    // Merging the 2 frames of the 64 x 64 sprite into the 3 frames of the 32 x 32 sprite gives 5
    // frames, all at the destination's width of 32.
    SpriteStore store(1);
    const int small = PixelSprite(32, 32, 3, [](int) { return 0xFFFFFFFFu; });
    const int big = PixelSprite(64, 64, 2, [](int f) { return f ? 0xFF000000u : 0xFF808080u; });
    CallBuiltinNamed("sprite_merge", {R(small), R(big)});
    EXPECT_EQ(CallReal("sprite_get_number", {R(small)}), 5);
    for (const CBitmap32* b : Sprite_Get(small)->m_bitmaps) EXPECT_EQ(b->width, 32);
    // Source frames 0, 1, 0 give the first three frames their alpha.
    const int target = PixelSprite(4, 4, 3, [](int) { return 0xFFFFFFFFu; });
    CallBuiltinNamed("sprite_set_alpha_from_sprite", {R(target), R(big)});
    const std::vector<CBitmap32*>& frames = Sprite_Get(target)->m_bitmaps;
    EXPECT_EQ(frames[0]->pixels[0] >> 24, 0x80u);
    EXPECT_EQ(frames[1]->pixels[0] >> 24, 0x00u);
    EXPECT_EQ(frames[2]->pixels[0] >> 24, 0x80u);
    // Archive sprite 0 as destination is refused with the duplication report, the same rule
    // sprite_merge applies.
    EXPECT_NE(ReportOf("sprite_set_alpha_from_sprite", {R(0), R(big)}).find(
                  "sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated"),
              std::string::npos);
}

TEST_F(ResourceBuiltins, FramesFromTheScreenOrASurfaceThatCannotBeRead) {
    // The new sprite's index equals the count before the call, which shows it is appended.
    SpriteStore store(1);
    const int before = Sprite_Number();
    // A rectangle with no pixels gives a new empty sprite all the same.
    const double s = CallReal("sprite_create_from_screen", {R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(0)});
    EXPECT_EQ(s, before);
    EXPECT_EQ(Sprite_Number(), before + 1);
    EXPECT_EQ(CallReal("sprite_get_number", {R(s)}), 0);
    // A negative surface index still yields an existing background. The backgrounds are freed
    // afterwards, since SpriteStore cleans up only sprites.
    const double b = CallReal("background_create_from_surface", {R(-5), R(0), R(0), R(4), R(4), R(0), R(0)});
    EXPECT_TRUE(Background_Exists(int(b)));
    Background_FreeAll();
}

TEST_F(ResourceBuiltins, PrefetchAndFlushOfSpriteLists) {
    // Sprite 1 is vector. Each case gives the result and either exactly one matching log line or
    // no log output at all. A fresh LogLines per case counts only that call's lines.
    SpriteStore store(3);
    Sprite_Get(1)->m_kind = SPRITE_VECTOR;
    struct Case {
        const char* name;
        SValue arg;
        double result;
        const char* line;
    };
    // Missing ids inside a valid array are logged but answer 0, just as single prefetches do. A
    // vector sprite, a malformed array or a non-array answers -1.
    const Case cases[] = {
        {"sprite_prefetch", R(9), 0, "sprite_prefetch: Sprite id 9 not found"},
        {"sprite_flush", R(1), -1, "sprite_flush: not supported for vector sprites (sprite id 1)"},
        {"sprite_prefetch", R(0), 0, nullptr},
        {"sprite_prefetch_multi", ArrayOf({0, 1, 2}), -1, "sprite_prefetch_multi: not supported for vector sprites (sprite id 1)"},
        {"sprite_flush_multi", ArrayOf({0, 2}, true), -1, "sprite_flush_multi: array parameter invalid"},
        {"sprite_prefetch_multi", R(3), -1, "sprite_prefetch_multi: parameter should be array of sprite indices"},
        {"sprite_prefetch_multi", ArrayOf({0, 7, 2}), 0, "sprite_prefetch_multi: Sprite id 7 not found"},
        {"background_flush", R(4), -1, "background_flush: Background id 4 not found"},
        {"background_prefetch_multi", ArrayOf({4}), 0, "background_prefetch_multi: Background id 4 not found"},
    };
    for (const Case& c : cases) {
        LogLines log;
        EXPECT_EQ(CallReal(c.name, {c.arg}), c.result) << c.name;
        if (c.line) EXPECT_EQ(log.Count(c.line), 1) << c.name << ": " << log.All();
        else EXPECT_EQ(log.All(), "") << c.name;
    }
}

// ---- backgrounds ---------------------------------------------------------------------------------

TEST_F(ResourceBuiltins, BackgroundsMadeDeletedAndReported) {
    // Freeing first makes the two new backgrounds the only ones, so the count is 2 and the
    // gradient's index follows the colour's index by one.
    Background_FreeAll();
    const double colour = CallReal("background_create_colour", {R(8), R(4), R(0xFF)});
    const double gradient = CallReal("background_create_gradient", {R(8), R(4), R(0), R(0xFFFFFF), R(1)});
    EXPECT_EQ(gradient, colour + 1);
    EXPECT_EQ(Background_Number(), 2);
    EXPECT_EQ(CallReal("background_get_width", {R(colour)}), 8);
    // A missing background gives -1 for its size and "<undefined>" for its name, the same answers
    // as a missing sprite.
    EXPECT_EQ(CallReal("background_get_height", {R(9)}), -1);
    EXPECT_EQ(TextOf(CallBuiltinNamed("background_name", {R(9)})), "<undefined>");
    struct Case {
        const char* name;
        std::vector<SValue> args;
        double result;
        const char* report;
    };
    const Case cases[] = {
        {"background_replace", {R(9), S("a.png"), R(0), R(0)}, 0, "Trying to replace non-existing background."},
        {"background_delete", {R(9)}, 0, "Trying to delete non-existing background."},
        {"background_duplicate", {R(9)}, -1, "Trying to duplicate non-existing background."},
        {"background_delete", {R(colour)}, 1, ""},
    };
    // find("") always succeeds, so for the successful delete only the g_ErrorOccurred check proves
    // that no report was made.
    for (const Case& c : cases) {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        const SValue r = CallBuiltinNamed(c.name, c.args);
        EXPECT_EQ(r.real, c.result) << c.name;
        EXPECT_NE(LastErrorText().find(c.report), std::string::npos) << c.name;
        EXPECT_EQ(g_ErrorOccurred, *c.report != 0) << c.name;
    }
    EXPECT_EQ(Background_Exists(int(colour)), false);
    Background_FreeAll();
}

// ---- paths, timelines, fonts, scripts ------------------------------------------------------------

TEST_F(ResourceBuiltins, PathsReadFixedPointsOutOfRangeAndReportBadEdits) {
    // Three points are added with x = 10, 20, 30, y = 5 and speed 100, so point 1's x is 20. An
    // index past the end gives x 0, y 0 and speed 1.
    Path_Init();
    const int p = int(CallReal("path_add"));
    for (int i = 0; i < 3; ++i) CallBuiltinNamed("path_add_point", {R(p), R(10 * (i + 1)), R(5), R(100)});
    EXPECT_EQ(CallReal("path_get_number", {R(p)}), 3);
    EXPECT_EQ(CallReal("path_get_point_x", {R(p), R(1)}), 20);
    EXPECT_EQ(CallReal("path_get_point_x", {R(p), R(99)}), 0);
    EXPECT_EQ(CallReal("path_get_point_y", {R(p), R(99)}), 0);
    EXPECT_EQ(CallReal("path_get_point_speed", {R(p), R(99)}), 1);
    // A missing path reads as not closed, and its length is -1.
    EXPECT_EQ(CallReal("path_get_closed", {R(42)}), 0);
    EXPECT_EQ(CallReal("path_get_length", {R(42)}), -1);
    // Appending a missing path is reported and leaves p at 3 points. Appending to a missing path
    // gets its own report text.
    EXPECT_NE(ReportOf("path_append", {R(p), R(42)}).find("Appending a non-existing path."), std::string::npos);
    EXPECT_EQ(CallReal("path_get_number", {R(p)}), 3);
    EXPECT_NE(ReportOf("path_append", {R(42), R(p)}).find("Appending to non-existing path."), std::string::npos);
    SValue r;
    // Duplicating a missing path is reported and answers 0.
    EXPECT_NE(ReportOf("path_duplicate", {R(42)}, &r).find("Trying to duplicate non-existing path."), std::string::npos);
    EXPECT_EQ(r.real, 0);
    Path_FreeAll();
}

namespace {
// This records what a script run saw: its argc, the global argument count during the call, and the
// argument sum. The -1 defaults mark a run that never happened.
struct SScriptRun {
    int argc = -1, globalCount = -1;
    double sum = 0;
};
SScriptRun g_scriptRun;
// It adds the real arguments and returns the sum. With arguments 1..n, the result is n(n + 1) / 2.
SValue& vnx_Script_scrSum(CInstance*, CInstance*, SValue& result, int argc, SValue** args) {
    g_scriptRun = SScriptRun{argc, g_CurrentArgumentCount, 0};
    for (int i = 0; i < argc; ++i) g_scriptRun.sum += args[i]->real;
    result.SetReal(g_scriptRun.sum);
    return result;
}
// It raises a VM error, whose text script_execute must pass on to its report.
SValue& vnx_Script_scrFails(CInstance*, CInstance*, SValue& result, int, SValue**) {
    VM_Error("the script went wrong");
    return result;
}
// Script 0 runs vnx_Script_scrSum and script 1 runs vnx_Script_scrFails. Each entry is cast to the
// CodeRoutine type the table holds.
const SScriptTableEntry kScripts[] = {
    {"vnx_Script_scrSum", reinterpret_cast<CodeRoutine>(&vnx_Script_scrSum)},
    {"vnx_Script_scrFails", reinterpret_cast<CodeRoutine>(&vnx_Script_scrFails)},
};
}  // namespace

TEST_F(ResourceBuiltins, ScriptExecutePassesAtMostFifteenArgumentsAndReportsErrors) {
    // The table is installed before the scripts are set up, and Script_Prepare must succeed before
    // any script can run.
    Code_SetScriptTable(kScripts, 2);
    ASSERT_TRUE(Script_Resize(2));
    Script_Set(0, "scrSum", 0);
    Script_Set(1, "scrFails", 1);
    ASSERT_TRUE(Script_Prepare());
    // An entry of the built-in table taking any number of arguments; the calls
    // below go through it.
    int index = -1;
    ASSERT_TRUE(Function_Find("script_execute", &index));
    const char* name = nullptr;
    BuiltinRoutine routine = nullptr;
    int argumentCount = 0;
    Function_GetInfo(index, &name, &routine, &argumentCount);
    EXPECT_STREQ(name, "script_execute");
    EXPECT_NE(routine, nullptr);
    // -1 marks a built-in that takes any number of arguments.
    EXPECT_EQ(argumentCount, -1);
    // The caller's count is set to 3 so the test can check that script_execute puts it back after
    // each run.
    g_CurrentArgumentCount = 3;
    struct Case {
        int extra;
        int passed;
    };
    // The first argument picks script 0, and extras 1..n follow it. With 20 extras only 15 reach
    // the script, so the sum is 15 * 16 / 2 = 120. During the run, the global count equals the
    // number actually passed.
    for (const Case c : {Case{0, 0}, Case{2, 2}, Case{20, 15}}) {
        std::vector<SValue> args{R(0)};
        for (int i = 1; i <= c.extra; ++i) args.push_back(R(i));
        const SValue r = CallBuiltinNamed("script_execute", args);
        EXPECT_EQ(g_scriptRun.argc, c.passed) << c.extra;
        EXPECT_EQ(g_scriptRun.globalCount, c.passed) << c.extra;
        EXPECT_EQ(r.real, c.passed * (c.passed + 1) / 2) << c.extra;
        EXPECT_EQ(g_CurrentArgumentCount, 3) << c.extra;  // the caller's count comes back
    }
    // The failing script's own error text is what gets reported.
    EXPECT_NE(ReportOf("script_execute", {R(1)}).find("the script went wrong"), std::string::npos);
    SValue r;
    // A missing script is reported and the result is left undefined.
    EXPECT_NE(ReportOf("script_execute", {R(12345)}, &r).find("Trying to execute non-existing script."), std::string::npos);
    EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
    // script_get_name returns the name given to Script_Set, not the routine name in the table.
    EXPECT_EQ(TextOf(CallBuiltinNamed("script_get_text", {R(0)})), "");
    EXPECT_EQ(TextOf(CallBuiltinNamed("script_get_name", {R(1)})), "scrFails");
    // Globals are restored so later tests start with no scripts, no script table and a zero
    // argument count.
    g_CurrentArgumentCount = 0;
    Script_FreeAll();
    Code_SetScriptTable(nullptr, 0);
}

TEST_F(ResourceBuiltins, FontQueriesOfMissingFontsAndTheTexturePageSize) {
    // For missing font 77, the answers are -1 for the first character, 0 for the size and an empty
    // name.
    EXPECT_EQ(CallReal("font_get_first", {R(77)}), -1);
    EXPECT_EQ(CallReal("font_get_size", {R(77)}), 0);
    EXPECT_EQ(TextOf(CallBuiltinNamed("font_get_fontname", {R(77)})), "");
    SValue r;
    // Replacing a font from a missing sprite is reported and answers 0.
    EXPECT_NE(ReportOf("font_replace_sprite", {R(77), R(88), R(32), R(1), R(0)}, &r).find("Trying to replace font from non-existing sprite."),
              std::string::npos);
    EXPECT_EQ(r.real, 0);
    // The size set is the size read back. The last call leaves it at 1024, not 512.
    CallBuiltinNamed("font_set_dynamic_texture_size", {R(512)});
    EXPECT_EQ(CallReal("font_get_dynamic_texture_size"), 512);
    CallBuiltinNamed("font_set_dynamic_texture_size", {R(1024)});
}

// ---- objects --------------------------------------------------------------------------------------

TEST_F(ResourceBuiltins, ObjectParentsRefuseCyclesAndNegativeParentsClearThePointer) {
    // The chain is a, then b as child of a, then c as child of b. So c has a as an ancestor, while
    // a is not its own ancestor and a missing object has none.
    CInstanceWorld world;
    const int32_t a = world.AddObject("obj_a");
    const int32_t b = world.AddObject("obj_b", a);
    const int32_t c = world.AddObject("obj_c", b);
    EXPECT_EQ(CallReal("object_is_ancestor", {R(c), R(a)}), 1);
    EXPECT_EQ(CallReal("object_is_ancestor", {R(a), R(a)}), 0);
    EXPECT_EQ(CallReal("object_is_ancestor", {R(99), R(a)}), 0);
    struct Case {
        int32_t object, parent;
        const char* report;
        int32_t parentAfter;
    };
    // Parenting a to itself is ignored without a report, leaving its parent unchanged at -100. A
    // cycle or a missing parent is reported and also changes nothing. Any negative parent is
    // stored as -1.
    const Case cases[] = {
        {a, a, "", -100},
        {a, c, "Creating a cycle in the parent relation.", -100},
        {a, 500, "Setting a non-existing parent.", -100},
        {c, a, "", a},
        {c, -5, "", -1},
    };
    for (const Case& k : cases) {
        const std::string report = ReportOf("object_set_parent", {R(k.object), R(k.parent)});
        if (*k.report) EXPECT_NE(report.find(k.report), std::string::npos) << k.parent;
        else EXPECT_EQ(report, "") << k.parent;
        EXPECT_EQ(Object_Get(k.object)->parentIndex, k.parentAfter) << k.parent;
    }
    // A negative parent also clears the parent pointer, so c no longer has a as an ancestor.
    EXPECT_EQ(Object_Get(c)->pParent, nullptr);
    EXPECT_EQ(CallReal("object_get_parent", {R(c)}), -1);
    EXPECT_EQ(CallReal("object_is_ancestor", {R(c), R(a)}), 0);
    // Solid and visible read back as set. A missing object answers 0 for visible and -1 for
    // sprite.
    CallBuiltinNamed("object_set_solid", {R(b), R(1)});
    EXPECT_EQ(CallReal("object_get_solid", {R(b)}), 1);
    CallBuiltinNamed("object_set_visible", {R(b), R(0)});
    EXPECT_EQ(CallReal("object_get_visible", {R(b)}), 0);
    EXPECT_EQ(CallReal("object_get_visible", {R(99)}), 0);
    EXPECT_EQ(CallReal("object_get_sprite", {R(99)}), -1);
    SValue r;
    // Deleting a missing object is reported and answers 0.
    EXPECT_NE(ReportOf("object_delete", {R(99)}, &r).find("Trying to delete non-existing object."), std::string::npos);
    EXPECT_EQ(r.real, 0);
}

TEST_F(ResourceBuiltins, AssetTypeAndIndexSearchInTheirOwnOrders) {
    // Object 1 is named "spr1", the same as sprite 1. "spr1" gets the type that "obj_x" gets, so
    // asset_get_type finds the object before the sprite. Index 1 is both the object's and the
    // sprite's index.
    SpriteStore store(2);
    CInstanceWorld world;
    world.AddObject("obj_x");
    const int32_t shared = world.AddObject("spr1");
    struct Case {
        const char* name;
        double index, type;
    };
    const Case cases[] = {{"spr1", 1, 0}, {"spr0", 0, 1}, {"obj_x", 0, 0}, {"nothing_at_all", -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(CallReal("asset_get_index", {S(c.name)}), c.index) << c.name;
        EXPECT_EQ(CallReal("asset_get_type", {S(c.name)}), c.type) << c.name;
    }
    (void)shared;
}

// ---- rooms ---------------------------------------------------------------------------------------

TEST_F(ResourceBuiltins, RoomDefinitionsChangeWithinTheirLimits) {
    // Rooms and backgrounds are freed so the new room and background get known indices.
    Room_FreeAll();
    Background_FreeAll();
    const int r = int(CallReal("room_add"));
    CRoom* room = Room_Get(r);
    ASSERT_NE(room, nullptr);
    // Background slot 8 changes nothing in any slot, while slot 7 takes background 3. After that
    // call, slot 7's xscale reads 1.0.
    CallBuiltinNamed("room_set_background", {R(r), R(8), R(1), R(0), R(3), R(1), R(1), R(0), R(0), R(0), R(0), R(1)});
    for (SRoomBackground* b : room->m_pBackgrounds) EXPECT_NE(b->index, 3);
    CallBuiltinNamed("room_set_background", {R(r), R(7), R(1), R(0), R(3), R(1), R(1), R(0), R(0), R(0), R(0), R(0.5)});
    EXPECT_EQ(room->m_pBackgrounds[7]->index, 3);
    EXPECT_EQ(room->m_pBackgrounds[7]->xscale, 1.0f);
    // A missing room still gives a five-element array, all zeros.
    SValue zeros = CallBuiltinNamed("room_get_viewport", {R(99), R(0)});
    ASSERT_EQ(zeros.Kind(), VALUE_ARRAY);
    ASSERT_EQ(zeros.pArray->rows[0].length, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(zeros.pArray->rows[0].items[i].real, 0);
    CallBuiltinNamed("room_set_viewport", {R(r), R(2), R(1), R(10), R(20), R(30), R(40)});
    // The five values after the room and the view come back in order, so element 3 is 30.
    SValue port = CallBuiltinNamed("room_get_viewport", {R(r), R(2)});
    EXPECT_EQ(port.pArray->rows[0].items[3].real, 30);
    // View 8 has no camera and gives -1.
    EXPECT_EQ(CallReal("room_get_camera", {R(r), R(8)}), -1);
    // Fractional coordinates are dropped, so 10.7 becomes 10 and 20.2 becomes 20. The returned id
    // is the record's id.
    const double id = CallReal("room_instance_add", {R(r), R(10.7), R(20.2), R(0)});
    ASSERT_EQ(room->InstanceRecordCount(), 1);
    EXPECT_EQ(room->InstanceRecord(0)->x, 10);
    EXPECT_EQ(room->InstanceRecord(0)->y, 20);
    EXPECT_EQ(room->InstanceRecord(0)->id, id);
    // After room_instance_clear, the one record remains.
    CallBuiltinNamed("room_instance_clear", {R(r)});
    EXPECT_EQ(room->InstanceRecordCount(), 1);
    // Tiles need a background; the alpha is clamped into the top byte.
    EXPECT_NE(ReportOf("room_tile_add", {R(r), R(0), R(0), R(0), R(8), R(8), R(0), R(0), R(0)}).find("Background does not exist."),
              std::string::npos);
    // A background is made so the tiles below have one to use.
    const int bg = int(CallReal("background_create_colour", {R(8), R(8), R(0)}));
    const struct {
        double alpha;
        uint32_t top;
    } alphas[] = {{2, 0xFFu}, {-1, 0x00u}, {0.5, 0x7Fu}};
    // Alpha maps to the top byte, clamped: 2 gives 0xFF, -1 gives 0x00, and 0.5 gives 127.5, kept
    // as 0x7F. The lower 24 bits stay 0xFFFFFF each time.
    for (const auto& a : alphas) {
        CallBuiltinNamed("room_tile_add_ext", {R(r), R(bg), R(0), R(0), R(8), R(8), R(0), R(0), R(0), R(1), R(1), R(a.alpha)});
        const SRoomTileRecord* t = room->TileRecord(room->TileRecordCount() - 1);
        EXPECT_EQ(t->colour >> 24, a.top) << a.alpha;
        EXPECT_EQ(t->colour & 0xFFFFFFu, 0xFFFFFFu);
    }
    // Clearing tiles, unlike clearing instances, removes every record.
    CallBuiltinNamed("room_tile_clear", {R(r)});
    EXPECT_EQ(room->TileRecordCount(), 0);
    // Duplicating a missing room gives -1. A copy of r takes the next index, r + 1.
    EXPECT_EQ(CallReal("room_duplicate", {R(99)}), -1);
    EXPECT_EQ(CallReal("room_duplicate", {R(r)}), r + 1);
    Room_FreeAll();
    Background_FreeAll();
}

// ---- textures ------------------------------------------------------------------------------------

TEST_F(ResourceBuiltins, TextureMessagesFollowTheDebugLevel) {
    // A 4 x 2 texture is made so the flush line can give its id, width and height.
    CBitmap32* bitmap = GR_Bitmap32_CreateFilled(4, 2, 0);
    const int texture = GR_Texture_CreateFromBitmap(bitmap);
    const struct {
        int level;
        int lines;
    } cases[] = {{1, 0}, {2, 1}};
    // At level 1 the flush line is not written, and at level 2 it is written once. An unpack of id
    // -1 logs nothing at either level.
    for (const auto& c : cases) {
        CallBuiltinNamed("texture_debug_messages", {R(c.level)});
        LogLines log;
        Texture_LogFlushed(texture);
        Texture_LogUnpacked(-1);
        EXPECT_EQ(log.Count("Texture flushed - Group: None, Texture ID: " + std::to_string(texture) + ", Width: 4, Height 2"), c.lines);
        EXPECT_EQ(log.Count("Texture unpacked"), 0);
    }
    // An unknown group reads as not ready, yet its fonts still come back as an array.
    EXPECT_EQ(CallReal("texture_is_ready", {S("no_group")}), 0);
    const SValue fonts = CallBuiltinNamed("texturegroup_get_fonts", {S("no_group")});
    EXPECT_EQ(fonts.Kind(), VALUE_ARRAY);
    // The texture is freed before the bitmap it was made from is deleted.
    GR_Texture_Free(texture);
    delete bitmap;
}

TEST_F(ResourceBuiltins, ADuplicatedRoomKeepsTheCamerasOfItsViews) {
    // Rooms and cameras are reset and the layer model is switched on before the room is made, then
    // switched back off at the end.
    Room_FreeAll();
    g_CameraManager.Reset();
    g_LayerModel = true;
    const int r = int(CallReal("room_add"));
    CCamera* camera = g_CameraManager.CreateCamera();
    ASSERT_NE(camera, nullptr);
    CallBuiltinNamed("room_set_camera", {R(r), R(0), R(camera->GetID())});
    EXPECT_EQ(CallReal("room_get_camera", {R(r), R(0)}), camera->GetID());
    // The copy's view 0 holds a camera of its own, with a new id that is not -1, rather than the
    // original camera.
    const int copy = int(CallReal("room_duplicate", {R(r)}));
    const int copied = int(CallReal("room_get_camera", {R(copy), R(0)}));
    ASSERT_NE(copied, -1);
    EXPECT_NE(copied, camera->GetID());
    const CCamera* clone = g_CameraManager.GetCamera(copied);
    ASSERT_NE(clone, nullptr);
    // Not a temporary clone that a room's end would destroy.
    EXPECT_FALSE(clone->m_clone);
    g_LayerModel = false;
    Room_FreeAll();
    g_CameraManager.Reset();
}
