// The table of named constants: the runner's built-in constants (colours, key
// codes, event numbers ...) registered at start-up and the constants the game
// options name, defined while the game is prepared. Compiled code has its
// constants folded in; the table serves lookups by name at run time. Every
// addition is a new entry; a later entry shadows an earlier one of the same name.
#pragma once

struct SValue;

void Code_Constant_Add(const char* name, const SValue& value);  // copies name and value
void Code_Constant_AddReal(const char* name, double value);
// Case-insensitive, newest entry first; null when no constant has the name. The
// pointer is valid until the next addition.
const SValue* Code_Constant_Find(const char* name);
// An asset index by its exact name (the stores in the order below, the first
// that knows it), else a constant by exact name. The value is -1 when nothing
// matches (answer false).
bool Code_Constant_Resolve(const char* name, SValue* value);
// Defines one option constant (value 0) after trimming blanks; an invalid name
// shows "Constant name %s  is not valid." and answers false.
bool Code_Constant_Parse(const char* text);
// Defines every option constant of the game options; the first invalid name ends it.
bool Code_Constant_Prepare();
// Registers the built-in list (the marked entries follow the archive-generation
// and external-calls-off flags as they stand now, left by the previous load),
// then the platform's constants.
void Code_Constant_RegisterBuiltins();
// Game end: empties the table.
void Code_Constant_Free();

int Code_Constant_Count();
const char* Code_Constant_GetName(int index);
const SValue* Code_Constant_GetValue(int index);  // null outside the table
int Code_Constant_BuiltinListSize();  // entries of the built-in list, marked ones included

// The stores Resolve asks, in its order; each store's own lookup by default
// (tests may put another in its place, or none).
enum EAssetFinder {
    ASSET_SPRITE,
    ASSET_SOUND,
    ASSET_OBJECT,
    ASSET_AUDIO,
    ASSET_BACKGROUND,
    ASSET_PATH,
    ASSET_FONT,
    ASSET_TIMELINE,
    ASSET_SCRIPT,
    ASSET_ROOM,
    ASSET_SHADER,
    ASSET_FINDER_COUNT
};
using AssetFinder = int (*)(const char* name);  // index, or -1
void Code_Constant_SetFinder(EAssetFinder kind, AssetFinder find);

// Adds the platform's constants after the built-in list (set by the shell).
extern void (*g_pPlatformRegisterConstants)();
