// The event built-ins, which run object events by hand, and the external-call
// built-ins, the script side of native libraries: no library function can be
// defined here, and a call by index reaches the external function table.
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Extension/Extension_External.h"
#include "Function/Function_Math.h"
#include "Function/Function_Misc.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Run/Run_State.h"

// ---- events ----------------------------------------------------------------------------

void event_inherited_native(CInstance* self, CInstance* other) {
    // The current event's object is the one that defined the running code, so
    // an inherited event calling this goes one more level up the chain.
    const SCurrentEvent& current = Run_CurrentEvent;
    const CObject* object = Object_Map.Find(current.objectIndex);
    if (!object || !Object_Map.Find(object->parentIndex)) return;
    PerformEventAsObject(self, other, object->parentIndex, current.type, current.subtype);
}

void F_event_inherited(SValue&, CInstance* self, CInstance* other, int, SValue*) { event_inherited_native(self, other); }

void F_event_perform(SValue&, CInstance* self, CInstance* other, int, SValue* args) {
    const int32_t type = KLGI32(args, 0), number = KLGI32(args, 1);
    PerformInstanceEvent(self, other, type, number);
}

void F_event_user(SValue&, CInstance* self, CInstance* other, int, SValue* args) {
    // User events are Other events 10 onwards; the sum wraps rather than overflows.
    const int32_t number = int32_t(uint32_t(KLGI32(args, 0)) + 10u);
    PerformInstanceEvent(self, other, EVENT_OTHER, number);
}

void F_event_perform_object(SValue&, CInstance* self, CInstance* other, int, SValue* args) {
    const int32_t object = KLGI32(args, 0), type = KLGI32(args, 1), number = KLGI32(args, 2);
    PerformEventAsObject(self, other, object, type, number);
}

// ---- external definitions --------------------------------------------------------------

namespace {

constexpr int kExternalTextKind = 1;

// Hands the definition to the library binder; a refusal is reported.
void DefineExternal(SValue& result, const char* library, const char* name, int convention, int argc,
                    const int32_t* isString, int resultKind) {
    const int index = Extension_CallStub(library, name, convention, argc, isString, resultKind != 0 ? 1 : 0);
    result.SetReal(double(index));
    if (index < 0) Code_Error_Report("Error defining an external function.", false);
}

// external_define0 ... external_define4: library, name, N argument kinds, result kind.
template <int N>
void DefineFixed(SValue& result, SValue* args) {
    const char* library = KLGS(args, 0);
    const char* name = KLGS(args, 1);
    int32_t isString[EXTERNAL_MAX_ARGUMENTS + 1] = {};
    for (int i = 0; i < N; ++i) isString[i] = KLGI32(args, 2 + i) == kExternalTextKind ? 1 : 0;
    const int32_t resultKind = KLGI32(args, 2 + N);
    DefineExternal(result, library, name, 0, N, isString, resultKind);
}

}  // namespace

void F_external_define(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1.0);
    const int32_t count = argc > 4 ? KLGI32(args, 4) : -1;
    if (argc <= 4 || int64_t(count) + 5 != argc) {
        Code_Error_Report("Wrong number of arguments to external_define()", false);
        return;
    }
    if (count > EXTERNAL_MAX_ARGUMENTS) {
        Code_Error_Report("DLL functions can have at most 16 arguments", false);
        return;
    }
    int32_t isString[EXTERNAL_MAX_ARGUMENTS + 1] = {};
    for (int32_t i = 0; i < count; ++i) {
        isString[i] = KLGI32(args, 5 + i) == 0 ? 0 : 1;
        if (count > 4 && isString[i]) {
            Code_Error_Report("DLL functions with more than 4 arguments cannot have string arguments", false);
            return;
        }
    }
    const char* library = KLGS(args, 0);
    const char* name = KLGS(args, 1);
    const int convention = KLGI32(args, 2);
    DefineExternal(result, library, name, convention, count, isString, KLGI32(args, 3));
}

void F_external_define0(SValue& result, CInstance*, CInstance*, int, SValue* args) { DefineFixed<0>(result, args); }
void F_external_define1(SValue& result, CInstance*, CInstance*, int, SValue* args) { DefineFixed<1>(result, args); }
void F_external_define2(SValue& result, CInstance*, CInstance*, int, SValue* args) { DefineFixed<2>(result, args); }
void F_external_define3(SValue& result, CInstance*, CInstance*, int, SValue* args) { DefineFixed<3>(result, args); }
void F_external_define4(SValue& result, CInstance*, CInstance*, int, SValue* args) { DefineFixed<4>(result, args); }

// external_define5 ... external_define8: library, name and result kind; the
// arguments are all numbers.
void F_external_define5(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* library = KLGS(args, 0);
    const char* name = KLGS(args, 1);
    const int32_t resultKind = KLGI32(args, 2);
    const int32_t isString[EXTERNAL_MAX_ARGUMENTS + 1] = {};
    DefineExternal(result, library, name, 0, 5, isString, resultKind);
}

void F_external_free(SValue&, CInstance*, CInstance*, int argc, SValue* args) {
    if (argc > 0) (void)KLGS(args, 0);
}

// ---- external calls --------------------------------------------------------------------

void F_external_call(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    const int32_t index = argc > 0 ? KLGI32(args, 0) : -1;
    if (index < 0) {
        result.SetReal(-1.0);
        return;
    }
    // No definition takes more than 16 arguments, so no entry could answer a
    // longer call: it is refused before anything is read.
    if (argc - 1 > EXTERNAL_MAX_ARGUMENTS) {
        result.SetReal(0.0);
        return;
    }
    Extension_CallFunction(index, argc - 1, args + 1, result);
}

namespace {

template <int N>
void CallFixed(SValue& result, SValue* args) {
    Extension_CallFunction(KLGI32(args, 0), N, args + 1, result);
}

}  // namespace

void F_external_call0(SValue& result, CInstance*, CInstance*, int, SValue* args) { CallFixed<0>(result, args); }
void F_external_call1(SValue& result, CInstance*, CInstance*, int, SValue* args) { CallFixed<1>(result, args); }
void F_external_call2(SValue& result, CInstance*, CInstance*, int, SValue* args) { CallFixed<2>(result, args); }
void F_external_call3(SValue& result, CInstance*, CInstance*, int, SValue* args) { CallFixed<3>(result, args); }
void F_external_call4(SValue& result, CInstance*, CInstance*, int, SValue* args) { CallFixed<4>(result, args); }
void F_external_call5(SValue& result, CInstance*, CInstance*, int, SValue* args) { CallFixed<5>(result, args); }
void F_external_call6(SValue& result, CInstance*, CInstance*, int, SValue* args) { CallFixed<6>(result, args); }
void F_external_call7(SValue& result, CInstance*, CInstance*, int, SValue* args) { CallFixed<7>(result, args); }
void F_external_call8(SValue& result, CInstance*, CInstance*, int, SValue* args) { CallFixed<8>(result, args); }
