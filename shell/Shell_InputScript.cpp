/*
 * Turns script text into frame-ordered input events. InputScript_Load reads a whole file into
 * memory and hands it to InputScript_Parse, which cuts each line at '#', splits it into words and
 * passes each non-empty line to ParseLine. ParseLine picks the event kind by the second word and
 * fills the event through the small field parsers and the two name tables. The first bad line ends
 * the parse with its number and what was expected, and Load puts the path in front.
 */
#include "Shell_InputScript.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "IO/Gamepad_Class.h"

namespace {

struct SName {
    const char* name;
    int32_t code;
};

// Named keys only: single letters and digits are mapped in InputScript_KeyCode, and "enter" and
// "return" give the same code.
constexpr SName kKeys[] = {
    {"space", 32},  {"left", 37},     {"up", 38},        {"right", 39}, {"down", 40}, {"shift", 16},
    {"enter", 13},  {"return", 13},   {"escape", 27},    {"backspace", 8}, {"tab", 9}, {"ctrl", 17},
    {"alt", 18},
};

constexpr SName kPadButtons[] = {
    {"face1", GP_FACE1},         {"face2", GP_FACE2},         {"face3", GP_FACE3},     {"face4", GP_FACE4},
    {"shoulderl", GP_SHOULDERL}, {"shoulderr", GP_SHOULDERR}, {"shoulderlb", GP_SHOULDERLB},
    {"shoulderrb", GP_SHOULDERRB}, {"select", GP_SELECT},     {"start", GP_START},     {"stickl", GP_STICKL},
    {"stickr", GP_STICKR},       {"padu", GP_PADU},           {"padd", GP_PADD},       {"padl", GP_PADL},
    {"padr", GP_PADR},
};

// A whole number from 1, or -1.
int64_t ParseFrame(const std::string& word) {
    // Twelve digits at most keep strtoll well inside int64, so it never saturates; signs, spaces
    // and "0" give -1, while "007" gives 7.
    if (word.empty() || word.size() > 12) return -1;
    for (char c : word)
        if (c < '0' || c > '9') return -1;
    const int64_t value = std::strtoll(word.c_str(), nullptr, 10);
    return value >= 1 ? value : -1;
}

// A finite number within the GUI's reach.
bool ParseCoordinate(const std::string& word, float* out) {
    // Checked first because strtod on "" stops at the terminator and would pass as 0.
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(word.c_str(), &end);
    // Trailing text ("12px"), an out-of-range errno, inf or nan, and magnitudes above 100000 all
    // fail, leaving *out unchanged.
    if (*end || errno != 0 || !std::isfinite(value) || std::fabs(value) > 100000.0) return false;
    *out = float(value);
    return true;
}

bool ParseState(const std::string& word, bool* down) {
    if (word == "down") *down = true;
    else if (word == "up") *down = false;
    else return false;
    return true;
}

// One line's event; "" when it is good, else what was expected.
std::string ParseLine(const std::vector<std::string>& words, SShellScriptEvent* e) {
    const char* kFrameFirst = "a frame number from 1, then key, pad, finger or report";
    e->frame = ParseFrame(words[0]);
    // A bad frame and a missing kind word give the same message; words[0] is read before the size
    // check because ParseLine is only called with at least one word.
    if (e->frame < 0 || words.size() < 2) return kFrameFirst;
    const std::string& what = words[1];
    if (what == "key") {
        e->kind = SShellScriptEvent::Key;
        if (words.size() != 4) return "FRAME key NAME down|up";
        e->code = InputScript_KeyCode(words[2]);
        if (e->code < 0) return "a key name (a ... z, 0 ... 9, space, left, right, up, down, shift, enter, escape, backspace, tab, ctrl, alt)";
        if (!ParseState(words[3], &e->down)) return "down or up after the key";
        return "";
    }
    if (what == "pad") {
        e->kind = SShellScriptEvent::PadButton;
        if (words.size() != 4) return "FRAME pad BUTTON down|up";
        e->code = InputScript_PadButton(words[2]);
        if (e->code < 0) return "a pad button (face1 ... face4, start, select, padu, padd, padl, padr, shoulderl, shoulderr)";
        if (!ParseState(words[3], &e->down)) return "down or up after the button";
        return "";
    }
    if (what == "finger") {
        e->kind = SShellScriptEvent::Finger;
        if (words.size() != 6) return "FRAME finger N X Y down|up";
        // A single digit only, so "10" fails; the code becomes the finger's number 0 ... 9.
        if (words[2].size() != 1 || words[2][0] < '0' || words[2][0] > '9') return "a finger number 0 ... 9";
        e->code = words[2][0] - '0';
        if (!ParseCoordinate(words[3], &e->x) || !ParseCoordinate(words[4], &e->y)) return "the finger's X and Y in GUI coordinates";
        if (!ParseState(words[5], &e->down)) return "down or up after the position";
        return "";
    }
    if (what == "report") {
        e->kind = SShellScriptEvent::Report;
        if (words.size() != 3) return "FRAME report NAME";
        e->name = words[2];
        return "";
    }
    // An unknown kind word falls back to the frame-first message.
    return kFrameFirst;
}

}  // namespace

int32_t InputScript_KeyCode(const std::string& name) {
    if (name.size() == 1) {
        const char c = name[0];
        // Lower-case letters take the upper-case code, e.g. "a" gives 65; upper-case letters and
        // digits are their own code.
        if (c >= 'a' && c <= 'z') return 'A' + (c - 'a');
        if (c >= 'A' && c <= 'Z') return c;
        if (c >= '0' && c <= '9') return c;
    }
    for (const SName& k : kKeys)
        if (name == k.name) return k.code;
    return -1;
}

int32_t InputScript_PadButton(const std::string& name) {
    for (const SName& b : kPadButtons)
        if (name == b.name) return b.code;
    return -1;
}

bool InputScript_Parse(const std::string& text, std::vector<SShellScriptEvent>* out, std::string* error) {
    // Cleared first; on failure out still holds the events of the lines above the bad one.
    out->clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    int64_t lastFrame = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        // Blank and comment-only lines are skipped but still counted, so error numbers match the
        // text's lines.
        if (words.empty()) continue;
        SShellScriptEvent e;
        e.line = number;
        const std::string expected = ParseLine(words, &e);
        if (!expected.empty()) {
            *error = std::to_string(number) + ": expected " + expected;
            return false;
        }
        // Equal frames pass, so several events can share a frame; lastFrame starts at 0, so the
        // first line's frame from 1 always passes.
        if (e.frame < lastFrame) {
            *error = std::to_string(number) + ": frame " + std::to_string(e.frame) + " is already past (the line above is at frame " +
                     std::to_string(lastFrame) + "); expected frames in order";
            return false;
        }
        lastFrame = e.frame;
        out->push_back(e);
    }
    return true;
}

bool InputScript_Load(const std::string& path, std::vector<SShellScriptEvent>* out, std::string* error) {
    // Read in binary; a '\r' before each newline is still whitespace to the word split, so CRLF
    // scripts parse the same.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = path + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    if (!InputScript_Parse(text.str(), out, error)) {
        *error = path + " line " + *error;
        return false;
    }
    return true;
}
