// The game's INI files ("save.ini" in the save area, "language.ini" with the
// application) through the runner's INI built-ins. Every writer of the save
// file opens it, writes its keys and closes it within its own event.
#pragma once
#include <string>

#include "Code/Code_Array.h"
#include "GameCode.h"

// The English text of a language key, built into the game from the same source
// as "language.ini" (generated); null for a key the game does not have.
const char* Game_EnglishText(const char* key);
// Whether this start of the game has said on the console that the language
// file failed it (cleared at every start).
extern bool g_GameLanguageFallbackSaid;

namespace gc {

// The rows of the palette list (scrShaderListInit); a stored palette is one of them.
constexpr int32_t kPaletteCount = 38;

// What IniReadText answers for a key the file lacks: no text an INI value can
// be (a control byte).
constexpr const char* kIniAbsent = "\x01";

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

// The text of a key of the open file, kIniAbsent when it has none.
inline std::string IniReadText(CInstance* self, CInstance* other, const SValue& section, const SValue& key) {
    const SValue v = Call(self, other, game::func::ini_read_string, {section, key, SValue::String(kIniAbsent)});
    return v.Kind() == VALUE_STRING && v.pString && v.pString->text ? std::string(v.pString->text) : std::string();
}

// One stored number written at once: open, write, close.
inline void SaveReal(CInstance* self, CInstance* other, const char* section, const char* key, const SValue& value) {
    IniOpen(self, other, "save.ini");
    IniWriteReal(self, other, section, key, value);
    IniClose(self, other);
}

}  // namespace gc
