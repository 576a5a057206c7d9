// The runner's start-up, frame entry, shutdown and next run.
#include "Devize/Vornic.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Animation/Animation_SpriteData.h"
#include "Debug/Debug_Link.h"
#include "Debug/Profiler.h"
#include "Background/Background_Main.h"
#include "Buffer/Buffer_Manager.h"
#include "IO/iPad/LoadSave.h"
#include "Function/Function_Action.h"
#include "Function/Function_Interaction.h"
#include "Function/Function_Layer.h"
#include "Function/Function_Resource.h"
#include "IO/Gamepad_Mapping.h"
#include "IO/IO_Gesture.h"
#include "IO/IO_Main.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Load.h"
#include "Code/Code_Main.h"
#include "Code/Code_ScriptObject.h"
#include "Code/Code_VM.h"
#include "Devize/Devize_Archive.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Devize_Header.h"
#include "Devize/Devize_Load.h"
#include "Platform/Platform_Push.h"
#include "Function/Function_Camera.h"
#include "Function/Function_Sound.h"
#include "Function/Kalto_Functions.h"
#include "Motion/Motion_Grid.h"
#include "Particle/Particle_Draw.h"
#include "Particle/Particle_Functions.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Joint.h"
#include "Function/Function_File.h"
#include "Function/Function_Graphics.h"
#include "Function/Function_Physics.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Shader.h"
#include "Graphics/Graphics_VertexBuffer.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_Text.h"
#include "Function/Function_Data_Structures.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsGrid.h"
#include "Devize/Devize_Splash.h"
#include "Function/Function_Game.h"
#include "Function/Function_Math.h"
#include "Function/Function_Misc.h"
#include "Networking/Network_Functions.h"
#include "Extension/Extension_Main.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Model.h"
#include "Graphics/Graphics_TPE.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureGroups.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Language/Language_Manager.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Option/Option_Main.h"
#include "Path/Path_Main.h"
#include "Sound/Audio_Group.h"
#include "Sound/Audio_Main.h"
#include "Sound/Sound_Main.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_IOS.h"
#include "Platform/Timing.h"
#include "Room/Room_Main.h"
#include "Run/Run_HighScore.h"
#include "Run/Run_Score.h"
#include "Run/Run_Frame.h"
#include "Run/Run_State.h"
#include "Run/Run_Passes.h"
#include "Run/Run_Switch.h"
#include "Script/Script_Main.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_Digest.h"
#include "Javascript/JS_Environment.h"
#include "TimeLine/TimeLine_Main.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

namespace {

// Nonzero while Runner_Tick is inside Run_Frame, so a tick entered from within a frame does not
// run another.
int32_t s_tickDepth = 0;
// Set with its code by Runner_RequestExit and cleared by each InitRunner; the shell polls both
// through Runner_ExitRequested.
bool s_exitRequested = false;
int s_exitCode = 0;
// True when Runner_EndAndReset built a command line for the next run; InitRunner reads it once and
// clears it.
bool s_nextRunPending = false;
// Last value given to vnx_release_mode_native, returned by Runner_ReleaseMode.
bool s_releaseMode = false;
// The shell's command line; when empty, InitRunner builds a default -game line.
std::string s_shellCommandLine;
std::string s_shellBundle, s_shellSave;  // as the shell gave them
std::string s_gameDirectory;             // a launched game's folder, "" otherwise
// The size last passed to Runner_SetDisplaySize, 0 before any call.
int s_displayWidth = 0, s_displayHeight = 0;

// Null or "" gives ""; otherwise the text ends in one slash: "a/b" becomes "a/b/", "a/b/" stays.
std::string WithSlash(const char* directory) {
    std::string d = directory ? directory : "";
    if (!d.empty() && d.back() != '/') d += '/';
    return d;
}

// Save directory first, then bundle; while a launched game's folder is set, both are that folder.
void ApplyDirectories() { LoadSave_SetDirectories(GetSaveDirectory(), GetBundleDirectory()); }

// The chunk readers and steps of the chunk pass that exist in this runner.
void InstallArchiveServices() {
    // Each field names the function the chunk pass calls for that step; Sound_InitStore is filled
    // with Sound_Free, and the camera reset is wrapped in a lambda because it is a member call on
    // g_CameraManager.
    SArchiveServices& s = g_ArchiveServices;
    s.Script_Init = Script_Init;
    s.TimeLine_Init = TimeLine_Init;
    s.Object_Init = Object_Init;
    s.Room_Init = Room_Init;
    s.Sound_InitStore = Sound_Free;
    s.Audio_Load = Audio_Load;
    s.AudioGroup_Load = AudioGroup_Load;
    s.Audio_WAVs = Audio_WAVs;
    s.Sound_Init = Sound_Init;
    s.Wave_Init = Wave_Init;
    s.CameraManager_Reset = [] { g_CameraManager.Reset(); };
    s.Room_ResetLayers = Room_ResetLayers;
    s.PrepareGlobals = Code_PrepareGlobals;
    s.ResolveSlots = Code_ResolveSlots;
    s.Extension_Load = Extension_Load;
    s.Script_Load = Script_Load;
    s.Shader_Load = Shader_LoadChunk;
    s.EmbeddedImages_Load = EmbeddedImages_Load;
    s.ParticleShapes_FindEmbedded = ParticleShapes_FindEmbedded;
    s.TextureGroups_Load = TextureGroups_Load;
    s.TextureGroups_RemapPages = TextureGroups_RemapPages;
    s.TimeLine_Load = TimeLine_Load;
    s.Object_Load = Object_Load;
    s.Room_Load = Room_Load;
    s.Room_SetLastInstanceId = Room_SetLastInstanceId;
    s.Room_SetLastTileId = Room_SetLastTileId;
    s.Room_SetOrder = Runner_SetRoomOrder;
    s.Code_LoadChunk = Code_LoadChunk;
    s.Code_LoadFunctions = Code_LoadFunctions;
    s.JS_InitEnvironment = JS_InitEnvironment;
    s.BuildObjectModelGlobals = JS_InitResourceObject;
    // The option handler for error dialogs only ever switches them on.
    g_OptionTargets.EnableErrorDialogs = [] { g_ErrorDialogsOn = true; };
}

void Log(const char* text) { g_pSilentConsole->Output("%s", text); }

}  // namespace

void Runner_SetRoomOrder(const SGameHeader& header) {
    // The header's list is not aligned inside the archive.
    std::vector<uint32_t> order(header.roomOrderCount);
    // Copying into the vector gives Room_SetOrder aligned u32 values; a null list or a count of 0
    // passes an empty order.
    if (header.roomOrder && !order.empty()) memcpy(order.data(), header.roomOrder, order.size() * 4);
    Room_SetOrder(order.data(), uint32_t(order.size()));
}

// ---- shell interface ---------------------------------------------------------------------

void Runner_SetDirectories(const char* bundle, const char* save) {
    s_shellBundle = WithSlash(bundle);
    s_shellSave = WithSlash(save);
    ApplyDirectories();
}

// A launched game's folder replaces both shell directories until Runner_ForgetGameDirectories
// clears it.
const char* GetBundleDirectory() { return s_gameDirectory.empty() ? s_shellBundle.c_str() : s_gameDirectory.c_str(); }
const char* GetSaveDirectory() { return s_gameDirectory.empty() ? s_shellSave.c_str() : s_gameDirectory.c_str(); }

void Runner_UseGameDirectories(const char* gamePath) {
    std::string path = gamePath ? gamePath : "";
    const size_t slash = path.rfind('/');
    // Keeps everything up to the last slash: "/g/a/game.ios" gives "/g/a/"; a path with no slash
    // gives "", which falls back to the shell directories.
    s_gameDirectory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    ApplyDirectories();
}

void Runner_ForgetGameDirectories() {
    s_gameDirectory.clear();
    ApplyDirectories();
}

void Runner_SetCommandLine(const char* commandLine) { s_shellCommandLine = commandLine ? commandLine : ""; }

void Runner_SetDisplaySize(int width, int height) {
    s_displayWidth = width;
    s_displayHeight = height;
    // Kept here as well as passed to the graphics device, for Runner_DisplayWidth and
    // Runner_DisplayHeight.
    GR_SetDisplaySize(width, height);
}
int Runner_DisplayWidth() { return s_displayWidth; }
int Runner_DisplayHeight() { return s_displayHeight; }

bool Runner_GameRunning() { return Run_GameRunning; }

void Runner_RequestExit(int code) {
    s_exitRequested = true;
    s_exitCode = code;
}

bool Runner_ExitRequested(int* code) {
    if (code) *code = s_exitCode;
    return s_exitRequested;
}

// Ends the run with code 1; the shell is asked to exit too unless another game launched this one
// or the run is headless.
void Runner_StartFailed() {
    Run_ExitCode = 1;
    game_end_native(0, nullptr);
    Run_GameRunning = false;
    if (!g_Startup.launchedGame && !g_RunnerOptions.headless) Runner_RequestExit(1);
}

bool Runner_NextRunPending() { return s_nextRunPending; }
void Runner_ClearFirstRun() { g_Startup.firstRun = false; }

uint8_t* Runner_ReadBundleFile(const char* name, size_t* size) { return LoadSave_ReadBundleFile(name, size); }
uint8_t* Runner_ReadFile(const char* path, size_t* size) { return LoadSave_ReadFile(path, size); }

// Pauses game sounds and the legacy player; suspend also suspends the audio device.
void AudioPauseAll(bool suspend) {
    Audio_PauseAll();
    Audio_SuspendLegacy();
    if (suspend) Audio_Suspend();
}

// Calls Audio_Resume whether or not the pause suspended the device, then resumes game sounds and
// the legacy player.
void AudioResumeAll() {
    Audio_Resume();
    Audio_ResumeAll();
    Audio_ResumeLegacy();
}

// Both return their argument unchanged on this platform.
int ProcessMessages(int value) { return value; }
int ReportErrorToPlatform(int value) { return value; }

// Allocation failures reported by MemoryManager are raised as VM errors with the given text, or ""
// for null.
void Runner_MemoryFailHandler(const char* text, int) { VM_Error("%s", text ? text : ""); }

// Release mode selects the grid accessors, and the fast vertex functions are registered only
// outside release.
void vnx_release_mode_native(bool release) {
    s_releaseMode = release;
    DsGrid_SelectAccessors(release);
    Vertex_RegisterFastFunctions(!release);
}
bool Runner_ReleaseMode() { return s_releaseMode; }

// ---- start ---------------------------------------------------------------------------------

void InitRunner() {
    g_pDebugConsole->Output(
        "\n***************************************\n*     Kalto Games iPad Devize V0.1      *\n***************************************\t \n");
    // Each start clears an exit request left by the previous run.
    s_exitRequested = false;
    s_exitCode = 0;
    // Only a restart or a launch runs the line the end built; any other start
    // (the shell starting again after the game ended) takes the shell's line,
    // so its archive, and the folder working_directory follows, are its own.
    const bool restartLineBuilt = s_nextRunPending;
    s_nextRunPending = false;
    // With the default line, a bundle directory of "/app/" gives -game "/app/games/game.ios".
    if (g_Startup.firstRun || !restartLineBuilt)
        g_Startup.commandLine = !s_shellCommandLine.empty() ? s_shellCommandLine
                                                            : "-game \"" + std::string(GetBundleDirectory()) + "games/game.ios\"";
    g_pDebugConsole->Output("CommandLine: %s\n", g_Startup.commandLine.c_str());
    MemoryManager::Init();
    g_pDebugConsole->Output("MemoryManager allocated: %d\n", int(MemoryManager::TotalBytes()));
    ParseCommandLine(g_Startup.commandLine.c_str());
    // Runner_InitSubsystems always returns true, so StartRunner runs after every InitRunner.
    if (Runner_InitSubsystems()) StartRunner();
}

bool Runner_InitSubsystems() {
    // Installed first, so allocation failures from every later step go to
    // Runner_MemoryFailHandler.
    MemoryManager::SetFailureHandler(Runner_MemoryFailHandler);
    size_t tableSize = 0;
    const uint8_t* table = EmbeddedImage_BuiltinTable(&tableSize);
    // The built-in images are indexed before any subsystem can load one.
    EmbeddedImage_Init(table, tableSize);
    Timing_Init();
    CRC32_InitTable();
    ProcessMessages(0);  // the platform's initialisation hook
    FileName_Init();
    GR_InitCircleTable();
    Code_Constant_RegisterBuiltins();
    GR_Text_ResetState();
    Particles_Init();
    Run_InitGameState();
    SoundSystem_Init();
    Variable_BuiltIn_Init();
    Path_Init();
    HighScore_Init();
    Run_StateInit();
    RegisterCameraFunctions();
    // The chunk readers are installed before StartRunner loads the archive.
    InstallArchiveServices();
    ProcessMessages(0);
    return true;
}

void StartRunner() {
    Log("Create Error Form\n");
    Code_Error_CreateForm();
    g_pSilentConsole->Output(
        "\n***************************************\n*     Kalto Games Devize v%d.%d(%d)[r%d]    *\n***************************************\t \n",
        1, 0, 378, 32908);
    RuntimeLock_Init();
    // A missing game has been reported and the game ended: nothing else starts.
    if (RunnerLoadGame() != 0) return;

    Log("Get Resolution\n");
    size_t size = 0;
    uint8_t* archive = RunnerLoadGame_Archive(&size);
    // A failed load ends the game with code 1 before any window exists.
    if (!Code_Load(archive, size)) {
        g_pDebugConsole->Output("Failed to load the game\n");
        Runner_StartFailed();
        return;
    }
    Log("Create Window\n");
    // The window size comes from the game header, so the window is created only after Code_Load.
    Graphics_CreateWindow(int(g_GameHeader.windowWidth), int(g_GameHeader.windowHeight));
    GR_Window_Init();
    Log("Init Graphics\n");
    if (!Runner_GraphicsInit()) {
        g_pDebugConsole->Output("Graphics initialisation failed\n");
        Runner_StartFailed();
        return;
    }
    Log("IO Init\n");
    IO_Init();
    Log("Process Messages\n");
    ProcessMessages(0);
    Log("Splash!\n");
    Runner_SplashFrames();
    Log("Start Frame\n");
    Start_Frame();
    Log("Part Create Textures\n");
    ParticleShapes_CreateTextures();
    Log("Debug Init Remote Interface\n");
    Debug_InitRemoteInterface();
    // A debugging request: the debug server on the chosen port, and the game
    // held paused until a debugger resumes it.
    if (g_RunnerOptions.debugPort > 0 && !Debug_ServerRunning() &&
        Debug_StartServer(g_RunnerOptions.debugPort, nullptr, 0) == 0)
        Run_WaitingForDebugger = true;
    Log("VM Init\n");
    VM_Init();
    Log("Create Score Form\n");
    Log("Create Load Form\n");
    Log("Do The Work\n");
    // On failure the step's message has been shown and the main loop was not entered; the run ends
    // with code 1.
    if (!PrepareGame()) {
        Runner_StartFailed();
        return;
    }
    // Skeleton errors do not stop the start: after a successful prepare they are reported once,
    // with the count and the last message.
    if (Skeleton_ErrorState.count >= 1) {
        const std::string text = "Spine Errors Detected: " + std::to_string(Skeleton_ErrorState.count) +
                                 " errors found - last error:\n" + Skeleton_ErrorState.lastError +
                                 "\n see console output for further errors";
        Code_Error_Show(text.c_str(), true);
    }
}

void InitVNXFunctions() {
    struct SGroup {
        const char* label;
        // Up to four registrars per group; slots an initialiser leaves out are null and skipped.
        void (*registrars[4])();
    };
    static const SGroup kGroups[] = {
        {"HighScore..", {HighScore_RegisterFunctions}},
        {"Game..", {RegisterGameFunctions}},
        {"Math..", {InitMathFunctions}},
        {"Graphic..", {Graphics_RegisterFunctions}},
        {"Action..", {InitActionFunctions}},
        {"File..", {InitFileFunctions}},
        {"Resource..", {InitResourceFunctions}},
        {"Interaction..", {Interaction_RegisterFunctions}},
        {"3D..", {D3D_RegisterFunctions}},
        {"Particle..", {InitParticleFunctions}},
        {"Misc..", {InitMiscFunctions}},
        {"DS..", {InitDSFunctions}},
        {"Sound..", {Sound_RegisterFunctions}},
        {"Physics..", {InitPhysicsFunctions}},
        {"Gamepad..", {Gamepad_RegisterFunctions}},
        {"Buffers..", {InitBufferFunctions, Vertex_RegisterFunctions}},
        {"Networking..", {InitNetworkFunctions}},
        {"Shaders..", {Shader_RegisterFunctions, VertexFormat_RegisterFunctions, InitSteamFunctions, InitPushFunctions}},
        {"Kalto..", {InitKaltoFunctions, InitWin8Functions, Layer_RegisterFunctions}},
    };
    // Groups run in table order, each label logged before its registrars.
    for (const SGroup& group : kGroups) {
        g_pSilentConsole->Output("%s", group.label);
        for (void (*registrar)() : group.registrars)
            if (registrar) registrar();
    }
    g_pSilentConsole->Output("Fini\n");
}

// ---- frame -----------------------------------------------------------------------------------

int32_t Runner_Tick() {
    // A nested tick returns 60 without running a frame.
    if (s_tickDepth != 0) return 60;
    s_tickDepth = 1;
    const int32_t result = Run_Frame();
    // Decrements rather than zeroing, returning the depth to what it was before this tick.
    --s_tickDepth;
    return result;
}

// ---- end -------------------------------------------------------------------------------------

void Runner_ShutdownServices() {
    IO_Quit();
    Sound_QuitDevice();
    // The profiler dumps its data before it shuts down.
    g_Profiler.DumpOnExit();
    g_Profiler.Shutdown();
    Debug_StopServer();
}

void Runner_EndAndReset() {
    // The game's end, the platform end and the services come first, then the frees; the restart
    // line is built after the frees but before the game path is cleared and the game state reset.
    Run_GameEnd();
    PlatformFunctions_End();
    Runner_ShutdownServices();
    Runner_FreeAll();
    s_nextRunPending = Runner_BuildRestartCommandLine();
    Run_ResetGameState();
    g_Startup.gamePath.clear();
    // The window size returns to 0 x 0 for the next run.
    Window_SetSize(0, 0);
    // The next run starts with no error shown and nothing pending.
    Code_Error_Reset();
}

// Frees every subsystem's state, with RunnerLoadGame_ReleaseArchive last, once nothing refers into
// the archive.
void Runner_FreeAll() {
    Gesture_Reset();
    GC_FreeAllObjects();
    GC_Reset();
    Ds_FreeAll();
    Platform_FreeState();
    Network_DestroyAll();
    // High scores are saved as part of the teardown.
    HighScore_Save();
    Code_Constant_Free();
    Function_Free();
    Code_Main_End();
    Code_Variable_End();
    MotionGrid_DestroyAll();
    Room_FreeAll();
    Instance_FreeAll();
    Run_FreeAll();
    PhysicsFixture_DeleteAll();
    PhysicsJoint_DeleteAll();
    Object_FreeInstanceLists();
    Object_FreeHash();
    Particles_Shutdown();
    Sprite_Free();
    VertexBuffer_FreeAll();
    VertexFormat_FreeAll();
    Shader_FreeAll();
    Model_FreeAll();
    GR_ReleaseGL();
    Background_Free();
    TexturePages_FreeAll();
    TextureGroups_Free();
    Script_FreeAll();
    Variable_BuiltIn_Free();
    Font_FreeAll();
    GR_Text_Shutdown();
    Event_FreeAll();
    File_CloseAll();
    TimeLine_Free();
    RunnerLoadGame_Free();
    Sound_Quit();
    g_Profiler.Shutdown();
    GR_Shutdown();
    // The window is destroyed once and its handle nulled, so a second teardown skips it.
    if (Graphics_WindowHandle) {
        Graphics_DestroyWindow(Graphics_WindowHandle);
        Graphics_WindowHandle = nullptr;
    }
    VM_Shutdown();
    Buffer_FreeAll();
    // Besides the frees above: every other holder of archive pointers, the
    // global instance and the variable names, so the next run (possibly another
    // game) starts from nothing.
    Extension_FreeAll();
    g_CameraManager.Reset();
    Language_Free();
    TPE_FreeAll();
    Archive_Free();
    Variable_FreeGlobalInstance();
    Code_Variable_Free();
    Archive_ResetHeaderSwitches();
    // Game speed returns to its defaults for the next run.
    Run_GameSpeed = SRunGameSpeed{};
    g_Options.archivePointer = nullptr;
    RunnerLoadGame_ReleaseArchive();
}
