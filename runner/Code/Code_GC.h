// The collector's hooks used by value copies. The object model is off in this
// game, so no object is ever collected and the barrier has nothing to record.
#pragma once

class CScriptObject;

// Records that owner now refers to object (generational write barrier).
void GC_WriteBarrier(CScriptObject* owner, CScriptObject* object);
// The object whose slots are being written, or null.
CScriptObject* GC_CurrentOwner();
