// The upgrades offered at the end of a level: distinct rows still below their
// maximum, drawn at random (a rice ball where no draw succeeds), with their
// name and description in the language in use.
#include <algorithm>
#include <utility>

#include "Code/Code_Convert.h"
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(langString);

GAME_SCRIPT(resultRandomizeUg) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_resultRandomizeUg");
    result.SetReal(0);
    SValue* offers = I(self, var::levelUg);
    SValue* ug = G(var::ug);
    // Every offer starts as the rice ball, so an offer whose draws all fail
    // still names a row.
    const int32_t last = std::clamp(Real_TruncToInt32(V(self, var::levelUgMax)), -1, 3);
    for (int32_t k = 0; k <= std::max(2, last); ++k) SetAt(offers, k, R(100));
    SValue* i = I(self, var::i);
    SValue* t = I(self, var::t);
    for (i->SetReal(0); !Greater(Real(*i), V(self, var::levelUgMax)) && Real(*i) <= 3; i->SetReal(Real(*i) + 1)) {
        const int32_t at = int32_t(Real(*i));
        Set(self, var::randLoop, 0);
        for (;;) {
            *I(self, var::ugRand) = Call(self, other, func::irandom, {*G(var::ugCount)});
            Set(self, var::prvCheck, 0);
            const int32_t row = std::clamp(Real_TruncToInt32(V(self, var::ugRand)), 0, 66999) * 32000;
            if (Value_Compare(At(ug, row + 1), At(ug, row + 4), 0, g_CompareEpsilon) < 0) {
                if (at == 0) {
                    SetAt(offers, 0, *I(self, var::ugRand));
                    break;
                }
                for (t->SetReal(at - 1); AtLeast(Real(*t), 0); t->SetReal(Real(*t) - 1))
                    if (Equal(At(offers, int32_t(Real(*t))), *I(self, var::ugRand))) Set(self, var::prvCheck, V(self, var::prvCheck) + 1);
                if (Same(V(self, var::prvCheck), 0)) {
                    SetAt(offers, at, *I(self, var::ugRand));
                    break;
                }
            }
            Set(self, var::randLoop, V(self, var::randLoop) + 1);
            if (Greater(V(self, var::randLoop), 60)) break;
        }
    }
    trace.Line(30);
    for (i->SetReal(0); !Greater(Real(*i), V(self, var::levelUgMax)) && Real(*i) <= 3; i->SetReal(Real(*i) + 1)) {
        const int32_t at = int32_t(Real(*i));
        const SValue id = Call(self, other, func::string, {At(offers, at)});
        for (auto [slot, prefix] : {std::pair{var::ugNameText, "ugName"}, {var::ugDescText, "ugDesc"}}) {
            STextBuffer key;
            key.Append(prefix);
            key.AppendValue(id);
            SetAt(I(self, slot), at, Run(vnx_Script_langString, self, other, {SValue::String(key.Text())}));
        }
    }
    return result;
}
