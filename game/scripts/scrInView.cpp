// 1 when the caller lies inside view 0 shrunk across by marginx on both sides,
// with its top moved down by marginyTop and its bottom down by marginyBottom.
// The margins stay on the caller.
#include "ViewRect.h"

using namespace gc;

GAME_SCRIPT(scrInView) {
    ViewRect view(self, other);
    result.SetReal(InView(self, view, Arg(argc, argv, 0), Arg(argc, argv, 1), Arg(argc, argv, 2)) ? 1 : 0);
    return result;
}
