// The run author's player: reads the game's state after each frame, decides
// the touches of the next one, feeds them as the game program feeds a script,
// and searches the levels stretch by stretch in forked copies of the process.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Shell.h"

struct SBotOptions {
    std::string out;         // the script written at the end
    int seed = 1000;         // the game program's --seed it replays with
    int results = 0;         // stop after this many result screens; 0 plays to the ending's menu
    int maxFrames = 200000;  // give up after this many frames
    int tries = 8;           // ways of playing tried per stretch
    int backtrack = 3;       // stretches a kept one may still be backed out of (1: never)
    bool verbose = false;
    // A look at play: each frame from traceFrom to traceTo, the player and the fingers.
    int64_t traceFrom = -1, traceTo = -1;
    // A run continued: the script's events up to `continueFrom` are fed as
    // live input (their lines kept as they stand), then the author plays on.
    std::vector<std::string> continueLines;
    int64_t continueFrom = 0;
    // Authoring aid only: a practice of the final boss from a seeded final
    // level (its seed, the player's hit points and gun; 0 is none).
    int practiceBoss = 0;
    int practiceHp = 0;
    int practiceGun = -1;
    int practiceAmmo = 0;
    bool practiceShort = false;
};

void Bot_Start(const SBotOptions& options, const SShell& shell);
// The frame hook: frame N has run; decides and feeds frame N + 1's touches.
void Bot_Frame(int64_t frame);
// The run ended without reaching its goal (frames spent or the game ended).
void Bot_Finish(int exitCode);
