// An inert object of the well: it does nothing and is never drawn.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_Wellevator_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Wellevator_Create_0");
    Set(self, var::active, 0);
}
void vnx_Object_Wellevator_Step_0(CInstance*, CInstance*) { Trace trace("vnx_Object_Wellevator_Step_0"); }
void vnx_Object_Wellevator_Draw_0(CInstance*, CInstance*) { Trace trace("vnx_Object_Wellevator_Draw_0"); }
