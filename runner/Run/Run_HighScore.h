// The high-score table: the ten best (name, score) pairs, best first, kept in
// "hiscore.dat" in the save area. Loaded at start-up, written back at
// shutdown when it changed.
#pragma once
#include <cstdint>

constexpr int32_t HIGHSCORE_PLACES = 10;

// "hiscore.dat": u32 "HISC", u32 file length, then ten entries of
// {i32 name length n, n name bytes padded with 0xF0 to a multiple of 4, i32 score}.
constexpr const char* HIGHSCORE_FILE = "hiscore.dat";
constexpr int32_t HIGHSCORE_MAX_NAME = 256;

// Start-up: the display texts, a cleared table, then the file.
void HighScore_Init();
void HighScore_InitTexts();
// Every place gets the empty-place name and score 0.
void HighScore_Clear();
// Inserts before the first place with a lower score; equal scores stay ahead.
void HighScore_Add(const char* name, int32_t score);
// Places 1 to 10; other places give 0 and "".
int32_t HighScore_Value(int32_t place);
const char* HighScore_Name(int32_t place);
// Reads the file; a missing or damaged file leaves the table as it is.
void HighScore_Load();
// Writes the file when the table changed since the last load or save.
void HighScore_Save();
void HighScore_Show();
bool HighScore_IsDirty();

// Display texts of the table; the settings built-ins replace them.
void HighScore_SetStrings(const char* caption, const char* emptyName, const char* closeHint);
const char* HighScore_Caption();
const char* HighScore_EmptyName();
const char* HighScore_CloseHint();
const char* HighScore_FontName();
void HighScore_SetFontName(const char* name);

// Group "HighScore..".
void HighScore_RegisterFunctions();
