/*
 * Turns the platform's audio interruptions, route changes, arcade key letters and opened URLs into
 * calls on the runner's audio, pad input and native extensions. The file-scope s_events holds the
 * interruption flag and the queue of URLs not yet delivered. Shell_PlatformEvent routes queued
 * shell events to these entry points, and Shell_ResetPlatform clears both.
 */
#include "Shell_Platform.h"

#include <vector>

#include "Devize/Vornic.h"
#include "Extension/Extension_Native.h"
#include "IO/Gamepad_Class.h"
#include "Platform/DebugConsole.h"
#include "Shell.h"

namespace {

struct SOpenedURL {
    std::string url, source, annotation;
};

// Every entry point below shares this one instance; Shell_ResetPlatform replaces it whole.
struct SPlatformEvents {
    bool interrupted = false;
    std::vector<SOpenedURL> waiting;
};
SPlatformEvents s_events;

struct SArcadeLetters {
    char downLetter, upLetter;
    int32_t code;
};
// Directions first (up, right, down, left), then the eight buttons.
constexpr SArcadeLetters kArcadeLetters[] = {
    {'w', 'e', 0x01},  {'d', 'c', 0x02},  {'x', 'z', 0x04},  {'a', 'q', 0x08},  {'y', 't', 0x10},  {'h', 'r', 0x20},
    {'u', 'f', 0x40},  {'j', 'n', 0x80},  {'i', 'm', 0x100}, {'k', 'p', 0x200}, {'o', 'g', 0x400}, {'l', 'v', 0x800},
};

void LogInterruption(const char* what) { g_pDebugConsole->Output("Session interrupted > --- %s ---\n", what); }

// The leading spaces indent the reason under the "Route change:" line; 5 and any unlisted value
// log as unknown.
const char* RouteReason(int32_t reason) {
    switch (reason) {
        case 1: return "     NewDeviceAvailable";
        case 2: return "     OldDeviceUnavailable";
        case 3: return "     CategoryChange";
        case 4: return "     Override";
        case 6: return "     WakeFromSleep";
        case 7: return "     NoSuitableRouteForCategory";
        default: return "     ReasonUnknown";
    }
}

// The three strings go to NativeExtension_Send as text values under the selector name, and the
// pointers stay valid only while opened lives.
void Deliver(const SOpenedURL& opened) {
    const UNativeValue args[3] = {{.text = opened.url.c_str()}, {.text = opened.source.c_str()}, {.text = opened.annotation.c_str()}};
    NativeExtension_Send("onOpenURL:sourceApplication:annotation:", args);
}

}  // namespace

void Shell_AudioInterruption(int32_t type) {
    if (type == 1) {
        LogInterruption("Begin Interruption");
        if (s_events.interrupted) {
            // Already paused: a second pause would leave nothing for the end to undo twice.
            g_pDebugConsole->Output("Interruption already under way\n");
            return;
        }
        // The flag is set even when no game runs, so a later end is still matched and cleared.
        s_events.interrupted = true;
        if (Runner_GameRunning()) AudioPauseAll(true);
        g_pDebugConsole->Output("AudioPauseAll\n");
        return;
    }
    LogInterruption("End Interruption");
    // Any type other than 0 and 1 reaches this point, is logged as an end and stops.
    if (type != 0) return;
    if (!s_events.interrupted) {
        // Resuming here would restart sounds the game itself had paused.
        g_pDebugConsole->Output("Interruption ended without its start\n");
        return;
    }
    s_events.interrupted = false;
    g_pDebugConsole->Output("AudioResumeAll\n");
    if (Runner_GameRunning()) AudioResumeAll();
}

bool Shell_AudioInterrupted() { return s_events.interrupted; }

void Shell_AudioRouteChange(int32_t reason, const std::string& previousRoute, const std::string& category) {
    g_pDebugConsole->Output("Route change:\n");
    g_pDebugConsole->Output("%s\n", RouteReason(reason));
    if (reason == 3) g_pDebugConsole->Output(" New Category: %s\n", category.c_str());
    g_pDebugConsole->Output("Previous route:\n");
    g_pDebugConsole->Output("%s\n", previousRoute.c_str());
}

// A linear search of the twelve pairs: 'h' gives code 0x20 with down true, and 'r' gives the same
// code with down false. With no match, code and down are left untouched.
bool Shell_ArcadeLetter(char letter, int32_t* code, bool* down) {
    for (const SArcadeLetters& l : kArcadeLetters) {
        if (letter != l.downLetter && letter != l.upLetter) continue;
        *code = l.code;
        *down = letter == l.downLetter;
        return true;
    }
    return false;
}

void Shell_ArcadeButton(int32_t code, bool down) { IO_iCadeButton(code, down); }

bool Shell_OpenURL(const std::string& url, const std::string& sourceApplication, const std::string& annotation) {
    s_events.waiting.push_back({url, sourceApplication, annotation});
    // Before the game runs, the URL only waits for a later Shell_DeliverOpenedURLs call.
    if (Runner_GameRunning()) Shell_DeliverOpenedURLs();
    return true;
}

void Shell_DeliverOpenedURLs() {
    // Taken first: an extension may open another URL while it hears this one.
    std::vector<SOpenedURL> waiting;
    // The swap leaves s_events.waiting empty, so a URL opened during delivery waits for the next
    // call instead of growing the vector being walked.
    waiting.swap(s_events.waiting);
    for (const SOpenedURL& opened : waiting) Deliver(opened);
}

void Shell_PlatformEvent(const SShellInputEvent& e) {
    switch (e.kind) {
        case SShellInputEvent::AudioInterruption: Shell_AudioInterruption(int32_t(e.id)); break;
        // Route changes from the queue carry only the previous route; category keeps its empty
        // default.
        case SShellInputEvent::AudioRouteChange: Shell_AudioRouteChange(int32_t(e.id), e.text); break;
        // A nonzero x means the button went down.
        case SShellInputEvent::ArcadeButton: Shell_ArcadeButton(int32_t(e.id), e.x != 0.0f); break;
        case SShellInputEvent::OpenURL: Shell_OpenURL(e.text, e.source, e.annotation); break;
        default: break;
    }
}

// Undelivered URLs are dropped and the flag is cleared without resuming audio.
void Shell_ResetPlatform() { s_events = SPlatformEvents{}; }
