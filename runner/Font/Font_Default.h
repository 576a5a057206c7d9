// The pixels and glyph tables of the runner's two built-in fonts, made at build
// time from a monospaced bold face (tools/fonts): the debug font sheet, which
// is built-in image 15 and serves both the legacy default font and the debug
// overlay, and the default font record of newer archives with its PNG.
#pragma once
#include <cstdint>

#include "Font/Font_Class.h"

// 256 x 128 pixels, white with the coverage as alpha (0xAABBGGRR words).
constexpr int kDebugFontWidth = 256, kDebugFontHeight = 128;
extern const uint32_t g_DebugFontImage[256 * 128];
// The legacy default font: {x, y, width, height} of characters 32 to 136 on
// the sheet, looked up by character - 32; the width is also the advance.
constexpr int kDebugFontFirst = 32, kDebugFontLast = 136;
extern const uint8_t g_DebugFontGlyphs[105 * 4];
// The debug overlay's metrics: {u, v, width, height} for codes 0 to 127.
extern const uint8_t g_DebugOverlayMetrics[128 * 4];
// The default font of newer archives: characters 32 to 127 on a 256 x 128 PNG.
extern const SDefaultFontRecord g_DefaultFontRecord;
