// ds_list: ordered lists of values addressed by pool id. A value may carry a
// nested-map or nested-list mark; clearing or destroying the list destroys
// the containers its marked values name.
#pragma once
#include <cstdint>
#include <string>

#include "Code/Code_Value.h"

class CDsList {
public:
    CDsList() = default;
    virtual ~CDsList();
    CDsList(const CDsList&) = delete;
    CDsList& operator=(const CDsList&) = delete;

    // Appends a copy (marks kept).
    void Add(const SValue& value);
    // 0 <= position <= count, else nothing.
    void Insert(int32_t position, const SValue& value);
    // position >= 0 (the caller checks); extends the list; out receives the old slot.
    void Set(int32_t position, const SValue& value, SValue* out);
    void Replace(int32_t position, const SValue& value);
    void Delete(int32_t position);
    // The slot at the position, null outside 0..count-1.
    SValue* GetItem(int32_t position) const;
    int32_t FindIndex(const SValue& value) const;
    void Sort(bool ascending);
    void Shuffle();
    // Destroys the containers named by marked values (under "DsMutex").
    void Clear();
    void Assign(const CDsList* source);
    bool Empty() const { return m_count == 0; }
    int32_t Size() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    std::string WriteToString() const;
    void ReadFromString(const char* text, bool legacy);

private:
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    SValue* m_storage = nullptr;
};

// A new empty list in the lowest free slot; answers its id.
int32_t DsList_Create();
// A list slot without a list (the caller stores one with DsList_Store).
int32_t DsList_NewSlot();
void DsList_Store(int32_t id, CDsList* list);
// The list, or null after reporting "Data structure with index does not exist.".
CDsList* DsList_Get(int32_t id);
// The list, or null without a message.
CDsList* DsList_Find(int32_t id);
// Clears (nested containers go too) and deletes the list; false for a bad id.
bool DsList_Destroy(int32_t id);
int32_t DsList_CountLive();
// Slots handed out so far (highest id ever used plus one).
int32_t DsList_PoolCount();
void DsList_FreeAll();
