// JSON text to and from ds_map trees (json-c object model). Nested ds_maps and
// ds_lists are followed through the marks their holders carry.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Code/Code_Value.h"

struct json_object;
class CDsMap;

// Owns one reference of a json-c object; released on every path.
struct JsonRelease {
    void operator()(json_object* object) const;
};
using JsonPtr = std::unique_ptr<json_object, JsonRelease>;

// Deepest nesting followed when encoding and accepted when decoding. A map that
// holds itself (directly or further down) stops here as null instead of
// recursing without end.
constexpr int kJsonMaxDepth = 64;

// A new JSON value for the runner value (null for undefined and kinds without a
// JSON form). Takes "DsMutex".
json_object* Json_FromValue(const SValue& value);
// The same inside an encoding under way (the caller holds "DsMutex"): depth is
// the value's nesting, which the object branch passes on to its members.
json_object* Json_FromValueAt(const SValue& value, int depth);
// A new JSON object with every entry of the map, in the map's order.
json_object* Json_FromMap(const CDsMap& map);
// Scalars only: booleans and numbers become reals, strings strings, null
// undefined; objects and arrays leave result untouched.
void Json_ToValue(json_object* object, SValue& result);
// The text of a JSON value in the runner's own spacing: "{ \"a\": 1.000000 }",
// "[ 1, 2 ]", "{ }", reals with six decimals.
std::string Json_ToText(json_object* object);

// When the id names a live map, its JSON text replaces text; else text stays.
void Json_MapToText(int32_t mapId, std::string& text);
// Parses the text into a ds_map: mapId below 0 makes a new map and answers its
// id; mapId 0 or above fills that map and answers -1. A parse failure (or a
// text that is not an object) is -1 with nothing made.
int32_t Json_TextToMap(const char* text, int32_t mapId);

// The json_decode built-in's rules: wraps text that is not an object under the
// key "default", retries once as a string, answers the new map's id or -1.
int32_t Json_Decode(const char* text);
