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

}  // namespace gamegen
