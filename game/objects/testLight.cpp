// A light placed for testing; it does nothing and draws nothing.
#include "../scripts/GameCode.h"

void vnx_Object_testLight_Step_0(CInstance*, CInstance*) {}
void vnx_Object_testLight_Draw_0(CInstance*, CInstance*) {}
