// The drawing built-ins through the built-in table as compiled code calls
// them: 10,000 draw_sprite_ext of a four-frame 16 x 16 sprite, and 100
// draw_text of a 200-character text of five lines. GL is switched to its call
// log, so only the runner's CPU work is measured.
#include <benchmark/benchmark.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Font/Font_Main.h"
#include "Function/Function_Draw.h"
#include "Function/Function_SpriteDraw.h"
#include "Function/Function_Text.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_View.h"
#include "IO/iPad/LoadSave.h"
#include "Sprite/Sprite_Main.h"

namespace {
// The display, the device and the view all use this size, and the sprite positions are kept inside
// it.
constexpr int kWidth = 320, kHeight = 568;

void StartLoggedGraphics() {
    g_GRDrawLogOn = false;
    GLC_SetMode(true, false);
    GR_SetDisplaySize(kWidth, kHeight);
    GR_D3D_Init(nullptr, kWidth, kHeight, 0);
    GR_SetViewTransform(0, 0, kWidth, kHeight, 0);
    // The table is cleared first, so it holds only the drawing, text and sprite-drawing built-ins,
    // found later by name.
    Function_Free();
    Draw_RegisterFunctions();
    Text_RegisterFunctions();
    SpriteDraw_RegisterFunctions();
}

int Builtin(const char* name) {
    // The index starts at -1, and the result of Function_Find is not checked.
    int index = -1;
    Function_Find(name, &index);
    return index;
}
}  // namespace

static void BM_DrawSpriteExt10000(benchmark::State& state) {
    StartLoggedGraphics();
    // A strip 64 wide and 16 high cut into 4 frames gives four 16 x 16 frames.
    std::vector<uint32_t> pixels(64 * 16, 0xFFFFFFFFu);
    const int sprite = Sprite_AddFromPixels(pixels.data(), 64, 16, 4, false, false, 8, 8);
    const int routine = Builtin("draw_sprite_ext");
    SValue values[9];
    SValue* args[9];
    // The pointers stay fixed; only the values they point at change from call to call.
    for (int i = 0; i < 9; ++i) args[i] = &values[i];
    SValue result;
    int draws = 0;
    for (auto _ : state) {
        const int before = GR_BatchCount;
        for (int i = 0; i < 10000; ++i) {
            // Arguments: sprite, frame (i & 3 cycles 0 to 3), x, y, x and y scale 1, angle i %
            // 360, white, alpha 1; for i = 5, x = 8 + 185 % 304 = 193 and y = 8 + 455 % 552 = 463.
            values[0] = SValue::Real(sprite);
            values[1] = SValue::Real(i & 3);
            values[2] = SValue::Real(8 + (i * 37) % (kWidth - 16));
            values[3] = SValue::Real(8 + (i * 91) % (kHeight - 16));
            values[4] = SValue::Real(1);
            values[5] = SValue::Real(1);
            values[6] = SValue::Real(i % 360);
            values[7] = SValue::Real(0xFFFFFF);
            values[8] = SValue::Real(1);
            VM_CallBuiltin(nullptr, nullptr, result, 9, routine, args);
        }
        // Flushing draws what is still batched, so the count includes the last batch; the log is
        // cleared every iteration so it does not grow.
        GR_Batch_Flush();
        draws = GR_BatchCount - before;
        GLC_ClearLog();
    }
    // Draw calls per 10,000 sprites (the batch's own count: the call log keeps
    // only its first calls); each frame of the sprite is a texture of its own.
    state.counters["draws"] = draws;
    // The sprite and the table are released so later benchmarks start without them.
    Sprite_Delete(sprite);
    Function_Free();
}
BENCHMARK(BM_DrawSpriteExt10000)->Unit(benchmark::kMillisecond);

static void BM_DrawText100(benchmark::State& state) {
    StartLoggedGraphics();
    struct stat st;
    int font = -1;
    // The font exists only where the DejaVu package is installed; the second directory given is
    // the one the font file is found in.
    if (stat("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", &st) == 0) {
        LoadSave_SetDirectories("/nonexistent", "/usr/share/fonts/truetype/dejavu");
        Font_Init();
        font = Font_Add("DejaVuSansMono.ttf", false, false, 32, 127, 12);
    }
    if (font < 0) {
        state.SkipWithError("needs fonts-dejavu-core");
        return;
    }
    GR_Text_SetFont(font);
    std::string text;
    // A newline at i = 39, 79, 119, 159 and 199, with the last one replaced by the full stop,
    // leaves four newlines and so five lines of 39 or 40 characters.
    for (int i = 0; i < 200; ++i) text += (i % 40 == 39) ? '\n' : char('a' + i % 26);
    text.back() = '.';  // 200 characters, five lines
    const int routine = Builtin("draw_text");
    SValue values[3];
    // The text is set once outside the loop; only the position changes per call.
    values[2].SetString(text.c_str());
    SValue* args[3] = {&values[0], &values[1], &values[2]};
    SValue result;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            // x runs 10 to 59 and y climbs 4 pixels per call, from 10 to 406.
            values[0] = SValue::Real(10 + i % 50);
            values[1] = SValue::Real(10 + i * 4);
            VM_CallBuiltin(nullptr, nullptr, result, 3, routine, args);
        }
        GR_Batch_Flush();
        GLC_ClearLog();
    }
    // Text state, fonts and the table are released so that later benchmarks start without them.
    GR_Text_ResetState();
    Font_FreeAll();
    Function_Free();
}
BENCHMARK(BM_DrawText100)->Unit(benchmark::kMillisecond);
