// The runtime's pseudo-random generator: one global WELL512a state that every
// random built-in draws from and that games reseed for reproducible sequences.
// Main thread only (not locked).
#pragma once
#include <cstdint>

// Seeds the state (a linear congruential fill of the 16 words) and restarts at index 0.
void Random_SetSeed(uint32_t seed);
// The seed of the last Random_SetSeed (0 before any).
uint32_t Random_GetSeed();
// One WELL512a draw.
uint32_t Random_Next();
// A value in [0, x): draw * 2^-32 * x.
double Random_Real(double x);
// draw modulo |n|, or the raw draw when n is 0.
uint32_t Random_Int(int32_t n);
// Stored for the scripts that ask for the old generator; the draws do not depend on it.
void Random_UseOldVersion(bool flag);
bool Random_GetOldVersion();

// Replays: from now on the k-th randomize (k from 0) seeds with base + k
// instead of the clock, so a run does not depend on when it ran.
void Random_SetRandomizeBase(uint32_t base);
// The seed randomize takes now: base + k while a base is set, else the clock's.
uint32_t Random_RandomizeSeed(uint32_t clockSeed);

// Word i (0 to 15) of the state and the current index, for diagnostics and tests.
uint32_t Random_GetStateWord(int i);
uint32_t Random_GetIndex();
