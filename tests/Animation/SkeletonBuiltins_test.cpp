// The skeleton built-ins on an instance whose sprite is a skeleton sprite
// read from an archive block, and on one whose sprite is not.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Animation/Animation_Kit.h"
#include "Animation/Animation_State.h"
#include "ArchiveFixture.h"
#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "ErrorCapture.h"
#include "Function/Function_Graphics.h"
#include "InstanceWorld.h"
#include "Object/Object_Instance.h"
#include "SkeletonFixture.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsList.h"
#include "Support/Support_DsMap.h"

namespace {

using vntools::ArchiveWriter;
using vntools::SpriteDef;

// Each test gets sprite 0, a skeleton sprite built from the hero block, and sprite 1, a plain
// sprite, plus two instances of one object: self at (100, 100) showing sprite 0 and bare at the
// origin showing sprite 1.
class SkeletonBuiltins : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        // The function table is emptied before the skeleton built-ins are registered, so each test
        // calls into a freshly filled table; TearDown empties it again.
        Function_Free();
        Skeleton_RegisterFunctions();
        SpriteDef hero;
        hero.name = "hero";
        hero.kind = 2;
        hero.payload = HeroBlock();
        writer.AddSprite(hero);
        SpriteDef plain;
        plain.name = "plain";
        writer.AddSprite(plain);
        archive = std::make_unique<FixtureArchive>(writer);
        Sprite_Init();
        // Both sprites are loaded from the archive's SPRT chunk; the skeleton asserts stop the
        // test early, with the loader's error text, if the hero block did not load.
        ASSERT_TRUE(Sprite_Load(archive->Chunk("SPRT")));
        ASSERT_NE(Sprite_Get(0)->m_skeleton, nullptr);
        ASSERT_TRUE(Sprite_Get(0)->m_skeleton->IsLoaded()) << Sprite_Get(0)->m_skeleton->GetError();
        const int32_t object = world.AddObject("o");
        self = world.Create(object, 100, 100);
        self->spriteIndex = 0;
        bare = world.Create(object, 0, 0);
        bare->spriteIndex = 1;
        // Sets spBone's y-down mode before any pose; the expected coordinates in these tests are
        // taken with it on.
        spBone_setYDown(1);
    }
    void TearDown() override {
        // The bone and frame built-ins answer ds_maps and lists: none outlives its test.
        Ds_FreeAll();
        Sprite_Free();
        Function_Free();
        ResetErrorRoad();
    }
    // A null instance means self, so the bare instance must be passed explicitly.
    SValue Call(const char* name, std::vector<SValue> args, CInstance* on = nullptr) { return CallBuiltinNamed(name, std::move(args), on ? on : self); }

    ArchiveWriter writer;
    std::unique_ptr<FixtureArchive> archive;
    CInstanceWorld world;
    CInstance* self = nullptr;
    CInstance* bare = nullptr;
};

// S and R wrap string and real arguments for the built-in calls.
SValue S(const char* t) { return SValue::String(t); }

// Element i of the array's first row.
const SValue& At(const SValue& array, int i) {
    // Shared empty value handed back when the argument is not an array, has no first row, or i is
    // past the row's length.
    static const SValue none;
    const SArrayRow* row = array.Kind() == VALUE_ARRAY && array.pArray ? array.pArray->Row(0) : nullptr;
    return row && i < row->length ? row->items[i] : none;
}
SValue R(double d) { return SValue::Real(d); }

TEST_F(SkeletonBuiltins, InstanceFunctionsAndTheirPresetsWithoutASkeleton) {
    struct SCase {
        const char* name;
        std::vector<SValue> args;
        double onSkeleton;  // NaN: a text result checked below
        double onBare;
    };
    // NaN marks a text case; the loop tests it with std::isnan before comparing, since NaN never
    // compares equal.
    const double kText = __builtin_nan("");
    // Cases run in order on the same two instances, so later rows see the state earlier rows
    // leave: idle on track 0, walk set and then cleared on track 1, the red skin, and the body
    // slot's colour and alpha. The bare column is each function's answer when the sprite is no
    // skeleton, which is 0 for some functions and -1 for others.
    const std::vector<SCase> cases = {
        {"skeleton_animation_set", {S("idle")}, 1, 0},
        {"skeleton_animation_set_ext", {S("walk"), R(1)}, 1, -1},
        {"skeleton_animation_mix", {S("walk"), S("idle"), R(0.5)}, 1, -1},
        {"skeleton_animation_get_duration", {S("walk")}, 2, 0},
        {"skeleton_animation_get_frames", {S("idle")}, 30, 0},
        {"skeleton_animation_clear", {R(1)}, 0, 0},
        {"skeleton_animation_get_frame", {R(0)}, 0, -1},
        {"skeleton_animation_set_frame", {R(0), R(3)}, 0, 0},
        {"skeleton_skin_set", {S("red"), R(0)}, 1, -1},
        {"skeleton_collision_draw_set", {R(1)}, 1, -1},
        {"skeleton_slot_colour_set", {S("body"), R(0x0000FF), R(0.5)}, 1, -1},
        {"skeleton_slot_colour_get", {S("body")}, 0xFF0000FFu, -1},
        {"skeleton_slot_color_get", {S("nothing")}, 4294967295.0, -1},
        {"skeleton_slot_alpha_get", {S("body")}, 0.5, -1},
        {"skeleton_get_num_bounds", {}, 1, 0},
        {"skeleton_animation_get", {}, kText, kText},
        {"skeleton_skin_get", {R(0), R(0)}, kText, kText},
        {"skeleton_attachment_get", {S("arm"), R(0)}, kText, kText},
    };
    for (const SCase& c : cases) {
        const SValue onSkeleton = Call(c.name, c.args);
        const SValue onBare = Call(c.name, c.args, bare);
        // Text results are checked here only for kind on the skeleton and for emptiness on the
        // bare instance; their contents are checked after the loop.
        if (std::isnan(c.onSkeleton)) {
            EXPECT_EQ(onSkeleton.Kind(), VALUE_STRING) << c.name;
            EXPECT_EQ(TextOf(onBare), "") << c.name;
            continue;
        }
        EXPECT_EQ(onSkeleton.ToReal(), c.onSkeleton) << c.name;
        EXPECT_EQ(onBare.ToReal(), c.onBare) << c.name;
    }
    // idle survives because only track 1 was cleared, and red is the skin set by skeleton_skin_set
    // in the table.
    EXPECT_EQ(TextOf(Call("skeleton_animation_get", {})), "idle");
    EXPECT_EQ(TextOf(Call("skeleton_skin_get", {R(0), R(0)})), "red");
}

TEST_F(SkeletonBuiltins, AnimationSetResetsTheImageIndexOnlyOnTrack0) {
    self->imageIndex = 12;
    // Track 1 leaves the instance's image index at 12; the track 0 call below puts it back to 0.
    Call("skeleton_animation_set_ext", {S("idle"), R(1)});
    EXPECT_EQ(self->imageIndex, 12);
    Call("skeleton_animation_set", {S("idle")});
    EXPECT_EQ(self->imageIndex, 0);
}

TEST_F(SkeletonBuiltins, AttachmentFromASpriteIsMadeOnceAndMinusOneEmptiesTheSlot) {
    // Sixteen white pixels make a 4 x 4 bitmap sprite to use as an attachment.
    const std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    const int sprite = Sprite_AddFromPixels(pixels.data(), 4, 4, 1, false, false, 2, 2);
    ASSERT_GE(sprite, 0);
    CSkeletonAnimation* s = self->GetSkeletonAnimation();
    EXPECT_EQ(Call("skeleton_attachment_set", {S("arm"), R(sprite)}).ToReal(), 1);
    // Setting the same sprite on the same slot twice still leaves one created attachment, which
    // m_createdCount counts.
    EXPECT_EQ(Call("skeleton_attachment_set", {S("arm"), R(sprite)}).ToReal(), 1);
    EXPECT_EQ(s->m_createdCount, 1);
    EXPECT_EQ(TextOf(Call("skeleton_attachment_get", {S("arm"), R(0)})), Sprite_GetName(sprite));
    // A sprite index of -1 empties the slot, so the attachment name reads back as an empty string.
    Call("skeleton_attachment_set", {S("arm"), R(-1)});
    EXPECT_EQ(TextOf(Call("skeleton_attachment_get", {S("arm"), R(0)})), "");

    // Made but not put into a slot; the colour form takes its colour and alpha.
    EXPECT_EQ(Call("skeleton_attachment_create_colour", {S("hat"), R(sprite), R(0), R(1), R(2), R(1), R(1), R(0), R(0x00FF00), R(0.25)}).ToReal(), 1);
    // The colour 0x00FF00 has a full green byte, so the green channel is 1, and the last argument
    // becomes alpha 0.25.
    ASSERT_NE(s->FindCreatedAttachment("hat"), nullptr);
    EXPECT_EQ(s->FindCreatedAttachment("hat")->color.g, 1.0f);
    EXPECT_EQ(s->FindCreatedAttachment("hat")->color.a, 0.25f);
    LogCapture log;
    // Sprite 0 is the skeleton sprite itself, which is refused as an attachment with an error in
    // the log.
    EXPECT_EQ(Call("skeleton_attachment_create", {S("cape"), R(0), R(0), R(0), R(0), R(1), R(1), R(0)}).ToReal(), -1);
    EXPECT_TRUE(log.Contains("ERROR: Sprite 'hero' is not valid for use as an attachment (must be a bitmap)"));
    // A -1 in the argument after the sprite index also makes creation fail with -1.
    EXPECT_EQ(Call("skeleton_attachment_create", {S("cape"), R(sprite), R(-1), R(0), R(0), R(1), R(1), R(0)}).ToReal(), -1);
}

TEST_F(SkeletonBuiltins, BoundsAndMinMaxArrays) {
    // Not posed yet: no bounds.
    SValue minmax = Call("skeleton_get_minmax", {});
    ASSERT_EQ(minmax.Kind(), VALUE_ARRAY);
    // Entry 3 is 0 until a pose exists.
    EXPECT_EQ(At(minmax, 3).ToReal(), 0);
    // Poses the skeleton with the instance's coordinates 100, 100 and unit scales, which fills the
    // bounds the calls below read.
    self->GetSkeletonAnimation()->UpdateToFrame(nullptr, nullptr, 0, 100, 100, 1, 1, 0);
    const SValue bounds = Call("skeleton_get_bounds", {R(0)});
    // The row holds the vertex count 4, the name, then four x, y pairs: 2 + 8 = 10 entries, the
    // first pair being (90, 110).
    ASSERT_EQ(bounds.pArray->Row(0)->length, 10);
    EXPECT_EQ(At(bounds, 0).ToReal(), 4);
    EXPECT_EQ(TextOf(At(bounds, 1)), "box");
    EXPECT_EQ(At(bounds, 2).ToReal(), 90);
    EXPECT_EQ(At(bounds, 3).ToReal(), 110);
    // Index 1 is past the one bounding box, and the answer shrinks to a count of 0 and an empty
    // name.
    const SValue outOfRange = Call("skeleton_get_bounds", {R(1)});
    ASSERT_EQ(outOfRange.pArray->Row(0)->length, 2);
    EXPECT_EQ(At(outOfRange, 0).ToReal(), 0);
    EXPECT_EQ(TextOf(At(outOfRange, 1)), "");
    // After the pose the first and last entries match the square's edges, 90 and 110.
    minmax = Call("skeleton_get_minmax", {});
    EXPECT_EQ(At(minmax, 0).ToReal(), 90);
    EXPECT_EQ(At(minmax, 3).ToReal(), 110);
}

TEST_F(SkeletonBuiltins, ListsAppendAndFindSlotEmptiesFirst) {
    // The list starts with one real, 5, to show which calls append and which clear first.
    const int list = DsList_Create();
    DsList_Get(list)->Add(R(5));
    // Animation names are appended after the 5, walk then idle, giving three items.
    Call("skeleton_animation_list", {R(0), R(list)});
    ASSERT_EQ(DsList_Get(list)->Size(), 3);
    EXPECT_EQ(TextOf(*DsList_Get(list)->GetItem(1)), "walk");
    // Slots under (107, 95): the hit box (drawn last) first; the arm lies at y 88..92.
    Call("skeleton_find_slot", {R(107), R(95), R(list)});
    // The 5 and both names are gone: find_slot clears the list before filling it.
    ASSERT_EQ(DsList_Get(list)->Size(), 2);
    EXPECT_EQ(TextOf(*DsList_Get(list)->GetItem(0)), "hitbox");
    EXPECT_EQ(TextOf(*DsList_Get(list)->GetItem(1)), "body");
    // A point away from every slot leaves the list empty.
    Call("skeleton_find_slot", {R(300), R(300), R(list)});
    EXPECT_EQ(DsList_Get(list)->Size(), 0);

    // Errors: a sprite that is no skeleton, a list that does not exist.
    LogLines errors;
    // Sprite 1 is the plain sprite, not a skeleton.
    EXPECT_EQ(Call("skeleton_skin_list", {R(1), R(list)}).ToReal(), -1);
    // list + 40 names a list that was never created.
    EXPECT_EQ(Call("skeleton_slot_data", {R(0), R(list + 40)}).ToReal(), -1);
    // With a list that exists the slot data call succeeds.
    EXPECT_EQ(Call("skeleton_slot_data", {R(0), R(list)}).ToReal(), 1);
    const std::string text = errors.All();
    EXPECT_NE(text.find("skeleton_skin_list: Sprite is not a Skeleton"), std::string::npos) << text;
    EXPECT_NE(text.find("Data structure with index does not exist."), std::string::npos) << text;
    DsList_Destroy(list);
}

TEST_F(SkeletonBuiltins, DrawSkeletonKeepsTheAnimationOnlyOnTheInstanceShowingTheSprite) {
    // The first four arguments name sprite 0, the idle animation, the red skin and frame 2.7.
    std::vector<SValue> args = {R(0), S("idle"), S("red"), R(2.7), R(0), R(0), R(1), R(1), R(0), R(0xFFFFFF), R(1)};
    Call("draw_skeleton", args, bare);
    // The bare instance shows the plain sprite, so it is given no animation state.
    EXPECT_EQ(bare->pSkeletonAnimation, nullptr);
    Call("draw_skeleton", args, self);
    CSkeletonAnimation* s = self->GetSkeletonAnimation();
    EXPECT_STREQ(s->GetAnimationName(0), "idle");
    EXPECT_STREQ(s->GetSkinName(), "red");
    EXPECT_EQ(s->m_lastFrame, 2.0f);  // the frame as a whole number
}

TEST_F(SkeletonBuiltins, DrawSkeletonInstanceReportsMissingInstances) {
    LogCapture log;
    // Instance id -5 does not exist; bare exists but its sprite has no skeleton; each logs its own
    // message.
    Call("draw_skeleton_instance", {R(-5), S("walk"), S("default"), R(0), R(0), R(0), R(1), R(1), R(0), R(0xFFFFFF), R(1)});
    Call("draw_skeleton_instance", {R(bare->id), S("walk"), S("default"), R(0), R(0), R(0), R(1), R(1), R(0), R(0xFFFFFF), R(1)});
    EXPECT_TRUE(log.Contains("skeleton_draw_instance: could not find specified instance -5"));
    EXPECT_TRUE(log.Contains("does not have skeleton data"));
    // The instance form draws with the given animation without storing it: the walk set here is
    // still current after drawing with idle.
    self->GetSkeletonAnimation()->SetAnimation("walk");
    Call("draw_skeleton_instance", {R(self->id), S("idle"), S("default"), R(0), R(0), R(0), R(1), R(1), R(0), R(0xFFFFFF), R(1)});
    EXPECT_STREQ(self->GetSkeletonAnimation()->GetAnimationName(0), "walk");
}

TEST_F(SkeletonBuiltins, AnInstanceDrawPosesItsOwnStateAndItsCollisionShapeFollows) {
    self->imageIndex = 75;  // wraps into the 60 frames of walk
    // Drawing the instance creates its animation state on demand and leaves the global current
    // skeleton instance null when done.
    Sprite_Get(0)->DrawInstance(self);
    CSkeletonAnimation* s = self->pSkeletonAnimation;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(g_CurrentSkeletonInstance, nullptr);
    EXPECT_EQ(s->m_skeleton->x, 100);
    // Marking the box dirty makes it be worked out again, so the checks below see the 90..110
    // square.
    self->flags |= INSTANCE_BBOX_DIRTY;
    struct SCase {
        float x, y;
        int hit;
    };
    // Points inside the square around (100, 100) hit; x 112 and y 80 lie outside it.
    for (const SCase& c : {SCase{100, 100, 1}, SCase{109, 109, 1}, SCase{112, 100, 0}, SCase{100, 80, 0}})
        EXPECT_EQ(CInstance::CollisionPoint(self, true, c.x, c.y), c.hit) << c.x << ", " << c.y;
    // The recomputed box runs from 90 to 110, the square's edges.
    EXPECT_EQ(self->bbox.left, 90);
    EXPECT_EQ(self->bbox.bottom, 110);
}

// The simple form poses the instance's own state at its image index too, at
// scale 1 whatever the instance's scale.
TEST_F(SkeletonBuiltins, TheSimpleInstanceFormPosesItsOwnStateAtItsOwnSize) {
    // An image index of 75 and an x scale of 3 are set to show the simple form ignores the scale,
    // as scaleX stays 1.
    self->imageIndex = 75;
    self->imageXScale = 3;
    Sprite_Get(0)->DrawInstanceSimple(self);
    CSkeletonAnimation* s = self->pSkeletonAnimation;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(g_CurrentSkeletonInstance, nullptr);
    EXPECT_EQ(s->m_skeleton->x, 100);
    EXPECT_EQ(s->m_skeleton->scaleX, 1);
}

TEST_F(SkeletonBuiltins, TheBlendModeSwitch) {
    // The switch starts off; setting it answers -1 and then reads back as 1.
    EXPECT_EQ(Call("draw_get_enable_skeleton_blendmodes", {}).ToReal(), 0);
    EXPECT_EQ(Call("draw_enable_skeleton_blendmodes", {R(1)}).ToReal(), -1);
    EXPECT_EQ(Call("draw_get_enable_skeleton_blendmodes", {}).ToReal(), 1);
    // The flag is a global, so the test turns it off again before ending.
    Call("draw_enable_skeleton_blendmodes", {R(0)});
}

}  // namespace
