// The resource built-ins: queries and changes of sprites, backgrounds, sounds,
// fonts, paths, scripts, timelines, objects and rooms while the game runs, and
// the lookup of any resource by name.
#pragma once

void InitResourceFunctions();
