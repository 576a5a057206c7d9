// Input through the shell: events a back end hands to Shell_Run reach the
// game's steps; a key held across refreshes reads held in every one of them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Graphics/Graphics_AppSurface.h"
#include "ArchiveWriter.h"
#include "Code/Code_Load.h"
#include "Code/Code_Main.h"
#include "Code/Code_Value.h"
#include "Devize/Vornic.h"
#include "Function/Function_Interaction.h"
#include "IO/IO_Main.h"
#include "Run/Run_State.h"
#include "Shell.h"
#include "ShellEvent.h"
#include "headless/Shell_Headless.h"

namespace {

struct SSeenFrame {
    double key;
    bool left;
    int32_t mouseX;
};
std::vector<SSeenFrame> g_frames;

// The watcher's Step event: what the game sees in each frame; the game ends after 12.
void vnx_Object_objWatch_Step_0(CInstance*, CInstance*) {
    g_frames.push_back({keyboard_check_native(65), IO_MouseButtonIsDown(1, 0), IO_DeviceMouseX(0)});
    if (g_frames.size() == 12) {
        SValue code = SValue::Real(0);
        game_end_native(1, &code);
    }
}

const SScriptTableEntry kScripts[] = {{"vnx_Object_objWatch_Step_0", reinterpret_cast<CodeRoutine>(&vnx_Object_objWatch_Step_0)}};

void FillGame(SCompiledGameDesc& desc) {
    desc.scriptCount = 1;
    desc.scripts = kScripts;
}

// The headless back end with a scripted event queue: a key and a finger go
// down before the sixth game frame and up before the ninth.
struct SScripted {
    size_t frame;  // frames the game has seen
    SShellInputEvent event;
};
const SScripted kScript[] = {
    {5, ShellEvent(SShellInputEvent::KeyDown, 65)},
    {5, ShellEvent(SShellInputEvent::TouchDown, 0, 40, 50)},
    {8, ShellEvent(SShellInputEvent::KeyUp, 65)},
    {8, ShellEvent(SShellInputEvent::TouchUp, 0, 40, 50)},
};
size_t g_next = 0;

bool PollScripted(SShellInputEvent* event) {
    if (g_next >= std::size(kScript) || kScript[g_next].frame > g_frames.size()) return false;
    *event = kScript[g_next++].event;
    return true;
}


}  // namespace

TEST(ShellInput, KeysAndTouchesFromTheBackEndReachEveryStepTheyAreDownIn) {
    // No key, button or finger an earlier test left down.
    IO_Quit();
    g_frames.clear();
    g_next = 0;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vn_shellinput_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    vntools::ArchiveWriter w;
    vntools::HeaderDef header;
    header.roomOrder = {0};
    w.AddHeader(header);
    vntools::ObjectDef watcher;
    watcher.name = "objWatch";
    watcher.events = {{3, 0, {0}}};
    w.AddObject(watcher);
    vntools::RoomDef room;
    room.name = "rmWatch";
    room.speed = 60;
    room.instances = {{0, 0, 0, 100001}};
    vntools::RoomLayerDef layer;
    layer.name = "Instances";
    layer.id = 1;
    layer.instances = {100001};
    room.layers = {layer};
    w.AddRoom(room);
    const std::vector<uint8_t> bytes = w.Finish();
    const std::string game = (folder / "watch.ios").string();
    std::ofstream(game, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    SShell shell = Shell_Headless();
    shell.PollInput = PollScripted;
    Code_SetCompiledGame(FillGame);
    Runner_SetCommandLine(("-game \"" + game + "\"").c_str());
    SShellConfig config;
    config.bundleDirectory = folder.string() + "/";
    config.saveDirectory = config.bundleDirectory;
    const int code = Shell_Run(shell, config);
    Code_SetCompiledGame(nullptr);
    std::filesystem::remove_all(folder);

    EXPECT_EQ(code, 0);
    ASSERT_EQ(g_frames.size(), 12u);
    std::string keys, buttons;
    for (const SSeenFrame& f : g_frames) {
        keys += f.key ? 'k' : '.';
        buttons += f.left ? 'b' : '.';
    }
    // Three refreshes with the key and the finger down, none missing.
    EXPECT_NE(keys.find("kkk"), std::string::npos) << keys;
    EXPECT_EQ(keys.find("kkkk"), std::string::npos) << keys;
    EXPECT_EQ(keys.find("k.k"), std::string::npos) << keys;
    EXPECT_EQ(buttons, std::string(keys.size(), '.').replace(keys.find('k'), 3, "bbb")) << buttons;
    // The room (640 wide, no views) is stretched over the display: the finger's
    // display x maps to room x in that proportion.
    EXPECT_EQ(g_frames.back().mouseX, 40 * 640 / Runner_DisplayWidth());
}
