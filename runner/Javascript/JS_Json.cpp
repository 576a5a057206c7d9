// JSON: parse through the json-c tokener, stringify through the runner's
// JSON encoder, whose object branch comes back here.
#include "Javascript/JS_Json.h"

#include <json-c/json.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Code/Code_ScriptObject.h"
#include "Javascript/JS_Array.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Helpers.h"
#include "Javascript/JS_Object.h"
#include "Support/Support_Json.h"

namespace {

// The objects being converted, outermost first: an object met again among
// them contains itself.
std::vector<const CScriptObject*>& OpenObjects() {
    // One static list is shared by all calls. Each conversion pushes its object and pops it before
    // returning, so the list holds only the chain of objects currently open.
    static std::vector<const CScriptObject*> open;
    return open;
}

// Only space, tab, newline and carriage return count, and an empty text counts as all white space.
bool OnlyWhiteSpace(const char* text) {
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
    return true;
}

}  // namespace

json_object* JS_ObjectToJson(const SValue& value, int depth) {
    if (value.Kind() != VALUE_OBJECT || !value.pObj) return nullptr;
    // A member converted earlier threw: nothing more is converted.
    if (g_JSException.pending) return nullptr;
    CScriptObject* object = value.pObj;
    std::vector<const CScriptObject*>& open = OpenObjects();
    // Both checks come before the push, so an early null return leaves the open list unchanged.
    if (depth >= kJsonMaxDepth || std::find(open.begin(), open.end(), object) != open.end()) {
        JS_ThrowTypeError("JSON.stringify : the object contains itself or is nested too deeply");
        return nullptr;
    }
    open.push_back(object);
    json_object* json = json_object_new_object();
    SForInIterator iterator;
    // JS_ForIn_Init leaves walkPrototypes false, so only the object's own properties that carry
    // PROPERTY_ENUMERABLE are listed.
    JS_ForIn_Init(&iterator, object, PROPERTY_ENUMERABLE);
    SValue key = SValue::Unset();
    while (JS_ForIn_Next(&iterator, &key)) {
        const char* name = JS_TextOf(key);
        // An accessor property gives its accessor record: no getter runs.
        SValue member = SValue::Unset();
        JS_GetProperty(object, &member, name);
        if (member.Kind() == VALUE_UNSET) continue;
        // Json_FromValueAt converts the member at depth + 1 and may come back here for a nested
        // object. After a throw the loop stops, and the partly filled object is still returned.
        json_object_object_add(json, name, Json_FromValueAt(member, depth + 1));
        if (g_JSException.pending) break;
    }
    open.pop_back();
    return json;
}

void JS_JsonToValue(json_object* json, SValue* out) {
    switch (json_object_get_type(json)) {
        case json_type_object: JS_JsonObjectToObject(json, out); return;
        case json_type_array: {
            const size_t count = json_object_array_length(json);
            // The initial size is capped at 65536: 100000 elements create an array of 65536, and
            // the later elements are still stored through JS_Array_SetElement.
            JS_Array_Create(out, static_cast<int32_t>(std::min<size_t>(count, 1u << 16)));
            CScriptObject* store = JS_ElementStore(out->pObj);
            for (size_t i = 0; i < count && i < static_cast<size_t>(INT32_MAX); ++i) {
                SValue element;
                JS_JsonToValue(json_object_array_get_idx(json, i), &element);
                JS_Array_SetElement(store, static_cast<int32_t>(i), element);
            }
            return;
        }
        default: Json_ToValue(json, *out); return;
    }
}

// Every member is defined as an own property with PROPERTY_ALL flags, and members are converted
// recursively through JS_JsonToValue.
void JS_JsonObjectToObject(json_object* json, SValue* out) {
    JS_NewPlainObject(out);
    CScriptObject* object = out->pObj;
    json_object_object_foreach(json, name, member) {
        SValue value;
        JS_JsonToValue(member, &value);
        value.flags = PROPERTY_ALL;
        JS_DefineOwnProperty(object, name, &value, false);
    }
}

void JS_JSON_parse(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    SValue text = SValue::Unset();
    // With no argument a default SValue is converted. An exception from the conversion is left
    // pending.
    const int status = F_JS_ToString(&text, argc > 0 ? args[0] : SValue());
    if (status == JS_EXCEPTION) return;
    if (status != JS_DONE) {
        JS_ThrowTypeError("Could not convert JSON.parse argument to string before parsing");
        return;
    }
    const char* source = JS_TextOf(text);
    const size_t length = strlen(source);
    // A text of INT_MAX bytes or more would not fit the int length passed to json-c, so it is
    // reported as a parse error.
    json_tokener* tokener = length < static_cast<size_t>(INT_MAX) ? json_tokener_new() : nullptr;
    if (!tokener) {
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
        return;
    }
    // The terminator goes in too: it ends a number at the end of the text.
    JsonPtr parsed(json_tokener_parse_ex(tokener, source, static_cast<int>(length) + 1));
    // The parse end and the error are read before the tokener is freed.
    const size_t end = json_tokener_get_parse_end(tokener);
    const json_tokener_error error = json_tokener_get_error(tokener);
    json_tokener_free(tokener);
    // White space after the value is no error.
    if (end < length && !OnlyWhiteSpace(source + end)) {
        char message[128];
        snprintf(message, sizeof message, "JSON.parse - unexpected non-whitespace character at pos %d of input",
                 static_cast<int>(end));
        JS_ThrowSyntaxError(message);
        return;
    }
    if (error != json_tokener_success) {
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
        return;
    }
    JS_JsonToValue(parsed.get(), &result);
}

void JS_JSON_stringify(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // A pending exception after encoding leaves result untouched.
    JsonPtr json(Json_FromValue(argc > 0 ? args[0] : SValue()));
    if (g_JSException.pending) return;
    result.SetString(json_object_to_json_string(json.get()));
}
