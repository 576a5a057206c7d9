// The game's manifest: one text file per resource kind under game/manifest/,
// the only place an index is decided. Reading it checks every rule the archive
// and the compiled code rely on; a broken rule stops the generator with the
// file, the line and the reason.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gamegen {

struct Where {
    std::string file;
    int line = 0;
};

// Stops the generator: "file:line: reason" on stderr, exit status 1.
[[noreturn]] void Fail(const Where& where, const std::string& reason);

struct SpriteEntry {  // an empty name is an empty slot
    std::string name;
    int width = 16, height = 16, xOrigin = 8, yOrigin = 8, frames = 1;
    int boxLeft = 0, boxTop = 0, boxRight = 15, boxBottom = 15;
    char colourClass = 'r';  // w light, r main, k dark, b special
    bool digits = false;
    // How instances of the sprite collide. A rectangle is the box alone and may
    // reach past the image (long lines of water, dither bands); an ellipse
    // inside the box and an empty mask (overlaps nothing) are per pixel, so
    // their boxes stay inside the image.
    enum MaskKind { Rectangle, Ellipse, Empty } mask = Rectangle;
    std::string rule;  // how the picture is drawn when no hand-drawn art holds it
    Where where;
};

// How an effect is synthesised: one tone shape, gliding from a start to an end
// pitch under an attack-sustain-decay envelope, with vibrato and noise mixed
// in, played `repeat` times within the sound's length. Without fields on its
// line an effect is a short falling blip.
struct EffectVoice {
    enum Wave { Square, Triangle, Sine, Saw, Noise } wave = Square;
    double startHz = 660, endHz = 330;
    int attackMs = 2, sustainMs = 0, decayMs = 0;  // decay 0: the rest of each repeat
    double vibratoSemitones = 0, vibratoHz = 0;
    int noisePercent = 0;
    int repeat = 1;
};

// How a tune is written: its speed and the scale its melody and bass use.
struct TuneStyle {
    int tempo = 100;  // beats per minute
    enum Mode { Major, Minor, Dorian, Phrygian, Pentatonic } mode = Major;
    int root = 57;    // MIDI note of the scale's first degree (57 is A3)
};

struct SoundEntry {
    std::string name;
    enum Kind { Effect, Music, Silence } kind = Effect;
    int milliseconds = 100;
    int group = 0;
    EffectVoice voice;  // effects
    TuneStyle tune;     // music
    Where where;
};

struct ShaderEntry {
    std::string name;
    bool hit = false;  // every opaque texel white; else pass-through
    // "source": the game's own GLSL ES text, <name>.vsh and <name>.fsh in the
    // manifest's shaders folder, read whole.
    std::string vertex, fragment;
    Where where;
};

struct FontEntry {
    std::string name, face;  // faces: "dejavu" or "misaki", or both with a comma: a glyph comes from the first that has it
    int size = 8, advance = 0;
    std::vector<std::string> texts;  // files (relative to the source root) whose characters need glyphs
    Where where;
};

struct EventEntry {
    int type = 0;          // event type number
    uint32_t subtype = 0;  // collision: the other object's index
    std::string word;      // "Create", "Collision", ...
    std::string partner;   // collision: the other object's name
    bool written = false;  // hand-made in game/objects/; otherwise a generated stub
};

struct ObjectEntry {
    std::string name;
    std::string sprite, mask, parent;
    bool visible = true, solid = false, persistent = false;
    std::string guid;  // 32 lower-case hex digits with dashes
    int32_t depth = 0;  // from the depth table
    std::vector<EventEntry> events;  // by type, then subtype
    Where where;
};

struct PlacedInstance {
    std::string object;
    int x = 0, y = 0, frame = 0;
    float xscale = 1, yscale = 1;
    bool creationCode = false;
    bool codeWritten = false;  // "cc*": the creation code is hand-made in game/rooms/
    Where where;
};

struct RoomEntry {
    std::string name;
    int width = 0, height = 0;
    std::string follow = "parentCamera";
    int borderH = 80, borderV = 150;
    std::vector<PlacedInstance> instances;
    bool written = false;  // the room's creation code is hand-made in game/rooms/
    Where where;
};

struct ScriptEntry {
    std::string name;
    bool written = false;  // hand-made in game/scripts/; otherwise a generated stub
    Where where;
};

// The chunk texts one script stores: each text begins with a line break and
// holds its rows separated by line breaks; some end with one more.
struct ChunkSet {
    std::string name;
    std::vector<std::string> texts;
    Where where;
};

struct Manifest {
    std::vector<SpriteEntry> sprites;
    std::vector<SoundEntry> sounds;
    std::vector<ShaderEntry> shaders;
    std::vector<FontEntry> fonts;
    std::vector<ObjectEntry> objects;
    std::vector<RoomEntry> rooms;
    std::vector<ScriptEntry> scripts;
    std::vector<std::string> globalScripts;  // script names the global scripts run, in order
    std::vector<std::string> variables;      // sorted: lower-case form, then character codes
    std::vector<std::string> functions;      // in list order
    std::vector<int32_t> distinctDepths;     // the depth-table groups in order
    std::vector<ChunkSet> chunkSets;         // from chunks*.txt, by file name, then in file order
};

// Reads and checks the manifest in folder (the source root is its grandparent,
// for the text files fonts name).
Manifest ReadManifest(const std::string& folder);

// Event word of a type number ("Create", "Alarm", ...), empty when the game uses no such type.
const char* EventWord(int type);

// Index of a name among entries with a name field; -1 when absent.
template <class T>
int IndexOf(const std::vector<T>& entries, const std::string& name) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name) return int(i);
    return -1;
}

}  // namespace gamegen
