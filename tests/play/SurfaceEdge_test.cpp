// The surface's side, as a player finds it: walking left from the wake spot
// and jumping at the room's side never leaves the world; the player stands at
// the side on the ground and walks back.
#include <gtest/gtest.h>

#include <filesystem>

#include "PlayGame.h"

namespace {

TEST(SurfaceEdge, WalkingAndJumpingIntoTheSideKeepsThePlayerOnTheGround) {
    const std::filesystem::path folder = play::TestFolder("vn_edge_");
    const play::SPlay run = play::PlayGame(folder, {"--device", "phone", "--input", play::ScriptPath("edges.txt"), "--frames", "720"});
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    EXPECT_EQ(run.exitCode, 0);
    const auto& r = run.reports;
    ASSERT_EQ(r.count("awake"), 1u) << run.log;
    ASSERT_EQ(r.count("edge"), 1u) << run.log;
    ASSERT_EQ(r.count("back"), 1u) << run.log;
    EXPECT_EQ(r.at("edge").Text("room"), "rmMenu");
    EXPECT_GT(r.at("edge").Number("x"), 0);
    EXPECT_LT(r.at("edge").Number("x"), 40) << "it did reach the side";
    EXPECT_EQ(r.at("edge").Number("y"), 504) << "on the ground";
    EXPECT_EQ(r.at("back").Text("room"), "rmMenu");
    EXPECT_GT(r.at("back").Number("x"), r.at("edge").Number("x") + 10);
    EXPECT_EQ(r.at("back").Number("y"), 504);
}

}  // namespace
