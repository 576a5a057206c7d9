// scrTextBoxNormal(text): opens a dialogue box that reports to the caller
// through its textOver when the last page is dismissed.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrTextBoxNormal) {
    Trace trace("vnx_Script_scrTextBoxNormal");
    result.SetReal(0);
    const SValue text = Arg(argc, argv, 0);
    const SValue box = Create(self, 0, 0, object::TextBox);
    *I(self, var::myTextBox) = box;
    CInstance* b = InstanceOf(box);
    if (!b) return result;
    *I(b, var::textString) = text;
    I(b, var::returnToSender)->SetReal(Real(BuiltinGet(self, builtin::id)));
    *I(b, var::textLength) = Call(b, self, func::string_length, {*I(b, var::textString)});
    return result;
}
