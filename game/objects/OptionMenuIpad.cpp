// The option screen of tablets: back, music, touch buttons, timer, low spec, language.
#include "OptionCode.h"

using namespace gc;

namespace {
// The same rows as the Android screen, but without the android flag, so Buttons toggles here even
// on a tablet.
const option::Screen kScreen{{option::kBack, option::kMusic, option::kButtons, option::kTimer, option::kLowSpec, option::kLanguage}};
}

void vnx_Object_OptionMenuIpad_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_OptionMenuIpad_Create_0");
    option::Create(self, other, kScreen);
}

void vnx_Object_OptionMenuIpad_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_OptionMenuIpad_Step_1");
    option::BeginStep(self, other, kScreen);
}

void vnx_Object_OptionMenuIpad_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_OptionMenuIpad_Draw_0");
    option::Draw(self, other);
}
