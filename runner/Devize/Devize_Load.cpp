// RunnerLoadGame, the options and debug side files, the graphics start and the
// preparation of the game.
#include "Devize/Devize_Load.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Background/Background_Main.h"
#include "Base/IniFile.h"
#include "Base/Base_Reader.h"
#include "IO/iPad/LoadSave.h"
#include "IO/IO_VirtualKey.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Load.h"
#include "Devize/Devize_Archive.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Devize_Header.h"
#include "Graphics/Graphics_Device.h"
#include "Physics/Physics_World.h"
#include "Extension/Extension_Native.h"
#include "Function/Function_Sound.h"
#include "Graphics/Graphics_Image.h"
#include "Platform/Platform_IOS.h"
#include "Devize/Vornic.h"
#include "Extension/Extension_Main.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Main.h"
#include "Option/Option_Main.h"
#include "Path/Path_Main.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Message.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Lists.h"
#include "Run/Run_Frame.h"
#include "Run/Run_State.h"
#include "Support/Support_Digest.h"
#include "Run/Run_Switch.h"
#include "Variable/Variable_Global.h"
#include "Script/Script_Main.h"
#include "Sound/Audio_Main.h"
#include "Sound/Sound_Main.h"
#include "Sprite/Sprite_Main.h"
#include "TimeLine/TimeLine_Main.h"
#include "Variable/Variable_Main.h"

namespace {

// Set once the path is resolved, to the same text that is written back into g_Startup.gamePath.
std::string s_path;              // the resolved game path
int64_t s_startTime = 0;
// Points either at the compiled-in archive, which this file does not own, or at s_ownedArchive.
uint8_t* s_archive = nullptr;
size_t s_archiveSize = 0;
uint8_t* s_ownedArchive = nullptr;  // read from a file (VN_Alloc), released at game end
// Kept across runs: a launched game only adds its orientations to the first run's.
std::unique_ptr<IniFile> s_options;
// Owns the side file's bytes; every pointer in s_debug points into them, so the two are cleared
// together.
uint8_t* s_debugBytes = nullptr;
SDebugSideFile s_debug;
std::vector<int32_t> s_globalScripts;  // GLOB code indices, handed to the script preparation

// The indices match s_orientations; the mask call takes them in the order 0, 2, 1, 3.
constexpr const char* kOrientationKeys[4] = {"OrientLandscape", "OrientLandscapeFlipped", "OrientPortrait",
                                             "OrientPortraitFlipped"};
// A key missing from options.ini keeps the value already stored here.
bool s_orientations[4] = {true, true, true, true};
bool s_extensionsSetUp = false;  // this start's options reader set up the extensions

// The part of a path before its last '/' (else '\\'); npos when it has neither.
size_t LastSeparator(const std::string& path) {
    // Falls back to a backslash only when the path has no slash at all, so "a\b/c" splits at the
    // slash.
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) slash = path.rfind('\\');
    return slash;
}


// A null value keeps the previous one; "True" and "False" must match exactly, and anything else
// goes through atoi, so "2" is true and "yes" is false.
bool OptionFlag(const char* value, bool previous) {
    if (!value) return previous;
    if (strcmp(value, "True") == 0) return true;
    if (strcmp(value, "False") == 0) return false;
    return atoi(value) != 0;
}

void ReadOptionsFile(const std::string& gamePath) {
    // Only a launched game keeps the options of the run before it.
    if (!g_Startup.launchedGame) s_options.reset();
    const size_t slash = LastSeparator(gamePath);
    if (slash == std::string::npos) return;
    // Example: "/games/run/game.win" gives "/games/run/options.ini"; a path with no separator
    // never looks for an options file.
    const std::string iniPath = gamePath.substr(0, slash) + "/options.ini";
    g_pSilentConsole->Output("Checking if INIFile exists at %s\n", iniPath.c_str());
    if (!LoadSave_FileExists(iniPath.c_str())) return;
    g_pSilentConsole->Output("INIFile %s Exists, loading....\n", iniPath.c_str());
    auto fresh = std::make_unique<IniFile>();
    // A file that does not open is skipped, and on a first run the previous options are already
    // gone by this point.
    if (!IniFile_Open(fresh.get(), iniPath.c_str(), 1)) return;
    // A launched game that has kept options takes only the orientation keys from its own file; the
    // readers below then run on the kept object.
    if (s_options && g_Startup.launchedGame) Runner_MergeIniOrientations(s_options.get(), fresh.get());
    else s_options = std::move(fresh);
    VirtualKey_ReadIni(s_options.get());
    SoundHardware_ReadOptions(s_options.get(), 0);
    Runner_ReadIniOptions(s_options.get());
}

void FreeDebugFile() {
    // Clearing s_debug together with the bytes leaves no pointer to freed memory.
    VN_Free(s_debugBytes);
    s_debugBytes = nullptr;
    s_debug = SDebugSideFile{};
}

void ReadDebugFile(const std::string& gamePath) {
    FreeDebugFile();
    const size_t slash = LastSeparator(gamePath);
    const size_t dot = gamePath.rfind('.');
    // Needs an extension dot after the last separator: "/a/game.win" gives "/a/game.kldebug",
    // while "/a.b/game" reads no side file.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return;
    const std::string debugPath = gamePath.substr(0, dot) + ".kldebug";
    if (!LoadSave_BundleFileExists(debugPath.c_str())) return;
    size_t size = 0;
    uint8_t* bytes = LoadSave_ReadBundleFile(debugPath.c_str(), &size);
    if (!bytes) return;
    s_debugBytes = bytes;
    s_debug.size = size;
    s_debug.bytes = bytes;
    SArchive file{bytes, size, false, 0};
    CChunkWalker walker(file);
    SChunk chunk;
    uint32_t tag;
    // A later chunk with the same tag replaces the earlier pointer.
    while (walker.Next(chunk, tag)) {
        if (chunk.length == 0) continue;
        g_pSilentConsole->Output("Process Chunk: %s   %d\n", Archive_TagText(tag).text, int(chunk.length));
        const uint8_t* data = bytes + chunk.offset;
        if (tag == Archive_Tag("DBGI")) s_debug.dbgi = data;
        else if (tag == Archive_Tag("SCPT")) s_debug.scpt = data;
        else if (tag == Archive_Tag("INST") && chunk.length >= 4) {
            // The first four bytes are the entry count and the entries follow; an INST chunk
            // shorter than four bytes is skipped.
            memcpy(&s_debug.instCount, data, 4);
            s_debug.inst = data + 4;
        }
    }
}

// Always returns false; callers return -1 themselves.
bool GameNotFound(const std::string& path) {
    std::string text = "Unable to find game!!: " + path;
    Platform_ShowMessage(text.c_str());
    Runner_StartFailed();
    return false;
}

// Returns 0 when an archive was found and -1 otherwise; on -1, s_archive stays null because it is
// cleared first.
int LoadGameFile() {
    g_pSilentConsole->Output("RunnerLoadGame: %s\n", g_Startup.gamePath.c_str());
    s_archive = nullptr;
    s_archiveSize = 0;
    Code_FillCompiledGame();
    const SCompiledGameDesc* desc = Code_CompiledGame();

    // working_directory (and the bundle rule that looks there) is the folder of
    // the path as given, before it is resolved.
    const std::string& commandPath = g_Startup.gamePath;
    Variable_InitWorkingDirectory(commandPath.c_str());

    auto makePath = [](int (*make)(char*, size_t, const char*), const std::string& name) {
        // The buffer holds either directory, the name and two more bytes, so one size serves both
        // path makers.
        std::vector<char> buffer(strlen(GetBundleDirectory()) + strlen(GetSaveDirectory()) + name.size() + 2);
        make(buffer.data(), buffer.size(), name.c_str());
        return std::string(buffer.data());
    };
    // The path is resolved to a full one, in the bundle or else in the save area.
    std::string path;
    // A compiled-in archive always resolves against the bundle, even when no such file exists
    // there.
    if (desc && desc->archive) {
        path = makePath(LoadSave_MakeBundlePath, commandPath);
        g_pDebugConsole->Output("RunnerLoadGame2() - %s\n", path.c_str());
    } else if (!commandPath.empty()) {
        const bool inBundle = LoadSave_BundleFileExists(commandPath.c_str());
        // A name that is not in the bundle is taken as a file in the save area.
        path = makePath(inBundle ? LoadSave_MakeBundlePath : LoadSave_MakeSavePath, commandPath);
        g_pSilentConsole->Output("RunnerLoadGame() - %s\n", path.c_str());
    } else {
        // No file chooser on this platform: an empty path names no game.
        GameNotFound(commandPath);
        return -1;
    }
    s_path = path;
    // Everything after this, including the options and debug side-file lookups, uses the resolved
    // path.
    g_Startup.gamePath = path;
    g_pSilentConsole->Output("KLG Game launching. Game file: %s\n", path.c_str());

    // Cleared so that the check below can tell whether Runner_ReadIniOptions ran during this
    // start.
    s_extensionsSetUp = false;
    ReadOptionsFile(path);
    // The extension classes may be named by the application's configuration
    // alone: a start whose options file was not read sets them up here.
    if (!s_extensionsSetUp) IOS_SetupExtensions();
    ReadDebugFile(path);

    g_pSilentConsole->Output("Reading File %s\n", path.c_str());
    if (desc && desc->archive) {
        s_archive = desc->archive;
        s_archiveSize = desc->archiveSize;
    } else {
        MemoryScope_Begin("WAD file");
        size_t size = 0;
        uint8_t* bytes = LoadSave_ReadFile(path.c_str(), &size);
        MemoryScope_End();
        if (bytes) {
            g_pSilentConsole->Output("Loaded File %s(%d)\n", path.c_str(), int(size));
            // A buffer read from a file is owned here and freed only by
            // RunnerLoadGame_ReleaseArchive.
            s_ownedArchive = bytes;
            s_archive = bytes;
            s_archiveSize = size;
        } else {
            g_pDebugConsole->Output("FAILED to load File %s\n", path.c_str());
        }
    }
    if (!s_archive) {
        GameNotFound(path);
        return -1;
    }
    // The signature is only logged; an archive that starts with anything else still loads.
    if (s_archiveSize >= 4 && (memcmp(s_archive, "FORM", 4) == 0 || memcmp(s_archive, "MROF", 4) == 0))
        g_pSilentConsole->Output("IFF wad found\n");
    s_startTime = int64_t(time(nullptr));
    // Set only by the first game loaded, so a launched game never overwrites the game it returns
    // to.
    if (g_Startup.currentGame.empty()) g_Startup.currentGame = path;
    return 0;
}

}  // namespace

int RunnerLoadGame() {
    const int result = LoadGameFile();
    // Every load ends here, also one that found no game: the name is the
    // resolved path when there was one, else the path as given.
    IOS_GameLoadedHook(g_Startup.gamePath.c_str());
    IOS_SetupPushNotifications();
    return result;
}

uint8_t* RunnerLoadGame_Archive(size_t* size) {
    // The size pointer may be null.
    if (size) *size = s_archiveSize;
    return s_archive;
}
const char* RunnerLoadGame_Path() { return s_path.c_str(); }
int64_t RunnerLoadGame_StartTime() { return s_startTime; }
IniFile* RunnerLoadGame_Options() { return s_options.get(); }
const SDebugSideFile& RunnerLoadGame_DebugFile() { return s_debug; }

void Runner_ReadSplashOptions(IniFile* ini) {
    if (!ini) return;
    const char* half = ini->FindKey("tvOS", "halfipad1Textures");
    // Only a value of exactly "-1" together with device code 2 sets GR_TextureScale to 2.
    if (half && strcmp(half, "-1") == 0 && IOS_GetDeviceCode() == 2) GR_TextureScale = 2;
    // The keys give whole seconds scaled by 1000000, so the default of 500000 is half a second in
    // the same unit; the iOS key is read last and wins over the tvOS one.
    Shell_SplashTime = 500000;
    if (const char* seconds = ini->FindKey("tvOS", "SplashTime")) Shell_SplashTime = int64_t(atoi(seconds)) * 1000000;
    if (const char* seconds = ini->FindKey("iOS", "iosSplashTime")) Shell_SplashTime = int64_t(atoi(seconds)) * 1000000;
    if (const char* defer = ini->FindKey("iOS", "iosHomeIndicatorDefer")) IOS_SetHomeIndicatorDefer(atof(defer) != 0.0);
}

void Runner_ReadIniOptions(IniFile* ini) {
    if (!ini) return;
    Runner_ReadSplashOptions(ini);
    IOS_SetupExtensions();
    // Marks the setup as done so that LoadGameFile does not repeat it.
    s_extensionsSetUp = true;
    for (int i = 0; i < 4; ++i) s_orientations[i] = OptionFlag(ini->FindKey("iOS", kOrientationKeys[i]), s_orientations[i]);
    // The argument order is landscape, portrait, landscape flipped, portrait flipped.
    IOS_SetOrientationMask(s_orientations[0], s_orientations[2], s_orientations[1], s_orientations[3]);
    // Skipped only on the first run of a game that was not launched by another.
    if (g_Startup.launchedGame || !g_Startup.firstRun) IOS_RequestStatusBarUpdate();
    if (const char* debug = ini->FindKey("iOS", "Debug")) {
        // A non-zero value sets the mask to 2, replacing any audio bit; zero clears debug mode but
        // leaves the mask; an absent key changes neither.
        if (atoi(debug) != 0) {
            g_RunnerOptions.debugMode = true;
            g_RunnerOptions.debugOutputMask = 2;
            Physics_InstallAssertHandler();
        } else {
            g_RunnerOptions.debugMode = false;
        }
    }
    // This can only turn tracing on; a zero or absent key leaves it as the command line set it.
    if (const char* trace = ini->FindKey("iOS", "Trace"))
        if (atoi(trace) != 0) g_RunnerOptions.scriptTrace = true;
}

void Runner_MergeIniOrientations(IniFile* kept, const IniFile* fresh) {
    if (!kept || !fresh) return;
    // Only keys present in the fresh file are copied; any others in kept stay as they were.
    for (const char* key : kOrientationKeys)
        if (const char* value = fresh->FindKey("iOS", key)) IniFile_SetKey(kept, "iOS", key, value);
}

bool Runner_GraphicsInit() {
    if (g_Options.changeDisplayMode) Display_SetSize(-1, -1, -1, -1);
    g_pSilentConsole->Output("GR_D3D_Init()\n");
    // The window size and flags come from g_GameHeader, so the header must be read first; a failed
    // device start returns before any texture is made.
    if (!GR_D3D_Init(nullptr, int(g_GameHeader.windowWidth), int(g_GameHeader.windowHeight), g_GameHeader.infoFlags))
        return false;
    g_pSilentConsole->Output("Background_InitTextures()\n");
    Background_InitTextures();
    g_pSilentConsole->Output("Sprite_InitTextures()\n");
    Sprite_InitTextures();
    return true;
}

bool PrepareGame() {
    // The switches below read the header that the data load kept, and the main loop is entered
    // only after every preparation step has succeeded.
    srand(unsigned(time(nullptr)));
    CRC32_InitTable();
    if (!LoadGameData(s_archive, s_archiveSize)) return false;
    // Reading the rooms empties the room order the header gave before them.
    Runner_SetRoomOrder(g_GameHeader);
    // Switches the archive decides for the instance model.
    g_UseCollisionTree = g_Options.collisionTree || g_ArchiveGeneration2;
    g_BoxRounding = g_Options.roundBoundingBoxes || g_ArchiveGeneration2;
    Run_NewFormat = g_ArchiveGeneration2;
    Run_GameSpeed.enabled = g_ArchiveGeneration2;
    Run_GameSpeed.archiveRate = g_GameHeader.gameSpeed;
    // Takes bit 57 of featureBits; a header older than version 12 keeps all bits set, so the flag
    // is then 1.
    Object_RecordPairsFlag = (g_GameHeader.featureBits >> 57) & 1;
    Variable_GlobalFlags_Init();
    g_pSilentConsole->Output("PrepareGame()\n");
    if (!Runner_PrepareSteps()) return false;
    g_pSilentConsole->Output("Run_Start\n");
    Run_EnterMainLoop();
    Audio_PostSystemStatus();
    return true;
}

// Runs the steps in table order; the first step that fails shows its message, and the rest are not
// run.
bool Runner_PrepareSteps() {
    struct SStep {
        const char* label;
        bool (*run)();
        const char* failure;
    };
    static const SStep kSteps[] = {
        {"Extension_Prepare() \n", Extension_Prepare, "Failed to prepare extension packages."},
        {"Code_Constant_Prepare() \n", Code_Constant_Prepare, "Failed to define the constants."},
        {"Script_Prepare() \n",
         [] {
             const SCodeIndexList& list = Archive_GlobalScripts();
             // The list is copied into s_globalScripts so that the pointer handed to the script
             // side stays valid until RunnerLoadGame_Free clears both.
             s_globalScripts.assign(list.count, -1);
             for (uint32_t i = 0; i < list.count; ++i) s_globalScripts[i] = list.At(i);
             Script_SetGlobalScripts(s_globalScripts.data(), int32_t(s_globalScripts.size()));
             return Script_Prepare();
         },
         "Failed to compile the scripts."},
        {"TimeLine_Prepare() \n", TimeLine_Prepare, "Failed to compile the actions in the time lines."},
        {"Object_Prepare() \n", Object_Prepare, "Failed to compile the actions in the objects."},
        {"Room_Prepare() \n", Room_Prepare, "Failed to compile the actions in the objects."},
        {"Sound_Prepare() \n",
         [] {
             // This step cannot fail.
             Sound_PrepareDevice();
             Sound_PrepareAll();
             Audio_Prepare();
             return true;
         },
         "Failed to prepare the sounds."},
    };
    for (const SStep& step : kSteps) {
        g_pSilentConsole->Output("%s", step.label);
        if (!step.run()) {
            Platform_ShowMessage(step.failure);
            return false;
        }
    }
    g_pSilentConsole->Output("InitGraphics() \n");
    g_pSilentConsole->Output("Finished PrepareGame() \n");
    return true;
}

void RunnerLoadGame_Free() {
    // Clears the archive pointer but not the owned buffer, which RunnerLoadGame_ReleaseArchive
    // frees separately.
    Path_FreeAll();
    TimeLine_Free();
    s_archive = nullptr;
    s_archiveSize = 0;
    Code_FreeCompiledGame();
    FreeDebugFile();
    s_globalScripts.clear();
    // The script side is given null so that it holds no pointer into the cleared list.
    Script_SetGlobalScripts(nullptr, 0);
    Variable_FreeWorkingDirectory();
}

void RunnerLoadGame_ReleaseArchive() {
    if (!s_ownedArchive) return;
    const uint8_t* roomArchive = nullptr;
    uint64_t roomArchiveSize = 0;
    Archive_GetLoaded(roomArchive, roomArchiveSize);
    // The room store's archive is detached only when it is this buffer, and the code side forgets
    // the buffer before its bytes are freed.
    if (roomArchive == s_ownedArchive) Archive_SetLoaded(nullptr, 0);
    Code_ForgetArchive(s_ownedArchive);
    VN_Free(s_ownedArchive);
    s_ownedArchive = nullptr;
}

// Shows nothing and returns 1.
int ShowVideo(const char*, bool, bool) { return 1; }
int ShowImage(const char*, bool, int) { return 1; }
int ShowText(const char*, bool, int) { return 1; }
