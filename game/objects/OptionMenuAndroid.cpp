// The option screen of Android devices: back, music, touch buttons (their own screen on
// tablets), timer, low spec, language.
#include "OptionCode.h"

using namespace gc;

namespace {
const option::Screen kScreen{{option::kBack, option::kMusic, option::kButtons, option::kTimer, option::kLowSpec, option::kLanguage}, false, true};
}

void vnx_Object_OptionMenuAndroid_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_OptionMenuAndroid_Create_0");
    option::Create(self, other, kScreen);
}

void vnx_Object_OptionMenuAndroid_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_OptionMenuAndroid_Step_1");
    option::BeginStep(self, other, kScreen);
}

void vnx_Object_OptionMenuAndroid_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_OptionMenuAndroid_Draw_0");
    option::Draw(self, other);
}
