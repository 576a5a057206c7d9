// Reference-counted payloads of string and array values. Copies of a value share
// one record; the last release frees it. Reference counts are raised without a
// lock and lowered under the runtime lock.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Code/Code_Value.h"

class Mutex;

// The runtime lock ("MemoryManagerMutex", distinct from the allocator's lock):
// taken when a string or array loses a reference and around error reporting.
// Constructed on first use.
Mutex& Code_RuntimeLock();

struct SRefString {
    char* text;        // NUL-terminated tracked copy, may be null
    int32_t refCount;
    int32_t length;    // byte length of text, 0 when text is null

    // A record with its own tracked copy of the text (null stays null), count 1.
    explicit SRefString(const char* source);
    SRefString(const SRefString&) = delete;
    SRefString& operator=(const SRefString&) = delete;

    // Under the runtime lock: one reference less; the last frees text and record.
    void Release();
    // Same as Release; used for the kept last-error text.
    void DecRef() { Release(); }
    void AddRef() { ++refCount; }

    const char* Text() const { return text; }

    // Records come from the tracked allocator.
    static void* operator new(size_t size);
    static void operator delete(void* block);

private:
    ~SRefString() = default;
};

struct SArrayRow {
    int32_t length;    // number of items
    SValue* items;     // null when length is 0
};

struct SRefArray {
    int32_t refCount;
    SArrayRow* rows;
    const SValue* owner;  // the value writing in place; compared by address only
    int32_t visitMark;    // value-to-text cycle guard
    int32_t rowCount;

    // count 1, the given owner, no rows.
    static SRefArray* New(const SValue* owner);
    // A private copy for newOwner (count 1); the source loses one reference
    // (it was shared, so it stays alive). Null stays null.
    static SRefArray* Duplicate(SRefArray* source, const SValue* newOwner);

    SArrayRow* Row(int32_t row) { return (row >= 0 && row < rowCount) ? &rows[row] : nullptr; }
};

// Failed-read record: filled by the array and variable readers before they
// report failure; the callers word their errors from it. Set, never cleared here.
struct SFailedRead {
    bool outOfRange;
    int32_t row;
    int32_t column;
    int32_t rowCount;   // 0 without a record
    int32_t rowLength;  // -1 when the row does not exist
    bool noInstance;    // a target named an object with no instance
};
extern SFailedRead g_FailedRead;

// Splits a two-dimensional index (truncating: -1 is row 0, column -1).
inline int32_t Array_IndexRow(int32_t index) { return index / ARRAY_ROW_STRIDE; }
inline int32_t Array_IndexColumn(int32_t index) { return index % ARRAY_ROW_STRIDE; }

// The element at (row, column) for a write, growing the row table and the row
// (new elements are reals 0); null for a negative row or column (the
// out-of-range record is filled) or when memory ran out.
SValue* Array_GrowToElement(SRefArray* array, int32_t row, int32_t column);

// Grows the row table to at least rowCount rows (new rows empty); false when
// memory ran out.
bool Array_GrowRows(SRefArray* array, int32_t rowCount);

// Owner of an array that no live value may write in place (see Code_SetIndexed).
extern const SValue g_ArrayDetachedOwner;

// Destroys an array record whose count has dropped: every element released and
// set to undefined, then every row, the row table and the record freed.
void Array_Destroy(SRefArray* array);
