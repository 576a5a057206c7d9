// The buffer table: scripts and other areas name buffers by integer ids, the
// slot indices of the table, which owns every buffer in it. Also the buffer_*
// built-ins.
#pragma once
#include <cstdint>

#include "Buffer/IBuffer.h"

// Creates the table's lock and registers the buffer built-ins.
void InitBufferFunctions();

// A new buffer of the size, type (buffer_fixed .. buffer_vbuffer) and alignment;
// its id, or -1 after the runtime error for an unknown type.
int Buffer_Create(int size, int type, int alignment);
// A fixed buffer of alignment 1 wrapping the memory, all of it used; the buffer
// frees the memory (MemoryManager) when it owns it.
int Buffer_CreateFromMemory(void* memory, int size, bool owns);
// Puts a buffer made elsewhere into the table; its id.
int Buffer_Adopt(IBuffer* buffer);
// Null for an id that names no buffer.
IBuffer* Buffer_Get(int id);
void Buffer_Free(int id);
// Frees every buffer (shutdown).
void Buffer_FreeAll();
// The number of buffers in the table.
int Buffer_CountLive();
// buffer_u8 bytes / one item written at the buffer's position; -1 after the
// runtime error for a bad id.
int Buffer_WriteData(int id, const uint8_t* bytes, int count);
int Buffer_WriteValue(int id, int type, const SValue& value);

class CInstance;
// The buffer_save and buffer_delete built-ins, also called by gif_save so a
// recording is saved and freed exactly as a script's buffer is.
void F_buffer_save(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_buffer_delete(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);

// What the vertex-buffer copies need of a vertex buffer; the graphics area
// installs the lookup. Without it no vertex buffer exists.
struct SBufferVertexView {
    const uint8_t* data;
    int vertexCount;
    int formatSize;  // bytes per vertex; 0 when the buffer has no format
    bool frozen;
};
using BufferVertexLookup = bool (*)(int vertexBuffer, SBufferVertexView* view);
void Buffer_SetVertexLookup(BufferVertexLookup lookup);
