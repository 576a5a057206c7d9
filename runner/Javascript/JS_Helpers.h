// The helper built-ins compiled object code calls ("@@...@@" and the test
// names), registered at every start-up whether or not the object model is on,
// and for-in iteration.
#pragma once
#include <cstdint>

#include "Code/Code_Value.h"

class CInstance;
class CScriptObject;

// Registers the 26 helper names in their order ("@@NewVNXArray@@" is the twentieth).
void JS_RegisterHelpers();

struct SForInIterator {
    CScriptObject* object;
    int32_t phase;       // 0 named properties, 1 elements, 2 done
    int32_t position;    // bucket or element index within the phase
    uint32_t mask;       // attribute bits a property must have to be listed
    bool walkPrototypes;
    bool includeInternal;
    CScriptObject* origin;       // where the loop started; null for the top-level iterator
    SForInIterator* prototypeIterator;
};

void JS_ForIn_Init(SForInIterator* iterator, CScriptObject* object, uint32_t mask);
// 1 with the next key, or 0 when the iteration has ended.
int JS_ForIn_Next(SForInIterator* iterator, SValue* key);
void JS_ForIn_Free(SForInIterator* iterator);

void JS_ScriptFunction_Construct(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
