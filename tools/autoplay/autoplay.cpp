// The run author: plays the game headless on the phone, deciding each frame's
// touches from the game's own state, and writes the touches it gave as an input
// script (the format of the game program's --input) that replays the same run.
//
// The touches go in exactly as the game program feeds a script: after frame N
// the events of frame N + 1 reach the touch table before the next refresh's
// touch pass, at the positions of the last frame's GUI transform. Play is
// searched by forking the whole process: at the start of each stretch of a
// level the process waits while a child plays the stretch with one way of
// playing; a stretch played without damage and with progress is kept (the
// waiting process ends and the child goes on), else the next way is tried, and
// after every way failed the best of them is played again and kept.
//
// A run can continue another: the script's first K frames go in as the game
// program feeds them, and the author plays on from there.
//
// usage: autoplay --out SCRIPT [--seed N] [--results K] [--frames N] [--continue SCRIPT [--from K]]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Areas.h"
#include "Bot.h"
#include "Code/Code_GC.h"
#include "Code/Code_Load.h"
#include "GameRuntime.h"
#include "Platform/Random.h"
#include "Shell.h"
#include "Shell_InputScript.h"
#include "Sound/Audio_Group.h"
#include "headless/Shell_Headless.h"

namespace {

pid_t s_player = 0;

// Stopping the author stops the whole search (the player's process group).
void StopSearch(int signal) {
    if (s_player > 0) kill(-s_player, SIGKILL);
    _exit(128 + signal);
}

const char kUsage[] =
    "usage: autoplay --out SCRIPT [--seed N] [--results K] [--frames N] [--tries N] [--backtrack N] [--verbose]\n"
    "                [--trace FROM TO] [--continue SCRIPT [--from K]] [--practice-boss SEED ...]\n"
    "                [--practice-level AREA LEVEL ...]\n"
    "  --seed: the game program's --seed the script is replayed with (1000)\n"
    "  --results: stop once the K-th level result screen is left (0, the default: play to\n"
    "             the menu after the ending)\n"
    "  --frames: give up after N frames (200000); the run so far goes to SCRIPT.partial\n"
    "  --tries: ways of playing tried for each stretch before the best is kept (8)\n"
    "  --backtrack: a stretch where every way fails sends play back up to N - 1 kept\n"
    "               stretches to try their other ways (3; 1 never goes back)\n"
    "  --trace: print the player and the fingers each frame from FROM to TO\n"
    "  --continue: play the script's events up to frame K (its last, by default) first,\n"
    "              then play on; the script written starts with them\n"
    "  --practice-boss SEED [--practice-hp N] [--practice-gun N] [--practice-ammo N]: an\n"
    "              authoring aid, never for a committed run: from the menu straight to a final\n"
    "              level seeded SEED with N hit points, gun N and a charge of N, the boss\n"
    "              fought and the ending played;\n"
    "              --practice-short cuts the boss's hit points (the game's debug switch),\n"
    "              to try the ending's play\n"
    "  --practice-level AREA LEVEL [--practice-hp N] [--practice-gun N]: an authoring aid,\n"
    "              never for a committed run: from the menu straight to the level seeded\n"
    "              --seed, with N hit points and gun N, played to its result screen (area 5:\n"
    "              to the boss) or the player's death, and what hurt the player printed\n";

std::string ProgramFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "./";
    return self.parent_path().string() + "/";
}

}  // namespace

int main(int argc, char** argv) {
    SBotOptions options;
    std::string continueScript;
    int64_t continueFrom = -1;
    SAreasPractice practice;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--out" && hasValue) options.out = argv[++i];
        else if (a == "--seed" && hasValue) options.seed = atoi(argv[++i]);
        else if (a == "--results" && hasValue) options.results = atoi(argv[++i]);
        else if (a == "--frames" && hasValue) options.maxFrames = atoi(argv[++i]);
        else if (a == "--tries" && hasValue) options.tries = atoi(argv[++i]);
        else if (a == "--backtrack" && hasValue) options.backtrack = atoi(argv[++i]);
        else if (a == "--verbose") options.verbose = true;
        else if (a == "--trace" && i + 2 < argc) {
            options.traceFrom = atoll(argv[++i]);
            options.traceTo = atoll(argv[++i]);
        }
        else if (a == "--continue" && hasValue) continueScript = argv[++i];
        else if (a == "--from" && hasValue) continueFrom = atoll(argv[++i]);
        else if (a == "--practice-boss" && hasValue) options.practiceBoss = options.seed = atoi(argv[++i]);
        else if (a == "--practice-hp" && hasValue) options.practiceHp = atoi(argv[++i]);
        else if (a == "--practice-gun" && hasValue) options.practiceGun = atoi(argv[++i]);
        else if (a == "--practice-ammo" && hasValue) options.practiceAmmo = atoi(argv[++i]);
        else if (a == "--practice-short") options.practiceShort = true;
        else if (a == "--practice-level" && i + 2 < argc) {
            practice.area = atoi(argv[++i]);
            practice.level = atoi(argv[++i]);
        }
        else {
            fprintf(stderr, "%s", kUsage);
            return 2;
        }
    }
    if (practice.area != 0) {
        practice.hp = options.practiceHp;
        practice.gun = options.practiceGun;
        practice.seed = options.seed;
        Areas_SetPractice(practice);
    }
    if (options.out.empty() || options.seed < 1 || options.tries < 1 || options.backtrack < 1 ||
        (practice.area != 0 && (practice.area < 1 || practice.area > 5 || practice.level < 1 || practice.level > 3 ||
                                options.practiceBoss > 0))) {
        fprintf(stderr, "%s", kUsage);
        return 2;
    }
    std::vector<SShellScriptEvent> prefix;
    if (!continueScript.empty()) {
        std::vector<SShellScriptEvent> events;
        std::string error;
        if (!InputScript_Load(continueScript, &events, &error)) {
            fprintf(stderr, "autoplay: %s\n", error.c_str());
            return 2;
        }
        if (continueFrom < 0) continueFrom = events.empty() ? 0 : events.back().frame;
        for (const SShellScriptEvent& e : events)
            if (e.frame <= continueFrom) prefix.push_back(e);
        // The lines as they stand, comments left out: the new script's header says what it is.
        std::ifstream in(continueScript);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            long long frame = 0;
            if (line.empty() || line[0] == '#' || !(fields >> frame) || frame > continueFrom) continue;
            options.continueLines.push_back(line);
        }
        options.continueFrom = continueFrom;
    }
    // The surroundings the replay harness fixes, and an empty save area.
    char folder[] = "/tmp/vn_autoplay_XXXXXX";
    if (!mkdtemp(folder)) {
        perror("autoplay: mkdtemp");
        return 2;
    }
    setenv("XDG_DATA_HOME", folder, 1);
    setenv("TZ", "UTC", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANG", "C.UTF-8", 1);
    // A forked copy has only the thread that forked: the rasteriser draws on
    // the calling thread and the collector finalises on it too.
    setenv("LP_NUM_THREADS", "0", 1);
    // Nor may a copy inherit the shader cache's writer thread, waiting on a
    // queue the copy would signal forever.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    GC_MultithreadRequest = false;
    std::filesystem::remove(options.out);

    // Every process of the search is a descendant of this one, which stays
    // their reaper and waits for the last of them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // A copy that waited above a line may be gone when the line reports to it.
    signal(SIGPIPE, SIG_IGN);
    const pid_t player = fork();
    if (player < 0) {
        perror("autoplay: fork");
        return 2;
    }
    if (player == 0) setpgid(0, 0);
    if (player > 0) {
        setpgid(player, player);
        s_player = player;
        signal(SIGINT, StopSearch);
        signal(SIGTERM, StopSearch);
        int status = 0;
        while (wait(&status) > 0 || errno == EINTR) {
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        if (!std::filesystem::exists(options.out)) {
            fprintf(stderr, "autoplay: no script was written\n");
            return 1;
        }
        printf("%s\n", options.out.c_str());
        return 0;
    }

    SShellConfig config;
    config.device = EShellDevice::Phone;
    config.bundleDirectory = ProgramFolder();
    config.saveDirectory = std::string(folder) + "/game/";
    std::filesystem::create_directories(config.saveDirectory);
    config.frames = options.maxFrames;
    config.inputScript = prefix;
    Random_SetRandomizeBase(uint32_t(options.seed));
    AudioGroup_SetFrameExact(true);
    Code_SetCompiledGame(CompiledGame_FillDesc);
    Bot_Start(options, Shell_Headless());
    Shell_SetFrameHook(Bot_Frame);
    const int code = Shell_Run(Shell_Headless(), config);
    Bot_Finish(code);
    _exit(0);
}
