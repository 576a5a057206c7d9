#include "Debug/Debug_Output.h"

#include <cstring>

#include "Platform/Mutex.h"

namespace {
// Loader and audio threads log too, so appends are serialised.
Mutex s_outputMutex("DebugOutputMutex");
char s_output[kDebugOutputMax + 1];
int s_outputLength;
}  // namespace

void Debug_AppendOutput(const char* text) {
    if (!text) return;
    MutexLock lock(s_outputMutex);
    // A text that would pass the capacity is dropped whole: half a line would
    // mislead more than a missing one.
    const size_t room = static_cast<size_t>(kDebugOutputMax - s_outputLength);
    const size_t length = strnlen(text, room + 1);
    if (length > room) return;
    memcpy(s_output + s_outputLength, text, length);
    s_outputLength += static_cast<int>(length);
    s_output[s_outputLength] = '\0';
}

const char* Debug_GetOutput() { return s_output; }

int Debug_GetOutputLength() {
    MutexLock lock(s_outputMutex);
    return s_outputLength;
}

void Debug_ClearOutput() {
    MutexLock lock(s_outputMutex);
    s_outputLength = 0;
    s_output[0] = '\0';
}
