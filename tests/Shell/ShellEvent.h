// An event of the shell's input queue, for the tests that script one.
#pragma once

#include <cstdint>

#include "Shell.h"

inline SShellInputEvent ShellEvent(SShellInputEvent::Kind kind, int64_t id = 0, float x = 0, float y = 0) {
    SShellInputEvent event;
    event.kind = kind;
    event.id = id;
    event.x = x;
    event.y = y;
    return event;
}
