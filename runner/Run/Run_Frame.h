// One frame of the running game: pacing to the game speed, the step with its
// fixed order of event phases, the flush of the deferred lists after every
// phase, the draw, and acting on a pending room change at the end.
#pragma once
#include <cstdint>

class CInstance;

// Set by the main-loop start; cleared when a frame meets the end of the game
// (pending room -100 or -400). The shell resets the runner when it is clear.
extern bool Run_GameRunning;
extern bool Run_DebugPaused;        // paused by the debugger: frames pace and tick sound only
extern bool Run_FrameWaiting;       // the frame waits out its time (on at start)
extern int64_t Run_DeltaTime;       // microseconds between the starts of the last two steps
extern int32_t Run_Fps;             // frames completed in the last whole second
// Display link pacing: when the shell drives frames from a display link and the
// timing method is 1, a speed that divides the refresh rate is paced by
// presenting every n-th refresh instead of waiting.
extern bool Run_DisplayLinkDriven;
extern double Run_DisplayRefreshRate;  // refreshes per second, 60 unless measured
extern int32_t Run_TimingMethod;       // display_set_timing_method, 1 at start
extern int32_t Run_PresentInterval;    // display refreshes per presented frame

// The clock the frame paces with; tests put a fixed-rate clock in its place.
struct SRunClock {
    int64_t (*Now)();              // microseconds
    void (*Sleep)(int64_t);        // blocks about that long
    void (*Spin)(int64_t);         // busy-waits exactly that long on Now
};
// null restores the system clock.
void Run_SetClock(const SRunClock* clock);
// The frame clock's reading now, microseconds.
int64_t Run_ClockNow();

// Particle systems whose depth changed, flushed after the instance lists.
void Run_AddParticleDepthChange(int32_t systemIndex);

void Run_StateInit();
void Run_FreeAll();
// Runs once after loading: starts the game and enters the main loop.
void Run_MainLoopStart();
void Run_EnterMainLoop();
// One frame; answers the speed in frames per second.
int32_t Run_Frame();
// The speed of the coming frame and whether the frame paces itself: the game
// speed's timer when it is enabled (no target: 60, no pacing), else the current
// room's speed (corrected to at least 1 in the room), 60 without a room.
int32_t Run_FrameSpeed(bool* pacing);
// Microseconds still to wait at the given speed after elapsed microseconds.
int64_t Run_FrameWait(int32_t speed, int64_t elapsed, bool pacing);

void DoAStep();
// Flushes the deferred lists: activation changes, object changes, depth
// changes, particle-system depth changes, in that order.
void UpdateActiveLists();
// Begin Step (1), Step (0) or End Step (2) for every listed object's instances.
void HandleStep(int32_t which);
// Advances the image index; Animation End when it passes either end.
void Instance_AnimateImage(CInstance* instance);
// Friction, gravity, paths and motion by speed for every instance, or one step
// of the room's physics world; true when the physics world stepped.
bool HandleInstanceMovement(bool anyPath);
