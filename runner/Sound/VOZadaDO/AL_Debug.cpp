/*
 * Draws the audio debug view for the current context through the overlay callbacks set by
 * Audio_SetDebugDraw, with an optional voice-in-use test. Audio_DrawDebug holds the context lock
 * while it walks the source list, prints one row per playing, paused or stopped source, and places
 * columns by the debug-font widths of runs of "M".
 */
#include "Sound/VOZadaDO/AL_Debug.h"

#include <cstdio>

#include "Sound/VOZadaDO/AL_Internal.h"

namespace {

// Null until the overlay sets it; Audio_DrawDebug draws nothing while it is.
const SAudioDebugDraw* s_draw = nullptr;
bool (*s_voiceInUse)(int32_t) = nullptr;

constexpr uint32_t kOutline = 0x0FF00000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBoxText = 0xFFFF0000;

// Colour 0 means no row, so sources in any other state, such as initial, are skipped.
uint32_t LineColour(int32_t state) {
    switch (state) {
        case AL_PLAYING: return 0xFFFFFFFF;
        case AL_PAUSED: return 0xFF00FFFF;
        case AL_STOPPED: return 0xFF0000FF;
        default: return 0;
    }
}

// Text longer than 255 characters is cut by snprintf; s_draw must be set, which Audio_DrawDebug
// checks before any call.
void Print(uint32_t outline, uint32_t colour, float x, float y, const char* format, auto... values) {
    char text[256];
    snprintf(text, sizeof text, format, values...);
    s_draw->PrintOutlined(outline, colour, x, y, text);
}

}  // namespace

const SAudioDebugDraw* Audio_GetDebugDraw() { return s_draw; }

void Audio_SetDebugDraw(const SAudioDebugDraw* draw) { s_draw = draw; }
void Audio_SetDebugVoiceInUse(bool (*inUse)(int32_t index)) { s_voiceInUse = inUse; }

void Audio_DrawDebug() {
    ALCcontext* c = AL_CurrentContext.load(std::memory_order_acquire);
    if (!c || !s_draw) return;
    MutexLock lock(c->lock);
    const float line = float(s_draw->LineHeight());
    // Runs of the wide glyph M size the columns: three for numbers, five for gain, eight for name
    // and position.
    const float w3 = float(s_draw->TextWidth("MMM", 3));
    const float w5 = float(s_draw->TextWidth("MMMMM", 5));
    const float w8 = float(s_draw->TextWidth("MMMMMMMM", 8));
    Print(kOutline, kWhite, 10, 100, "%s", "Audio Debug!");
    Print(kOutline, kWhite, 10, 100 + line, "%s", "Active Sources");
    float y = 100 + 2 * line;
    for (const ALsource* s = c->sourceHead; s; s = s->next) {
        const uint32_t colour = LineColour(s->state);
        if (colour == 0) continue;
        // A source's voice is at id - 1; without a voice test the buffer columns show -1 and
        // "none".
        const bool shown = s_voiceInUse && s_voiceInUse(s->id - 1);
        const ALbuffer* current = shown ? s->currentBuffer : nullptr;
        Print(kOutline, colour, 10, y, "%d", s->id);
        Print(kOutline, colour, 10 + w3, y, "%d", current ? current->id : -1);
        Print(kOutline, colour, 10 + 2 * w3, y, "%d", int32_t(s->buffersProcessed));
        Print(kOutline, colour, 10 + 3 * w3, y, "%d", int32_t(s->buffersQueued));
        // Gain as 16.16 fixed point: 0.5 prints 32768.
        Print(kOutline, colour, 10 + 4 * w3, y, "%d", int32_t(s->gainInUse * 65536.0f));
        Print(kOutline, colour, 10 + 4 * w3 + w5, y, "%-10s", current ? (current->name ? current->name : "test") : "none");
        Print(kOutline, colour, 10 + 4 * w3 + w5 + 2 * w8, y, "%08x", s->samplePosition);
        float x = 10 + 4 * w3 + w5 + 3 * w8;
        // Each queued buffer gets a 100-pixel box, boxes 105 apart.
        for (const ALbuffer* b = s->queueHead; b; b = b->queueNext, x += 105) {
            s_draw->FillRect(colour, x, y, 100, line);
            Print(0, kBoxText, x + 40, y, "%d", b->id);
            // The cursor sits 100 x position / frameCount pixels in, e.g. frame 2205 of 4410 marks
            // 50; frameCount above 0 keeps the division defined.
            if (b == s->currentBuffer && b->frameCount > 0)
                s_draw->FillRect(kBoxText, x + 100.0f * float(s->samplePosition) / float(b->frameCount), y, 1, line);
        }
        y += line;
    }
}
