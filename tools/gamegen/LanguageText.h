// The game's texts in every language, kept in one source file under the
// manifest's text folder, and the "language.ini" made from it.
#pragma once
#include <string>

namespace gamegen {

// Reads the text source (a key at the start of a line, then one indented line
// per language: its two-letter code and the text) and answers the INI file:
// one section per language in a fixed order, one quoted value per key. A key
// missing a language, a blank text or an unknown code stops the generator
// naming the file, the line and the key.
std::string BuildLanguageIni(const std::string& sourcePath);

// The same source's English texts as a C++ source defining
// Game_EnglishText(key) (null for a key it does not hold), built into the game
// so a missing or damaged language file never leaves a text blank.
std::string BuildEnglishTextSource(const std::string& sourcePath);

}  // namespace gamegen
