// The game's state in one line, for scripted play (the play tests read it).
#pragma once
#include <cstdint>
#include <string>

// "room=NAME x=.. y=.. napping=.. hp=.. charge=.. fired=.. paused=.. area=..
// level=.. noControl=..".
std::string Game_StateLine();
// Prints "report NAME frame=F " and the state line on stdout.
void Game_ReportState(const char* name, int64_t frame);
