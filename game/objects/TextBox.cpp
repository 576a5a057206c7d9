// The dialogue box: a speaker's text at the top of the view, typed one
// character per step, page by page ("\" ends a page, "#" or a carriage return
// with its line feed breaks a line); the jump button completes a page or
// turns to the next, and after the last one the speaker's textOver becomes 1.
#include "TalkCode.h"

using namespace gc;
using namespace game;
using namespace talk;

namespace {

void Append(CInstance* self, const SValue& piece) { *I(self, var::drawText) = Join(*I(self, var::drawText), piece); }

// Consumes the character after inputTextAt; a carriage return becomes "#"
// and takes its line feed with it.
void Consume(CInstance* self, const SValue& next) {
    SValue* at = I(self, var::inputTextAt);
    at->SetReal(Real(*at) + 1);
    if (SameText(next, *G(var::newline))) {
        at->SetReal(Real(*at) + 1);
        Append(self, S("#"));
    } else {
        Append(self, next);
    }
}

bool MoreOnPage(CInstance* self, SValue* next) {
    const double at = Real(*I(self, var::inputTextAt));
    *next = CharAt(self, *I(self, var::textString), at + 1);
    return !SameText(*next, "\\") && at < Real(*I(self, var::textLength));
}

}  // namespace

void vnx_Object_TextBox_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_TextBox_Create_0");
    *I(self, var::textString) = S("you shouldn't\\be seeing this#???\\longer text\\yay yay yay\\hohoho");
    I(self, var::textLength)->SetReal(Length(self, *I(self, var::textString)));
    I(self, var::inputTextAt)->SetReal(0);
    *I(self, var::drawText) = S("");
    I(self, var::textAmtTimer)->SetReal(1);
    I(self, var::nextPageOk)->SetReal(0);
    I(self, var::returnToSender)->SetReal(-1);
    BuiltinSet(self, builtin::alarm, 0, *I(self, var::textAmtTimer));
}

// One character typed; typing stops at a separator or the end.
void vnx_Object_TextBox_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_TextBox_Alarm_0");
    SValue next;
    const bool more = MoreOnPage(self, &next);
    *I(self, var::nexttxt) = next;
    if (more) {
        Consume(self, next);
        BuiltinSet(self, builtin::alarm, 0, *I(self, var::textAmtTimer));
    } else {
        I(self, var::nextPageOk)->SetReal(1);
    }
}

void vnx_Object_TextBox_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_TextBox_Step_0");
    if (!Truth(*G(var::dUp))) return;
    const double length = Real(*I(self, var::textLength));
    SValue* at = I(self, var::inputTextAt);
    if (!Truth(*I(self, var::nextPageOk))) {
        // The rest of the page at once; the pending tick then marks it complete.
        SValue next;
        while (MoreOnPage(self, &next)) Consume(self, next);
    } else if (Real(*at) < length) {
        at->SetReal(Real(*at) + 1);
        if (SameText(CharAt(self, *I(self, var::textString), Real(*at) + 1), *G(var::newline))) at->SetReal(Real(*at) + 2);
        *I(self, var::drawText) = S("");
        I(self, var::nextPageOk)->SetReal(0);
        I(self, var::textAmtTimer)->SetReal(1);
        BuiltinSet(self, builtin::alarm, 0, *I(self, var::textAmtTimer));
    } else {
        const SValue sender = *I(self, var::returnToSender);
        if (!Equal(sender, R(-1))) {
            if (CInstance* speaker = InstanceOf(sender)) I(speaker, var::textOver)->SetReal(1);
        }
        Call(self, self, func::instance_destroy);
    }
}

void vnx_Object_TextBox_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_TextBox_Draw_0");
    PanelPlace(self, other);
    PanelDraw(self, other);
}
