// A recorded run back into a run script: the runner's input record (one
// 5086-byte image of the input state a frame) and the position track beside
// it (x and y of pointer devices 0-9 a frame, 80 bytes) give every key and
// every finger of the frame it went down or up, and every move of a held
// finger. Pads are not in the record and come back as nothing.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Shell_InputScript.h"

namespace replayscript {

// Offsets in a frame record.
constexpr size_t kRecordBytes = 5086, kTrackBytes = 80;
constexpr size_t kKeyReleased = 4368, kKeyPressed = 4624;
constexpr size_t kButtonReleased = 4990, kButtonPressed = 5020;
constexpr int kDevices = 10;

inline std::string ReadFile(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = bool(in);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline int32_t Word(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(bytes[at + size_t(i)]);
    return int32_t(v);
}

// The script name of a key code, "" for a key scripts cannot name.
inline std::string KeyName(int code) {
    static const char* const kNamed[] = {"space", "left", "up", "right", "down", "shift", "enter",
                                         "escape", "backspace", "tab", "ctrl", "alt"};
    if (code >= 'A' && code <= 'Z') return std::string(1, char('a' + (code - 'A')));
    if (code >= '0' && code <= '9') return std::string(1, char(code));
    for (const char* name : kNamed)
        if (InputScript_KeyCode(name) == code) return name;
    return {};
}

// A position in GUI units, as short as it reads.
inline std::string Coordinate(int32_t devicePixels, double scale) {
    char text[32];
    snprintf(text, sizeof text, "%.3f", double(devicePixels) / scale);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// The script of a record and its track; scale is the device pixels of one
// GUI unit (2 on the headless phone). False with the reason when the files
// are missing or do not belong together.
inline bool RecordToScript(const std::string& recordPath, double scale, std::string* script, std::string* error) {
    bool recordOk = false, trackOk = false;
    const std::string record = ReadFile(recordPath, &recordOk);
    const std::string track = ReadFile(recordPath + ".pos", &trackOk);
    if (!recordOk) return *error = recordPath + " cannot be read", false;
    if (!trackOk) return *error = recordPath + ".pos (the position track) cannot be read", false;
    if (!(scale > 0.0) || !std::isfinite(scale)) return *error = "the scale must be a positive number", false;
    const size_t frames = record.size() / kRecordBytes;
    if (record.size() % kRecordBytes) return *error = recordPath + " is not a whole number of frame records", false;
    if (track.size() < frames * kTrackBytes) return *error = recordPath + ".pos holds fewer frames than the record", false;
    script->clear();
    bool held[kDevices] = {};
    int32_t at[kDevices][2] = {};
    for (size_t f = 0; f < frames; ++f) {
        const size_t r = f * kRecordBytes, t = f * kTrackBytes;
        const std::string frame = std::to_string(f + 1);
        for (int k = 0; k < 256; ++k) {
            const std::string name = KeyName(k);
            if (name.empty()) continue;
            if (record[r + kKeyPressed + size_t(k)]) *script += frame + " key " + name + " down\n";
            if (record[r + kKeyReleased + size_t(k)]) *script += frame + " key " + name + " up\n";
        }
        for (int d = 0; d < kDevices; ++d) {
            const int32_t x = Word(track, t + 8 * size_t(d)), y = Word(track, t + 8 * size_t(d) + 4);
            // Any of the device's three buttons is the finger.
            bool pressed = false, released = false;
            for (int b = 0; b < 3; ++b) {
                pressed |= record[r + kButtonPressed + size_t(3 * d + b)] != 0;
                released |= record[r + kButtonReleased + size_t(3 * d + b)] != 0;
            }
            const std::string where = " finger " + std::to_string(d) + " " + Coordinate(x, scale) + " " + Coordinate(y, scale);
            // A finger lifted and put down again in one frame: up first.
            if (released && held[d]) *script += frame + where + " up\n", held[d] = false;
            if (pressed || (held[d] && (x != at[d][0] || y != at[d][1]))) *script += frame + where + " down\n", held[d] = true;
            else if (released && !pressed) held[d] = false;
            at[d][0] = x, at[d][1] = y;
        }
    }
    return true;
}

}  // namespace replayscript
