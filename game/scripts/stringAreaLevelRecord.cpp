// The furthest-reached record as text: "1-1" to "4-3", "BOSS" or "CLEARED",
// after "H " when it was reached in hard mode; also left in the caller's rstr.
#include "GameCode.h"

using namespace gc;
using namespace game;

namespace {

struct Reach {
    double code;
    const char* text;
};
constexpr Reach kReaches[] = {
    {0, "0-0"},  {11, "1-1"}, {12, "1-2"}, {13, "1-3"}, {21, "2-1"}, {22, "2-2"},  {23, "2-3"},     {31, "3-1"},
    {32, "3-2"}, {33, "3-3"}, {41, "4-1"}, {42, "4-2"}, {43, "4-3"}, {51, "BOSS"}, {90, "CLEARED"},
};

}  // namespace

GAME_SCRIPT(stringAreaLevelRecord) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_stringAreaLevelRecord");
    result.SetReal(0);
    SValue* text = I(self, var::rstr);
    text->SetString("");
    SValue* code = I(self, var::rec);
    *code = *G(var::recordFurthestReached);
    if (Real(*code) >= 100) {
        text->SetString("H ");
        code->SetReal(Real(*code) - 100);
    }
    for (const Reach& r : kReaches)
        if (Equal(*code, R(r.code))) {
            *text = *text + SValue::String(r.text);
            break;
        }
    result = *text;
    return result;
}
