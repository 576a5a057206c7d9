// Entering and leaving rooms: game start, room switches, game end and
// restart. Scripts only record a pending room; the frame hands it to these at
// its end.
#pragma once
#include <cstdint>
#include <vector>

// Game start: run state defaults, the event lists, then the first room.
void StartGame();
// Enters the room; gameStart raises Game Start after the creation sequence.
void StartRoom(int32_t index, bool gameStart);
// Ends the current room: Room End (and, ending, the CleanUp of persistent
// instances and Game End); persistent instances are carried to the next room.
void EndRoom(bool ending);
void SwitchRoom(int32_t index);
// Ends the game in its current room and frees every run-time room.
void RestartGame();
// Number of instances carried to the next room (between EndRoom and StartRoom).
int32_t Run_CarriedCount();
// Destroys carried instances still held (shutdown).
void Run_FreeCarriedInstances();

// The debugger's restart-room command: the current room ends and starts again.
void Run_RoomStart();
// Shutdown: the game ends in its room (Room End, Game End) and the room store goes.
void Run_GameEnd();

// ---- room and game commands: each only records the pending room ----
// A room that does not exist is the fatal error "Unexisting room number: <index>".
void Command_RoomGoto(int32_t room, int32_t transitionKind);
void Command_RoomGotoNext();
void Command_RoomGotoPrevious();
void Command_RoomRestart();
// Writes the whole back buffer as a PNG file into the save area; an empty or
// absent name is a runtime error and writes nothing.
void Command_ScreenSave(const char* fileName);
void Command_GameRestart();
// Ends the game: the game-end code units run once (the first end of a run; an
// end asked for while they run does nothing more), then the frame is asked to
// end the game. Nothing while the debugger's restart is under way.
void Command_GameEnd();
// The code indices of the game-end code units; without this, the archive's
// list. A new run (Run_StateInit) forgets both the list given and that the
// units ran.
void Run_SetGameEndCode(std::vector<int32_t> indices);
void Run_ResetGameEndCode();
// Loads the saved game from the file at the end of the frame.
void Command_GameLoad(const char* fileName);
// The file name of the pending load, "" when none.
const char* Run_PendingLoadName();
