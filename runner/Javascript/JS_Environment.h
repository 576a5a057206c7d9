// The environment of standard objects built on the global instance when the
// archive switches the object model on, the global functions, and the
// "resource" object.
#pragma once
#include <cstdint>

#include "Code/Code_Value.h"

class CInstance;

// Builds Function, the globals, Object, Array, String, Math, Boolean, the
// errors, Number, Date, RegExp and JSON, in that order.
void JS_InitEnvironment();
// Resource names to their indices (end of the archive's chunk pass).
void JS_InitResourceObject();
// True when the built-in variable name is one of the global built-in variables.
bool JS_IsGlobalBuiltinVariable(const char* name);
// The vn object (null until the environment is built).
extern class CScriptObject* g_JSVnObject;
// Forgets the environment's objects (a new game).
void JS_FreeEnvironment();

void JS_Global_isNaN(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Global_isFinite(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Global_parseInt(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Global_parseFloat(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// Standard methods that are not provided: ReferenceError "unimplemented function".
void JS_Unimplemented(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
