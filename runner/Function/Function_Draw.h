// The draw state, colour and primitive built-ins: draw colour and alpha, colour
// words, blend and write state, clearing, pixel reads, the immediate-mode
// primitives and the user primitive builder.
#pragma once

void Draw_RegisterFunctions();
