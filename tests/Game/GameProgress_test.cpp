// The player's progress on the game's own archive: the palette list and the
// palette shaders (read back on the headless GL context), the save file read
// at every initialisation with its platform rules, the language texts, the
// play styles, the unlock goals, the records with their texts and
// leaderboard posts, and the trophy screen and notifier. Files are written
// into the test's own save area; platform answers come from fakes.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "Function/Kalto_Functions.h"
#include "GameFixture.h"
#include "GraphicsFixture.h"
#include "Object/Object_Instance.h"
#include "Platform/Platform_IOS.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"

namespace {

namespace var = game::var;
namespace code = game::code;
namespace object = game::object;
namespace sprite = game::sprite;

// Drives the game's progress scripts on a booted runner: the palette list and palette shaders, the
// save-file load with its per-key checks and platform branches, language look-ups, play styles,
// gem-total unlock goals, record texts and leaderboard posts, and the trophy menu and notifier.
// Each test uses the Progress fixture, whose SetUp sets the platform before the game starts and
// whose Boot starts the game, finds the controller and swaps the builtins in kFaked for Fake,
// which logs every call in g_asked. Scripts and events are called straight from the script table
// through RunScript and RunEvent. Globals and instance variables go through slot helpers that add
// kSlotBase to each var slot. Save files are written with WriteIni and read back with IniValue, so
// most cases remove the save first and start from a known file.
constexpr int32_t kSlotBase = 100000;
// Stride of one row in a flattened two-dimensional index: the palette list keeps row r's shader at
// r * kRow and its name at r * kRow + 1, and the shop's offers sit at 1 * kRow, 2 * kRow and 3 *
// kRow.
constexpr int32_t kRow = 32000;

// Reads a global by adding kSlotBase to the var slot before the lookup; index picks an array
// element, and ARRAY_INDEX_NONE reads a plain value.
SValue Global(int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(g_pGlobal, kSlotBase + slot, index, &out);
    return out;
}
// Undefined or unset values become -1e300, so a variable the scripts never assigned fails any
// equality with a real expectation instead of converting quietly; every other kind goes through
// ToReal.
double Number(const SValue& v) { return v.Kind() == VALUE_UNDEFINED || v.Kind() == VALUE_UNSET ? -1e300 : v.ToReal(); }
double GlobalReal(int32_t slot, int32_t index = ARRAY_INDEX_NONE) { return Number(Global(slot, index)); }
// Writes through the same kSlotBase offset as Global; the double overload below wraps its number
// with SValue::Real before writing.
void SetGlobal(int32_t slot, const SValue& v, int32_t index = ARRAY_INDEX_NONE) {
    Variable_SetValue(g_pGlobal, kSlotBase + slot, index, &v);
}
void SetGlobal(int32_t slot, double v, int32_t index = ARRAY_INDEX_NONE) { SetGlobal(slot, SValue::Real(v), index); }
// Instance counterparts of Global and SetGlobal, used for per-instance values such as the
// controller's devRatio or the shop's item texts, with the same offset and index rules.
SValue Var(CInstance* instance, int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(instance, kSlotBase + slot, index, &out);
    return out;
}
double VarReal(CInstance* instance, int32_t slot, int32_t index = ARRAY_INDEX_NONE) { return Number(Var(instance, slot, index)); }
void SetVar(CInstance* instance, int32_t slot, double v, int32_t index = ARRAY_INDEX_NONE) {
    const SValue value = SValue::Real(v);
    Variable_SetValue(instance, kSlotBase + slot, index, &value);
}
// Linear search of the compiled variable list, which ends at a null pointer, for a builtin such as
// alarm; returns -1 when no name matches.
int32_t BuiltinId(const char* name) {
    for (SCompiledVariable* const* v = Game_VariableList(); *v; ++v)
        if (std::string((*v)->name) == name) return (*v)->id;
    return -1;
}
// Resolves the builtin's id on every call and converts with ToReal directly, so unlike VarReal it
// has no undefined check.
double Builtin(CInstance* instance, const char* name, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(instance, BuiltinId(name), index, &out);
    return out.ToReal();
}
void SetBuiltin(CInstance* instance, const char* name, double value, int32_t index = ARRAY_INDEX_NONE) {
    const SValue v = SValue::Real(value);
    Variable_SetValue(instance, BuiltinId(name), index, &v);
}

// Calls a script routine straight from g_GameScripts with self as both self and other. The routine
// receives only pointers, so the by-value args vector keeps the arguments alive for the whole
// call, and the script's return value comes back in result.
SValue RunScript(int32_t routine, CInstance* self, std::vector<SValue> args = {}) {
    std::vector<SValue*> pointers;
    for (SValue& a : args) pointers.push_back(&a);
    SValue result;
    reinterpret_cast<ScriptRoutine>(g_GameScripts[routine].routine)(self, self, result, int(args.size()), pointers.data());
    return result;
}
// Events take no arguments and return nothing, so the same table entry is cast to a two-instance
// routine instead of the script signature.
void RunEvent(int32_t routine, CInstance* self) {
    using EventRoutine = void (*)(CInstance*, CInstance*);
    reinterpret_cast<EventRoutine>(g_GameScripts[routine].routine)(self, self);
}
// Any non-string value gives a marker text, so a text expectation fails with a readable message
// instead of turning a number into text.
std::string Text(const SValue& v) { return v.Kind() == VALUE_STRING ? TextOf(v) : "<not text>"; }

// Asks the runner for the first instance (index 0) of an object and maps the returned id to its
// instance through Instance_IdMap.
CInstance* FirstOf(int32_t object) {
    const SValue id = CallBuiltinNamed("instance_find", {SValue::Real(object), SValue::Real(0)});
    return Instance_IdMap.Find(id.ToInt32());
}
// Creates at depth 0 at the given position and resolves the returned id the same way as FirstOf.
CInstance* Make(int32_t object, double x = 0, double y = 0) {
    const SValue id = CallBuiltinNamed("instance_create_depth", {SValue::Real(x), SValue::Real(y), SValue::Real(0), SValue::Real(object)});
    return Instance_IdMap.Find(id.ToInt32());
}
// Asks the runner by id instead of looking the pointer up, which lets tests check an instance they
// just destroyed.
bool Exists(CInstance* instance) { return CallBuiltinNamed("instance_exists", {SValue::Real(instance->id)}).ToBool(); }

// What the platform fakes were asked, and what they answer.
std::vector<std::string> g_asked;
// Sizes the display fakes report; SetUp puts them back to 320 by 568 before each test, and the
// Android test changes them per case.
double g_displayWidth = 320, g_displayHeight = 568;
// Answer of the achievement_available fake; it is off by default and only the leaderboard test
// turns it on.
bool g_serviceUp = false;

// Formats a call as name(arg,arg): strings verbatim, numbers through %g, so whole numbers print
// bare as in window_set_size(760,568) and 0.6 prints as audio_master_gain(0.6), which Asked
// matches by prefix.
std::string Describe(const char* name, int argc, const SValue* args) {
    std::string s = std::string(name) + "(";
    for (int i = 0; i < argc; ++i) {
        if (i) s += ",";
        if (args[i].Kind() == VALUE_STRING) {
            s += TextOf(args[i]);
        } else {
            char number[32];
            snprintf(number, sizeof number, "%g", args[i].ToReal());
            s += number;
        }
    }
    return s + ")";
}

// Builtins replaced after boot; a name's position in this list is the template argument of Fake,
// so each replacement knows which builtin it answers for.
constexpr const char* kFaked[] = {"display_get_width",      "display_get_height",    "window_set_size",
                                  "window_set_position",    "window_set_fullscreen", "display_reset",
                                  "achievement_available",  "achievement_post_score", "audio_master_gain"};

// Logs each call, then answers 0 except for the two display sizes and the service check; with
// g_serviceUp false, achievement_available answers 0, which is how the records test confirms
// nothing gets posted.
template <int N>
void Fake(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    const std::string name = kFaked[N];
    g_asked.push_back(Describe(kFaked[N], argc, args));
    result.SetReal(0);
    if (name == "display_get_width") result.SetReal(g_displayWidth);
    else if (name == "display_get_height") result.SetReal(g_displayHeight);
    else if (name == "achievement_available") result.SetReal(g_serviceUp ? 1 : 0);
}
// The fold expression expands the index pack so Fake<0> through Fake<N-1> each replace the builtin
// named at their own index.
template <int... N>
void InstallFakes(std::integer_sequence<int, N...>) {
    (Function_Replace(kFaked[N], &Fake<N>), ...);
}
// rfind at position 0 matches only at the start of a line, so a full call text such as
// display_reset(0,-1) pins the arguments while a bare name counts every call to that builtin.
int Asked(const std::string& prefix) {
    int n = 0;
    for (const std::string& line : g_asked) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// An INI text as the runner writes it: section -> key -> value.
using IniText = std::map<std::string, std::map<std::string, std::string>>;
// Writes sections in map order with CRLF line ends and every value in quotes, the form IniValue
// undoes; a section with no keys still gets its header.
void WriteIni(const std::filesystem::path& path, const IniText& ini) {
    std::ofstream out(path, std::ios::binary);
    for (const auto& [section, keys] : ini) {
        out << "[" << section << "]\r\n";
        for (const auto& [key, value] : keys) out << key << "=\"" << value << "\"\r\n";
    }
}
// The value of a key in an INI file, "" when absent.
std::string IniValue(const std::filesystem::path& path, const std::string& section, const std::string& key) {
    // Tracks the current section while reading and returns the first key=value inside the wanted
    // one; a missing file reads no lines and gives an empty string.
    std::ifstream in(path);
    std::string line, current;
    while (std::getline(in, line)) {
        // Drops the trailing carriage return so lines written with CRLF compare by key and value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A header is taken as everything between its first and last characters, so [option] gives
        // option.
        if (line.size() > 1 && line.front() == '[') current = line.substr(1, line.size() - 2);
        else if (current == section && line.rfind(key + "=", 0) == 0) {
            std::string value = line.substr(key.size() + 1);
            // One pair of outer quotes is removed only when the value starts with a quote; for
            // example "6.000000" gives 6.000000.
            if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    // An absent key and an empty stored value both give an empty string; the hard-unlock check in
    // the records test expects this empty result when no unlock was written.
    return "";
}

}  // namespace

// Fixture over GameStart: SetUp fixes the platform and resets the fake answers, and each test
// calls Boot itself, so a test can write a language or save file before the game starts.
class Progress : public GameStart {
protected:
    // The OS type and device model are set before any boot so the first start-up takes this
    // platform's path; the fake log and answers are globals shared by every test, so they are
    // reset here.
    void SetUp() override {
        GameStart::SetUp();
        g_KaltoOsType = 3;
        IOS_SetDeviceModel("iPhone5,1");
        g_asked.clear();
        g_displayWidth = 320, g_displayHeight = 568;
        g_serviceUp = false;
    }
    // Runs the base teardown first, then sets Run_FrameWaiting back to true after Boot cleared it,
    // and clears the device model with nullptr.
    void TearDown() override {
        GameStart::TearDown();
        Run_FrameWaiting = true;
        g_KaltoOsType = 3;
        IOS_SetDeviceModel(nullptr);
    }
    // Fakes are installed only after the controller is found, so start-up calls reach the real
    // builtins; the log is cleared afterwards so a test counts only its own calls.
    void Boot() {
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        Run_FrameWaiting = false;
        m_controller = FirstOf(object::objControlerN);
        ASSERT_NE(m_controller, nullptr);
        InstallFakes(std::make_integer_sequence<int, int(std::size(kFaked))>{});
        g_asked.clear();
    }
    // The save file lives in the fixture's folder; Stored reads one of its keys through IniValue
    // and gives an empty string when the file or the key is absent.
    std::filesystem::path Save() const { return m_folder / "save.ini"; }
    std::string Stored(const std::string& section, const std::string& key) const { return IniValue(Save(), section, key); }
    CInstance* m_controller = nullptr;
};

// ---- palettes -------------------------------------------------------------------------------

TEST_F(Progress, ThePaletteListHoldsEveryPaletteInOrderWithNothingEarned) {
    Boot();
    // The highest row index, not a count: the table below reads row 37 (HELL), so the list runs
    // from row 0 to row 37.
    EXPECT_EQ(GlobalReal(var::shaderArMax), 37);
    const struct {
        int row;
        int32_t shader;
        const char* name;
    } rows[] = {{0, game::shader::shaderTemplate, "VARSK"}, {1, game::shader::shaderS_matcha, "MATCHA"},
                {3, game::shader::shaderGameboy, "GBOY"},   {10, game::shader::shader1bit, "1BIT"},
                {17, game::shader::shaderRed, "GLOW"},      {25, game::shader::shaderDen, "MORWENY"},
                {37, game::shader::shaderHell, "HELL"}};
    // Each row holds its shader at column 0 and its upper-case name at column 1 of the flattened
    // index.
    for (const auto& r : rows) {
        EXPECT_EQ(GlobalReal(var::shaderAr, r.row * kRow), r.shader) << r.row;
        EXPECT_EQ(Text(Global(var::shaderAr, r.row * kRow + 1)), r.name) << r.row;
    }
    // A run reset rebuilds the list and recounts from the gems.
    SetGlobal(var::shaderArUnlocked, 9);
    RunScript(code::vnx_Script_scrShaderListInit, m_controller);
    EXPECT_EQ(GlobalReal(var::shaderArUnlocked), 0);
}

TEST_F(Progress, TheSwitcherStepsThroughTheEarnedPalettesAndStoresEachChoice) {
    Boot();
    // Each case is the unlocked count, the current palette and the palette after one toggle: below
    // the count it steps up (2 to 3), at or above it wraps to 0 (5 at 5, 37 at 37, 20 with only 3
    // earned), and with nothing earned it stays 0.
    const struct {
        double unlocked, type, after;
    } cases[] = {{0, 0, 0}, {5, 2, 3}, {5, 5, 0}, {37, 36, 37}, {37, 37, 0}, {3, 20, 0}};
    for (const auto& c : cases) {
        // Removing the save first means the stored shader read below can only have been written by
        // this toggle.
        std::filesystem::remove(Save());
        SetGlobal(var::shaderArUnlocked, c.unlocked);
        SetGlobal(var::shaderType, c.type);
        RunScript(code::vnx_Script_scrShaderToggle, m_controller);
        EXPECT_EQ(GlobalReal(var::shaderType), c.after) << c.type;
        // Rewritten even when nothing changed.
        EXPECT_EQ(std::stod(Stored("stats", "shader")), c.after) << c.type;
    }
    // No case, including a current palette above the earned count, may raise a script error.
    EXPECT_EQ(LastErrorText(), "");
}

// The shader of a palette sorts each texel into light, main, dark and special
// and paints the palette's colour (numerators of 256); other texels keep their
// cut colour. Read back from a surface drawn through it.
TEST_F(Progress, PaletteShadersPaintTheFourColourClasses) {
    // Skipped, not failed, where no headless GL context opens; DrawPixels is called before Boot so
    // the game starts with it in effect.
    if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
    DrawPixels();
    Boot();
    // Two 8 by 8 surfaces: the source is cleared to one flat colour and then drawn through the
    // shader onto the target, so every covered texel of the target shows the shader's output for
    // that colour.
    const SValue source = CallBuiltinNamed("surface_create", {SValue::Real(8), SValue::Real(8)});
    const SValue target = CallBuiltinNamed("surface_create", {SValue::Real(8), SValue::Real(8)});
    // Drawn colour (0xBBGGRR) -> the palette class colour it must get, as r, g, b numerators.
    auto through = [&](int32_t shader, double colour) {
        CallBuiltinNamed("surface_set_target", {source});
        CallBuiltinNamed("draw_clear_alpha", {SValue::Real(colour), SValue::Real(1)});
        CallBuiltinNamed("surface_reset_target");
        CallBuiltinNamed("surface_set_target", {target});
        CallBuiltinNamed("draw_clear_alpha", {SValue::Real(0), SValue::Real(0)});
        CallBuiltinNamed("shader_set", {SValue::Real(shader)});
        CallBuiltinNamed("draw_surface", {source, SValue::Real(0), SValue::Real(0)});
        CallBuiltinNamed("shader_reset");
        CallBuiltinNamed("surface_reset_target");
        // The pixel comes back as one word with red in the low byte, then green and blue, and
        // alpha in the top byte, as the unpacking below reads it.
        return uint32_t(CallBuiltinNamed("surface_getpixel_ext", {target, SValue::Real(4), SValue::Real(4)}).ToReal());
    };
    // Drawn colours are 0xBBGGRR, so 0x0000FF is pure red and 0xFF0000 pure blue; 0x0099FF is red
    // 255, green 153, blue 0, which the orange case expects back unchanged.
    const struct {
        int32_t shader;
        double colour;
        int r, g, b;
        const char* what;
    } cases[] = {
        {game::shader::shaderGameboy, 0xFFFFFF, 157, 174, 136, "white is light"},
        {game::shader::shaderGameboy, 0x0000FF, 98, 114, 78, "red is main"},
        {game::shader::shaderGameboy, 0x000000, 50, 59, 39, "black is dark"},
        {game::shader::shaderGameboy, 0xFF0000, 109, 128, 86, "blue is special"},
        {game::shader::shaderGameboy, 0xFF00FF, 109, 128, 86, "red and blue: special wins"},
        {game::shader::shaderGameboy, 0x00FF00, 157, 174, 136, "bright green is light"},
        {game::shader::shaderGameboy, 0x0099FF, 255, 153, 0, "orange is no class and keeps its cut colour"},
        {game::shader::shader1bit, 0x0000FF, 255, 255, 255, "1BIT: main is white"},
        {game::shader::shader1bit, 0x101010, 0, 0, 0, "1BIT: dark is black"},
        {game::shader::shaderTemplate, 0xFFFFFF, 250, 250, 250, "the default look is not the identity"},
        {game::shader::shaderHell, 0x0000FF, 0, 0, 0, "HELL: main is black"},
    };
    for (const auto& c : cases) {
        const uint32_t word = through(c.shader, c.colour);
        const int r = int(word & 0xFF), g = int((word >> 8) & 0xFF), b = int((word >> 16) & 0xFF);
        // A numerator n of 256 lands on n * 255 / 256 in eight bits.
        auto near = [](int got, int numerator) { return std::abs(got - int(std::lround(numerator * 255.0 / 256.0))) <= 1; };
        EXPECT_TRUE(near(r, c.r) && near(g, c.g) && near(b, c.b))
            << c.what << ": got " << r << " " << g << " " << b << " want " << c.r << " " << c.g << " " << c.b;
        // The alpha byte must be full, showing the shader wrote this texel opaque rather than
        // leaving the cleared transparent black.
        EXPECT_EQ(word >> 24, 0xFFu) << c.what;
    }
    EXPECT_EQ(LastErrorText(), "");
}

// ---- save file --------------------------------------------------------------------------------

TEST_F(Progress, ANewInstallationLoadsTheDefaults) {
    Boot();
    // With the save file removed, every key read at start-up falls to its default.
    std::filesystem::remove(Save());
    SetGlobal(var::tabletButtonAdjustx, 20);
    RunScript(code::vnx_Script_scrPlayerRecord, m_controller);
    RunScript(code::vnx_Script_scrLoadSave, m_controller);
    const struct {
        int32_t slot;
        double value;
    } defaults[] = {{var::totalGems, 0},          {var::playStyle, 0},          {var::languageJp, 100},
                    {var::shaderType, 0},         {var::noBgm, -1},             {var::hardUnlocked, -1},
                    {var::recordFurthestReached, 0}, {var::recordMaxGemsSingleRun, 0}, {var::recordMaxCombo, 0},
                    {var::recordFastestGame, -1}, {var::recordFastestGameHard, -1}, {var::masterGain, 0.6},
                    {var::lowSpec, -1},           {var::tabletButtonAdjustx, 20}, {var::hardMode, -1},
                    {var::showTimer, -1},         {var::touchButtonShow, 1}};
    // Compared exactly; these are the same values the range test's key table uses as fallbacks
    // when a stored value is rejected.
    for (const auto& d : defaults) EXPECT_EQ(GlobalReal(d.slot), d.value) << d.slot;
    EXPECT_EQ(Text(Global(var::globalLanguage)), "none");
    // The loaded master gain is applied once through the fake, and %g in Describe prints 0.6 as
    // written.
    EXPECT_EQ(Asked("audio_master_gain(0.6)"), 1);
    // Reading writes nothing; the phone has no window to lay out.
    EXPECT_FALSE(std::filesystem::exists(Save()));
    EXPECT_EQ(Asked("window_set_size"), 0);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(Progress, StoredValuesComeBackAndADamagedNumberTakesItsDefault) {
    Boot();
    // Numbers are stored as %f text; recordFastestGame holds a word that is no number and must
    // load its default, and pcDispScale is a desktop key written into a phone run.
    WriteIni(Save(), {{"stats",
                       {{"gems", "12345.000000"},
                        {"style", "3.000000"},
                        {"jp", "0.000000"},
                        {"shader", "7.000000"},
                        {"nobgm", "1.000000"},
                        {"hardUnlocked", "1.000000"},
                        {"recordFurthestReached", "143.000000"},
                        {"recordRunGem", "640.000000"},
                        {"recordMaxCombo", "88.000000"},
                        {"recordFastestGame", "damaged"},
                        {"recordFastestGameHard", "90000.000000"}}},
                      {"option",
                       {{"masterGain", "0.300000"},
                        {"globalLanguage", "french"},
                        {"lowSpec", "1.000000"},
                        {"tabletButtonAdjustx", "6.000000"},
                        {"hardMode", "1.000000"},
                        {"showtimer", "1.000000"},
                        {"touchShow", "-1.000000"},
                        {"pcDispScale", "10.000000"}}}});
    RunScript(code::vnx_Script_scrLoadSave, m_controller);
    const struct {
        int32_t slot;
        double value;
    } loaded[] = {{var::totalGems, 12345},       {var::playStyle, 3},         {var::languageJp, 0},
                  {var::shaderType, 7},          {var::noBgm, 1},             {var::hardUnlocked, 1},
                  {var::recordFurthestReached, 143}, {var::recordMaxGemsSingleRun, 640}, {var::recordMaxCombo, 88},
                  {var::recordFastestGame, -1},  {var::recordFastestGameHard, 90000}, {var::masterGain, 0.3},
                  {var::lowSpec, 1},             {var::tabletButtonAdjustx, 6}, {var::hardMode, 1},
                  {var::showTimer, 1},           {var::touchButtonShow, -1}};
    // EXPECT_DOUBLE_EQ allows a last-bit difference between 0.300000 parsed from the file and the
    // literal 0.3.
    for (const auto& l : loaded) EXPECT_DOUBLE_EQ(GlobalReal(l.slot), l.value) << l.slot;
    EXPECT_EQ(Text(Global(var::globalLanguage)), "french");
    // Desktop keys are not read on the phone.
    EXPECT_NE(GlobalReal(var::pcDispScale), 10);
}

// Every value the start-up reads from the save is checked against what the
// game can hold. One that is not (no number, not finite, out of its menu's
// values or its table) takes its default, is named once on the console, and
// the file holds the default afterwards; values in range load as stored.
TEST_F(Progress, EveryStoredValueIsCheckedAndABadOneTakesItsDefault) {
    Boot();
    // One stored key: its section and name, the global it loads into, the value it takes when
    // rejected, and whether only the desktop path reads it.
    struct Key {
        const char* section;
        const char* key;
        int32_t global;
        double fallback;
        bool desktop;  // read only on desktop
    };
    const Key keys[] = {
        {"stats", "gems", var::totalGems, 0, false},
        {"stats", "style", var::playStyle, 0, false},
        {"stats", "jp", var::languageJp, 100, false},
        {"stats", "shader", var::shaderType, 0, false},
        {"stats", "nobgm", var::noBgm, -1, false},
        {"stats", "hardUnlocked", var::hardUnlocked, -1, false},
        {"stats", "recordFurthestReached", var::recordFurthestReached, 0, false},
        {"stats", "recordRunGem", var::recordMaxGemsSingleRun, 0, false},
        {"stats", "recordMaxCombo", var::recordMaxCombo, 0, false},
        {"stats", "recordFastestGame", var::recordFastestGame, -1, false},
        {"stats", "recordFastestGameHard", var::recordFastestGameHard, -1, false},
        {"option", "masterGain", var::masterGain, 0.6, false},
        {"option", "lowSpec", var::lowSpec, -1, false},
        {"option", "tabletButtonAdjustx", var::tabletButtonAdjustx, 20, false},
        {"option", "hardMode", var::hardMode, -1, false},
        {"option", "showtimer", var::showTimer, -1, false},
        {"option", "touchShow", var::touchButtonShow, 1, false},
        {"option", "disp4x3", var::disp4x3, 1, true},
        {"option", "pcDispScale", var::pcDispScale, 2, true},
        {"option", "pcbgNum", var::pcbgNum, 0, true},
        {"option", "taterotation", var::tateRotation, 0, true},
        {"option", "vsync", var::pcVsync, -1, true},
        {"option", "fullscreenSet", var::fullscreenSet, -1, true},
    };
    // One trial: the key's name, the exact text stored, and whether that text must load unchanged.
    struct Case {
        const char* key;
        const char* stored;
        bool kept;  // in range: loads as stored
    };
    // Every key gets the six unusable texts first, then the range cases are appended; for example
    // style 4 loads 4 while style 5 is rejected and loads 0.
    std::vector<Case> cases;
    // What no key holds: no number, or none the game can count with.
    for (const Key& k : keys)
        for (const char* bad : {"nan", "inf", "-1e999", "", "twelve", "3 gems"}) cases.push_back({k.key, bad, false});
    // Boundaries as the cases pin them: masterGain keeps 0, 1 and -0.00001 but not -0.00002 or
    // 1.5; tabletButtonAdjustx keeps whole numbers down to -200 and up to 51 but not 52 or 20.5;
    // pcDispScale keeps 1 and 3.5 but not 0.5, 1.25 or 100.
    const Case ranges[] = {
        {"gems", "12345.000000", true},        {"gems", "-1.000000", false},
        {"style", "4.000000", true},           {"style", "5.000000", false},          {"style", "-1.000000", false},
        {"jp", "1.000000", true},              {"jp", "100.000000", true},            {"jp", "2.000000", false},
        {"shader", "37.000000", true},         {"shader", "38.000000", false},        {"shader", "2.500000", false},
        {"nobgm", "0.000000", true},           {"nobgm", "2.000000", false},          {"nobgm", "0.500000", false},
        {"recordFurthestReached", "143", true}, {"recordRunGem", "-5", false},        {"recordMaxCombo", "1e300", true},
        {"recordFastestGame", "-1.000000", true}, {"recordFastestGame", "37748", true}, {"recordFastestGameHard", "-2", false},
        {"masterGain", "0.000000", true},      {"masterGain", "1.000000", true},      {"masterGain", "1.500000", false},
        {"masterGain", "-0.000010", true},     {"masterGain", "-0.000020", false},
        {"tabletButtonAdjustx", "-4.000000", true}, {"tabletButtonAdjustx", "52.000000", false},
        {"tabletButtonAdjustx", "-200.000000", true}, {"tabletButtonAdjustx", "51.000000", true},
        {"tabletButtonAdjustx", "20.500000", false},
        {"pcDispScale", "3.500000", true},     {"pcDispScale", "1.000000", true},     {"pcDispScale", "100.000000", false},
        {"pcDispScale", "0.500000", false},    {"pcDispScale", "1.250000", false},    {"pcbgNum", "3.000000", true},
        {"pcbgNum", "4.000000", false},
        {"taterotation", "2.000000", true},    {"taterotation", "7.000000", false},   {"taterotation", "1.500000", false},
        {"vsync", "1.000000", true},           {"fullscreenSet", "-3", false},
    };
    cases.insert(cases.end(), std::begin(ranges), std::end(ranges));
    for (const Case& c : cases) {
        // Finds the key's row by name; every name in cases appears in keys, so the dereference
        // always has a match.
        const Key& k = *std::find_if(std::begin(keys), std::end(keys), [&](const Key& key) { return std::string(key.key) == c.key; });
        SCOPED_TRACE(std::string(k.section) + " " + k.key + "=\"" + c.stored + "\"");
        std::filesystem::remove(Save());
        IniText ini{{k.section, {{k.key, c.stored}}}};
        // Desktop cases store fullscreenreset with the other key, so the window checks below
        // reflect only the key under test.
        if (k.desktop) ini["option"]["fullscreenreset"] = "-1.000000";  // the one-time reset done
        WriteIni(Save(), ini);
        // Platform flags and the start-up count are set for every case because the load branches
        // on them, and the touch offset is put back to 20 so an earlier case's value cannot carry
        // over.
        SetGlobal(var::isPC, k.desktop ? 1 : 0);
        SetGlobal(var::isAndroid, 0);
        SetGlobal(var::initTimes, 2);
        SetGlobal(var::tabletButtonAdjustx, 20);
        // LogLines captures console lines written from here on, so each case counts only its own
        // load's complaints.
        LogLines log;
        RunScript(code::vnx_Script_scrLoadSave, m_controller);
        // Kept texts are parsed with stod, so "1e300" for recordMaxCombo expects 1e300 and "37748"
        // expects 37748; rejected ones expect the key's fallback.
        const double expected = c.kept ? std::stod(c.stored) : k.fallback;
        EXPECT_EQ(GlobalReal(k.global), expected);
        // The complaint is matched by its prefix, save.ini: [section] key=, and must appear
        // exactly once for a rejected value and never for a kept one.
        EXPECT_EQ(log.Count(std::string("save.ini: [") + k.section + "] " + k.key + "="), c.kept ? 0 : 1) << log.All();
        char written[64];
        // The fallback is formatted with %f, as the file stores numbers, so a rejected masterGain
        // must be rewritten as 0.600000, while a kept value must stay the exact text written, such
        // as 143 without decimals.
        snprintf(written, sizeof written, "%f", k.fallback);
        EXPECT_EQ(Stored(k.section, k.key), c.kept ? std::string(c.stored) : std::string(written));
        if (k.desktop) {
            // The window is laid out from what was kept.
            const double scale = GlobalReal(var::pcDispScale);
            EXPECT_GE(scale, 1);
            EXPECT_LE(scale, 3.5);
            // 380 times the largest kept scale bounds the width, so a rejected scale such as 100
            // cannot have sized the window.
            EXPECT_LE(GlobalReal(var::windowWidth), 380 * 3.5);
        }
        // Corrected once, it is never named again.
        LogLines again;
        // The second load reads the file the first one corrected, so it must find nothing to
        // complain about.
        RunScript(code::vnx_Script_scrLoadSave, m_controller);
        EXPECT_EQ(again.Count("save.ini:"), 0) << again.All();
        EXPECT_EQ(LastErrorText(), "");
    }

    // The language: one of the nine, or "none" (never chosen).
    const struct {
        const char* stored;
        const char* loaded;
    } languages[] = {{"english", "english"}, {"russian", "russian"}, {"none", "none"},       {"englis", "none"},
                     {"", "none"},           {"nan", "none"},         {"ENGLISH", "none"},  {"klingon", "none"}};
    // The language is loaded on the phone path here, with no desktop keys involved.
    SetGlobal(var::isPC, 0);
    for (const auto& l : languages) {
        SCOPED_TRACE(l.stored);
        std::filesystem::remove(Save());
        WriteIni(Save(), {{"option", {{"globalLanguage", l.stored}}}});
        LogLines log;
        RunScript(code::vnx_Script_scrLoadSave, m_controller);
        EXPECT_EQ(Text(Global(var::globalLanguage)), l.loaded);
        // A stored text counts as kept only when it loads back unchanged, so a misspelling, an
        // upper-case name, an empty value or "nan" each expect one complaint and "none" written
        // back.
        const bool kept = std::string(l.stored) == l.loaded;
        EXPECT_EQ(log.Count("save.ini: [option] globalLanguage="), kept ? 0 : 1) << log.All();
        EXPECT_EQ(Stored("option", "globalLanguage"), l.loaded);
    }
}

TEST_F(Progress, AndroidPlacesTheTouchButtonsByTheDisplayShape) {
    Boot();
    // devRatio is ten times height over width, cut down: 1920 / 1080 * 10 = 17.8 gives 17, 2960 /
    // 1440 * 10 = 20.6 gives 20, 2048 / 1536 * 10 = 13.3 gives 13. Ratios 17 and 20 keep the
    // offset at 20, 16 gives 14 and 13 gives -4, and a stored 6 is loaded as 6 for the same 17.
    const struct {
        double width, height, ratio, offset;
        bool stored;
    } cases[] = {{1080, 1920, 17, 20, false}, {1200, 1920, 16, 14, false}, {1536, 2048, 13, -4, false},
                 {1440, 2960, 20, 20, false}, {1080, 1920, 17, 6, true}};
    for (const auto& c : cases) {
        std::filesystem::remove(Save());
        // Written before the load so the stored offset takes the place of the one worked out from
        // the display shape.
        if (c.stored) WriteIni(Save(), {{"option", {{"tabletButtonAdjustx", "6.000000"}}}});
        // The display fakes answer these sizes during the load.
        g_displayWidth = c.width, g_displayHeight = c.height;
        SetGlobal(var::isAndroid, 1);
        SetGlobal(var::isPC, 0);
        SetGlobal(var::tabletButtonAdjustx, 20);
        RunScript(code::vnx_Script_scrLoadSave, m_controller);
        EXPECT_EQ(VarReal(m_controller, var::devRatio), c.ratio) << c.width << "x" << c.height;
        EXPECT_EQ(GlobalReal(var::tabletButtonAdjustx), c.offset) << c.width << "x" << c.height;
        EXPECT_EQ(GlobalReal(var::lowSpec), 1);  // Android's own default
    }
}

TEST_F(Progress, TheDesktopWindowFollowsTheStoredRotationAndScale) {
    Boot();
    // Rotation 0 sets disp4x3 and a 760 by 568 window, 1 keeps portrait 320 by 568, and 2 and 3
    // swap to 568 by 320; 7 is rejected, loads 0 and so gives the first layout.
    const struct {
        const char* rotation;
        double disp4x3, width, height;
    } cases[] = {{"0", 1, 760, 568}, {"1", -1, 320, 568}, {"2", -1, 568, 320}, {"3", -1, 568, 320},
                 // No rotation of the four: the first stands in.
                 {"7", 1, 760, 568}};
    for (const auto& c : cases) {
        std::filesystem::remove(Save());
        // lowSpec 1 is stored to show the desktop load forces it back to -1, and fullscreenreset
        // -1 keeps the display reset out of these cases.
        WriteIni(Save(), {{"option", {{"taterotation", c.rotation}, {"fullscreenreset", "-1"}, {"lowSpec", "1"}}}});
        SetGlobal(var::isPC, 1);
        SetGlobal(var::isAndroid, 0);
        SetGlobal(var::initTimes, 2);
        // The window globals start at sizes no case expects, so a pass proves the load set them.
        SetGlobal(var::windowWidth, 123);
        SetGlobal(var::windowHeight, 45);
        g_asked.clear();
        RunScript(code::vnx_Script_scrLoadSave, m_controller);
        EXPECT_EQ(GlobalReal(var::disp4x3), c.disp4x3) << c.rotation;
        EXPECT_EQ(GlobalReal(var::windowWidth), c.width) << c.rotation;
        EXPECT_EQ(GlobalReal(var::windowHeight), c.height) << c.rotation;
        // Streams the expected size without decimals, which matches the %g text Describe produced
        // for these whole numbers.
        std::ostringstream size;
        size << "window_set_size(" << c.width << "," << c.height << ")";
        EXPECT_EQ(Asked(size.str()), 1) << c.rotation;
        EXPECT_EQ(Builtin(m_controller, "alarm", 8), 2) << "the controller centres the window";
        EXPECT_EQ(GlobalReal(var::lowSpec), -1) << "never low-spec on desktop";
        EXPECT_EQ(GlobalReal(var::touchButtonShow), 0);
        // Only the first start-up resets the display.
        EXPECT_EQ(Asked("display_reset"), 0);
        EXPECT_EQ(Asked("window_set_fullscreen"), 0);
    }
}

TEST_F(Progress, TheDesktopLeavesFullScreenOnceForThisVersion) {
    Boot();
    // A first start-up with full screen stored and no fullscreenreset key: the load must turn full
    // screen off instead of applying it.
    WriteIni(Save(), {{"option", {{"fullscreenSet", "1.000000"}}}});
    SetGlobal(var::isPC, 1);
    SetGlobal(var::initTimes, 1);
    RunScript(code::vnx_Script_scrLoadSave, m_controller);
    EXPECT_EQ(GlobalReal(var::fullscreenSet), -1);
    EXPECT_EQ(Asked("window_set_fullscreen"), 0);
    // Matching the full call text pins both arguments of the single display reset.
    EXPECT_EQ(Asked("display_reset(0,-1)"), 1);
    // Both keys are written back, which keeps this branch from running again at the next start-up.
    EXPECT_EQ(std::stod(Stored("option", "fullscreenreset")), -1);
    EXPECT_EQ(std::stod(Stored("option", "fullscreenSet")), -1);
    // Once the display screen sets full screen again, later start-ups keep it.
    WriteIni(Save(), {{"option", {{"fullscreenSet", "1.000000"}, {"fullscreenreset", "-1.000000"}}}});
    g_asked.clear();
    SetGlobal(var::initTimes, 2);
    RunScript(code::vnx_Script_scrLoadSave, m_controller);
    EXPECT_EQ(GlobalReal(var::fullscreenSet), 1);
    EXPECT_EQ(Asked("window_set_fullscreen(1)"), 1);
    EXPECT_EQ(Asked("window_set_position"), 1);
}

// ---- language texts ---------------------------------------------------------------------------

TEST_F(Progress, TextsComeFromTheChosenLanguageWithLineBreakMarks) {
    Boot();
    // Asterisks in stored texts come back as # from langString; french has no twoLines key, so
    // that look-up gives a single space, as does a key english lacks.
    WriteIni(m_folder / "language.ini", {{"english", {{"menuBack", "BACK"}, {"twoLines", "ONE*TWO"}, {"many", "A*B*C"}}},
                                         {"french", {{"menuBack", "RETOUR"}}}});
    const struct {
        const char* language;
        const char* key;
        const char* text;
    } cases[] = {{"english", "menuBack", "BACK"}, {"english", "twoLines", "ONE#TWO"}, {"english", "many", "A#B#C"},
                 {"french", "menuBack", "RETOUR"}, {"french", "twoLines", " "},
                 // A section the file lacks: the game's own English text stands in.
                 {"none", "menuOption", "OPTIONS"},
                 {"english", "missing", " "}};
    // Besides returning the text, langString leaves the asked key in getString and the result in
    // returnString on the calling instance, both checked after every call.
    for (const auto& c : cases) {
        SetGlobal(var::globalLanguage, SValue::String(c.language));
        const SValue text = RunScript(code::vnx_Script_langString, m_controller, {SValue::String(c.key)});
        EXPECT_EQ(Text(text), c.text) << c.language << " " << c.key;
        EXPECT_EQ(Text(Var(m_controller, var::getString)), c.key);
        EXPECT_EQ(Text(Var(m_controller, var::returnString)), c.text);
    }
    // With the file gone, menuOption still gives OPTIONS from the English texts built into the
    // game.
    std::filesystem::remove(m_folder / "language.ini");
    SetGlobal(var::globalLanguage, SValue::String("english"));
    EXPECT_EQ(Text(RunScript(code::vnx_Script_langString, m_controller, {SValue::String("menuOption")})), "OPTIONS");
    EXPECT_EQ(LastErrorText(), "");
}

// A language file that is missing, or damaged so that it holds no section or
// key the game asks for, never blanks a text: the key's English text, built
// into the game, stands in, and the first look-up of the start says so once:
// a missing file with the places it was looked for (the save area, then the
// game's folder), any other with the key it could not give.
TEST_F(Progress, AMissingOrDamagedLanguageFileFallsBackToEnglishAndSaysSoOnce) {
    // Damaged files are reported with this prefix followed by a key; which key is not fixed, so
    // only the prefix is matched.
    const std::string noText = "language.ini gives no text of ";
    const struct {
        const char* name;
        std::string file;  // empty: no language file at all
        std::string said;
    } cases[] = {
        {"missing", "",
         "language.ini is missing (looked for " + (m_folder / "language.ini").string() + " and " +
             (std::filesystem::current_path() / "games" / "language.ini").string() + "): the texts fall back to English"},
        {"damaged", std::string("\xff\xfe\x00[fren\x01\n=menuBack\n\x80\x81\x82", 23), noText},
        {"cut short", "[english]\r\nmenuPaused=\"PAUSED\"\r\n[fre", noText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_folder / "language.ini");
        // Written in binary so the bytes reach the file unchanged, and before Boot so the game
        // starts with this file in place.
        if (!c.file.empty()) std::ofstream(m_folder / "language.ini", std::ios::binary) << c.file;
        LogLines log;
        // Each case boots a game of its own and ends it at the bottom, so the once-only complaint
        // is counted per start.
        Boot();
        SetGlobal(var::globalLanguage, SValue::String("french"));
        const struct {
            const char* key;
            const char* text;
        } lookups[] = {{"menuBack", "BACK"}, {"menuOption", "OPTIONS"}, {"menuPaused", "PAUSED"}, {"notAKey", " "}};
        for (const auto& l : lookups)
            EXPECT_EQ(Text(RunScript(code::vnx_Script_langString, m_controller, {SValue::String(l.key)})), l.text) << l.key;
        // All four look-ups together must produce exactly one line starting with language.ini, and
        // it must be the line this case expects.
        EXPECT_EQ(log.Count("language.ini "), 1) << log.All();
        EXPECT_EQ(log.Count(c.said), 1) << log.All();
        EXPECT_EQ(LastErrorText(), "");
        End();
    }
}

TEST_F(Progress, AShopTakesTheTextsOfItsOffers) {
    Boot();
    WriteIni(m_folder / "language.ini",
             {{"english",
               {{"ugName7", "SEVEN"}, {"ugDesc7", "DESC*SEVEN"}, {"ugName2", "TWO"}, {"ugName11", "ELEVEN"}, {"shopExit", "EXIT"},
                {"shopBye0", "BYE"}, {"shopBye1", "BYE"}, {"shopBye2", "BYE"}, {"shopPoor", "POOR"}}}});
    SetGlobal(var::globalLanguage, SValue::String("english"));
    CInstance* shop = m_controller;
    // Offers go in rows 1 to 3 of saleUg at column 0; scrShopAssignText fills the same index of
    // localItemName and localItemDesc from the ugName and ugDesc keys of each upgrade number.
    SetVar(shop, var::saleUg, 2, 1 * kRow);
    SetVar(shop, var::saleUg, 7, 2 * kRow);
    SetVar(shop, var::saleUg, 11, 3 * kRow);
    RunScript(code::vnx_Script_scrShopAssignText, shop);
    EXPECT_EQ(Text(Var(shop, var::localItemName, 1)), "TWO");
    EXPECT_EQ(Text(Var(shop, var::localItemName, 2)), "SEVEN");
    EXPECT_EQ(Text(Var(shop, var::localItemDesc, 2)), "DESC#SEVEN");
    EXPECT_EQ(Text(Var(shop, var::localItemName, 3)), "ELEVEN");
    EXPECT_EQ(Text(Var(shop, var::txtExit)), "EXIT");
    EXPECT_EQ(Text(Var(shop, var::txtSellbtry)), "SELL#BTRY#");
    EXPECT_EQ(Text(Var(shop, var::logThank)), "BYE");
    EXPECT_EQ(Text(Var(shop, var::logPoor)), "POOR");
    EXPECT_EQ(Text(Var(shop, var::logWhat)), "WHAT?");  // a key the file lacks: the game's English
}

// ---- play styles ------------------------------------------------------------------------------

TEST_F(Progress, EachStyleSetsItsStartAndItsAnimations) {
    Boot();
    CInstance* player = m_controller;
    // Style 2 alone starts with six hit points and runs at 0.25; style 3 uses its run sprite in
    // the air as well.
    const struct {
        double style, hp;
        double idle, run, air, runSpeed;
    } cases[] = {
        {0, 4, sprite::sprPlayerIdle, sprite::sprPlayerRunExg, sprite::sprPlayerAir, 0.3},
        {1, 4, sprite::sprPlayerIdleBun, sprite::sprPlayerRunHandsUp, sprite::sprPlayerAirHands, 0.3},
        {2, 6, sprite::sprPlayerIdleBoulder, sprite::sprPlayerRunSpin, sprite::sprPlayerAirSpin, 0.25},
        {3, 4, sprite::sprPlayerIdleLevi, sprite::sprPlayerRunLevi, sprite::sprPlayerRunLevi, 0.3},
        {4, 4, sprite::sprPlayerIdleHandstand, sprite::sprPlayerRunHandstand, sprite::sprPlayerAirHandstand, 0.3},
    };
    for (const auto& c : cases) {
        // Gun state is changed before each update to show styleUpdate refills both ammo counts to
        // 8 and resets the gun type while leaving its level.
        SetGlobal(var::pGunLevel, 2);
        SetGlobal(var::pGunType, 3);
        SetGlobal(var::stammo, 1);
        RunScript(code::vnx_Script_styleUpdate, player, {SValue::Real(c.style)});
        EXPECT_EQ(VarReal(player, var::selectedNum), c.style);
        EXPECT_EQ(GlobalReal(var::playerHpMax), c.hp) << c.style;
        EXPECT_EQ(GlobalReal(var::playerHp), c.hp) << c.style;
        EXPECT_EQ(GlobalReal(var::ammo), 8);
        EXPECT_EQ(GlobalReal(var::stammo), 8);
        EXPECT_EQ(GlobalReal(var::pGunType), 0);
        EXPECT_EQ(GlobalReal(var::pGunLevel), 2) << "the gun level stays";
        SetGlobal(var::playStyle, c.style);
        // imgsprun is reset to 0.3 before each styleSet, so style 2's 0.25 must come from the
        // script.
        SetVar(player, var::imgsprun, 0.3);
        RunScript(code::vnx_Script_styleSet, player);
        EXPECT_EQ(VarReal(player, var::spriteIdle), c.idle) << c.style;
        EXPECT_EQ(VarReal(player, var::spriteRun), c.run) << c.style;
        EXPECT_EQ(VarReal(player, var::spriteAir), c.air) << c.style;
        EXPECT_EQ(VarReal(player, var::spriteYay), sprite::sprPlayerYay);
        EXPECT_EQ(VarReal(player, var::imgsprun), c.runSpeed) << c.style;
    }
    // A style outside 0 to 4 (an edited save file) changes nothing else.
    SetGlobal(var::playerHpMax, 9);
    RunScript(code::vnx_Script_styleUpdate, player, {SValue::Real(7)});
    EXPECT_EQ(VarReal(player, var::selectedNum), 7);
    EXPECT_EQ(GlobalReal(var::playerHpMax), 9);
    SetGlobal(var::playStyle, 7);
    RunScript(code::vnx_Script_styleSet, player);
    EXPECT_EQ(VarReal(player, var::spriteIdle), sprite::sprPlayerIdleHandstand);
}

TEST_F(Progress, TheStyleMenuPreviewsDifferFromThePlaySprites) {
    Boot();
    WriteIni(m_folder / "language.ini", {{"english", {{"styleName2", "ROLL"}, {"styleDesc0", "PLAIN"}}}});
    SetGlobal(var::globalLanguage, SValue::String("english"));
    CInstance* menu = m_controller;
    // styleInit fills per-style arrays indexed by style number, with preview sprites and image
    // speeds that differ from styleSet's, such as sprPlayerSpin as style 2's idle.
    RunScript(code::vnx_Script_styleInit, menu);
    EXPECT_EQ(Text(Var(menu, var::styleName, 2)), "ROLL");
    EXPECT_EQ(Text(Var(menu, var::styleDesc, 0)), "PLAIN");
    EXPECT_EQ(Text(Var(menu, var::styleName, 4)), "HANDSTAND");  // a key the file lacks: the game's English
    EXPECT_EQ(VarReal(menu, var::styleIdle, 2), sprite::sprPlayerSpin);
    EXPECT_EQ(VarReal(menu, var::styleAir, 2), sprite::sprPlayerAir);
    EXPECT_EQ(VarReal(menu, var::styleAir, 4), sprite::sprPlayerAir);
    EXPECT_EQ(VarReal(menu, var::styleRun, 1), sprite::sprPlayerRunHandsUp);
    EXPECT_EQ(VarReal(menu, var::styleRunIS, 0), 0.25);
    EXPECT_EQ(VarReal(menu, var::styleRunIS, 3), 0.3);
    EXPECT_EQ(VarReal(menu, var::styleIdleIS, 4), 0.1);
}

// ---- unlock goals -----------------------------------------------------------------------------

TEST_F(Progress, TheGemTotalUnlocksStylesAndPalettes) {
    Boot();
    // Columns are the total, goals reached, styles and palettes open, and whether all are done.
    // 1000 reaches the first goal, 3000 the third, which opens the first style, and 500000 the
    // last; 2999.5 is still below 3000 and counts two.
    const struct {
        double total, progress, styles, palettes, all;
    } cases[] = {{0, 0, 0, 0, 0},          {999, 0, 0, 0, 0},         {1000, 1, 0, 1, 0},     {2999.5, 2, 0, 2, 0},
                 {3000, 3, 1, 2, 0},       {30000, 13, 4, 9, 0},      {499999, 40, 4, 36, 0}, {500000, 41, 4, 37, 1},
                 {100000000000, 41, 4, 37, 1}};
    for (const auto& c : cases) {
        SetGlobal(var::totalGems, c.total);
        // The list is rebuilt before each count, so unlockInit starts from zero instead of the
        // previous case's palettes.
        RunScript(code::vnx_Script_scrShaderListInit, m_controller);
        RunScript(code::vnx_Script_unlockInit, m_controller);
        EXPECT_EQ(GlobalReal(var::playerProgress), c.progress) << c.total;
        EXPECT_EQ(GlobalReal(var::styleUnlock), c.styles) << c.total;
        EXPECT_EQ(GlobalReal(var::shaderArUnlocked), c.palettes) << c.total;
        EXPECT_EQ(GlobalReal(var::unlockMax), c.all) << c.total;
    }
    // The total at the sentinel is lowered just below it.
    EXPECT_EQ(Global(var::totalGems).ToInt64(), 99999999990);
    EXPECT_EQ(VarReal(m_controller, var::tng, 0), 1000);
    EXPECT_EQ(VarReal(m_controller, var::tng, 40), 500000);
    EXPECT_EQ(Var(m_controller, var::tng, 41).ToInt64(), 99999999999);
}

TEST_F(Progress, AGoalNoticeNamesTheStyleOrOpensThePaletteAtOnce) {
    Boot();
    WriteIni(m_folder / "language.ini", {{"english", {{"styleName1", "HANDS UP"}, {"styleName4", "HANDSTAND"}}}});
    SetGlobal(var::globalLanguage, SValue::String("english"));
    CInstance* screen = m_controller;
    SetGlobal(var::shaderArUnlocked, 2);
    SetGlobal(var::styleUnlock, 0);
    const struct {
        // unlockNotice is handed a goal index and shows the next goal up, so unum is entry plus
        // one.
        double entry, goal, type, sprite;
        const char* name;
        double palettes;
    } cases[] = {{2, 3, 0, sprite::sprPlayerRunHandsUp, "HANDS UP", 2},
                 {3, 4, 1, 0, nullptr, 3},
                 {4, 5, 1, 0, nullptr, 4},
                 {12, 13, 0, sprite::sprPlayerRunHandstand, "HANDSTAND", 4}};
    for (const auto& c : cases) {
        RunScript(code::vnx_Script_unlockNotice, screen, {SValue::Real(c.entry)});
        EXPECT_EQ(VarReal(screen, var::unum), c.goal);
        EXPECT_EQ(VarReal(screen, var::unlockType), c.type) << c.goal;
        EXPECT_EQ(VarReal(screen, var::unlockSprite), c.sprite) << c.goal;
        if (c.name) {
            EXPECT_EQ(Text(Var(screen, var::unlockName)), c.name);
        }
        EXPECT_EQ(GlobalReal(var::shaderArUnlocked), c.palettes) << c.goal;
    }
    // The style itself waits for the next initialisation.
    EXPECT_EQ(GlobalReal(var::styleUnlock), 0);
}

// ---- records ----------------------------------------------------------------------------------

TEST_F(Progress, RecordTimesAsTextAndAsScores) {
    Boot();
    const struct {
        double frames;
        const char* text;
        const char* hard;
        double score;
    } cases[] = {
        {0, "NO RECORD", " ", 0},          {-1, "NO RECORD", " ", -1e300},      {1, "00:00:01", "00:00:01", 1},
        {59, "00:00:98", "00:00:98", 98},  {60, "00:01:00", "00:01:00", 100},   {69, "00:01:14", "00:01:14", 114},
        {3599, "00:59:98", "00:59:98", 5998}, {3600, "01:00:00", "01:00:00", 6000}, {7261, "02:01:01", "02:01:01", 12101},
        {360000, "100:00:00", "100:00:00", 600000},
    };
    // Android scores are ten times the others, and the loop multiplies the expected score to
    // match.
    for (const bool android : {false, true}) {
        SetGlobal(var::isAndroid, android ? 1 : 0);
        for (const auto& c : cases) {
            SetGlobal(var::recordFastestGame, c.frames);
            SetGlobal(var::recordFastestGameHard, c.frames);
            EXPECT_EQ(Text(RunScript(code::vnx_Script_stringGameTimeConvert, m_controller)), c.text) << c.frames;
            EXPECT_EQ(Text(Var(m_controller, var::timeString)), c.text);
            if (c.score > -1e299) {
                EXPECT_EQ(VarReal(m_controller, var::timeDecimalSeconds), c.score * (android ? 10 : 1)) << c.frames;
            }
            EXPECT_EQ(Text(RunScript(code::vnx_Script_stringGameTimeConvertHard, m_controller)), c.hard) << c.frames;
        }
    }
    EXPECT_EQ(LastErrorText(), "") << "no record converts without an error";
    // The desktop's own conversions: the run's time in thousandths, downloaded thousandths as text.
    SetGlobal(var::gameTime, 7261);
    RunScript(code::vnx_Script_steamConvertTimeSubmit, m_controller);
    EXPECT_EQ(VarReal(m_controller, var::timeDecimalSeconds), 121010);
    const struct {
        double score;
        const char* text;
    } downloads[] = {{0, "00:00:00"}, {1150, "00:01:14"}, {59999, "00:59:99"}, {60000, "01:00:00"}};
    for (const auto& d : downloads)
        EXPECT_EQ(Text(RunScript(code::vnx_Script_steamConvertDownloadedTime, m_controller, {SValue::Real(d.score)})), d.text);
}

TEST_F(Progress, TheFurthestPointAsText) {
    Boot();
    const struct {
        double code;
        const char* text;
    } cases[] = {{0, "0-0"},     {11, "1-1"},  {43, "4-3"},        {51, "BOSS"},          {90, "CLEARED"},
                 {143, "H 4-3"}, {190, "H CLEARED"}, {100, "H 0-0"}, {52, ""}, {152, "H "}};
    for (const auto& c : cases) {
        SetGlobal(var::recordFurthestReached, c.code);
        EXPECT_EQ(Text(RunScript(code::vnx_Script_stringAreaLevelRecord, m_controller)), c.text) << c.code;
    }
}

TEST_F(Progress, ARunsEndRaisesAndStoresTheRecords) {
    Boot();
    const struct {
        const char* what;
        double area, level, bossDead, hard;
        double gems, bestGems, furthest, fastest, fastestHard, time;
        double gemsAfter, furthestAfter, fastestAfter, fastestHardAfter;
        bool unlocks;
    } cases[] = {
        {"death in 3-2", 3, 2, 0, -1, 40, 50, 21, -1, -1, 999, 50, 32, -1, -1, false},
        {"death never lowers", 1, 1, 0, -1, 60, 50, 43, -1, -1, 999, 60, 43, -1, -1, false},
        {"hard death outranks", 1, 1, 0, 1, 50, 50, 43, -1, -1, 999, 50, 111, -1, -1, false},
        {"first clear", 5, 1, 2, -1, 10, 50, 51, -1, -1, 7000, 50, 90, 7000, -1, true},
        {"slower clear", 5, 1, 2, -1, 10, 50, 90, 6000, -1, 7000, 50, 90, 6000, -1, true},
        {"equal clear", 5, 1, 2, -1, 10, 50, 90, 7000, -1, 7000, 50, 90, 7000, -1, true},
        {"a stored 1 is none", 5, 1, 2, -1, 10, 50, 90, 1, -1, 7000, 50, 90, 7000, -1, true},
        {"hard clear", 5, 1, 2, 1, 10, 50, 90, 6000, -1, 8000, 50, 190, 6000, 8000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Save());
        SetGlobal(var::area, c.area);
        SetGlobal(var::level, c.level);
        SetGlobal(var::bossDead, c.bossDead);
        SetGlobal(var::hardMode, c.hard);
        SetGlobal(var::gameGem, c.gems);
        SetGlobal(var::gemsBanked, 0);  // each case ends a run of its own
        // The total starts at 1000 in every case, so the expected total is 1000 plus the run's
        // gems.
        SetGlobal(var::totalGems, 1000);
        SetGlobal(var::recordMaxGemsSingleRun, c.bestGems);
        SetGlobal(var::recordFurthestReached, c.furthest);
        SetGlobal(var::recordFastestGame, c.fastest);
        SetGlobal(var::recordFastestGameHard, c.fastestHard);
        SetGlobal(var::hardUnlocked, -1);
        SetGlobal(var::gameTime, c.time);
        RunScript(code::vnx_Script_saveStats, m_controller);
        EXPECT_EQ(GlobalReal(var::totalGems), 1000 + c.gems);
        EXPECT_EQ(GlobalReal(var::recordMaxGemsSingleRun), c.gemsAfter);
        EXPECT_EQ(GlobalReal(var::recordFurthestReached), c.furthestAfter);
        EXPECT_EQ(GlobalReal(var::recordFastestGame), c.fastestAfter);
        EXPECT_EQ(GlobalReal(var::recordFastestGameHard), c.fastestHardAfter);
        EXPECT_EQ(std::stod(Stored("stats", "gems")), 1000 + c.gems);
        EXPECT_EQ(std::stod(Stored("stats", "recordRunGem")), c.gemsAfter);
        EXPECT_EQ(std::stod(Stored("stats", "recordFurthestReached")), c.furthestAfter);
        // Also pins the stored format: the total as a whole number with six decimals, as %f writes
        // it.
        EXPECT_EQ(Stored("stats", "gems"), std::to_string(int(1000 + c.gems)) + ".000000");
        // Hard mode opens in the file only; the global follows at the next load.
        EXPECT_EQ(Stored("stats", "hardUnlocked"), c.unlocks ? "1.000000" : "");
        // The global stays -1 although the file may now hold 1.
        EXPECT_EQ(GlobalReal(var::hardUnlocked), -1);
    }
    EXPECT_EQ(Asked("achievement_post_score"), 0) << "nothing posted while the service is away";
}

TEST_F(Progress, TheRecordsGoToTheLeaderboards) {
    Boot();
    // The service reports itself available, so saveStats is allowed to post.
    g_serviceUp = true;
    const struct {
        double osType, fastest, fastestHard;
        std::vector<std::string> posts;
    } cases[] = {
        {3, 7261, -1, {"achievement_post_score(gemsSingleRun,77)", "achievement_post_score(longestCombo,31)",
                       "achievement_post_score(fastestClearTime,12101)"}},
        {3, -1, 60, {"achievement_post_score(gemsSingleRun,77)", "achievement_post_score(longestCombo,31)",
                     "achievement_post_score(fastestClearTimeHard,100)"}},
        {0, 7261, 60, {}},
    };
    for (const auto& c : cases) {
        g_KaltoOsType = c.osType;
        SetGlobal(var::bossDead, 0);
        SetGlobal(var::isAndroid, 0);
        SetGlobal(var::gameGem, 0);
        SetGlobal(var::recordMaxGemsSingleRun, 77);
        SetGlobal(var::recordMaxCombo, 31);
        SetGlobal(var::recordFastestGame, c.fastest);
        SetGlobal(var::recordFastestGameHard, c.fastestHard);
        g_asked.clear();
        RunScript(code::vnx_Script_saveStats, m_controller);
        std::vector<std::string> posts;
        // Only post calls are kept, in order, so the comparison also checks the posting order.
        for (const std::string& line : g_asked)
            if (line.rfind("achievement_post_score", 0) == 0) posts.push_back(line);
        EXPECT_EQ(posts, c.posts) << c.osType;
    }
    EXPECT_EQ(LastErrorText(), "");
}

// ---- trophies -----------------------------------------------------------------------------------

TEST_F(Progress, TrophyIdentifiersAndReportsWithoutEffect) {
    Boot();
    // Names sit in a global array; index 0 is the allTrophies entry and index 22 the last of the
    // 23 the trophy screen counts.
    EXPECT_EQ(Text(Global(var::achievementNames, 0)), "allTrophies");
    EXPECT_EQ(Text(Global(var::achievementNames, 14)), "combo100");
    EXPECT_EQ(Text(Global(var::achievementNames, 22)), "save5000gem");
    SetGlobal(var::totalGems, 5);
    // steamAchGet returns 0 for every index, even 99 past the list, and changes neither the gem
    // total nor the save file.
    for (double n : {0.0, 4.0, 22.0, 99.0})
        EXPECT_EQ(RunScript(code::vnx_Script_steamAchGet, m_controller, {SValue::Real(n)}).ToReal(), 0);
    EXPECT_EQ(GlobalReal(var::totalGems), 5);
    EXPECT_FALSE(std::filesystem::exists(Save()));
}

namespace {

// What a Draw asked to draw: sprites with their frame and texts.
std::vector<std::string> g_drawn;
// Logs the sprite and frame from the first two arguments, and the angle from the seventh when more
// than six are passed, as draw_sprite_ext passes its rotation there.
void LogSprite(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    g_drawn.push_back("sprite " + std::to_string(int(args[0].ToReal())) + " " + std::to_string(int(args[1].ToReal())) +
                      (argc > 6 ? " angle " + std::to_string(int(args[6].ToReal())) : ""));
    result.SetReal(0);
}
// draw_text takes x, y and then the string, so the text is the third argument.
void LogText(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    g_drawn.push_back("text " + TextOf(args[2]));
    result.SetReal(0);
}
bool Drawn(const std::string& line) { return std::find(g_drawn.begin(), g_drawn.end(), line) != g_drawn.end(); }
// Drawn compares whole lines, so a SpriteLine without an angle only matches draws made with six
// arguments or fewer.
std::string SpriteLine(int32_t sprite, int frame) { return "sprite " + std::to_string(sprite) + " " + std::to_string(frame); }

}  // namespace

TEST_F(Progress, TheTrophyScreenCountsStepsAroundAndGoesBack) {
    Boot();
    // The trophy screen only lives while the game is paused; the last part of the test clears
    // isPaused to close one.
    SetGlobal(var::isPaused, 1);
    SetGlobal(var::pauseInput, 0);
    const struct {
        int64_t mask;
        const char* count;
        double first;
    } masks[] = {{0, "(0/23)", 0}, {(int64_t(1) << 23) - 1, "(23/23)", 1}, {(int64_t(1) << 22) - 1, "(22/23)", 0}, {1, "(1/23)", 0}};
    for (const auto& m : masks) {
        // Stored as Int64 so all 23 bits keep their exact value.
        SetGlobal(var::g_trophyUnlocked, SValue::Int64(m.mask));
        CInstance* screen = Make(object::TrophyMenu);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(Text(Var(screen, var::trophyCountString)), m.count);
        EXPECT_EQ(VarReal(screen, var::trophyUnlocked, 0), m.first) << m.count;
        // Each screen is destroyed before the next mask, so only one exists at a time.
        CallBuiltinNamed("instance_destroy", {SValue::Real(screen->id)});
    }
    // Left from the first shows the last; right from the last the first.
    SetGlobal(var::g_trophyUnlocked, 0);
    CInstance* screen = Make(object::TrophyMenu);
    const struct {
        int32_t flag;
        double shown;
    } steps[] = {{var::dLeftPressed, 22}, {var::dRightPressed, 0}, {var::dRightPressed, 1}, {var::dLeftPressed, 0}};
    for (const auto& s : steps) {
        // Only this step's flag is raised and the others are cleared, so no flag left from the
        // previous step can also act.
        for (int32_t f : {var::dLeftPressed, var::dRightPressed, var::dUp, var::padCancel}) SetGlobal(f, f == s.flag ? 1 : 0);
        RunEvent(code::vnx_Object_TrophyMenu_Step_1, screen);
        EXPECT_EQ(VarReal(screen, var::displayedTrophy), s.shown);
    }
    EXPECT_NEAR(VarReal(screen, var::powan), 1.2, 1e-9);  // 0.4 a step until it reaches 1
    EXPECT_EQ(VarReal(screen, var::wholePowan), 0);
    // A locked trophy: red texts and the lock; an unlocked one: its picture.
    Function_Replace("draw_sprite", LogSprite);
    Function_Replace("draw_sprite_ext", LogSprite);
    Function_Replace("draw_text", LogText);
    RunEvent(code::vnx_Object_TrophyMenu_Draw_0, screen);
    EXPECT_TRUE(Drawn(SpriteLine(sprite::sprLocked, 0)));
    EXPECT_FALSE(Drawn(SpriteLine(sprite::sprTrophies, 0)));
    // Marking trophy 0 unlocked switches its draw from the lock to the trophy picture at frame 0.
    SetVar(screen, var::trophyUnlocked, 1, 0);
    g_drawn.clear();
    RunEvent(code::vnx_Object_TrophyMenu_Draw_0, screen);
    EXPECT_TRUE(Drawn(SpriteLine(sprite::sprTrophies, 0)));
    EXPECT_FALSE(Drawn(SpriteLine(sprite::sprLocked, 0)));
    // Back: a fresh records screen on its first item, and this one gone.
    for (int32_t f : {var::dLeftPressed, var::dRightPressed, var::dUp}) SetGlobal(f, 0);
    SetGlobal(var::padCancel, 1);
    RunEvent(code::vnx_Object_TrophyMenu_Step_1, screen);
    CInstance* records = FirstOf(object::RecordMenu);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(VarReal(records, var::cursorAt), 0);
    // The cancel flag is consumed, so the new records screen does not react to it as well.
    EXPECT_EQ(GlobalReal(var::padCancel), 0);
    EXPECT_FALSE(Exists(screen));
    // The end of the pause closes it.
    CInstance* again = Make(object::TrophyMenu);
    SetGlobal(var::isPaused, 0);
    RunEvent(code::vnx_Object_TrophyMenu_Step_1, again);
    EXPECT_FALSE(Exists(again));
}

TEST_F(Progress, TheNotifierAnnouncesEachNewTrophyInTurnAndSavesOnRequest) {
    Boot();
    Frames(2);  // into the menu room first: the boot room's instances are not the test's
    // Trophies 3 and 5 unlocked and none notified yet: the notifier must announce 3 first, then 5.
    SetGlobal(var::g_trophyUnlocked, SValue::Int64((1 << 5) | (1 << 3)));
    SetGlobal(var::g_trophyNotified, SValue::Int64(0));
    CInstance* notifier = Make(object::objTrophy);
    ASSERT_NE(notifier, nullptr);
    // -1 means no trophy is being announced.
    EXPECT_EQ(VarReal(notifier, var::m_showingTrophy), -1);
    std::vector<double> ys;
    int firstStart = -1, secondStart = -1;
    // Steps up to 260 frames, stopping once the second announcement begins, and records the
    // banner's y while the first is shown.
    for (int frame = 0; frame < 260 && secondStart < 0; ++frame) {
        Frames(1);
        const double showing = VarReal(notifier, var::m_showingTrophy);
        if (showing == 3 && firstStart < 0) firstStart = frame;
        if (showing == 5) secondStart = frame;
        if (firstStart >= 0 && secondStart < 0) ys.push_back(VarReal(notifier, var::m_notificationY));
    }
    ASSERT_GE(firstStart, 0);
    // The second announcement begins 221 frames after the first one did.
    EXPECT_EQ(secondStart - firstStart, 221);
    ASSERT_GT(ys.size(), 200u);
    // The first recorded y is the frame trophy 3 appears, still at -20.
    EXPECT_EQ(ys[0], -20);
    EXPECT_EQ(ys[10], 0);   // up by 2 for ten steps
    EXPECT_EQ(ys[18], 23);  // then by 3,
    EXPECT_EQ(ys[19], 24);  // held at 24 from the 19th step on
    EXPECT_EQ(ys[180], 22); // the alarm turns it back
    EXPECT_EQ(ys[191], -20);
    // Both bits are now in the notified mask, so neither trophy is announced again.
    EXPECT_EQ(Global(var::g_trophyNotified).ToInt64(), (1 << 5) | (1 << 3));
    // A save during play: the mask and the best combo, once.
    SetGlobal(var::recordMaxCombo, 42);
    // Requests a save during play; the next frame must write it and clear the request.
    SetGlobal(var::g_saveDuringGameplayThisFrame, 1);
    Frames(1);
    EXPECT_EQ(GlobalReal(var::g_saveDuringGameplayThisFrame), 0);
    // The stored mask is 40, bits 3 and 5 as 8 + 32, written with %f.
    EXPECT_EQ(Stored("trophy", "trophyFlag"), "40.000000");
    EXPECT_EQ(Stored("stats", "recordMaxCombo"), "42.000000");
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(Progress, TheNoticeShowsTheHiddenPictureThenTheTrophyWithAFlash) {
    Boot();
    CInstance* notifier = Make(object::objTrophy);
    // Trophy 4 shown at its resting y of 24, with disp4x3 set to 1.
    SetVar(notifier, var::m_showingTrophy, 4);
    SetVar(notifier, var::m_notificationY, 24);
    SetGlobal(var::disp4x3, 1);
    Function_Replace("draw_sprite", LogSprite);
    Function_Replace("draw_sprite_ext", LogSprite);
    const struct {
        double alarm;
        int frame;
        int flash;
    } cases[] = {{150, 23, -1}, {125, 23, 24}, {120, 23, 29}, {119, 4, 29}, {114, 4, 24}, {60, 4, -1}};
    for (const auto& c : cases) {
        SetBuiltin(notifier, "alarm", c.alarm, 0);
        g_drawn.clear();
        // Runs with the controller as self, yet the draws follow the notifier's alarm and shown
        // trophy.
        RunScript(code::vnx_Script_scrDrawTrophyNotification, m_controller);
        EXPECT_TRUE(Drawn(SpriteLine(sprite::sprTrophiesBorder, 0))) << c.alarm;
        EXPECT_TRUE(Drawn(SpriteLine(sprite::sprTrophies, c.frame))) << c.alarm;
        int flashes = 0;
        // Counts angled draws of frames 24 to 29; exactly one is expected while flashing and none
        // otherwise.
        for (int f = 24; f <= 29; ++f)
            for (const std::string& line : g_drawn) flashes += line.rfind(SpriteLine(sprite::sprTrophies, f) + " angle", 0) == 0 ? 1 : 0;
        EXPECT_EQ(flashes, c.flash < 0 ? 0 : 1) << c.alarm;
        if (c.flash >= 0) {
            EXPECT_TRUE(Drawn(SpriteLine(sprite::sprTrophies, c.flash) + " angle " + (c.alarm >= 120 ? "90" : "0"))) << c.alarm;
        }
    }
    // Nothing while no trophy is announced.
    SetVar(notifier, var::m_showingTrophy, -1);
    g_drawn.clear();
    // With no trophy shown the script draws nothing, not even the border.
    RunScript(code::vnx_Script_scrDrawTrophyNotification, m_controller);
    EXPECT_TRUE(g_drawn.empty());
}
