// The desktop window's share of the platform events: the sound output device
// leaving and returning (an interruption and its end, each with a route
// change), an arcade controller's key letters, files and text dropped on the
// window as opened URLs, and the rating alert as a message box.
#pragma once
#include <SDL.h>

#include "Shell.h"

enum class EDesktopEvent {
    NotMine,   // the back end's own event
    Consumed,  // handled here; nothing for the shell's queue
    Produced,  // out holds an event for the shell's queue
};
EDesktopEvent DesktopPlatform_Event(const SDL_Event& e, bool arcadeController, SShellInputEvent* out);
// The rating alert is shown over the window (null: none).
void DesktopPlatform_Open(SDL_Window* window);
void DesktopPlatform_Close();
