// What the effect objects share: view 0's edges, the floating texts' clamp
// inside the view, the end-of-life blink, reading a variable of an object's
// first instance and the one-character rows of the typed titles.
#pragma once
#include <cmath>

#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "../scripts/GameCode.h"
#include "../scripts/ViewRect.h"

GAME_SCRIPT(scrDrawBorderTextBlack);

namespace gc {

// The x a floating text of width w is drawn at about x: its right edge 10
// pixels inside the view when it comes within 10 of the right side (this rule
// wins), else its left edge 10 pixels inside when it comes within 10 of the left.
inline double ClampIntoView(double x, double width, double viewX, double viewWidth, double* over = nullptr,
                            double* under = nullptr) {
    const double overX = (x + width / 2) - (viewX + viewWidth);
    const double underX = (x - width / 2) - viewX;
    if (over) *over = overX;
    if (under) *under = underX;
    if (Greater(overX, -10)) return x - overX - 10;
    if (Less(underX, 10)) return x - underX + 10;
    return x;
}

// The blink of a text's last moments: while flashing, drawing changes sign every Step.
inline void BlinkStep(CInstance* self) {
    if (Truth(*I(self, game::var::flashing))) {
        SValue* drawing = I(self, game::var::drawing);
        drawing->SetReal(Real(*drawing) * -1);
    }
}

// A built-in variable of the object's first instance; false when it has none.
inline bool FirstInstanceBuiltin(int32_t object, int32_t ref, SValue* out) {
    return Variable_GetOnTarget(object, Game_VariableList()[ref]->id, ARRAY_INDEX_NONE, out);
}
// The same, with the runtime error of a read through an object without instances.
inline double FirstInstanceBuiltinOrError(int32_t object, int32_t ref) {
    SValue out;
    Variable_GetOnTargetOrError(object, Game_VariableList()[ref]->id, ARRAY_INDEX_NONE, &out);
    return Real(out);
}

// Cell (row, column) of a two-dimensional table in a variable.
inline int32_t Cell(int32_t row, int32_t column) { return row * ARRAY_ROW_STRIDE + column; }
// The rows a typed text may use: its length, kept where row indices stay representable.
inline int32_t RowCount(double length) {
    const int32_t n = Real_TruncToInt32(length);
    return n < 0 ? 0 : n > 60000 ? 60000 : n;
}

inline double Alarm(CInstance* self, int32_t n) { return Real(BuiltinGet(self, game::builtin::alarm, n)); }
inline void SetAlarm(CInstance* self, int32_t n, double steps) { BuiltinSet(self, game::builtin::alarm, n, R(steps)); }
inline double X(CInstance* self) { return Real(BuiltinGet(self, game::builtin::x)); }
inline double Y(CInstance* self) { return Real(BuiltinGet(self, game::builtin::y)); }
inline void SetX(CInstance* self, double v) { BuiltinSet(self, game::builtin::x, ARRAY_INDEX_NONE, R(v)); }
inline void SetY(CInstance* self, double v) { BuiltinSet(self, game::builtin::y, ARRAY_INDEX_NONE, R(v)); }
inline void SetBuiltin(CInstance* self, int32_t ref, double v) { BuiltinSet(self, ref, ARRAY_INDEX_NONE, R(v)); }
inline double Builtin(CInstance* self, int32_t ref) { return Real(BuiltinGet(self, ref)); }
inline double Var(CInstance* self, int32_t slot) { return Real(*I(self, slot)); }
inline void SetVar(CInstance* self, int32_t slot, double v) { I(self, slot)->SetReal(v); }

// Random built-ins through the game's function list.
inline double Random(CInstance* self, double n) { return Real(Call(self, self, game::func::random, {R(n)})); }
inline double RandomRange(CInstance* self, double a, double b) {
    return Real(Call(self, self, game::func::random_range, {R(a), R(b)}));
}
inline double IRandomRange(CInstance* self, double a, double b) {
    return Real(Call(self, self, game::func::irandom_range, {R(a), R(b)}));
}
inline double Choose(CInstance* self, std::initializer_list<SValue> values) {
    return Real(Call(self, self, game::func::choose, values));
}
inline double Round(CInstance* self, double v) { return Real(Call(self, self, game::func::round, {R(v)})); }
inline double LengthdirX(CInstance* self, double len, double dir) {
    return Real(Call(self, self, game::func::lengthdir_x, {R(len), R(dir)}));
}
inline double LengthdirY(CInstance* self, double len, double dir) {
    return Real(Call(self, self, game::func::lengthdir_y, {R(len), R(dir)}));
}
inline double StringWidth(CInstance* self, const SValue& text) {
    return Real(Call(self, self, game::func::string_width, {Call(self, self, game::func::string_hash_to_newline, {text})}));
}
// The texts of the values joined, as the compiled + joins strings.
inline SValue Join(std::initializer_list<SValue> parts) {
    STextBuffer text;
    for (const SValue& part : parts) text.AppendValue(part);
    return SValue::String(text.Text());
}
inline SValue Str(const char* text) { return SValue::String(text); }

inline void Destroy(CInstance* self) { Call(self, self, game::func::instance_destroy); }

}  // namespace gc
