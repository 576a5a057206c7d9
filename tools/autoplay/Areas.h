// The run author's knowledge of the later areas (the limbo and the boss
// area's shaft) and an authoring-only practice start for their levels.
//
// The practice goes from the surface menu straight to a seeded level of an
// area, as a run would arrive there, plays it with the level play and ends at
// its result screen (the boss area: once the boss is near), at the player's
// death or when the frames run out, printing what the level came to and what
// hurt the player on the way. It is never used for a committed run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SAreasPractice {
    int area = 0;   // 0: no practice
    int level = 1;
    int hp = 0;     // the player's hit points (0 keeps the game's own)
    int gun = -1;   // the gun given once the player stands (-1 keeps the game's own)
    int seed = 0;   // the level's seed
};

void Areas_SetPractice(const SAreasPractice& practice);
bool Areas_Practising();

// After frame `frame`, in room `room`: while the practice starts, answers true
// and the fingers stay up (the level play waits). `committed` is false in a
// copy whose stretch is still on trial: only a committed line's hurts and end
// count.
bool Areas_PracticeFrame(int64_t frame, const std::string& room, bool committed);
// The practice is over (cleared, dead or out of frames): the author stops.
bool Areas_PracticeOver();
// What the practice came to, printed when the author ends.
void Areas_Report(const char* why = nullptr);

// ---- the later areas' harm, for the level play --------------------------------------------------------

struct SAreasBox {
    double l, t, r, b;
    bool still;  // a hazard whose box already holds where it goes: passed by a hair
};
// Harm between heights `top` and `bottom` that the level play's own reading
// misses: the limbo's orbiting spheres move by their angle, not by a speed,
// so the box they sweep over the next frames is given here; the sinking
// drills fall through walls, and the column below them is given.
std::vector<SAreasBox> Areas_Hazards(double top, double bottom);

// In the later areas the level play fires only at harm that shots can hurt:
// the limbo's ledges are lined with spikes, and shooting at them only slows
// the fall while whatever chases from above closes in.
bool Areas_FixedHarmUnshot();

// In the later areas a drill's column is left sideways: a riser on its way up
// to the player, a sinker on its way down to it. While the player's band is
// in one, answers the nearest x between `left` and `right` clear of every
// drill's column and orbit near the player's height; -1 while it is in none
// (or no such x is in reach).
double Areas_Escape(double left, double right);

// In the later areas a jump from the ground is held back while an orbiting
// sphere will pass through the room over the player's head within the jump's
// time in the air, or a sinker comes down close above.
bool Areas_JumpUnsafe();
