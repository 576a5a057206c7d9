// The per-phase passes and the services of other subsystems that one frame
// calls. The frame owns the order; each pass belongs to its own area.
#pragma once
#include <cstdint>

class CRoom;

// ---- event passes of the instance model -------------------------------------------------
void HandleAlarm();
void Timeline_StepAll();
void HandleOther();
void Async_DeliverResults();
void HandleCollision();

// ---- audio ------------------------------------------------------------------------------
void SoundTick();
void Audio_StopAll(int flag);

// ---- particles and physics --------------------------------------------------------------
// ParticleSystem_UpdateAll, ParticleSystem_MoveToDepth, ParticleSystem_RoomStart,
// ParticleSystem_RoomEnd and ParticleEffect_Clear come from the particle area.

// ---- graphics and the room draw ---------------------------------------------------------
void Room_Draw(CRoom* room);      // pre-draw, the views, post-draw, the GUI
// The GUI display transform: the whole display as port, an orthographic view over
// it, the application surface's placement as the view.
void Room_SetGUITransform();
// The view rectangle of the camera of the view being drawn.
void View_SetCameraRect(float x, float y, float width, float height, float angleDegrees);
void Room_UpdateLayers(CRoom* room);        // layer scrolling and element animation
void Room_ScrollBackgrounds(CRoom* room);   // legacy background scrolling

// ---- platform, networking, debugger ------------------------------------------------------
void Network_Process();  // the network poll (Networking/Network_Functions)
// Loads the saved game of the pending load request (game_load).
void Run_LoadSavedGame(const char* fileName);
// Carries out a saved-game load from a buffer requested during the last frame.
void Run_LoadPendingBufferGame();
