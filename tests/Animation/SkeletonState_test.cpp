// The animation state of a skeleton: frame steps to seconds, the update skip,
// the animation events, tracks, skins, attachments, bone maps and slot colours.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Animation/Animation_Kit.h"
#include "Animation/Animation_State.h"
#include "ArchiveFixture.h"
#include "BuiltinCall.h"
#include "ErrorCapture.h"
#include "EventRecorder.h"
#include "IO/IO_Main.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "SkeletonFixture.h"
#include "Support/Support_DsList.h"
#include "Support/Support_DsMap.h"

namespace {

class SkeletonState : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadBlock(data, HeroBlock())) << data.GetError();
        EventRecorder_Install();
        spBone_setYDown(1);  // as every draw and hit test sets it
    }
    void TearDown() override {
        EventRecorder_Remove();
        g_CurrentSkeletonInstance = nullptr;
    }
    // Seconds of track 0 (the room-less rate is 30 frames per second).
    static float Track0Frame(CSkeletonAnimation& s) { return spAnimationState_getCurrent(s.m_state, 0)->trackTime * 30.0f; }

    CSkeletonSpriteData data;
    CInstanceWorld world;
};

TEST_F(SkeletonState, InitPutsTheFirstAnimationAndTheDefaultSkinOnWithoutPosing) {
    CSkeletonAnimation s(&data);
    EXPECT_STREQ(s.GetAnimationName(0), "walk");
    EXPECT_STREQ(s.GetSkinName(), "default");
    EXPECT_STREQ(s.GetAttachment("arm"), "arm");
    EXPECT_EQ(s.m_bounds->count, 0);
    EXPECT_FLOAT_EQ(s.GetTrackFrameCount(nullptr, 0), 60.0f);
}

struct SStep {
    int storedDirection;
    float from, to;
    float advance;  // frames the track moves
    int newDirection;
};

TEST_F(SkeletonState, FrameStepsFollowTheDirectionRule) {
    const std::vector<SStep> steps = {
        {1, 59, 1, 2, 0},     // forward across the end
        {0, 59, 1, -58, 0},   // no direction: backwards
        {0, 59, 0, 1, 0},     // within one frame of the end to 0: forward
        {0, 1, 59, 58, 0},    // a jump of 30 or more stores no direction
        {0, 10, 12, 2, 1},
        {0, 12, 10, -2, -1},
    };
    for (const SStep& st : steps) {
        CSkeletonAnimation s(&data);
        s.SetTrackFrame(0, st.from);
        s.m_lastFrame = st.from;
        s.m_stepDirection = st.storedDirection;
        const float before = Track0Frame(s);
        s.UpdateToFrame(nullptr, nullptr, st.to, 0, 0, 1, 1, 0);
        EXPECT_NEAR(Track0Frame(s) - before, st.advance, 1e-3) << st.from << " -> " << st.to;
        EXPECT_EQ(s.m_stepDirection, st.newDirection) << st.from << " -> " << st.to;
    }
}

int s_updates = 0;
void CountUpdate(CInstance* self, CInstance* other) {
    ++s_updates;
    EventRecorder_Record(self, other);
}

TEST_F(SkeletonState, AnUnchangedUpdateSkipsTheAnimationButStillPerformsTheUpdateEvent) {
    const int32_t object = world.AddObject("o");
    EventRecorder_SetRoutine(1, CountUpdate);
    AddOwnEvent(object, EVENT_OTHER, 58, 1);
    CInstance* inst = world.Create(object);
    CSkeletonAnimation s(&data);
    s_updates = 0;
    s.UpdateToFrame(inst, nullptr, 10, 100, 50, 1, 1, 0);
    const float time = Track0Frame(s);
    EXPECT_EQ(s_updates, 1);
    EXPECT_FLOAT_EQ(s.m_skeleton->root()->worldX, 100.0f);
    // A bone moved in between is posed again by the skipped update's world transform.
    s.m_skeleton->bones[1]->x = 7;
    s.UpdateToFrame(inst, nullptr, 10, 100, 50, 1, 1, 0);
    EXPECT_EQ(s_updates, 2);
    EXPECT_FLOAT_EQ(Track0Frame(s), time);
    EXPECT_FLOAT_EQ(s.m_skeleton->bones[1]->worldX, 107.0f);
    // Without an instance the skip does nothing at all.
    s.m_skeleton->bones[1]->x = 9;
    s.UpdateToFrame(nullptr, nullptr, 10, 100, 50, 1, 1, 0);
    EXPECT_FLOAT_EQ(s.m_skeleton->bones[1]->worldX, 107.0f);
    // A set track frame forces the next update.
    s.SetTrackFrame(0, 20);
    s.UpdateToFrame(inst, nullptr, 10, 100, 50, 1, 1, 0);
    EXPECT_EQ(s_updates, 3);
    EXPECT_FALSE(s.m_forceUpdate);
}

// An update event that drops the instance's state, as a change of sprite does.
CSkeletonAnimation* s_owned = nullptr;
void DropState(CInstance*, CInstance*) {
    CSkeletonAnimation::Delete(s_owned);
    s_owned = nullptr;
}

TEST_F(SkeletonState, AStateDeletedByItsOwnUpdateEventGoesWhenTheUpdateIsOver) {
    const int32_t object = world.AddObject("o");
    EventRecorder_SetRoutine(3, DropState);
    AddOwnEvent(object, EVENT_OTHER, 58, 3);
    CInstance* inst = world.Create(object);
    s_owned = new CSkeletonAnimation(&data);
    CSkeletonAnimation* state = s_owned;
    // Under the address sanitizer a use after the delete would stop here.
    EXPECT_FALSE(state->UpdateToFrame(inst, nullptr, 5, 0, 0, 1, 1, 0));
    EXPECT_EQ(s_owned, nullptr);
}

TEST_F(SkeletonState, ANegativeScaleMirrorsTheSkeletonAndKeepsTheRootScalePositive) {
    CSkeletonAnimation s(&data);
    s.UpdateToFrame(nullptr, nullptr, 0, 0, 0, -2, 1, 30);
    EXPECT_EQ(s.m_skeleton->scaleX, -1.0f);
    EXPECT_EQ(s.m_skeleton->root()->scaleX, 2.0f);
    EXPECT_EQ(s.m_skeleton->root()->rotation, -30.0f);
}

struct SSeenEvent {
    std::string name, text;
    double track, integer, real;
};
std::vector<SSeenEvent> s_events;
void SeeEvent(CInstance* self, CInstance* other) {
    const CDsMap* map = DsMap_Get(IO_EventData);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->Size(), 5);
    s_events.push_back({TextOf(map->Find("name")->value), TextOf(map->Find("string")->value), map->Find("track")->value.ToReal(),
                        map->Find("integer")->value.ToReal(), map->Find("float")->value.ToReal()});
    EventRecorder_Record(self, other);
}

TEST_F(SkeletonState, KeyedEventsReachTheCurrentInstanceAsOtherEvent59) {
    const int32_t object = world.AddObject("o");
    EventRecorder_SetRoutine(2, SeeEvent);
    AddOwnEvent(object, EVENT_OTHER, 59, 2);
    CInstance* inst = world.Create(object);
    CSkeletonAnimation s(&data);
    s_events.clear();
    const int32_t mapsBefore = DsMap_CountLive();

    // No instance drawn or tested: the event is dropped.
    s.UpdateToFrame(nullptr, nullptr, 20, 0, 0, 1, 1, 0);
    EXPECT_TRUE(s_events.empty());

    g_CurrentSkeletonInstance = inst;
    s.UpdateToFrame(nullptr, nullptr, 50, 0, 0, 1, 1, 0);  // 1.67 s: the second key at 1.5
    ASSERT_EQ(s_events.size(), 1u);
    EXPECT_EQ(s_events[0].name, "step");
    EXPECT_EQ(s_events[0].text, "right");
    EXPECT_EQ(s_events[0].integer, 7);
    EXPECT_EQ(s_events[0].real, 1.25);
    EXPECT_EQ(s_events[0].track, 0);
    // Across the loop's wrap: 50 -> 59 -> 18 passes the first key at 0.5 s (frame 15) with the event's own values.
    s.UpdateToFrame(nullptr, nullptr, 59, 0, 0, 1, 1, 0);
    s.UpdateToFrame(nullptr, nullptr, 18, 0, 0, 1, 1, 0);
    ASSERT_EQ(s_events.size(), 2u);
    EXPECT_EQ(s_events[1].text, "left");
    EXPECT_EQ(s_events[1].integer, 3);
    EXPECT_EQ(IO_EventData, -1);
    EXPECT_EQ(DsMap_CountLive(), mapsBefore);  // each event's map went with its event
}

TEST_F(SkeletonState, TracksNamesAndFrames) {
    CSkeletonAnimation s(&data);
    s.SetTrackAnimation("idle", 1);
    EXPECT_STREQ(s.GetAnimationName(1), "idle");
    EXPECT_STREQ(s.GetAnimationName(0), "walk");
    EXPECT_STREQ(s.GetAnimationName(5), "");
    EXPECT_STREQ(s.GetAnimationName(-1), "");
    s.SetTrackAnimation("nothing", 1);
    EXPECT_STREQ(s.GetAnimationName(1), "idle");
    s.ClearTrack(1);
    EXPECT_STREQ(s.GetAnimationName(1), "");
    s.SetTrackAnimation("idle", 1 << 30);  // refused, not allocated
    EXPECT_LT(s.m_state->tracksCount(), 1024);
    s.SetTrackFrame(0, 75);
    EXPECT_NEAR(s.GetTrackFrame(0), 15, 1e-4);
    EXPECT_EQ(s.GetAnimationFrames("idle"), 30);
    LogCapture log;
    EXPECT_EQ(s.GetAnimationFrames("run"), 0);
    EXPECT_EQ(s.GetAnimationDuration("run"), 0);
    EXPECT_TRUE(log.Contains("WARNING: Could not find animation \"run\""));
}

TEST_F(SkeletonState, TimingASkeletonWithoutAnimationsDoesNotDivideByZero) {
    const std::string json = R"({"bones": [{"name": "root"}], "animations": [{"name": "still"}]})";
    CSkeletonSpriteData still;
    ASSERT_TRUE(LoadBlock(still, HeroBlock(json.c_str()))) << still.GetError();
    CSkeletonAnimation s(&still);
    EXPECT_TRUE(s.UpdateToTime(1.5f, 3, 4, 1, 1, 0));
    EXPECT_EQ(s.m_lastFrame, 0.0f);
    EXPECT_FLOAT_EQ(s.m_skeleton->root()->worldX, 3.0f);
}

TEST_F(SkeletonState, SkinsAndAttachmentSearch) {
    CSkeletonAnimation s(&data);
    s.SetSkin("nothing");
    EXPECT_STREQ(s.GetSkinName(), "default");
    // A name of another skin is found there.
    s.SetAttachment("arm", "armRed");
    EXPECT_STREQ(s.GetAttachment("arm"), "armRed");
    EXPECT_STREQ(s.FindAttachment("arm", "armRed"), "armRed");
    EXPECT_EQ(s.FindAttachment("arm", "leg"), nullptr);
    s.SetAttachment("arm", "leg");  // not found: unchanged
    EXPECT_STREQ(s.GetAttachment("arm"), "armRed");
    s.SetAttachment("arm", nullptr);
    EXPECT_STREQ(s.GetAttachment("arm"), "");
    // A created attachment named like a skin's is shadowed by the skin's.
    spColor white;
    s.CreateAttachment("arm", "page", -1, 10, 4, 0, 0, 1, 1, 0, 0, 1, 1, 0, white);
    s.CreateAttachment("hat", "page", -1, 6, 6, 0, 0, 1, 1, 0, 0, 1, 1, 0, white);
    s.SetAttachment("arm", "arm");
    EXPECT_NE(spSkeleton_findSlot(s.m_skeleton, "arm")->attachment, s.FindCreatedAttachment("arm"));
    s.SetAttachment("arm", "hat");
    EXPECT_EQ(spSkeleton_findSlot(s.m_skeleton, "arm")->attachment, s.FindCreatedAttachment("hat"));
    // A copy makes its own created attachments and keeps the slot's.
    CSkeletonAnimation copy(nullptr);
    copy.Clone(&s);
    EXPECT_STREQ(copy.GetAttachment("arm"), "hat");
    EXPECT_NE(spSkeleton_findSlot(copy.m_skeleton, "arm")->attachment, s.FindCreatedAttachment("hat"));
}

TEST_F(SkeletonState, BoneMapsReadAndWriteSetupAndLiveValues) {
    CSkeletonAnimation a(&data), b(&data);
    const int map = DsMap_Create();
    ASSERT_TRUE(a.GetBoneData("root", map));
    EXPECT_EQ(TextOf(DsMap_Get(map)->Find("parent")->value), "");
    ASSERT_TRUE(a.GetBoneState("root", map));
    EXPECT_EQ(DsMap_Get(map)->Find("parent"), nullptr);
    EXPECT_EQ(DsMap_Get(map)->Size(), 12);
    ASSERT_TRUE(a.GetBoneData("arm", map));
    EXPECT_EQ(TextOf(DsMap_Get(map)->Find("parent")->value), "body");
    EXPECT_EQ(DsMap_Get(map)->Find("length")->value.ToReal(), 8);

    // Setup data belongs to the sprite: both skeletons see it.
    CDsMap* m = DsMap_Get(map);
    m->Clear();
    m->AddNamed("x", nullptr, 11);
    m->AddNamed("colour", nullptr, 3);
    ASSERT_TRUE(a.SetBoneData("arm", map));
    spSkeleton_setBonesToSetupPose(b.m_skeleton);
    EXPECT_EQ(spSkeleton_findBone(b.m_skeleton, "arm")->x, 11);
    // Live values: the next world transform follows.
    m->Clear();
    m->AddNamed("y", nullptr, 4);
    ASSERT_TRUE(a.SetBoneState("body", map));
    spSkeleton_updateWorldTransform(a.m_skeleton);
    ASSERT_TRUE(a.GetBoneState("body", map));
    EXPECT_EQ(DsMap_Get(map)->Find("worldY")->value.ToReal(), -4);  // y down
    EXPECT_FALSE(a.GetBoneState("leg", map));
    EXPECT_FALSE(a.GetBoneState("arm", map + 100));
    DsMap_Destroy(map);
}

TEST_F(SkeletonState, SlotColoursAreClamped) {
    CSkeletonAnimation s(&data);
    EXPECT_EQ(s.GetSlotColour("body"), 0xFFFFFFFFu);
    EXPECT_EQ(s.GetSlotColour("nothing"), 0xFFFFFFFFu);
    EXPECT_EQ(s.GetSlotAlpha("nothing"), 1.0f);
    s.SetSlotColour("body", 0x0080FF);
    EXPECT_EQ(s.GetSlotColour("body"), 0xFF0080FFu);
    const std::vector<std::pair<float, float>> alphas = {{2.0f, 1.0f}, {-1.0f, 0.0f}, {0.5f, 0.5f}};
    for (auto [given, stored] : alphas) {
        s.SetSlotAlpha("body", given);
        EXPECT_EQ(s.GetSlotAlpha("body"), stored) << given;
    }
    const int id = DsList_Create();
    s.SetAttachment("arm", nullptr);
    s.ListSlotData(DsList_Get(id));
    ASSERT_EQ(DsList_Get(id)->Size(), 4);
    EXPECT_EQ(TextOf(DsMap_Get(int(DsList_Get(id)->GetItem(1)->ToReal()))->Find("attachment")->value), "(none)");
    DsList_Destroy(id);
}

}  // namespace
