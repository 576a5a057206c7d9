// Input scripts: scripted play for the headless shell (and the window). One
// event a line, in frame order:
//
//     # a comment; blank lines are skipped
//     FRAME key NAME down|up          a key by name: a ... z, 0 ... 9, space, left,
//                                     right, up, down, shift, enter, escape, ...
//     FRAME pad BUTTON down|up        a button of the first pad: face1 ... face4,
//                                     start, select, padu, padd, padl, padr, ...
//     FRAME finger N X Y down|up      finger 0 ... 9 at (X, Y) in GUI coordinates;
//                                     down on a finger already down moves it
//     FRAME report NAME               after that frame, the game's state is reported
//
// FRAME counts game frames from 1; an event is fed at the start of its frame.
#pragma once
#include <string>
#include <vector>

#include "Shell.h"

// Parses a script's text. On a malformed line, or one whose frame comes before
// the line above it, answers false with "LINE: what was expected" in *error.
bool InputScript_Parse(const std::string& text, std::vector<SShellScriptEvent>* out, std::string* error);
// Reads and parses a file; the error names the file and the line.
bool InputScript_Load(const std::string& path, std::vector<SShellScriptEvent>* out, std::string* error);
// The runner's key code of a key name, -1 when unknown.
int32_t InputScript_KeyCode(const std::string& name);
// The gamepad constant of a button name, -1 when unknown.
int32_t InputScript_PadButton(const std::string& name);
