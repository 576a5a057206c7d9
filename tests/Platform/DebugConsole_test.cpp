/*
 * Checks the debug console's output path. Each Output call formats its text into a buffer of
 * kDebugConsoleTextMax bytes, removes at most one trailing line feed and hands the line to the
 * platform log sink. When mirroring is on, the formatted text, line feed included, is also
 * appended to the debugger buffer, which drops any text that would not fit. The fixture sends the
 * sink to CaptureLog and resets the mirror and the buffer before and after each test, so no test
 * sees another's output.
 */
#include "Platform/DebugConsole.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Debug/Debug_Output.h"

namespace {

// Lines the sink has received, oldest first; cleared per test and per case so size checks count
// only the current Output calls.
std::vector<std::string> s_logLines;
void CaptureLog(const char* text) { s_logLines.emplace_back(text); }

// Captures the platform log and starts with an empty debugger buffer, mirroring off.
class DebugConsoleTest : public testing::Test {
protected:
    void SetUp() override {
        s_logLines.clear();
        Platform_SetLogSink(CaptureLog);
        DebugConsole_SetMirror(false);
        Debug_ClearOutput();
    }
    void TearDown() override {
        // The sink goes back to null so later tests do not write into s_logLines after this
        // fixture is gone.
        Platform_SetLogSink(nullptr);
        DebugConsole_SetMirror(false);
        Debug_ClearOutput();
    }
};

}  // namespace

TEST_F(DebugConsoleTest, OneTrailingLineFeedIsRemoved) {
    struct Case {
        const char* text;
        const char* logged;
    };
    // Only one line feed is removed: "two\n\n" keeps one, and "\n" still logs a single, empty
    // line; a line feed inside the text stays.
    const Case cases[] = {
        {"plain", "plain"}, {"line\n", "line"}, {"two\n\n", "two\n"}, {"\n", ""}, {"a\nb", "a\nb"},
    };
    for (const Case& c : cases) {
        s_logLines.clear();
        // The text goes in through "%s" so that characters in it are never read as format
        // directives.
        g_pDebugConsole->Output("%s", c.text);
        ASSERT_EQ(s_logLines.size(), 1u);
        EXPECT_EQ(s_logLines[0], c.logged) << "text: " << c.text;
    }
}

TEST_F(DebugConsoleTest, FormatsAndCutsLongText) {
    g_pReleaseConsole->Output("Total %d of %s\n", 42, "x");
    std::string longText(3000, 'q');
    // 3000 characters plus the line feed exceed the buffer, so the text is cut before the line
    // feed is reached.
    g_pDebugConsole->Output("%s\n", longText.c_str());
    ASSERT_EQ(s_logLines.size(), 2u);
    EXPECT_EQ(s_logLines[0], "Total 42 of x");
    // Cut to the 1024-byte buffer: 1023 characters, and the line feed is lost with the rest.
    EXPECT_EQ(s_logLines[1], longText.substr(0, kDebugConsoleTextMax - 1));
}

TEST_F(DebugConsoleTest, MirrorAppendsTheWholeTextToTheDebuggerBuffer) {
    g_pDebugConsole->Output("before\n");
    // With the mirror off, text reaches the log but never the debugger buffer.
    EXPECT_STREQ(Debug_GetOutput(), "");

    DebugConsole_SetMirror(true);
    g_pDebugConsole->Output("first %d\n", 1);
    g_pReleaseConsole->Output("second");
    // The debugger buffer keeps the line feed the log line drops, and the texts are appended with
    // nothing between them.
    EXPECT_STREQ(Debug_GetOutput(), "first 1\nsecond");
    EXPECT_EQ(s_logLines.back(), "second");
}

TEST_F(DebugConsoleTest, SilentConsoleWritesNothing) {
    DebugConsole_SetMirror(true);
    EXPECT_TRUE(g_pSilentConsole->IsAvailable());
    g_pSilentConsole->Output("nothing %d\n", 1);
    EXPECT_TRUE(s_logLines.empty());
    EXPECT_STREQ(Debug_GetOutput(), "");
}

TEST_F(DebugConsoleTest, DebuggerBufferDropsTextBeyondItsCapacity) {
    std::string chunk(10000, 'z');
    for (int i = 0; i < 4; ++i) Debug_AppendOutput(chunk.c_str());
    EXPECT_EQ(Debug_GetOutputLength(), 30000) << "the fourth text would pass the capacity: dropped whole";
    Debug_AppendOutput("more");
    EXPECT_EQ(Debug_GetOutputLength(), 30004);
    // An append is taken only if the whole text fits: 30004 plus kDebugOutputMax - 30004 + 1 is
    // one past the capacity, so nothing is added, while one byte fewer fills it exactly.
    Debug_AppendOutput(std::string(kDebugOutputMax - 30004 + 1, 'y').c_str());
    EXPECT_EQ(Debug_GetOutputLength(), 30004);
    Debug_AppendOutput(std::string(kDebugOutputMax - 30004, 'x').c_str());
    EXPECT_EQ(Debug_GetOutputLength(), kDebugOutputMax);
    EXPECT_EQ(std::string(Debug_GetOutput()),
              std::string(30000, 'z') + "more" + std::string(kDebugOutputMax - 30004, 'x'));
    // Clearing resets the length, so appends are accepted again from the start.
    Debug_ClearOutput();
    Debug_AppendOutput("again");
    EXPECT_STREQ(Debug_GetOutput(), "again");
}
