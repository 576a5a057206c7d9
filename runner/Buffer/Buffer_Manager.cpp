// The buffer table and the buffer_* built-ins. Built-ins read their arguments,
// call the buffer's own operation and write the result.
#include "Buffer/Buffer_Manager.h"

#include "Buffer/Buffer_Async.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Code/Code_Error.h"
#include "Code/Code_Array.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"

class CInstance;

namespace {

// "Buffer_Alloc" guards only the reservation of a slot; a reserved slot holds
// this marker, which is no buffer, until the buffer is made.
Mutex& AllocMutex() {
    // A function-local static, so the lock is built on its first call; InitBufferFunctions calls
    // this before registering anything.
    static Mutex mutex("Buffer_Alloc");
    return mutex;
}
// The address of AllocMutex serves only as a non-null marker that no created buffer can share.
// Buffer_Get turns it into null and Buffer_CountLive skips it, so a half-made slot is never handed
// out or deleted.
IBuffer* const kReserved = reinterpret_cast<IBuffer*>(&AllocMutex);
// Grown by ReserveSlot and never shrunk; a null entry is a free slot, and the lowest one is reused
// first, so ids are recycled.
IBuffer** s_table = nullptr;
int s_length = 0;
// Set by Buffer_SetVertexLookup; while it is null, every vertex-buffer built-in reports that the
// vertex buffer does not exist.
BufferVertexLookup s_vertexLookup = nullptr;

// Claims the lowest free slot under the lock, else grows the table from 0 to 32, then 64 and so
// on, nulls the new tail and claims its first entry: a full table of 32 returns 32. On a failed
// ReAlloc the old table stays and -1 comes back.
int ReserveSlot() {
    MutexLock lock(AllocMutex());
    for (int i = 0; i < s_length; ++i) {
        if (!s_table[i]) {
            s_table[i] = kReserved;
            return i;
        }
    }
    const int grown = s_length == 0 ? 32 : 2 * s_length;
    auto* table = static_cast<IBuffer**>(
        MemoryManager::ReAlloc(s_table, sizeof(IBuffer*) * static_cast<size_t>(grown), __FILE__, __LINE__));
    if (!table) return -1;
    for (int i = s_length; i < grown; ++i) table[i] = nullptr;
    s_table = table;
    const int slot = s_length;
    s_length = grown;
    s_table[slot] = kReserved;
    return slot;
}

// The slot must already be reserved or hold a buffer; writing only under the lock keeps a
// concurrent ReserveSlot from reallocating s_table mid-write.
void SetSlot(int slot, IBuffer* buffer) {
    MutexLock lock(AllocMutex());
    s_table[slot] = buffer;
}

// The buffer of argument 0 (or another), or null after "Illegal Buffer Index".
IBuffer* BufferArgument(SValue* args, int index = 0) {
    // On a bad id the runtime error is raised and null returned, so each built-in using this skips
    // its work and keeps the default result it set first.
    const int id = KLGI32(args, index);
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer) VM_Error("Illegal Buffer Index %d", id);
    return buffer;
}

// The quiet lookups: ids of the number-like kinds and strings; anything else,
// like a bad id, names nothing.
IBuffer* QuietBuffer(const SValue& value) {
    // Unlike BufferArgument this raises no error. Strings are parsed as numbers: "2.7" names
    // buffer 2 (truncated toward zero), while "abc" (nothing parsed) or "1e12" (outside int range)
    // names nothing.
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
        case VALUE_INT32:
        case VALUE_INT64: return Buffer_Get(value.ToInt32());
        case VALUE_STRING: {
            const char* text = value.pString && value.pString->text ? value.pString->text : "";
            char* end = nullptr;
            const double d = strtod(text, &end);
            if (end == text || d < -2147483648.0 || d > 2147483647.0) return nullptr;
            return Buffer_Get(static_cast<int>(d));
        }
        default: return nullptr;
    }
}

// A compressed or inflated block as a new buffer; -1 when there is none.
int AdoptBlock(uint8_t* block, int length) {
    // Takes ownership of block on every path: a null block means the operation gave nothing, an
    // empty one is freed here, and otherwise the new fixed buffer owns and frees it.
    if (!block) return -1;
    if (length <= 0) {
        MemoryManager::Free(block);
        return -1;
    }
    return Buffer_CreateFromMemory(block, length, true);
}

}  // namespace

// ---- table -------------------------------------------------------------------------------

int Buffer_Adopt(IBuffer* buffer) {
    // The table owns the buffer from this call on; if no slot can be had, it is deleted here and
    // -1 returned.
    if (!buffer) return -1;
    const int slot = ReserveSlot();
    if (slot < 0) {
        delete buffer;
        return -1;
    }
    SetSlot(slot, buffer);
    return slot;
}

int Buffer_Create(int size, int type, int alignment) {
    // The type is checked before a slot is reserved, so a bad type leaves the table untouched; a
    // failed reservation gives -1 with no error.
    if (type < BUFFER_KIND_FIXED || type > BUFFER_KIND_VBUFFER) {
        VM_Error("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer");
        return -1;
    }
    const int slot = ReserveSlot();
    if (slot < 0) return -1;
    // buffer_fast gets its own class; every other kind is a plain IBuffer.
    IBuffer* buffer = type == BUFFER_KIND_FAST ? new CBufferFast(size, alignment) : new IBuffer(size, type, alignment);
    SetSlot(slot, buffer);
    return slot;
}

int Buffer_CreateFromMemory(void* memory, int size, bool owns) {
    auto* buffer = new IBuffer(memory, size, BUFFER_KIND_FIXED, 1, owns);
    // Marks the whole block as used, so reads and saves see every byte of the wrapped memory.
    buffer->SetUsedSize(buffer->Size());
    return Buffer_Adopt(buffer);
}

IBuffer* Buffer_Get(int id) {
    // Every lookup takes the lock because another thread may grow s_table through ReserveSlot at
    // the same time.
    MutexLock lock(AllocMutex());
    if (id < 0 || id >= s_length) return nullptr;
    IBuffer* buffer = s_table[id];
    return buffer == kReserved ? nullptr : buffer;
}

void Buffer_Free(int id) {
    // The slot is cleared before the delete, so no lookup can reach a buffer being destroyed;
    // reserved slots and bad ids are ignored.
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer) return;
    SetSlot(id, nullptr);
    delete buffer;
}

void Buffer_FreeAll() {
    // Buffer_Free skips empty and reserved slots, so only live buffers are deleted; the table
    // itself is kept.
    for (int i = 0; i < s_length; ++i) Buffer_Free(i);
}

int Buffer_CountLive() {
    MutexLock lock(AllocMutex());
    int live = 0;
    for (int i = 0; i < s_length; ++i) live += s_table[i] && s_table[i] != kReserved ? 1 : 0;
    return live;
}

int Buffer_WriteData(int id, const uint8_t* bytes, int count) {
    // Writes count bytes at the current position through WriteArray as buffer_u8 items and passes
    // its return on.
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer) {
        VM_Error("Illegal Buffer Index %d", id);
        return -1;
    }
    return buffer->WriteArray(eBuffer_U8, bytes, count);
}

int Buffer_WriteValue(int id, int type, const SValue& value) {
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer) {
        VM_Error("Illegal Buffer Index %d", id);
        return -1;
    }
    return buffer->Write(type, value);
}

void Buffer_SetVertexLookup(BufferVertexLookup lookup) { s_vertexLookup = lookup; }

// ---- built-ins ---------------------------------------------------------------------------

#define BUILTIN(name) void F_##name(SValue& result, CInstance*, CInstance*, int, SValue* args)

BUILTIN(buffer_create) {
    // The result stays -1 when a check fails. A size of 0 is accepted, and the alignment must lie
    // in 1..1024 before Buffer_Create checks the type.
    result.SetReal(-1);
    const int size = KLGI32(args, 0);
    const int type = KLGI32(args, 1);
    const int alignment = KLGI32(args, 2);
    if (size < 0) {
        VM_Error("buffer_create: Illegal size %d", size);
        return;
    }
    if (alignment < 1 || alignment > 1024) {
        VM_Error("buffer_create: Illegal alignment size %d", alignment);
        return;
    }
    result.SetReal(Buffer_Create(size, type, alignment));
}

BUILTIN(buffer_delete) {
    (void)result;
    // A bad id is ignored without error here, unlike most built-ins, and a buffer with users is
    // kept.
    const int id = KLGI32(args, 0);
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer) return;
    if (buffer->Users() > 0) {
        VM_Error("Cannot delete buffer, it's in use by %d others", buffer->Users());
        return;
    }
    Buffer_Free(id);
}

BUILTIN(buffer_write) {
    result.SetReal(-1);
    if (IBuffer* buffer = BufferArgument(args)) result.SetReal(buffer->Write(KLGI32(args, 1), args[2]));
}

BUILTIN(buffer_read) {
    result.SetReal(0);
    IBuffer* buffer = BufferArgument(args);
    if (!buffer) return;
    const int code = buffer->Read(KLGI32(args, 1), result);
    // Read reports a read past the data as code -1 with -3 left in result; only that case is
    // turned into 0 plus a runtime error, and other failures keep whatever Read left.
    if (code == -1 && result.Kind() == VALUE_REAL && result.real == -3.0) {
        result.SetReal(0);
        VM_Error("Attempting to read from outside the buffer, returning 0");
    }
}

BUILTIN(buffer_poke) {
    (void)result;
    if (IBuffer* buffer = BufferArgument(args)) buffer->Poke(KLGI32(args, 1), KLGI32(args, 2), args[3]);
}

BUILTIN(buffer_peek) {
    result.SetUndefined();
    if (IBuffer* buffer = BufferArgument(args)) buffer->Peek(KLGI32(args, 1), KLGI32(args, 2), result);
}

BUILTIN(buffer_seek) {
    result.SetReal(-1);
    if (IBuffer* buffer = BufferArgument(args)) result.SetReal(buffer->Seek(KLGI32(args, 1), KLGI32(args, 2)));
}

BUILTIN(buffer_save) {
    result.SetReal(0);
    // buffer_save returns Save's result, while buffer_save_ext below discards it and leaves result
    // unset.
    if (IBuffer* buffer = BufferArgument(args)) result.SetReal(buffer->Save(KLGS(args, 1), 0, -1));
}

BUILTIN(buffer_save_ext) {
    (void)result;
    if (IBuffer* buffer = BufferArgument(args)) buffer->Save(KLGS(args, 1), KLGI32(args, 2), KLGI32(args, 3));
}

BUILTIN(buffer_load) {
    result.SetReal(-1);
    const char* name = KLGS(args, 0);
    // Loads into a fresh buffer and adds it to the table only on success, so a missing file leaves
    // no id behind; failure prints to the debug console instead of raising a runtime error, and
    // the result stays -1.
    auto* buffer = new IBuffer();
    if (buffer->Load(name, 0, -1, 0)) {
        result.SetReal(Buffer_Adopt(buffer));
        return;
    }
    delete buffer;
    g_pDebugConsole->Output("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name);
}

BUILTIN(buffer_load_ext) {
    (void)result;
    // Loads into an existing buffer, with argument 2 as the last Load parameter, which buffer_load
    // passes as 0.
    if (IBuffer* buffer = BufferArgument(args)) buffer->Load(KLGS(args, 1), 0, -1, KLGI32(args, 2));
}

BUILTIN(buffer_load_partial) {
    (void)result;
    if (IBuffer* buffer = BufferArgument(args))
        buffer->Load(KLGS(args, 1), KLGI32(args, 2), KLGI32(args, 3), KLGI32(args, 4));
}

// Arguments are source, source offset, size, destination and destination offset. Both ids are
// checked before the copy, and copying a buffer onto itself is refused.
BUILTIN(buffer_copy) {
    result.SetReal(0);
    const int sourceId = KLGI32(args, 0);
    const int destinationId = KLGI32(args, 3);
    IBuffer* source = Buffer_Get(sourceId);
    if (!source) {
        VM_Error("Illegal Source Buffer Index %d", sourceId);
        return;
    }
    IBuffer* destination = Buffer_Get(destinationId);
    if (!destination) {
        VM_Error("Illegal Destination Buffer Index %d", destinationId);
        return;
    }
    if (source == destination) {
        VM_Error("Source and Destination buffers can't be the same");
        return;
    }
    source->CopyTo(KLGI32(args, 1), KLGI32(args, 2), destination, KLGI32(args, 4));
}

// Never raises an error, so scripts can test any value, including strings of digits.
BUILTIN(buffer_exists) { result.SetBool(QuietBuffer(args[0]) != nullptr); }

BUILTIN(buffer_get_type) {
    IBuffer* buffer = QuietBuffer(args[0]);
    result.SetReal(buffer ? buffer->Type() : -1);
}

BUILTIN(buffer_get_alignment) {
    IBuffer* buffer = QuietBuffer(args[0]);
    result.SetReal(buffer ? buffer->Alignment() : -1);
}

BUILTIN(buffer_fill) {
    (void)result;
    // Fill takes argument 4 second and the type from argument 2 third, so the script's argument
    // order differs from Fill's.
    if (IBuffer* buffer = BufferArgument(args)) buffer->Fill(KLGI32(args, 1), KLGI32(args, 4), KLGI32(args, 2), args[3]);
}

BUILTIN(buffer_get_size) {
    result.SetReal(-1);
    if (IBuffer* buffer = BufferArgument(args)) result.SetReal(buffer->Size());
}

BUILTIN(buffer_tell) {
    result.SetReal(-1);
    if (IBuffer* buffer = BufferArgument(args)) result.SetReal(buffer->GetPosition());
}

BUILTIN(buffer_resize) {
    (void)result;
    IBuffer* buffer = BufferArgument(args);
    if (!buffer) return;
    // A pending load still writes into this block.
    if (buffer->Users() > 0) {
        VM_Error("Cannot resize buffer, it's in use by %d others", buffer->Users());
        return;
    }
    buffer->Resize(KLGI32(args, 1));
}

BUILTIN(buffer_md5) {
    if (IBuffer* buffer = BufferArgument(args)) buffer->MD5(&result, KLGI32(args, 1), KLGI32(args, 2));
}

BUILTIN(buffer_sha1) {
    if (IBuffer* buffer = BufferArgument(args)) buffer->SHA1(&result, KLGI32(args, 1), KLGI32(args, 2));
}

BUILTIN(buffer_base64_encode) {
    if (IBuffer* buffer = BufferArgument(args)) buffer->Base64Encode(&result, KLGI32(args, 1), KLGI32(args, 2));
}

BUILTIN(buffer_base64_decode) {
    result.SetReal(-1);
    auto* buffer = new IBuffer();
    if (buffer->Base64Decode(KLGS(args, 0), 0, -1)) {
        result.SetReal(Buffer_Adopt(buffer));
        return;
    }
    delete buffer;
}

BUILTIN(buffer_base64_decode_ext) {
    (void)result;
    if (IBuffer* buffer = BufferArgument(args)) buffer->Base64Decode(KLGS(args, 1), KLGI32(args, 2), -1);
}

BUILTIN(buffer_sizeof) { result.SetReal(Buffer_SizeOf(KLGI32(args, 0))); }

BUILTIN(buffer_get_address) {
    if (IBuffer* buffer = BufferArgument(args)) result.SetPointer(buffer->Data(), false);
}

namespace {

bool SurfaceExists(int surface) {
    // False when no surface access table is installed or it has no exists callback, so both
    // surface built-ins then report the surface as missing.
    const SBufferSurfaceAccess* access = Buffer_GetSurfaceAccess();
    return access && access->exists && access->exists(surface);
}

}  // namespace

BUILTIN(buffer_get_surface) {
    (void)result;
    IBuffer* buffer = BufferArgument(args);
    if (!buffer) return;
    const int surface = KLGI32(args, 1);
    if (!SurfaceExists(surface)) {
        VM_Error("surface does not exist %d", surface);
        return;
    }
    // Arguments 2 to 4 go to GetSurface unchanged; buffer_set_surface below reads only argument 3
    // of them.
    buffer->GetSurface(surface, KLGI32(args, 2), KLGI32(args, 3), KLGI32(args, 4));
}

BUILTIN(buffer_set_surface) {
    (void)result;
    IBuffer* buffer = BufferArgument(args);
    if (!buffer) return;
    const int surface = KLGI32(args, 1);
    if (!SurfaceExists(surface)) {
        VM_Error("surface does not exist %d", surface);
        return;
    }
    buffer->SetSurface(surface, KLGI32(args, 3));
}

namespace {

// The first checks the vertex-buffer built-ins share; false after the report.
bool VertexSource(int vertexBuffer, const char* name, const char* verb, SBufferVertexView* view, bool extLike) {
    // Checks in a fixed order: the lookup must exist and find the vertex buffer, filling view;
    // then it must not be frozen; then it must have vertices, a format and data. extLike only
    // picks the wording of the first message.
    char text[256];
    if (!s_vertexLookup || !s_vertexLookup(vertexBuffer, view)) {
        if (extLike) snprintf(text, sizeof text, "%s: Illegal Vertex Buffer Index", name);
        else snprintf(text, sizeof text, "%s: Specified vertex buffer doesn't exist.", name);
        Code_Error_Report(text, false);
        return false;
    }
    if (view->frozen) {
        snprintf(text, sizeof text, "%s: Can't %s frozen vertex buffer.", name, verb);
        Code_Error_Report(text, false);
        return false;
    }
    if (view->vertexCount <= 0 || view->formatSize <= 0 || !view->data) {
        snprintf(text, sizeof text, "%s: Can't %s empty vertex buffer.", name, verb);
        Code_Error_Report(text, false);
        return false;
    }
    return true;
}

// Count and start checks of the _ext and copy forms; the count is clipped to the
// vertices after the start.
bool VertexRange(const SBufferVertexView& view, const char* name, int start, int* count) {
    char text[256];
    // Example: with 10 vertices, start 7 and count 5 give count 3, while count 0 or start 10 is
    // reported and refused.
    if (*count <= 0) {
        snprintf(text, sizeof text, "%s: Specified number of verts invalid.", name);
        Code_Error_Report(text, false);
        return false;
    }
    if (start < 0 || start >= view.vertexCount) {
        snprintf(text, sizeof text, "%s: Specified start vertex out of range.", name);
        Code_Error_Report(text, false);
        return false;
    }
    if (*count > view.vertexCount - start) *count = view.vertexCount - start;
    return true;
}

int VertexCopyInto(const SBufferVertexView& view, int type, int alignment, int start, int count) {
    // The length is taken in 64 bits so count times formatSize cannot overflow before the int
    // limit check: 100000000 vertices of 32 bytes is over 3e9 and refused. An unknown type makes
    // Buffer_Create give -1 and Buffer_Get null, so -1 returns.
    const int64_t length = static_cast<int64_t>(count) * view.formatSize;
    if (length > std::numeric_limits<int>::max() - 1024) return -1;
    const int id = Buffer_Create(static_cast<int>(length), type, alignment);
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer) return -1;
    // Copies the vertices from start into the new buffer at offset 0.
    Buffer_CopyData(buffer, view.data + static_cast<int64_t>(start) * view.formatSize,
                    static_cast<int>(length), 0, -1, 0, false, false, false);
    return id;
}

}  // namespace

BUILTIN(buffer_create_from_vertex_buffer) {
    result.SetReal(-1);
    const char* name = "buffer_create_from_vertex_buffer";
    SBufferVertexView view{};
    if (!VertexSource(KLGI32(args, 0), name, "create buffer from", &view, false)) return;
    const int alignment = KLGI32(args, 2);
    if (alignment < 1 || alignment > 1024) {
        Code_Error_Report("buffer_create_from_vertex_buffer: Illegal alignment size", false);
        return;
    }
    // Takes the whole vertex buffer, from vertex 0.
    const int id = VertexCopyInto(view, KLGI32(args, 1), alignment, 0, view.vertexCount);
    if (id < 0) Code_Error_Report("buffer_create_from_vertex_buffer: Error occurred created buffer", false);
    else result.SetReal(id);
}

BUILTIN(buffer_create_from_vertex_buffer_ext) {
    result.SetReal(-1);
    const char* name = "buffer_create_from_vertex_buffer_ext";
    SBufferVertexView view{};
    if (!VertexSource(KLGI32(args, 0), name, "create buffer from", &view, false)) return;
    const int alignment = KLGI32(args, 2);
    if (alignment < 1 || alignment > 1024) {
        Code_Error_Report("buffer_create_from_vertex_buffer_ext: Illegal alignment size", false);
        return;
    }
    const int start = KLGI32(args, 3);
    int count = KLGI32(args, 4);
    if (!VertexRange(view, name, start, &count)) return;
    const int id = VertexCopyInto(view, KLGI32(args, 1), alignment, start, count);
    if (id < 0) Code_Error_Report("buffer_create_from_vertex_buffer: Error occurred created buffer", false);
    else result.SetReal(id);
}

BUILTIN(buffer_copy_from_vertex_buffer) {
    (void)result;
    const char* name = "buffer_copy_from_vertex_buffer";
    SBufferVertexView view{};
    if (!VertexSource(KLGI32(args, 0), name, "copy from", &view, true)) return;
    const int start = KLGI32(args, 1);
    int count = KLGI32(args, 2);
    if (!VertexRange(view, name, start, &count)) return;
    IBuffer* destination = Buffer_Get(KLGI32(args, 3));
    if (!destination) {
        Code_Error_Report("buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index", false);
        return;
    }
    // The source length is the whole vertex data even though only count vertices from start are
    // copied. Start and count go in as byte amounts, so start 2 with 32-byte vertices begins at
    // byte 64.
    const int64_t all = static_cast<int64_t>(view.vertexCount) * view.formatSize;
    if (all > std::numeric_limits<int>::max() - 1024) return;
    // The seventh argument is true for a grow buffer or any buffer of size 0, and the eighth for a
    // wrap buffer.
    Buffer_CopyData(destination, view.data, static_cast<int>(all), start * view.formatSize, count * view.formatSize,
                    KLGI32(args, 4), destination->Type() == BUFFER_KIND_GROW || destination->Size() == 0,
                    destination->Type() == BUFFER_KIND_WRAP, false);
}

BUILTIN(buffer_compress) {
    result.SetReal(-1);
    // A bad id goes through Code_Error_Report rather than VM_Error. Arguments 1 and 2 go straight
    // to Compress, and the block becomes a new buffer, leaving this one unchanged.
    IBuffer* buffer = Buffer_Get(KLGI32(args, 0));
    if (!buffer) {
        Code_Error_Report("Error in buffer_compress(): Illegal Buffer Index", false);
        return;
    }
    int length = 0;
    uint8_t* block = buffer->Compress(KLGI32(args, 1), KLGI32(args, 2), &length);
    result.SetReal(AdoptBlock(block, length));
}

BUILTIN(buffer_decompress) {
    result.SetReal(-1);
    IBuffer* buffer = Buffer_Get(KLGI32(args, 0));
    if (!buffer) {
        Code_Error_Report("Error in buffer_decompress(): Illegal Buffer Index", false);
        return;
    }
    int length = 0;
    // Decompresses the whole buffer into a new one; the result is -1 when nothing comes back or
    // the block is empty.
    uint8_t* block = buffer->Decompress(&length);
    result.SetReal(AdoptBlock(block, length));
}

#undef BUILTIN

void InitBufferFunctions() {
    // Builds the table lock now, before any built-in that uses it is registered.
    AllocMutex();
    Code_RegisterBuiltin("buffer_create", F_buffer_create, 3);
    Code_RegisterBuiltin("buffer_delete", F_buffer_delete, 1);
    Code_RegisterBuiltin("buffer_write", F_buffer_write, 3);
    Code_RegisterBuiltin("buffer_read", F_buffer_read, 2);
    Code_RegisterBuiltin("buffer_poke", F_buffer_poke, 4);
    Code_RegisterBuiltin("buffer_peek", F_buffer_peek, 3);
    Code_RegisterBuiltin("buffer_seek", F_buffer_seek, 3);
    Code_RegisterBuiltin("buffer_save", F_buffer_save, 2);
    Code_RegisterBuiltin("buffer_save_ext", F_buffer_save_ext, 4);
    Code_RegisterBuiltin("buffer_load", F_buffer_load, 1);
    Code_RegisterBuiltin("buffer_load_ext", F_buffer_load_ext, 3);
    Code_RegisterBuiltin("buffer_load_partial", F_buffer_load_partial, 5);
    // Clears any asynchronous group state before the asynchronous built-ins are registered.
    Buffer_AsyncReset();
    Code_RegisterBuiltin("buffer_save_async", F_buffer_save_async, 4);
    Code_RegisterBuiltin("buffer_load_async", F_buffer_load_async, 4);
    Code_RegisterBuiltin("buffer_async_group_begin", F_buffer_async_group_begin, 1);
    Code_RegisterBuiltin("buffer_async_group_end", F_buffer_async_group_end, 0);
    Code_RegisterBuiltin("buffer_async_group_option", F_buffer_async_group_option, 2);
    Code_RegisterBuiltin("buffer_copy", F_buffer_copy, 5);
    Code_RegisterBuiltin("buffer_exists", F_buffer_exists, 1);
    Code_RegisterBuiltin("buffer_get_type", F_buffer_get_type, 1);
    Code_RegisterBuiltin("buffer_get_alignment", F_buffer_get_alignment, 1);
    Code_RegisterBuiltin("buffer_fill", F_buffer_fill, 5);
    Code_RegisterBuiltin("buffer_get_size", F_buffer_get_size, 1);
    Code_RegisterBuiltin("buffer_tell", F_buffer_tell, 1);
    Code_RegisterBuiltin("buffer_resize", F_buffer_resize, 2);
    Code_RegisterBuiltin("buffer_md5", F_buffer_md5, 3);
    Code_RegisterBuiltin("buffer_sha1", F_buffer_sha1, 3);
    Code_RegisterBuiltin("buffer_base64_encode", F_buffer_base64_encode, 3);
    Code_RegisterBuiltin("buffer_base64_decode", F_buffer_base64_decode, 1);
    Code_RegisterBuiltin("buffer_base64_decode_ext", F_buffer_base64_decode_ext, 3);
    Code_RegisterBuiltin("buffer_sizeof", F_buffer_sizeof, 1);
    Code_RegisterBuiltin("buffer_get_address", F_buffer_get_address, 1);
    Code_RegisterBuiltin("buffer_get_surface", F_buffer_get_surface, 5);
    Code_RegisterBuiltin("buffer_set_surface", F_buffer_set_surface, 5);
    Code_RegisterBuiltin("buffer_create_from_vertex_buffer", F_buffer_create_from_vertex_buffer, 3);
    Code_RegisterBuiltin("buffer_create_from_vertex_buffer_ext", F_buffer_create_from_vertex_buffer_ext, 5);
    Code_RegisterBuiltin("buffer_copy_from_vertex_buffer", F_buffer_copy_from_vertex_buffer, 5);
    Code_RegisterBuiltin("buffer_compress", F_buffer_compress, 3);
    Code_RegisterBuiltin("buffer_decompress", F_buffer_decompress, 1);
}
