// The run author's play of the final boss and of the ending: it takes over
// from the level play once the boss is near (or the ending runs) and decides
// the phone's touches each frame until the game is back on the surface menu.
// The fight is searched in stretches played by forked copies, as the levels are.
#pragma once
#include <cstdint>

// The fingers the author holds, in the order of the level play's table.
enum EBossFinger { kBossLeft, kBossRight, kBossJump, kBossTap, kBossFingers };

// The fight or the ending is on: the boss play decides the touches.
bool Boss_Engaged();
// Decides frame `frame` + 1's fingers. With `search`, a stretch of the fight
// may be searched: the process forks, and a copy returns to play it.
void Boss_Frame(int64_t frame, bool want[kBossFingers], bool search, bool verbose);

// Authoring aid only, never used for a committed run: from the surface menu,
// a seeded final-area level as a run would arrive there, with the player's hit
// points and gun as given (0 and -1 keep the game's own).
void Boss_StartPractice(int seed, int hp, int gun);
// What the practice came to, printed when the author ends.
void Boss_Report();
