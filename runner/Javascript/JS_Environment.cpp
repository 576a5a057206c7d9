// The standard objects of the object runtime and the global functions.
#include "Javascript/JS_Environment.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Background/Background_Main.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Global.h"
#include "Code/Code_ScriptObject.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Shader.h"
#include "Javascript/JS_Array.h"
#include "Javascript/JS_ArrayMethods.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Date.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Function.h"
#include "Javascript/JS_Json.h"
#include "Javascript/JS_NumberMath.h"
#include "Javascript/JS_Object.h"
#include "Javascript/JS_ObjectFunctions.h"
#include "Javascript/JS_RegExp.h"
#include "Javascript/JS_String.h"
#include "Object/Object_Main.h"
#include "Path/Path_Main.h"
#include "Room/Room_Main.h"
#include "Script/Script_Main.h"
#include "Sound/Audio_Main.h"
#include "Sound/Sound_Main.h"
#include "Sprite/Sprite_Main.h"
#include "TimeLine/TimeLine_Main.h"
#include "Variable/Variable_Main.h"

// Builds the standard objects of the script runtime on the global instance and holds the global
// functions. Each JS_Init* step makes a prototype, fills it from a static method table through
// AddMethod, and binds a constructor on the global object through AddConstructor. The steps depend
// on their order: Function comes first, JS_InitObject later links Function.prototype to the new
// Object.prototype, and NewPrototype reads g_JSObjectPrototype, so it serves only after
// JS_InitObject. g_JSVnObject is the vn object: it carries every builtin function, the constants
// and the global built-in variable accessors, and sits after the global object in the scope chain.
CScriptObject* g_JSVnObject = nullptr;

namespace {

// The built-in variables that live on the global object (through the vn object).
const char* const kGlobalBuiltinVariables[] = {
    "application_surface", "argument", "argument0", "argument1", "argument10", "argument11", "argument12",
    "argument13", "argument14", "argument15", "argument2", "argument3", "argument4", "argument5", "argument6",
    "argument7", "argument8", "argument9", "argument_count", "argument_relative", "async_load", "background_alpha",
    "background_blend", "background_color", "background_colour", "background_foreground", "background_height",
    "background_hspeed", "background_htiled", "background_index", "background_showcolor", "background_showcolour",
    "background_visible", "background_vspeed", "background_vtiled", "background_width", "background_x",
    "background_xscale", "background_y", "background_yscale", "browser_height", "browser_width", "caption_health",
    "caption_lives", "caption_score", "current_day", "current_hour", "current_minute", "current_month",
    "current_second", "current_time", "current_weekday", "current_year", "cursor_sprite", "debug_mode", "delta_time",
    "display_aa", "error_last", "error_occurred", "event_action", "event_number", "event_object", "event_type", "fps",
    "fps_real", "game_display_name", "game_id", "game_project_name", "game_save_id", "vornic_version", "health",
    "instance_count", "instance_id", "keyboard_key", "keyboard_lastchar", "keyboard_lastkey", "keyboard_string",
    "lives", "mouse_button", "mouse_lastbutton", "mouse_x", "mouse_y", "os_browser", "os_device", "os_type",
    "os_version", "pointer_invalid", "pointer_null", "program_directory", "room", "room_caption", "room_first",
    "room_height", "room_last", "room_persistent", "room_speed", "room_width", "score", "secure_mode", "show_health",
    "show_lives", "show_score", "temp_directory", "transition_color", "transition_kind", "transition_steps",
    "undefined", "view_angle", "view_current", "view_enabled", "view_hborder", "view_hport", "view_hspeed",
    "view_hview", "view_object", "view_surface_id", "view_camera", "view_vborder", "view_visible", "view_vspeed",
    "view_wport", "view_wview", "view_xport", "view_xview", "view_yport", "view_yview",
};

// One row of a method table: the property name, the native routine, and the number stored as the
// new function's length.
struct SMethod {
    const char* name;
    TScriptRoutine routine;
    double length;
};

// g_pGlobal taken as the script object the whole environment is bound on; every global binding in
// this file goes through it.
CScriptObject* Global() { return reinterpret_cast<CScriptObject*>(g_pGlobal); }

// Wraps the routine in a new function object with the given length and stores it on holder under
// name, passing the property flags through unchanged; returns the function so callers can hang
// static methods on it.
CScriptFunction* AddMethod(CScriptObject* holder, const char* name, TScriptRoutine routine, double length,
                           uint32_t flags) {
    CScriptFunction* function = JS_NewFunction(routine, length);
    holder->AddObjectProperty(name, function, flags);
    return function;
}

// Adds the table's rows in order, each with the same flags.
void AddMethods(CScriptObject* holder, const SMethod* methods, size_t count, uint32_t flags) {
    for (size_t i = 0; i < count; ++i) AddMethod(holder, methods[i].name, methods[i].routine, methods[i].length, flags);
}

// A constructor: call routine, construct routine, "length"; slot 0 the prototype,
// the prototype's "constructor" the constructor; bound on the global object.
CScriptFunction* AddConstructor(const char* name, TScriptRoutine call, TScriptRoutine construct, double length,
                                CScriptObject* prototype, uint32_t slotFlags, uint32_t constructorFlags) {
    // The call routine runs for a plain call and the construct routine for new; Function, Array
    // and RegExp pass one routine for both.
    CScriptFunction* function = JS_NewFunction(call, length);
    function->construct = construct;
    // The prototype goes into the function's slot 0 with slotFlags, and the back link on the
    // prototype uses constructorFlags, so the two can differ per constructor.
    JS_StoreObject(function, JS_Slot(function, 0), prototype, slotFlags);
    prototype->AddObjectProperty("constructor", function, constructorFlags);
    // The global binding always gets flags 0, whatever the caller passes.
    Global()->AddObjectProperty(name, function, 0);
    return function;
}

// A plain object whose prototype is g_JSObjectPrototype, so it is only meaningful once
// JS_InitObject has run; Math and JSON use it as namespace objects too.
CScriptObject* NewPrototype(const char* className) { return JS_NewPlainObjectWith(g_JSObjectPrototype, className); }

// Element count of a real array; it gives a wrong number if passed a pointer.
#define COUNT(a) (sizeof(a) / sizeof((a)[0]))

// Function.prototype is made first with a null prototype, since Object.prototype does not exist
// yet; JS_InitObject links it afterwards. Calling it runs JS_FunctionPrototype_Call, and
// JS_Function_HasInstance answers instanceof checks.
void JS_InitFunction() {
    SValue made;
    made.InitNewFunctionObject();
    auto* prototype = static_cast<CScriptFunction*>(made.pObj);
    JS_SetupObject(prototype, nullptr, "[[Function]]");
    prototype->routine = JS_FunctionPrototype_Call;
    prototype->hasInstance = JS_Function_HasInstance;
    prototype->AddRealProperty("length", 0, 0);
    g_JSFunctionPrototype = prototype;
    static const SMethod kMethods[] = {
        {"toString", JS_Function_toString, 0}, {"apply", JS_Function_apply, 1},
        {"call", JS_Function_call, 1},         {"bind", JS_Function_bind, 1},
    };
    AddMethods(prototype, kMethods, COUNT(kMethods), 6);
    // The Function constructor uses one routine for both call and new; its back link on the
    // prototype gets flags 0.
    AddConstructor("Function", JS_Function_Construct, JS_Function_Construct, 0, prototype, 6, 0);
}

// Binds undefined, NaN, Infinity and the global functions, then turns the global instance into a
// script object with the default property hooks and builds the vn object.
void JS_InitGlobal() {
    CScriptObject* global = Global();
    SValue undefined;
    global->AddValueProperty("undefined", undefined, 0);
    global->AddRealProperty("NaN", NAN, 0);
    global->AddRealProperty("Infinity", INFINITY, 0);
    static const SMethod kFunctions[] = {
        {"isNaN", JS_Global_isNaN, 0},
        {"isFinite", JS_Global_isFinite, 0},
        {"parseInt", JS_Global_parseInt, 0},
        {"parseFloat", JS_Global_parseFloat, 0},
        {"decodeURI", JS_Unimplemented, 0},
        {"decodeURIComponent", JS_Unimplemented, 0},
        {"encodeURI", JS_Unimplemented, 0},
        {"encodeURIComponent", JS_Unimplemented, 0},
    };
    AddMethods(global, kFunctions, COUNT(kFunctions), 6);
    // Object.prototype does not exist yet: the global object's prototype is null.
    global->objectFlags |= OBJECT_EXTENSIBLE;
    global->className = "Object";
    global->getOwnProperty = JS_DefaultGetOwnProperty;
    global->deleteProperty = JS_DefaultDelete;
    global->defineOwnProperty = JS_DefaultDefineOwnProperty;
    // Takes g_JSObjectPrototype as it stands at this point; JS_InitObject runs later and does not
    // revisit the global object, and the vn object below is made the same way.
    global->prototype = g_JSObjectPrototype;

    CScriptObject* vn = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    g_JSVnObject = vn;
    // Every builtin function from Function_GetInfo becomes a method of vn, with its argument count
    // stored as the length.
    for (int32_t i = 0; i < g_FunctionCount; ++i) {
        const char* name = nullptr;  // the whole name, also where the entry holds it cut
        BuiltinRoutine routine = nullptr;
        int argumentCount = 0;
        Function_GetInfo(i, &name, &routine, &argumentCount);
        AddMethod(vn, name, routine, argumentCount, 1);
    }
    for (int i = 0; i < Code_Constant_Count(); ++i) {
        const char* name = Code_Constant_GetName(i);
        const SValue* value = Code_Constant_GetValue(i);
        // Entries without a name or value are skipped, as is the constant named "global", whose
        // name is bound at the end to the global object itself.
        if (!name || !value || strcmp(name, "global") == 0) continue;
        vn->AddValueProperty(name, *value, 1);
    }
    for (int32_t i = 0; i < Variable_BuiltIn_Count(); ++i) {
        const SBuiltinVariable* variable = Variable_BuiltIn_Entry(i);
        // Only names listed in kGlobalBuiltinVariables get an accessor on vn; each accessor wraps
        // the entry's getter and setter.
        if (!variable || !variable->name || !JS_IsGlobalBuiltinVariable(variable->name)) continue;
        vn->AddObjectProperty(variable->name, JS_NewNativeAccessor(variable->getter, variable->setter), 1);
    }
    global->AddObjectProperty("vn", vn, 1);
    global->AddObjectProperty("global", global, 1);
    // A lookup that misses on the global object continues on vn, and vn ends the chain.
    global->scopeNext = vn;
    vn->scopeNext = nullptr;
}

// Object.prototype has a null prototype, ending every chain; Function.prototype, made earlier, is
// linked to it here.
void JS_InitObject() {
    CScriptObject* prototype = JS_NewPlainObjectWith(nullptr, "[[Object]]");
    g_JSObjectPrototype = prototype;
    g_JSFunctionPrototype->prototype = prototype;
    // Unlike the other constructors, Object gives the prototype's constructor back link flags 6.
    CScriptFunction* constructor = AddConstructor("Object", JS_Object_Call, JS_Object_Construct, 1, prototype, 6, 6);
    static const SMethod kMethods[] = {
        {"toString", JS_Object_toString, 0},           {"toLocaleString", JS_Object_toLocaleString, 0},
        {"valueOf", JS_Object_valueOf, 0},             {"hasOwnProperty", JS_Object_hasOwnProperty, 0},
        {"isPrototypeOf", JS_Object_isPrototypeOf, 0}, {"propertyIsEnumerable", JS_Object_propertyIsEnumerable, 0},
    };
    AddMethods(prototype, kMethods, COUNT(kMethods), 6);
    static const SMethod kStatics[] = {
        {"getPrototypeOf", JS_Object_getPrototypeOf, 1},
        {"getOwnPropertyDescriptor", JS_Object_getOwnPropertyDescriptor, 2},
        {"getOwnPropertyNames", JS_Object_getOwnPropertyNames, 1},
        {"create", JS_Object_create, 2},
        {"defineProperty", JS_Object_defineProperty, 3},
        {"defineProperties", JS_Object_defineProperties, 2},
        {"seal", JS_Object_seal, 1},
        {"freeze", JS_Object_freeze, 1},
        {"preventExtensions", JS_Object_preventExtensions, 1},
        {"isSealed", JS_Object_isSealed, 1},
        {"isFrozen", JS_Object_isFrozen, 1},
        {"isExtensible", JS_Object_isExtensible, 1},
        {"keys", JS_Object_keys, 1},
    };
    // The static methods live on the Object constructor itself, not on the prototype.
    AddMethods(constructor, kStatics, COUNT(kStatics), 6);
}

void JS_InitArray() {
    CScriptObject* prototype = NewPrototype("[[Array]]");
    g_JSArrayPrototype = prototype;
    // Array and isArray bind with flags 0, while the prototype methods below get flags 6.
    CScriptFunction* constructor = AddConstructor("Array", JS_Array_Construct, JS_Array_Construct, 0, prototype, 0, 0);
    AddMethod(constructor, "isArray", JS_Array_isArray, 0, 0);
    static const SMethod kMethods[] = {
        {"toString", JS_Array_toString, 0}, {"toLocaleString", JS_Array_toLocaleString, 0},
        {"concat", JS_Array_concat, 1},     {"join", JS_Array_join, 0},
        {"pop", JS_Array_pop, 0},           {"push", JS_Array_push, 1},
        {"reverse", JS_Array_reverse, 0},   {"shift", JS_Array_shift, 0},
        {"slice", JS_Array_slice, 2},       {"sort", JS_Array_sort, 1},
        {"splice", JS_Array_splice, 2},     {"unshift", JS_Array_unshift, 1},
        {"indexOf", JS_Array_indexOf, 1},   {"lastIndexOf", JS_Array_lastIndexOf, 1},
        {"every", JS_Array_every, 1},       {"some", JS_Array_some, 1},
        {"forEach", JS_Array_forEach, 1},   {"map", JS_Array_map, 1},
        {"filter", JS_Array_filter, 1},     {"reduce", JS_Array_reduce, 1},
        {"reduceRight", JS_Array_reduceRight, 1},
    };
    AddMethods(prototype, kMethods, COUNT(kMethods), 6);
}

void JS_InitString() {
    CScriptObject* prototype = NewPrototype("[[String]]");
    g_JSStringPrototype = prototype;
    // String.prototype carries length 0 and an empty [[PrimitiveValue]], so it behaves as a
    // wrapper of the empty string; valueOf reuses the toString routine.
    prototype->AddRealProperty("length", 0, 0);
    prototype->AddStringProperty("[[PrimitiveValue]]", "", 0);
    CScriptFunction* constructor = AddConstructor("String", JS_String_Call, JS_String_Construct, 1, prototype, 0, 0);
    AddMethod(constructor, "fromCharCode", JS_String_fromCharCode, 1, 0);
    static const SMethod kMethods[] = {
        {"toString", JS_String_toString, 0},         {"valueOf", JS_String_toString, 0},
        {"charAt", JS_String_charAt, 1},             {"charCodeAt", JS_String_charCodeAt, 1},
        {"concat", JS_String_concat, 1},             {"indexOf", JS_String_indexOf, 1},
        {"lastIndexOf", JS_String_lastIndexOf, 1},   {"localeCompare", JS_String_localeCompare, 1},
        {"match", JS_String_match, 1},               {"replace", JS_String_replace, 2},
        {"search", JS_String_search, 1},             {"slice", JS_String_slice, 2},
        {"split", JS_String_split, 2},               {"substring", JS_String_substring, 2},
        {"toLowerCase", JS_String_toLowerCase, 0},   {"toLocaleLowerCase", JS_Unimplemented, 0},
        {"toUpperCase", JS_String_toUpperCase, 0},   {"toLocaleUpperCase", JS_Unimplemented, 0},
        {"trim", JS_String_trim, 0},
    };
    AddMethods(prototype, kMethods, COUNT(kMethods), 6);
}

void JS_InitMath() {
    // Math is a plain namespace object, not a constructor; NewPrototype is used only to give it an
    // Object.prototype parent and the class name Math.
    CScriptObject* math = NewPrototype("Math");
    static const struct {
        const char* name;
        double value;
    } kConstants[] = {
        {"E", 2.718281828459045},      {"LN10", 2.302585092994046},   {"LN2", 0.6931471805599453},
        {"LOG2E", 1.4426950408889634}, {"LOG10E", 0.4342944819032518}, {"PI", 3.141592653589793},
        {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951},
    };
    for (const auto& c : kConstants) math->AddRealProperty(c.name, c.value, 0);
    static const SMethod kFunctions[] = {
        {"abs", JS_Math_abs, 0},     {"acos", JS_Math_acos, 0},   {"asin", JS_Math_asin, 0},
        {"atan", JS_Math_atan, 0},   {"atan2", JS_Math_atan2, 0}, {"ceil", JS_Math_ceil, 0},
        {"cos", JS_Math_cos, 0},     {"exp", JS_Math_exp, 0},     {"floor", JS_Math_floor, 0},
        {"log", JS_Math_log, 0},     {"max", JS_Math_max, 0},     {"min", JS_Math_min, 0},
        {"pow", JS_Math_pow, 0},     {"random", JS_Math_random, 0}, {"round", JS_Math_round, 0},
        {"sin", JS_Math_sin, 0},     {"sqrt", JS_Math_sqrt, 0},   {"tan", JS_Math_tan, 0},
    };
    // Every Math function gets length 0 and flags 0, unlike the prototype methods elsewhere, which
    // get flags 6.
    AddMethods(math, kFunctions, COUNT(kFunctions), 0);
    Global()->AddObjectProperty("Math", math, 0);
}

void JS_InitBoolean() {
    CScriptObject* prototype = NewPrototype("Boolean");
    g_JSBooleanPrototype = prototype;
    // The prototype acts as a wrapper of false.
    prototype->AddBoolProperty("[[PrimitiveValue]]", false, 0);
    AddMethod(prototype, "toString", JS_Boolean_toString, 0, 0);
    AddMethod(prototype, "valueOf", JS_Boolean_valueOf, 0, 0);
    AddConstructor("Boolean", JS_Boolean_Call, JS_Boolean_Construct, 0, prototype, 6, 0);
}

void JS_InitErrors() {
    static const struct {
        const char* name;
        TScriptRoutine routine;
        CScriptObject** place;
    } kKinds[] = {
        {"Error", JS_Error_Construct, &g_JSErrorPrototype},
        {"EvalError", JS_EvalError_Construct, &g_JSEvalErrorPrototype},
        {"RangeError", JS_RangeError_Construct, &g_JSRangeErrorPrototype},
        {"ReferenceError", JS_ReferenceError_Construct, &g_JSReferenceErrorPrototype},
        {"SyntaxError", JS_SyntaxError_Construct, &g_JSSyntaxErrorPrototype},
        {"TypeError", JS_TypeError_Construct, &g_JSTypeErrorPrototype},
        {"URIError", JS_URIError_Construct, &g_JSURIErrorPrototype},
    };
    for (const auto& kind : kKinds) {
        // Error's prototype inherits from Object.prototype and every other kind from
        // Error.prototype; later rows read g_JSErrorPrototype as it stands at that moment, so
        // Error is listed first.
        CScriptObject* parent = kind.place == &g_JSErrorPrototype ? g_JSObjectPrototype : g_JSErrorPrototype;
        CScriptObject* constructor = JS_Error_MakePrototype(kind.name, kind.routine, kind.place, parent);
        Global()->AddObjectProperty(kind.name, constructor, 0);
    }
}

void JS_InitNumber() {
    CScriptObject* prototype = NewPrototype("Number");
    g_JSNumberPrototype = prototype;
    prototype->AddRealProperty("[[PrimitiveValue]]", 0, 0);
    static const SMethod kMethods[] = {
        {"toString", JS_Number_toString, 0}, {"toLocaleString", JS_Number_toLocaleString, 0},
        {"valueOf", JS_Number_valueOf, 0},   {"toFixed", JS_Number_toFixed, 1},
        {"toExponential", JS_Number_toExponential, 1}, {"toPrecision", JS_Number_toPrecision, 1},
    };
    AddMethods(prototype, kMethods, COUNT(kMethods), 6);
    CScriptFunction* constructor = AddConstructor("Number", JS_Number_Call, JS_Number_Construct, 0, prototype, 6, 0);
    // Sets the Number constructor's own prototype link to Object.prototype; the other constructors
    // keep the link JS_NewFunction gave them.
    constructor->prototype = g_JSObjectPrototype;
    // MAX_VALUE is the largest finite double and MIN_VALUE the smallest positive subnormal one.
    constructor->AddRealProperty("MAX_VALUE", 1.7976931348623157e308, 0);
    constructor->AddRealProperty("MIN_VALUE", 5e-324, 0);
    constructor->AddRealProperty("NaN", NAN, 0);
    constructor->AddRealProperty("NEGATIVE_INFINITY", -INFINITY, 0);
    constructor->AddRealProperty("POSITIVE_INFINITY", INFINITY, 0);
}

void JS_InitDate() {
    // Set before anything else, so the Date routines can give this value as their NaN.
    g_JSDateNaN = NAN;
    CScriptObject* prototype = NewPrototype("Date");
    g_JSDatePrototype = prototype;
    static const char* const kMethods[] = {
        "toString",           "toDateString",       "toTimeString",     "toLocaleString",  "toLocaleDateString",
        "toLocaleTimeString", "valueOf",            "getTime",          "getFullYear",     "getUTCFullYear",
        "getMonth",           "getUTCMonth",        "getDate",          "getUTCDate",      "getDay",
        "getUTCDay",          "getHours",           "getUTCHours",      "getMinutes",      "getUTCMinutes",
        "getSeconds",         "getUTCSeconds",      "getMilliseconds",  "getUTCMilliseconds", "getTimezoneOffset",
        "setTime",            "setMilliseconds",    "setUTCMilliseconds", "setSeconds",    "setUTCSeconds",
        "setMinutes",         "setUTCMinutes",      "setHours",         "setUTCHours",     "setDate",
        "setUTCDate",         "setMonth",           "setUTCMonth",      "setFullYear",     "setUTCFullYear",
        "toUTCString",        "toISOString",        "toJSON",
    };
    // Every listed method except toISOString is bound to JS_Unimplemented, so calling it throws a
    // ReferenceError; all of them get length 0.
    for (const char* name : kMethods)
        AddMethod(prototype, name, strcmp(name, "toISOString") == 0 ? JS_Date_toISOString : JS_Unimplemented, 0, 6);
    // Date and Date.UTC both take length 7 (year through milliseconds), while parse and now get 0.
    CScriptFunction* constructor = AddConstructor("Date", JS_Date_Call, JS_Date_Construct, 7, prototype, 6, 0);
    AddMethod(constructor, "now", JS_Date_now, 0, 0);
    AddMethod(constructor, "UTC", JS_Date_UTC, 7, 0);
    AddMethod(constructor, "parse", JS_Date_parse, 0, 0);
}

void JS_InitRegExp() {
    CScriptObject* prototype = NewPrototype("RegExp");
    g_JSRegExpPrototype = prototype;
    static const SMethod kMethods[] = {
        {"toString", JS_RegExp_toString, 0}, {"exec", JS_RegExp_exec, 1}, {"test", JS_RegExp_test, 1}};
    AddMethods(prototype, kMethods, COUNT(kMethods), 6);
    // RegExp uses one routine for both call and new, with length 2.
    AddConstructor("RegExp", JS_RegExp_Construct, JS_RegExp_Construct, 2, prototype, 6, 0);
}

void JS_InitJSON() {
    // JSON is a namespace object with only parse and stringify, bound on the global object with
    // flags 0.
    CScriptObject* json = NewPrototype("JSON");
    AddMethod(json, "parse", JS_JSON_parse, 0, 6);
    AddMethod(json, "stringify", JS_JSON_stringify, 0, 6);
    Global()->AddObjectProperty("JSON", json, 0);
}

// Characters skipped before a number by parseInt and parseFloat.
const char* SkipBlanks(const char* p) {
    while (*p == 9 || *p == 10 || *p == 12 || *p == 13 || *p == 32) ++p;
    // p points at the first character not in the set, or at the terminator when the string is all
    // blanks.
    return p;
}

// Digit value regardless of case: '7' gives 7, 'f' gives 15, 'Z' gives 35; anything else, the
// terminator included, gives 99, which is at least any allowed radix, so digit loops stop there.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

}  // namespace

// Linear strcmp scan of the table; a null name is never a member.
bool JS_IsGlobalBuiltinVariable(const char* name) {
    if (!name) return false;
    for (const char* candidate : kGlobalBuiltinVariables)
        if (strcmp(candidate, name) == 0) return true;
    return false;
}

// Does nothing when there is no global instance, since every binding needs it.
void JS_InitEnvironment() {
    if (!g_pGlobal) return;
    JS_InitFunction();
    JS_InitGlobal();
    JS_InitObject();
    JS_InitArray();
    JS_InitString();
    JS_InitMath();
    JS_InitBoolean();
    JS_InitErrors();
    JS_InitNumber();
    JS_InitDate();
    JS_InitRegExp();
    JS_InitJSON();
}

// Only nulls the prototype pointers and the vn pointer; the properties already bound on the global
// instance are left as they are.
void JS_FreeEnvironment() {
    g_JSObjectPrototype = g_JSFunctionPrototype = g_JSArrayPrototype = nullptr;
    g_JSStringPrototype = g_JSBooleanPrototype = g_JSNumberPrototype = nullptr;
    g_JSErrorPrototype = g_JSEvalErrorPrototype = g_JSRangeErrorPrototype = g_JSReferenceErrorPrototype = nullptr;
    g_JSSyntaxErrorPrototype = g_JSTypeErrorPrototype = g_JSURIErrorPrototype = nullptr;
    g_JSRegExpPrototype = nullptr;
    g_JSVnObject = nullptr;
}

// Maps each asset name to its index on a new "resource" object: objects, sprites, sounds, audio
// assets, backgrounds, paths, fonts, timelines, scripts, rooms and shaders, in that order, all
// with flags 1.
void JS_InitResourceObject() {
    if (!g_pGlobal) return;
    CScriptObject* resource = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    // Entries without a name are skipped, so an index is only reachable through a real name.
    auto add = [&](const char* name, int32_t index) {
        if (name) resource->AddRealProperty(name, index, 1);
    };
    for (int32_t i = 0; i < Object_Count(); ++i)
        if (Object_Exists(i)) add(Object_GetName(i), i);
    for (int i = 0; i < Sprite_Number(); ++i)
        if (Sprite_Exists(i)) add(Sprite_GetName(i), i);
    for (int32_t i = 0; i < Sound_Number(); ++i)
        if (Sound_Exists(i)) add(Sound_GetName(i), i);
    // Audio assets have no existence check; only a null name skips one.
    for (int32_t i = 0; i < Audio_GetAssetCount(); ++i) add(Audio_GetAssetName(i), i);
    for (int i = 0; i < Background_Number(); ++i)
        if (Background_Exists(i)) add(Background_GetName(i), i);
    for (int i = 0; i < Path_Number(); ++i)
        if (Path_Exists(i)) add(Path_GetName(i), i);
    for (int i = 0; i < Font_Number(); ++i)
        if (Font_Exists(i)) add(Font_GetName(i), i);
    for (int32_t i = 0; i < TimeLine_Number(); ++i)
        if (TimeLine_Exists(i)) add(TimeLine_GetName(i), i);
    for (int32_t i = 0; i < Script_Number(); ++i)
        if (Script_Exists(i)) add(Script_GetName(i), i);
    for (int32_t i = 0; i < Room_Number(); ++i)
        if (Room_Exists(i)) add(Room_GetName(i), i);
    for (int i = 0; i < Shader_Count(); ++i)
        if (Shader_Exists(i)) add(Shader_Get(i) ? Shader_Get(i)->name : nullptr, i);
    reinterpret_cast<CScriptObject*>(g_pGlobal)->AddObjectProperty("resource", resource, 1);
}

// ---- global functions ------------------------------------------------------------------------------

void JS_Global_isNaN(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    SValue number = SValue::Unset();
    // A failed conversion, or one that does not end in a real, makes the answer false rather than
    // passing the failure on; a missing argument is converted from a default value.
    const bool ok = F_JS_ToNumber(&number, argc > 0 ? args[0] : SValue()) == JS_DONE && number.Kind() == VALUE_REAL;
    result.SetBool(ok && std::isnan(number.real));
}

void JS_Global_isFinite(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    SValue number = SValue::Unset();
    // NaN and both infinities give false, as does a failed conversion.
    const bool ok = F_JS_ToNumber(&number, argc > 0 ? args[0] : SValue()) == JS_DONE && number.Kind() == VALUE_REAL;
    result.SetBool(ok && std::isfinite(number.real));
}

void JS_Global_parseInt(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // With no argument the result is NaN without any conversion.
    if (argc < 1) {
        result.SetReal(NAN);
        return;
    }
    SValue text = SValue::Unset();
    const int status = F_JS_ToString(&text, args[0]);
    // An exception from the conversion is passed on with result left unset; any other status that
    // is not done becomes a TypeError.
    if (status == JS_EXCEPTION) return;
    if (status != JS_DONE) {
        JS_ThrowTypeError("parseInt expects a string as the first argument");
        return;
    }
    const char* p = SkipBlanks(JS_TextOf(text));
    int sign = 1;
    if (*p == '-') {
        sign = -1;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    int radix = 10;
    bool detect = true;
    if (argc > 1) {
        SValue r = SValue::Unset();
        // A failed conversion or a radix of 0 keeps base 10 with prefix detection; an explicit
        // radix outside 2 to 36 gives NaN, so 1 or 37 both do.
        if (F_JS_ToInt32(&r, args[1]) == JS_DONE && r.Kind() == VALUE_REAL && r.real != 0.0) {
            if (r.real < 2 || r.real > 36) {
                result.SetReal(NAN);
                return;
            }
            radix = static_cast<int>(r.real);
            detect = false;
        }
    }
    // The 0x prefix is taken when detecting or when the radix is 16: "0x1A" gives 26. With radix
    // 8, "0x10" reads "0", stops at 'x', and gives 0.
    if ((detect || radix == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        radix = 16;
    }
    // The first character must be a digit in the radix: "abc" in base 10 gives NaN, and so does an
    // empty or all-blank string, since the terminator has value 99.
    if (DigitValue(*p) >= radix) {
        result.SetReal(NAN);
        return;
    }
    uint32_t value = 0;  // wraps modulo 2^32 like a signed 32-bit accumulator
    // Reads digits until the first one out of range: "ff" in base 16 gives 0*16+15 = 15, then
    // 15*16+15 = 255; "12px" stops at 'p' and gives 12.
    for (; DigitValue(*p) < radix; ++p) value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(DigitValue(*p));
    // The accumulator is read as signed before the sign is applied, so "4294967295" gives -1 and
    // "-4294967295" gives 1.
    result.SetReal(sign * static_cast<double>(static_cast<int32_t>(value)));
}

void JS_Global_parseFloat(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // With no argument the result is NaN; otherwise the conversion failures are handled as in
    // parseInt.
    if (argc < 1) {
        result.SetReal(NAN);
        return;
    }
    SValue text = SValue::Unset();
    const int status = F_JS_ToString(&text, args[0]);
    if (status == JS_EXCEPTION) return;
    if (status != JS_DONE) {
        JS_ThrowTypeError("parseFloat expects a string as the first argument");
        return;
    }
    const char* p = SkipBlanks(JS_TextOf(text));
    char* end = nullptr;
    errno = 0;
    // strtod reads the longest prefix it accepts and sets end just after it, so "3.5px" gives 3.5.
    const double d = strtod(p, &end);
    // No number read at all gives NaN, and so does overflow to infinity, such as "1e999"; an
    // underflow reported as ERANGE keeps strtod's finite result.
    if (end == p || (errno == ERANGE && std::isinf(d))) {
        result.SetReal(NAN);
        return;
    }
    result.SetReal(d);
}

// Bound to standard methods with no implementation; it throws a ReferenceError and leaves result
// untouched.
void JS_Unimplemented(SValue&, CInstance*, CInstance*, int, SValue*) { JS_ThrowReferenceError("unimplemented function"); }
