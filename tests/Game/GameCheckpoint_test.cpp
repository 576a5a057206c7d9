// The replay checkpoints the game writes: when they fall due, what a dump holds
// of the globals, and the line a runtime error leaves with its frame and room.
#include <fstream>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Devize/Vornic.h"
#include "GameCheckpoint.h"
#include "GameAccess.h"
#include "GameFixture.h"
#include "Room/Room_Main.h"

namespace {

namespace var = game::var;
using gametest::SetG;

// Reads a text file into its lines, with the newlines removed. A file that can't be opened gives
// an empty vector, because the first getline fails.
std::vector<std::string> Lines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Adds nothing to GameStart; the tests use its Start, Frames and End, and its m_folder holds the
// checkpoint file.
class GameCheckpoint : public GameStart {};

// Frames are numbered from the call that opens the checkpoints. A checkpoint is written at frame 1
// as the room's first frame, at each multiple of 600, and at the last frame. An error line goes in
// between.
TEST_F(GameCheckpoint, DueAtARoomsFirstFrameEvery600FramesAndTheLastWithErrorsBetween) {
    Start();
    // Three frames run before checkpointing opens, so frame 1 below falls in a room that is
    // already running.
    ASSERT_EQ(Frames(3), 3);
    const std::string file = (m_folder / "checkpoints.txt").string();
    // The second argument is the frame limit. Frame 1205 is passed below, so the run ends with the
    // limit's own checkpoint.
    ASSERT_TRUE(Game_CheckpointsOpen(file, 1205));
    const std::string room = Room_GetName(Room_CurrentIndex);
    // Frame 1 is due. Frames 2 and 599 fall between checkpoints and write nothing.
    for (int64_t frame : {int64_t(1), int64_t(2), int64_t(599)}) Game_CheckpointFrame(frame);
    // An error met in a frame, whether or not the game goes on.
    Code_Error_Report("the sky fell\nin two lines", false);
    // Frame 600 is due as a multiple of 600, and frame 1205 as the limit. Frames 601 and 1204 are
    // not due. The error reported before frame 600 is stamped with frame 600.
    for (int64_t frame : {int64_t(600), int64_t(601), int64_t(1204), int64_t(1205)}) Game_CheckpointFrame(frame);

    std::vector<std::string> heads, errors;
    const std::vector<std::string> lines = Lines(file);
    // A checkpoint starts with a line holding only "checkpoint", and its head is the next line.
    // The bound check skips a "checkpoint" on the file's last line.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "checkpoint" && i + 1 < lines.size()) heads.push_back(lines[i + 1]);
        // rfind from position 0 returns 0 only when the line starts with the prefix.
        if (lines[i].rfind("error ", 0) == 0) errors.push_back(lines[i]);
    }
    // These are exactly three heads, in file order, all in the one room the run stayed in.
    EXPECT_EQ(heads, (std::vector<std::string>{"frame 1 room " + room, "frame 600 room " + room, "frame 1205 room " + room}));
    ASSERT_EQ(errors.size(), 1u) << "one line, once";
    // The error line starts with the frame and room, then a colon and a space.
    EXPECT_EQ(errors[0].rfind("error frame 600 room " + room + ": ", 0), 0u) << errors[0];
    // The newline inside the message comes out as a space, so the error stays on one line.
    EXPECT_NE(errors[0].find("the sky fell in two lines"), std::string::npos) << errors[0];
}

// Each case ends the game early. The next frame is checkpointed even though it is neither due nor
// the limit.
TEST_F(GameCheckpoint, ARunTheGameEndsItselfEndsWithACheckpointOfTheFrameItEndedIn) {
    struct Case {
        const char* how;
        void (*end)();
        size_t errorLines;
    };
    // game_end leaves no error line; the fatal report leaves one, stamped with frame 3.
    const Case cases[] = {
        {"game_end", [] { CallBuiltinNamed("game_end", {}); }, 0},
        {"a fatal error", [] { Code_Error_Report("the floor gave way", true); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Start();
        ASSERT_EQ(Frames(3), 3);
        const std::string file = (m_folder / "checkpoints.txt").string();
        ASSERT_TRUE(Game_CheckpointsOpen(file, 5000));  // the frame limit the run never reaches
        for (int64_t frame : {int64_t(1), int64_t(2)}) Game_CheckpointFrame(frame);
        // Only the end is requested here; Frames(1) below is the frame in which it takes effect.
        c.end();
        ASSERT_EQ(Frames(1), 1);
        // After that frame the runner reports the game as stopped; this is the state in which
        // frame 3 gets a checkpoint.
        ASSERT_FALSE(Runner_GameRunning());
        // Frame 3 is not the room's first, not a multiple of 600 and not the limit of 5000. It is
        // written only because the game has ended.
        Game_CheckpointFrame(3);

        std::vector<std::string> heads;
        size_t errors = 0;
        const std::vector<std::string> lines = Lines(file);
        for (size_t i = 0; i < lines.size(); ++i) {
            // Only the "frame N" part of each head is compared, so the room named in the
            // checkpoints does not affect the check.
            if (lines[i] == "checkpoint" && i + 1 < lines.size()) heads.push_back(lines[i + 1].substr(0, lines[i + 1].find(" room")));
            if (lines[i].rfind("error frame 3 ", 0) == 0) ++errors;
        }
        EXPECT_EQ(heads, (std::vector<std::string>{"frame 1", "frame 3"}));
        EXPECT_EQ(errors, c.errorLines);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "end") << "the file ends with a whole checkpoint";
        // End runs once per case, because each case calls Start again.
        End();
    }
}

// Each upgrade flag gets its own count from 1 to 21, and currency and heartPiece get values of
// their own. The dump must show each value under its own name, in the order of the two arrays.
TEST_F(GameCheckpoint, TheDumpReadsTheGemsHeldAndEveryUpgradeFlagFromItsOwnGlobal) {
    Start();
    ASSERT_EQ(Frames(3), 3);
    // Each flag a different count, so a flag read from another's slot shows.
    const int32_t flags[] = {var::pugExplodingKnees, var::pugEngineer, var::pugGravsuit,     var::pugRip,      var::pugGemPowered,
                             var::pugChainReaction,  var::pugYouth,    var::pugCandle,       var::pugLeak,     var::pugDrone,
                             var::pugAttractor,      var::pugKnifefork, var::pugLasersight,  var::pugMember,   var::pugDecoy,
                             var::pugGemPop,         var::pugTime,     var::pugRocket,       var::pugSuperBtry, var::pugLessResist,
                             var::pugJet};
    const char* names[] = {"pugExplodingKnees", "pugEngineer", "pugGravsuit", "pugRip",     "pugGemPowered", "pugChainReaction",
                           "pugYouth",          "pugCandle",   "pugLeak",     "pugDrone",   "pugAttractor",  "pugKnifefork",
                           "pugLasersight",     "pugMember",   "pugDecoy",    "pugGemPop",  "pugTime",       "pugRocket",
                           "pugSuperBtry",      "pugLessResist", "pugJet"};
    // The loop bound is 21, the length of both flags and names; entry i of each array belongs
    // together.
    for (int i = 0; i < 21; ++i) SetG(flags[i], i + 1);
    SetG(var::currency, 950);
    SetG(var::heartPiece, 3);
    const std::string dump = Game_CheckpointDump(7);
    for (int i = 0; i < 21; ++i) {
        // A dump line is the name, a space and the value with six decimals, with a newline on each
        // side. For example, pugEngineer holds 2 and is written as "pugEngineer 2.000000".
        const std::string line = std::string("\n") + names[i] + " " + std::to_string(i + 1) + ".000000\n";
        EXPECT_NE(dump.find(line), std::string::npos) << names[i];
        // This finds the line by its name alone, so the order check below does not depend on the
        // value.
        const size_t at = dump.find(std::string("\n") + names[i] + " ");
        if (i > 0) { EXPECT_LT(dump.find(std::string("\n") + names[i - 1] + " "), at) << "the order the game clears them"; }
    }
    EXPECT_NE(dump.find("\ncurrency 950.000000\n"), std::string::npos);
    EXPECT_NE(dump.find("\nheartPiece 3.000000\n"), std::string::npos);
}

}  // namespace
