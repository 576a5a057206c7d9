// The runner command: starts the runner on the headless shell with a command
// line built from the program's arguments ("-game" names the archive), and
// exits with the game's exit code.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Devize/Devize_CommandLine.h"
#include "Devize/Vornic.h"
#include "Shell.h"
#include "headless/Shell_Headless.h"

namespace {

// The argument that follows the option, "" when absent.
std::string OptionValue(const std::vector<std::string>& arguments, const char* option) {
    for (size_t i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == option) return arguments[i + 1];
    return {};
}

std::string AsDirectory(const std::filesystem::path& path) {
    std::string text = path.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::optional<std::string> commandLine = CommandLine_Build(arguments);
    if (!commandLine) {
        fprintf(stderr, "runner: an argument holds a double quote, which the runner's command line cannot carry\n");
        return 2;
    }
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    SShellConfig config;
    // Relative paths (the game's included) are read from the working directory;
    // the game saves beside its archive.
    config.bundleDirectory = AsDirectory(here);
    config.saveDirectory = config.bundleDirectory;
    const std::string game = OptionValue(arguments, "-game");
    if (!game.empty()) {
        const std::filesystem::path folder = (here / game).parent_path();
        if (!folder.empty()) config.saveDirectory = AsDirectory(folder);
    }
    config.inputRecording = OptionValue(arguments, "-playback");
    Runner_SetCommandLine(commandLine->c_str());
    return Shell_Run(Shell_Headless(), config);
}
