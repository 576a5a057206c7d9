// Every file the program replaces whole, written while the disk is full: the
// old file stays byte for byte, no temporary file is left beside it, and the
// console says which file failed and why.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "Base/IniFile.h"
#include "Buffer/Buffer_Manager.h"
#include "Code/Code_Load.h"
#include "Devize/Vornic.h"
#include "ErrorCapture.h"
#include "FullDisk.h"
#include "Function/Function_File.h"
#include "Function/Function_GifFrames.h"
#include "IO/IO_Main.h"
#include "Platform/Platform_IOS.h"
#include "Shell.h"
#include "Shell_GameService.h"
#include "headless/Shell_Headless.h"

namespace {

namespace fs = std::filesystem;

// Holds the disk-full state that WhileFull, the frame hook, RunShellSavingLastFrame and TearDown
// share; writes fail only while it is engaged, and reset() ends that.
std::optional<FullDisk> g_full;

// A file that cannot be opened reads as an empty string, so a removed old file fails the byte
// comparison instead of throwing.
std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names only, in a set, so order does not matter; comparing listings from before and after a write
// catches any temporary file left beside the target.
std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The disk is full only while the write runs; checks come after, so their
// output is never held back.
void WhileFull(const std::function<void()>& write) {
    g_full.emplace();
    // On failure ASSERT_TRUE returns from this function at once, skipping the write and the reset;
    // TearDown's reset then ends the full disk.
    ASSERT_TRUE(g_full->Set());
    write();
    g_full.reset();
}

// The last frame's picture: the shell runs a game of one room for two frames
// on a free disk and fills the disk only in the last one, before the picture
// is taken.
void vnx_GlobalScript_0(CInstance*, CInstance*) {}
const SScriptTableEntry kScripts[] = {{"vnx_GlobalScript_0", reinterpret_cast<CodeRoutine>(&vnx_GlobalScript_0)}};
void FillGame(SCompiledGameDesc& desc) {
    desc.scriptCount = 1;
    desc.scripts = kScripts;
}
// With config.frames at 2, frame 2 is the last one, so only the picture taken after it meets the
// full disk.
void FillOnSecondFrame(int64_t frame) {
    if (frame == 2) g_full.emplace();
}

void RunShellSavingLastFrame(const fs::path& folder, const fs::path& picture) {
    vntools::ArchiveWriter w;
    vntools::HeaderDef header;
    header.roomOrder = {0};
    w.AddHeader(header);
    w.AddCodeIndexList("GLOB", {0});
    vntools::RoomDef room;
    room.name = "rmOnly";
    w.AddRoom(room);
    const std::vector<uint8_t> bytes = w.Finish();
    const fs::path game = folder / "game.ios";
    std::ofstream(game, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    // Input state, compiled game and frame hook are set up before Shell_Run, and the hook and
    // compiled game are cleared afterwards so later tests run without them.
    IO_Quit();
    Code_SetCompiledGame(FillGame);
    Shell_SetFrameHook(FillOnSecondFrame);
    Runner_SetCommandLine(("-game \"" + game.string() + "\"").c_str());
    SShellConfig config;
    config.frames = 2;
    config.lastFramePng = picture.string();
    config.bundleDirectory = folder.string() + "/";
    config.saveDirectory = config.bundleDirectory;
    const int code = Shell_Run(Shell_Headless(), config);
    // False when the hook never saw frame 2, which leaves g_full empty.
    const bool filled = g_full && g_full->Set();
    g_full.reset();
    Shell_SetFrameHook(nullptr);
    Code_SetCompiledGame(nullptr);
    // A picture that cannot be written must not turn into a failing exit code.
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(filled) << "the disk was never full";
    // game.ios was written after the case took its listing, so it has to go for the before and
    // after listings to match.
    fs::remove(game);
}

class FullDiskWrites : public testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() /
                   ("vn_full_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run with the same process id and test name, so the
        // listings start from the case's own file alone.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        ResetErrorRoad();
        IOS_Reset();
        LocalGameService_Reset();
    }
    void TearDown() override {
        // Reset first, so the closing and resetting below write to a free disk.
        g_full.reset();
        IniFile_CloseCurrent();
        LocalGameService_Reset();
        IOS_Reset();
        // Undoes the directories that the save-file and device-identifier cases point at their
        // folders.
        Runner_SetDirectories("", "");
        ResetErrorRoad();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    fs::path m_folder;
};

}  // namespace

TEST_F(FullDiskWrites, EveryWholeFileWriterKeepsTheOldFileAndSaysWhy) {
    // The size limit and the SIGXFSZ handler are recorded here and compared at the end, so the
    // full disk must leave both as they were.
    struct rlimit limitBefore = {};
    getrlimit(RLIMIT_FSIZE, &limitBefore);
    struct sigaction signalBefore = {};
    sigaction(SIGXFSZ, nullptr, &signalBefore);
    const struct {
        const char* name;
        const char* file;
        std::string old;  // a file the writer replaces
        std::function<void(const fs::path& folder)> write;
    } cases[] = {
        {"the save file", "save.ini", "[stats]\r\ngems=\"950.000000\"\r\n",
         [](const fs::path& folder) {
             // The file is opened and changed from 950 to 951 on a free disk; only the close,
             // which writes the file, runs while the disk is full.
             Runner_SetDirectories(folder.c_str(), folder.c_str());
             ini_open_native("save.ini");
             ini_write_real_native("stats", "gems", 951);
             WhileFull([] { IniFile_CloseCurrent(); });
         }},
        {"the local game service's boards", "gameservice.dat", "local game service 1\norder\tlb\thigher\n",
         [](const fs::path& folder) {
             LocalGameService_SetStateFile((folder / "gameservice.dat").string());
             WhileFull([] { LocalGameService_SetBoardOrder("times", true); });
         }},
        {"the device identifier", "device-id.txt", "not an identifier\n",
         [](const fs::path& folder) {
             Runner_SetDirectories(folder.c_str(), folder.c_str());
             // This path names a file the test never creates.
             IOS_SetMachineIdPath((folder / "no-machine-id").c_str());
             char* id = nullptr;
             WhileFull([&] { id = IOS_GetDeviceIdentifier(); });
             // The run still has an identifier, just not a kept one.
             EXPECT_EQ(id ? strlen(id) : 0u, 40u);
             free(id);
         }},
        {"a GIF recording", "frames.gif", "GIF89a, an older recording",
         [](const fs::path& folder) {
             // One 4 x 3 frame of 12 opaque pixels, built before the disk fills, so only the save
             // can fail.
             const int32_t gif = Gif_OpenRecording(4, 3);
             ASSERT_GE(gif, 0);
             const std::vector<uint32_t> frame(12, 0xFF0000FFu);
             ASSERT_TRUE(Gif_AddPixels(gif, frame.data(), 4, 3, 3));
             bool saved = true;
             const std::string path = (folder / "frames.gif").string();
             WhileFull([&] { saved = Gif_SaveFile(gif, path.c_str()); });
             EXPECT_FALSE(saved);
         }},
        {"the last frame's picture", "last.png", "\x89PNG, an older picture",
         [](const fs::path& folder) { RunShellSavingLastFrame(folder, folder / "last.png"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder named after its file, so one case's files never show up in
        // another's listing.
        const fs::path folder = m_folder / c.file;
        fs::create_directories(folder);
        const fs::path file = folder / c.file;
        // The old content is written while the disk is still free.
        std::ofstream(file, std::ios::binary) << c.old;
        const std::set<std::string> before = Listing(folder);
        LogLines log;
        c.write(folder);
        EXPECT_EQ(Bytes(file), c.old);
        EXPECT_EQ(Listing(folder), before) << "a temporary file was left behind";
        // The expected line is the full path, a colon, then the text for EFBIG, the error a write
        // gets past the file size limit when SIGXFSZ does not end the process.
        const std::string said = file.string() + ": " + strerror(EFBIG);
        EXPECT_NE(log.All().find(said), std::string::npos) << "no line saying " << said << " in:\n" << log.All();
    }
    // The tests after this one write as usual.
    struct rlimit limitAfter = {};
    // Checked after every case, so the restored limit holds for the tests that follow.
    getrlimit(RLIMIT_FSIZE, &limitAfter);
    EXPECT_EQ(limitAfter.rlim_cur, limitBefore.rlim_cur);
    struct sigaction signalAfter = {};
    sigaction(SIGXFSZ, nullptr, &signalAfter);
    EXPECT_EQ(signalAfter.sa_handler, signalBefore.sa_handler);
}
