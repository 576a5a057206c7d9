// Collector hooks while the object model is off: no object exists to be
// collected, so the barrier records nothing and nothing is being written.
#include "Code/Code_GC.h"

void GC_WriteBarrier(CScriptObject*, CScriptObject*) {}

CScriptObject* GC_CurrentOwner() { return nullptr; }
