// The records of extension packages: a package holds files, a file holds the
// functions scripts call by name and names its initialisation and finalisation
// functions. A missing text of the archive stays null.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class CExtension;

// Argument and result types of an extension function.
constexpr int32_t EXTENSION_TYPE_STRING = 1;
constexpr int32_t EXTENSION_TYPE_REAL = 2;
constexpr int EXTENSION_MAX_ARGUMENT_TYPES = 16;

// An owned, tracked copy of a text; null for a missing one.
class CExtensionText {
public:
    CExtensionText() = default;
    ~CExtensionText();
    CExtensionText(const CExtensionText&) = delete;
    CExtensionText& operator=(const CExtensionText&) = delete;

    void Set(const char* text);  // copies; null stays null
    const char* Get() const { return m_text; }
    // Present and equal to text (case-sensitive); a missing text equals nothing.
    bool Equals(const char* text) const;

private:
    char* m_text = nullptr;
};

class CExtensionFunction {
public:
    CExtensionText name;          // what scripts call
    CExtensionText externalName;  // the native routine or method behind it
    int32_t kind = 0;             // 12: calling convention 0 for the native binder, else 1
    int32_t id = 0;               // index of the per-id tables; the archive counts from 1
    int32_t argumentCount = -1;
    int32_t resultType = EXTENSION_TYPE_REAL;
    CExtension* package = nullptr;  // set when the extensions are prepared

    // Slots from 16 on read as real; writing them is ignored.
    int32_t GetArgumentType(int slot) const;
    void SetArgumentType(int slot, int32_t type);
    const int32_t* ArgumentTypes() const { return m_argumentTypes; }

private:
    int32_t m_argumentTypes[EXTENSION_MAX_ARGUMENT_TYPES] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
};

class CExtensionFile {
public:
    CExtensionText fileName;
    int32_t kind = 0;
    CExtensionText initName;
    CExtensionText finalName;

    // A negative count counts as 0; new slots get fresh functions.
    void SetFunctionCount(int32_t count);
    int32_t GetFunctionCount() const { return static_cast<int32_t>(m_functions.size()); }
    CExtensionFunction* GetFunction(int32_t i) const;  // null out of range

private:
    std::vector<std::unique_ptr<CExtensionFunction>> m_functions;
};

class CExtension {
public:
    // The folder name starts as "temp<0..998>" until the archive's replaces it.
    CExtension();

    CExtensionText name;
    CExtensionText folderName;
    CExtensionText className;  // the native class that serves the functions

    void SetFileCount(int32_t count);
    int32_t GetFileCount() const { return static_cast<int32_t>(m_files.size()); }
    CExtensionFile* GetFile(int32_t i) const;  // null out of range

    // The first function of the package (files in order, then functions in
    // order) whose name is exactly the text; null when none.
    CExtensionFunction* FindFunction(const char* name) const;

private:
    std::vector<std::unique_ptr<CExtensionFile>> m_files;
};
