// Global built-in variables: runner state that belongs to no instance (the
// arguments of the running script level, the current room with its backgrounds
// and views, score, lives and health, the game's identity and directories,
// input, captions, frame rate, date and time, the current event, the last
// error). Their routines ignore the instance they are given.
#pragma once
#include <cstdint>

#include "Code/Code_Call.h"  // the argument array and count of the running script level

struct SValue;

// The working directory: the game file's path up to and including its last
// '/' (else its last '\\'); empty when it has none or only a leading one. Set
// once per game start (later calls do nothing); logged when not empty. The
// bundle rules of the file layer look there.
void Variable_InitWorkingDirectory(const char* gamePath);
// The working directory as set ("" before).
const char* Variable_WorkingDirectory();
// Game end: forgets the working directory, so the next start sets its own.
void Variable_FreeWorkingDirectory();

// Releases what the global variables keep beyond the error road's own record
// (an error_last assigned by the game). The runner's shutdown calls it through
// Variable_BuiltIn_Free.
void Variable_Global_Free();

// The view routines the camera code calls as well: view n of the current room,
// n from the array index (outside 0 ... 7 means 0).
bool view_visible_get(CInstance* self, int32_t index, SValue* out);
bool view_visible_set(CInstance* self, int32_t index, const SValue* value);
bool view_xport_get(CInstance* self, int32_t index, SValue* out);
bool view_xport_set(CInstance* self, int32_t index, const SValue* value);
bool view_yport_get(CInstance* self, int32_t index, SValue* out);
bool view_yport_set(CInstance* self, int32_t index, const SValue* value);
bool view_wport_get(CInstance* self, int32_t index, SValue* out);
bool view_wport_set(CInstance* self, int32_t index, const SValue* value);
bool view_hport_get(CInstance* self, int32_t index, SValue* out);
bool view_hport_set(CInstance* self, int32_t index, const SValue* value);
bool view_surface_id_get(CInstance* self, int32_t index, SValue* out);
bool view_surface_id_set(CInstance* self, int32_t index, const SValue* value);
bool view_camera_get(CInstance* self, int32_t index, SValue* out);
bool view_camera_set(CInstance* self, int32_t index, const SValue* value);
