/*
 * Records every call the audio debug overlay makes through a table of four draw callbacks, then
 * checks what it lists. The test builds three sources (one never started, one playing a queue of
 * two buffers, one paused), marks which voice is in use, and draws once. It then matches the
 * recorded texts and boxes against positions worked out from the fixed metrics: every glyph is 10
 * pixels wide and the line callback returns 15. A last draw with no current context must record
 * nothing.
 */
#include <string>

#include "Sound/VOZadaDO/AL_Debug.h"
#include "SoundFixture.h"

namespace {

// One recorded draw call; for a text call w is left at 0, and for a box call text is empty.
struct SDrawn {
    std::string kind;  // "text" or "rect"
    uint32_t colour;
    float x, y, w;
    std::string text;
};
// Filled by the callbacks in kRecorder; the test clears it before each draw it inspects.
std::vector<SDrawn> s_drawn;

// The four entries, in order, record a text, record a box, measure a text as 10 pixels per
// character, and return 15. The 15 matches the gap between the "Audio Debug!" line at y 100 and
// "Active Sources" at 115.
const SAudioDebugDraw kRecorder = {
    [](uint32_t, uint32_t colour, float x, float y, const char* text) {
        s_drawn.push_back({"text", colour, x, y, 0, text});
        return 0;
    },
    [](uint32_t colour, float x, float y, float w, float) { s_drawn.push_back({"rect", colour, x, y, w, ""}); },
    [](const char*, int32_t n) { return n * 10; },  // every glyph 10 pixels
    [] { return 15; },
};

// Returns the first recorded entry with exactly this text, or null; box entries carry an empty
// text, so they are found only by an empty search.
const SDrawn* Find(const std::string& text) {
    for (const SDrawn& d : s_drawn)
        if (d.text == text) return &d;
    return nullptr;
}

}  // namespace

using AudioDebug = PumpContext;

TEST_F(AudioDebug, ListsSourcesWithTheirQueues) {
    // 100 silent 16-bit mono frames; the overlay needs only the buffers' lengths and names, not
    // their sound.
    static const int16_t kSamples[100] = {};
    const int32_t a = NewBuffer(AL_FORMAT_MONO16, kSamples, sizeof kSamples, 44100);
    const int32_t b = NewBuffer(AL_FORMAT_MONO16, kSamples, sizeof kSamples, 44100);
    alBufferName(a, "step");
    const int32_t idle = NewSource(), playing = NewSource(), paused = NewSource();
    (void)idle;
    const int32_t both[2] = {a, b};
    alSourceQueueBuffers(playing, 2, both);
    alSourcePlay(playing);
    Pump16(25);  // a quarter into the first buffer
    alSourcePlay(paused);
    alSourcePause(paused);

    Audio_SetDebugDraw(&kRecorder);
    Audio_SetDebugVoiceInUse([](int32_t index) { return index == 1; });  // the voice of source 2
    // Drops anything recorded before the overlay is drawn, so every entry below comes from this
    // one draw.
    s_drawn.clear();
    Audio_DrawDebug();

    ASSERT_NE(Find("Audio Debug!"), nullptr);
    EXPECT_EQ(Find("Audio Debug!")->y, 100);
    EXPECT_EQ(Find("Active Sources")->y, 115);
    // Source 1 is still initial: no line. Source 2 plays, source 3 is paused.
    const float w3 = 30, w5 = 50, w8 = 80;
    // Column x positions follow from the 10-pixel glyph width: a 3-character column is 30 wide, 5
    // characters 50, 8 characters 80, so the name column starts at 10 + 4×30 + 50 = 180.
    struct Expect {
        std::string text;
        float x, y;
        uint32_t colour;
    } expected[] = {
        {"2", 10, 130, 0xFFFFFFFF},
        {"1", 10 + w3, 130, 0xFFFFFFFF},  // current buffer a
        {"65536", 10 + 4 * w3, 130, 0xFFFFFFFF},
        {"step      ", 10 + 4 * w3 + w5, 130, 0xFFFFFFFF},
        {"00000019", 10 + 4 * w3 + w5 + 2 * w8, 130, 0xFFFFFFFF},
        {"3", 10, 145, 0xFF00FFFF},
        {"none      ", 10 + 4 * w3 + w5, 145, 0xFF00FFFF},  // its voice is not in use
    };
    for (const Expect& e : expected) {
        bool found = false;
        // An entry counts only if its text, position and colour all match, so the same text drawn
        // on the wrong line or in the wrong colour fails.
        for (const SDrawn& d : s_drawn)
            found |= d.text == e.text && d.x == e.x && d.y == e.y && d.colour == e.colour;
        EXPECT_TRUE(found) << e.text << " at " << e.x << "," << e.y;
    }
    // Buffer boxes begin after the last 8-character column: 10 + 120 + 50 + 240 = 420. Each box is
    // 100 wide, the second starts 105 later, and the play marker is 1 wide, 25 pixels in, because
    // 25 of buffer a's 100 frames have played.
    const float boxes = 10 + 4 * w3 + w5 + 3 * w8;
    int rects = 0;
    for (const SDrawn& d : s_drawn) {
        if (d.kind != "rect") continue;
        ++rects;
        const bool box = d.w == 100 && (d.x == boxes || d.x == boxes + 105);
        const bool marker = d.w == 1 && d.x == boxes + 25 && d.colour == 0xFFFF0000;
        EXPECT_TRUE(box || marker) << d.x << " " << d.w;
    }
    // Only the playing source has a queue to draw; the paused source adds no boxes.
    EXPECT_EQ(rects, 3);  // two queued buffers and the cursor marker

    ALCcontext* context = alcGetCurrentContext();
    // With no current context the overlay has nothing to read, so the draw below must record
    // nothing at all.
    alcMakeContextCurrent(nullptr);
    s_drawn.clear();
    Audio_DrawDebug();
    EXPECT_TRUE(s_drawn.empty());
    alcMakeContextCurrent(context);
    // Clears both hooks so later tests do not draw through callbacks that point into this test.
    Audio_SetDebugDraw(nullptr);
    Audio_SetDebugVoiceInUse(nullptr);
}
