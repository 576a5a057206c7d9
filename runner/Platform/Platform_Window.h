// The application window where the platform has one (the desktop): the game's
// window built-ins (size, position, centring, full screen) and the monitor's
// size reach it through a host the shell installs. Without a host (the phone,
// the headless shell) the window is the whole display: the setters do nothing,
// full screen reads 1 and the display is the drawable's size.
#pragma once
#include <cstdint>

struct SWindowHost {
    void (*setSize)(int32_t width, int32_t height);
    void (*setPosition)(int32_t x, int32_t y);
    void (*centre)();
    void (*setFullscreen)(bool on);
    bool (*fullscreen)();
    // The monitor's size in pixels, which display_get_width and _height answer.
    void (*displaySize)(int32_t* width, int32_t* height);
};
void Window_SetHost(const SWindowHost* host);
const SWindowHost* Window_Host();
