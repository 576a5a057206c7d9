// Instance built-in variables: the instance's identity and position.
#include "Code/Code_Value.h"
#include "Object/Object_Instance.h"
#include "Variable/Variable_Main.h"

namespace {

bool GV_Id(CInstance* self, int32_t, SValue* out) {
    out->SetReal(self ? self->id : 0);
    return true;
}

bool GV_ObjectIndex(CInstance* self, int32_t, SValue* out) {
    out->SetReal(self ? self->objectIndex : -1);
    return true;
}

bool GV_X(CInstance* self, int32_t, SValue* out) {
    out->SetReal(self ? self->x : 0.0);
    return true;
}

bool SV_X(CInstance* self, int32_t, const SValue* value) {
    if (self) self->x = static_cast<float>(value->Kind() == VALUE_REAL ? value->real : value->ToReal());
    return true;
}

bool GV_Y(CInstance* self, int32_t, SValue* out) {
    out->SetReal(self ? self->y : 0.0);
    return true;
}

bool SV_Y(CInstance* self, int32_t, const SValue* value) {
    if (self) self->y = static_cast<float>(value->Kind() == VALUE_REAL ? value->real : value->ToReal());
    return true;
}

}  // namespace

void Variable_BuiltIn_RegisterInstance() {
    Variable_BuiltIn_Add("x", GV_X, SV_X, true);
    Variable_BuiltIn_Add("y", GV_Y, SV_Y, true);
    Variable_BuiltIn_Add("id", GV_Id, nullptr, false);
    Variable_BuiltIn_Add("object_index", GV_ObjectIndex, nullptr, false);
}
