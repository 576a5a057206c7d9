// The choice box: a question typed like the dialogue box's pages (only the
// separator is skipped between pages, a carriage return is typed as it is),
// then two answers side by side with a ">" cursor; left and right move it,
// jump hands its index to the asker's choice array and closes the box.
#include "TalkCode.h"

using namespace gc;
using namespace game;
using namespace talk;

namespace {

// Typing may go on while the character after inputTextAt is not the page separator and the end is
// not reached. For "Here is a question\answer?" (26 characters), typing from 0 stops at 18,
// because character 19 is the separator.
bool MoreOnPage(CInstance* self) {
    const double at = Real(*I(self, var::inputTextAt));
    return !SameText(CharAt(self, *I(self, var::textString), at + 1), "\\") && at < Real(*I(self, var::textLength));
}
// The position advances first, and then the character at the new position is appended, which is
// the same character MoreOnPage just checked.
void TypeOne(CInstance* self) {
    SValue* at = I(self, var::inputTextAt);
    at->SetReal(Real(*at) + 1);
    *I(self, var::drawText) = Join(*I(self, var::drawText), CharAt(self, *I(self, var::textString), Real(*at)));
}

}  // namespace

void vnx_Object_TextBoxChoice_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_TextBoxChoice_Create_0");
    *I(self, var::textString) = S("Here is a question\\answer?");
    I(self, var::textLength)->SetReal(Length(self, *I(self, var::textString)));
    I(self, var::inputTextAt)->SetReal(0);
    *I(self, var::drawText) = S("");
    I(self, var::textAmtTimer)->SetReal(1);
    I(self, var::nextPageOk)->SetReal(0);
    SetAt(I(self, var::choiceOption), 0, S("yes"));
    SetAt(I(self, var::choiceOption), 1, S("no"));
    // decisionNumber selects which slot of the asker's choice array receives the answer.
    I(self, var::decisionNumber)->SetReal(0);
    // -1 means there is no asker, so submitting only closes the box.
    I(self, var::returnToSender)->SetReal(-1);
    I(self, var::showChoice)->SetReal(0);
    // Cursor 0 is the left answer and 1 is the right one; Step allows no other values.
    I(self, var::cursorAt)->SetReal(0);
    BuiltinSet(self, builtin::alarm, 0, *I(self, var::textAmtTimer));
}

// Each typed character re-arms the alarm for the next one. When the page stops, nextPageOk lets
// jump turn the page.
void vnx_Object_TextBoxChoice_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_TextBoxChoice_Alarm_0");
    if (MoreOnPage(self)) {
        TypeOne(self);
        BuiltinSet(self, builtin::alarm, 0, *I(self, var::textAmtTimer));
    } else {
        I(self, var::nextPageOk)->SetReal(1);
    }
}

void vnx_Object_TextBoxChoice_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_TextBoxChoice_Step_0");
    SValue* cursor = I(self, var::cursorAt);
    SValue* at = I(self, var::inputTextAt);
    const double length = Real(*I(self, var::textLength));
    if (Truth(*G(var::dUp))) {
        if (!Truth(*I(self, var::showChoice))) {
            // The rest of the page is typed at once. The alarm that is still pending then finds
            // nothing more to type and sets nextPageOk.
            if (!Truth(*I(self, var::nextPageOk))) {
                while (MoreOnPage(self)) TypeOne(self);
            } else if (Real(*at) < length) {
                // This steps over the separator only; a carriage return at the start of the next
                // page is typed as it is.
                at->SetReal(Real(*at) + 1);
                *I(self, var::drawText) = S("");
                I(self, var::nextPageOk)->SetReal(0);
                I(self, var::textAmtTimer)->SetReal(1);
                BuiltinSet(self, builtin::alarm, 0, *I(self, var::textAmtTimer));
            }
        } else {
            // Once the answers are shown, jump submits the cursor index to the asker and closes
            // the box.
            const SValue asker = *I(self, var::returnToSender);
            if (!Equal(asker, R(-1))) {
                if (CInstance* target = InstanceOf(asker)) {
                    const double index = Real(*I(self, var::decisionNumber));
                    // A decisionNumber outside 0 up to 32000 writes nothing, but the box still
                    // closes.
                    if (index >= 0 && index < 32000) SetAt(I(target, var::choice), int32_t(index), *cursor);
                }
            }
            Call(self, self, func::instance_destroy);
            // The return keeps the cursor movement and the showChoice check from running after the
            // destroy.
            return;
        }
    }
    if (Truth(*I(self, var::showChoice))) {
        if (Truth(*G(var::dRightPressed)) && Real(*cursor) < 1) cursor->SetReal(1);
        if (Truth(*G(var::dLeftPressed)) && Real(*cursor) > 0) cursor->SetReal(0);
    }
    // The answers appear once the position reaches the end of the text, for example at 26 of 26.
    // This can happen in the same step that jump finished the last page, so the next jump submits.
    if (Real(*at) >= length && !Truth(*I(self, var::showChoice))) I(self, var::showChoice)->SetReal(1);
}

void vnx_Object_TextBoxChoice_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_TextBoxChoice_Draw_0");
    PanelPlace(self, other);
    PanelDraw(self, other);
    if (!Truth(*I(self, var::showChoice))) return;
    const double bx = Real(*I(self, var::textboxx)), by = Real(*I(self, var::textboxy));
    // The answers sit at x offsets 16 and 96, and the ">" is drawn 8 pixels left of the chosen one
    // (8 or 88).
    for (int k = 0; k < 2; ++k)
        Call(self, other, func::draw_text,
             {R(bx + (k == 0 ? 16 : 96)), R(by + 32),
              Call(self, other, func::string_hash_to_newline, {At(I(self, var::choiceOption), k)})});
    const bool right = Real(*I(self, var::cursorAt)) >= 1;
    Call(self, other, func::draw_text, {R(bx + (right ? 88 : 8)), R(by + 32), S(">")});
}
