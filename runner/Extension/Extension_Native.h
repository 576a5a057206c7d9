// The bridge from extension functions to native extension classes: the classes
// compiled into the program, the objects made of them at start-up (one per
// class the options name), and the call of a method by name.
//
// A method is matched as the platform's dynamic invocation would: the first
// method of the named class whose parameter count equals the call's argument
// count, whose selector begins with the function's external name, and whose
// parameters fit the declared argument types (a string argument needs "*" or
// "@", a real argument any other encoding).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A parameter or result value. Encodings: "d" double, "f" float, "i" / "I"
// int32 / uint32, "l" / "L" int64 / uint64, "s" / "S" int16 / uint16, "c" / "C"
// int8 / uint8, "*" C text, "@" string object (a C text here as well), "v" no
// result. A parameter of another encoding is left unset.
union UNativeValue {
    double d;
    float f;
    int32_t i;
    uint32_t u;
    int64_t l;
    uint64_t ul;
    int16_t s;
    uint16_t us;
    int8_t c;
    uint8_t uc;
    const char* text;  // owned by the extension side; the caller copies it at once
};

// args holds one value per parameter; result is written by its encoding.
using NativeMethodRoutine = void (*)(void* object, const UNativeValue* args, UNativeValue& result);

struct SNativeMethod {
    std::string selector;                    // e.g. "GoogleAnalytics_Init:Arg2:"
    std::string resultType;                  // an encoding
    std::vector<std::string> argumentTypes;  // one encoding per parameter
    NativeMethodRoutine routine = nullptr;
};

struct SNativeClass {
    std::string name;
    std::string superclass;  // "" for a root class
    std::vector<SNativeMethod> methods;  // in the order the lookup tries them
    void* (*create)() = nullptr;         // the object's state; null: none
    void (*destroy)(void* object) = nullptr;
};

// Adds the class to the program's class table (replacing one of the same name).
// The table starts with the classes the runner carries (GoogleAnalyticsExt).
void NativeClass_Register(SNativeClass nativeClass);
const SNativeClass* NativeClass_Find(const char* name);

// Makes one object of each named class, in order, as the extension list; an
// unknown or empty name is skipped ("Unable to create extension class %s"). A
// count below 1 keeps the list of an earlier set-up. Each object of the list
// is then sent onLaunch: (no launch options here) and Init, when it answers them.
void NativeExtension_SetUp(const char* const* classNames, int count);
int NativeExtension_Count();  // 0 without a list
// Destroys the objects and forgets the list.
void NativeExtension_FreeAll();
// Sends the selector (its whole name, "PostScore:Score:") to every object of
// the list whose class answers it, in list order, with one value per
// parameter; answers how many objects answered. Life-cycle, service and
// advertising messages reach the extensions this way.
int NativeExtension_Send(const char* selector, const UNativeValue* args = nullptr);

// The runner's start-up set-up: the classes named by "KLNumExtensionClasses"
// and "KLExtensionClass%d" (IOS_GetBundleOption) become the extension list.
void IOS_SetupExtensions();

// Calls the method that fits (see above) on the first object of the list that
// is of the class. texts and reals hold an entry per argument; argumentTypes
// the 16 declared types (1 string). outReal and outText are written only by a
// method whose result fits them; every failure is logged and leaves both
// untouched.
void Platform_CallExtension(const char* className, const char* externalName, int32_t id, int32_t argc,
                            const char* const* texts, const double* reals, const int32_t* argumentTypes,
                            double& outReal, const char*& outText);

// The analytics extension class "GoogleAnalyticsExt". Its methods log what they
// would report: the analytics client is not part of this runner.
SNativeClass GoogleAnalyticsExt_Class();
