// Fuzz target: the game's own save file. Each input is laid as "save.ini" in a
// fresh save area and the game starts on it headless for a few frames, as the
// recorded runs start (on the phone, and on the desktop for odd sizes, where
// the window keys are read too), then ends. Whatever the file holds, the game
// starts, runs and ends without a sanitizer report.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../Game/GamePlaceholders.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Vornic.h"
#include "ErrorCapture.h"
#include "FuzzSupport.h"
#include "Function/Kalto_Functions.h"
#include "Platform/MemoryManager.h"

using namespace vnfuzz;

namespace {

std::string g_save;
std::string g_bundle = VN_GAME_BUNDLE;

std::string ReadText(const std::filesystem::path& path) {
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// A recorded run's final save, kept as "section key value" lines, back in the
// game's INI form.
std::string IniFromCanonical(const std::string& canonical) {
    std::istringstream lines(canonical);
    std::string ini, section;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string s, key, value;
        if (!(words >> s >> key)) continue;
        std::getline(words >> std::ws, value);
        if (s != section) ini += "[" + (section = s) + "]\r\n";
        ini += key + "=\"" + value + "\"\r\n";
    }
    return ini;
}

// Every key the start-up reads, all holding the same text.
std::string EveryKey(const std::string& value) {
    std::string ini = "[stats]\r\n";
    for (const char* key : {"gems", "style", "jp", "shader", "nobgm", "hardUnlocked", "recordFurthestReached", "recordRunGem",
                            "recordMaxCombo", "recordFastestGame", "recordFastestGameHard"})
        ini += std::string(key) + "=\"" + value + "\"\r\n";
    ini += "[option]\r\n";
    for (const char* key : {"masterGain", "globalLanguage", "lowSpec", "tabletButtonAdjustx", "hardMode", "showtimer", "touchShow",
                            "fullscreenreset", "disp4x3", "pcDispScale", "pcbgNum", "fullscreenSet", "taterotation", "vsync"})
        ini += std::string(key) + "=\"" + value + "\"\r\n";
    return ini;
}

std::vector<Bytes> Seeds() {
    std::vector<Bytes> seeds;
    const std::filesystem::path replay = VN_REPLAY_DIR;
    for (const auto& entry : std::filesystem::directory_iterator(replay))
        if (entry.path().extension() == ".ini") seeds.push_back(FromText(ReadText(entry.path())));
    for (const auto& entry : std::filesystem::directory_iterator(replay / "expected"))
        if (entry.path().extension() == ".save") seeds.push_back(FromText(IniFromCanonical(ReadText(entry.path()))));
    // The damage the start-up must stand: numbers the game cannot count with,
    // no number at all, a language cut short, a window far too large.
    for (const char* value : {"nan", "inf", "-1e999", "", "twelve"}) {
        seeds.push_back(FromText(EveryKey(value)));
        seeds.push_back(FromText(EveryKey(value) + "x"));  // the same on the desktop (odd size)
    }
    seeds.push_back(FromText("[option]\r\nglobalLanguage=\"englis"));
    seeds.push_back(FromText("[option]\r\npcDispScale=\"100.000000\"\r\ntaterotation=\"7.000000\"\r\nfullscreenreset=\"-1\"\r\n"));
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    if (WriteSeedsIfAsked(Seeds())) exit(0);
    g_save = ScratchFolder("gamesave").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path folder = ScratchFolder("gamesave");
    WriteFile(folder / "save.ini", data, size);
    ResetErrorRoad();
    g_Startup = SStartupState{};
    g_RunnerOptions = SRunnerOptions{};
    g_KaltoOsType = (size & 1) ? 0 : 3;  // the desktop reads the window keys as well
    Runner_SetDirectories(g_bundle.c_str(), folder.c_str());
    Code_SetCompiledGame(gamefixture::FillGame);
    Runner_SetCommandLine("-game \"games/game.ios\"");
    InitRunner();
    for (int frame = 0; frame < 3 && Runner_GameRunning(); ++frame) Runner_Tick();
    Runner_EndAndReset();
    Runner_ClearFirstRun();
    Runner_ForgetGameDirectories();
    Code_SetCompiledGame(nullptr);
    g_KaltoOsType = 3;
    return 0;
}
