// Action built-ins for messages and game control, questions, score, lives
// and health, drawing and the disc. Each calls the core its ordinary built-in
// calls; texts are any value's text with '#' line breaks converted.
#include <cmath>
#include <cstdio>
#include <string>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Devize/Devize_Header.h"
#include "Devize/Devize_Load.h"
#include "Function/Function_Action.h"
#include "Function/Function_CDAudio.h"
#include "Function/Function_Game.h"
#include "Function/Function_Math.h"
#include "Function/Function_Text.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_Text.h"
#include "IO/IO_Main.h"
#include "IO/InputQuery.h"
#include "IO/iPad/LoadSave.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Option/Option_Main.h"
#include "Particle/Particle_Effect.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Message.h"
#include "Platform/Random.h"
#include "Platform/UTF8.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_CollisionQuery.h"
#include "Run/Run_Command.h"
#include "Run/Run_HighScore.h"
#include "Run/Run_Motion.h"
#include "Run/Run_Score.h"
#include "Run/Run_Switch.h"
#include "Script/Script_Main.h"
#include "Sound/Sound_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Variable/Variable_Targets.h"

// Each action turns its argument list into a call on the core the matching built-in uses, reading
// arguments with the KLG helpers and shifting positions through Action_RelX and Action_RelY before
// any drawing or place test. Question actions write 1 or 0 into result through Answer. The score,
// lives and health questions share Compare's three codes, while action_if_variable keeps its own,
// longer list. Several actions reach other built-ins by name through Action_CallBuiltin, so they
// do nothing when that name is not registered. Actions that show a message, question or video
// clear the input state with IO_Clear afterwards.
#define ACTION(name) void F_##name([[maybe_unused]] SValue& result, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, \
                                   [[maybe_unused]] int argc, [[maybe_unused]] SValue* args)

namespace {

// Any value's text, '#' line breaks converted as the archive's version asks.
std::string ActionText(const SValue& value) {
    // AppendText is handed an empty buffer to fill; when text is still null afterwards, the result
    // is an empty string and nothing is freed.
    char* text = nullptr;
    int position = 0, capacity = 0;
    value.AppendText(text, position, capacity);
    std::string out;
    if (text) {
        // The '#' conversion works in place on the buffer, which is freed with Code_Free only
        // after its text has been copied into out.
        ConvertHashNewlines(text, g_ArchiveGeneration2);
        out = text;
        Code_Free(text);
    }
    return out;
}

// Question results are reals: 1.0 for yes, 0.0 for no.
inline void Answer(SValue& result, bool yes) { result.SetReal(yes ? 1.0 : 0.0); }

// The comparisons of the score, lives and health questions: 1 below, 2 above,
// anything else equal.
template <class T>
bool Compare(T value, T against, int32_t operation) {
    // For example, operation 1 with value 3 and against 5 answers true, while operation 0 and
    // operation 7 both test for equality; it is used with doubles for score and health and with
    // int32_t for lives.
    if (operation == 1) return value < against;
    if (operation == 2) return value > against;
    return value == against;
}

// Without a current room, both sizes are 0.
void RoomSize(float* width, float* height) {
    *width = Room_Current ? float(Room_Current->m_width) : 0.0f;
    *height = Room_Current ? float(Room_Current->m_height) : 0.0f;
}

// The replace actions' two checks; true when the replacement may go ahead.
bool ReplaceAllowed(bool exists, const char* file) {
    // The resource is checked before the file, so a missing resource reports only its own error; a
    // null file name counts as a missing file.
    if (!exists) {
        Code_Error_Report("Trying to replace non-existing resource.", false);
        return false;
    }
    if (!file || !LoadSave_FileExists(file)) {
        Code_Error_Report("File does not exist.", false);
        return false;
    }
    return true;
}

// The caption's text followed by the number, drawn at (x, y).
void DrawCounted(CInstance* self, SValue* args, int32_t number) {
    // The position comes from args[0] and args[1] and the caption from args[2]; for example, a
    // caption "Score: " with number 150 draws "Score: 150".
    const float x = Action_RelX(self, KLGF(args, 0)), y = Action_RelY(self, KLGF(args, 1));
    std::string text = ActionText(args[2]);
    char digits[16];
    snprintf(digits, sizeof digits, "%d", int(number));
    text += digits;
    GR_Text_Draw(text.c_str(), -1, -1, x, y);
}

// Health-bar colours (0xBBGGRR): the back colours 1 to 16 and bar colours 2
// to 17 walk this list.
constexpr uint32_t kBarColours[16] = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080, 0x008000, 0x008080, 0x800000,
                                      0x800080, 0x808000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};

}  // namespace

// ---- messages and the game ------------------------------------------------------------------

ACTION(action_message) {
    // The text passes through ActionText, so numbers are shown as text and '#' breaks are
    // converted.
    Platform_ShowMessage(ActionText(args[0]).c_str());
    IO_Clear();
}

// There is no game information to show.
ACTION(action_show_info) { IO_Clear(); }

// The two splash flags are always opposite: full screen sets splash_set_fullscreen to 1 and
// splash_set_main to 0, otherwise the reverse, and both are set before ShowVideo runs.
ACTION(action_show_video) {
    const char* file = KLGS(args, 0);
    const bool fullScreen = KLGB(args, 1), loop = KLGB(args, 2);
    SValue ignored;
    SValue full = SValue::Real(fullScreen ? 1.0 : 0.0), main = SValue::Real(fullScreen ? 0.0 : 1.0);
    Action_CallBuiltin("splash_set_fullscreen", ignored, self, other, 1, &full);
    Action_CallBuiltin("splash_set_main", ignored, self, other, 1, &main);
    ShowVideo(file, fullScreen, loop);
    IO_Clear();
}

// Game end passes no arguments, while save and load pass only the file name in args[0].
ACTION(action_end_game) { F_game_end(result, self, other, 0, args); }
ACTION(action_restart_game) { Command_GameRestart(); }
ACTION(action_save_game) { F_game_save(result, self, other, 1, args); }
ACTION(action_load_game) { F_game_load(result, self, other, 1, args); }

// Only the file and the frame count change; precision, transparency, smoothing, preloading and
// origin are copied from the sprite being replaced, read before Sprite_Replace runs.
ACTION(action_replace_sprite) {
    const int32_t index = KLGI32(args, 0);
    const char* file = KLGS(args, 1);
    const int32_t frames = KLGI32(args, 2);
    const CSprite* sprite = Sprite_Get(index);
    if (!ReplaceAllowed(sprite != nullptr, file)) return;
    Sprite_Replace(index, file, frames, sprite->m_precise, sprite->m_transparent, sprite->m_smooth, sprite->m_preload, sprite->m_xOrigin,
                   sprite->m_yOrigin);
}

// The sound's kind and preload setting carry over to the replacement.
ACTION(action_replace_sound) {
    const int32_t index = KLGI32(args, 0);
    const char* file = KLGS(args, 1);
    const CSound* sound = Sound_Get(index);
    if (!ReplaceAllowed(sound != nullptr, file)) return;
    Sound_Replace(index, file, sound->kind, sound->preload);
}

// Transparency, smoothing and preloading carry over from the existing background.
ACTION(action_replace_background) {
    const int32_t index = KLGI32(args, 0);
    const char* file = KLGS(args, 1);
    const CBackground* background = Background_Get(index);
    if (!ReplaceAllowed(background != nullptr, file)) return;
    Background_Replace(index, file, background->m_transparent, background->m_smooth, background->m_preload);
}

// Opening pages is not possible here.
ACTION(action_webpage) { Code_Error_Report("Failed to open the webpage.", false); }

// The cursor sprite is stored whatever show is; show above 0 turns the cursor option on and passes
// 0 to Window_SetCursor, and anything else passes -1.
ACTION(action_set_cursor) {
    const int32_t sprite = KLGI32(args, 0), show = KLGI32(args, 1);
    Room_CursorSprite = sprite;
    g_Options.showCursor = show > 0;
    Window_SetCursor(show > 0 ? 0 : -1);
}

// The window is always full screen here; the calls keep their order.
ACTION(action_fullscreen) {
    // Mode 0 toggles: a current value above 0.5 becomes 0 and anything else becomes 1. Mode 2
    // passes 1, and every other mode, 1 included, passes 0.
    const int32_t mode = KLGI32(args, 0);
    SValue full;
    if (mode == 0) {
        Action_CallBuiltin("window_get_fullscreen", full, self, other, 0, nullptr);
        full.SetReal(full.ToReal() > 0.5 ? 0.0 : 1.0);
    } else {
        full.SetReal(mode == 2 ? 1.0 : 0.0);
    }
    SValue ignored;
    Action_CallBuiltin("window_set_fullscreen", ignored, self, other, 1, &full);
}

ACTION(action_snapshot) {
    SValue ignored;
    // args goes through untouched, so screen_save takes the action's first argument as its only
    // argument.
    Action_CallBuiltin("screen_save", ignored, self, other, 1, args);
}

// ---- questions ------------------------------------------------------------------------------

// Objects non-zero: no instance at all there; zero: no solid one.
bool PlaceEmptyFor(CInstance* self, SValue* args) {
    // The point is made relative before the test, so with the flag on, (0, 0) tests self's own
    // position.
    const float x = Action_RelX(self, KLGF(args, 0)), y = Action_RelY(self, KLGF(args, 1));
    const bool objects = KLGI32(args, 2) != 0;
    return objects ? Command_PlaceEmpty(self, TARGET_ALL, x, y) : Command_PlaceFree(self, x, y);
}

// Without self, result is left as it was rather than set to 0; action_if_collision and
// action_if_aligned do the same.
ACTION(action_if_empty) {
    if (self) Answer(result, PlaceEmptyFor(self, args));
}

ACTION(action_if_collision) {
    if (self) Answer(result, !PlaceEmptyFor(self, args));
}

// result takes the argument's value unchanged, whatever its type.
ACTION(action_if) { result = args[0]; }

ACTION(action_if_number) {
    const int32_t object = KLGI32(args, 0);
    const double number = KLGR(args, 1);
    const int32_t operation = KLGI32(args, 2);
    // Codes follow Compare: 1 tests fewer than number, 2 tests more, and anything else tests for
    // an exact match, with the count held as a double.
    const double n = Command_InstanceNumber(self, other, object);
    Answer(result, Compare(n, number, operation));
}

ACTION(action_if_object) {
    const int32_t object = KLGI32(args, 0);
    const float x = Action_RelX(self, KLGF(args, 1)), y = Action_RelY(self, KLGF(args, 2));
    // The && keeps Command_PlaceMeeting from running without self, and the answer is then 0.
    Answer(result, self && Command_PlaceMeeting(self, object, x, y));
}

ACTION(action_if_question) {
    const std::string question = ActionText(args[0]);
    // Only a return of 1 counts as yes; any other return counts as no.
    const bool yes = InputQuery_ShowQuestion("", question.c_str()) == 1;
    IO_Clear();
    Answer(result, yes);
}

// One more than a thousandth of the range, as the action always answered.
ACTION(action_if_dice) {
    const double sides = KLGR(args, 0);
    // One side or fewer, zero and negatives included, always answers yes.
    if (sides <= 1.0) {
        Answer(result, true);
        return;
    }
    Answer(result, Random_Int(int32_t(std::lrint(sides * 1000.0))) < 1001);
}

ACTION(action_if_mouse) {
    const int32_t button = KLGI32(args, 0);
    // Buttons 1 to 3 answer yes while held down or when released; any other number, 0 included,
    // takes the second test instead.
    if (button >= 1 && button <= 3) {
        Answer(result, IO_MouseButtonIsDown(button, 0) || IO_MouseButtonReleased(button, 0));
        return;
    }
    Answer(result, IO_MouseButtonDown(0) == 0);
}

ACTION(action_if_aligned) {
    const double hsnap = KLGR(args, 0), vsnap = KLGR(args, 1);
    if (self) Answer(result, Command_PlaceSnapped(self, hsnap, vsnap));
}

ACTION(action_execute_script) {
    // args must hold six values: the script index, then five script arguments copied from args[1]
    // to args[5]. The script's return value goes straight into result.
    const int32_t script = KLGI32(args, 0);
    // Script_Perform consumes its arguments: hand it copies.
    SValue scriptArgs[5];
    for (int k = 0; k < 5; ++k) scriptArgs[k] = args[k + 1];
    // Errors inside the script take the runtime's error road as they happen.
    Script_Perform(script, self, other, 5, &result, scriptArgs);
}

ACTION(action_inherited) { event_inherited_native(self, other); }

ACTION(action_if_variable) {
    const int32_t operation = KLGI32(args, 2);
    // Value_Compare returns a sign and takes g_CompareEpsilon as its tolerance. Codes 3 and 4 add
    // at-most and at-least, which the score, lives and health questions do not have.
    const int32_t c = Value_Compare(args[0], args[1], 0, g_CompareEpsilon);
    bool yes;
    switch (operation) {
        case 1: yes = c < 0; break;
        case 2: yes = c > 0; break;
        case 3: yes = c <= 0; break;
        case 4: yes = c >= 0; break;
        default: yes = c == 0; break;
    }
    Answer(result, yes);
}

// ---- score, lives and health ----------------------------------------------------------------

ACTION(action_set_score) {
    const int32_t value = KLGI32(args, 0);
    // With the relative flag on, score 100 and value 50 give 150; with it off, the score becomes
    // 50.
    Run_Score = Action_Relative ? Run_Score + value : value;
}

ACTION(action_if_score) {
    const double value = KLGR(args, 0);
    // The score is widened to double so that a fractional value compares directly: score 10
    // against 10.5 with code 1 answers yes.
    Answer(result, Compare(double(Run_Score), value, KLGI32(args, 1)));
}

ACTION(action_draw_score) { DrawCounted(self, args, Run_Score); }

ACTION(action_highscore_show) {
    // The 200-by-200 box is centred on the room: a 640-by-480 room gives (220, 140) to (420, 340),
    // and without a room the box centres on (0, 0).
    int32_t halfWidth = Room_Current ? Room_Current->m_width / 2 : 0, halfHeight = Room_Current ? Room_Current->m_height / 2 : 0;
    SValue box[4] = {SValue::Real(halfWidth - 100), SValue::Real(halfHeight - 100), SValue::Real(halfWidth + 100), SValue::Real(halfHeight + 100)};
    SValue ignored;
    Action_CallBuiltin("draw_highscore", ignored, self, other, 4, box);
}

ACTION(action_highscore_clear) { HighScore_Clear(); }

// Run_SetLives performs No More Lives when the lives run out.
ACTION(action_set_life) {
    const int32_t value = KLGI32(args, 0);
    Run_SetLives(Action_Relative ? Run_Lives + value : value);
}

ACTION(action_if_life) {
    const int32_t value = KLGI32(args, 0);
    Answer(result, Compare(Run_Lives, value, KLGI32(args, 1)));
}

ACTION(action_draw_life) { DrawCounted(self, args, Run_Lives); }

ACTION(action_draw_life_images) {
    const float x = Action_RelX(self, KLGF(args, 0)), y = Action_RelY(self, KLGF(args, 1));
    const CSprite* sprite = Sprite_Get(KLGI32(args, 2));
    if (!sprite) return;
    // Frame 0 is drawn once per life, one sprite width apart: three lives of a 32-wide sprite at x
    // 10 land at 10, 42 and 74, and zero or negative lives draw nothing.
    for (int32_t k = 0; k < Run_Lives; ++k) sprite->Draw(0xFFFFFF, 0.0f, x + float(k) * float(sprite->m_width), y, 1.0f, 1.0f, 0.0f, 1.0f);
}

ACTION(action_set_health) {
    const double value = KLGR(args, 0);
    const double before = Run_Health;
    Run_Health = Action_Relative ? Run_Health + value : value;
    // The event fires only when health crosses to zero or below. From 10, a relative -15 gives -5
    // and fires it, but setting -5 again while already at -5 does not; a NaN result also counts as
    // not above zero.
    if (before > 0.0 && !(Run_Health > 0.0)) PerformEventAll(EVENT_OTHER, 9);
}

ACTION(action_if_health) {
    const double value = KLGR(args, 0);
    Answer(result, Compare(Run_Health, value, KLGI32(args, 1)));
}

ACTION(action_draw_health) {
    float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    const int32_t back = KLGI32(args, 4), bar = KLGI32(args, 5);
    x1 = Action_RelX(self, x1);
    x2 = Action_RelX(self, x2);
    y1 = Action_RelY(self, y1);
    y2 = Action_RelY(self, y2);
    uint32_t backColour = 0;
    // back 0 or below hides the back. Values 1 to 16 index kBarColours, so back 5 picks its fifth
    // entry, while a value above 16 shows a back in colour 0.
    bool showBack = back > 0;
    if (back >= 1 && back <= 16) backColour = kBarColours[back - 1];
    uint32_t low = 0, middle = 0, high = 0;
    // bar 0 gives three colours graded from low to high health, and bar 1 keeps low at 0 and sets
    // middle and high. Values 2 to 17 give one flat colour from kBarColours, so bar 3 picks its
    // second entry; any other value leaves all three colours at 0.
    if (bar == 0) {
        low = 0x0000FF;
        middle = 0x00FFFF;
        high = 0x00FF00;
    } else if (bar == 1) {
        middle = 0x808080;
        high = 0xFFFFFF;
    } else if (bar >= 2 && bar <= 17) {
        low = middle = high = kBarColours[bar - 2];
    }
    GR_Draw_Healthbar(backColour, low, middle, high, 0, showBack, true, x1, y1, x2, y2, float(Run_Health));
}

ACTION(action_set_caption) {
    // Arguments come in pairs: the show flags sit at 0, 2 and 4 and their captions at 1, 3 and 5,
    // in score, lives, health order, which captions[] follows.
    Run_ShowScore = KLGB(args, 0);
    Run_ShowLives = KLGB(args, 2);
    Run_ShowHealth = KLGB(args, 4);
    SRefString** captions[3] = {&Run_CaptionScore, &Run_CaptionLives, &Run_CaptionHealth};
    for (int k = 0; k < 3; ++k) {
        // Each caption passes through ActionText first, so '#' breaks are converted before the
        // text is wrapped as a string value and stored by Run_SetCaption.
        SValue text = SValue::String(ActionText(args[2 * k + 1]).c_str());
        Run_SetCaption(*captions[k], text.pString);
    }
    Run_ShowScoreSet = true;
}

// ---- the disc ---------------------------------------------------------------------------------

ACTION(action_cd_play) {
    const int32_t first = KLGI32(args, 0), last = KLGI32(args, 1);
    CDAudio_Play(first, last);
}
ACTION(action_cd_stop) { CDAudio_Stop(); }
ACTION(action_cd_pause) { CDAudio_Pause(); }
ACTION(action_cd_resume) { CDAudio_Resume(); }
ACTION(action_cd_present) { result.SetReal(CDAudio_Present()); }
ACTION(action_cd_playing) { result.SetReal(CDAudio_IsPlaying()); }

// ---- drawing ----------------------------------------------------------------------------------

ACTION(action_draw_variable) {
    // The value goes through the same text path as action_draw_text, so numbers are drawn as text.
    const std::string text = ActionText(args[0]);
    const float x = Action_RelX(self, KLGF(args, 1)), y = Action_RelY(self, KLGF(args, 2));
    GR_Text_Draw(text.c_str(), -1, -1, x, y);
}

ACTION(action_draw_text) {
    const std::string text = ActionText(args[0]);
    const float x = Action_RelX(self, KLGF(args, 1)), y = Action_RelY(self, KLGF(args, 2));
    GR_Text_Draw(text.c_str(), -1, -1, x, y);
}

ACTION(action_draw_text_transformed) {
    const std::string text = ActionText(args[0]);
    const float x = Action_RelX(self, KLGF(args, 1)), y = Action_RelY(self, KLGF(args, 2));
    const float xscale = KLGF(args, 3), yscale = KLGF(args, 4), angle = KLGF(args, 5);
    GR_Text_DrawTransformed(text.c_str(), -1, -1, x, y, xscale, yscale, angle);
}

ACTION(action_draw_sprite) {
    const int32_t index = KLGI32(args, 0);
    const float x = Action_RelX(self, KLGF(args, 1)), y = Action_RelY(self, KLGF(args, 2));
    int32_t subimage = KLGI32(args, 3);
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite) {
        Code_Error_Report("Trying to draw a non-existing sprite.", false);
        return;
    }
    // A negative subimage means self's current frame, truncated, so imageIndex 2.7 draws frame 2;
    // without self, frame 0 is drawn.
    if (subimage < 0) subimage = self ? int32_t(self->imageIndex) : 0;
    sprite->Draw(0xFFFFFF, float(subimage), x, y, 1.0f, 1.0f, 0.0f, 1.0f);
}

ACTION(action_draw_background) {
    const int32_t index = KLGI32(args, 0);
    const float x = Action_RelX(self, KLGF(args, 1)), y = Action_RelY(self, KLGF(args, 2));
    const bool tiled = KLGI32(args, 3) > 0;
    const CBackground* background = Background_Get(index);
    if (!background) {
        Code_Error_Report("Trying to draw a non-existing background.", false);
        return;
    }
    float width, height;
    // The room's size, 0 by 0 without a room, goes to DrawTiled, and the one tiled flag is used
    // for both directions.
    RoomSize(&width, &height);
    background->DrawTiled(tiled, tiled, 0xFFFFFF, x, y, 1.0f, 1.0f, 0.0f, 0.0f, width, height, 1.0f);
}

// Rectangle, ellipse and line coordinates, relative when the flag is on.
struct SCorners {
    float x1, y1, x2, y2;
};
// Each corner is shifted on its own, so with the flag on, both ends move by self's position and
// the shape keeps its size.
SCorners CornersOf(CInstance* self, SValue* args) {
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    return {Action_RelX(self, x1), Action_RelY(self, y1), Action_RelX(self, x2), Action_RelY(self, y2)};
}

ACTION(action_draw_rectangle) {
    const SCorners c = CornersOf(self, args);
    GR_Draw_Rectangle(KLGI32(args, 4) > 0, c.x1, c.y1, c.x2, c.y2);
}

ACTION(action_draw_gradient_hor) {
    const SCorners c = CornersOf(self, args);
    const uint32_t left = uint32_t(KLGI32(args, 4)), right = uint32_t(KLGI32(args, 5));
    // The two gradient actions differ only in the order in which their two colours fill the four
    // colour slots of GR_Draw_RectangleColour.
    GR_Draw_RectangleColour(left, right, right, left, false, c.x1, c.y1, c.x2, c.y2);
}

ACTION(action_draw_gradient_vert) {
    const SCorners c = CornersOf(self, args);
    const uint32_t top = uint32_t(KLGI32(args, 4)), bottom = uint32_t(KLGI32(args, 5));
    GR_Draw_RectangleColour(top, top, bottom, bottom, false, c.x1, c.y1, c.x2, c.y2);
}

ACTION(action_draw_ellipse) {
    const SCorners c = CornersOf(self, args);
    GR_Draw_Ellipse(KLGB(args, 4), c.x1, c.y1, c.x2, c.y2);
}

ACTION(action_draw_ellipse_gradient) {
    const SCorners c = CornersOf(self, args);
    GR_Draw_EllipseColour(uint32_t(KLGI32(args, 4)), uint32_t(KLGI32(args, 5)), false, c.x1, c.y1, c.x2, c.y2);
}

ACTION(action_draw_line) {
    const SCorners c = CornersOf(self, args);
    GR_Draw_Line(c.x1, c.y1, c.x2, c.y2);
}

ACTION(action_draw_arrow) {
    const SCorners c = CornersOf(self, args);
    // The arrow's size in args[4] is not affected by the relative flag.
    GR_Draw_Arrow(c.x1, c.y1, c.x2, c.y2, KLGF(args, 4));
}

ACTION(action_color) { draw_set_colour_native(uint32_t(KLGI32(args, 0))); }

ACTION(action_font) {
    const int32_t font = KLGI32(args, 0), align = KLGI32(args, 1);
    draw_set_font_native(font);
    draw_set_halign_native(align);
}

ACTION(action_effect) {
    const int32_t kind = KLGI32(args, 0);
    const float x = Action_RelX(self, KLGF(args, 1)), y = Action_RelY(self, KLGF(args, 2));
    const int32_t size = KLGI32(args, 3);
    const uint32_t colour = uint32_t(KLGI32(args, 4));
    const bool below = KLGB(args, 5);
    // Only the position is made relative; kind, size, colour and the below flag from args[5] pass
    // through unchanged.
    ParticleEffect_Create(below, kind, size, colour, x, y);
}
