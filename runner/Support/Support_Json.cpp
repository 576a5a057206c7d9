/*
 * Converts runner values and ds_map trees to json-c objects and back, and writes JSON text in the
 * runner's own spacing. Encoding starts at FromValueAt or FromMapAt, which follow a nested ds_map
 * or ds_list through mark bits on the holder's kind and stop at kJsonMaxDepth. Decoding goes from
 * Parse to FillMap and FillList, with NestedValue giving each decoded container its own pool slot
 * and a marked value in its holder. The public entry points take "DsMutex" around any work that
 * touches the pools, and Json_FromValueAt is for callers that already hold it.
 */
#include "Support/Support_Json.h"

#include <json-c/json.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Code/Code_Array.h"
#include "Javascript/JS_Json.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsList.h"
#include "Support/Support_DsMap.h"

void JsonRelease::operator()(json_object* object) const { json_object_put(object); }

namespace {

// A marked holder keeps the pool id as a number (NestedValue writes it into real). Stripping the
// mark bits first lets ToInt32 read it as a plain value.
int32_t MarkedIndex(const SValue& value) {
    SValue plain = value;
    plain.kind &= VALUE_KIND_MASK;
    return plain.ToInt32();
}

json_object* FromMapAt(const CDsMap& map, int depth);

json_object* FromValueAt(const SValue& value, int depth) {
    // Too deep returns null, which json-c stores and writes as a JSON null. This ends the walk
    // through a map that contains itself.
    if (depth > kJsonMaxDepth) return nullptr;
    // The mark bits are tested on kind directly, before the switch on Kind(). A marked id whose
    // map or list is no longer in the pool becomes null.
    if (value.kind & VALUE_MARK_NESTED_MAP) {
        const CDsMap* map = DsMap_Get(MarkedIndex(value));
        return map ? FromMapAt(*map, depth + 1) : nullptr;
    }
    if (value.kind & VALUE_MARK_NESTED_LIST) {
        const CDsList* list = DsList_Find(MarkedIndex(value));
        if (!list) return nullptr;
        json_object* array = json_object_new_array();
        for (int32_t i = 0; i < list->Size(); ++i)
            json_object_array_add(array, FromValueAt(*list->GetItem(i), depth + 1));
        return array;
    }
    // Each case builds a fresh json-c object that the caller or its container owns.
    switch (value.Kind()) {
    case VALUE_REAL:
        return json_object_new_double(value.real);
    case VALUE_STRING: {
        const char* text = value.pString && value.pString->text ? value.pString->text : "";
        return json_object_new_string(text);
    }
    // The rows are flattened in order: rows of 2 and 3 items give one JSON array of 5.
    case VALUE_ARRAY: {
        json_object* array = json_object_new_array();
        if (const SRefArray* source = value.pArray) {
            for (int32_t row = 0; row < source->rowCount; ++row)
                for (int32_t i = 0; i < source->rows[row].length; ++i)
                    json_object_array_add(array, FromValueAt(source->rows[row].items[i], depth + 1));
        }
        return array;
    }
    // A pointer has no JSON form, so its address is written as text.
    case VALUE_PTR: {
        char text[32];
        snprintf(text, sizeof text, "%p", value.ptr);
        return json_object_new_string(text);
    }
    case VALUE_INT32:
        return json_object_new_int(value.v32);
    case VALUE_INT64:
        // Whole: 4294967297 stays 4294967297.
        return json_object_new_int64(value.v64);
    case VALUE_BOOL:
        // The boolean is read from v64, so any nonzero value is true.
        return json_object_new_boolean(value.v64 != 0);
    case VALUE_OBJECT:
        // Script objects convert their own enumerable properties.
        return JS_ObjectToJson(value, depth);
    default:
        // Undefined, and kinds without a JSON form here, write as null.
        return nullptr;
    }
}

json_object* FromMapAt(const CDsMap& map, int depth) {
    json_object* object = json_object_new_object();
    // The key text becomes the member name. If two keys give the same text, json-c keeps the one
    // added last.
    for (const SDsMapEntry* entry : map.Entries()) {
        std::string name;
        if (entry->key.Kind() == VALUE_STRING) {
            if (entry->key.pString && entry->key.pString->text) name = entry->key.pString->text;
        } else {
            char* text = nullptr;
            int position = 0, capacity = 0;
            entry->key.AppendText(text, position, capacity);
            if (text) name.assign(text, static_cast<size_t>(position));
            VN_Free(text);
        }
        // The depth does not grow here because the map branch of FromValueAt already added 1 for
        // this map.
        json_object_object_add(object, name.c_str(), FromValueAt(entry->value, depth));
    }
    return object;
}

void AppendString(std::string& out, const char* text, size_t length) {
    out += '"';
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '/': out += "\\/"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c < 32) {
                char escape[8];
                snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

void AppendText(std::string& out, json_object* object) {
    char number[512];
    switch (json_object_get_type(object)) {
    case json_type_null:
        out += "null";
        return;
    case json_type_boolean:
        out += json_object_get_boolean(object) ? "true" : "false";
        return;
    case json_type_double:
        // %lf always gives six decimals: 1.5 prints as 1.500000. A huge real prints every integer
        // digit, which is why the buffer has 512 bytes.
        snprintf(number, sizeof number, "%lf", json_object_get_double(object));
        out += number;
        return;
    case json_type_int:
        // Integers are read as 64-bit, so a value above 2^31 is written whole.
        snprintf(number, sizeof number, "%" PRId64, json_object_get_int64(object));
        out += number;
        return;
    case json_type_string:
        AppendString(out, json_object_get_string(object), static_cast<size_t>(json_object_get_string_len(object)));
        return;
    case json_type_object: {
        out += '{';
        bool first = true;
        // {"a":1,"b":true} comes out as { "a": 1, "b": true }, and an empty object as "{ }".
        json_object_object_foreach(object, name, member) {
            if (!first) out += ',';
            first = false;
            out += ' ';
            AppendString(out, name, strlen(name));
            out += ": ";
            AppendText(out, member);
        }
        out += " }";
        return;
    }
    case json_type_array: {
        out += '[';
        const size_t count = json_object_array_length(object);
        for (size_t i = 0; i < count; ++i) {
            // [1,2] comes out as "[ 1, 2 ]", and an empty array as "[ ]".
            out += i ? ", " : " ";
            AppendText(out, json_object_array_get_idx(object, i));
        }
        out += " ]";
        return;
    }
    }
}

void FillList(json_object* array, CDsList& list);
void FillMap(json_object* object, CDsMap& map);

// A decoded container is filled before it takes its pool slot, so inner
// containers get their ids before the ones holding them.
SValue NestedValue(json_object* member) {
    SValue marked;
    if (json_object_is_type(member, json_type_object)) {
        CDsMap* map = new CDsMap();
        FillMap(member, *map);
        const int32_t id = DsMap_NewSlot();
        DsMap_Store(id, map);
        marked.real = id;
        marked.kind = VALUE_MARK_NESTED_MAP;
    } else if (json_object_is_type(member, json_type_array)) {
        CDsList* list = new CDsList();
        FillList(member, *list);
        const int32_t id = DsList_NewSlot();
        DsList_Store(id, list);
        marked.real = id;
        marked.kind = VALUE_MARK_NESTED_LIST;
    } else {
        Json_ToValue(member, marked);
    }
    return marked;
}

void FillList(json_object* array, CDsList& list) {
    const size_t count = json_object_array_length(array);
    for (size_t i = 0; i < count; ++i) {
        json_object* element = json_object_array_get_idx(array, i);
        // json-c gives a null pointer for a JSON null element. It still takes a default SValue, so
        // the list indices match the array.
        list.Add(element ? NestedValue(element) : SValue());
    }
}

void FillMap(json_object* object, CDsMap& map) {
    json_object_object_foreach(object, name, member) {
        if (!member) continue;  // a null member is left out
        // Every name becomes a string key, even one that looks like a number.
        map.Add(SValue::String(name), NestedValue(member));
    }
}

// The first JSON value of the text; null when it is not JSON or is nested too
// deeply.
JsonPtr Parse(const char* text) {
    // The text must fit in an int because json_tokener_parse_ex takes its length that way.
    const size_t length = strlen(text);
    if (length > static_cast<size_t>(INT32_MAX)) return nullptr;
    // The tokener's depth limit makes deeper input fail to parse, matching the limit used when
    // encoding.
    json_tokener* tokener = json_tokener_new_ex(kJsonMaxDepth);
    if (!tokener) return nullptr;
    JsonPtr object(json_tokener_parse_ex(tokener, text, static_cast<int>(length)));
    // Only a fully parsed value counts. An unfinished one, such as "{", reports that it wants more
    // input and is refused.
    const bool complete = json_tokener_get_error(tokener) == json_tokener_success;
    json_tokener_free(tokener);
    if (!complete) return nullptr;
    return object;
}

// The text replaces the first %s as it is, with no escaping: Wrapped("{ \"default\" : %s }",
// "[1]") gives { "default" : [1] }.
std::string Wrapped(const char* format, const std::string& text) {
    std::string out;
    const char* split = strstr(format, "%s");
    out.assign(format, static_cast<size_t>(split - format));
    out += text;
    out += split + 2;
    return out;
}

}  // namespace

json_object* Json_FromValue(const SValue& value) {
    DsMutexLock lock;
    return FromValueAt(value, 0);
}

// This takes no lock, so the caller must hold "DsMutex".
json_object* Json_FromValueAt(const SValue& value, int depth) { return FromValueAt(value, depth); }

json_object* Json_FromMap(const CDsMap& map) {
    DsMutexLock lock;
    return FromMapAt(map, 0);
}

// Integers pass through double, so values above 2^53 round: 9007199254740993 becomes
// 9007199254740992.
void Json_ToValue(json_object* object, SValue& result) {
    switch (json_object_get_type(object)) {
    case json_type_boolean:
        result.SetReal(json_object_get_boolean(object) ? 1.0 : 0.0);
        break;
    case json_type_double:
        result.SetReal(json_object_get_double(object));
        break;
    case json_type_int:
        result.SetReal(static_cast<double>(json_object_get_int64(object)));
        break;
    case json_type_string:
        result.SetString(json_object_get_string(object));
        break;
    case json_type_null:
        result.SetUndefined();
        break;
    default:
        break;
    }
}

std::string Json_ToText(json_object* object) {
    std::string out;
    AppendText(out, object);
    return out;
}

void Json_MapToText(int32_t mapId, std::string& text) {
    DsMutexLock lock;
    const CDsMap* map = DsMap_Get(mapId);
    if (!map) return;
    JsonPtr object(Json_FromMap(*map));
    text = Json_ToText(object.get());
}

int32_t Json_TextToMap(const char* text, int32_t mapId) {
    // A null text parses as empty, which fails and answers -1.
    JsonPtr object = Parse(text ? text : "");
    // Parsing happens before the lock is taken, so "DsMutex" is held only while the pools change.
    if (!object || !json_object_is_type(object.get(), json_type_object)) return -1;
    DsMutexLock lock;
    if (mapId >= 0) {
        CDsMap* map = DsMap_Get(mapId);
        // The entries are added to the existing map. An id with no live map answers -1 the same
        // way, with nothing changed.
        if (map) FillMap(object.get(), *map);
        return -1;
    }
    // The map is filled before it takes its slot, so its inner maps and lists get their ids first.
    CDsMap* map = new CDsMap();
    FillMap(object.get(), *map);
    const int32_t id = DsMap_NewSlot();
    DsMap_Store(id, map);
    return id;
}

// Traced cases: "[1,2]" is decoded as { "default" : [1,2] }, giving a list under "default".
// "hello" is decoded as { "default" : "hello" }. Blank text becomes the empty string under
// "default".
int32_t Json_Decode(const char* source) {
    static constexpr const char* kAsString = "{ \"default\" : \"%s\" }";
    std::string text = source;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

    const size_t first = text.find_first_not_of(" \t\n\r\f\v");
    const size_t last = text.find_last_not_of(" \t\n\r\f\v");
    const char opening = first == std::string::npos ? '\0' : text[first];
    const char closing = last == std::string::npos ? '\0' : text[last];
    // The check looks at the first and last characters that are not whitespace. "{bad" does not
    // end in "}", so it is wrapped as a string.
    if (opening == '[' && closing == ']')
        text = Wrapped("{ \"default\" : %s }", text);
    else if (!(opening == '{' && closing == '}'))
        text = Wrapped(kAsString, text);

    JsonPtr object = Parse(text.c_str());
    // The retry wraps the text as it now stands, with any wrapper added above. A double quote
    // inside the text makes the retry fail as well, which answers -1.
    if (!object) object = Parse(Wrapped(kAsString, text).c_str());
    if (!object || !json_object_is_type(object.get(), json_type_object)) return -1;

    DsMutexLock lock;
    CDsMap* map = new CDsMap();
    FillMap(object.get(), *map);
    const int32_t id = DsMap_NewSlot();
    DsMap_Store(id, map);
    return id;
}
