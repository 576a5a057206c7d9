// What the pause-time menus share: their start values, the pop-in counters,
// cursor moves and wrap, the "UI" sounds, handing over to the next menu, the
// closing rule, the save writes, and the drawing of the dithered panel, the
// title and the staircase of items.
#pragma once
#include <cmath>
#include <string>

#include "../scripts/ViewRect.h"
#include "Code/Code_Array.h"
#include "Function/Function_Game.h"

GAME_SCRIPT(scrDrawBorderTextBlack);

namespace menu {

using namespace gc;
using namespace game;

constexpr double kBlack = 0, kRed = 0x0000FF, kWhite = 0xFFFFFF;
enum Align { kLeft = 0, kCentre = 1, kRight = 2 };

// soundPlayOL(sound, 90, 0, 1, "UI"): every sound of a menu.
inline void Sound(CInstance* self, CInstance* other, int32_t sound) {
    Run(vnx_Script_soundPlayOL, self, other, {R(sound), R(90), R(0), R(1), SValue::String("UI")});
}
inline void MoveSound(CInstance* self, CInstance* other) { Sound(self, other, sound::sfxUiMove_Up_in_menu); }
inline void ConfirmSound(CInstance* self, CInstance* other) { Sound(self, other, sound::sfxUiMenu_Select_Confirm); }
inline void BackSound(CInstance* self, CInstance* other) { Sound(self, other, sound::sfxUiMenu_Select_Go_Back); }

inline SValue Text(CInstance* self, CInstance* other, const char* key) {
    return Run(vnx_Script_langString, self, other, {SValue::String(key)});
}
// Texts joined as the game joins them; a part that is not a text yet goes
// through string() first.
inline SValue Join(CInstance* self, CInstance* other, std::initializer_list<SValue> parts) {
    std::string out;
    for (const SValue& part : parts) {
        const SValue text = part.Kind() == VALUE_STRING ? part : Call(self, other, func::string, {part});
        if (text.Kind() == VALUE_STRING && text.pString && text.pString->text) out += text.pString->text;
    }
    return SValue::String(out.c_str());
}
inline SValue S(const char* text) { return SValue::String(text); }
inline SValue Str(CInstance* self, CInstance* other, const SValue& v) { return Call(self, other, func::string, {v}); }

// Element (row, column) of an array held elsewhere; false when the array has
// no such element (a list another part of the game has not filled yet).
inline bool Cell(const SValue& table, int32_t row, int32_t column, SValue* out) {
    if (table.Kind() != VALUE_ARRAY || !table.pArray) return false;
    const SRefArray* a = table.pArray;
    if (row < 0 || row >= a->rowCount || column < 0 || column >= a->rows[row].length) return false;
    *out = a->rows[row].items[column];
    return true;
}

// Create's common part: cursor on item 0, the pop-in counters at their start.
inline void Start(CInstance* self) {
    I(self, var::cursorAt)->SetReal(0);
    I(self, var::powan)->SetReal(0);
    I(self, var::powanx)->SetReal(0);
    I(self, var::powanMax)->SetReal(1);
    I(self, var::wholePowan)->SetReal(4);
    I(self, var::wholePowan2)->SetReal(2);
}

inline void TowardZero(SValue* v) {
    const double d = Real(*v);
    v->SetReal(d - (d > 0 ? 1 : d < 0 ? -1 : 0));
}
// Begin Step 1: the selected item's slide grows, the drops count down.
inline void PopIn(CInstance* self, bool withPowanx = true) {
    SValue* powan = I(self, var::powan);
    if (Less(Real(*powan), Real(*I(self, var::powanMax)))) powan->SetReal(Real(*powan) + 0.4);
    TowardZero(I(self, var::wholePowan));
    TowardZero(I(self, var::wholePowan2));
    if (withPowanx) TowardZero(I(self, var::powanx));
}
// Begin Step 2 and 3: right then left, each a cursor move with its sound.
inline void MoveCursor(CInstance* self, CInstance* other, bool withPowanx = true) {
    SValue* cursor = I(self, var::cursorAt);
    for (auto [flag, step] : {std::pair{var::dRightPressed, 1.0}, std::pair{var::dLeftPressed, -1.0}}) {
        if (!Truth(*G(flag))) continue;
        cursor->SetReal(Real(*cursor) + step);
        I(self, var::powan)->SetReal(0);
        if (withPowanx) I(self, var::powanx)->SetReal(1);
        MoveSound(self, other);
    }
}
inline void Wrap(CInstance* self) {
    SValue* cursor = I(self, var::cursorAt);
    const double maxMenu = Real(*I(self, var::maxMenu));
    if (Greater(Real(*cursor), maxMenu)) cursor->SetReal(0);
    if (Less(Real(*cursor), 0)) cursor->SetReal(maxMenu);
}
inline bool At(CInstance* self, double item) { return Equal(*I(self, var::cursorAt), R(item)); }

// instance_create(0, 0, object), the new menu's id.
inline SValue Open(CInstance* self, CInstance* other, int32_t object) {
    return Run(vnx_Script_instance_create, self, other, {R(0), R(0), R(object)});
}
// Sets a variable on the instance an id names, as a with-statement on it does.
inline void SetOn(CInstance* self, CInstance* other, const SValue& id, int32_t slot, const SValue& value) {
    With(self, other, id.ToInt32(), [&](CInstance* menu) { *I(menu, slot) = value; });
}
// Opens a menu with its cursor on a given item (set after the new menu's Create).
inline SValue OpenAt(CInstance* self, CInstance* other, int32_t object, double cursor) {
    const SValue id = Open(self, other, object);
    SetOn(self, other, id, var::cursorAt, R(cursor));
    return id;
}
inline void Destroy(CInstance* self, CInstance* other) { instance_destroy_native(self, other, 0, nullptr); }

// The cancel button, unless this menu already handed over in this step: a
// confirm and a cancel in one frame open one menu, not two.
inline bool Cancelled(CInstance* self) { return Truth(*G(var::padCancel)) && !self->IsDeleted(); }

// The end of the pause reaches every menu: a new pause request or the pause cleared.
inline bool PauseOver() { return Truth(*G(var::pauseInput)) || !Truth(*G(var::isPaused)); }
// The music comes back paused-over, unless time stands still.
inline void ResumeMusic(CInstance* self, CInstance* other) {
    if (Truth(*G(var::pTimeStop))) return;
    const SValue bgm = *G(var::bgm);
    if (Truth(Call(self, other, func::audio_is_paused, {bgm}))) Call(self, other, func::audio_resume_sound, {bgm});
}
// Begin Step's last step for every menu but the pause menu.
inline void CloseAtPauseEnd(CInstance* self, CInstance* other) {
    if (!PauseOver()) return;
    Destroy(self, other);
    ResumeMusic(self, other);
}

// One value written to "save.ini", the file opened and closed around it.
inline void SaveReal(CInstance* self, CInstance* other, const char* section, const char* key, const SValue& value) {
    Call(self, other, func::ini_open, {SValue::String("save.ini")});
    Call(self, other, func::ini_write_real, {SValue::String(section), SValue::String(key), value});
    Call(self, other, func::ini_close);
}
inline void SaveString(CInstance* self, CInstance* other, const char* section, const char* key, const SValue& value) {
    Call(self, other, func::ini_open, {SValue::String("save.ini")});
    Call(self, other, func::ini_write_string, {SValue::String(section), SValue::String(key), value});
    Call(self, other, func::ini_close);
}

// ---- drawing ----------------------------------------------------------------------------

inline void Colour(CInstance* self, CInstance* other, double colour) { Call(self, other, func::draw_set_colour, {R(colour)}); }
inline void HAlign(CInstance* self, CInstance* other, Align a) { Call(self, other, func::draw_set_halign, {R(a)}); }
inline void VAlign(CInstance* self, CInstance* other, double a) { Call(self, other, func::draw_set_valign, {R(a)}); }
inline void Text(CInstance* self, CInstance* other, double x, double y, const SValue& text) {
    const SValue lines = Call(self, other, func::string_hash_to_newline, {text});
    Call(self, other, func::draw_text, {R(x), R(y), lines});
}
inline void BorderText(CInstance* self, CInstance* other, double x, double y, const SValue& text) {
    Run(vnx_Script_scrDrawBorderTextBlack, self, other, {R(x), R(y), text});
}
inline void Sprite(CInstance* self, CInstance* other, int32_t sprite, double frame, double x, double y) {
    Call(self, other, func::draw_sprite, {R(sprite), R(frame), R(x), R(y)});
}

struct Panel {
    double vx, vy, top, bottom;
};
// View 0's corner, then the black band from top to top + 80 with eight rows
// of dither above and below it (frame i for the i-th row out).
inline Panel DrawPanel(CInstance* self, CInstance* other, double topFromView = 90) {
    Panel p;
    p.vx = ViewGet(self, other, kViewX);
    p.vy = ViewGet(self, other, kViewY);
    I(self, var::vx)->SetReal(p.vx);
    I(self, var::vy)->SetReal(p.vy);
    p.top = p.vy + topFromView;
    p.bottom = p.top + 80;
    I(self, var::ditheryTop)->SetReal(p.top);
    I(self, var::ditheryBottom)->SetReal(p.bottom);
    SValue* i = I(self, var::i);
    SValue* t = I(self, var::t);
    for (int32_t row = 0; row <= 7; ++row) {
        i->SetReal(row);
        for (int32_t column = 0; column <= 160; column += 8) {
            t->SetReal(column);
            Sprite(self, other, sprite::sprDitherFade, row, p.vx + column, p.top - 8 * row);
            Sprite(self, other, sprite::sprDitherFade, row, p.vx + column, p.bottom + 8 * row);
        }
    }
    Colour(self, other, kBlack);
    Call(self, other, func::draw_rectangle, {R(p.vx), R(p.top), R(p.vx + 160), R(p.bottom), R(0)});
    return p;
}

// The title, centred at vx + 80, white with a black outline.
inline void DrawTitle(CInstance* self, CInstance* other, double x, double y, const SValue& title) {
    HAlign(self, other, kCentre);
    VAlign(self, other, 0);
    BorderText(self, other, x, y, title);
}

// The items: item i at (x0 + i * dx, y0 + 10 i), lifted by 2 up to the
// selected one and dropped by wholePowan2; the selected item slides right by
// powan over its red shadow and rises a pixel once powan reaches 1.
inline void DrawItems(CInstance* self, CInstance* other, double x0, double y0, double dx = 8, Align align = kLeft) {
    HAlign(self, other, align);
    Colour(self, other, kRed);
    const double cursor = Real(*I(self, var::cursorAt));
    const double powan = Real(*I(self, var::powan));
    const double drop = Real(*I(self, var::wholePowan2));
    SValue* items = I(self, var::pauseMenu);
    const double last = Real(*I(self, var::maxMenu));
    SValue* i = I(self, var::i);
    for (i->SetReal(0); !Greater(Real(*i), last); i->SetReal(Real(*i) + 1)) {
        const double n = Real(*i);
        const bool selected = Equal(R(cursor), R(n));
        I(self, var::selected)->SetReal(selected ? 1 : 0);
        const double powany = !Less(cursor, n) ? -2 : 0;
        I(self, var::powany)->SetReal(powany);
        I(self, var::apartByx)->SetReal(dx);
        I(self, var::apartByy)->SetReal(10);
        const double y = y0 + n * 10 + powany + drop;
        const double x = x0 + n * dx;
        I(self, var::menuTexty)->SetReal(y);
        I(self, var::menuTextx)->SetReal(x);
        const SValue label = gc::At(items, int32_t(n));
        Colour(self, other, kRed);
        if (selected) {
            Text(self, other, x + powan - 1, y + 1, label);
            Colour(self, other, kWhite);
            Text(self, other, x + powan, y + 1 - std::floor(powan), label);
        } else {
            Text(self, other, x, y, label);
        }
    }
}

// The list Draw of the settings menus: panel at vy + 90, title at vy + 72,
// items from (vx + 32 + dx, top + 20 + dy).
inline void DrawList(CInstance* self, CInstance* other, double dx, double dy, const SValue& title) {
    const Panel p = DrawPanel(self, other);
    DrawTitle(self, other, p.vx + 80, p.vy + 72 + Real(*I(self, var::wholePowan)), title);
    DrawItems(self, other, p.vx + 32 + dx, p.top + 20 + dy);
}

}  // namespace menu
