// ds_map secure save and load: a map's JSON text, base64-encoded, behind an
// 80-character header made from the device identifier, so data written on one
// device is refused on another.
#pragma once
#include <string>

#include "Code/Code_Function.h"

// The 80 lowercase hex digits of this device's header.
std::string DsMap_SecureHeader();
// True when the 80 stored characters equal this device's header (compared in
// ten groups of 8; a zero byte ends a group).
bool DsMap_SecureHeaderMatches(const char* stored);
// Header and base64 text of the map's JSON ("{ }" for a bad id) with its zero byte.
std::string DsMap_SecureText(int32_t mapId);
// The map that secure data describes: a new map's id, or -1 for data that is
// too short, carries another device's header, or does not decode and parse.
int32_t DsMap_SecureRead(const uint8_t* data, size_t length);

void F_ds_map_secure_save(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_ds_map_secure_save_buffer(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_ds_map_secure_load(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_ds_map_secure_load_buffer(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
