// The text of a key in the chosen language, from "language.ini" (one section
// per language); a single blank when there is none. Each "*" of a stored text
// becomes "#", the line break of the game's text drawing. Nothing is kept
// between calls, so a change of language reaches every later look-up. The key
// and the text are left in the caller's getString and returnString.
//
// A language file that is missing, damaged or without the key's text for the
// chosen language never blanks a text the game has: the key's English text,
// built into the game, stands in, and the first such look-up of a start says
// so on the console.
#include <string>

#include "IO/iPad/LoadSave.h"
#include "SaveFile.h"

using namespace gc;
using namespace game;

bool g_GameLanguageFallbackSaid = false;

namespace {

constexpr const char* kLanguageFile = "language.ini";

// Why the file failed the key: a file that is nowhere says where it was
// looked for (the save area first, then the application's files).
void SayFallback(const char* key) {
    if (LoadSave_SaveFileExists(kLanguageFile) || LoadSave_BundleFileExists(kLanguageFile)) {
        g_pDebugConsole->Output("language.ini gives no text of %s in the chosen language: the texts fall back to English\n", key);
        return;
    }
    std::string places = LoadSave_SavePath(kLanguageFile);
    const std::string bundle = LoadSave_BundlePath(kLanguageFile);
    if (!bundle.empty() && bundle != places) places += (places.empty() ? "" : " and ") + bundle;
    g_pDebugConsole->Output("language.ini is missing (looked for %s): the texts fall back to English\n", places.c_str());
}

}  // namespace

GAME_SCRIPT(langString) {
    Trace trace("vnx_Script_langString");
    result.SetReal(0);
    SValue* key = I(self, var::getString);
    *key = Arg(argc, argv, 0);
    SValue* text = I(self, var::returnString);
    IniOpen(self, other, kLanguageFile);
    const std::string stored = IniReadText(self, other, *G(var::globalLanguage), *key);
    IniClose(self, other);
    if (stored != kIniAbsent) {
        *text = SValue::String(stored.c_str());
    } else {
        const SValue name = Call(self, other, func::string, {*key});
        const char* english = Game_EnglishText(name.Kind() == VALUE_STRING && name.pString ? name.pString->text : nullptr);
        if (english && !g_GameLanguageFallbackSaid) {
            g_GameLanguageFallbackSaid = true;
            SayFallback(name.pString->text);
        }
        *text = SValue::String(english ? english : " ");
    }
    *text = Call(self, other, func::string_replace_all, {*text, SValue::String("*"), SValue::String("#")});
    result = *text;
    return result;
}
