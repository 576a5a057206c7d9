/*
 * Keeps lists in a process-wide vector of slots addressed by index; destroy deletes a list and
 * leaves its slot null, and create reuses such slots, so the indices of other lists never shift.
 */
#include "Support/Support_DsListStub.h"

#include "Code/Code_Error.h"

namespace {
std::vector<CDsList*> s_lists;
}

int32_t DsList_Create() {
    // Lowest null slot first: after lists 0, 1 and 2 exist and 1 is destroyed, the next create
    // answers 1.
    for (size_t i = 0; i < s_lists.size(); ++i)
        if (!s_lists[i]) {
            s_lists[i] = new CDsList;
            return static_cast<int32_t>(i);
        }
    s_lists.push_back(new CDsList);
    return static_cast<int32_t>(s_lists.size() - 1);
}

CDsList* DsList_Get(int32_t index) {
    if (index >= 0 && static_cast<size_t>(index) < s_lists.size() && s_lists[static_cast<size_t>(index)])
        return s_lists[static_cast<size_t>(index)];
    Code_Error_Report("Data structure with index does not exist.", false);
    return nullptr;
}

bool DsList_Destroy(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= s_lists.size() || !s_lists[static_cast<size_t>(index)]) return false;
    delete s_lists[static_cast<size_t>(index)];
    s_lists[static_cast<size_t>(index)] = nullptr;
    return true;
}

void DsList_FreeAll() {
    for (CDsList* list : s_lists) delete list;
    s_lists.clear();
}
