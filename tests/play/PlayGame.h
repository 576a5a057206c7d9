// The game program run headless as a player would run it: from boot, in a
// folder of its own with an empty save area (or one holding a given save),
// with the arguments given; its exit code, its log and its state reports.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace play {

struct SReport {
    int64_t frame = 0;
    std::map<std::string, std::string> values;
    std::string Text(const std::string& key) const {
        const auto it = values.find(key);
        return it == values.end() ? "?" : it->second;
    }
    double Number(const std::string& key) const {
        const auto it = values.find(key);
        return it == values.end() || it->second == "none" ? -1e300 : std::stod(it->second);
    }
};

struct SPlay {
    int exitCode = -1;
    std::string log;
    std::map<std::string, SReport> reports;
};

// The path of a script beside the play tests.
inline std::string ScriptPath(const std::string& name) { return std::string(VN_PLAY_SCRIPTS) + "/" + name; }

// Starts the game in folder (made and emptied by the caller) with its saves in
// folder/save and its output in folder/log.txt, without waiting for it; saveIni,
// when given, is the save file it starts from. Answers its process id.
inline pid_t StartGame(const std::filesystem::path& folder, const std::vector<std::string>& arguments, const std::string& saveIni = "") {
    std::filesystem::create_directories(folder / "save" / "game");
    if (!saveIni.empty()) std::ofstream(folder / "save" / "game" / "save.ini") << saveIni;
    const std::filesystem::path logPath = folder / "log.txt";
    std::vector<std::string> words = {VN_GAME_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        if (chdir(folder.c_str()) != 0) _exit(126);
        setenv("XDG_DATA_HOME", (folder / "save").c_str(), 1);
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(VN_GAME_PATH, argv.data());
        _exit(127);
    }
    return pid;
}

// Runs the game as StartGame does and waits for it to end.
inline SPlay PlayGame(const std::filesystem::path& folder, const std::vector<std::string>& arguments, const std::string& saveIni = "") {
    const pid_t pid = StartGame(folder, arguments, saveIni);
    const std::filesystem::path logPath = folder / "log.txt";
    SPlay play;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) play.exitCode = WEXITSTATUS(status);
    std::stringstream text;
    text << std::ifstream(logPath).rdbuf();
    play.log = text.str();
    std::istringstream lines(play.log);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("report ", 0) != 0) continue;
        std::istringstream reportWords(line.substr(7));
        std::string name, word;
        reportWords >> name;
        SReport r;
        while (reportWords >> word) {
            const size_t eq = word.find('=');
            if (eq != std::string::npos) r.values[word.substr(0, eq)] = word.substr(eq + 1);
        }
        r.frame = int64_t(r.Number("frame"));
        play.reports[name] = r;
    }
    return play;
}

// A folder of the test's own under the temporary directory, empty.
inline std::filesystem::path TestFolder(const std::string& prefix) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         (prefix + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace play
