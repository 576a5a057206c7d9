// Whole-game values scripts reach through built-in variables and the score
// actions: score, lives and health with their show flags and captions, and the
// run-state flags the start-up routine sets.
#pragma once
#include <cstdint>

struct SRefString;

extern int32_t Run_Score;
extern int32_t Run_Lives;
extern double Run_Health;
extern bool Run_ShowScore;
extern bool Run_ShowScoreSet;  // set by the show_score setter and the caption action
extern bool Run_ShowLives;
extern bool Run_ShowHealth;
// Caption records; the setters share the assigned string, the getters copy it.
extern SRefString* Run_CaptionScore;
extern SRefString* Run_CaptionLives;
extern SRefString* Run_CaptionHealth;
extern int32_t Run_TransitionKind;
extern int32_t Run_FrameCounter;    // image index of the cursor sprite, raised once per frame
extern bool Run_DrawingEnabled;
extern bool Run_GameStarted;        // set when the main loop is entered
extern bool Run_WaitingForDebugger;

// Sets every value above, and the room area's cursor sprite (cursor_sprite),
// to its start value, and leaves the application surface without surface or
// size (the runner's initialisation, at every start).
void Run_InitGameState();
// Game end: releases the captions and leaves the application surface as a
// start finds it. Score, lives and health stay until the next start-up sets them.
void Run_ResetGameState();
// The three captions "Score: '", "Lives: " and "Health: " (replacing any held).
void Run_InitCaptionStrings();
void Run_FreeCaptionStrings();
// Replaces a caption record with the given one (a new reference is taken).
void Run_SetCaption(SRefString*& caption, SRefString* record);

// Stores the lives; falling from above 0 to 0 or below performs the Other
// event No More Lives for every instance.
void Run_SetLives(int32_t lives);
// Stores the health; falling from above 0 to 0 or below performs the Other
// event No More Health for every instance.
void Run_SetHealth(double health);
