// Stand-ins for the saved-game built-ins until the saved-game code provides
// them: each leaves its result undefined.
#include "Function/Function_Game.h"

#define VN_GAME_STUB(name) \
    void F_##name(SValue&, CInstance*, CInstance*, int, SValue*) {}
VN_GAME_STUB(game_save)
VN_GAME_STUB(game_load)
VN_GAME_STUB(game_save_buffer)
VN_GAME_STUB(game_load_buffer)
