// The profiler on the virtual clock, so every time it measures is exact: the
// call tree and its merged report, the report interval, the debugger's data.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "Debug/Profiler.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Devize_Header.h"
#include "Platform/Timing.h"

namespace {

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // From a profiler never started: a debugger test may have left it paused.
        g_Profiler.Shutdown();
        Timing_SetVirtual(true);
        dir = std::filesystem::temp_directory_path() / ("profiler_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "profile.txt").string();
    }
    void TearDown() override {
        g_Profiler.Shutdown();
        Timing_SetVirtual(false);
        std::filesystem::remove_all(dir);
    }
    // One section of the given length (µs), optionally with one nested section.
    static void Section(int32_t kind, int32_t id, int64_t us) {
        Profiler_Begin(kind, id);
        Timing_Advance(us);
        Profiler_End();
    }
    static std::string Read(const std::string& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path dir;
    std::string path;
};

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}
float F32(const std::vector<uint8_t>& b, size_t at) {
    float v;
    memcpy(&v, b.data() + at, 4);
    return v;
}

void Ignore(SValue&, CInstance*, CInstance*, int, SValue*) {}

}  // namespace

TEST_F(ProfilerTest, SectionUnderTwoParentsIsTwoNodesAndOneReportRow) {
    g_Profiler.Init(path.c_str(), 0);
    g_Profiler.StartFrame();
    ASSERT_TRUE(g_bProfile);
    g_Profiler.BeginStep();
    Profiler_Begin(PROFILE_RUNNER, ePS_HandleStep);
    Timing_Advance(100);
    Section(PROFILE_RUNNER, ePS_HandleAlarm, 50);
    Profiler_End();
    Profiler_Begin(PROFILE_RUNNER, ePS_DrawRoom);
    Section(PROFILE_RUNNER, ePS_HandleAlarm, 30);
    Section(PROFILE_RUNNER, ePS_HandleAlarm, 20);
    Profiler_End();
    g_Profiler.EndStep();
    Timing_Advance(800);
    g_Profiler.EndFrame();

    // root, DoAStep, HandleStep, HandleAlarm, DrawRoom, HandleAlarm
    const auto& nodes = g_Profiler.Nodes();
    ASSERT_EQ(nodes.size(), 6u);
    EXPECT_EQ(nodes[3].key, nodes[5].key);
    EXPECT_EQ(nodes[3].time, 50u);
    EXPECT_EQ(nodes[5].time, 50u);
    EXPECT_EQ(nodes[5].calls, 2u);
    EXPECT_EQ(nodes[2].time, 150u);  // a section's time includes its children
    EXPECT_EQ(nodes[1].firstChild, 2);
    EXPECT_EQ(nodes[2].nextSibling, 4);
    EXPECT_EQ(nodes[4].nextSibling, 0);

    g_Profiler.Dump();
    const std::string expected = g_Startup.gamePath + " (iOS)\n\n"
        "Frame Count:                   1\n"
        "Frame total ms:                1\n"
        "Average frame time(ms):        1.00\n"
        "Average step time(ms):         0.20\n"
        "\n"
        "CALL                                               MS/FRAME     MS/CALL      CALLS/FRAME\n"
        "[DoAStep]                                          0.200        0.200        1.000\n"
        "[HandleStep]                                       0.150        0.150        1.000\n"
        "[HandleAlarm]                                      0.100        0.033        3.000\n"
        "[DrawRoom]                                         0.050        0.050        1.000\n";
    EXPECT_EQ(Read(path), expected);
}

TEST_F(ProfilerTest, SectionNames) {
    Code_RegisterBuiltin("profiled_builtin", Ignore, 0);
    // Code sections carry the unit's code index, not its place in the code table.
    CCode unit(7, false);
    unit.m_pName = "vnx_Script_seven";
    int index = -1;
    ASSERT_TRUE(Function_Find("profiled_builtin", &index));
    struct Case {
        uint32_t key;
        std::string name;
    };
    const Case cases[] = {
        {uint32_t(index), "profiled_builtin"},
        {(6u << 28) | 12, "[DrawRoom]"},
        {(6u << 28) | 26, "[End_Frame]"},
        {(6u << 28) | 27, "<?>"},
        {(3u << 28) | 1, "<?>"},
        {(1u << 28) | 7, "vnx_Script_seven"},
        {(1u << 28) | 8, "<?>"},
        {(1u << 28) | 0x0FFFFFFF, "<?>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Profiler_SectionName(c.key), c.name) << c.key;
    EXPECT_STREQ(Profiler_PlatformName(3), "iOS");
    EXPECT_STREQ(Profiler_PlatformName(18), "Windows UWP");
    EXPECT_STREQ(Profiler_PlatformName(19), "?");
}

TEST_F(ProfilerTest, ReportIsRewrittenAtTheInterval) {
    g_Profiler.Init(path.c_str(), 10);
    int written = 0;
    for (int frame = 0; frame < 25; ++frame) {
        g_Profiler.StartFrame();
        Section(PROFILE_RUNNER, ePS_SoundTick, 1000000);
        g_Profiler.EndFrame();
        if (std::filesystem::exists(path)) {
            ++written;
            std::filesystem::remove(path);
        }
    }
    // First report after more than 10 s from the first frame's end (frame 11),
    // then again 11 frames later.
    EXPECT_EQ(written, 2);
}

TEST_F(ProfilerTest, ReportFileThatCannotBeOpenedKeepsProfiling) {
    g_Profiler.Init((dir / "missing" / "p.txt").string().c_str(), 0);
    g_Profiler.StartFrame();
    Section(PROFILE_RUNNER, ePS_SoundTick, 10);
    g_Profiler.EndFrame();
    g_Profiler.Dump();
    EXPECT_TRUE(g_bProfile);
    EXPECT_EQ(g_Profiler.Frames(), 1);
}

TEST_F(ProfilerTest, DebuggerDataAfterFramesAndZeroWhileOpen) {
    g_GameHeader.majorVersion = 1;
    g_Profiler.Init(nullptr, 0);
    EXPECT_FALSE(g_Profiler.IsActive());  // the debugger switches it on
    g_Profiler.StartFrame();
    EXPECT_FALSE(g_bProfile);
    g_Profiler.SetActive(true);
    g_Profiler.StartFrame();
    Section(PROFILE_CODE, 3, 40);
    std::vector<uint8_t> open;
    g_Profiler.WriteDebug(open);
    EXPECT_EQ(open, std::vector<uint8_t>(4, 0));
    Timing_Advance(60);
    g_Profiler.EndFrame();
    Timing_Advance(400);
    g_Profiler.StartFrame();  // 500 µs after the previous start
    Section(PROFILE_CODE, 3, 40);
    g_Profiler.EndFrame();

    std::vector<uint8_t> out;
    g_Profiler.WriteDebug(out);
    ASSERT_GE(out.size(), 20u + 2 * 20 + 4);
    EXPECT_EQ(U32(out, 0), 2u);
    EXPECT_FLOAT_EQ(F32(out, 4), 0.14f);
    EXPECT_FLOAT_EQ(F32(out, 12), 0.5f);
    EXPECT_EQ(U32(out, 16), 2u);
    // root, then the code section: key 100000 + 3, two calls, 80 µs
    EXPECT_EQ(U32(out, 20), 0u);
    EXPECT_EQ(int32_t(U32(out, 32)), 1);
    EXPECT_EQ(U32(out, 40), 100003u);
    EXPECT_EQ(U32(out, 44), 2u);
    EXPECT_EQ(U32(out, 48), 80u);
    EXPECT_EQ(int32_t(U32(out, 52)), -1);
    // Per-frame detail (major version 1): per frame its time, step time and
    // node count, then three words per node.
    ASSERT_EQ(U32(out, 60), 1u);
    ASSERT_EQ(out.size(), 64u + 2 * (3 + 2 * 3) * 4);
    EXPECT_EQ(U32(out, 64), 100u);
    EXPECT_EQ(U32(out, 72), 2u);
    EXPECT_EQ(U32(out, 64 + 4 * 6), 100003u);
    EXPECT_EQ(U32(out, 64 + 4 * 7), 40u);

    // Afterwards the tree is the root alone and nothing is left to send.
    EXPECT_EQ(g_Profiler.Nodes().size(), 1u);
    std::vector<uint8_t> again;
    g_Profiler.WriteDebug(again);
    EXPECT_EQ(again, std::vector<uint8_t>(4, 0));
}

TEST_F(ProfilerTest, NodeTableGrowsPast128) {
    g_Profiler.Init(path.c_str(), 0);
    g_Profiler.StartFrame();
    for (int i = 0; i < 300; ++i) Section(PROFILE_BUILTIN, i, 1);
    g_Profiler.EndFrame();
    ASSERT_EQ(g_Profiler.Nodes().size(), 301u);
    EXPECT_EQ(g_Profiler.Nodes()[300].key, 299u);
    EXPECT_EQ(g_Profiler.Nodes()[300].time, 1u);
}
