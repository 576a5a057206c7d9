// The run author's play of the final boss and of the ending: it takes over
// from the level play once the boss is near (or the ending runs) and decides
// the phone's touches each frame until the game is back on the surface menu.
// The fight is searched in stretches played by forked copies, as the levels
// are, but each stretch is chosen by a look ahead scored by the boss's damage
// and the hit points kept; calm stretches are played without a search.
#pragma once
#include <cstdint>

// The fingers the author holds, in the order of the level play's table.
enum EBossFinger { kBossLeft, kBossRight, kBossJump, kBossTap, kBossFingers };

// After frame `frame`: the fight or the ending is on, and the boss play
// decides the touches. A sinking boss far below and the fall after its defeat
// are left to the level play; the fight's search line is committed then.
bool Boss_Engaged(int64_t frame);
// Decides frame `frame` + 1's fingers. With `search`, a stretch of the fight
// may be searched: the process forks, and a copy returns to play it.
void Boss_Frame(int64_t frame, bool want[kBossFingers], bool search, bool verbose);

// Authoring aid only, never used for a committed run: from the surface menu,
// a seeded final-area level as a run would arrive there, with the player's hit
// points, gun and charge capacity as given (0, -1 and 0 keep the game's own).
// `shortFight` turns
// on the game's debug switch, which cuts the boss's hit points to a fraction:
// only for trying the ending's play, never for judging the fight. With the
// environment variable AUTOPLAY_BOSS_STRAIGHT set, the fight is played
// without a search (the plan's own choices, in a minute rather than many);
// with AUTOPLAY_BOSS_TRACE set, each frame of the fight played for good is
// printed (the boss, the player, the charge and the fingers).
void Boss_StartPractice(int seed, int hp, int gun, int ammo, bool shortFight);
// What the practice came to, printed when the author ends.
void Boss_Report();
