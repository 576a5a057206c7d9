// The game's INI files ("save.ini" in the save area, "language.ini" with the
// application) through the runner's INI built-ins. Every writer of the save
// file opens it, writes its keys and closes it within its own event.
#pragma once
#include "GameCode.h"

namespace gc {

inline void IniOpen(CInstance* self, CInstance* other, const char* file) {
    Call(self, other, game::func::ini_open, {SValue::String(file)});
}
inline void IniClose(CInstance* self, CInstance* other) { Call(self, other, game::func::ini_close); }
inline SValue IniReadReal(CInstance* self, CInstance* other, const char* section, const char* key, double fallback) {
    return Call(self, other, game::func::ini_read_real, {SValue::String(section), SValue::String(key), R(fallback)});
}
inline SValue IniReadReal(CInstance* self, CInstance* other, const char* section, const char* key, const SValue& fallback) {
    return Call(self, other, game::func::ini_read_real, {SValue::String(section), SValue::String(key), fallback});
}
inline void IniWriteReal(CInstance* self, CInstance* other, const char* section, const char* key, const SValue& value) {
    Call(self, other, game::func::ini_write_real, {SValue::String(section), SValue::String(key), value});
}

// One stored number written at once: open, write, close.
inline void SaveReal(CInstance* self, CInstance* other, const char* section, const char* key, const SValue& value) {
    IniOpen(self, other, "save.ini");
    IniWriteReal(self, other, section, key, value);
    IniClose(self, other);
}

}  // namespace gc
