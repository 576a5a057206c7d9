// Results posted as asynchronous events: a completed job on the job list whose
// delivery runs the Other event of the subtype with the map as async_load.
#pragma once
#include <cstdint>

// The map is the job's from now on and destroyed after the event.
void LoadSave_PostAsyncEvent(int32_t map, int32_t subtype);
// As LoadSave_PostAsyncEvent; the buffer is freed with the job.
void LoadSave_PostAsyncEventBuffer(int32_t map, int32_t buffer, int32_t subtype);
