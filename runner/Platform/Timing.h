// Microsecond clock, accurate sleep and spin wait that pace the frame loop, and
// the frame timer that measures or fixes the frame time.
#pragma once
#include <cstdint>

// Sets the clock's zero point to now. Called once during runner initialisation.
void Timing_Init();
// Microseconds since Timing_Init (monotonic).
int64_t Timing_Time();
// The clock's zero point: the monotonic clock's absolute microsecond count at
// Timing_Init, so Timing_StartTime() + Timing_Time() is the absolute count now.
int64_t Timing_StartTime();
// Sleeps for the duration, sleeping again for whatever an early wake-up left;
// a duration of 0 or less returns at once.
void Timing_Sleep(int64_t microseconds);
// Busy-waits on the clock for the duration (no sleep).
void Timing_SpinWait(int64_t microseconds);

// The virtual clock that headless runs and tests put in place of the monotonic
// clock, so that runs repeat exactly: it stands still until a wait (Timing_Sleep,
// Timing_SpinWait, Timing_Advance) moves it, and every time read a script can
// see (Timing_ScriptTime) moves it 100 us, so a script that busy-waits on the
// timer still ends. Turning it on starts it at a fixed absolute count.
void Timing_SetVirtual(bool on);
bool Timing_IsVirtual();
// Moves the virtual clock on; no effect on the monotonic clock.
void Timing_Advance(int64_t microseconds);
// Timing_Time as scripts read it (get_timer, current_time).
int64_t Timing_ScriptTime();
// The absolute clock in seconds (the zero point does not move it), for the
// shell's refresh bookkeeping, which spans runner restarts.
double GetTimeInSeconds();

struct SFrameTimer {
    int64_t elapsedTime = 0;  // µs, sum of frame times while not paused
    int64_t lastTime = 0;     // µs on the clock (or on the fixed-step count)
    bool paused = false;
    double targetRate = 0.0;  // frames per second; 0 or less measures the clock
    int64_t frameTime = 0;    // µs, of the last tick

    // Starts again with the rate UsableRate makes of the one given.
    void Init(double rate);
    void Reset();
    // 0 (no target) for a rate that is not finite or not above 0; otherwise the
    // rate within 1 .. 1000000 frames per second.
    static double UsableRate(double rate);
    // With a target rate the frame time is a fixed 1000000 / rate; otherwise
    // it is the clock time since the previous tick (or Init/Reset).
    void Tick();
    // The target rate, else 30 before a frame time was measured, else 1000000 / frame time.
    double GetFPS() const;
};
