/*
 * Stores the shell's window host pointer and returns it unchanged.
 */
#include "Platform/Platform_Window.h"

namespace {
const SWindowHost* s_host = nullptr;
}  // namespace

void Window_SetHost(const SWindowHost* host) { s_host = host; }
const SWindowHost* Window_Host() { return s_host; }
