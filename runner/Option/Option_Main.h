// The game options: the project-wide settings of the archive's OPTN chunk, a flag
// word, a few numbers and the named option constants. Option_Reset gives the
// defaults before the chunks are read; Option_Load reads the chunk in either of
// its two forms.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SChunk;

struct SOptionConstant {
    std::string name;
    std::string value;
};

// Values whose meaning no reader of this runner needs keep their place in the
// chunk in their names (flag bit, word offset of the current form).
struct SGameOptions {
    bool fullScreen = false;        // bit 0; "-inawindow" forces false
    bool flagBit1 = false;
    bool newAudio = false;          // bit 2: the audio system of SOND, AGRP and AUDO; not reset
    bool flagBit3 = false;
    bool showCursor = true;         // bit 4
    int32_t scale = 100;            // +16
    uint32_t windowColour = 0xFFFFFF;  // +20, 0xBBGGRR
    bool flagBit5 = false, flagBit6 = false;
    bool changeDisplayMode = false; // bit 7
    uint32_t number24 = 0, number28 = 0, number32 = 0;
    bool flagBit8 = false;
    uint32_t number36 = 0;
    bool keyFlags[6] = {true, true, true, true, true, true};  // bits 9 to 14
    uint32_t number40 = 0;
    bool flagBit15 = false;
    bool flagBit16 = true;
    const uint8_t* archivePointer = nullptr;  // +52; not reset
    bool flagBit17 = false;
    uint8_t flag56 = 255;           // +56, 1 when non-zero once read
    bool flagBit18 = true;
    bool errorFlags[3] = {};        // bits 20 to 22; bit 21: every runtime error is fatal
    bool flagBit23 = false;         // not reset
    bool flagBit24 = false, flagBit25 = false;  // not reset
    bool collisionTree = false;     // bit 26; not reset
    bool roundBoundingBoxes = false;  // bit 27; not reset
    bool flagBit28 = false;         // not reset
    std::vector<SOptionConstant> constants;  // in chunk order, without the special ones

    int32_t versionMajor = 0, versionMinor = 0;  // "VersionMajor", "VersionMinor"
    // "@@DrawColour": the draw colour the game start makes current.
    uint32_t startDrawColour = 0;

    bool ErrorsAllFatal() const { return errorFlags[1]; }
};
extern SGameOptions g_Options;

// The frame pacing's sleep margin in milliseconds: 10 unless "-sleepmargin" or
// "@@SleepMargin" gives another.
extern int32_t g_SleepMargin;

// Where the options reach other subsystems; each owner sets its entry (an empty
// entry is not called).
struct SOptionTargets {
    void (*SetWindowColour)(uint32_t colour) = nullptr;  // the window colour (made opaque there)
    void (*SetDrawColour)(uint32_t colour) = nullptr;    // the current draw colour
    // Option_Reset switches error dialogs back on: "-noerrors" no longer applies.
    void (*EnableErrorDialogs)() = nullptr;
};
extern SOptionTargets g_OptionTargets;

void Option_Reset();
// Reads an OPTN chunk. False when nothing was read: a current-form chunk whose
// layout number is not 2 (defaults stay, the load goes on), or a corrupt chunk
// (*corrupt set; nothing applied).
bool Option_Load(const SChunk& chunk, bool* corrupt = nullptr);
