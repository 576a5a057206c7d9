// The native extension classes, the extension list and the method call bridge.
#include "Extension/Extension_Native.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/DebugConsole.h"
#include "Platform/Platform_IOS.h"

namespace {

// Built on first use with the one built-in class and never deleted, so the table lasts until
// program exit.
std::vector<SNativeClass>& ClassTable() {
    static std::vector<SNativeClass>* table = new std::vector<SNativeClass>{GoogleAnalyticsExt_Class()};
    return *table;
}

// One entry of the extension list: destroy comes from the same class whose create made state, so
// DestroyObjects can free the state without looking the class up again.
struct SExtensionObject {
    std::string className;
    void* state;
    void (*destroy)(void* state);  // of the class that made the state
};

// Set only by a set-up with a count of 1 or more; without it, Platform_CallExtension refuses every
// call, even when the list is empty.
bool s_haveList = false;
std::vector<SExtensionObject> s_objects;

void DestroyObjects() {
    for (SExtensionObject& object : s_objects)
        if (object.destroy && object.state) object.destroy(object.state);
    s_objects.clear();
}

// The object's class or one of its superclasses is named className.
bool IsKindOf(const std::string& objectClass, const char* className) {
    std::string current = objectClass;
    // The walk takes at most table size + 1 steps, so a superclass cycle still ends: with classes
    // A and B each naming the other as superclass, at most 3 names are tested.
    for (size_t depth = 0; !current.empty() && depth <= ClassTable().size(); ++depth) {
        // The name is tested before the lookup, so an object matches its own class name even when
        // that class is no longer in the table.
        if (current == className) return true;
        const SNativeClass* nativeClass = NativeClass_Find(current.c_str());
        if (!nativeClass) break;
        current = nativeClass->superclass;
    }
    return false;
}

// The method of the object's class (or of a superclass) with exactly this selector.
const SNativeMethod* MethodFor(const std::string& objectClass, const char* selector) {
    std::string current = objectClass;
    // The nearest class is searched first, so a subclass method hides a superclass method with the
    // same selector; a method with a null routine is passed over.
    for (size_t depth = 0; !current.empty() && depth <= ClassTable().size(); ++depth) {
        const SNativeClass* nativeClass = NativeClass_Find(current.c_str());
        if (!nativeClass) break;
        for (const SNativeMethod& method : nativeClass->methods)
            if (method.selector == selector && method.routine) return &method;
        current = nativeClass->superclass;
    }
    return nullptr;
}

bool IsTextEncoding(const std::string& type) { return type == "*" || type == "@"; }

// Number conversions of the bridge; out-of-range and NaN values saturate instead
// of being undefined.
int64_t ToInt64(double d) {
    // NaN gives 0 and values at or past either limit clamp to it: 1e30 gives INT64_MAX.
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775807.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}
int32_t ToInt32(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(d);
}
uint64_t ToUInt64(double d) {
    // NaN fails both tests and ToInt64 turns it into 0; a negative value such as -1 becomes
    // UINT64_MAX.
    if (d >= 18446744073709551615.0) return UINT64_MAX;
    if (d >= 0) return static_cast<uint64_t>(d);
    return static_cast<uint64_t>(ToInt64(d));  // negative values wrap
}

// Sets parameter k from the call's argument k; false for an encoding it cannot fill.
bool SetArgument(const std::string& type, const char* text, double real, UNativeValue& out) {
    // Zeroing all 8 bytes first means a narrower member, or an unknown encoding that returns
    // false, leaves no stale bits.
    out.ul = 0;
    if (type == "d") out.d = real;
    else if (type == "*" || type == "@") out.text = text ? text : "";
    else if (type == "i") out.i = ToInt32(real);
    else if (type == "I") out.u = static_cast<uint32_t>(ToInt64(real));
    else if (type == "f") out.f = static_cast<float>(real);
    else if (type == "l") out.l = ToInt64(real);
    else if (type == "L") out.ul = ToUInt64(real);
    else if (type == "s") out.s = static_cast<int16_t>(ToInt32(real));
    else if (type == "S") out.us = static_cast<uint16_t>(ToInt32(real));
    else if (type == "c") out.c = static_cast<int8_t>(ToInt32(real));
    else if (type == "C") out.uc = static_cast<uint8_t>(ToInt32(real));
    else return false;
    return true;
}

}  // namespace

void NativeClass_Register(SNativeClass nativeClass) {
    // Replacing in place keeps the class's position in the table; a new class is appended.
    for (SNativeClass& existing : ClassTable()) {
        if (existing.name == nativeClass.name) {
            existing = std::move(nativeClass);
            return;
        }
    }
    ClassTable().push_back(std::move(nativeClass));
}

const SNativeClass* NativeClass_Find(const char* name) {
    if (!name) return nullptr;
    for (const SNativeClass& nativeClass : ClassTable())
        if (nativeClass.name == name) return &nativeClass;
    return nullptr;
}

void NativeExtension_SetUp(const char* const* classNames, int count) {
    g_pDebugConsole->Output("Expecting %d extensions\n", count);
    // Only a real list replaces the objects; with a count below 1 or null names, the old list
    // stays and is sent onLaunch: and Init again below.
    if (count >= 1 && classNames) {
        DestroyObjects();
        s_haveList = true;
        for (int i = 0; i < count; ++i) {
            const char* name = classNames[i];
            if (!name || !*name) continue;
            const SNativeClass* nativeClass = NativeClass_Find(name);
            if (!nativeClass) {
                g_pDebugConsole->Output("Unable to create extension class %s\n", name);
                continue;
            }
            g_pDebugConsole->Output("Attempting to create extension class %s\n", name);
            // A class without create yields an entry with a null state that its methods still
            // receive.
            s_objects.push_back(SExtensionObject{name, nativeClass->create ? nativeClass->create() : nullptr,
                                                nativeClass->destroy});
        }
    }
    if (s_haveList) g_pDebugConsole->Output("Created %d classes \n", int(s_objects.size()));
    for (size_t i = 0; s_haveList && i < s_objects.size(); ++i) {
        if (const SNativeMethod* launch = MethodFor(s_objects[i].className, "onLaunch:")) {
            g_pDebugConsole->Output("Calling onLaunch for extension %d\n", int(i));
            UNativeValue options[1] = {};  // no launch options on this platform
            UNativeValue answer;
            // onLaunch: gets one zeroed value as its single parameter.
            launch->routine(s_objects[i].state, options, answer);
        }
        if (const SNativeMethod* init = MethodFor(s_objects[i].className, "Init")) {
            g_pDebugConsole->Output("Calling Init for extension %d \n", int(i));
            UNativeValue answer;
            // Init takes no parameters, so its routine receives a null argument pointer.
            init->routine(s_objects[i].state, nullptr, answer);
        }
    }
    g_pDebugConsole->Output("End SetupExtensions \n");
}

int NativeExtension_Send(const char* selector, const UNativeValue* args) {
    if (!selector) return 0;
    int answered = 0;
    // An object's routine may not change the list; index by position all the same.
    for (size_t i = 0; i < s_objects.size(); ++i) {
        const SNativeMethod* method = MethodFor(s_objects[i].className, selector);
        if (!method) continue;
        // Sixteen zeroed values stand in when the caller passes no arguments, which covers the
        // most parameters a method is given anywhere else.
        UNativeValue none[16] = {};
        UNativeValue answer;
        answer.ul = 0;
        // Each call gets a zeroed answer, and the answer is discarded; only the count of objects
        // that answered is returned.
        method->routine(s_objects[i].state, args ? args : none, answer);
        ++answered;
    }
    return answered;
}

void IOS_SetupExtensions() {
    const char* countText = IOS_GetBundleOption("KLNumExtensionClasses");
    // A count past any real list is taken as a configuration error, not a loop.
    const int count = std::min(countText ? atoi(countText) : 0, 1024);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char key[512];
        snprintf(key, sizeof key, "KLExtensionClass%d", i);
        const char* name = IOS_GetBundleOption(key);
        // A missing name is kept as an empty string so that positions stay aligned; SetUp skips
        // it.
        names.push_back(name ? name : "");
    }
    std::vector<const char*> pointers;
    // The pointers refer to names' strings, which stay alive and unchanged until SetUp returns.
    for (const std::string& name : names) pointers.push_back(name.c_str());
    NativeExtension_SetUp(pointers.data(), count);
}

int NativeExtension_Count() { return int(s_objects.size()); }

void NativeExtension_FreeAll() {
    DestroyObjects();
    s_haveList = false;
}

void Platform_CallExtension(const char* className, const char* externalName, int32_t /*id*/, int32_t argc,
                            const char* const* texts, const double* reals, const int32_t* argumentTypes,
                            double& outReal, const char*& outText) {
    if (!s_haveList) {
        g_pDebugConsole->Output("Attempting to call extension function without any extensions\n");
        return;
    }
    // The object is found by class name or superclass, but methods are searched only in the named
    // class's own list, not in its superclasses.
    const SNativeClass* nativeClass = NativeClass_Find(className);
    SExtensionObject* object = nullptr;
    if (nativeClass) {
        for (SExtensionObject& candidate : s_objects)
            if (IsKindOf(candidate.className, className)) {
                object = &candidate;
                break;
            }
    }
    if (!object) {
        g_pDebugConsole->Output("Unable to find extension class for %s\n", className ? className : "(null)");
        return;
    }

    // The argument arrays and the declared types hold at most 16 arguments, so no
    // method fits a longer call.
    const SNativeMethod* method = nullptr;
    const size_t nameLength = externalName ? strlen(externalName) : 0;
    // With argc 0 the arrays may be null, since no parameter is read; counts above 16 find no
    // method.
    if (externalName && argc >= 0 && argc <= 16 && (argc == 0 || (texts && reals && argumentTypes))) {
        for (const SNativeMethod& candidate : nativeClass->methods) {
            if (candidate.argumentTypes.size() != size_t(argc) || !candidate.routine) continue;
            // A prefix test: the external name "Foo" matches the selector "Foo:Arg2:", and an
            // empty name matches every selector.
            if (candidate.selector.compare(0, nameLength, externalName) != 0) continue;
            bool fits = true;
            for (int k = 0; k < argc && fits; ++k)
                fits = (argumentTypes[k] == 1) == IsTextEncoding(candidate.argumentTypes[size_t(k)]);
            if (fits) {
                method = &candidate;
                break;
            }
        }
    }
    if (!method) {
        g_pDebugConsole->Output("Unable to find extension method %s on class %s\n",
                                externalName ? externalName : "(null)", className);
        return;
    }

    UNativeValue arguments[16];
    for (int k = 0; k < argc; ++k) {
        const std::string& type = method->argumentTypes[size_t(k)];
        // An unknown encoding is logged and its parameter stays zero; the call still goes ahead.
        if (!SetArgument(type, texts[k], reals[k], arguments[k]))
            g_pDebugConsole->Output("Unknown argument type %s\n", type.c_str());
    }
    UNativeValue answer;
    answer.ul = 0;
    method->routine(object->state, arguments, answer);

    // "v", and any unknown encoding, write neither output, so the caller's 0.0 and null stand; a
    // text answer may itself be null, which the caller treats as a real result.
    const std::string& type = method->resultType;
    if (type == "d") outReal = answer.d;
    else if (type == "*" || type == "@") outText = answer.text;
    else if (type == "i") outReal = answer.i;
    else if (type == "I") outReal = answer.u;
    else if (type == "f") outReal = answer.f;
    else if (type == "l") outReal = double(answer.l);
    else if (type == "L") outReal = double(answer.ul);
    else if (type == "s") outReal = answer.s;
    else if (type == "S") outReal = answer.us;
    else if (type == "c") outReal = answer.c;
    else if (type == "C") outReal = answer.uc;
    else if (type != "v") g_pDebugConsole->Output("Extension function returning unknown type %s\n", type.c_str());
}
