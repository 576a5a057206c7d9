// Delivery of asynchronous results: each finished (or progressing) job of the
// asynchronous job list becomes an Other event of subtype 60 ... 75 performed
// for every instance whose object has it, with the result map as async_load.
#pragma once
#include <cstdint>

// Other-event subtypes of asynchronous results.
constexpr int32_t ASYNC_IMAGE_LOADED = 60;
constexpr int32_t ASYNC_SOUND_LOADED = 61;
constexpr int32_t ASYNC_HTTP = 62;
constexpr int32_t ASYNC_DIALOG = 63;
constexpr int32_t ASYNC_IAP = 66;
constexpr int32_t ASYNC_CLOUD = 67;
constexpr int32_t ASYNC_NETWORKING = 68;
constexpr int32_t ASYNC_STEAM = 69;
constexpr int32_t ASYNC_SOCIAL = 70;
constexpr int32_t ASYNC_PUSH = 71;
// Buffer saves and loads, and finished audio group loads ("audiogroup_load").
constexpr int32_t ASYNC_SAVE_LOAD = 72;
constexpr int32_t ASYNC_AUDIOGROUP_LOAD = 72;
constexpr int32_t ASYNC_AUDIO_RECORDING = 73;
constexpr int32_t ASYNC_AUDIO_PLAYBACK = 74;
constexpr int32_t ASYNC_SYSTEM_EVENT = 75;

// The ds_map index of the result of the asynchronous event now running; -1
// outside one. The built-in variable async_load reads it.
extern int32_t Run_AsyncLoad;

// The asynchronous-results phase of the step. Holds "HttpMutex" and then
// "DsMutex" for its whole length, events included.
void Async_DeliverResults();
// Performs Other event subtype for every instance whose object has it (room
// change or not). Only 60 ... 75 are taken, except 65 and networking (68),
// which the networking phase delivers.
void HandleAsyncEvent(int32_t subtype);
