// Run state that the runtime reads and writes: the pending room change, the
// exit code and the current-event state the event performer maintains.
#pragma once
#include <cstdint>

#include "Platform/Timing.h"

struct SValue;

// Pending room: -1 none, 0 or more a room index.
constexpr int32_t ROOM_NONE = -1;
constexpr int32_t ROOM_ENDGAME = -100;
constexpr int32_t ROOM_RESTARTGAME = -200;
constexpr int32_t ROOM_LOADGAME = -300;
constexpr int32_t ROOM_ABORTGAME = -400;

extern int32_t Run_PendingRoom;
extern int32_t Run_ExitCode;

// Event type values of the current-event state besides the object events.
constexpr int32_t EVENT_TIMELINE = 100000;
constexpr int32_t EVENT_SHADER = -1;
constexpr int32_t EVENT_ROOMCREATION = -2;

struct SCurrentEvent {
    int32_t objectIndex = 0;  // or the timeline index while a moment runs
    int32_t type = 0;
    int32_t subtype = 0;      // or the timeline step
    int32_t actionNumber = 0; // 0-based
    int32_t room = -1;
    const char* shaderName = nullptr;
    bool fragmentShaderFailed = false;
};
extern SCurrentEvent Run_CurrentEvent;

// Ends the game (optional exit code in args[0]) unless it is already ending.
void game_end_native(int argc, SValue* args);

// When enabled (a game of the newer format), the game speed's timer replaces
// the room speed for pacing, room_speed, fps, image animation and the physics
// step. Every game start starts the timer at the archive's speed.
struct SRunGameSpeed {
    bool enabled = false;
    double archiveRate = 0.0;  // frames per second the archive asks for; 0 or less: no target
    SFrameTimer timer;
};
extern SRunGameSpeed Run_GameSpeed;
