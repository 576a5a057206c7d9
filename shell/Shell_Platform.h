// What the phone's application delegate hears from its system, as a computer's
// shell meets it: the audio output going away and coming back (an
// interruption) or changing (a route change), the key letters of an arcade
// controller, and URLs opened into the application. The desktop back end
// turns its own events into these calls; the headless one takes them from its
// event queue, so tests inject them. Main thread.
#pragma once
#include <cstdint>
#include <string>

// Type 1: the interruption begins: all audio pauses with its devices suspended.
// Type 0: it ends: all audio resumes. Each is logged as the session logs it;
// any other type is only logged. A begin while one is under way, or an end
// without its begin, is logged and changes nothing, so an interruption and
// its end pause and resume exactly once.
void Shell_AudioInterruption(int32_t type);
bool Shell_AudioInterrupted();
// A route change is logged with its reason (1 new device available, 2 old
// device unavailable, 3 category change, 4 override, 6 wake from sleep, 7 no
// suitable route, any other unknown) and the previous route; it changes nothing.
void Shell_AudioRouteChange(int32_t reason, const std::string& previousRoute, const std::string& category = "");

// The arcade controller's key letters: every button sends one letter when it
// goes down and another when it comes up. The table: up w/e, right d/c, down
// x/z, left a/q (codes 1, 2, 4, 8), then the buttons y/t, h/r, u/f, j/n, i/m,
// k/p, o/g, l/v (codes 16 to 2048). False for any other letter.
bool Shell_ArcadeLetter(char letter, int32_t* code, bool* down);
// A controller's button went down or up: it reaches pad 0.
void Shell_ArcadeButton(int32_t code, bool down);

// A URL opened into the application (a command line, a drop on the window):
// once the game runs it goes, with the source application and the
// annotation, unchanged to every native extension that answers
// onOpenURL:sourceApplication:annotation:; before that it waits. The answer
// is always yes, also without extensions.
bool Shell_OpenURL(const std::string& url, const std::string& sourceApplication, const std::string& annotation);
// Hands the waiting URLs to the extensions (the frame driver calls it while the game runs).
void Shell_DeliverOpenedURLs();

// One of the platform's events of the shell's queue (audio interruption, route
// change, arcade button, opened URL) to the calls above.
struct SShellInputEvent;
void Shell_PlatformEvent(const SShellInputEvent& event);

// Everything above back to its start (a new shell run).
void Shell_ResetPlatform();
