/*
 * Reads the text of the runtime's kept last error, or empty when there is none.
 */
#include "ErrorCapture.h"

#include "Code/Code_Array.h"

std::string LastErrorText() {
    SRefString* record = Code_Error_LastError();
    return record && record->text ? record->text : "";
}
