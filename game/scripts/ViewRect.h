// View 0's rectangle as the view scripts read it: one property at a time,
// afresh for every test (a script may run after another has moved the view).
#pragma once
#include "GameCode.h"

GAME_SCRIPT(scrInView);

namespace gc {

enum ViewProperty { kViewX = 0, kViewY = 1, kViewWidth = 2, kViewHeight = 3 };

inline double ViewGet(CInstance* self, CInstance* other, ViewProperty property) {
    return Real(Run(vnx_Script___view_get, self, other, {R(property), R(0)}));
}

}  // namespace gc
