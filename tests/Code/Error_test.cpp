// The runtime error road: report header and call trace, showing once, the
// dialog text, suppression and the report text stream.
#include <gtest/gtest.h>

#include <string>

#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "ErrorCapture.h"
#include "Run/Run_State.h"

namespace {

// The 92-character rules that frame every report: hashes close the header above and below, and a
// line of dashes opens the call trace, so each expected text below is assembled from these two
// pieces.
const std::string kHashes = std::string(92, '#') + "\n";
const std::string kDashes = std::string(92, '-') + "\n";

// Resets the error road before and after each test, so that state such as the once-per-frame shown
// error, the abort flags and the pending room cannot leak from one test into the next; log is
// counted by line prefix.
class ErrorRoad : public testing::Test {
protected:
    void SetUp() override { ResetErrorRoad(); }
    void TearDown() override { ResetErrorRoad(); }
    LogLines log;
};

TEST_F(ErrorRoad, FatalErrorInAnEventFramesHeaderAndCallTrace) {
    // Builds a two-frame call trace by hand: each frame points at the previous head, and the
    // address of head is handed over so the report reads whichever frame was pushed last, which
    // prints innermost first.
    SCallTraceFrame* head = nullptr;
    Code_Error_SetCallTraceHead(&head);
    // A line of -1 prints the frame name with no "(line N)" suffix, as the last trace line of the
    // expected text shows.
    SCallTraceFrame outer{head, "vnx_Object_o_Step_0", -1};
    head = &outer;
    SCallTraceFrame inner{head, "vnx_Script_scrHurt", 7};
    head = &inner;

    // Type 3 with subtype 0 prints as "Step Event0", and action number 0 prints as "action number
    // 1", so the header counts actions from one.
    Run_CurrentEvent.type = 3;  // Step
    Run_CurrentEvent.subtype = 0;
    Run_CurrentEvent.actionNumber = 0;
    // The message is formatted printf-style, so the header and Code_Error_LastText both carry "hp
    // went -3"; with no instance behind the event, the object name prints as <undefined>.
    VM_Error("%s went %d", "hp", -3);

    const std::string expected = kHashes +
                                 "FATAL ERROR in\naction number 1\nof  Step Event0\nfor object <undefined>:\n\n\n"
                                 "hp went -3\n" +
                                 kHashes + kDashes +
                                 "called from - vnx_Script_scrHurt (line 7)\n"
                                 "called from - vnx_Object_o_Step_0\n";
    EXPECT_EQ(LastErrorText(), expected);
    EXPECT_STREQ(Code_Error_LastText(), "hp went -3");
    // The whole framed report goes to the log exactly once, after the "ERROR!!! :: " prefix.
    EXPECT_EQ(log.Count("ERROR!!! :: " + expected), 1);
    // A fatal error sets the next room to ROOM_ABORTGAME and the exit code to 1.
    EXPECT_EQ(Run_PendingRoom, ROOM_ABORTGAME);
    EXPECT_EQ(Run_ExitCode, 1);
    EXPECT_TRUE(g_ErrorAborting);
    EXPECT_TRUE(g_ErrorOccurred);
    EXPECT_TRUE(g_VMErrorRaised);
}

TEST_F(ErrorRoad, HeaderFollowsTheCurrentEventKind) {
    struct Case {
        const char* name;
        SCurrentEvent event;
        bool fatal;
        std::string header;
    };
    // The header layout depends on the event kind: alarms name their alarm number, timelines print
    // "at time step" and the moment with no space, and room creation code drops the action line.
    // In these cases the shader header reads FATAL whatever the fatal flag, picks Fragment or
    // Vertex from the last event field, and prints an empty name when none is given.
    const Case cases[] = {
        {"object event, not fatal", {0, 2, 4, 1, -1, nullptr, false}, false,
         "ERROR in\naction number 2\nof Alarm Event for alarm 4\nfor object <undefined>:\n\n\nmsg"},
        {"timeline moment", {5, EVENT_TIMELINE, 30, 0, -1, nullptr, false}, true,
         "FATAL ERROR in\naction number 1\nat time step30\nof time line <undefined>:\n\n\nmsg"},
        {"room creation code", {0, EVENT_ROOMCREATION, 0, 0, 3, nullptr, false}, true,
         "FATAL FATAL ERROR in Room Creation Code for room <undefined>\n\n\nmsg\n"},
        {"fragment shader", {0, EVENT_SHADER, 0, 0, -1, "shWater", true}, false,
         "FATAL ERROR in Fragment Shader compilation\n\nShaderName: shWater\n\n\nmsg\n"},
        {"vertex shader", {0, EVENT_SHADER, 0, 0, -1, nullptr, false}, true,
         "FATAL ERROR in Vertex Shader compilation\n\nShaderName: \n\n\nmsg\n"},
    };
    for (const Case& c : cases) {
        // Resets before each case, because otherwise the second report of the frame would be built
        // but not shown, and LastErrorText would still hold the first case's text.
        ResetErrorRoad();
        Run_CurrentEvent = c.event;
        Code_Error_Report("msg", c.fatal);
        EXPECT_EQ(LastErrorText(), kHashes + c.header + "\n" + kHashes + kDashes) << c.name;
    }
}

// Only the first error reaches the log and the dialog, yet every error still replaces
// Code_Error_LastText, so "second" is readable even though it was never shown.
TEST_F(ErrorRoad, SecondErrorOfTheFrameIsBuiltButNotShown) {
    VM_Error("first");
    VM_Error("second");
    EXPECT_EQ(log.Count("ERROR!!! :: "), 1);
    EXPECT_NE(LastErrorText().find("first"), std::string::npos);
    EXPECT_EQ(LastErrorText().find("second"), std::string::npos);
    EXPECT_STREQ(Code_Error_LastText(), "second");
    EXPECT_EQ(Run_PendingRoom, ROOM_ABORTGAME);

    // The runner re-initialising shows errors again.
    Code_Error_Reset();
    VM_Error("third");
    EXPECT_EQ(log.Count("ERROR!!! :: "), 2);
}

TEST_F(ErrorRoad, WithDialogsOffANonFatalErrorLetsTheGameRunOn) {
    // With dialogs off, a non-fatal error is only logged and the game keeps its room. A second
    // non-fatal error is logged too, because nothing marked the first one as shown.
    g_ErrorDialogsOn = false;
    Code_Error_Report("soft", false);
    EXPECT_EQ(log.Count("ERROR!!! :: "), 1);
    EXPECT_EQ(log.Count("Vornic: "), 0);  // no dialog
    EXPECT_TRUE(g_ErrorOccurred);
    EXPECT_FALSE(g_ErrorAborting);
    EXPECT_EQ(Run_PendingRoom, ROOM_NONE);
    EXPECT_NE(LastErrorText().find("soft"), std::string::npos);

    // A second non-fatal error is shown as well.
    Code_Error_Report("again", false);
    EXPECT_EQ(log.Count("ERROR!!! :: "), 2);

    // All-errors-fatal turns it into an ending error.
    g_ErrorsAllFatal = true;
    Code_Error_Report("hard", false);
    EXPECT_TRUE(g_ErrorAborting);
    EXPECT_EQ(Run_PendingRoom, ROOM_ABORTGAME);
}

TEST_F(ErrorRoad, AShownNonFatalErrorEndsTheGameBecauseTheAlertCannotContinue) {
    // With dialogs on, as after a reset, the shown alert cannot continue, so even a non-fatal
    // error aborts; "Vornic: " is the prefix of the dialog's log line.
    Code_Error_Report("soft", false);
    EXPECT_EQ(log.Count("Vornic: "), 1);
    EXPECT_TRUE(g_ErrorAborting);
    EXPECT_EQ(Run_PendingRoom, ROOM_ABORTGAME);
}

TEST_F(ErrorRoad, HeadlessShowsNoDialogButStillLogs) {
    // Headless mode skips the dialog but still logs the report, and because no alert blocks the
    // game, a non-fatal error does not abort.
    g_ErrorHeadless = true;
    Code_Error_Report("quiet", false);
    EXPECT_EQ(log.Count("Vornic: "), 0);
    EXPECT_EQ(log.Count("ERROR!!! :: "), 1);
    EXPECT_FALSE(g_ErrorAborting);
}

TEST_F(ErrorRoad, SuppressedErrorsOnlyRaiseTheFlag) {
    // When errors are suppressed, only g_VMErrorRaised is set: nothing is logged, no last error or
    // text is kept, and the room is left alone.
    g_VMErrorsSuppressed = true;
    VM_Error("hidden %d", 1);
    EXPECT_TRUE(g_VMErrorRaised);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Code_Error_LastError(), nullptr);
    EXPECT_STREQ(Code_Error_LastText(), "");
    EXPECT_EQ(Run_PendingRoom, ROOM_NONE);
    EXPECT_FALSE(g_ErrorOccurred);
}

TEST_F(ErrorRoad, NullAndOverlongMessagesAreReportedCut) {
    const char* none = nullptr;
    // A message that is no text at all, on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
    VM_Error(none);
#pragma GCC diagnostic pop
    // A null message is treated as empty text, whether it comes through VM_Error or
    // Code_Error_Report; the report still opens with the framed header.
    EXPECT_STREQ(Code_Error_LastText(), "");
    Code_Error_Reset();
    Code_Error_Report(nullptr, true);
    EXPECT_STREQ(Code_Error_LastText(), "");
    EXPECT_EQ(LastErrorText().rfind(kHashes + "FATAL ERROR in\n", 0), 0u);

    Code_Error_Reset();
    const std::string huge(5000, 'x');
    VM_Error("%s", huge.c_str());
    // The kept message is cut to 1023 characters, so 5000 'x' leave 1023.
    EXPECT_EQ(std::string(Code_Error_LastText()), std::string(1023, 'x'));

    // The header is cut at 32767 characters; the report stays whole around it.
    Code_Error_Reset();
    const std::string giant(40000, 'y');
    Code_Error_Report(giant.c_str(), true);
    const std::string full = LastErrorText();
    const size_t headerStart = kHashes.size();
    // The header ends at the newline just before the closing hashes, so the header's length is the
    // distance from the first hash rule to that newline.
    const size_t headerEnd = full.find("\n" + kHashes, headerStart);
    ASSERT_NE(headerEnd, std::string::npos);
    EXPECT_EQ(headerEnd - headerStart, 32767u);
    // The trailing dashes show that the text after the cut header is still appended in full.
    EXPECT_EQ(full.substr(full.size() - kDashes.size()), kDashes);
}

TEST_F(ErrorRoad, DialogTextBreaksLinesWithCrLfAndWidensTabs) {
    struct Case {
        const char* text;
        const char* dialog;
    };
    // Every dialog text starts with a CRLF, 43 underscores and another CRLF.
    const std::string rule = "\r\n" + std::string(43, '_') + "\r\n";
    // These cases show "\r\n" and "\n\r" each becoming one CRLF, three bare newlines becoming two
    // CRLFs, a tab becoming seven spaces, and empty text giving only the rule.
    const Case cases[] = {
        {"one\r\ntwo", "one\r\ntwo"},
        {"one\n\rtwo", "one\r\ntwo"},
        {"a\n\n\nb", "a\r\n\r\nb"},
        {"a\tb", "a       b"},
        {"end\n", "end\r\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The second argument is stored as canContinue on the dialog form.
        EXPECT_TRUE(Code_Error_FormatText(c.text, true)) << c.text;
        ASSERT_NE(g_pErrorForm, nullptr);
        EXPECT_EQ(std::string(g_pErrorForm->text), rule + c.dialog) << c.text;
        EXPECT_TRUE(g_pErrorForm->canContinue);
    }

    // Tabs widen sevenfold: far more than twice the text.
    const std::string tabs(5000, '\t');
    Code_Error_FormatText(tabs.c_str(), false);
    // 5000 tabs times 7 spaces gives 35000 characters, so the buffer must grow well beyond twice
    // the input length.
    EXPECT_EQ(std::string(g_pErrorForm->text), rule + std::string(35000, ' '));
    EXPECT_FALSE(g_pErrorForm->canContinue);
}

TEST(VMTextStream, GrowsPastItsFirstCapacityAndCutsFormattedPieces) {
    VMTextStream stream;
    const std::string block(50000, 'a');
    for (int i = 0; i < 3; ++i) stream.Append(block.c_str());
    // Three 50000-character appends give 150000 in total, which only passes if the stream grows
    // its buffer and keeps the earlier text.
    EXPECT_EQ(stream.Length(), 150000);
    EXPECT_EQ(std::string(stream.Text()), block + block + block);

    VMTextStream formatted;
    const std::string piece(20000, 'b');
    formatted.Output("%s|%d", piece.c_str(), 5);
    // Each Output piece is cut at 16383 characters, so the "|5" that follows the 20000 'b' is lost
    // entirely.
    EXPECT_EQ(std::string(formatted.Text()), std::string(16383, 'b'));
    formatted.Output("[%d]", 42);
    // A later Output appends directly after the cut piece, at offset 16383.
    EXPECT_EQ(std::string(formatted.Text()).substr(16383), "[42]");
}

}  // namespace
