// String and array records, the two-dimensional index and element access with
// growth and copy-on-write.
#include "Code/Code_Array.h"

#include <cstring>
#include <new>

#include "Code/Code_Error.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"

SFailedRead g_FailedRead;

Mutex& Code_RuntimeLock() {
    // Never destroyed: values may still be released while the process exits.
    static Mutex* s_lock = new Mutex("MemoryManagerMutex");
    return *s_lock;
}

// ---- SRefString ------------------------------------------------------------

void* SRefString::operator new(size_t size) { return MemoryManager::Alloc(size, __FILE__, __LINE__, false); }

void SRefString::operator delete(void* block) { MemoryManager::Free(block); }

SRefString::SRefString(const char* source) : text(nullptr), refCount(1), length(0) {
    if (source) {
        size_t n = strlen(source);
        text = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, false));
        memcpy(text, source, n + 1);
        length = static_cast<int32_t>(n);
    }
}

void SRefString::Release() {
    MutexLock lock(Code_RuntimeLock());
    if (--refCount == 0) {
        MemoryManager::Free(text);
        text = nullptr;
        length = 0;
        delete this;
    }
}

// ---- SRefArray ---------------------------------------------------------------

namespace {

// Grows a row table or item array to hold `count` entries. The block is
// requested in powers of two so that appending element by element reallocates
// only O(log n) times (the allocator hands back the same block while it fits).
// The added entries are zeroed here (reals 0, empty rows) whatever the
// allocator does with grown bytes. False when the allocation failed; the old
// block is then untouched.
template <class T>
bool GrowZeroed(T** block, int32_t oldCount, int32_t count) {
    size_t need = static_cast<size_t>(count) * sizeof(T);
    size_t request = 64;
    while (request < need) request *= 2;
    void* grown = MemoryManager::ReAlloc(*block, request, __FILE__, __LINE__);
    if (!grown) return false;
    *block = static_cast<T*>(grown);
    memset(static_cast<void*>(*block + oldCount), 0, static_cast<size_t>(count - oldCount) * sizeof(T));
    return true;
}

// Handed out by operator[] after an index error so callers never see null.
SValue* ScratchUndefined() {
    static SValue* s_scratch = new SValue();
    if (s_scratch->NeedsFree()) s_scratch->Free();
    *s_scratch = SValue();
    return s_scratch;
}

void FillOutOfRange(const SRefArray* array, int32_t row, int32_t column) {
    g_FailedRead.outOfRange = true;
    g_FailedRead.row = row;
    g_FailedRead.column = column;
    g_FailedRead.rowCount = array ? array->rowCount : 0;
    g_FailedRead.rowLength = (array && row >= 0 && row < array->rowCount) ? array->rows[row].length : -1;
}

// Moves a prepared value into a slot without touching reference counts: the
// references travel with it and `from` is left undefined.
inline void MoveInto(SValue* slot, SValue* from) {
    memcpy(static_cast<void*>(slot), static_cast<const void*>(from), sizeof(SValue));
    new (from) SValue();
}

}  // namespace

bool Array_GrowRows(SRefArray* array, int32_t rowCount) {
    if (rowCount <= array->rowCount) return true;
    if (!GrowZeroed(&array->rows, array->rowCount, rowCount)) return false;
    array->rowCount = rowCount;
    return true;
}

// The element for a write at (row, column), growing the row table and the row;
// null for a negative row or column.
SValue* Array_GrowToElement(SRefArray* array, int32_t row, int32_t column) {
    if (row < 0 || column < 0) {
        FillOutOfRange(array, row, column);
        return nullptr;
    }
    if (!Array_GrowRows(array, row + 1)) return nullptr;
    SArrayRow& r = array->rows[row];
    if (column >= r.length) {
        if (!GrowZeroed(&r.items, r.length < 0 ? 0 : r.length, column + 1)) return nullptr;
        r.length = column + 1;
    }
    return &r.items[column];
}

namespace {

// Stores an already-made copy into the element at index.
void StoreElement(SRefArray* array, SValue* copy, int index) {
    MemoryScope_Begin("Array Set Value");
    SValue* element = Array_GrowToElement(array, Array_IndexRow(index), Array_IndexColumn(index));
    if (element) {
        if (element->NeedsFree()) element->Free();
        MoveInto(element, copy);
    }
    MemoryScope_End();
}

// Makes value hold an array it may write in place: a new one when it holds none,
// a private duplicate when it shares one it does not own.
SRefArray* ArrayForWrite(SValue* value) {
    if (value->Kind() != VALUE_ARRAY || !value->pArray) {
        if (value->NeedsFree()) value->Free();
        value->pArray = SRefArray::New(value);
        value->flags = 0;
        value->kind = VALUE_ARRAY;
    } else if (value->pArray->refCount != 1 && value->pArray->owner != value) {
        value->pArray = SRefArray::Duplicate(value->pArray, value);
    }
    return value->pArray;
}

}  // namespace

// Owner given to an array that a value-to-value assignment or an element store
// would otherwise hand to a temporary or a foreign value: no live value has this
// address, so nothing writes in place while the array is shared.
const SValue g_ArrayDetachedOwner;

SRefArray* SRefArray::New(const SValue* owner) {
    SRefArray* array = static_cast<SRefArray*>(MemoryManager::Alloc(sizeof(SRefArray), __FILE__, __LINE__, true));
    array->refCount = 1;
    array->owner = owner;
    return array;
}

SRefArray* SRefArray::Duplicate(SRefArray* source, const SValue* newOwner) {
    if (!source) return nullptr;
    SRefArray* copy = New(newOwner);
    if (source->rowCount > 0) {
        copy->rows = static_cast<SArrayRow*>(
            MemoryManager::Alloc(static_cast<size_t>(source->rowCount) * sizeof(SArrayRow), __FILE__, __LINE__, true));
        copy->rowCount = source->rowCount;
        for (int32_t r = 0; r < source->rowCount; ++r) {
            const SArrayRow& from = source->rows[r];
            if (from.length <= 0 || !from.items) continue;
            SArrayRow& to = copy->rows[r];
            to.items = static_cast<SValue*>(
                MemoryManager::Alloc(static_cast<size_t>(from.length) * sizeof(SValue), __FILE__, __LINE__, false));
            to.length = from.length;
            for (int32_t i = 0; i < from.length; ++i) new (&to.items[i]) SValue(from.items[i]);
        }
    }
    // The caller's reference moves to the copy. The source was shared, so it
    // stays alive; should a caller duplicate an unshared array, release it properly.
    if (--source->refCount <= 0) {
        MutexLock lock(Code_RuntimeLock());
        Array_Destroy(source);
    }
    return copy;
}

void Array_Destroy(SRefArray* array) {
    MutexLock lock(Code_RuntimeLock());
    for (int32_t r = 0; r < array->rowCount; ++r) {
        SArrayRow& row = array->rows[r];
        for (int32_t i = 0; i < row.length; ++i) {
            SValue& element = row.items[i];
            if (element.NeedsFree()) element.Free();
            element.v64 = 0;
            element.flags = 0;
            element.kind = VALUE_UNDEFINED;
        }
        MemoryManager::Free(row.items);
    }
    MemoryManager::Free(array->rows);
    MemoryManager::Free(array);
}

// ---- element access -------------------------------------------------------------

SValue* SValue::operator[](int index) {
    if (Kind() != VALUE_ARRAY || !pArray) {
        VM_Error("trying to index variable that is not an array");
        return this;
    }
    SRefArray* array = pArray;
    if (!array->owner) array->owner = this;
    int32_t row = Array_IndexRow(index);
    int32_t column = Array_IndexColumn(index);
    if (row < 0 || row >= array->rowCount) {
        VM_Error("first index out of bounds request %d maximum size is %d", row, array->rowCount);
        return ScratchUndefined();
    }
    const SArrayRow& r = array->rows[row];
    if (column < 0 || column >= r.length) {
        VM_Error("second index out of bounds request %d,%d maximum size is %d", row, column, array->rowCount);
        return ScratchUndefined();
    }
    return &r.items[column];
}

bool Code_GetIndexed(SValue* out, const SValue* source, int index) {
    if (index == ARRAY_INDEX_NONE) {
        if (source->Kind() == VALUE_ARRAY && source->pArray && !source->pArray->owner) source->pArray->owner = source;
        *out = *source;
        return true;
    }
    if (source->Kind() != VALUE_ARRAY) {
        VM_Error("trying to index a variable which is not an array");
        *out = *source;
        return true;
    }
    SRefArray* array = source->pArray;
    int32_t row = Array_IndexRow(index);
    int32_t column = Array_IndexColumn(index);
    if (array) {
        if (!array->owner) array->owner = source;
        if (row >= 0 && row < array->rowCount) {
            const SArrayRow& r = array->rows[row];
            if (column >= 0 && column < r.length) {
                *out = r.items[column];
                return true;
            }
        }
    }
    FillOutOfRange(array, row, column);
    out->SetReal(0.0);
    return false;
}

void Code_SetIndexed(SValue* destination, const SValue* source, int index) {
    if (index == ARRAY_INDEX_NONE) {
        if (source->Kind() == VALUE_ARRAY && source->pArray && !source->pArray->owner) source->pArray->owner = source;
        *destination = *source;
        return;
    }
    // Copied first: the source may live inside the destination's array, whose
    // storage the write below can release or move.
    SValue copy(*source);
    SRefArray* array = ArrayForWrite(destination);
    if (!array->owner) array->owner = &g_ArrayDetachedOwner;
    StoreElement(array, &copy, index);
}

void Code_SetArrayElement(SValue* arrayValue, const SValue* source, int index) {
    if (arrayValue->Kind() != VALUE_ARRAY || !arrayValue->pArray) return;
    SValue copy(*source);
    StoreElement(arrayValue->pArray, &copy, index);
}

SValue* Code_ElementForRead(const SValue* value, int index) {
    if (value->Kind() == VALUE_UNSET) {
        VM_Error("ARRAY argument is unset");
        return nullptr;
    }
    if (value->Kind() != VALUE_ARRAY || !value->pArray) return nullptr;
    SArrayRow* row = value->pArray->Row(Array_IndexRow(index));
    int32_t column = Array_IndexColumn(index);
    if (!row || column < 0 || column >= row->length) return nullptr;
    return &row->items[column];
}

SValue* Code_ElementForWrite(SValue* value, int index) {
    SRefArray* array = ArrayForWrite(value);
    MemoryScope_Begin("Array Set Value");
    SValue* element = Array_GrowToElement(array, Array_IndexRow(index), Array_IndexColumn(index));
    MemoryScope_End();
    return element;
}
