// What the resource built-in files share: the routine signature, reports and
// log lines, and the reading of the screen or a surface into a bitmap.
#pragma once
#include "Function/Function_Resource_List.h"

class TBitmap;

#define RES_BUILTIN(name)                                                                                                  \
    void Res_##name([[maybe_unused]] SValue& result, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, \
                    [[maybe_unused]] int argc, [[maybe_unused]] SValue* args)

// A non-fatal runtime error; the built-in returns after it.
void Resource_Report(const char* message);
// A line on the debug output console.
void Resource_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The rectangle of the screen (or of a surface) as a new platform bitmap; null
// when nothing can be read.
TBitmap* Resource_ReadScreen(int x, int y, int width, int height);
TBitmap* Resource_ReadSurface(int surface, int x, int y, int width, int height);
