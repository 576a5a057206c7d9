// scrTextBoxChoice(question, first, second, decision, sender): opens a box
// asking the question with two answers; the answer's index lands in element
// decision of the choice array of the sender (the caller when sender is 0).
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrTextBoxChoice) {
    Trace trace("vnx_Script_scrTextBoxChoice");
    result.SetReal(0);
    const SValue question = Arg(argc, argv, 0), first = Arg(argc, argv, 1), second = Arg(argc, argv, 2);
    const SValue decision = Arg(argc, argv, 3), sender = Arg(argc, argv, 4);
    const SValue box = Create(self, 0, 0, object::TextBoxChoice);
    *I(self, var::myTextBox) = box;
    CInstance* b = InstanceOf(box);
    if (!b) return result;
    *I(b, var::textString) = question;
    SetAt(I(b, var::choiceOption), 0, first);
    SetAt(I(b, var::choiceOption), 1, second);
    *I(b, var::decisionNumber) = decision;
    if (!Equal(sender, R(0))) *I(b, var::returnToSender) = sender;
    else I(b, var::returnToSender)->SetReal(Real(BuiltinGet(self, builtin::id)));
    *I(b, var::textLength) = Call(b, self, func::string_length, {*I(b, var::textString)});
    return result;
}
