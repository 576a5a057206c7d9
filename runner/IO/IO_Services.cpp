// Minimal bodies of the services declared in IO_Services.h: an identity
// mapping (one view, no letterbox), a caption.
#include "IO/IO_Services.h"

#include <string>

#include "Devize/Vornic.h"

namespace {
std::string s_caption;
}  // namespace

void IO_DeviceToRoom(int32_t x, int32_t y, int32_t* roomX, int32_t* roomY) {
    *roomX = x;
    *roomY = y;
}
void IO_DeviceToRoomInView(int32_t, int32_t x, int32_t y, int32_t* roomX, int32_t* roomY) {
    IO_DeviceToRoom(x, y, roomX, roomY);
}
int32_t IO_FindViewAt(int32_t, int32_t) { return -1; }
void Window_SetCaption(const char* caption) { s_caption = caption ? caption : ""; }
const char* Window_GetCaption() { return s_caption.c_str(); }

