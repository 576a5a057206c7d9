/*
 * Holds the whole-game values and run flags as plain globals, with the routines that give them
 * start values, release the caption records and change lives or health. Each caption global holds
 * one reference to its record, taken at creation or by Run_SetCaption and given back through
 * Release. Run_InitGameState must run before any caption is read, and Run_ResetGameState gives the
 * references back at game end. Score, lives and health stay in place until the next start.
 */
#include "Run/Run_Score.h"

#include "Code/Code_Array.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Room/Room_Main.h"

int32_t Run_Score = 0;
int32_t Run_Lives = -1;
double Run_Health = 100.0;
bool Run_ShowScore = true;
bool Run_ShowScoreSet = false;
bool Run_ShowLives = false;
bool Run_ShowHealth = false;
SRefString* Run_CaptionScore = nullptr;
SRefString* Run_CaptionLives = nullptr;
SRefString* Run_CaptionHealth = nullptr;
int32_t Run_TransitionKind = 0;
int32_t Run_FrameCounter = 0;
bool Run_DrawingEnabled = true;
bool Run_GameStarted = false;
bool Run_WaitingForDebugger = false;

namespace {

// Leaves the pointer null after the release, so a second release of the same global does nothing.
void Release(SRefString*& caption) {
    if (caption) caption->Release();
    caption = nullptr;
}

}  // namespace

// The new record is referenced before the old one is released, so passing the record already held
// keeps it alive instead of freeing it first.
void Run_SetCaption(SRefString*& caption, SRefString* record) {
    if (record) record->AddRef();
    Release(caption);
    caption = record;
}

void Run_InitCaptionStrings() {
    Release(Run_CaptionScore);
    Release(Run_CaptionLives);
    Release(Run_CaptionHealth);
    Run_CaptionScore = new SRefString("Score: '");
    Run_CaptionLives = new SRefString("Lives: ");
    Run_CaptionHealth = new SRefString("Health: ");
}

void Run_FreeCaptionStrings() {
    Release(Run_CaptionScore);
    Release(Run_CaptionLives);
    Release(Run_CaptionHealth);
}

void Run_InitGameState() {
    Run_Score = 0;
    Run_Lives = -1;
    Run_Health = 100.0;
    Run_ShowScore = true;
    Run_ShowScoreSet = false;
    Run_ShowLives = false;
    Run_ShowHealth = false;
    Run_InitCaptionStrings();
    Run_TransitionKind = 0;
    Room_CursorSprite = -1;
    Run_FrameCounter = 0;
    Run_DrawingEnabled = true;
    Run_GameStarted = false;
    Run_WaitingForDebugger = false;
    GR_AppSurface_Reset();
}

void Run_ResetGameState() {
    Run_FreeCaptionStrings();
    GR_AppSurface_Reset();
}

void Run_SetLives(int32_t lives) {
    const int32_t old = Run_Lives;
    Run_Lives = lives;
    // Only the crossing fires the event. Lives going from 3 to 0 fires it; going from 0 to -1 does
    // not, because the old value is not above 0.
    if (old > 0 && lives <= 0) PerformEventAll(EVENT_OTHER, EVENT_OTHER_NO_MORE_LIVES);
}

void Run_SetHealth(double health) {
    const double old = Run_Health;
    Run_Health = health;
    // Written as not-above-zero, so a NaN health also counts as a fall: going from 10.0 to NaN
    // fires the event.
    if (old > 0.0 && !(health > 0.0)) PerformEventAll(EVENT_OTHER, EVENT_OTHER_NO_MORE_HEALTH);
}
