// What the text, number and HUD scripts share: the drawing calls they make,
// the outlined text, and the split of a number into digits.
#pragma once
#include <algorithm>
#include <cmath>
#include <string>

#include "Code/Code_Array.h"
#include "GameCode.h"

GAME_SCRIPT(scrDrawBorderTextBlack);
GAME_SCRIPT(scrDrawBorderTextRed);
GAME_SCRIPT(scrGemmyText);
GAME_SCRIPT(drawShadedText);
GAME_SCRIPT(timerNumber);

namespace gc {

constexpr double kWhite = 16777215, kBlack = 0, kRedColour = 255;

inline void DrawSprite(CInstance* self, double sprite, const SValue& frame, double x, double y) {
    Call(self, nullptr, game::func::draw_sprite, {R(sprite), frame, R(x), R(y)});
}
inline void DrawSprite(CInstance* self, double sprite, double frame, double x, double y) { DrawSprite(self, sprite, R(frame), x, y); }
inline void DrawStretched(CInstance* self, double sprite, double x, double y, double w, double h) {
    Call(self, nullptr, game::func::draw_sprite_stretched, {R(sprite), R(0), R(x), R(y), R(w), R(h)});
}
inline void SetColour(CInstance* self, double colour) { Call(self, nullptr, game::func::draw_set_colour, {R(colour)}); }
inline void HAlign(CInstance* self, int a) { Call(self, nullptr, game::func::draw_set_halign, {R(a)}); }
inline void VAlign(CInstance* self, int a) { Call(self, nullptr, game::func::draw_set_valign, {R(a)}); }
// draw_text of the text with every "#" a line break.
inline void DrawText(CInstance* self, double x, double y, const SValue& text) {
    const SValue lines = Call(self, nullptr, game::func::string_hash_to_newline, {text});
    Call(self, nullptr, game::func::draw_text, {R(x), R(y), lines});
}
// string(value).
inline SValue Str(CInstance* self, const SValue& value) { return Call(self, nullptr, game::func::string, {value}); }

// sx, sy, txt := the arguments (the text through string()); then the text in
// the outline colour at the four neighbours and in the text colour on top.
inline void OutlinedText(CInstance* self, int argc, SValue** argv, double outline, double colour) {
    using namespace game;
    *I(self, var::sx) = Arg(argc, argv, 0);
    *I(self, var::sy) = Arg(argc, argv, 1);
    *I(self, var::txt) = Str(self, Arg(argc, argv, 2));
    const double x = Real(*I(self, var::sx)), y = Real(*I(self, var::sy));
    const SValue text = *I(self, var::txt);
    SetColour(self, outline);
    DrawText(self, x + 1, y, text);
    DrawText(self, x - 1, y, text);
    DrawText(self, x, y + 1, text);
    DrawText(self, x, y - 1, text);
    SetColour(self, colour);
    DrawText(self, x, y, text);
}

// A one-character text holding a decimal digit.
inline bool TextIsDigit(const SValue& ch) {
    if (ch.Kind() != VALUE_STRING || !ch.pString || !ch.pString->text) return false;
    const char c = ch.pString->text[0];
    return c >= '0' && c <= '9';
}

// The digit split of the small-number scripts: smalnumb := value; stleng, digits
// := its text's length and last place; numb[0..digits] := its digits in reading
// order (i is the loop counter). Answers digits.
inline int SplitDigits(CInstance* self, const SValue& value, int32_t lengthSlot = game::var::stleng) {
    using namespace game;
    const SValue text = Str(self, value);
    SValue* length = I(self, lengthSlot);
    *length = Call(self, nullptr, func::string_length, {text});
    const int n = length->ToInt32();
    I(self, var::digits)->SetReal(n - 1);
    SValue* numb = I(self, var::numb);
    SValue* i = I(self, var::i);
    for (int k = 0; k <= n - 1; ++k) {
        i->SetReal(k);
        SetAt(numb, k, R(0));
    }
    for (int k = 0; k < n; ++k) {
        i->SetReal(k);
        const SValue ch = Call(self, nullptr, func::string_char_at, {text, R(n - k)});
        // Only digits have frames; a sign or a point is drawn as 0.
        const double d = Real(Call(self, nullptr, func::string_length, {ch})) == 1 && TextIsDigit(ch)
                             ? Real(Call(self, nullptr, func::real, {ch}))
                             : 0;
        SetAt(numb, n - 1 - k, R(d));
    }
    return n - 1;
}


// The text of a string value ("" for anything else).
inline std::string TextOf(const SValue& v) {
    return v.Kind() == VALUE_STRING && v.pString && v.pString->text ? std::string(v.pString->text) : std::string();
}
// a / b, 0 when b is 0: the HUD's ratios of values the game never sets to 0.
inline double Ratio(double a, double b) { return b != 0 ? a / b : 0; }
// Runs body(i) for i from start while i < end (descending: while i > end)
// by step; a step that would never end the loop runs nothing.
template <typename Body>
void StepLoop(CInstance* self, double start, double end, double step, Body body) {
    SValue* i = I(self, game::var::i);
    i->SetReal(start);
    if (!(step > 1e-3) || !std::isfinite(step) || !std::isfinite(start)) return;
    const bool down = end < start;
    for (double v = start; down ? Greater(v, end) : Less(v, end); v += down ? -step : step) {
        i->SetReal(v);
        body(v);
        i->SetReal(v + (down ? -step : step));
    }
}

// The gem counter's step towards the gems held: 100, 10, 5 or 1 by the distance.
inline void GemCounterStep(CInstance* self) {
    using namespace game;
    SValue* shown = G(var::currencyText);
    const double held = Real(*G(var::currency));
    const double d = std::fabs(Real(*shown) - held);
    SValue* step = I(self, var::curTextAddAmt);
    step->SetReal(Greater(d, 500) ? 100 : Greater(d, 100) ? 10 : Greater(d, 50) ? 5 : 1);
    if (Greater(Real(*shown), held)) shown->SetReal(Real(*shown) - Real(*step));
    else if (Less(Real(*shown), held)) shown->SetReal(Real(*shown) + Real(*step));
}

// The hit points the HUD shows: a lethal hit leaves them below 0 until the
// player's next Begin Step, and a negative bar or a "-1" split into digit
// sprites (which have no sign) would show for that frame.
inline double ShownHp() { return std::max(0.0, Real(*G(game::var::playerHp))); }
// The gun's charge the meters show, never below empty.
inline double ShownCharge() { return std::max(0.0, Real(*G(game::var::stammo))); }

// The HP bars and heart-piece marks of a gauge (the body and frame drawn by
// the caller around them).
inline void HpBars(CInstance* self, double length) {
    using namespace game;
    I(self, var::hpgLen)->SetReal(length);
    I(self, var::hpgMeter)->SetReal(length * Ratio(ShownHp(), Real(*G(var::playerHpMax))));
    I(self, var::hpgPiece)->SetReal(length * Ratio(Real(*G(var::heartPiece)), Real(*G(var::heartPieceMax))));
    const double max = Real(*G(var::heartPieceMax));
    I(self, var::hpgPieceDiv)->SetReal(max != 0 ? length / max : 0);
}
inline void HpBarsDraw(CInstance* self) {
    using namespace game;
    const double x = Real(*I(self, var::hpgx)), y = Real(*I(self, var::hpgy));
    DrawStretched(self, sprite::sprRedPixel, x + 4, y + 5, Real(*I(self, var::hpgMeter)), 6);
    DrawStretched(self, sprite::sprPixel, x + 4, y + 14, Real(*I(self, var::hpgPiece)), 2);
    const double div = Real(*I(self, var::hpgPieceDiv));
    StepLoop(self, div, Real(*I(self, var::hpgLen)), div,
             [&](double i) { DrawSprite(self, sprite::sprHudHpGaugeBar, 2, x + 2 + i, y + 12); });
}

// The upgrade icons taken, in order; place(k) gives icon k's x.
template <typename Place>
void UpgradeIcons(CInstance* self, double y, Place place) {
    using namespace game;
    I(self, var::ugShowy)->SetReal(y);
    const double have = Real(*G(var::ugHave));
    if (!Greater(have, 0)) return;
    SValue* i = I(self, var::i);
    int k = 1;
    for (; !Greater(k, have) && k < 100000; ++k) {
        i->SetReal(k);
        I(self, var::ugShowx)->SetReal(place(k));
        const double row = Real(At(G(var::ugOrder), k));
        if (!(row >= 0 && row < 65536)) continue;  // no such row of the table
        const SValue icon = At(G(var::ug), int32_t(row) * 32000 + 2);
        Call(self, nullptr, func::draw_sprite, {icon, R(1), *I(self, var::ugShowx), R(y)});
    }
    i->SetReal(k);
}

inline double Round(CInstance* self, double v) { return Real(Call(self, nullptr, game::func::round, {R(v)})); }

// The gem-streak bar of the in-view HUD and of the 4:3 top band: it glides up
// to rest pixels below the origin; textDy puts the count under the bar.
inline void GemStreakBar(CInstance* self, double originX, double originY, double rest, double textDy) {
    using namespace game;
    const double streak = Real(*G(var::gemStreak));
    if (!Greater(streak, 0) || Truth(*G(var::death))) return;
    SValue* ascend = I(self, var::gemStreakAscend);
    ascend->SetReal(Real(*ascend) + (16 - Real(*ascend)) / 8);
    SValue* drawy = I(self, var::gemStreakDrawy);
    SValue* drawx = I(self, var::gemStreakDrawx);
    drawy->SetReal(Round(self, originY + rest + 4 - Real(*ascend)));
    drawx->SetReal(Round(self, originX + 81));
    SValue* time = I(self, var::time);
    time->SetReal(Real(*time) + 1);
    SValue* show = I(self, var::gemStreakShow);
    const double timer = Real(*G(var::gemStreakTimer)), timerStart = Real(*G(var::gemStreakTimerStart));
    if (Less(timer, 120)) show->SetReal(std::fmod(std::floor(Real(*time)), 2) <= 0.5 ? 1 : 0);
    else show->SetReal(1);
    SValue* wordFrame = I(self, var::gemhighFrame);
    if (!Truth(*G(var::pTimeStop))) {
        wordFrame->SetReal(Real(*wordFrame) + 0.4 - (0.35 - 0.35 * Ratio(timer, timerStart)));
    } else {
        show->SetReal(1);
        time->SetReal(0);
    }
    if (!Equal(BuiltinGet(self, builtin::room), R(room::rmMain)) || !Truth(*show) || Truth(*G(var::isPaused))) return;
    HAlign(self, 1);
    const double x = Real(*drawx), y = Real(*drawy);
    const double threshold = Real(*G(var::gemStreakThreshold));
    const bool high = !Less(streak, threshold);
    SValue* actual = I(self, var::gemLineActual);
    actual->SetReal(high ? Round(self, 58 * Ratio(timer, timerStart)) : Round(self, 54 * Ratio(streak, threshold)));
    SValue* line = I(self, var::gemLine);
    if (Less(Real(*line), Real(*actual))) line->SetReal(Real(*line) + std::ceil(Real(*actual) - Real(*line)) / 4);
    if (Greater(Real(*line), Real(*actual))) *line = *actual;
    const double half = Real(*line);
    SValue* i = I(self, var::i);
    double k = 0;
    for (; !Greater(k, half) && k < 100000; k += 1) {
        i->SetReal(k);
        if (high) {
            DrawSprite(self, sprite::sprGemBar, 4, x + k, y - 1);
            DrawSprite(self, sprite::sprGemBar, 4, x - k, y - 1);
        } else {
            DrawSprite(self, sprite::sprGemBar, 1, x + k, y);
            DrawSprite(self, sprite::sprGemBar, 1, x - k, y);
        }
    }
    i->SetReal(k);
    if (high) {
        DrawSprite(self, sprite::sprGemBarSr, *time, x + half, y);
        DrawSprite(self, sprite::sprGemBarSl, *time, x - half, y);
        const double word = Truth(*G(var::pugLessResist)) ? sprite::sprGemsickMotion : sprite::sprGemhighMotion;
        DrawSprite(self, word, *wordFrame, x, y + 4 + 1);
        return;
    }
    DrawSprite(self, sprite::sprGemBar, 0, x + half, y);
    DrawSprite(self, sprite::sprGemBar, 2, x - half, y);
    SValue* text = I(self, var::gemStreakText);
    text->SetString((" " + TextOf(Str(self, *G(var::gemStreak)))).c_str());
    Run(vnx_Script_scrGemmyText, self, nullptr, {R(x), R(y + textDy), *text});
    const SValue lines = Call(self, nullptr, func::string_hash_to_newline, {*text});
    const double width = Real(Call(self, nullptr, func::string_width, {lines}));
    DrawSprite(self, sprite::sprGemS, 0, x - Round(self, width / 2) + 4, y + 4 + 1);
}

// The oxygen count while the player is under water, its colour blinking
// faster as the oxygen runs low.
inline void OxygenCount(CInstance* self) {
    using namespace game;
    if (!Truth(*G(var::gInWater)) || Truth(*G(var::isPaused)) || Truth(*G(var::noControl)) || Truth(*G(var::deathMenuShow)))
        return;
    const double viewX = Real(Run(vnx_Script___view_get, self, nullptr, {R(0), R(0)}));
    const double viewY = Real(Run(vnx_Script___view_get, self, nullptr, {R(1), R(0)}));
    const double viewH = Real(Run(vnx_Script___view_get, self, nullptr, {R(3), R(0)}));
    SValue* tx = I(self, var::oxyTextx);
    SValue* ty = I(self, var::oxyTexty);
    tx->SetReal(viewX + 80 + 5);
    ty->SetReal(viewY + viewH / 2 - 64 - 8);
    VAlign(self, 1);
    HAlign(self, 1);
    SValue* blink = I(self, var::oxygenBlink);
    const double oxygen = Real(*G(var::oxygen));
    if (Truth(*G(var::hardMode))) {
        if (!Less(oxygen, 100)) blink->SetReal(0);
        else if (!Less(oxygen, 0)) blink->SetReal(Real(*blink) + 0.3);
        else blink->SetReal(3);
    } else {
        if (!Less(oxygen, 40)) blink->SetReal(0);
        else if (!Less(oxygen, 20)) blink->SetReal(Real(*blink) + 0.1);
        else blink->SetReal(Real(*blink) + 0.2);
    }
    const SValue count = Str(self, *G(var::oxygen));
    const bool white = std::fabs(std::fmod(std::floor(Real(*blink)), 2)) <= g_CompareEpsilon;
    Run(white ? vnx_Script_scrDrawBorderTextBlack : vnx_Script_scrDrawBorderTextRed, self, nullptr, {*tx, *ty, count});
    const double length = Real(Call(self, nullptr, func::string_length, {count}));
    DrawSprite(self, sprite::sprBubbleSmall, 0, Real(*tx) - 8 - 4 * length, Real(*ty) - 1);
}

}  // namespace gc
