// Score, lives and health: start values, captions, and the events raised when
// lives or health run out.
#include <gtest/gtest.h>

#include "Code/Code_Array.h"
#include "Code/Code_Value.h"
#include "EventRecorder.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Score.h"
#include "Run/Run_State.h"

namespace {

// Every value is first set away from its default, so each check shows that Run_InitGameState
// resets it.
TEST(RunScore, AFreshRunStartsWithTheDefaults) {
    Run_Score = 7;
    Run_Lives = 3;
    Run_Health = 2;
    Run_ShowLives = true;
    Room_CursorSprite = 4;
    Run_InitGameState();
    EXPECT_EQ(Run_Score, 0);
    EXPECT_EQ(Run_Lives, -1);
    EXPECT_EQ(Run_Health, 100.0);
    EXPECT_TRUE(Run_ShowScore);
    EXPECT_FALSE(Run_ShowScoreSet);
    EXPECT_FALSE(Run_ShowLives);
    EXPECT_FALSE(Run_ShowHealth);
    EXPECT_EQ(Run_TransitionKind, 0);
    EXPECT_EQ(Room_CursorSprite, -1);
    EXPECT_TRUE(Run_DrawingEnabled);
    EXPECT_FALSE(Run_GameStarted);
    ASSERT_NE(Run_CaptionScore, nullptr);
    // The length of 8 counts the trailing quote mark. A refCount of 1 means the game state holds
    // the only reference.
    EXPECT_STREQ(Run_CaptionScore->text, "Score: '");
    EXPECT_EQ(Run_CaptionScore->length, 8);
    EXPECT_EQ(Run_CaptionScore->refCount, 1);
    EXPECT_STREQ(Run_CaptionLives->text, "Lives: ");
    EXPECT_EQ(Run_CaptionLives->length, 7);
    EXPECT_STREQ(Run_CaptionHealth->text, "Health: ");
    // Resetting the game state releases the captions and leaves the pointers null.
    Run_ResetGameState();
    EXPECT_EQ(Run_CaptionScore, nullptr);
}

TEST(RunScore, ACaptionSharesTheAssignedStringAndKeepsItAlive) {
    Run_InitGameState();
    {
        // The inner scope ends the SValue's reference. The caption, which added a reference when
        // it was assigned, then holds the string alone with a count of 1.
        SValue text;
        text.SetString("Ships: ");
        Run_SetCaption(Run_CaptionLives, text.pString);
        EXPECT_EQ(text.pString->refCount, 2);
    }
    EXPECT_STREQ(Run_CaptionLives->text, "Ships: ");
    EXPECT_EQ(Run_CaptionLives->refCount, 1);
    Run_FreeCaptionStrings();
}

// Two instances each handle both events, so a raised event is recorded twice.
TEST(RunScore, RunningOutOfLivesOrHealthRaisesItsEventForEveryInstance) {
    CInstanceWorld world;
    EventRecorder_Install();
    const int32_t object = world.AddObject("o");
    AddOwnEvent(object, EVENT_OTHER, EVENT_OTHER_NO_MORE_LIVES);
    AddOwnEvent(object, EVENT_OTHER, EVENT_OTHER_NO_MORE_HEALTH);
    world.Create(object);
    world.Create(object);
    Run_InitGameState();

    struct Case {
        const char* what;
        void (*apply)();
        size_t events;
        int32_t subtype;
    };
    // The cases run in order, each starting from the value the one before left. An event is raised
    // only on the step from a positive value to zero or below. Steps that stay at or below zero,
    // or that rise, raise nothing.
    const Case cases[] = {
        {"lives from -1 to 2", [] { Run_SetLives(2); }, 0, 0},
        {"lives from 2 to 0", [] { Run_SetLives(0); }, 2, EVENT_OTHER_NO_MORE_LIVES},
        {"lives from 0 to -1", [] { Run_SetLives(-1); }, 0, 0},
        {"health from 100 to 0.5", [] { Run_SetHealth(0.5); }, 0, 0},
        {"health from 0.5 to -5", [] { Run_SetHealth(-5); }, 2, EVENT_OTHER_NO_MORE_HEALTH},
        {"health from -5 to -6", [] { Run_SetHealth(-6); }, 0, 0},
    };
    for (const Case& c : cases) {
        EventCalls().clear();
        c.apply();
        ASSERT_EQ(EventCalls().size(), c.events) << c.what;
        for (const SEventCall& call : EventCalls()) EXPECT_EQ(call.subtype, c.subtype) << c.what;
    }
    EXPECT_EQ(Run_Lives, -1);
    EXPECT_EQ(Run_Health, -6.0);
    Run_FreeCaptionStrings();
    EventRecorder_Remove();
}

}  // namespace
