// The routines behind the global "Object": the constructor called and
// constructed, the functions on the constructor and the methods of
// Object.prototype.
#pragma once

#include "Code/Code_Value.h"

// The parameters only pass pointers to CInstance, so a forward declaration is enough.
class CInstance;

// Call runs for Object(x) and Construct for new Object(x). They differ for primitives and for
// missing arguments. Every routine here has the same shape: it writes result, takes its this from
// self and receives the arguments as argc and args.
void JS_Object_Call(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Object_Construct(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);

// The functions on the constructor take their target object from args[0]. A missing or non-object
// argument throws TypeError, leaving result untouched.
void JS_Object_getPrototypeOf(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Object_getOwnPropertyDescriptor(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Object_getOwnPropertyNames(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Object_create(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Object_defineProperty(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Object_defineProperties(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Object_seal(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Object_freeze(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Object_preventExtensions(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Object_isSealed(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Object_isFrozen(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Object_isExtensible(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// keys lists only enumerable own names, while getOwnPropertyNames lists every own name.
void JS_Object_keys(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);

// The Object.prototype methods read their object from self. They ignore other, and most of them
// ignore their arguments too.
void JS_Object_toString(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Object_toLocaleString(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Object_valueOf(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Object_hasOwnProperty(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Object_isPrototypeOf(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Object_propertyIsEnumerable(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
