// The level builder: sets the level up when the room starts and lays the
// shaft ahead of the view every frame.
#include "../scripts/LevelBuild.h"

using namespace gc;

void vnx_Object_objBuilder_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objBuilder_Create_0");
    Run(vnx_Script_scrBuilderCreation, self, other);
}

void vnx_Object_objBuilder_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objBuilder_Step_0");
    Run(vnx_Script_scrBuilder, self, other);
}
