// An older holder of the touch state that nothing creates; it draws nothing.
#include "../scripts/PlayerCode.h"

using namespace gc;
using namespace game;

void vnx_Object_objTouchButtons_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objTouchButtons_Create_0");
    // The five press flags start cleared.
    for (int32_t slot : {var::leftPressed, var::rightPressed, var::upHeldPressed, var::upPressed, var::upReleased}) Set(self, slot, 0);
    Set(self, var::leftEnd, 56);
    Set(self, var::rightEnd, 56);
    Set(self, var::ubs, 40);
    // -1 stands for no finger assigned to the up or right button.
    Set(self, var::upFinger, -1);
    Set(self, var::rightFinger, -1);
    // Creation resets the global pause state and playerSprite, whatever they held.
    for (int32_t slot : {var::isPaused, var::pauseInput, var::playerSprite}) GSet(slot, 0);
}

// The step and draw events are empty.
void vnx_Object_objTouchButtons_Step_1(CInstance*, CInstance*) {}
void vnx_Object_objTouchButtons_Draw_0(CInstance*, CInstance*) {}
