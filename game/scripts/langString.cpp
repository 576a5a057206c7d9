// The text of a key in the chosen language, from "language.ini" (one section
// per language); a single blank when there is none. Each "*" of a stored text
// becomes "#", the line break of the game's text drawing. Nothing is kept
// between calls, so a change of language reaches every later look-up. The key
// and the text are left in the caller's getString and returnString.
#include "SaveFile.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(langString) {
    Trace trace("vnx_Script_langString");
    result.SetReal(0);
    SValue* key = I(self, var::getString);
    *key = Arg(argc, argv, 0);
    SValue* text = I(self, var::returnString);
    IniOpen(self, other, "language.ini");
    *text = Call(self, other, func::ini_read_string, {*G(var::globalLanguage), *key, SValue::String(" ")});
    IniClose(self, other);
    *text = Call(self, other, func::string_replace_all, {*text, SValue::String("*"), SValue::String("#")});
    result = *text;
    return result;
}
