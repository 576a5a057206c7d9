// A file written a piece at a time while the disk fills up and then has room
// again: it keeps the pieces it got whole before the failure, no part of the
// failed one and nothing after it; the failure is said once with the path and
// the reason, and the program's output is known to have failed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Base/OutputFile.h"
#include "ErrorCapture.h"
#include "FullDisk.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

class OutputFileTest : public testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() / ("vn_output_" + std::to_string(getpid()));
        fs::create_directories(m_folder);
        OutputFile_ResetFailures();
    }
    void TearDown() override {
        OutputFile_ResetFailures();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    fs::path m_folder;
};

TEST_F(OutputFileTest, AFailedWriteIsSaidOnceAndNothingLandsAfterTheGap) {
    const struct {
        const char* name;
        bool unbuffered;
    } cases[] = {{"buffered", false}, {"unbuffered", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputFile_ResetFailures();
        const std::string path = (m_folder / c.name).string();
        LogLines log;
        COutputFile file("checkpoints");
        ASSERT_TRUE(file.Open(path, "w", c.unbuffered));
        EXPECT_TRUE(file.Write("first\n"));
        EXPECT_TRUE(file.Flush());
        bool wrote = true;
        {
            FullDisk full(8);  // two bytes more than the file holds
            ASSERT_TRUE(full.Set());
            wrote = file.Write("second\n") && file.Flush();
        }
        EXPECT_FALSE(wrote);
        EXPECT_TRUE(file.Failed());
        // Room again: the file takes nothing more, so it never holds a later
        // piece after a missing one.
        EXPECT_FALSE(file.Write("third\n"));
        EXPECT_FALSE(file.Print("%s\n", "fourth"));
        EXPECT_FALSE(file.Flush());
        EXPECT_FALSE(file.Close());
        // Whole pieces only: not the two bytes of the second that found room.
        EXPECT_EQ(Bytes(path), "first\n");
        const std::string said = "checkpoints: could not write " + path + ": " + strerror(EFBIG);
        EXPECT_EQ(log.Count(said), 1) << log.All();
        EXPECT_EQ(log.Count("checkpoints:"), 1) << log.All();
        EXPECT_TRUE(OutputFile_AnyFailed());
    }
}

// A file that cannot be made is said too; one written whole is not a failure.
TEST_F(OutputFileTest, AFileThatCannotBeOpenedIsSaidAndCounts) {
    const std::string path = (m_folder / "no folder" / "cp.txt").string();
    {
        LogLines log;
        COutputFile file("checkpoints");
        EXPECT_FALSE(file.Open(path, "w"));
        EXPECT_FALSE(file.Write("x"));
        EXPECT_EQ(log.Count("checkpoints: could not write " + path + ": " + strerror(ENOENT)), 1) << log.All();
        EXPECT_TRUE(OutputFile_AnyFailed());
    }
    OutputFile_ResetFailures();
    COutputFile file("checkpoints");
    ASSERT_TRUE(file.Open((m_folder / "cp.txt").string(), "w"));
    EXPECT_TRUE(file.Print("frame %d\n", 600));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(Bytes(m_folder / "cp.txt"), "frame 600\n");
    EXPECT_FALSE(OutputFile_AnyFailed());
}
