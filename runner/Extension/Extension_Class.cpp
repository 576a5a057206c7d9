// Extension package, file and function records.
#include "Extension/Extension_Class.h"

#include <cstdio>
#include <cstring>

#include "Code/Code_Convert.h"
#include "Code/Code_String.h"
#include "Platform/Random.h"

CExtensionText::~CExtensionText() { Code_Free(m_text); }

// The copy is made before the old text is freed, so passing this object's own Get() still copies
// valid memory.
void CExtensionText::Set(const char* text) {
    char* copy = String_Dup(text);
    Code_Free(m_text);
    m_text = copy;
}

bool CExtensionText::Equals(const char* text) const { return m_text && text && strcmp(m_text, text) == 0; }

int32_t CExtensionFunction::GetArgumentType(int slot) const {
    // Out-of-range slots report real, the same type every in-range slot starts with.
    return slot >= 0 && slot < EXTENSION_MAX_ARGUMENT_TYPES ? m_argumentTypes[slot] : EXTENSION_TYPE_REAL;
}

void CExtensionFunction::SetArgumentType(int slot, int32_t type) {
    if (slot >= 0 && slot < EXTENSION_MAX_ARGUMENT_TYPES) m_argumentTypes[slot] = type;
}

// Resizing keeps existing functions. Shrinking destroys the trailing ones through unique_ptr, and
// growing fills only the new slots: going from 2 to 5 keeps the first two and creates three.
void CExtensionFile::SetFunctionCount(int32_t count) {
    if (count < 0) count = 0;
    const size_t old = m_functions.size();
    m_functions.resize(size_t(count));
    for (size_t i = old; i < m_functions.size(); ++i) m_functions[i] = std::make_unique<CExtensionFunction>();
}

CExtensionFunction* CExtensionFile::GetFunction(int32_t i) const {
    return i >= 0 && size_t(i) < m_functions.size() ? m_functions[size_t(i)].get() : nullptr;
}

// The 32-byte buffer holds "temp" followed by the number Random_Int returns.
CExtension::CExtension() {
    char folder[32];
    snprintf(folder, sizeof folder, "temp%u", Random_Int(999));
    folderName.Set(folder);
}

void CExtension::SetFileCount(int32_t count) {
    if (count < 0) count = 0;
    const size_t old = m_files.size();
    m_files.resize(size_t(count));
    for (size_t i = old; i < m_files.size(); ++i) m_files[i] = std::make_unique<CExtensionFile>();
}

CExtensionFile* CExtension::GetFile(int32_t i) const {
    return i >= 0 && size_t(i) < m_files.size() ? m_files[size_t(i)].get() : nullptr;
}

// The function pointer is used without a null check. This relies on SetFunctionCount filling every
// slot. A null name matches nothing, because Equals rejects null.
CExtensionFunction* CExtension::FindFunction(const char* name) const {
    for (const auto& file : m_files)
        for (int32_t f = 0; f < file->GetFunctionCount(); ++f) {
            CExtensionFunction* function = file->GetFunction(f);
            if (function->name.Equals(name)) return function;
        }
    return nullptr;
}
