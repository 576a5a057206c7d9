// The style menu's previews of the five styles on the calling menu: names and
// descriptions in the current language, the animations and their speeds.
#include "GameCode.h"
#include "PlayStyle.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(styleInit) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_styleInit");
    result.SetReal(0);
    for (int32_t n = 0; n < kStyleCount; ++n) {
        const SValue number = Call(self, other, func::string, {R(n)});
        SetAt(I(self, var::styleName), n, Run(vnx_Script_langString, self, other, {SValue::String("styleName") + number}));
        SetAt(I(self, var::styleDesc), n, Run(vnx_Script_langString, self, other, {SValue::String("styleDesc") + number}));
        const StylePreview& p = kStylePreviews[n];
        SetAt(I(self, var::styleIdle), n, R(p.idle));
        SetAt(I(self, var::styleRun), n, R(p.run));
        SetAt(I(self, var::styleAir), n, R(p.air));
        SetAt(I(self, var::styleSpin), n, R(p.spin));
        SetAt(I(self, var::styleShoot), n, R(p.shoot));
        SetAt(I(self, var::styleRunIS), n, R(p.runSpeed));
        SetAt(I(self, var::styleIdleIS), n, R(p.idleSpeed));
    }
    return result;
}
