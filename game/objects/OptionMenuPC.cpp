// The desktop option screen: back, music, timer, volume, display, language; its
// confirm sound comes before the action.
#include "OptionCode.h"

using namespace gc;

namespace {
const option::Screen kScreen{{option::kBack, option::kMusic, option::kTimer, option::kVolume, option::kDisplay, option::kLanguage}, true};
}

void vnx_Object_OptionMenuPC_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_OptionMenuPC_Create_0");
    option::Create(self, other, kScreen);
}

void vnx_Object_OptionMenuPC_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_OptionMenuPC_Step_1");
    option::BeginStep(self, other, kScreen);
}

void vnx_Object_OptionMenuPC_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_OptionMenuPC_Draw_0");
    option::Draw(self, other);
}
