// Minimal extension store until extension packages are loaded.
#include "Extension/Extension_Main.h"

int Extension_Find(const char* /*name*/) { return -1; }
