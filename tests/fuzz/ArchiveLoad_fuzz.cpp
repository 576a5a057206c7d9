// Fuzz target: the game archive as the compiled game hands it over in memory,
// through the whole start (chunk pass, preparation, first frames) and the game
// end. Any archive starts or fails cleanly, and the end leaves the process
// ready for the next one.
#include "../Devize/StartupFixture.h"
#include "FuzzSupport.h"
#include "Platform/MemoryManager.h"

using namespace vnfuzz;

namespace {

std::string g_folder;

// The small game with sprites, a background, a path, code variables and a
// room of instances, so mutations reach every store.
vntools::ArchiveWriter RicherGame() {
    vntools::ArchiveWriter w = SmallCompiledGame();
    const int page = w.AddTexturePage(STexturePageEntry{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0});
    vntools::SpriteDef sprite;
    sprite.name = "sprPlayer";
    sprite.frames = {page};
    w.AddSprite(sprite);
    vntools::BackgroundDef background;
    background.name = "bgSky";
    w.AddBackground(background);
    vntools::PathDef path;
    path.name = "pathLoop";
    path.points = {{0, 0, 100}, {32, 16, 100}};
    w.AddPath(path);
    return w;
}

// A smooth closed path of four far-apart points at a precision far beyond
// any a script can set: its curves are divided no deeper than the usual most.
vntools::ArchiveWriter DeepPathGame() {
    vntools::ArchiveWriter w = SmallCompiledGame();
    vntools::PathDef path;
    path.name = "pathDeep";
    path.kind = 1;
    path.closed = true;
    path.precision = 10500;
    path.points = {{0, 0, 100}, {1000000, 0, 100}, {1000000, 1000000, 100}, {0, 1000000, 100}};
    w.AddPath(path);
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    vntools::ArchiveWriter small = SmallCompiledGame();
    vntools::ArchiveWriter richer = RicherGame();
    // Game speeds the frame timer cannot count as they stand.
    vntools::ArchiveWriter tinySpeed = SmallCompiledGame(vntools::ArchiveOptions{true}, 1e-320);
    vntools::ArchiveWriter hugeSpeed = SmallCompiledGame(vntools::ArchiveOptions{true}, 1e300);
    vntools::ArchiveWriter deepPath = DeepPathGame();
    if (WriteSeedsIfAsked({small.Finish(), richer.Finish(), tinySpeed.Finish(), hugeSpeed.Finish(), deepPath.Finish()})) exit(0);
    g_folder = ScratchFolder("archive").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;  // no archive handed over: the start reads the game file instead
    ResetErrorRoad();
    g_game = SGameRecord{};
    g_Startup = SStartupState{};
    g_RunnerOptions = SRunnerOptions{};
    g_embeddedArchive.assign(data, data + size);
    g_gameVariableCount = 2;
    g_globalScriptEndsWith = -1;
    for (SCompiledVariable& v : g_gameVariables) v.id = (&v - g_gameVariables) < 3 ? int32_t(&v - g_gameVariables) : -1;
    for (SCompiledFunctionRef& f : g_gameFunctions) f.index = 0;
    Runner_SetDirectories(g_folder.c_str(), g_folder.c_str());
    Code_SetCompiledGame(FillTestGame);
    Runner_SetCommandLine("");
    InitRunner();
    for (int frame = 0; frame < 3 && Runner_GameRunning(); ++frame) Runner_Tick();
    Runner_EndAndReset();
    Runner_ClearFirstRun();
    Code_SetCompiledGame(nullptr);
    return 0;
}
