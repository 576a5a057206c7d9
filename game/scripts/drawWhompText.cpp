// drawWhompText(x, y, text, layers, speed): a text with a pulsing extrusion,
// layers + 1 red copies stepping up and to the left behind a white one, the
// depth swelling and shrinking with |sin| of the caller's running phase.
#include <cmath>

#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(drawWhompText) {
    Trace trace("vnx_Script_drawWhompText");
    result.SetReal(0);
    *I(self, var::whompx) = Arg(argc, argv, 0);
    *I(self, var::whompy) = Arg(argc, argv, 1);
    *I(self, var::whompTxt) = Arg(argc, argv, 2);
    *I(self, var::whompAmt) = Arg(argc, argv, 3);
    *I(self, var::whompSp) = Arg(argc, argv, 4);

    trace.Line(2);
    SValue* time = I(self, var::time);
    time->SetReal(Real(*time) + Real(*I(self, var::whompSp)));
    const double sineTime = std::abs(std::sin(Real(*time)));
    I(self, var::sineTime)->SetReal(sineTime);

    trace.Line(3);
    const double x = Real(*I(self, var::whompx)), y = Real(*I(self, var::whompy));
    const double layers = Real(*I(self, var::whompAmt));
    const SValue text = Call(self, other, func::string_hash_to_newline, {*I(self, var::whompTxt)});
    auto copy = [&](double i) {
        const double shift = Real(Call(self, other, func::round, {R(sineTime * i)}));
        Call(self, other, func::draw_text, {R(x - shift), R(y - shift), text});
    };
    Call(self, other, func::draw_set_colour, {R(0x0000FF)});
    SValue* i = I(self, var::i);
    for (i->SetReal(0); !Greater(Real(*i), layers); i->SetReal(Real(*i) + 1)) copy(Real(*i));
    // The white front copy one step past the last red one.
    Call(self, other, func::draw_set_colour, {R(0xFFFFFF)});
    copy(Real(*i));
    return result;
}
