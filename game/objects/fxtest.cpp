// A particle fountain circling its start point on a figure of eight: 65
// particles (rows 0 to 64) drawn as red rings that shrink with age, or as
// smoke once it is no longer active.
#include <cmath>

#include "../scripts/GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(TimeStopBound);

namespace {

constexpr int32_t kRow = 32000;  // a two-dimensional index is row * 32000 + column

// For example, row 3, column 2 maps to the flat index 3·32000+2 = 96002.
double Cell(SValue* table, int32_t row, int32_t column) { return Real(At(table, row * kRow + column)); }
void SetCell(SValue* table, int32_t row, int32_t column, double value) { SetAt(table, row * kRow + column, R(value)); }

}  // namespace

// Each particle row holds six columns: 0 is x, 1 is y, 2 is age, 3 is x speed, 4 is y speed, and 5
// is how much age grows per step.
void vnx_Object_fxtest_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxtest_Create_0");
    I(self, var::rSize)->SetReal(16);
    I(self, var::fPartAmt)->SetReal(64);
    I(self, var::active)->SetReal(1);
    SValue* parts = I(self, var::fPart);
    SValue* i = I(self, var::i);
    const double x = Real(BuiltinGet(self, builtin::x));
    const double y = Real(BuiltinGet(self, builtin::y));
    for (i->SetReal(0); Real(*i) <= Real(*I(self, var::fPartAmt)); i->SetReal(Real(*i) + 1)) {
        const int32_t row = i->ToInt32();
        SetCell(parts, row, 0, x);
        SetCell(parts, row, 1, y);
        // Ages are staggered by row: row 0 starts at 0 and row 31 at 15.5. Rows 32 and above start
        // at 16 or more, which reaches rSize, so they respawn on the first active Step.
        SetCell(parts, row, 2, row / 2.0);
        SetCell(parts, row, 3, 0.3);
        SetCell(parts, row, 4, -0.2);
        SetCell(parts, row, 5, 0.2);
    }
    I(self, var::tt)->SetReal(0);
}

void vnx_Object_fxtest_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxtest_Step_0");
    // Particles only age and move while TimeStopBound returns true; the orbit below runs
    // regardless.
    if (Truth(Run(vnx_Script_TimeStopBound, self, other))) {
        trace.Line(2);
        SValue* parts = I(self, var::fPart);
        SValue* i = I(self, var::i);
        const double size = Real(*I(self, var::rSize));
        for (i->SetReal(0); Real(*i) <= Real(*I(self, var::fPartAmt)); i->SetReal(Real(*i) + 1)) {
            const int32_t row = i->ToInt32();
            // A particle younger than rSize ages by its own rate and moves by its stored velocity.
            if (Cell(parts, row, 2) < size) {
                SetCell(parts, row, 2, Cell(parts, row, 2) + Cell(parts, row, 5));
                SetCell(parts, row, 0, Cell(parts, row, 0) + Cell(parts, row, 3));
                SetCell(parts, row, 1, Cell(parts, row, 1) + Cell(parts, row, 4));
            } else if (Truth(*I(self, var::active))) {
                auto range = [&](double low, double high) { return Real(Call(self, other, func::random_range, {R(low), R(high)})); };
                SetCell(parts, row, 2, 0);
                SValue* speed = I(self, var::spRand);
                speed->SetReal(range(0.3, 0.6));
                SValue* speedX = I(self, var::spRandx);
                const double divisor = range(2, 5);
                // The sideways share is the speed divided by 2 to 5, with a random sign. For
                // example, speed 0.5 and divisor 2.5 give ±0.2, and the vertical part below
                // becomes 0.5-0.2 = 0.3.
                speedX->SetReal(Real(*speed) / divisor * Real(Call(self, other, func::choose, {R(-1), R(1)})));
                SValue* speedY = I(self, var::spRandy);
                speedY->SetReal(Real(*speed) - std::abs(Real(*speedX)));
                SValue* offset = I(self, var::posRand);
                offset->SetReal(range(-2, 2));
                // The same offset is added to both x and y, so spawn points spread along a
                // diagonal, not over a square.
                SetCell(parts, row, 0, Real(BuiltinGet(self, builtin::x)) + Real(*offset));
                SetCell(parts, row, 1, Real(BuiltinGet(self, builtin::y)) + Real(*offset));
                SetCell(parts, row, 3, Real(*speedX));
                // The vertical speed is negated so that new particles move upward.
                SetCell(parts, row, 4, -Real(*speedY));
                // An ageing rate of 0.1 to 0.2 gives a life of 16/0.2 = 80 to 16/0.1 = 160 steps.
                SetCell(parts, row, 5, range(0.1, 0.2));
            }
        }
    }
    // The orbit goes on in a time stop too: 16 wide, 8 high, once round in 180 frames.
    SValue* angle = I(self, var::tt);
    angle->SetReal(Real(*angle) + 2);
    SValue* radius = I(self, var::rr);
    radius->SetReal(4);
    const double dx = Real(Call(self, other, func::lengthdir_x, {R(Real(*radius) * 2), *angle}));
    // The angle is doubled for y only, so the vertical motion completes two cycles per horizontal
    // one, which traces the figure of eight.
    const double dy = Real(Call(self, other, func::lengthdir_y, {*radius, R(Real(*angle) * 2)}));
    // The orbit is measured from xstart/ystart every step, so rounding or error never accumulates
    // into drift.
    BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, R(Real(BuiltinGet(self, builtin::xstart)) + dx));
    BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, R(Real(BuiltinGet(self, builtin::ystart)) + dy));
}

void vnx_Object_fxtest_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxtest_Draw_0");
    SValue* parts = I(self, var::fPart);
    SValue* i = I(self, var::i);
    SValue* px = I(self, var::fpx);
    SValue* py = I(self, var::fpy);
    SValue* age = I(self, var::fpl);
    const double size = Real(*I(self, var::rSize));
    // x and y are rounded for drawing, but age stays fractional because it sets both the ring size
    // and the smoke frame.
    auto load = [&](int32_t row) {
        *px = Call(self, other, func::round, {At(parts, row * kRow + 0)});
        *py = Call(self, other, func::round, {At(parts, row * kRow + 1)});
        *age = At(parts, row * kRow + 2);
    };
    // 255 is red in BGR. This first pass draws filled circles of radius rSize minus age; for
    // example, age 4 gives radius 12.
    Call(self, other, func::draw_set_colour, {R(255)});
    for (i->SetReal(0); Real(*i) <= Real(*I(self, var::fPartAmt)); i->SetReal(Real(*i) + 1)) {
        load(i->ToInt32());
        if (Real(*age) >= size) continue;
        // When inactive, the age is used as the smoke sprite's subimage, so older particles show
        // later frames.
        if (Truth(*I(self, var::active))) Call(self, other, func::draw_circle, {*px, *py, R(size - Real(*age)), R(0)});
        else Call(self, other, func::draw_sprite, {R(sprite::sprFxSmallSmoke), *age, *px, *py});
    }
    // The second pass draws smaller black filled circles, (16-4)/1.5 = 8 for age 4, over the red
    // ones, leaving a red band 4 pixels wide.
    Call(self, other, func::draw_set_colour, {R(0)});
    for (i->SetReal(0); Real(*i) <= Real(*I(self, var::fPartAmt)); i->SetReal(Real(*i) + 1)) {
        load(i->ToInt32());
        // Inner circles are drawn only while active, so the smoke sprites are not covered.
        if (Real(*age) < size && Truth(*I(self, var::active)))
            Call(self, other, func::draw_circle, {*px, *py, R((size - Real(*age)) / 1.5), R(0)});
    }
    // The object's own sprite is drawn last, on top of the particles.
    Call(self, other, func::draw_self);
}
