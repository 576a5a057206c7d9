// The game's bundle files as the build lays them: the language file answers
// every key the game's code asks for, in every language, every menu line of
// every language fits the view where its menu draws it at 8 pixels a
// character, the game's font centres each letter in its 8-pixel step and draws
// "G" and "Q" apart from "O" and "/" apart from "7", the level banner and the
// pickup notices stand centred where they are laid out, the upgrade texts
// agree with the upgrade table, the level banner names its area, with the
// audio-group files beside the game the surface plays its music, and every
// music track is whole bars that loop without a jump.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <tremor/ivorbisfile.h>

#include <cstdio>
#include <cmath>
#include <cstring>

#include "Code/Code_Function.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "GameAccess.h"
#include "GraphicsFixture.h"
#include "Graphics/Graphics_Text.h"
#include "Platform/DebugConsole.h"
#include "Run/Run_Frame.h"
#include "Sound/Audio_Group.h"

using namespace gametest;

namespace {

namespace var = game::var;
namespace code = game::code;
namespace object = game::object;

constexpr int32_t kRow = 32000;
std::string g_log;
const char* const kSections[] = {"english", "japanese", "french",     "german", "italian",
                                 "spanish", "turkish",  "portuguese", "russian"};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The source with its comments blanked out (string literals kept as they are).
std::string WithoutComments(const std::string& source) {
    std::string out = source;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '"' || out[i] == '\'') {
            const char quote = out[i];
            for (++i; i < out.size() && out[i] != quote; ++i)
                if (out[i] == '\\') ++i;
        } else if (out.compare(i, 2, "//") == 0) {
            while (i < out.size() && out[i] != '\n') out[i++] = ' ';
        } else if (out.compare(i, 2, "/*") == 0) {
            const size_t end = out.find("*/", i);
            const size_t stop = end == std::string::npos ? out.size() : end + 2;
            for (; i < stop; ++i)
                if (out[i] != '\n') out[i] = ' ';
        }
    }
    return out;
}

bool IdentifierChar(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The words in string literals inside the argument lists of the text look-ups
// of the game's code: calls that name langString, the menus' Text helper and a
// file's own Text that wraps langString. Each is a key, or the front of keys
// that end in a number.
struct Asked {
    std::string word;
    std::string file;
};
std::vector<Asked> KeysTheCodeAsksFor() {
    std::vector<Asked> out;
    for (const char* folder : {"objects", "scripts", "rooms"})
        for (const auto& entry : std::filesystem::directory_iterator(std::string(VN_GAME_SOURCE) + "/game/" + folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string source = WithoutComments(ReadFile(entry.path()));
            for (const std::string token : {"langString", "Text("})
                for (size_t at = source.find(token); at != std::string::npos; at = source.find(token, at + 1)) {
                    if (token == "Text(") {
                        if (at > 0 && IdentifierChar(source[at - 1])) continue;  // BorderText and the like
                        // The menus' helper, or a file's own wrapper of langString.
                        const bool menuHelper = at >= 6 && source.compare(at - 6, 6, "menu::") == 0;
                        if (!menuHelper && source.find("langString") == std::string::npos) continue;
                    }
                    if (token == "langString" && at + token.size() < source.size() && IdentifierChar(source[at + token.size()])) continue;
                    // To the parenthesis that closes the call the token stands in.
                    int depth = 0;
                    for (size_t i = at + token.size(); i < source.size() && depth >= 0; ++i) {
                        const char c = source[i];
                        if (c == '(' || c == '{') ++depth;
                        else if (c == ')' || c == '}') --depth;
                        else if (c == ';' && depth == 0) break;
                        else if (c == '"') {
                            const size_t end = source.find('"', i + 1);
                            const std::string word = source.substr(i + 1, end - i - 1);
                            if (!word.empty() && isalpha(static_cast<unsigned char>(word[0])) &&
                                std::all_of(word.begin(), word.end(), IdentifierChar))
                                out.push_back({word, entry.path().filename().string()});
                            i = end;
                        }
                    }
                }
        }
    return out;
}

class GameTexts : public GameStart {
protected:
    // The game started on a bundle laid out as the build lays it: its files in
    // games/, the game named by its full path there.
    void StartOnBundle() {
        std::filesystem::create_directories(m_folder / "games");
        for (const auto& entry : std::filesystem::directory_iterator(VN_GAME_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "language.ini" || name.rfind("audiogroup", 0) == 0)
                std::filesystem::copy_file(entry.path(), m_folder / "games" / name, std::filesystem::copy_options::overwrite_existing);
        }
        const std::string game = (m_folder / "games" / "game.ios").string();
        Runner_SetCommandLine(("-game \"" + game + "\"").c_str());
        InitRunner();
        m_started = true;
        ASSERT_TRUE(Runner_GameRunning());
        Run_FrameWaiting = false;
        m_controller = Instance_IdMap.Find(CallBuiltinNamed("instance_find", {Rv(object::objControlerN), Rv(0)}).ToInt32());
        ASSERT_NE(m_controller, nullptr);
    }
    std::string Lang(const std::string& section, const std::string& key) {
        const SValue language = SValue::String(section.c_str());
        Variable_SetValue(g_pGlobal, 100000 + var::globalLanguage, ARRAY_INDEX_NONE, &language);
        return TextOf(RunScript(code::vnx_Script_langString, m_controller, {SValue::String(key.c_str())}));
    }
    CInstance* m_controller = nullptr;
};

}  // namespace

// Every key the code asks for has a text in every section. Keys that end in a
// number are asked for over the numbers the game's own tables use.
TEST_F(GameTexts, EveryKeyTheCodeAsksForHasATextInEveryLanguage) {
    StartOnBundle();
    // The numbers after the fronts of keys, from the game's data where it has them.
    RunScript(code::vnx_Script_scrUpgrades, m_controller);
    std::vector<int> upgrades;
    for (int id = 0; id < 106; ++id)
        if (Global(var::ug, id * kRow).Kind() == VALUE_STRING) upgrades.push_back(id);
    ASSERT_EQ(upgrades.size(), 29u);
    std::vector<int> trophies;
    for (int n = 0; Global(var::achievementNames, n).Kind() == VALUE_STRING; ++n) trophies.push_back(n);
    ASSERT_EQ(trophies.size(), 23u);
    RunScript(code::vnx_Script_styleInit, m_controller);
    std::vector<int> styles;
    for (int n = 0; n < 16 && Var(m_controller, var::styleName, n).Kind() == VALUE_STRING; ++n) styles.push_back(n);
    ASSERT_EQ(styles.size(), 5u);
    const std::vector<int> areas = {0, 1, 2, 3, 4, 5};  // the surface, the four areas and the final boss's
    const std::map<std::string, const std::vector<int>*> numbered = {
        {"ugName", &upgrades},    {"ugDesc", &upgrades},    {"trophyName", &trophies}, {"trophyDesc", &trophies},
        {"styleName", &styles},   {"styleDesc", &styles},   {"area", &areas}};

    const std::vector<Asked> asked = KeysTheCodeAsksFor();
    ASSERT_GT(asked.size(), 60u);
    std::set<std::string> keys;
    for (const Asked& a : asked) {
        if (auto it = numbered.find(a.word); it != numbered.end()) {
            for (int n : *it->second) keys.insert(a.word + std::to_string(n));
            continue;
        }
        keys.insert(a.word);
    }
    for (const char* front : {"menuBack", "ugName", "area", "trophyDesc", "styleName", "gunEmpty", "transitionChoose"})
        EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [&](const Asked& a) { return a.word == front; })) << front;
    for (const char* section : kSections)
        for (const std::string& key : keys) {
            const std::string text = Lang(section, key);
            EXPECT_TRUE(text != " " && !text.empty()) << "no " << section << " text for the key " << key;
        }
}

// Every character of every language's texts has a glyph in the font the game
// draws its texts with.
TEST_F(GameTexts, EveryCharacterOfEveryLanguageHasAGlyph) {
    StartOnBundle();
    const CFont* font = Font_Get(game::font::font0);
    ASSERT_NE(font, nullptr);
    std::istringstream lines(ReadFile(std::string(VN_GAME_DIR) + "/language.ini"));
    std::set<uint32_t> characters;
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == ';' || line[0] == '[' || equals == std::string::npos) continue;
        const std::string text = line.substr(equals + 2, line.size() - equals - 3);  // inside the quotes
        for (size_t i = 0; i < text.size();) {
            const uint8_t lead = uint8_t(text[i]);
            const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
            uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
            for (int k = 1; k <= extra && i + size_t(k) < text.size(); ++k) c = c << 6 | (uint8_t(text[i + size_t(k)]) & 0x3F);
            characters.insert(c);
            i += size_t(extra) + 1;
        }
    }
    EXPECT_GT(characters.size(), 250u);  // Latin with accents, Cyrillic, kana
    for (uint32_t c : characters) EXPECT_NE(font->FindGlyph(c), nullptr) << "U+" << std::hex << c;
}

namespace {

// A text a menu drew: where its widest line starts and ends in room x, and
// that width as the font measures it.
struct SDrawnText {
    std::string text;
    double left, right, width, measured;
};
std::vector<SDrawnText> g_drawnTexts;
BuiltinRoutine g_drawText = nullptr;  // the runner's own
bool g_fullScreen = false;

// The characters of the text's longest line ("#", carriage returns and line
// feeds break lines).
int WidestLineCharacters(const std::string& text) {
    int widest = 0, line = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = uint8_t(text[i]);
        if (c == '#' || c == '\r' || c == '\n') {
            line = 0;
            continue;
        }
        if ((c & 0xC0) != 0x80) widest = std::max(widest, ++line);  // a UTF-8 lead byte starts a character
    }
    return widest;
}

// Lines are measured as the menus lay them out: 8 pixels a character.
void RecordDrawnText(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args) {
    const double x = args[0].ToReal();
    const std::string text = TextOf(args[2]);
    const double width = 8.0 * WidestLineCharacters(text);
    const int align = GR_Text_GetHAlign();
    const double left = align == 1 ? x - std::floor(width / 2) : align == 2 ? x - width : x;
    g_drawnTexts.push_back({text, left, left + width, width, CallBuiltinNamed("string_width", {args[2]}).ToReal()});
    g_drawText(result, self, other, argc, args);
}
void FakeFullScreen(SValue& result, CInstance*, CInstance*, int, SValue*) { result = SValue::Real(g_fullScreen ? 1 : 0); }

// The menu screens whose lines come from the language file, each by its Draw
// and what picks the shown line (the cursor, or the trophy on show); the quit
// question is the pause menu's text put on the confirmation dialog.
struct SMenu {
    const char* name;
    int32_t object, draw;
    const char* question;
    int32_t picker = var::cursorAt;
    int picks = 0;  // 0: every item up to maxMenu
};
const SMenu kTextMenus[] = {
    {"pause", object::objPauseMenu, code::vnx_Object_objPauseMenu_Draw_0, nullptr},
    {"confirm", object::ConfirmMenu, code::vnx_Object_ConfirmMenu_Draw_0, nullptr},
    {"confirm quit", object::ConfirmMenu, code::vnx_Object_ConfirmMenu_Draw_0, "menuConfirmQuit"},
    {"palette", object::ShaderMenu, code::vnx_Object_ShaderMenu_Draw_0, nullptr},
    {"options", object::OptionMenu, code::vnx_Object_OptionMenu_Draw_0, nullptr},
    {"options tablet", object::OptionMenuIpad, code::vnx_Object_OptionMenuIpad_Draw_0, nullptr},
    {"options desktop", object::OptionMenuPC, code::vnx_Object_OptionMenuPC_Draw_0, nullptr},
    {"options android", object::OptionMenuAndroid, code::vnx_Object_OptionMenuAndroid_Draw_0, nullptr},
    {"display", object::DisplayMenu, code::vnx_Object_DisplayMenu_Draw_0, nullptr},
    {"buttons", object::ButtonMenu, code::vnx_Object_ButtonMenu_Draw_0, nullptr},
    {"button adjust", object::ButtonAdjustMenu, code::vnx_Object_ButtonAdjustMenu_Draw_0, nullptr},
    {"language", object::LanguageMenu, code::vnx_Object_LanguageMenu_Draw_0, nullptr},
    {"records", object::RecordMenu, code::vnx_Object_RecordMenu_Draw_0, nullptr},
    {"leaderboards", object::SteamLeaderboardMenu, code::vnx_Object_SteamLeaderboardMenu_Draw_0, nullptr},
    {"trophies", object::TrophyMenu, code::vnx_Object_TrophyMenu_Draw_0, nullptr, var::displayedTrophy, 23},
    {"game over", object::DeathMenu, code::vnx_Object_DeathMenu_Draw_0, nullptr},
    {"ending", object::EndMenu, code::vnx_Object_EndMenu_Draw_0, nullptr},
};

}  // namespace

// Every line of every menu, in every language, with each item selected and
// slid as far right as it goes, and the settings at their widest values both
// on and off, lies inside the view the menu draws in: the staircase and the
// values after the labels included, the outlines too.
TEST_F(GameTexts, EveryMenuLineOfEveryLanguageFitsTheView) {
    StartOnBundle();
    int index = -1;
    ASSERT_TRUE(Function_Find("draw_text", &index));
    const char* name = nullptr;
    int arguments = 0;
    Function_GetInfo(index, &name, &g_drawText, &arguments);
    BuiltinRoutine fullScreen = nullptr;
    ASSERT_TRUE(Function_Find("window_get_fullscreen", &index));
    Function_GetInfo(index, &name, &fullScreen, &arguments);
    Function_Replace("draw_text", &RecordDrawnText);
    Function_Replace("window_get_fullscreen", &FakeFullScreen);
    CallBuiltinNamed("draw_set_font", {Rv(game::font::font0)});
    SetG(var::isPaused, 1);
    const double viewX = RunScript(code::vnx_Script___view_get, m_controller, {Rv(0), Rv(0)}).ToReal();
    const double viewWidth = RunScript(code::vnx_Script___view_get, m_controller, {Rv(2), Rv(0)}).ToReal();
    ASSERT_EQ(viewWidth, 160);
    std::set<std::string> overflows;
    int lines = 0;
    for (const char* section : kSections)
        for (const bool on : {true, false}) {
            const SValue language = SValue::String(section);
            Variable_SetValue(g_pGlobal, 100000 + var::globalLanguage, ARRAY_INDEX_NONE, &language);
            for (const int32_t flag : {var::noBgm, var::touchButtonShow, var::showTimer, var::lowSpec, var::pcVsync, var::hardMode})
                SetG(flag, on ? 1 : -1);
            SetG(var::masterGain, on ? 1 : 0.6);  // "10" at full volume
            SetG(var::pcDispScale, on ? 3.5 : 1);
            SetG(var::tateRotation, on ? 3 : 0);
            SetG(var::pcbgNum, on ? G(var::pcbgMax) : 0);
            SetG(var::g_trophyUnlocked, on ? (1 << 23) - 1 : 0);
            g_fullScreen = on;
            for (const SMenu& m : kTextMenus) {
                CInstance* menu = Make(m.object);
                ASSERT_NE(menu, nullptr) << m.name;
                if (m.question) {
                    const SValue question = RunScript(code::vnx_Script_langString, menu, {SValue::String(m.question)});
                    Variable_SetValue(menu, 100000 + var::pauseText, ARRAY_INDEX_NONE, &question);
                }
                const int picks = m.picks > 0 ? m.picks : std::max(0, int(V(menu, var::maxMenu))) + 1;
                for (int pick = 0; pick < picks; ++pick) {
                    Set(menu, m.picker, pick);
                    Set(menu, var::powan, 1.2);  // the selected item's slide at its end
                    g_drawnTexts.clear();
                    RunEvent(m.draw, menu);
                    for (const SDrawnText& d : g_drawnTexts) {
                        ++lines;
                        if (d.measured != d.width) {
                            std::ostringstream what;
                            what << section << ' ' << m.name << ": \"" << d.text << "\" measures " << d.measured << ", not " << d.width;
                            overflows.insert(what.str());
                        }
                        if (d.left < viewX || d.right > viewX + viewWidth) {
                            std::ostringstream what;
                            what << section << ' ' << m.name << ": \"" << d.text << "\" spans " << d.left - viewX << " to "
                                 << d.right - viewX;
                            overflows.insert(what.str());
                        }
                    }
                }
                CallBuiltinNamed("instance_destroy", {Rv(menu->id)});
            }
        }
    Function_Replace("draw_text", g_drawText);
    Function_Replace("window_get_fullscreen", fullScreen);
    EXPECT_EQ(LastErrorText(), "");
    EXPECT_GT(lines, 5000);
    std::string listed;
    for (const std::string& o : overflows) listed += o + "\n";
    EXPECT_TRUE(overflows.empty()) << overflows.size() << " lines leave the view 0 to 160:\n" << listed;
}

namespace {

// A text in the game's font, white on black on a surface read back, as rows of
// '#' (ink) and '.'.
std::vector<std::string> DrawnInGameFont(const char* text) {
    const int width = 96, height = 12;
    const SValue surface = CallBuiltinNamed("surface_create", {Rv(width), Rv(height)});
    CallBuiltinNamed("surface_set_target", {surface});
    CallBuiltinNamed("draw_clear_alpha", {Rv(0), Rv(1)});
    CallBuiltinNamed("draw_set_font", {Rv(game::font::font0)});
    CallBuiltinNamed("draw_set_colour", {Rv(0xFFFFFF)});
    CallBuiltinNamed("draw_set_halign", {Rv(0)});
    CallBuiltinNamed("draw_set_valign", {Rv(0)});
    CallBuiltinNamed("draw_text", {Rv(1), Rv(1), SValue::String(text)});
    CallBuiltinNamed("surface_reset_target");
    std::vector<std::string> rows(height, std::string(width, '.'));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((uint32_t(CallBuiltinNamed("surface_getpixel", {surface, Rv(x), Rv(y)}).ToReal()) & 0xFF) > 0x80) rows[y][x] = '#';
    CallBuiltinNamed("surface_free", {surface});
    return rows;
}
bool InkedColumn(const std::vector<std::string>& rows, size_t x) {
    return std::any_of(rows.begin(), rows.end(), [x](const std::string& row) { return row[x] == '#'; });
}
std::string Picture(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& row : rows) out += row + "\n";
    return out;
}
// The runs of inked columns, left to right: first and last column of each.
std::vector<std::pair<int, int>> InkedRuns(const std::vector<std::string>& rows) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < int(rows[0].size()); ++x)
        if (InkedColumn(rows, size_t(x))) {
            if (runs.empty() || runs.back().second != x - 1) runs.push_back({x, x});
            else runs.back().second = x;
        }
    return runs;
}

}  // namespace

// Every letter stands in its own 8-pixel step with its ink centred in it,
// whatever its width: a narrow "I" among wide letters sits in the middle of
// its place, with no hole after it (each of these letters is one run of
// inked columns; the text is drawn from x = 1).
TEST_F(GameTexts, TheFontCentresEveryLetterInItsStep) {
    if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
    DrawPixels();
    StartOnBundle();
    for (const char* word : {"OPTIONS", "DISPLAY", "LIMIT", "MENU", "QUIT"}) {
        const std::vector<std::string> rows = DrawnInGameFont(word);
        const std::vector<std::pair<int, int>> letters = InkedRuns(rows);
        ASSERT_EQ(letters.size(), strlen(word)) << word << "\n" << Picture(rows);
        for (size_t i = 0; i < letters.size(); ++i) {
            const double centre = (letters[i].first + letters[i].second + 1) / 2.0;
            EXPECT_NEAR(centre, 1 + 8 * double(i) + 4, 0.5) << word << " letter " << i << "\n" << Picture(rows);
        }
    }
}

// "G" reads apart from "O": its right side opens between its top and its bar,
// where the "O"'s is one closed stroke.
TEST_F(GameTexts, TheFontsGIsOpenWhereItsOIsClosed) {
    if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
    DrawPixels();
    StartOnBundle();
    // Whether the right-most inked column has a blank between two inked pixels.
    auto openOnTheRight = [](const std::vector<std::string>& rows) {
        size_t right = 0;
        for (size_t x = 0; x < rows[0].size(); ++x)
            if (InkedColumn(rows, x)) right = x;
        int first = -1, last = -1, inked = 0;
        for (int y = 0; y < int(rows.size()); ++y)
            if (rows[y][right] == '#') {
                if (first < 0) first = y;
                last = y;
                ++inked;
            }
        return first >= 0 && inked < last - first + 1;
    };
    const std::vector<std::string> g = DrawnInGameFont("G"), o = DrawnInGameFont("O");
    EXPECT_NE(g, o);
    EXPECT_TRUE(openOnTheRight(g)) << Picture(g);
    EXPECT_FALSE(openOnTheRight(o)) << Picture(o);
}

// Letters that the face's own small glyphs make look alike read apart: the
// "Q"'s tail leaves its bowl past the "O"'s lower right corner, and the "/" is
// a lone diagonal where the "7" has a bar on top, which in "3/4" stands two
// blank columns or more from each figure, so a shade or an outline one pixel
// wide never joins them into one shape.
TEST_F(GameTexts, TheFontsQAndSlashReadApartFromOAndSeven) {
    if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
    DrawPixels();
    StartOnBundle();
    struct SBox {
        int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    };
    auto box = [](const std::vector<std::string>& rows) {
        SBox b;
        for (int y = 0; y < int(rows.size()); ++y)
            for (int x = 0; x < int(rows[y].size()); ++x)
                if (rows[y][x] == '#') b = {std::min(b.left, x), std::max(b.right, x), std::min(b.top, y), std::max(b.bottom, y)};
        return b;
    };
    const std::vector<std::string> q = DrawnInGameFont("Q"), o = DrawnInGameFont("O");
    const SBox bowl = box(o);
    bool tail = false;
    for (int y = bowl.bottom + 1; y < int(q.size()); ++y)
        for (int x = bowl.right; x < int(q[y].size()); ++x) tail = tail || q[y][x] == '#';
    EXPECT_TRUE(tail) << Picture(q) << Picture(o);
    for (int y = 0; y < int(o.size()); ++y)
        for (int x = 0; x < int(o[y].size()); ++x)
            if (o[y][x] == '#') {
                EXPECT_EQ(q[y][x], '#') << "the Q keeps the O's bowl\n" << Picture(q);
            }

    // The longest run of inked pixels in any row.
    auto widestRun = [](const std::vector<std::string>& rows) {
        int widest = 0;
        for (const std::string& row : rows) {
            int run = 0;
            for (char c : row) widest = std::max(widest, run = c == '#' ? run + 1 : 0);
        }
        return widest;
    };
    const std::vector<std::string> slash = DrawnInGameFont("/"), seven = DrawnInGameFont("7");
    EXPECT_EQ(widestRun(slash), 1) << Picture(slash);
    EXPECT_GE(widestRun(seven), 3) << Picture(seven);
    EXPECT_LT(box(slash).left, box(slash).right) << "a diagonal\n" << Picture(slash);

    const std::vector<std::string> fraction = DrawnInGameFont("3/4");
    const std::vector<std::pair<int, int>> runs = InkedRuns(fraction);
    ASSERT_EQ(runs.size(), 3u) << Picture(fraction);
    EXPECT_GE(runs[1].first - runs[0].second - 1, 2) << Picture(fraction);
    EXPECT_GE(runs[2].first - runs[1].second - 1, 2) << Picture(fraction);
}

namespace {

// The leftmost and rightmost columns of white ink in rows top to bottom of a
// surface (the outlines are black, the surface cleared to nothing).
struct SInk {
    int left = -1, right = -1;
    double Centre() const { return (left + right + 1) / 2.0; }
};
SInk WhiteInk(const SValue& surface, int width, int top, int bottom) {
    SInk ink;
    for (int x = 0; x < width; ++x)
        for (int y = top; y <= bottom; ++y) {
            const uint32_t c = uint32_t(CallBuiltinNamed("surface_getpixel", {surface, Rv(x), Rv(y)}).ToReal());
            if ((c & 0xFF) > 0x80 && (c >> 8 & 0xFF) > 0x80 && (c >> 16 & 0xFF) > 0x80) {
                if (ink.left < 0) ink.left = x;
                ink.right = x;
                break;
            }
        }
    return ink;
}
void Clear(const SValue& surface) {
    CallBuiltinNamed("surface_set_target", {surface});
    CallBuiltinNamed("draw_clear_alpha", {Rv(0), Rv(0)});
    CallBuiltinNamed("surface_reset_target");
}
void Nothing(SValue& result, CInstance*, CInstance*, int, SValue*) { result = SValue::Real(0); }
// A built-in replaced while the object lives, the runner's own put back after.
struct SReplacedBuiltin {
    const char* name;
    BuiltinRoutine own = nullptr;
    SReplacedBuiltin(const char* builtin, BuiltinRoutine with) : name(builtin) {
        int index = -1, arguments = 0;
        const char* found = nullptr;
        if (Function_Find(name, &index)) Function_GetInfo(index, &found, &own, &arguments);
        Function_Replace(name, with);
    }
    ~SReplacedBuiltin() { Function_Replace(name, own); }
};

}  // namespace

// The level banner and the pickup notices lay their letters 8 pixels apart
// and centre on their width: their ink stands centred where they are put,
// whatever alignment the frame's earlier draws left, and they leave that
// alignment as they found it. In play the player's draw comes first and
// leaves text centred; a menu's right-aligned column may come first too. The
// banner on the middle of the screen in every language, for every area, in
// both modes; a module's name on its pickup, or 10 pixels inside a side of
// the view; the bonus notice "+ 2" on its point, or its 24 pixels 10 inside
// a side (its icon is left out here, the text alone is measured).
TEST_F(GameTexts, TheBannerAndTheNoticesStandCentredWhereTheyArePut) {
    if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
    DrawPixels();
    StartOnBundle();
    const SValue fx = Global(var::surfaceFx);
    ASSERT_TRUE(CallBuiltinNamed("surface_exists", {fx}).ToBool());
    CallBuiltinNamed("draw_set_font", {Rv(game::font::font0)});
    CallBuiltinNamed("draw_set_valign", {Rv(0)});
    CInstance* player = Make(object::objPlayer_n, 80, 200);
    ASSERT_NE(player, nullptr);
    const SValue scratch = CallBuiltinNamed("surface_create", {Rv(160), Rv(284)});
    // What the frame's draws left before the text's own draw.
    const struct {
        const char* name;
        std::function<void()> draw;
        double align;
    } before[] = {
        {"after the player's draw", [&] {
             CallBuiltinNamed("surface_set_target", {scratch});
             RunEvent(code::vnx_Object_objPlayer_n_Draw_0, player);
             CallBuiltinNamed("surface_reset_target");
         }, 1},
        {"after a left-aligned text", [] { CallBuiltinNamed("draw_set_halign", {Rv(0)}); }, 0},
        {"after a right-aligned text", [] { CallBuiltinNamed("draw_set_halign", {Rv(2)}); }, 2},
    };
    auto halign = [] { return CallBuiltinNamed("draw_get_halign").ToReal(); };
    for (const auto& b : before) {
        SCOPED_TRACE(b.name);
        for (const char* section : kSections)
            for (int area = 1; area <= 5; ++area)
                for (const double hard : {-1.0, 1.0}) {
                    const SValue language = SValue::String(section);
                    Variable_SetValue(g_pGlobal, 100000 + var::globalLanguage, ARRAY_INDEX_NONE, &language);
                    SetG(var::area, area);
                    SetG(var::level, 3);
                    SetG(var::hardMode, hard);
                    CInstance* banner = Make(object::levelNumber);
                    ASSERT_NE(banner, nullptr);
                    Set(banner, var::txtShown, V(banner, var::txtLength));
                    Clear(fx);
                    b.draw();
                    ASSERT_EQ(halign(), b.align);
                    RunEvent(code::vnx_Object_levelNumber_Draw_0, banner);
                    EXPECT_EQ(halign(), b.align) << "the alignment found, put back";
                    const SInk ink = WhiteInk(fx, 160, 80, 96);
                    const std::string title = TextOf(Var(banner, var::levelTxt));
                    EXPECT_GE(ink.left, 0) << section << " " << title;
                    EXPECT_NEAR(ink.Centre(), 80, 1) << section << " " << title << " inked " << ink.left << " to " << ink.right;
                    CallBuiltinNamed("instance_destroy", {Rv(banner->id)});
                }

        const SValue english = SValue::String("english");
        Variable_SetValue(g_pGlobal, 100000 + var::globalLanguage, ARRAY_INDEX_NONE, &english);
        CallBuiltinNamed("camera_set_view_pos", {CallBuiltinNamed("view_get_camera", {Rv(0)}), Rv(0), Rv(0)});
        ASSERT_EQ(RunScript(code::vnx_Script___view_get, m_controller, {Rv(2), Rv(0)}).ToReal(), 160);
        const SValue room = CallBuiltinNamed("surface_create", {Rv(160), Rv(128)});
        // Drawn straight into the room: here into a surface as big as the view at 0, 0.
        auto drawInRoom = [&](int32_t draw, CInstance* instance) {
            Clear(room);
            CallBuiltinNamed("surface_set_target", {room});
            RunEvent(draw, instance);
            CallBuiltinNamed("surface_reset_target");
        };
        RunScript(code::vnx_Script_bStatInitLevel1, m_controller);
        const struct {
            double x;
            double centre;  // 0: the name's own width decides
            const char* where;
        } places[] = {{80, 80, "mid-view"}, {156, 0, "at the right side"}, {3, 0, "at the left side"}};
        for (int gun = 0; gun < 7; ++gun) {
            const SValue name = Global(var::bStatName, gun);
            ASSERT_EQ(name.Kind(), VALUE_STRING) << gun;
            const double width = 8.0 * TextOf(name).size();
            for (const auto& p : places) {
                CInstance* module = Make(object::moduleText, p.x, 100);
                ASSERT_NE(module, nullptr);
                Variable_SetValue(module, 100000 + var::moduleTxt, ARRAY_INDEX_NONE, &name);
                RunEvent(code::vnx_Object_moduleText_Step_0, module);  // the layout
                const int length = int(V(module, var::txtLength));
                Set(module, var::txtShown, length);
                for (int i = 1; i <= length; ++i) Set(module, var::txtAt, 8, i * kRow + 1);  // every letter settled
                Set(module, var::allShown, 1);
                b.draw();
                drawInRoom(code::vnx_Object_moduleText_Draw_0, module);
                EXPECT_EQ(halign(), b.align) << "the alignment found, put back";
                const double centre = p.centre > 0 ? p.centre : p.x > 80 ? 160 - 10 - width / 2 : 10 + width / 2;
                const SInk ink = WhiteInk(room, 160, 60, 76);
                EXPECT_NEAR(ink.Centre(), centre, 1) << TextOf(name) << " " << p.where << " inked " << ink.left << " to " << ink.right;
                CallBuiltinNamed("instance_destroy", {Rv(module->id)});
            }
        }

        const SReplacedBuiltin noIcon("draw_sprite", &Nothing);
        ASSERT_NE(noIcon.own, nullptr);
        const struct {
            double x, centre;
            const char* where;
        } notices[] = {{80, 80, "mid-view"}, {40, 40, "left of the middle"}, {155, 160 - 10 - 12, "at the right side"},
                       {150, 160 - 10 - 12, "inside the right margin"}, {2, 10 + 12, "at the left side"}};
        for (const auto& n : notices) {
            CInstance* notice = Make(object::itemNotif, n.x, 64);
            ASSERT_NE(notice, nullptr);
            Set(notice, var::notifAmount, 2);
            b.draw();
            drawInRoom(code::vnx_Object_itemNotif_Draw_0, notice);
            const SInk ink = WhiteInk(room, 160, 54, 74);
            EXPECT_NEAR(ink.Centre(), n.centre, 1) << n.where << " inked " << ink.left << " to " << ink.right;
            CallBuiltinNamed("instance_destroy", {Rv(notice->id)});
        }
        CallBuiltinNamed("surface_free", {room});
    }
    CallBuiltinNamed("surface_free", {scratch});
    EXPECT_EQ(LastErrorText(), "");
}

// The upgrade names and descriptions are the upgrade table's, in English and
// Japanese, "#" where the file has "*".
TEST_F(GameTexts, UpgradeTextsAreThoseOfTheUpgradeTable) {
    StartOnBundle();
    for (const double jp : {0.0, 1.0}) {
        SetG(var::languageJp, jp);
        RunScript(code::vnx_Script_scrUpgrades, m_controller);
        const char* section = jp > 0 ? "japanese" : "english";
        for (int id = 0; id < 106; ++id) {
            if (Global(var::ug, id * kRow).Kind() != VALUE_STRING) continue;
            const std::string n = std::to_string(id);
            EXPECT_EQ(Lang(section, "ugName" + n), TextOf(Global(var::ug, id * kRow + 0))) << section << " " << id;
            EXPECT_EQ(Lang(section, "ugDesc" + n), TextOf(Global(var::ug, id * kRow + 3))) << section << " " << id;
        }
    }
}

// The level banner reads the area's name, then the level.
TEST_F(GameTexts, TheLevelBannerNamesItsArea) {
    StartOnBundle();
    const SValue english = SValue::String("english");
    Variable_SetValue(g_pGlobal, 100000 + var::globalLanguage, ARRAY_INDEX_NONE, &english);
    const struct {
        double area, level, hard;
        const char* banner;
    } cases[] = {{1, 1, -1, "CAVERN-1"}, {2, 3, -1, "CATACOMBS-3"}, {4, 2, 1, "LIMBO-H2"}};
    for (const auto& c : cases) {
        SetG(var::area, c.area);
        SetG(var::level, c.level);
        SetG(var::hardMode, c.hard);
        CInstance* banner = Make(object::levelNumber);
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(TextOf(Var(banner, var::levelTxt)), c.banner);
        CallBuiltinNamed("instance_destroy", {Rv(banner->id)});
    }
}

// With the audio-group files in the bundle the surface's music group loads and
// its music plays, and no bundle file is missing.
TEST_F(GameTexts, TheSurfacePlaysItsMusicFromTheBundle) {
    g_log.clear();
    Platform_SetLogSink([](const char* text) { g_log += std::string(text) + "\n"; });
    // Group loads finish at the next frame, as in a replay: on a busy machine a
    // load thread still running would otherwise decide what this test sees.
    AudioGroup_SetFrameExact(true);
    StartOnBundle();
    SetG(var::noBgm, -1);
    bool playing = false;
    for (int i = 0; i < 600 && !playing && Runner_GameRunning(); ++i) {
        Frames(1);
        playing = CallBuiltinNamed("audio_is_playing", {Rv(game::sound::bgmOverworld)}).ToBool();
    }
    Platform_SetLogSink(nullptr);
    AudioGroup_SetFrameExact(false);
    EXPECT_TRUE(CallBuiltinNamed("audio_group_is_loaded", {Rv(1)}).ToBool());
    EXPECT_TRUE(playing);
    // The bundle's files are all there, and a first run's missing save file is
    // an empty one, not a failure: nothing is reported as unopened.
    EXPECT_EQ(g_log.find("Unable to open file"), std::string::npos) << g_log.substr(0, 3000);
    EXPECT_EQ(g_log.find("is not loaded"), std::string::npos) << g_log.substr(0, 3000);
}

// Every music track of the manifest is whole bars of four beats at its tempo,
// so the game's loop falls on a bar line; the loop point is no larger a step
// than the tune itself takes; and the track has both low (bass, kick) and
// high (melody, hats) sound in it.
TEST(GameMusic, TracksAreWholeBarsThatLoopWithoutAJump) {
    std::ifstream manifest(std::string(VN_GAME_SOURCE) + "/game/manifest/sounds.txt");
    int tracks = 0;
    for (std::string line; std::getline(manifest, line);) {
        std::istringstream words(line);
        std::string name, kind, word;
        words >> name >> kind;
        if (kind != "music") continue;
        int tempo = 100;  // the generator's default
        while (words >> word)
            if (word.rfind("tempo=", 0) == 0) tempo = std::stoi(word.substr(6));
        ++tracks;
        SCOPED_TRACE(name);
        FILE* file = fopen((std::string(VN_GAME_DIR) + "/music/" + name + ".ogg").c_str(), "rb");
        ASSERT_NE(file, nullptr);
        OggVorbis_File ogg;
        ASSERT_EQ(ov_open(file, &ogg, nullptr, 0), 0);  // the stream owns the file from here
        const vorbis_info* info = ov_info(&ogg, -1);
        ASSERT_EQ(info->channels, 1);
        const long rate = info->rate;
        std::vector<int16_t> samples;
        char buffer[8192];
        int section = 0;
        for (long n; (n = ov_read(&ogg, buffer, sizeof buffer, &section)) > 0;)
            samples.insert(samples.end(), reinterpret_cast<int16_t*>(buffer), reinterpret_cast<int16_t*>(buffer + n));
        ov_clear(&ogg);

        const long bar = rate * 60 / tempo * 4;
        ASSERT_GT(samples.size(), size_t(bar));
        EXPECT_EQ(long(samples.size()) % (4 * bar), 0) << samples.size() << " samples, bars of " << bar;

        std::vector<int> steps;
        double low = 0, lowEnergy = 0, highEnergy = 0;
        for (size_t i = 1; i < samples.size(); ++i) {
            steps.push_back(std::abs(int(samples[i]) - int(samples[i - 1])));
            low += 0.02 * (samples[i] - low);  // below about 70 Hz at 22 kHz
            lowEnergy += low * low;
            highEnergy += double(samples[i] - samples[i - 1]) * (samples[i] - samples[i - 1]);
        }
        std::sort(steps.begin(), steps.end());
        const int jump = std::abs(int(samples.front()) - int(samples.back()));
        EXPECT_LE(jump, steps[steps.size() * 99 / 100]) << "the loop point jumps by " << jump;
        const double n = double(samples.size());
        EXPECT_GT(std::sqrt(lowEnergy / n), 300) << "no bass or kick";
        EXPECT_GT(std::sqrt(highEnergy / n), 300) << "no melody or hats";
    }
    EXPECT_GE(tracks, 10);
}
