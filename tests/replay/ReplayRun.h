// What the replay tests read of a run: its checkpoints (canonical dumps and
// their SHA-256), the runtime errors it met, its save file and its post log,
// and how two of each differ.
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Sha256.h"

namespace replay {

struct SCheckpoint {
    std::string head;  // "frame F room NAME"
    std::string dump;  // canonical
    std::string hash;
    std::string Room() const { return head.substr(head.rfind(' ') + 1); }
};

inline std::string ReadText(const std::filesystem::path& path) {
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// The words of a list file, comments ("#" to the end of the line) left out.
inline std::set<std::string> ReadWords(const std::filesystem::path& path) {
    std::set<std::string> words;
    std::istringstream lines(ReadText(path));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line.substr(0, line.find('#')));
        for (std::string word; in >> word;) words.insert(word);
    }
    return words;
}

// The checkpoints of a run's file, canonical: the globals as written, then the
// instances of every object not in the presentation list, sorted by name and
// position. Error lines between checkpoints go to *errors when asked for.
inline std::vector<SCheckpoint> ReadCheckpoints(const std::filesystem::path& path, const std::set<std::string>& presentation,
                                                std::vector<std::string>* errors = nullptr) {
    std::vector<SCheckpoint> out;
    std::istringstream lines(ReadText(path));
    SCheckpoint current;
    struct SInstance {
        std::string name;
        double x, y;
        std::string line;
    };
    std::vector<SInstance> instances;
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == "checkpoint") {
            current = SCheckpoint{};
            instances.clear();
            inside = true;
        } else if (line == "end") {
            std::sort(instances.begin(), instances.end(), [](const SInstance& a, const SInstance& b) {
                return std::tie(a.name, a.x, a.y, a.line) < std::tie(b.name, b.x, b.y, b.line);
            });
            for (const SInstance& i : instances) current.dump += i.line + "\n";
            current.hash = Sha256Hex(current.dump);
            out.push_back(current);
            inside = false;
        } else if (!inside) {
            if (errors && line.rfind("error ", 0) == 0) errors->push_back(line);
        } else if (line.rfind("instance ", 0) == 0) {
            std::istringstream words(line.substr(9));
            SInstance i;
            words >> i.name >> i.x >> i.y;
            i.line = line;
            if (!presentation.count(i.name)) instances.push_back(i);
        } else {
            if (current.head.empty()) current.head = line;
            current.dump += line + "\n";
        }
    }
    return out;
}

// The line-by-line difference of two texts, "-" expected and "+" found.
inline std::string Diff(const std::string& expected, const std::string& found) {
    std::multiset<std::string> a, b;
    std::istringstream ea(expected), fb(found);
    for (std::string line; std::getline(ea, line);) a.insert(line);
    for (std::string line; std::getline(fb, line);) b.insert(line);
    std::string out;
    for (const std::string& line : a)
        if (b.count(line) < a.count(line) && out.find("- " + line + "\n") == std::string::npos) out += "- " + line + "\n";
    for (const std::string& line : b)
        if (a.count(line) < b.count(line) && out.find("+ " + line + "\n") == std::string::npos) out += "+ " + line + "\n";
    return out;
}

// The first checkpoint where two runs part, with its diff; "" when they agree.
inline std::string FirstDifference(const std::vector<SCheckpoint>& expected, const std::vector<SCheckpoint>& found) {
    for (size_t i = 0; i < std::max(expected.size(), found.size()); ++i) {
        if (i >= expected.size()) return "an extra checkpoint: " + found[i].head;
        if (i >= found.size()) return "a missing checkpoint: " + expected[i].head;
        if (expected[i].hash != found[i].hash)
            return "checkpoint " + std::to_string(i) + " (" + expected[i].head + ") differs:\n" + Diff(expected[i].dump, found[i].dump);
    }
    return "";
}

// What a run's checkpoints (FILE) get wrong against an expected run's dumps,
// "" when nothing: a runtime error, no expected run, or the first difference's
// first line. `presentation` names the manifest's presentation-only variables.
inline std::string AgainstExpectedRun(const std::filesystem::path& checkpoints, const std::filesystem::path& expectedDumps,
                                      const std::filesystem::path& presentation) {
    std::vector<std::string> errors;
    const std::vector<SCheckpoint> found = ReadCheckpoints(checkpoints, ReadWords(presentation), &errors);
    if (!errors.empty()) return "a runtime error: " + errors.front();
    // Expected dumps are already canonical: read back with nothing left out.
    const std::vector<SCheckpoint> expected = ReadCheckpoints(expectedDumps, {});
    if (expected.empty()) return "no expected run in " + expectedDumps.string();
    const std::string difference = FirstDifference(expected, found);
    return difference.empty() ? "" : "not the expected run: " + difference.substr(0, difference.find('\n'));
}

// The committed forms of a run's checkpoints: every dump, and the hash list.
inline std::string DumpsText(const std::vector<SCheckpoint>& checkpoints) {
    std::string text;
    for (const SCheckpoint& c : checkpoints) text += "checkpoint\n" + c.dump + "end\n";
    return text;
}
inline std::string HashesText(const std::vector<SCheckpoint>& checkpoints) {
    std::string text;
    for (const SCheckpoint& c : checkpoints) text += c.hash + "  " + c.head + "\n";
    return text;
}

// A save file ("[section]" lines, then key="value" lines) as "section key value"
// lines, sorted: what the game reads back, whatever the order it was written in.
inline std::string CanonicalSave(const std::string& text) {
    std::vector<std::string> entries;
    std::istringstream lines(text);
    std::string section;
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        entries.push_back(section + " " + line.substr(0, equals) + " " + value);
    }
    std::sort(entries.begin(), entries.end());
    std::string out;
    for (const std::string& e : entries) out += e + "\n";
    return out;
}

// The last frame a run script names.
inline int64_t LastScriptFrame(const std::string& script) {
    int64_t last = 0;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        int64_t frame = 0;
        if (words >> frame) last = std::max(last, frame);
    }
    return last;
}

// A run script's setting in its header, "# NAME: VALUE"; "" when absent.
inline std::string ScriptSetting(const std::string& script, const std::string& name) {
    std::istringstream lines(script);
    const std::string head = "# " + name + ":";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(head, 0) != 0) continue;
        std::string value = line.substr(head.size());
        value.erase(0, value.find_first_not_of(' '));
        while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
        return value;
    }
    return "";
}

}  // namespace replay
