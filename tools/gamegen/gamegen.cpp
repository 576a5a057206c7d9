// Generates the game's archive and the code that binds the compiled game to it,
// all from the manifest, so the two can never disagree:
//   gamegen [--pictures other] [--sheet FILE.png] MANIFEST_DIR SOURCE_ROOT MUSIC_DIR OUT_DIR
//   gamegen --sheet FILE.png MANIFEST_DIR
// --sheet also draws the contact sheet of every sprite (alone when only the
// manifest is given); --pictures other draws every picture differently, which
// must leave play unchanged.
// writes into OUT_DIR
//   game.ios                      the archive
//   audiogroup1.dat ..6.dat       the music of each audio group
//   language.ini                  the texts of every language (from text/language.txt)
//   game_english.cpp              their English texts, built into the game
//   game_ids.h                    a constant for every index compiled code uses
//   game_table.cpp                the script table (stubs for routines not yet written),
//                                 the variable and function lists, CompiledGame_FillDesc
//                                 and the object depth table's script
//   game_archive.S                the archive, embedded in writable data
// MUSIC_DIR holds the Ogg files gamemusic encoded. The same manifest always
// gives the same bytes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "ArchiveWriter.h"
#include "GameAssets.h"
#include "LanguageText.h"
#include "Manifest.h"
#include "SoundSynth.h"
#include "SpriteArt.h"

using namespace gamegen;
using namespace vntools;

namespace {

// The 31 built-in variables compiled code reads through the variable list, in list order.
const char* const kBuiltinReferences[] = {
    "os_type",      "os_device",    "application_surface", "alarm",       "x",           "y",           "room",        "image_xscale",
    "image_speed",  "mask_index",   "sprite_index",        "image_index", "room_speed",  "image_number", "image_yscale", "image_alpha",
    "image_angle",  "object_index", "ystart",              "id",          "room_width",  "depth",       "direction",   "__layers",
    "__els",        "__tileReg",    "async_load",          "mouse_x",     "mouse_y",     "xstart",      "view_camera"};

const char* const kAudioGroupNames[] = {"audiogroup_default", "audiogroupBgm",   "audiogroupArea1", "audiogroupArea2",
                                        "audiogroupArea3",    "audiogroupArea4", "audiogroupArea5"};

// Placed instances get consecutive ids from this value, across all rooms in manifest order; for
// example rooms holding 2, 0 and 5 instances give ids 100000 to 100006, and the header's last
// instance id becomes 100007.
constexpr int kFirstInstanceId = 100000;

// Writes a file through a temporary one in the same folder, renamed over the
// target when complete; an unchanged file is left as it is (so what depends on
// it is not rebuilt).
void WriteFile(const std::string& path, const std::string& bytes) {
    {
        // The old file is read inside its own block so the stream is closed before the temporary
        // file is renamed over it.
        std::ifstream old(path, std::ios::binary);
        if (old) {
            const std::string held((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
            // Identical bytes leave the existing file and its modification time untouched.
            if (held == bytes) return;
        }
    }
    // The temporary file sits beside the target, so the rename stays within one filesystem and
    // readers never see a half-written target.
    const std::string temp = path + ".tmp";
    std::ofstream out(temp, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) Fail(Where{path, 0}, "cannot be written");
    // std::filesystem::rename replaces an existing target and throws filesystem_error if it
    // cannot.
    std::filesystem::rename(temp, path);
}
// Copies the byte vector into a string so WriteFile can compare it with the file on disk and write
// it.
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Used only for the encoded music, so the failure message points to gamemusic.
std::string ReadBinary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(Where{path, 0}, "cannot be read (music is encoded by gamemusic first)");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Escapes only quotes and backslashes; line breaks pass through unchanged, so this suits
// single-line names such as the object names in kObjectNames.
std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// A C++ string literal of any text (line breaks as escapes).
std::string QuoteText(const std::string& s) {
    // For example the three characters a, newline, quote become "a\n\"" in the generated source,
    // so chunk texts with line breaks stay on one source line.
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
    }
    return out + "\"";
}

// One routine of the script table.
struct Routine {
    std::string name;
    // Kind decides the generated signature: Script routines take and return an SValue result with
    // arguments; every other kind is void(self, other).
    enum Kind { Script, Event, RoomCode, GlobalScript } kind;
    bool written = false;     // defined by hand under game/
    bool preCreate = false;   // generated: only event_inherited
    bool depthTable = false;  // generated: the object depth table
    // Only GlobalScript routines set this; the generated body calls vnx_Script_ followed by this
    // name.
    std::string script;       // global scripts: the script they run
};

// Leaves written, preCreate and depthTable false and script empty; callers set what applies.
Routine MakeRoutine(std::string name, Routine::Kind kind) {
    Routine r;
    r.name = std::move(name);
    r.kind = kind;
    return r;
}

// Order is scripts, object events, each room's creation code followed by its instances' creation
// codes, then global scripts; a routine's position here is its code index in the archive,
// game_ids.h and the script table, so all three are built from this one list.
std::vector<Routine> BuildRoutines(const Manifest& m) {
    std::vector<Routine> table;
    for (const ScriptEntry& s : m.scripts) {
        Routine r = MakeRoutine("vnx_Script_" + s.name, Routine::Script);
        r.written = s.written;
        // The depth table body is generated only when no hand-written version exists.
        r.depthTable = s.name == "__global_object_depths" && !s.written;
        table.push_back(r);
    }
    for (const ObjectEntry& o : m.objects)
        for (const EventEntry& e : o.events) {
            std::string sub;
            // Event type 4 names an object by index; its guid, with dashes turned into
            // underscores, forms the identifier suffix, while other types use the decimal subtype.
            if (e.type == 4) {
                sub = m.objects[e.subtype].guid;
                std::replace(sub.begin(), sub.end(), '-', '_');
            } else sub = std::to_string(e.subtype);
            Routine r = MakeRoutine("vnx_Object_" + o.name + "_" + e.word + "_" + sub, Routine::Event);
            // An unwritten event of type 14 gets a generated body that only calls
            // event_inherited_native.
            r.preCreate = e.type == 14 && !e.written;
            r.written = e.written;
            table.push_back(r);
        }
    for (const RoomEntry& room : m.rooms) {
        table.push_back(MakeRoutine("vnx_Room_" + room.name + "_Create", Routine::RoomCode));
        table.back().written = room.written;
        // Only instances with creation code are numbered, so n skips the rest; BuildArchive's cc
        // counter follows the same rule to find these names again.
        int n = 0;
        for (const PlacedInstance& p : room.instances)
            if (p.creationCode) {
                table.push_back(MakeRoutine("vnx_RoomCC_" + room.name + "_" + std::to_string(n++) + "_Create", Routine::RoomCode));
                table.back().written = p.codeWritten;
            }
    }
    // Global scripts are numbered by their position in the manifest's list.
    for (size_t i = 0; i < m.globalScripts.size(); ++i) {
        Routine r = MakeRoutine("vnx_GlobalScript_" + std::to_string(i), Routine::GlobalScript);
        r.script = m.globalScripts[i];
        table.push_back(r);
    }
    return table;
}

// What BuildArchive returns: the archive bytes, the six audio group files and the last instance id
// written into the header.
struct Built {
    std::vector<uint8_t> archive;
    std::vector<std::vector<uint8_t>> groupFiles;  // groups 1 to 6
    uint32_t lastInstanceId = 0;
};

// frames must hold one list per sprite, in sprite index order, as DrawSprites returns it.
Built BuildArchive(const Manifest& m, const std::vector<Routine>& routines, const std::string& sourceRoot, const std::string& musicDir,
                   const std::vector<std::vector<Picture>>& frames) {
    ArchiveWriter w;  // format 17, second generation
    Built built;

    // Code indices, in script-table order.
    std::map<std::string, int32_t> code;
    // Maps each routine name to its table position; all later lookups rebuild the same names to
    // find code indices.
    for (size_t i = 0; i < routines.size(); ++i) code[routines[i].name] = int32_t(i);

    int32_t placed = 0;
    // Counts every room's placed instances, the same count the id loop over the rooms below
    // consumes.
    for (const RoomEntry& r : m.rooms) placed += int32_t(r.instances.size());
    built.lastInstanceId = uint32_t(kFirstInstanceId + placed);

    HeaderDef header;
    header.debug = 1;
    header.fileName = header.projectName = "game";
    header.displayName = "VARSK";
    // Window size matches the port of view 0 set for each room below.
    header.windowWidth = 320;
    header.windowHeight = 568;
    header.lastInstanceId = built.lastInstanceId;
    header.gameSpeed = 60.0;
    // Rooms run in manifest order.
    for (size_t i = 0; i < m.rooms.size(); ++i) header.roomOrder.push_back(uint32_t(i));
    w.AddHeader(header);
    OptionsDef options;
    options.flags = 1u << 2;  // the new audio system
    w.AddOptions(options);
    // An empty languages definition.
    w.AddLanguages(LanguagesDef{});
    // The chunk order the archive keeps; empty chunks are written with count 0.
    for (const char* tag : {"EXTN", "SOND", "AGRP", "SPRT", "BGND", "PATH", "SCPT"}) w.UseListChunk(tag);
    // GLOB lists the code indices of the global scripts, in script-table order.
    std::vector<int32_t> globals;
    for (const Routine& r : routines)
        if (r.kind == Routine::GlobalScript) globals.push_back(code[r.name]);
    w.AddCodeIndexList("GLOB", globals);
    for (const char* tag : {"SHDR", "FONT", "TMLN", "OBJT", "ROOM"}) w.UseListChunk(tag);
    w.AddRawChunk("DAFL", {});
    w.AddRawChunk("EMBI", {});
    // TPAG and STRG take their fixed places in the chunk order here.
    w.PlaceChunk("TPAG");
    w.AddRawChunk("TGIN", {});
    w.PlaceChunk("STRG");
    w.UseListChunk("TXTR");
    w.UseListChunk("AUDO");

    // Sounds: effects in the archive, music in its group's file.
    std::vector<std::vector<std::vector<uint8_t>>> groupEntries(7);
    // Groups are registered in this order, so a sound's group number is its index here; group 0 is
    // the default group.
    for (const char* name : kAudioGroupNames) w.AddAudioGroup(name);
    for (const SoundEntry& s : m.sounds) {
        // A sound without a name keeps its index as an empty slot, so later sounds keep the
        // indices game_ids.h gives them.
        if (s.name.empty()) {
            w.AddEmptySlot("SOND");
            continue;
        }
        SoundDef d;
        d.name = s.name;
        d.group = s.group;
        // Music comes from MUSIC_DIR/NAME.ogg; group 0 music goes into the archive's audio list,
        // other groups append to their own file and take their position there as audio index (two
        // tracks in group 2 get 0 and 1 in audiogroup2.dat).
        if (s.kind == SoundEntry::Music) {
            const std::string ogg = ReadBinary(musicDir + "/" + s.name + ".ogg");
            d.flags = 102;
            d.fileName = s.name + ".ogg";
            auto& entries = groupEntries[size_t(s.group)];
            if (s.group == 0) d.audioIndex = w.AddAudio(std::vector<uint8_t>(ogg.begin(), ogg.end()));
            else {
                d.audioIndex = int32_t(entries.size());
                entries.emplace_back(ogg.begin(), ogg.end());
            }
        } else {
            d.flags = 101;
            d.fileName = s.name + ".wav";
            // Effects are synthesised from the manifest entry and stored in the archive.
            d.audioIndex = w.AddAudio(MakeEffectWav(s));
        }
        w.AddSound(d);
    }
    // One file per group 1 to 6 is built even when the group holds no music.
    for (int g = 1; g <= 6; ++g) built.groupFiles.push_back(BuildAudioGroupFile(groupEntries[size_t(g)]));

    // Sprite frames and font sheets share the texture pages.
    std::vector<FontSheet> sheets;
    // Pointers are taken only after sheets is filled, so they stay valid; sprite frames come first
    // in sprite order, then the font sheets, and records follows the same order.
    std::vector<const Picture*> pictures;
    for (const FontEntry& f : m.fonts) sheets.push_back(RasteriseFont(f, sourceRoot));
    for (const auto& list : frames)
        for (const Picture& p : list) pictures.push_back(&p);
    for (const FontSheet& s : sheets) pictures.push_back(&s.sheet);
    const std::vector<int> records = PackPictures(w, pictures);

    // Cursor into records: the sprite loop consumes its frames first, then the font loop takes one
    // record per sheet, matching the packing order above.
    size_t next = 0;
    for (size_t i = 0; i < m.sprites.size(); ++i) {
        const SpriteEntry& s = m.sprites[i];
        // An empty slot has no drawn frames, so it consumes no records.
        if (s.name.empty()) {
            w.AddEmptySlot("SPRT");
            continue;
        }
        SpriteDef d;
        d.name = s.name;
        d.width = s.width;
        d.height = s.height;
        d.xOrigin = s.xOrigin;
        d.yOrigin = s.yOrigin;
        d.bboxLeft = s.boxLeft;
        d.bboxTop = s.boxTop;
        d.bboxRight = s.boxRight;
        d.bboxBottom = s.boxBottom;
        d.bboxMode = 2;  // the box as given
        // Plain boxes collide as rectangles (the box alone, wherever it reaches);
        // ellipses and empty masks per pixel.
        d.collisionKind = s.mask == SpriteEntry::Rectangle ? 0 : 1;
        d.speed = 1.0f;
        d.speedType = 1;
        // Takes s.frames records, so the sprite's drawn list must hold exactly that many pictures
        // to keep the cursor in step.
        for (int f = 0; f < s.frames; ++f) d.frames.push_back(records[next++]);
        // One collision mask per sprite, built from the manifest entry.
        d.masks.push_back(SpriteMask(s));
        w.AddSprite(d);
    }

    // Each script is bound to its routine's code index.
    for (const ScriptEntry& s : m.scripts) w.AddScript(ScriptDef{s.name, code["vnx_Script_" + s.name]});

    // Default vertex shader for manifest shaders that give no vertex source.
    static const char kVertex[] =
        "attribute vec3 in_Position;\nattribute vec4 in_Colour;\nattribute vec2 in_TextureCoord;\n"
        "uniform mat4 vn_Matrices[5];\nvarying vec2 v_vTexcoord;\nvarying vec4 v_vColour;\n"
        "void main() {\n    gl_Position = vn_Matrices[4] * vec4(in_Position, 1.0);\n    v_vColour = in_Colour;\n"
        "    v_vTexcoord = in_TextureCoord;\n}\n";
    // Default fragment shader: vertex colour times the texture.
    static const char kPass[] =
        "precision mediump float;\nvarying vec2 v_vTexcoord;\nvarying vec4 v_vColour;\nuniform sampler2D vn_BaseTexture;\n"
        "void main() {\n    gl_FragColor = v_vColour * texture2D(vn_BaseTexture, v_vTexcoord);\n}\n";
    // Fragment shader for hit shaders: plain white with the texel's alpha scaled by the vertex
    // alpha.
    static const char kHit[] =
        "precision mediump float;\nvarying vec2 v_vTexcoord;\nvarying vec4 v_vColour;\nuniform sampler2D vn_BaseTexture;\n"
        "void main() {\n    vec4 texel = texture2D(vn_BaseTexture, v_vTexcoord);\n"
        "    gl_FragColor = vec4(1.0, 1.0, 1.0, texel.a * v_vColour.a);\n}\n";
    for (const ShaderEntry& s : m.shaders) {
        if (s.name.empty()) {
            w.AddEmptySlot("SHDR");
            continue;
        }
        ShaderDef d;
        d.name = s.name;
        d.vertex = s.vertex.empty() ? kVertex : s.vertex;
        // The manifest's fragment source wins; otherwise hit shaders get kHit and the rest kPass.
        d.fragment = !s.fragment.empty() ? s.fragment : s.hit ? kHit : kPass;
        d.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
        w.AddShader(d);
    }

    // sheets[i] belongs to m.fonts[i]; each font takes the next packed record after all sprite
    // frames.
    for (size_t i = 0; i < m.fonts.size(); ++i) {
        const FontEntry& f = m.fonts[i];
        FontDef d;
        d.name = f.name;
        d.fontName = f.face;
        d.size = float(f.size);
        d.first = uint16_t(sheets[i].first);
        d.last = uint32_t(sheets[i].last);
        d.texturePage = records[next++];
        d.glyphs = sheets[i].glyphs;
        w.AddFont(d);
    }

    // An empty name gives -1; other names go through IndexOf.
    auto spriteIndex = [&m](const std::string& name) { return name.empty() ? -1 : IndexOf(m.sprites, name); };
    for (const ObjectEntry& o : m.objects) {
        ObjectDef d;
        d.name = o.name;
        const int sprite = spriteIndex(o.sprite);
        // No sprite is stored as 0xFFFFFFFF, while a missing mask stays the -1 from spriteIndex.
        d.sprite = sprite < 0 ? 0xFFFFFFFFu : uint32_t(sprite);
        d.mask = spriteIndex(o.mask);
        // An object without a parent gets -100.
        d.parent = o.parent.empty() ? -100 : IndexOf(m.objects, o.parent);
        d.visible = o.visible;
        d.solid = o.solid;
        d.persistent = o.persistent;
        d.depth = 0;  // instances take their depth from the game's own table
        std::string prefix = "vnx_Object_" + o.name + "_";
        // Event routine names are rebuilt exactly as in BuildRoutines, so each lookup finds its
        // own code index.
        for (const EventEntry& e : o.events) {
            std::string sub;
            if (e.type == 4) {
                sub = m.objects[e.subtype].guid;
                std::replace(sub.begin(), sub.end(), '-', '_');
            } else sub = std::to_string(e.subtype);
            d.events.push_back(ObjectEventDef{e.type, e.subtype, {code[prefix + e.word + "_" + sub]}});
        }
        w.AddObject(d);
    }

    // Ids continue across rooms, covering the same range counted into lastInstanceId.
    int32_t nextId = kFirstInstanceId;
    for (const RoomEntry& r : m.rooms) {
        RoomDef d;
        d.name = r.name;
        d.width = r.width;
        d.height = r.height;
        d.speed = 0;
        d.colour = 0;
        d.flags = 1 | 2;  // views on, view background cleared
        d.creationCode = code["vnx_Room_" + r.name + "_Create"];
        RoomViewDef view;
        view.enabled = true;
        // A 160 by 284 view shown in a 320 by 568 port, scaled by two on each axis.
        view.width = 160;
        view.height = 284;
        view.portWidth = 320;
        view.portHeight = 568;
        view.borderH = r.borderH;
        view.borderV = r.borderV;
        view.follow = IndexOf(m.objects, r.follow);
        d.views.push_back(view);
        // Views 1 to 7 are left at their defaults, eight views per room in all.
        for (int v = 1; v < 8; ++v) d.views.push_back(RoomViewDef{});
        // One instance layer per depth-table depth, its instances those whose
        // object has that depth.
        std::map<int32_t, std::vector<int32_t>> layerInstances;
        int cc = 0;
        for (const PlacedInstance& p : r.instances) {
            RoomInstanceDef inst;
            inst.x = p.x;
            inst.y = p.y;
            inst.objectIndex = IndexOf(m.objects, p.object);
            inst.id = nextId++;
            inst.xscale = p.xscale;
            inst.yscale = p.yscale;
            inst.imageIndex = p.frame;
            if (p.creationCode) inst.creationCode = code["vnx_RoomCC_" + r.name + "_" + std::to_string(cc++) + "_Create"];
            d.instances.push_back(inst);
            // Each instance joins the layer for its object's manifest depth.
            layerInstances[m.objects[size_t(inst.objectIndex)].depth].push_back(inst.id);
        }
        // Layer ids restart at 0 in every room, and every room gets one layer per distinct depth,
        // even where no instance has it.
        int32_t layerId = 0;
        for (int32_t depth : m.distinctDepths) {
            RoomLayerDef layer;
            layer.name = "Instances_" + std::to_string(depth);
            layer.id = layerId++;
            layer.type = 2;
            layer.depth = depth;
            // A depth without instances in this room gets an empty list.
            layer.instances = layerInstances[depth];
            d.layers.push_back(layer);
        }
        w.AddRoom(d);
    }
    built.archive = w.Finish();
    return built;
}

// ---- generated code ----------------------------------------------------------------------

std::string IdsHeader(const Manifest& m, const std::vector<Routine>& routines) {
    // Builds game_ids.h, whose constants give every index the same value the archive and script
    // table use.
    std::ostringstream h;
    h << "// Generated by gamegen from game/manifest: every index the compiled game uses.\n"
         "// Routines name these constants, never numbers.\n#pragma once\n#include <cstdint>\n\nnamespace game {\n";
    // Empty slots get no constant but keep their index, and kCount includes them; for example
    // sprites A, empty, B give A = 0, B = 2 and kCount = 3.
    auto block = [&h](const char* space, auto const& entries) {
        h << "\nnamespace " << space << " {\n";
        for (size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].name.empty()) h << "constexpr int32_t " << entries[i].name << " = " << i << ";\n";
        h << "constexpr int32_t kCount = " << entries.size() << ";\n}  // namespace " << space << "\n";
    };
    block("sprite", m.sprites);
    block("sound", m.sounds);
    block("shader", m.shaders);
    block("font", m.fonts);
    block("object", m.objects);
    block("room", m.rooms);
    h << "\n// Code indices: entries of the script table.\nnamespace code {\n";
    // Code constants are table positions, which differ from the script indices below.
    for (size_t i = 0; i < routines.size(); ++i) h << "constexpr int32_t " << routines[i].name << " = " << i << ";\n";
    h << "constexpr int32_t kCount = " << routines.size() << ";\n}  // namespace code\n";
    h << "\nnamespace script {\n";
    // Script indices follow the manifest's script order, the order ScriptDefs were added.
    for (size_t i = 0; i < m.scripts.size(); ++i) h << "constexpr int32_t " << m.scripts[i].name << " = " << i << ";\n";
    h << "constexpr int32_t kCount = " << m.scripts.size() << ";\n}  // namespace script\n";
    h << "\n// Slots of the game variables (instance and global alike).\nnamespace var {\n";
    for (size_t i = 0; i < m.variables.size(); ++i) h << "constexpr int32_t " << m.variables[i] << " = " << i << ";\n";
    h << "constexpr int32_t kCount = " << m.variables.size() << ";\n}  // namespace var\n";
    h << "\n// Positions in the variable list of the built-in references.\nnamespace builtin {\n";
    // Built-ins follow the game variables; with 40 game variables os_type is 40 and view_camera
    // 70.
    for (size_t i = 0; i < std::size(kBuiltinReferences); ++i)
        h << "constexpr int32_t " << kBuiltinReferences[i] << " = " << m.variables.size() + i << ";\n";
    h << "constexpr int32_t kCount = " << std::size(kBuiltinReferences) << ";\n}  // namespace builtin\n";
    h << "\n// Positions in the function list.\nnamespace func {\n";
    for (size_t i = 0; i < m.functions.size(); ++i) {
        std::string name = m.functions[i];
        // This function name is not a valid C++ identifier, so its constant drops the @@ marks;
        // the function list keeps the original name.
        if (name == "@@NewVNXArray@@") name = "NewVNXArray";
        h << "constexpr int32_t " << name << " = " << i << ";\n";
    }
    h << "constexpr int32_t kCount = " << m.functions.size() << ";\n}  // namespace func\n";
    // No count of the rooms' instances here: every game file includes this
    // header, and a room's new instance must not compile the whole game again
    // (the archive's header holds the last instance id).
    h << "\nconstexpr int32_t kDepthTableSize = " << m.objects.size() << ";\n";
    // Only declarations here; TableSource defines each Set with its texts.
    h << "\n// Chunk texts by the script that stores them (from the chunk files).\nnamespace chunk {\n"
         "struct Set {\n    const char* const* texts;\n    int32_t count;\n};\n";
    for (const ChunkSet& s : m.chunkSets) h << "extern const Set " << s.name << ";\n";
    h << "}  // namespace chunk\n";
    h << "\n}  // namespace game\n";
    return h.str();
}

// Builds game_table.cpp: declarations of every routine, bodies for the unwritten ones, the table,
// the variable and function lists, the chunk texts and CompiledGame_FillDesc.
std::string TableSource(const Manifest& m, const std::vector<Routine>& routines) {
    std::ostringstream c;
    c << "// Generated by gamegen from game/manifest: the script table, the variable and\n"
         "// function lists and the descriptor the runner loads the game through.\n"
         "#include \"Code/Code_Error.h\"\n#include \"Code/Code_Global.h\"\n#include \"Code/Code_Load.h\"\n"
         "#include \"Code/Code_Main.h\"\n#include \"Code/Code_ScriptObject.h\"\n#include \"Code/Code_Value.h\"\n"
         "#include \"Function/Function_Math.h\"\n#include \"Object/Object_Instance.h\"\n#include \"Object/Object_Main.h\"\n#include \"GameRuntime.h\"\n"
         "#include \"game_ids.h\"\n\n";
    // These symbols are defined by game_archive.S.
    c << "extern \"C\" uint8_t vnx_GameArchive[];\nextern \"C\" const uint32_t vnx_GameArchiveSize;\n\n";
    c << "SCallTraceFrame* g_GameCallTrace = nullptr;\n\n";
    // Declarations of every routine; the written ones are defined under game/.
    for (const Routine& r : routines) {
        // The signature must match how the routine is called through the CodeRoutine cast in the
        // table below.
        if (r.kind == Routine::Script)
            c << "SValue& " << r.name << "(CInstance* self, CInstance* other, SValue& result, int argc, SValue** argv);\n";
        else c << "void " << r.name << "(CInstance* self, CInstance* other);\n";
    }
    c << "\nnamespace {\n\n";
    // Each frame points to the previous head while it lives, so nested routines form a stack the
    // destructors unwind in reverse order.
    c << "// Links a call-trace frame for the routine's lifetime.\nstruct TraceFrame {\n"
         "    SCallTraceFrame frame;\n    explicit TraceFrame(const char* name, int32_t line) : frame{g_GameCallTrace, name, line} { g_GameCallTrace = &frame; }\n"
         "    ~TraceFrame() { g_GameCallTrace = frame.previous; }\n};\n\n";
    // The depth table's data.
    c << "// Depth of each object, by object index (the table position is the object index).\n";
    c << "const double kObjectDepths[" << m.objects.size() << "] = {";
    // Line breaks every 12 values only shape the generated source.
    for (size_t i = 0; i < m.objects.size(); ++i) c << (i % 12 ? " " : "\n    ") << m.objects[i].depth << ",";
    c << "\n};\nconst char* const kObjectNames[" << m.objects.size() << "] = {";
    for (size_t i = 0; i < m.objects.size(); ++i) c << (i % 6 ? " " : "\n    ") << Quote(m.objects[i].name) << ",";
    c << "\n};\n\n}  // namespace\n\n";

    // Every routine not written by hand gets a generated body; stubs pass their code index to
    // Game_Unimplemented.
    for (size_t i = 0; i < routines.size(); ++i) {
        const Routine& r = routines[i];
        if (r.written) continue;
        // Depth table: writes depths and names by position, clears __objectID2Depth, then stores
        // each depth under the index Object_Find returns for the name.
        if (r.depthTable) {
            c << "// Fills __objectDepths and __objectNames by table position, then __objectID2Depth\n"
                 "// by the object each name finds (a name that finds none is skipped).\n";
            c << "SValue& " << r.name << "(CInstance* self, CInstance*, SValue& result, int, SValue**) {\n"
              << "    TraceFrame trace(\"" << r.name << "\", 1);\n"
              << "    (void)self;\n"
              << "    SValue* depths = g_pGlobal->GetOrAddSlot(game::var::__objectDepths);\n"
              << "    SValue* names = g_pGlobal->GetOrAddSlot(game::var::__objectNames);\n"
              << "    for (int32_t i = 0; i < game::kDepthTableSize; ++i) {\n"
              << "        const SValue depth = SValue::Real(kObjectDepths[i]);\n"
              << "        Code_SetIndexed(depths, &depth, i);\n    }\n"
              << "    for (int32_t i = 0; i < game::kDepthTableSize; ++i) {\n"
              << "        const SValue name = SValue::String(kObjectNames[i]);\n"
              << "        Code_SetIndexed(names, &name, i);\n    }\n"
              << "    SValue* byId = g_pGlobal->GetOrAddSlot(game::var::__objectID2Depth);\n"
              << "    byId->SetUndefined();\n"
              << "    for (int32_t i = 0; i < game::kDepthTableSize; ++i) {\n"
              << "        const int32_t id = Object_Find(kObjectNames[i]);\n"
              << "        if (id < 0) continue;\n"
              << "        const SValue depth = SValue::Real(kObjectDepths[i]);\n"
              << "        Code_SetIndexed(byId, &depth, id);\n    }\n"
              << "    result.SetReal(0);\n    return result;\n}\n\n";
        } else if (r.preCreate) {
            c << "void " << r.name << "(CInstance* self, CInstance* other) {\n    TraceFrame trace(\"" << r.name
              << "\", 1);\n    event_inherited_native(self, other);\n}\n";
        } else if (r.kind == Routine::GlobalScript) {
            // Runs its script on the global instance with a fresh result of its own.
            c << "void " << r.name << "(CInstance* self, CInstance* other) {\n    TraceFrame trace(\"" << r.name
              << "\", 2);\n    SValue result;\n    vnx_Script_" << r.script << "(self, other, result, 0, nullptr);\n}\n";
        } else if (r.kind == Routine::Script) {
            // A script stub reports its index and returns 0 so callers still get a value.
            c << "SValue& " << r.name << "(CInstance*, CInstance*, SValue& result, int, SValue**) {\n    Game_Unimplemented(" << i
              << ");\n    result.SetReal(0);\n    return result;\n}\n";
        } else {
            c << "void " << r.name << "(CInstance*, CInstance*) { Game_Unimplemented(" << i << "); }\n";
        }
    }

    // Table order is routine order, so each entry's position equals its code index.
    c << "\nconst SScriptTableEntry g_GameScripts[" << routines.size() << "] = {\n";
    for (const Routine& r : routines)
        c << "    {\"" << r.name << "\", reinterpret_cast<CodeRoutine>(&" << r.name << ")},\n";
    c << "};\nconst int32_t g_GameScriptCount = " << routines.size() << ";\n\n";

    // Game variables first, then the 31 built-in references.
    const size_t variableCount = m.variables.size() + std::size(kBuiltinReferences);
    c << "namespace {\n\nSCompiledVariable s_variables[" << variableCount << "] = {\n";
    // Game variables carry their slot; built-ins get -1.
    for (size_t i = 0; i < m.variables.size(); ++i) c << "    {\"" << m.variables[i] << "\", " << i << "},\n";
    for (const char* name : kBuiltinReferences) c << "    {\"" << name << "\", -1},\n";
    // One extra element holds the terminating nullptr.
    c << "};\nSCompiledVariable* s_variableList[" << variableCount + 1 << "] = {\n";
    for (size_t i = 0; i < variableCount; ++i) c << (i % 8 ? " " : "\n    ") << "&s_variables[" << i << "],";
    c << "\n    nullptr,\n};\n\nSCompiledFunctionRef s_functions[" << m.functions.size() << "] = {\n";
    // Every function reference starts at 0.
    for (const std::string& f : m.functions) c << "    {\"" << f << "\", 0},\n";
    c << "};\nSCompiledFunctionRef* s_functionList[" << m.functions.size() + 1 << "] = {\n";
    for (size_t i = 0; i < m.functions.size(); ++i) c << (i % 8 ? " " : "\n    ") << "&s_functions[" << i << "],";
    c << "\n    nullptr,\n};\n\n}  // namespace\n\n";

    c << "namespace {\n\n";
    // Each chunk set becomes an array of its texts; QuoteText keeps multi-line texts on one source
    // line.
    for (const ChunkSet& s : m.chunkSets) {
        c << "const char* const k_" << s.name << "[" << s.texts.size() << "] = {\n";
        for (const std::string& t : s.texts) c << "    " << QuoteText(t) << ",\n";
        c << "};\n";
    }
    c << "\n}  // namespace\n\nnamespace game::chunk {\n";
    for (const ChunkSet& s : m.chunkSets) c << "const Set " << s.name << "{k_" << s.name << ", " << s.texts.size() << "};\n";
    c << "}  // namespace game::chunk\n\n";
    c << "SCompiledVariable* const* Game_VariableList() { return s_variableList; }\n"
         "SCompiledFunctionRef* const* Game_FunctionList() { return s_functionList; }\n\n";
    // Defined elsewhere; reset in FillDesc so it applies once per start.
    c << "extern bool g_GameLanguageFallbackSaid;  // langString: said once per start\n\n";
    // Gives the runner the embedded archive unless Game_ReadsArchiveFile says the file is read
    // instead; global and instance slot counts are both the game variable count.
    c << "void CompiledGame_FillDesc(SCompiledGameDesc& desc) {\n"
         "    g_GameLanguageFallbackSaid = false;\n"
         "    const bool embedded = !Game_ReadsArchiveFile();\n"
         "    desc.archive = embedded ? vnx_GameArchive : nullptr;\n"
         "    desc.archiveSize = embedded ? vnx_GameArchiveSize : 0;\n"
      << "    desc.globalCount = " << m.variables.size() << ";\n    desc.instanceCount = " << m.variables.size() << ";\n"
      << "    desc.scriptCount = g_GameScriptCount;\n    desc.variables = s_variableList;\n"
         "    desc.functions = s_functionList;\n    desc.scripts = g_GameScripts;\n    desc.callTraceHead = &g_GameCallTrace;\n}\n";
    return c.str();
}

// The archive is included by path at assembly time, into writable data; its size is computed from
// the end label, and the GNU-stack note marks the stack non-executable.
std::string ArchiveAssembly(const std::string& archivePath) {
    std::ostringstream s;
    s << "/* Generated by gamegen: the game archive in writable data (the loader rewrites parts of it). */\n"
         "    .section .data\n    .balign 16\n    .globl vnx_GameArchive\nvnx_GameArchive:\n    .incbin \""
      << archivePath << "\"\nvnx_GameArchiveEnd:\n    .balign 4\n    .globl vnx_GameArchiveSize\nvnx_GameArchiveSize:\n"
         "    .long vnx_GameArchiveEnd - vnx_GameArchive\n    .section .note.GNU-stack,\"\",@progbits\n";
    return s.str();
}

}  // namespace

// Every sprite's frames, by sprite index (empty slots have none).
std::vector<std::vector<Picture>> DrawSprites(const Manifest& m, const std::string& manifestDir, PictureStyle style) {
    // Hand-drawn art is read from the art folder beside the manifest, checked against the sprite
    // list.
    const ArtBook art = ReadArt(manifestDir + "/art", m.sprites);
    std::vector<std::vector<Picture>> frames(m.sprites.size());
    for (size_t i = 0; i < m.sprites.size(); ++i)
        if (!m.sprites[i].name.empty()) frames[i] = SpritePictures(m.sprites[i], art, style);
    return frames;
}

int Usage() {
    fprintf(stderr,
            "usage: gamegen [--pictures game|other] [--sheet FILE.png] MANIFEST_DIR SOURCE_ROOT MUSIC_DIR OUT_DIR\n"
            "       gamegen --sheet FILE.png MANIFEST_DIR\n");
    // Exit status 2 for any usage error.
    return 2;
}

int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::string sheetPath;
    PictureStyle style = PictureStyle::Game;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A flag given as the last argument has no value, falls through to the "--" check and ends
        // in Usage.
        if (a == "--sheet" && i + 1 < argc) sheetPath = argv[++i];
        else if (a == "--pictures" && i + 1 < argc) {
            const std::string v = argv[++i];
            if (v == "game") style = PictureStyle::Game;
            else if (v == "other") style = PictureStyle::Other;
            else return Usage();
        } else if (a.rfind("--", 0) == 0) return Usage();
        else args.push_back(a);
    }
    // Accepts four positional arguments, or only the manifest folder when --sheet is given.
    if (!(args.size() == 4 || (args.size() == 1 && !sheetPath.empty()))) return Usage();
    const auto started = std::chrono::steady_clock::now();
    const Manifest manifest = ReadManifest(args[0]);
    // Frames are drawn once and shared by the contact sheet and the archive.
    const std::vector<std::vector<Picture>> frames = DrawSprites(manifest, args[0], style);
    if (!sheetPath.empty()) {
        const Picture sheet = ContactSheet(manifest.sprites, frames);
        // The sheet goes through WriteFile too, so an unchanged sheet is not rewritten.
        WriteFile(sheetPath, Bytes(EncodePNG(sheet.width, sheet.height, sheet.pixels)));
        if (args.size() == 1) {
            printf("gamegen: contact sheet %s, %d x %d\n", sheetPath.c_str(), sheet.width, sheet.height);
            return 0;
        }
    }
    const std::string out = args[3];
    std::filesystem::create_directories(out);
    const std::vector<Routine> routines = BuildRoutines(manifest);
    const Built built = BuildArchive(manifest, routines, args[1], args[2], frames);

    // The absolute path is embedded in game_archive.S, so assembling works from any working
    // directory.
    const std::string archivePath = std::filesystem::absolute(out + "/game.ios").string();
    WriteFile(archivePath, Bytes(built.archive));
    // Group file g holds audio group g + 1.
    for (size_t g = 0; g < built.groupFiles.size(); ++g)
        WriteFile(out + "/audiogroup" + std::to_string(g + 1) + ".dat", Bytes(built.groupFiles[g]));
    // Both text outputs come from the same language file.
    WriteFile(out + "/language.ini", BuildLanguageIni(args[0] + "/text/language.txt"));
    WriteFile(out + "/game_english.cpp", BuildEnglishTextSource(args[0] + "/text/language.txt"));
    WriteFile(out + "/game_ids.h", IdsHeader(manifest, routines));
    WriteFile(out + "/game_table.cpp", TableSource(manifest, routines));
    WriteFile(out + "/game_archive.S", ArchiveAssembly(archivePath));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    printf("gamegen: %zu bytes, %zu objects, %zu rooms, %zu routines in %.2f s\n", built.archive.size(), manifest.objects.size(),
           manifest.rooms.size(), routines.size(), seconds);
    return 0;
}
