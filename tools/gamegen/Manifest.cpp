/*
 * Reads a folder of plain-text manifest files into one Manifest, checking every line as it goes
 * and ending the program at the first bad one with its file and line number. Each reader handles
 * one file: ReadLines splits it into words, the reader fills entries field by field, checks pinned
 * indices and unique names, then resolves names that point at other entries. ReadManifest calls
 * the readers in a fixed order because later ones look up names in lists that earlier ones filled:
 * objects need sprites, and depths and rooms need objects. An object with no given GUID gets one
 * hashed from its name, so the same manifest gives the same result.
 */
#include "Manifest.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace gamegen {

void Fail(const Where& where, const std::string& reason) {
    fprintf(stderr, "%s:%d: %s\n", where.file.c_str(), where.line, reason.c_str());
    exit(1);
}

namespace {

// One manifest line that holds something: where it came from and its blank-separated words.
// ReadLines keeps only lines with at least one word, so readers may read tokens[0] without
// checking the size.
struct Line {
    Where where;
    std::vector<std::string> tokens;
};

// The lines of a manifest file that hold something, split at blanks; "#" starts a comment.
std::vector<Line> ReadLines(const std::string& path) {
    std::ifstream in(path);
    if (!in) Fail(Where{path, 0}, "cannot be read");
    std::vector<Line> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Every physical line is counted from 1, comments and blank lines included, so reported
        // numbers match what an editor shows.
        ++number;
        const size_t hash = text.find('#');
        // Everything from the first '#' on is dropped, so a '#' can never be part of a value.
        if (hash != std::string::npos) text.resize(hash);
        std::istringstream words(text);
        Line line{Where{path, number}, {}};
        std::string word;
        while (words >> word) line.tokens.push_back(word);
        if (!line.tokens.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

int ToInt(const Where& where, const std::string& text) {
    char* end = nullptr;
    const long v = strtol(text.c_str(), &end, 10);
    // The whole token must be the number. "12px" leaves end on 'p' and fails, and an empty token
    // fails even though strtol would give 0 for it.
    if (text.empty() || *end) Fail(where, "\"" + text + "\" is not a whole number");
    return int(v);
}

float ToFloat(const Where& where, const std::string& text) {
    char* end = nullptr;
    const float v = strtof(text.c_str(), &end);
    // Same rule as ToInt: trailing characters or an empty token stop the generator.
    if (text.empty() || *end) Fail(where, "\"" + text + "\" is not a number");
    return v;
}

// Splits "key=value"; a token without "=" gives an empty value.
std::pair<std::string, std::string> KeyValue(const std::string& token) {
    // Splits at the first '='. "box=1,2,3,4" gives box and "1,2,3,4", "a=b=c" gives a and "b=c",
    // and a bare flag such as "digits" gives digits and an empty value.
    const size_t eq = token.find('=');
    if (eq == std::string::npos) return {token, ""};
    return {token.substr(0, eq), token.substr(eq + 1)};
}

// A name a C++ identifier can carry.
void CheckName(const Where& where, const std::string& name) {
    // Names become C++ identifiers, so the first character may not be a digit and every character
    // must be a letter, a digit or '_'. "9lives" and "my-obj" both stop the generator.
    bool ok = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
    for (char c : name) ok = ok && (isalnum(uint8_t(c)) || c == '_');
    if (!ok) Fail(where, "\"" + name + "\" is not a usable name");
}

// The "@N" pin of a line, checked against the index the line gives.
void CheckPin(const Line& line, const std::string& token, size_t index, std::map<int, std::string>& pins, const std::string& name) {
    // The token is "@N". The index is the entry's position before it is pushed, with "-" lines
    // counted, so "@3" on the fourth line of entries passes. A pin used twice in one file fails
    // before the position check, and the message names both entries.
    const int pin = ToInt(line.where, token.substr(1));
    if (auto it = pins.find(pin); it != pins.end())
        Fail(line.where, "two resources on pinned index " + std::to_string(pin) + ": " + it->second + " and " + name);
    pins[pin] = name;
    if (size_t(pin) != index)
        Fail(line.where, name + " is pinned to index " + std::to_string(pin) + " but stands at index " + std::to_string(index));
}

// Works on any entry type with name and where. The first entry of each name is remembered, so a
// duplicate's message points back to it. Unnamed entries from "-" lines are skipped, so any number
// of them may stand in a list.
template <class T>
void CheckUnique(const std::vector<T>& entries, const char* kind) {
    std::map<std::string, const Where*> seen;
    for (const T& e : entries) {
        if (e.name.empty()) continue;
        auto [it, fresh] = seen.emplace(e.name, &e.where);
        if (!fresh)
            Fail(e.where, std::string("duplicate ") + kind + " name " + e.name + " (first at line " + std::to_string(it->second->line) + ")");
    }
}

// 64-bit FNV-1a: each byte is XORed in, then multiplied by the FNV prime. The result depends only
// on the text and the starting basis.
uint64_t Fnv1a(const std::string& text, uint64_t basis) {
    uint64_t h = basis;
    for (char c : text) {
        h ^= uint8_t(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

// A GUID made from the name alone, so an object without one given keeps it.
std::string DerivedGuid(const std::string& name) {
    // Two hashes with different bases, the second over the name with "#" appended, so that a and b
    // differ. The text takes the top 32 bits, bits 16-31 and bits 0-15 of a, then the top 16 and
    // the low 48 bits of b, all as lower-case hex. The 36-character result therefore always passes
    // IsGuid.
    const uint64_t a = Fnv1a(name, 0xcbf29ce484222325ull), b = Fnv1a(name + "#", 0x84222325cbf29ce4ull);
    char text[40];
    snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", uint32_t(a >> 32), uint32_t(a >> 16) & 0xFFFF, uint32_t(a) & 0xFFFF,
             uint32_t(b >> 48), (unsigned long long)(b & 0xFFFFFFFFFFFFull));
    return text;
}

bool IsGuid(const std::string& g) {
    // Accepts only the 36-character 8-4-4-4-12 form, with dashes at positions 8, 13, 18 and 23 and
    // lower-case hex digits everywhere else. An upper-case digit or a misplaced dash is refused.
    if (g.size() != 36) return false;
    for (size_t i = 0; i < g.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (g[i] == '-')) return false;
        if (!dash && !((g[i] >= '0' && g[i] <= '9') || (g[i] >= 'a' && g[i] <= 'f'))) return false;
    }
    return true;
}

struct EventKind {
    const char* word;
    int type;
};
// Maps the event words of objects.txt to their numeric types. A type not listed here has no word,
// so it cannot be written in the manifest and EventWord answers an empty string for it. Type 4
// (Collision) is the only one whose subtype is written as an object name.
constexpr EventKind kEventKinds[] = {{"Create", 0}, {"Destroy", 1}, {"Alarm", 2},     {"Step", 3},       {"Collision", 4},
                                     {"Other", 7},  {"Draw", 8},    {"KeyPress", 9}, {"KeyRelease", 10}, {"CleanUp", 12},
                                     {"PreCreate", 14}};

// Each sprite line gives name, width, height, x origin and y origin, then key=value fields in any
// order. A line starting with "-" adds an unnamed default entry, so later sprites keep their index
// positions.
void ReadSprites(const std::string& folder, Manifest& m) {
    std::map<int, std::string> pins;
    for (const Line& line : ReadLines(folder + "/sprites.txt")) {
        SpriteEntry s;
        s.where = line.where;
        const auto& t = line.tokens;
        if (t[0] == "-") {
            m.sprites.push_back(s);
            continue;
        }
        if (t.size() < 5) Fail(line.where, "a sprite needs name, width, height and origin");
        s.name = t[0];
        CheckName(line.where, s.name);
        s.width = ToInt(line.where, t[1]);
        s.height = ToInt(line.where, t[2]);
        s.xOrigin = ToInt(line.where, t[3]);
        s.yOrigin = ToInt(line.where, t[4]);
        if (s.width < 1 || s.height < 1 || s.width > 2040 || s.height > 2040) Fail(line.where, "sprite size out of range");
        // The collision box starts as the whole image, with right and bottom inclusive: a 16 by 8
        // sprite gets 0,0 to 15,7.
        s.boxRight = s.width - 1;
        s.boxBottom = s.height - 1;
        for (size_t i = 5; i < t.size(); ++i) {
            const auto [key, value] = KeyValue(t[i]);
            if (key[0] == '@') CheckPin(line, key, m.sprites.size(), pins, s.name);
            else if (key == "frames") s.frames = ToInt(line.where, value);
            else if (key == "digits") s.digits = true;
            else if (key == "circle") s.mask = SpriteEntry::Ellipse;
            else if (key == "empty") s.mask = SpriteEntry::Empty;
            else if (key == "draw") s.rule = value;
            else if (key == "class") {
                // Each colour class is stored as one letter, and any other word stops the
                // generator.
                static const std::map<std::string, char> classes = {{"white", 'w'}, {"red", 'r'}, {"black", 'k'}, {"blue", 'b'}};
                auto it = classes.find(value);
                if (it == classes.end()) Fail(line.where, "unknown colour class " + value);
                s.colourClass = it->second;
            } else if (key == "box") {
                int l, tp, r, b;
                // A rectangle-mask box may reach past the image within the ±100000 bounds checked
                // here, but right must be at least left and bottom at least top.
                if (sscanf(value.c_str(), "%d,%d,%d,%d", &l, &tp, &r, &b) != 4 || r < l || b < tp || l < -100000 || tp < -100000 ||
                    r > 100000 || b > 100000)
                    Fail(line.where, "box must be left,top,right,bottom with right >= left and bottom >= top");
                s.boxLeft = l, s.boxTop = tp, s.boxRight = r, s.boxBottom = b;
            } else Fail(line.where, "unknown sprite field " + t[i]);
        }
        // Checked after the field loop, so the default frame count and any given one are both held
        // to 1 to 64.
        if (s.frames < 1 || s.frames > 64) Fail(line.where, "frame count out of range");
        // Per-pixel masks hold only the image's pixels; a box past it would
        // promise collisions the mask cannot give.
        if (s.mask != SpriteEntry::Rectangle && (s.boxLeft < 0 || s.boxTop < 0 || s.boxRight >= s.width || s.boxBottom >= s.height))
            Fail(line.where, "the box of a circle or empty mask must lie inside the sprite");
        m.sprites.push_back(s);
    }
    CheckUnique(m.sprites, "sprite");
}

// "a,b" as two numbers.
std::pair<double, double> NumberPair(const Where& where, const std::string& key, const std::string& text) {
    // Splits at the first comma. "440,880" gives 440 and 880, while "1,2,3" leaves "2,3" for the
    // second number, which ToFloat refuses.
    const size_t comma = text.find(',');
    if (comma == std::string::npos) Fail(where, key + " needs two numbers separated by a comma");
    return {ToFloat(where, text.substr(0, comma)), ToFloat(where, text.substr(comma + 1))};
}

// The synthesis fields of an effect and the style fields of a tune; false for
// a field that is neither.
bool ReadSoundField(const Where& where, const std::string& key, const std::string& value, SoundEntry& s) {
    // The kind comes from the line's second word and is set before any field is read, so each
    // field can be checked against it. A silence line accepts neither set of fields.
    const bool effect = key == "wave" || key == "pitch" || key == "env" || key == "vib" || key == "noise" || key == "repeat";
    const bool tune = key == "tempo" || key == "mode" || key == "root";
    if (!effect && !tune) return false;
    if (effect && s.kind != SoundEntry::Effect) Fail(where, key + " is a field of effects");
    if (tune && s.kind != SoundEntry::Music) Fail(where, key + " is a field of music");
    EffectVoice& v = s.voice;
    if (key == "wave") {
        static const std::map<std::string, EffectVoice::Wave> waves = {{"square", EffectVoice::Square}, {"triangle", EffectVoice::Triangle},
                                                                       {"sine", EffectVoice::Sine},     {"saw", EffectVoice::Saw},
                                                                       {"noise", EffectVoice::Noise}};
        auto it = waves.find(value);
        if (it == waves.end()) Fail(where, "unknown wave " + value);
        v.wave = it->second;
    } else if (key == "pitch") {
        std::tie(v.startHz, v.endHz) = NumberPair(where, key, value);
        // The negated test also refuses NaN, since every comparison with NaN is false.
        if (!(v.startHz >= 20 && v.startHz <= 12000 && v.endHz >= 20 && v.endHz <= 12000)) Fail(where, "pitch out of range 20 to 12000 Hz");
    } else if (key == "env") {
        int a, su, d;
        if (sscanf(value.c_str(), "%d,%d,%d", &a, &su, &d) != 3 || a < 0 || su < 0 || d < 0)
            Fail(where, "env needs attack,sustain,decay in milliseconds");
        v.attackMs = a, v.sustainMs = su, v.decayMs = d;
    } else if (key == "vib") {
        std::tie(v.vibratoSemitones, v.vibratoHz) = NumberPair(where, key, value);
        if (!(v.vibratoSemitones >= 0 && v.vibratoSemitones <= 12 && v.vibratoHz >= 0 && v.vibratoHz <= 100))
            Fail(where, "vib needs a depth of 0 to 12 semitones and a rate of 0 to 100 Hz");
    } else if (key == "noise") {
        v.noisePercent = ToInt(where, value);
        if (v.noisePercent < 0 || v.noisePercent > 100) Fail(where, "noise out of range 0 to 100");
    } else if (key == "repeat") {
        v.repeat = ToInt(where, value);
        if (v.repeat < 1 || v.repeat > 16) Fail(where, "repeat out of range 1 to 16");
    } else if (key == "tempo") {
        s.tune.tempo = ToInt(where, value);
        if (s.tune.tempo < 40 || s.tune.tempo > 240) Fail(where, "tempo out of range 40 to 240");
    } else if (key == "mode") {
        static const std::map<std::string, TuneStyle::Mode> modes = {{"major", TuneStyle::Major},       {"minor", TuneStyle::Minor},
                                                                     {"dorian", TuneStyle::Dorian},     {"phrygian", TuneStyle::Phrygian},
                                                                     {"pentatonic", TuneStyle::Pentatonic}};
        auto it = modes.find(value);
        if (it == modes.end()) Fail(where, "unknown mode " + value);
        s.tune.mode = it->second;
    } else {
        // Only "root" can reach this branch, because the early return let through no other key.
        s.tune.root = ToInt(where, value);
        if (s.tune.root < 36 || s.tune.root > 72) Fail(where, "root out of range 36 to 72");
    }
    return true;
}

// Each sound line gives name, kind and length in milliseconds, then fields. As with sprites, a "-"
// line keeps an index position free.
void ReadSounds(const std::string& folder, Manifest& m) {
    std::map<int, std::string> pins;
    for (const Line& line : ReadLines(folder + "/sounds.txt")) {
        SoundEntry s;
        s.where = line.where;
        const auto& t = line.tokens;
        if (t[0] == "-") {
            m.sounds.push_back(s);
            continue;
        }
        if (t.size() < 3) Fail(line.where, "a sound needs name, kind and length");
        s.name = t[0];
        CheckName(line.where, s.name);
        if (t[1] == "effect") s.kind = SoundEntry::Effect;
        else if (t[1] == "music") s.kind = SoundEntry::Music;
        else if (t[1] == "silence") s.kind = SoundEntry::Silence;
        else Fail(line.where, "unknown sound kind " + t[1]);
        s.milliseconds = ToInt(line.where, t[2]);
        if (s.milliseconds < 10 || s.milliseconds > 20000) Fail(line.where, "sound length out of range");
        for (size_t i = 3; i < t.size(); ++i) {
            const auto [key, value] = KeyValue(t[i]);
            if (key[0] == '@') CheckPin(line, key, m.sounds.size(), pins, s.name);
            else if (key == "group") s.group = ToInt(line.where, value);
            else if (!ReadSoundField(line.where, key, value, s)) Fail(line.where, "unknown sound field " + t[i]);
        }
        if (s.group < 0 || s.group > 6) Fail(line.where, "audio group out of range 0 to 6");
        // Group 0 is the default, and only music may be put in groups 1 to 6.
        if (s.group > 0 && s.kind != SoundEntry::Music) Fail(line.where, "only music goes into the group files");
        m.sounds.push_back(s);
    }
    CheckUnique(m.sounds, "sound");
}

void ReadShaders(const std::string& folder, Manifest& m) {
    std::map<int, std::string> pins;
    for (const Line& line : ReadLines(folder + "/shaders.txt")) {
        ShaderEntry s;
        s.where = line.where;
        const auto& t = line.tokens;
        if (t[0] == "-") {
            m.shaders.push_back(s);
            continue;
        }
        if (t.size() < 2) Fail(line.where, "a shader needs name and kind");
        s.name = t[0];
        CheckName(line.where, s.name);
        // "hit" and "pass" shaders carry no source text. Only "source" reads files.
        if (t[1] == "hit") s.hit = true;
        else if (t[1] == "source") {
            // Reads name.vsh and name.fsh from the shaders subfolder in binary mode, byte for
            // byte. A missing or empty file stops the generator.
            for (auto [ext, text] : {std::pair{".vsh", &s.vertex}, std::pair{".fsh", &s.fragment}}) {
                const std::string path = folder + "/shaders/" + s.name + ext;
                std::ifstream in(path, std::ios::binary);
                if (!in) Fail(line.where, "cannot read " + path);
                *text = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                if (text->empty()) Fail(line.where, path + " is empty");
            }
        } else if (t[1] != "pass") Fail(line.where, "unknown shader kind " + t[1]);
        for (size_t i = 2; i < t.size(); ++i) {
            // Pins are the only extra words a shader line accepts.
            if (t[i][0] == '@') CheckPin(line, t[i], m.shaders.size(), pins, s.name);
            else Fail(line.where, "unknown shader field " + t[i]);
        }
        m.shaders.push_back(s);
    }
    CheckUnique(m.shaders, "shader");
}

// Fonts take no "-" lines and no pins. The face word may list several faces separated by commas,
// and each must be one of the two accepted here. "texts" lists the text files whose characters the
// font must cover.
void ReadFonts(const std::string& folder, Manifest& m) {
    for (const Line& line : ReadLines(folder + "/fonts.txt")) {
        const auto& t = line.tokens;
        if (t.size() < 3) Fail(line.where, "a font needs name, face and size");
        FontEntry f;
        f.where = line.where;
        f.name = t[0];
        CheckName(line.where, f.name);
        f.face = t[1];
        {
            std::istringstream faces(f.face);
            std::string face;
            while (std::getline(faces, face, ','))
                if (face != "dejavu" && face != "misaki") Fail(line.where, "unknown face " + face);
        }
        f.size = ToInt(line.where, t[2]);
        for (size_t i = 3; i < t.size(); ++i) {
            const auto [key, value] = KeyValue(t[i]);
            if (key == "advance") f.advance = ToInt(line.where, value);
            else if (key == "texts") {
                std::istringstream list(value);
                std::string file;
                while (std::getline(list, file, ',')) f.texts.push_back(file);
            } else Fail(line.where, "unknown font field " + t[i]);
        }
        m.fonts.push_back(f);
    }
    CheckUnique(m.fonts, "font");
}

// Each object line gives a name, then fields. Sprite, parent and collision-partner names are
// checked only after every line is read, so an object may name one declared further down.
void ReadObjects(const std::string& folder, Manifest& m) {
    std::map<int, std::string> pins;
    struct PendingCollision {
        size_t object, event;
    };
    for (const Line& line : ReadLines(folder + "/objects.txt")) {
        ObjectEntry o;
        o.where = line.where;
        o.name = line.tokens[0];
        CheckName(line.where, o.name);
        for (size_t i = 1; i < line.tokens.size(); ++i) {
            const auto [key, value] = KeyValue(line.tokens[i]);
            if (key[0] == '@') CheckPin(line, key, m.objects.size(), pins, o.name);
            else if (key == "sprite") o.sprite = value;
            else if (key == "mask") o.mask = value;
            else if (key == "parent") o.parent = value;
            else if (key == "visible") o.visible = value != "0";
            else if (key == "solid") o.solid = value != "0";
            else if (key == "persistent") o.persistent = value != "0";
            else if (key == "guid") {
                if (!IsGuid(value)) Fail(line.where, "guid " + value + " is not 32 lower-case hex digits in 8-4-4-4-12 groups");
                o.guid = value;
            } else if (key == "events") {
                std::istringstream list(value);
                std::string name;
                while (std::getline(list, name, ',')) {
                    // A trailing '*' marks an event written by hand under game/objects/.
                    const bool written = !name.empty() && name.back() == '*';
                    if (written) name.pop_back();
                    // Each event is Type_subtype, split at the first '_'. "Alarm_2" gives Alarm
                    // and 2, and "Collision_Wall" gives Collision and the partner Wall.
                    const size_t bar = name.find('_');
                    if (bar == std::string::npos) Fail(line.where, "event " + name + " needs Type_subtype");
                    EventEntry e;
                    e.written = written;
                    e.word = name.substr(0, bar);
                    const std::string sub = name.substr(bar + 1);
                    e.type = -1;
                    for (const EventKind& k : kEventKinds)
                        if (e.word == k.word) e.type = k.type;
                    if (e.type < 0) Fail(line.where, "unknown event type " + e.word);
                    // A collision's numeric subtype is filled in the second pass below, with the
                    // partner's object index.
                    if (e.type == 4) e.partner = sub;
                    else e.subtype = uint32_t(ToInt(line.where, sub));
                    o.events.push_back(e);
                }
            } else Fail(line.where, "unknown object field " + line.tokens[i]);
        }
        // A guid given on the line is kept. Otherwise it is hashed from the name, so renaming an
        // object changes its derived guid.
        if (o.guid.empty()) o.guid = DerivedGuid(o.name);
        m.objects.push_back(o);
    }
    CheckUnique(m.objects, "object");

    for (ObjectEntry& o : m.objects) {
        for (const std::string* sprite : {&o.sprite, &o.mask})
            if (!sprite->empty() && IndexOf(m.sprites, *sprite) < 0) Fail(o.where, "unknown sprite " + *sprite);
        if (!o.parent.empty() && IndexOf(m.objects, o.parent) < 0) Fail(o.where, "unknown parent " + o.parent);
        for (EventEntry& e : o.events)
            if (e.type == 4) {
                const int other = IndexOf(m.objects, e.partner);
                if (other < 0) Fail(o.where, "unknown collision partner " + e.partner);
                e.subtype = uint32_t(other);
            }
        // Sorting by type and then subtype puts a repeated event next to its twin.
        // "Step_0,Create_0,Step_0" becomes Create_0, Step_0, Step_0, and the second Step_0 fails.
        std::stable_sort(o.events.begin(), o.events.end(),
                         [](const EventEntry& a, const EventEntry& b) { return a.type != b.type ? a.type < b.type : a.subtype < b.subtype; });
        for (size_t i = 1; i < o.events.size(); ++i)
            if (o.events[i].type == o.events[i - 1].type && o.events[i].subtype == o.events[i - 1].subtype)
                Fail(o.where, "event " + o.events[i].word + " given twice");
    }
    // A parent chain must end.
    for (const ObjectEntry& o : m.objects) {
        // The walk starts with the object's own name in the set, so if A's parent is B and B's
        // parent is A, the check fails on A with "parent cycle through A". Every parent was found
        // in the loop above, so IndexOf here never comes back negative.
        std::set<std::string> seen{o.name};
        for (std::string p = o.parent; !p.empty(); p = m.objects[size_t(IndexOf(m.objects, p))].parent)
            if (!seen.insert(p).second) Fail(o.where, "parent cycle through " + p);
    }
}

// The depth table: groups in order, each naming its objects in object index order.
void ReadDepths(const std::string& folder, Manifest& m) {
    // Every object must stand in exactly one depth group. The map keeps the line of each object's
    // first placement for the duplicate message.
    std::map<std::string, const Where*> placed;
    std::vector<Line> lines = ReadLines(folder + "/depths.txt");
    for (const Line& line : lines) {
        const std::string& head = line.tokens[0];
        if (head.back() != ':') Fail(line.where, "a depth group starts with \"<depth>:\"");
        const int32_t depth = ToInt(line.where, head.substr(0, head.size() - 1));
        // Depths are recorded in file order, one per group line, and repeats are not merged.
        m.distinctDepths.push_back(depth);
        int previous = -1;
        for (size_t i = 1; i < line.tokens.size(); ++i) {
            const std::string& name = line.tokens[i];
            const int index = IndexOf(m.objects, name);
            if (index < 0) Fail(line.where, "unknown object " + name);
            if (auto [it, fresh] = placed.emplace(name, &line.where); !fresh)
                Fail(line.where, "object " + name + " has a depth already (line " + std::to_string(it->second->line) + ")");
            // Within a group, names must rise in object index. If a is at index 5 and b at index
            // 2, "10: a b" fails, and the error points at b's own line in objects.txt.
            if (index < previous)
                Fail(m.objects[size_t(index)].where, "object " + name + " is numbered against the order of depth group " + std::to_string(depth));
            previous = index;
            m.objects[size_t(index)].depth = depth;
        }
    }
    for (const ObjectEntry& o : m.objects)
        if (!placed.count(o.name)) Fail(o.where, "object " + o.name + " has no depth in depths.txt");
}

void ReadRooms(const std::string& folder, Manifest& m) {
    for (const Line& line : ReadLines(folder + "/rooms.txt")) {
        const auto& t = line.tokens;
        // A "room" line opens a room, and each later "inst" line adds an instance to the room
        // opened last.
        if (t[0] == "room") {
            if (t.size() < 4) Fail(line.where, "a room needs name, width and height");
            RoomEntry r;
            r.where = line.where;
            r.name = t[1];
            CheckName(line.where, r.name);
            r.width = ToInt(line.where, t[2]);
            r.height = ToInt(line.where, t[3]);
            for (size_t i = 4; i < t.size(); ++i) {
                const auto [key, value] = KeyValue(t[i]);
                if (key == "follow") r.follow = value;
                else if (key == "border") {
                    if (sscanf(value.c_str(), "%d,%d", &r.borderH, &r.borderV) != 2) Fail(line.where, "border needs h,v");
                } else if (t[i] == "written") r.written = true;
                else Fail(line.where, "unknown room field " + t[i]);
            }
            if (IndexOf(m.objects, r.follow) < 0) Fail(line.where, "unknown object " + r.follow);
            m.rooms.push_back(r);
        } else if (t[0] == "inst") {
            if (m.rooms.empty()) Fail(line.where, "an instance before the first room");
            if (t.size() < 4) Fail(line.where, "an instance needs object, x and y");
            PlacedInstance p;
            p.where = line.where;
            p.object = t[1];
            if (IndexOf(m.objects, p.object) < 0) Fail(line.where, "unknown object " + p.object);
            p.x = ToInt(line.where, t[2]);
            p.y = ToInt(line.where, t[3]);
            for (size_t i = 4; i < t.size(); ++i) {
                const auto [key, value] = KeyValue(t[i]);
                if (key == "xscale") p.xscale = ToFloat(line.where, value);
                else if (key == "yscale") p.yscale = ToFloat(line.where, value);
                else if (key == "frame") p.frame = ToInt(line.where, value);
                else if (key == "cc") p.creationCode = true;
                else if (key == "cc*") p.creationCode = p.codeWritten = true;
                else Fail(line.where, "unknown instance field " + t[i]);
            }
            m.rooms.back().instances.push_back(p);
        } else Fail(line.where, "a line starts with \"room\" or \"inst\"");
    }
    CheckUnique(m.rooms, "room");
}

void ReadScripts(const std::string& folder, Manifest& m) {
    for (const Line& line : ReadLines(folder + "/scripts.txt")) {
        // A "global" line sets the scripts run globally, and a later "global" line replaces the
        // list. Its names are checked once every script is read, so they may name scripts listed
        // further down.
        if (line.tokens[0] == "global") {
            m.globalScripts.assign(line.tokens.begin() + 1, line.tokens.end());
            continue;
        }
        ScriptEntry s;
        s.where = line.where;
        s.name = line.tokens[0];
        CheckName(line.where, s.name);
        for (size_t i = 1; i < line.tokens.size(); ++i) {
            if (line.tokens[i] == "written") s.written = true;
            else Fail(line.where, "unknown script field " + line.tokens[i]);
        }
        m.scripts.push_back(s);
    }
    CheckUnique(m.scripts, "script");
    for (const std::string& g : m.globalScripts)
        if (IndexOf(m.scripts, g) < 0) Fail(Where{folder + "/scripts.txt", 0}, "global script runs unknown script " + g);
}

void ReadNames(const std::string& path, std::vector<std::string>& names) {
    std::map<std::string, int> seen;
    for (const Line& line : ReadLines(path)) {
        for (const std::string& name : line.tokens) {
            // Names must be unique within one file. A name starting with "@@" is checked as "x",
            // so for such names only uniqueness is enforced.
            CheckName(line.where, name.substr(0, 2) == "@@" ? "x" : name);
            if (auto [it, fresh] = seen.emplace(name, line.where.line); !fresh)
                Fail(line.where, "duplicate name " + name + " (first at line " + std::to_string(it->second) + ")");
            names.push_back(name);
        }
    }
}

// Lower-case form first; of two names equal in it, the one with the lower-case
// letter at the first difference comes first.
bool VariableOrder(const std::string& a, const std::string& b) {
    // Lower-cased names are compared first, so "Alpha" comes before "beta". "abc" and "ABC" tie
    // there; swapping case gives "ABC" and "abc", so "abc" sorts first.
    auto lower = [](std::string s) {
        for (char& c : s) c = char(tolower(uint8_t(c)));
        return s;
    };
    auto swapped = [](std::string s) {
        for (char& c : s) c = char(islower(uint8_t(c)) ? toupper(uint8_t(c)) : tolower(uint8_t(c)));
        return s;
    };
    const std::string la = lower(a), lb = lower(b);
    if (la != lb) return la < lb;
    return swapped(a) < swapped(b);
}

// Chunk files: "set <script>" starts a set, "chunk" a text, "chunk break" a text
// that ends with a line break; every other line is one row, taken as it stands
// (no blanks inside; a "#" in the first column starts a comment line).
void ReadChunks(const std::string& folder, Manifest& m) {
    std::vector<std::filesystem::path> files;
    // Every chunks*.txt directly inside the folder is read, in sorted path order, so the result
    // does not depend on directory order. A missing folder gives no files and no sets.
    if (std::filesystem::is_directory(folder))
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("chunks", 0) == 0 && e.path().extension() == ".txt") files.push_back(e.path());
        }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file);
        if (!in) Fail(Where{file.string(), 0}, "cannot be read");
        std::string text;
        int number = 0;
        bool open = false;     // a chunk is being read
        bool endsWithBreak = false;
        // Finishes the open chunk. It must hold at least one row, and a "chunk break" chunk gets a
        // final line break.
        auto close = [&](const Where& where) {
            if (!open) return;
            std::string& t = m.chunkSets.back().texts.back();
            if (t.empty()) Fail(where, "a chunk without rows");
            if (endsWithBreak) t += '\n';
            open = false;
        };
        while (std::getline(in, text)) {
            ++number;
            const Where where{file.string(), number};
            while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) text.pop_back();
            if (text.empty() || text[0] == '#') continue;
            if (text.rfind("set ", 0) == 0) {
                close(where);
                ChunkSet set;
                set.name = text.substr(4);
                set.where = where;
                CheckName(where, set.name);
                m.chunkSets.push_back(set);
            } else if (text == "chunk" || text == "chunk break") {
                // open is reset for each file, but the current set is not. A chunk at the top of a
                // later file joins the last set of the file before it.
                if (m.chunkSets.empty()) Fail(where, "a chunk before the first set");
                close(where);
                if (m.chunkSets.back().texts.size() >= 100) Fail(where, "a set holds at most 100 chunks");
                m.chunkSets.back().texts.emplace_back();
                open = true;
                endsWithBreak = text == "chunk break";
            } else {
                if (!open) Fail(where, "a row outside a chunk");
                if (text.find_first_of(" \t") != std::string::npos) Fail(where, "a row holds a blank");
                // Each row is prefixed with a line break. Rows "ab" and "cd" make "\nab\ncd", or
                // "\nab\ncd\n" under "chunk break".
                m.chunkSets.back().texts.back() += '\n' + text;
            }
        }
        // The last chunk of each file is closed here and reported, if empty, at the file's last
        // line number.
        close(Where{file.string(), number});
    }
    for (const ChunkSet& s : m.chunkSets)
        if (s.texts.empty()) Fail(s.where, "set " + s.name + " holds no chunk");
    CheckUnique(m.chunkSets, "chunk set");
}

}  // namespace

const char* EventWord(int type) {
    // Answers the first word listed for the type, or an empty string for a type the table lacks.
    for (const EventKind& k : kEventKinds)
        if (k.type == type) return k.word;
    return "";
}

// The order matters: objects look up sprites, depths and rooms look up objects, and the depth pass
// assigns a depth to every object before rooms are read.
Manifest ReadManifest(const std::string& folder) {
    Manifest m;
    ReadSprites(folder, m);
    ReadSounds(folder, m);
    ReadShaders(folder, m);
    ReadFonts(folder, m);
    ReadObjects(folder, m);
    ReadDepths(folder, m);
    ReadRooms(folder, m);
    ReadScripts(folder, m);
    ReadNames(folder + "/variables.txt", m.variables);
    // Duplicate variable names were refused in file order before this sort. Function names keep
    // their file order.
    std::sort(m.variables.begin(), m.variables.end(), VariableOrder);
    ReadNames(folder + "/functions.txt", m.functions);
    ReadChunks(folder, m);
    return m;
}

}  // namespace gamegen
