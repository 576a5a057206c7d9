// The input step and the gestures. Targets: one input step with 128 touch
// reports, 128 virtual keys and four controllers in 20 µs or less; one
// gesture pass over ten moving fingers in 50 µs or less.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "Devize/Devize_Header.h"
#include "IO/Gamepad_Class.h"
#include "IO/IO_Gesture.h"
#include "IO/IO_Main.h"
#include "IO/IO_VirtualKey.h"

namespace {

// A fake clock that only the benchmark advances, by a fixed 16667 per step, so input timing never
// depends on the real time.
int64_t s_clock = 0;
int64_t Clock() { return s_clock; }

void BM_InputStep(benchmark::State& state) {
    IO_Clock = Clock;
    IO_Init();
    Gamepad_Init();
    std::vector<int> sticks;
    // Four virtual SDL game controllers are attached. Their indices are kept so they can be
    // detached at the end.
    for (int p = 0; p < 4; ++p) {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Bench Pad";
        sticks.push_back(SDL_JoystickAttachVirtualEx(&desc));
    }
    // Keys are laid out 16 to a row on a 20-pixel grid. For example j = 17 sits at (20, 20) with
    // key code 25.
    for (int32_t j = 0; j < VIRTUALKEY_SLOTS; ++j) VirtualKey_Add((j % 16) * 20, (j / 16) * 20, 20, 20, 8 + j);
    for (auto _ : state) {
        // Every slot of touch reports is filled each step, spread over a 320 x 160 area, with r %
        // 10 choosing the finger.
        for (int32_t r = 0; r < IO_TOUCH_REPORTS; ++r) IO_AddTouchReport((r * 7) % 320, (r * 13) % 160, r % 10);
        s_clock += 16667;
        IO_Update();
    }
    for (int index : sticks) SDL_JoystickDetachVirtual(index);
    IO_Quit();
}
BENCHMARK(BM_InputStep)->Unit(benchmark::kMicrosecond);

void BM_Gestures(benchmark::State& state) {
    IO_Clock = Clock;
    IO_Init();
    IO_SetDoubleClick(false);
    // The flag is saved here and restored after the loop, so later benchmarks see its earlier
    // value.
    const bool generation = g_ArchiveGeneration2;
    g_ArchiveGeneration2 = true;
    int32_t step = 0;
    for (auto _ : state) {
        ++step;
        // Each device is held down and moves each step, wrapping every 40 steps in x and every 60
        // in y.
        for (int32_t d = 0; d < IO_DEVICES; ++d) {
            IO_SetRawButtons(d, 1);
            IO_SetDevicePosition(d, 20 + d * 25 + (step % 40), 100 + (step % 60) * 3);
        }
        s_clock += 16667;
        IO_Update();
        HandleGestures();
    }
    g_ArchiveGeneration2 = generation;
    Gesture_FreeAll();
    IO_Quit();
}
BENCHMARK(BM_Gestures)->Unit(benchmark::kMicrosecond);

}  // namespace
