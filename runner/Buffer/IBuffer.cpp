// String items of the buffer, built on the typed operations.
#include "Buffer/IBuffer.h"

#include "Code/Code_Array.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"

int IBuffer::WriteString(const char* text) {
    SValue item;
    // A missing text is written as the one-character text 0x04.
    item.InitString(text ? text : "\x04");
    return Write(eBuffer_String, item);
}

char* IBuffer::ReadString() {
    SValue item;
    if (Read(eBuffer_String, item) != 0) return nullptr;
    if (item.Kind() != VALUE_STRING || !item.pString || !item.pString->text) return nullptr;
    return String_Dup(item.pString->text);
}
