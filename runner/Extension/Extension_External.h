// The external function table: native routines called directly, with a native
// signature chosen from their argument and result kinds. Extension functions
// reach it through their native index, the external_call built-ins through the
// index external_define answered. This runner loads no libraries: the library
// binder answers -1, and only routines linked into the program are bound.
#pragma once
#include <cstdint>

struct SValue;

constexpr int EXTERNAL_MAX_ARGUMENTS = 16;
// Argument and result kinds of an entry: 0 real, any other value string.
constexpr int32_t EXTERNAL_KIND_REAL = 0;
constexpr int32_t EXTERNAL_KIND_STRING = 1;

// A bound routine. It is called as R (*)(A...) with R double or const char* by
// the result kind and A double or const char* by the argument kinds (with 5 to
// 16 arguments every argument is a double): define it with that signature.
using ExternalRoutine = void (*)();

// The library binder: answers the native index of the routine, -1 for every
// request here. isString holds 17 flags.
int Extension_CallStub(const char* fileName, const char* functionName, int convention, int argc,
                       const int32_t* isString, int resultIsString);

// Binds a routine linked into the program; answers its native index, or -1 for
// a null routine or an argument count outside 0 .. 16. argumentKinds holds argc kinds.
int Extension_DefineNative(const char* library, const char* name, ExternalRoutine routine, int convention,
                           int argc, const int32_t* argumentKinds, int32_t resultKind);

// Calls native index with argc arguments (read, not released). The result is
// real 0 when nothing is called: a bad index, an argument count other than the
// entry's, an unbound routine, or while native calls are skipped.
void Extension_CallFunction(int32_t nativeIndex, int argc, SValue* args, SValue& result);

// "-ext": native calls return without calling anything.
void Extension_SetSkipNativeCalls(bool skip);
bool Extension_GetSkipNativeCalls();

int32_t Extension_NativeCount();
// Frees every entry and the table (program exit).
void Extension_FreeNatives();
