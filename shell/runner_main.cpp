// The runner command: starts the runner on a shell (headless unless --window)
// with a command line built from the arguments the shell does not take itself
// ("-game" names the archive), and exits with the game's exit code.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Base/LoadSave_File.h"
#include "Base/OutputFile.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Vornic.h"
#include "Graphics/GL_Calls.h"
#include "IO/IO_Record.h"
#include "Platform/Platform_IOS.h"
#include "Platform/Random.h"
#include "Sound/Audio_Group.h"
#include "Shell.h"
#include "Shell_FrameGif.h"
#include "Shell_GameService.h"
#include "Shell_InputScript.h"
#include "desktop/Shell_Desktop.h"
#include "desktop/Shell_DesktopRecording.h"
#include "headless/Shell_Headless.h"
#ifdef VN_WITH_GAME
#include "Code/Code_Load.h"
#include "GameCheckpoint.h"
#include "GameReport.h"
#include "GameRuntime.h"
#endif

namespace {

// The usage after "usage: " and the program's name.
const char kUsage[] =
    " [--help] [--window] [--frames N] [--png FILE] [--restart-on-end] [--demo] [--bundle DIR]\n"
    "              [--display WxH] [--device-model TEXT] [--system-version TEXT] [--device desktop|phone|tablet]\n"
    "              [--input FILE] [--seed N] [--checkpoints FILE] [--post-log FILE]\n"
    "              [--gif FILE] [--recording [--continue K] [--slow F]] [--arcade] [--open-url URL]\n"
    "              [--draw-frames A-B[,A-B...]] [--frame-png N FILE]\n"
    "              [-game FILE] [runner options]\n"
    "  --device: what the game is told it runs on; desktop in a window, phone headless\n"
    "  --input: an input script fed as live input (one event a line: FRAME key NAME down|up,\n"
    "           FRAME pad BUTTON down|up, FRAME finger N X Y down|up, FRAME report NAME)\n"
    "  --seed: the k-th randomize seeds with N + k instead of the clock, and audio groups finish\n"
    "          loading at the next frame (replays)\n"
    "  --checkpoints: the game's state written to FILE at each room's first frame, every 600\n"
    "                 frames and the last, with a line for each runtime error\n"
    "  --recording: the window records a run to replay (with -record FILE): the phone, seed 1000\n"
    "               unless --seed is given, the headless clock and audio, no pause on focus loss, no\n"
    "               pads; the left and right arrows and space hold the left, right and jump buttons\n"
    "  --continue K: with --recording and --input, the script plays frames 1 to K, then the keys\n"
    "  --slow F: with --recording, each frame lasts F times as long (F from 1)\n"
    "  --gif: an animated GIF of the first 60 seconds shown (every second frame, half size)\n"
    "  --post-log: what the game posted to the local game service, one line each, written to FILE\n"
    "              when the run ends\n"
    "  --arcade: an arcade controller's key letters are its buttons on pad 0, not keys\n"
    "  --open-url: a URL opened into the game, handed to its extensions once it runs\n"
    "  -record FILE / -playback FILE: the input of every frame, with its position track FILE.pos\n"
    "  --draw-frames: only the frames in these ranges (from 1) are drawn; the others play the same\n"
    "                 without putting pixels on the screen (long replays that check play, not pictures)\n"
    "  --frame-png N FILE: frame N's picture written to FILE as it is shown (more than one may be given)\n";

// The program's own name (the game, or the runner alone) and its usage.
const char* s_program = "runner";
std::string s_usage;

void SetProgramName(const char* argv0) {
    const std::string name = argv0 ? std::filesystem::path(argv0).filename().string() : "";
    static std::string kept;
    kept = name.empty() ? "runner" : name;
    s_program = kept.c_str();
    // The option lines below the first start under its first option.
    s_usage = "usage: " + kept + kUsage;
    const std::string from = "\n" + std::string(14, ' ') + "[", to = "\n" + std::string(8 + kept.size(), ' ') + "[";
    for (size_t at = 0; (at = s_usage.find(from, at)) != std::string::npos; at += to.size()) s_usage.replace(at, from.size(), to);
}

std::string AsDirectory(const std::filesystem::path& path) {
    std::string text = path.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

// The folder of the running program, "" when the system does not tell it. An
// installed game keeps its bundle (games/ and the files in it) there, and the
// build lays its bundle beside the programs it makes.
std::string ProgramFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !self.is_absolute()) return {};
    return AsDirectory(self.parent_path());
}

// The argument that follows the option, "" when absent.
std::string OptionValue(const std::vector<std::string>& arguments, const char* option) {
    for (size_t i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == option) return arguments[i + 1];
    return {};
}

bool ParseCount(const std::string& text, int* out) {
    char* end = nullptr;
    const long value = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || value < 1 || value > 100000000) return false;
    *out = int(value);
    return true;
}

// Saves go to $XDG_DATA_HOME/<game>/ (else ~/.local/share/<game>/); "" when neither is known.
std::string SaveFolder(const std::string& game) {
    std::filesystem::path base;
    if (const char* xdg = getenv("XDG_DATA_HOME"); xdg && *xdg) base = xdg;
    else if (const char* home = getenv("HOME"); home && *home) base = std::filesystem::path(home) / ".local" / "share";
    else return {};
    const std::filesystem::path folder = base / game;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return error ? std::string() : AsDirectory(folder);
}

bool s_checkpoints = false;  // the game writes checkpoints

// The frames drawn (--draw-frames), each range first to last; empty: every frame.
std::vector<std::pair<int64_t, int64_t>> s_drawFrames;
bool Drawn(int64_t frame) {
    if (s_drawFrames.empty()) return true;
    for (const auto& [first, last] : s_drawFrames)
        if (frame >= first && frame <= last) return true;
    return false;
}

// "A-B,C-D": ranges of frames from 1, each last no earlier than its first.
bool ParseFrameRanges(const std::string& text, std::vector<std::pair<int64_t, int64_t>>* out) {
    out->clear();
    const char* p = text.c_str();
    while (true) {
        char* end = nullptr;
        const long long first = strtoll(p, &end, 10);
        if (end == p || *end != '-') return false;
        p = end + 1;
        const long long last = strtoll(p, &end, 10);
        if (end == p || first < 1 || last < first) return false;
        out->push_back({first, last});
        if (*end == 0) return true;
        if (*end != ',') return false;
        p = end + 1;
    }
}

// The frames whose pictures are written (--frame-png), with their files.
std::vector<std::pair<int64_t, std::string>> s_framePngs;

// After every game frame: the checkpoints, the GIF's frames and the frame
// pictures, as asked; then whether the next frame draws.
void EveryFrame(int64_t frame) {
#ifdef VN_WITH_GAME
    if (s_checkpoints) Game_CheckpointFrame(frame);
#endif
    FrameGif_Frame(frame);
    for (const auto& [at, path] : s_framePngs)
        if (at == frame) {
            const SShellFrameState& state = Shell_FrameState();
            Shell_SaveFramePng(path.c_str(), state.backbufferWidth, state.backbufferHeight);
        }
    if (!s_drawFrames.empty()) GLC_SetDrawing(Drawn(frame + 1));
}

// What the game posted to the local game service (scores, achievements,
// screens), one line each, written whole when the run ends: a write that
// fails leaves the file as it was.
bool WritePostLog(const std::string& path) {
    std::string text;
    for (const std::string& line : LocalGameService_Log()) text += line + "\n";
    if (LoadSave_WriteFile(path.c_str(), text.data(), text.size())) return true;
    OutputFile_SayFailed("post log", path);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    SetProgramName(argc > 0 ? argv[0] : nullptr);
    SShellConfig config;
    bool window = false, demo = false, displayGiven = false, recording = false, seedGiven = false, archiveFile = false;
    int continueFrame = 0;
    double slow = 1.0;
    std::vector<std::string> arguments;
    std::string deviceModel, systemVersion, deviceName, inputScript, checkpoints, postLog, gif;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            fputs(s_usage.c_str(), stdout);
            return 0;
        } else if (a == "--window") {
            window = true;
        } else if (a == "--recording") {
            recording = window = true;
        } else if (a == "--continue") {
            if (!hasValue || !ParseCount(argv[++i], &continueFrame)) {
                fprintf(stderr, "%s: --continue needs a frame from 1\n%s", s_program, s_usage.c_str());
                return 2;
            }
        } else if (a == "--slow") {
            char* end = nullptr;
            slow = hasValue ? strtod(argv[++i], &end) : 0.0;
            if (!end || *end || !(slow >= 1.0 && slow <= 100.0)) {
                fprintf(stderr, "%s: --slow needs a number from 1 to 100\n%s", s_program, s_usage.c_str());
                return 2;
            }
        } else if (a == "--demo") {
            demo = true;
#ifdef VN_WITH_GAME
        } else if (a == "--archive-file") {
            Game_SetReadsArchiveFile(true);  // games/game.ios instead of the embedded archive
            archiveFile = true;
#endif
        } else if (a == "--arcade") {
            config.arcadeController = true;
        } else if (a == "--open-url") {
            if (!hasValue) {
                fprintf(stderr, "%s: --open-url needs a URL\n%s", s_program, s_usage.c_str());
                return 2;
            }
            config.openURLs.push_back(argv[++i]);
        } else if (a == "--restart-on-end") {
            config.restartOnEnd = true;
        } else if (a == "--frames") {
            if (!hasValue || !ParseCount(argv[++i], &config.frames)) {
                fprintf(stderr, "%s: --frames needs a whole number of frames from 1\n%s", s_program, s_usage.c_str());
                return 2;
            }
        } else if (a == "--seed") {
            int seed = 0;
            if (!hasValue || !ParseCount(argv[++i], &seed)) {
                fprintf(stderr, "%s: --seed needs a whole number from 1\n%s", s_program, s_usage.c_str());
                return 2;
            }
            Random_SetRandomizeBase(uint32_t(seed));
            AudioGroup_SetFrameExact(true);  // a replay does not wait on the machine
            seedGiven = true;
        } else if (a == "--display") {
            int w = 0, h = 0;
            if (!hasValue || sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w < 1 || h < 1 || w > 8192 || h > 8192) {
                fprintf(stderr, "%s: --display needs WIDTHxHEIGHT\n%s", s_program, s_usage.c_str());
                return 2;
            }
            config.displayWidth = w;
            config.displayHeight = h;
            displayGiven = true;
        } else if (a == "--draw-frames") {
            if (!hasValue || !ParseFrameRanges(argv[++i], &s_drawFrames)) {
                fprintf(stderr, "%s: --draw-frames needs ranges of frames from 1, FIRST-LAST[,FIRST-LAST...]\n%s", s_program, s_usage.c_str());
                return 2;
            }
        } else if (a == "--frame-png") {
            int frame = 0;
            if (i + 2 >= argc || !ParseCount(argv[i + 1], &frame) || !*argv[i + 2]) {
                fprintf(stderr, "%s: --frame-png needs a frame from 1 and a file\n%s", s_program, s_usage.c_str());
                return 2;
            }
            s_framePngs.push_back({frame, argv[i + 2]});
            i += 2;
        } else if (a == "--device" || a == "--input") {
            if (!hasValue) {
                fprintf(stderr, "%s: %s needs a value\n%s", s_program, a.c_str(), s_usage.c_str());
                return 2;
            }
            (a == "--device" ? deviceName : inputScript) = argv[++i];
        } else if (a == "--png" || a == "--bundle" || a == "--device-model" || a == "--system-version" || a == "--checkpoints" ||
                   a == "--post-log" || a == "--gif") {
            if (!hasValue) {
                fprintf(stderr, "%s: %s needs a value\n%s", s_program, a.c_str(), s_usage.c_str());
                return 2;
            }
            const std::string value = argv[++i];
            if (a == "--png") {
                config.lastFramePng = value;
            } else if (a == "--bundle") {
                // Absolute, so that every path the runner builds inside it (the
                // working folder, each bundle file) starts with the same folder.
                std::error_code ignored;
                config.bundleDirectory = AsDirectory(std::filesystem::absolute(value, ignored));
            } else if (a == "--device-model") {
                deviceModel = value;
            } else if (a == "--checkpoints") {
                checkpoints = value;
            } else if (a == "--post-log") {
                postLog = value;
            } else if (a == "--gif") {
                gif = value;
            } else {
                systemVersion = value;
            }
        } else if (a.rfind("--", 0) == 0) {
            // The shell's own options all start with two dashes; the runner's with one.
            fprintf(stderr, "%s: unknown option %s\n%s", s_program, a.c_str(), s_usage.c_str());
            return 2;
        } else {
            arguments.push_back(a);
        }
    }
    // The desktop shell is a computer unless told otherwise; the headless
    // shell is the phone the tests pin.
    config.device = window && !recording ? EShellDevice::Desktop : EShellDevice::Phone;
    if (!deviceName.empty() && !Shell_ParseDevice(deviceName, &config.device)) {
        fprintf(stderr, "%s: --device needs desktop, phone or tablet, not \"%s\"\n%s", s_program, deviceName.c_str(), s_usage.c_str());
        return 2;
    }
    if (!inputScript.empty()) {
        std::string error;
        if (!InputScript_Load(inputScript, &config.inputScript, &error)) {
            fprintf(stderr, "%s: input script %s\n", s_program, error.c_str());
            return 2;
        }
    }
    if ((continueFrame > 0 || slow != 1.0) && !recording) {
        fprintf(stderr, "%s: --continue and --slow belong to --recording\n%s", s_program, s_usage.c_str());
        return 2;
    }
    if (recording) {
        // A recording replays as the tests play it: the same seeds, and the
        // script's first K frames before the keys take over.
        if (!seedGiven) {
            Random_SetRandomizeBase(1000);
            AudioGroup_SetFrameExact(true);
        }
        if (continueFrame > 0 && inputScript.empty()) {
            fprintf(stderr, "%s: --continue needs the script to continue (--input)\n%s", s_program, s_usage.c_str());
            return 2;
        }
        config.inputScript = Recording_ScriptPrefix(config.inputScript, continueFrame);
    }
#ifdef VN_WITH_GAME
    if (!demo) {
        Code_SetCompiledGame(CompiledGame_FillDesc);
        for (const char* const* board = Game_LowerIsBetterBoards(); *board; ++board) config.lowerIsBetterBoards.push_back(*board);
    }
    Shell_SetReportHook(Game_ReportState);
    if (!checkpoints.empty()) {
        if (!Game_CheckpointsOpen(checkpoints, config.frames)) {
            fprintf(stderr, "%s: cannot write checkpoints to %s\n", s_program, checkpoints.c_str());
            return 2;
        }
        s_checkpoints = true;
    }
#else
    if (!checkpoints.empty()) {
        fprintf(stderr, "%s: --checkpoints needs the compiled game\n", s_program);
        return 2;
    }
#endif
    std::string game = OptionValue(arguments, "-game");
    if (demo && game.empty()) {
        game = VN_DEMO_ARCHIVE;
        arguments.insert(arguments.begin(), {"-game", game});
    }
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    // The bundle holds games/ (relative paths are read from it). Without one it
    // is the program's own folder, as an installed game's; a game named on the
    // command line is looked for from the working directory instead.
    if (config.bundleDirectory.empty() && game.empty()) config.bundleDirectory = ProgramFolder();
    if (config.bundleDirectory.empty()) config.bundleDirectory = AsDirectory(here);
    const std::filesystem::path gamePath = game.empty() ? std::filesystem::path(config.bundleDirectory) / "games" / "game.ios"
                                                        : here / game;
    config.saveDirectory = SaveFolder(gamePath.stem().string());
    if (config.saveDirectory.empty()) config.saveDirectory = AsDirectory(gamePath.parent_path());
    // Runner options without a game name the bundle's game, as no options do:
    // the game's folder is where its other files (texts, music) are read.
    if (game.empty() && !arguments.empty()) arguments.insert(arguments.begin(), {"-game", gamePath.string()});
    const std::optional<std::string> commandLine = CommandLine_Build(arguments);
    if (!commandLine) {
        fprintf(stderr, "%s: an argument holds a double quote, which the runner's command line cannot carry\n", s_program);
        return 2;
    }
    // A game file that is not there is named as the player gave it: the runner
    // would go on to look for it in the save area and name that instead.
#ifdef VN_WITH_GAME
    const bool readsGameFile = demo || archiveFile;
#else
    const bool readsGameFile = true;
    (void)archiveFile;
#endif
    std::error_code missing;
    if (readsGameFile && !std::filesystem::is_regular_file(gamePath, missing) &&
        !std::filesystem::is_regular_file(std::filesystem::path(config.saveDirectory) / game, missing)) {
        const std::string named = game.empty() ? std::filesystem::path(config.bundleDirectory).append("games/game.ios").string() : game;
        fprintf(stderr, "%s: cannot find the game %s\n", s_program, named.c_str());
        return 1;
    }
    config.inputRecording = OptionValue(arguments, "-playback");
    // The phone's touch zones read positions: records made or played here carry them.
    IO_UsePositionTrack(true);
    if (!config.inputRecording.empty()) {
        // A replay needs its whole position track: touch zones read positions
        // the record does not hold.
        std::error_code sizeError, trackError;
        const auto records = std::filesystem::file_size(config.inputRecording, sizeError);
        const auto track = std::filesystem::file_size(IO_PositionTrackName(config.inputRecording), trackError);
        if (sizeError || trackError || track < records / IO_RECORD_BYTES * IO_POSITION_BYTES) {
            fprintf(stderr, "%s: %s needs its position track %s, one position record a frame\n", s_program,
                    config.inputRecording.c_str(), IO_PositionTrackName(config.inputRecording).c_str());
            return 2;
        }
    }
    // The tablet is an iPad (device 2) unless a model is named.
    if (deviceModel.empty() && config.device == EShellDevice::Tablet) deviceModel = "iPad2,1";
    if (!deviceModel.empty()) IOS_SetDeviceModel(deviceModel.c_str());
    if (!systemVersion.empty()) IOS_SetSystemVersion(systemVersion.c_str());
    if (!arguments.empty() || demo) Runner_SetCommandLine(commandLine->c_str());
    if (!displayGiven) {
        // The handhelds' displays in points; the desktop's window starts at the
        // size the game's computer branch asks for (380 x 284 at scale 2).
        if (config.device == EShellDevice::Tablet) config.displayWidth = 768, config.displayHeight = 1024;
        else if (config.device == EShellDevice::Desktop) config.displayWidth = 760, config.displayHeight = 568;
    }
    SRecordingRules rules;
    rules.continueFrame = continueFrame;
    rules.pointsPerGui = float(config.displayWidth) / 160.0f;  // the game's GUI is 160 units wide
    const SShell& shell = recording ? Shell_DesktopRecording(rules, slow) : window ? Shell_Desktop() : Shell_Headless();
    // The first 60 seconds, or the whole run when it is shorter.
    if (!gif.empty()) FrameGif_Start(gif, config.frames > 0 && config.frames < 3600 ? config.frames : 3600, shell);
    if (s_checkpoints || !gif.empty() || !s_drawFrames.empty() || !s_framePngs.empty()) Shell_SetFrameHook(EveryFrame);
    GLC_SetDrawing(Drawn(1));
    const int code = Shell_Run(shell, config);
    if (!gif.empty()) {
        if (FrameGif_Finish()) printf("%s\n", std::filesystem::absolute(gif).c_str());
        else {
            fprintf(stderr, "%s: cannot write the GIF %s\n", s_program, gif.c_str());
            OutputFile_NoteFailed();
        }
    }
#ifdef VN_WITH_GAME
    if (s_checkpoints) Game_CheckpointsClose();
#endif
    if (!postLog.empty()) WritePostLog(postLog);
    if (!config.lastFramePng.empty() && std::filesystem::exists(config.lastFramePng))
        printf("%s\n", std::filesystem::absolute(config.lastFramePng).c_str());
    // A run whose own output (checkpoints, recording, post log, pictures, GIF)
    // could not all be written does not end as a success: each failure was
    // said on the console as it happened.
    if (OutputFile_AnyFailed()) {
        fprintf(stderr, "%s: some of the run's output could not be written\n", s_program);
        return code ? code : 2;
    }
    return code;
}
