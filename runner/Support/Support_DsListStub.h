// The least of the ds_list store that the collision list queries need until
// the data-structure area provides it: lists of values by index. The names are
// the ones that area gives, so its own definitions replace these one for one.
#pragma once
#include <cstdint>
#include <vector>

#include "Code/Code_Value.h"

class CDsList {
public:
    // Appends a copy of the value.
    void Add(const SValue& value) { m_items.push_back(value); }
    int32_t Size() const { return static_cast<int32_t>(m_items.size()); }
    // The item at 0 <= index < Size().
    const SValue& GetItem(int32_t index) const { return m_items[static_cast<size_t>(index)]; }
    void Clear() { m_items.clear(); }

private:
    std::vector<SValue> m_items;
};

// A new empty list in the lowest empty slot; answers its index.
int32_t DsList_Create();
// The list of that index; null, with the non-fatal runtime error "Data
// structure with index does not exist.", when the slot is empty or out of range.
CDsList* DsList_Get(int32_t index);
// Deletes the list and empties its slot; false when the index names no list.
bool DsList_Destroy(int32_t index);
// Deletes every list (game end).
void DsList_FreeAll();
