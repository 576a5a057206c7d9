// JSON.parse and JSON.stringify, and the conversions between script objects
// and json-c values that they and the JSON encoder use.
#pragma once

#include "Code/Code_Value.h"

class CInstance;
struct json_object;

// The encoder's object branch: a new json-c object with one member per own
// enumerable property (an Array's elements follow as "0", "1", ...). depth is
// the nesting of the object within the value being encoded. An object met
// again inside itself, or nested too deeply, throws a TypeError and gives null.
json_object* JS_ObjectToJson(const SValue& object, int depth);
// A parsed json-c value as a runtime value (objects and arrays become new
// script objects, null undefined).
void JS_JsonToValue(json_object* json, SValue* out);
void JS_JsonObjectToObject(json_object* json, SValue* out);

void JS_JSON_parse(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_JSON_stringify(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
