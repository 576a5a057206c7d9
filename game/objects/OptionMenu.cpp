// The option screen of phones: back, music, touch buttons, timer, language.
#include "OptionCode.h"

using namespace gc;

namespace {
// Five rows, cursor 0 to 4. With pc and android both false, the confirm sound follows the action
// and Buttons always toggles.
const option::Screen kScreen{{option::kBack, option::kMusic, option::kButtons, option::kTimer, option::kLanguage}};
}

void vnx_Object_OptionMenu_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_OptionMenu_Create_0");
    option::Create(self, other, kScreen);
}

// The screen's input runs in the begin step, before other instances' normal steps.
void vnx_Object_OptionMenu_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_OptionMenu_Step_1");
    option::BeginStep(self, other, kScreen);
}

void vnx_Object_OptionMenu_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_OptionMenu_Draw_0");
    option::Draw(self, other);
}
