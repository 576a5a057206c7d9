// The resource built-ins: queries and changes of sprites, backgrounds, sounds,
// fonts, paths, scripts, timelines, objects and rooms while the game runs, and
// the lookup of any resource by name.
#pragma once

// Registers the area's built-ins in their order; the archive generation picks
// the set (209 names for the newer archives, 197 for the older).
void InitResourceFunctions();
// How many names InitResourceFunctions registers for that generation.
int Resource_BuiltinCount(bool generation2);

// The texture debug level of texture_debug_messages: 0 silent, 1 textures of a
// texture group, 2 and above every texture.
extern int g_TextureDebugLevel;
// Lines of the texture debug level, written when a texture is unpacked onto the
// GPU or flushed from it.
void Texture_LogUnpacked(int texture);
void Texture_LogFlushed(int texture);
