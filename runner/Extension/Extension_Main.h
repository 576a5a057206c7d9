// The extension functions as the built-in function lookup sees them.
#pragma once

// The id of the extension function with exactly that name, -1 when none.
int Extension_Find(const char* name);
