// Asynchronous buffer save and load: saves of buffer ranges and loads of files
// into buffers, alone or gathered in a named group, done as one job of the
// asynchronous job list and reported by one Other 72 event each (async_load:
// "id", "status", "error").
#pragma once

#include "Code/Code_Function.h"

// The five built-ins, in the buffer group's order.
void F_buffer_save_async(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_buffer_load_async(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_buffer_async_group_begin(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_buffer_async_group_end(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_buffer_async_group_option(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// Forgets the open group, its pending entries and the options (registration).
void Buffer_AsyncReset();
