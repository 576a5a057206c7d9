// Results posted to the game as asynchronous Other events through the job list.
#pragma once
#include <cstdint>

// Queues an already completed job whose delivery posts the ds_map as the
// asynchronous event of that subtype (async_load) in a later step's
// asynchronous phase; the map is destroyed after the event, or with the job
// when the list is freed first.
void LoadSave_PostAsyncEvent(int32_t map, int32_t subtype);
