// The action library's globals: no particle system, sixteen empty particle
// type and emitter slots, absolute arguments.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(__init_action) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script___init_action");
    result.SetReal(0);
    G(var::__part_syst)->SetReal(-1);
    *G(var::__part_emit) = Call(self, other, func::NewVNXArray);
    G(var::__argument_relative)->SetReal(0);
    *G(var::__part_type) = Call(self, other, func::NewVNXArray);
    for (int32_t i = 0; i <= 15; ++i) {
        SetAt(G(var::__part_type), i, R(-1));
        SetAt(G(var::__part_emit), i, R(-1));
    }
    return result;
}
