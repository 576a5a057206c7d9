// Input scripts: what a good script holds, and every malformed line refused
// with its number and what was expected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IO/Gamepad_Class.h"
#include "Shell_InputScript.h"

namespace {

TEST(InputScript, EventsKeepTheirFramesKindsAndPositions) {
    const std::string text =
        "# a comment line\n"
        "\n"
        "10 key space down   # a trailing comment\n"
        "10 key a up\n"
        "12 pad face1 down\n"
        "12 pad start up\n"
        "15 finger 3 40.5 -12 down\n"
        "15 report landed\n"
        "90 key escape down\n";
    std::vector<SShellScriptEvent> events;
    std::string error;
    // The parser's error text is streamed only so that a failure shows why the script was refused.
    ASSERT_TRUE(InputScript_Parse(text, &events, &error)) << error;
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].kind, SShellScriptEvent::Key);
    EXPECT_EQ(events[0].code, 32);
    EXPECT_TRUE(events[0].down);
    EXPECT_EQ(events[0].line, 3);
    // The key name "a" is stored as the upper-case code 'A', while "space" gives 32 and "escape"
    // gives 27.
    EXPECT_EQ(events[1].code, 'A');
    EXPECT_FALSE(events[1].down);
    EXPECT_EQ(events[2].kind, SShellScriptEvent::PadButton);
    EXPECT_EQ(events[2].code, GP_FACE1);
    EXPECT_EQ(events[3].code, GP_START);
    EXPECT_EQ(events[4].kind, SShellScriptEvent::Finger);
    EXPECT_EQ(events[4].code, 3);
    EXPECT_FLOAT_EQ(events[4].x, 40.5f);
    EXPECT_FLOAT_EQ(events[4].y, -12.0f);
    EXPECT_EQ(events[5].kind, SShellScriptEvent::Report);
    EXPECT_EQ(events[5].name, "landed");
    // The frame is kept exactly as written, so the gap from 15 to 90 stays in the data.
    EXPECT_EQ(events[6].frame, 90);
    EXPECT_EQ(events[6].code, 27);
}

TEST(InputScript, AMalformedLineOrAFrameAlreadyPastIsRefusedWithItsNumber) {
    struct Case {
        const char* text;
        const char* error;  // the start of the message
    } const cases[] = {
        {"x key a down\n", "1: expected a frame number"},
        {"0 key a down\n", "1: expected a frame number"},
        {"-3 key a down\n", "1: expected a frame number"},
        {"5\n", "1: expected a frame number"},
        {"5 jump\n", "1: expected a frame number"},
        {"5 key\n", "1: expected FRAME key NAME down|up"},
        {"5 key blorp down\n", "1: expected a key name"},
        {"5 key a sideways\n", "1: expected down or up"},
        {"5 pad face9 down\n", "1: expected a pad button"},
        {"5 pad face1\n", "1: expected FRAME pad BUTTON down|up"},
        {"5 finger 10 1 2 down\n", "1: expected a finger number"},
        {"5 finger 1 nan 2 down\n", "1: expected the finger's X and Y"},
        {"5 finger 1 1e9 2 down\n", "1: expected the finger's X and Y"},
        {"5 finger 1 4 2\n", "1: expected FRAME finger N X Y down|up"},
        {"5 report\n", "1: expected FRAME report NAME"},
        {"# fine\n20 key a down\n19 key a up\n", "3: frame 19 is already past"},
        {"99999999999999 key a down\n", "1: expected a frame number"},
    };
    for (const Case& c : cases) {
        std::vector<SShellScriptEvent> events;
        std::string error;
        EXPECT_FALSE(InputScript_Parse(c.text, &events, &error)) << c.text;
        // rfind with position 0 is true only when the message begins with the expected text, so
        // any detail after that prefix may vary.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
    }
}

// A path that cannot be opened makes loading fail, and the message must quote that path.
TEST(InputScript, AFileThatCannotBeReadIsNamed) {
    std::vector<SShellScriptEvent> events;
    std::string error;
    EXPECT_FALSE(InputScript_Load("/nonexistent/script.txt", &events, &error));
    EXPECT_NE(error.find("/nonexistent/script.txt"), std::string::npos);
}

}  // namespace
