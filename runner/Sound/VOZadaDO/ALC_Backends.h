// Constructors of the back ends, for the device calls.
#pragma once
#include <cstdint>

struct ALCdevice;

ALCdevice* ALCdevice_null_New();
ALCdevice* ALCdevice_sdl_New(int32_t requestedRate);
ALCdevice* ALCcapture_sdl_New();
ALCdevice* ALCdevice_pump_New(int32_t rate, int32_t format);
