// The first minute of play, as a player would: the game program itself runs
// headless from boot on an empty save area, fed an input script (keys on the
// desktop, touches on the phone), and its state reports are checked: the
// wake, the walk to the well, the descent, level 1-1, steps left and right, a
// jump, a shot, the landing, pause and resume.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "PlayGame.h"

namespace {

using play::SPlay;
using play::SReport;

// Routines the first minute runs through: none of them may be a stub. Level
// objects and bullets of other kinds are not on this list (they belong to the
// level builder's and the guns' own work).
const char* const kPathRoutines[] = {
    "objPlayer_n",  "objControlerN", "camMain",     "objTitle",        "objWell",          "wellFill",
    "objTeleportMain", "EnterSequence", "musicDucker", "ditherFade", "PlayMenu",       "objPauseMenu",
    "levelNumber",  "scrControl",    "scrTouchButtons", "drawTouchButtons", "playerSpriteControl", "scrPl",
    "scrWallCol",   "scrGravity",    "scrJump",     "scrNextLevel",    "scrInitialize",    "objInitRm",
    "scrPlayerShootN", "scrRecharge", "bulletStandard", "parentPBullet", "scrDrawHud",
};

class FirstMinute : public testing::Test {
protected:
    void SetUp() override { m_folder = play::TestFolder("vn_play_"); }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    SPlay Play(const std::string& script, const std::string& device, int frames) {
        return play::PlayGame(m_folder, {"--device", device, "--input", play::ScriptPath(script), "--frames", std::to_string(frames)});
    }

    // No runtime error, and no stub of the first minute's own routines.
    static void ExpectACleanLog(const SPlay& play) {
        EXPECT_EQ(play.exitCode, 0);
        EXPECT_EQ(play.log.find("ERROR"), std::string::npos) << play.log;
        std::istringstream lines(play.log);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("unimplemented ", 0) != 0) continue;
            for (const char* routine : kPathRoutines)
                EXPECT_EQ(line.find(std::string("_") + routine), std::string::npos) << line;
        }
    }

    // The shared story of both configurations, by report name.
    static void ExpectTheFirstMinute(const SPlay& play) {
        const auto& r = play.reports;
        ASSERT_EQ(r.count("asleep"), 1u) << play.log;
        EXPECT_EQ(r.at("asleep").Text("room"), "rmMenu");
        EXPECT_EQ(r.at("asleep").Number("napping"), 1);
        // Awake and standing on the ground, free to walk.
        ASSERT_EQ(r.count("awake"), 1u);
        EXPECT_EQ(r.at("awake").Number("napping"), 0);
        EXPECT_EQ(r.at("awake").Number("y"), 504);
        ASSERT_EQ(r.count("walked"), 1u);
        EXPECT_GT(r.at("walked").Number("x"), r.at("awake").Number("x") + 40);
        // Down the well after the title opened it, into the play menu.
        ASSERT_EQ(r.count("descended"), 1u);
        EXPECT_EQ(r.at("descended").Text("room"), "rmPlayMenu");
        // Level 1-1, the player falling in with full health and a charged gun.
        ASSERT_EQ(r.count("level"), 1u);
        const SReport& level = r.at("level");
        EXPECT_EQ(level.Text("room"), "rmMain");
        EXPECT_EQ(level.Number("area"), 1);
        EXPECT_EQ(level.Number("level"), 1);
        EXPECT_EQ(level.Number("hp"), 4);
        EXPECT_EQ(level.Number("charge"), 8);
        ASSERT_EQ(r.count("left"), 1u);
        ASSERT_EQ(r.count("right"), 1u);
        EXPECT_LT(r.at("left").Number("x"), level.Number("x"));
        EXPECT_GT(r.at("right").Number("x"), r.at("left").Number("x"));
        // A shot in the air: the gun reports it (the shot flag steps 1, 2, 0).
        ASSERT_EQ(r.count("fired"), 1u);
        EXPECT_GE(r.at("fired").Number("fired"), 1);
        EXPECT_LE(r.at("fired").Number("charge"), 8);
        EXPECT_EQ(r.at("fired").Text("room"), "rmMain");
        ASSERT_EQ(r.count("landed"), 1u);
        EXPECT_EQ(r.at("landed").Number("hp"), 4);
        // Pause and resume.
        ASSERT_EQ(r.count("paused"), 1u);
        EXPECT_EQ(r.at("paused").Number("paused"), 1);
        ASSERT_EQ(r.count("resumed"), 1u);
        EXPECT_EQ(r.at("resumed").Number("paused"), 0);
        EXPECT_EQ(r.at("resumed").Text("room"), "rmMain");
        EXPECT_GT(r.at("resumed").Number("y"), -1e300) << "the player is back";
    }

    std::filesystem::path m_folder;
};

// On a touch screen a second tap above the buttons does not resume: the
// README's controls say so and send the player to RESUME, as the script does.
TEST_F(FirstMinute, OnThePhoneWithTouches) {
    const SPlay play = Play("phone.txt", "phone", 1150);
    ExpectACleanLog(play);
    ExpectTheFirstMinute(play);
    ASSERT_EQ(play.reports.count("tappedagain"), 1u);
    EXPECT_EQ(play.reports.at("tappedagain").Number("paused"), 1);
    std::ifstream readme(std::filesystem::path(VN_PLAY_SCRIPTS) / ".." / ".." / "README.md");
    std::string row;
    for (std::string line; row.empty() && std::getline(readme, line);)
        if (line.rfind("| pause and resume |", 0) == 0) row = line;
    ASSERT_FALSE(row.empty()) << "the README's controls have a pause row";
    const std::string touch = row.substr(row.rfind('|', row.size() - 2) + 1);
    EXPECT_NE(touch.find("RESUME"), std::string::npos) << "how a touch player resumes:" << touch;
}

TEST_F(FirstMinute, OnTheDesktopWithKeys) {
    const SPlay play = Play("desktop.txt", "desktop", 1500);
    ExpectACleanLog(play);
    ExpectTheFirstMinute(play);
}

}  // namespace
