/*
 * Keeps per-frame timing bars and draws the debug overlay over the display. Frame code calls
 * DebugBar_StartFrame, or lets the first DebugBar_Begin or Debug_DrawOverlay call it, then nests
 * Begin/End pairs into a fixed record array. Debug_DrawOverlay closes the outer "Total" bar,
 * derives the frame rate, handles taps on the overlay and, for each flag set in
 * g_RunnerOptions.debugOutputMask, draws between Debug_BeginOverlay and Debug_EndOverlay. All text
 * goes through one static format buffer and the font texture built by Debug_InitOverlay, drawn as
 * quads into the vertex batch.
 */
#include "Graphics/Graphics_Overlay.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Devize/Devize_CommandLine.h"
#include "Devize/Devize_Header.h"
#include "Devize/Vornic.h"
#include "Font/Font_Default.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"
#include "IO/IO_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Platform/Timing.h"
#include "Sound/VOZadaDO/AL_Debug.h"

// Frames per second from the last Total bar; 0 while that bar has no positive length.
float Debug_FrameRate = 0.0f;

namespace {

constexpr double kTimeScale = 66666.664;  // µs across the display width
constexpr int kTextBuffer = 2048;

// Bars of the current frame in the order they were begun; once a frame has started, s_records[0]
// is always its Total bar.
SDebugBar s_records[kDebugBarRecords];
int s_recordCount = 0;
// Stack of bars begun and not yet ended; End closes the top one, so nested sections must end in
// reverse order.
SDebugBar* s_open[kDebugBarOpen];
int s_openCount = 0;
// True from the frame's start until Debug_DrawOverlay finishes; Begin and DrawOverlay start a
// frame themselves while it is false.
bool s_frameOpen = false;
int64_t s_frameStart = 0;
// Replaced in Debug_InitOverlay by the space glyph's height plus 2.
int s_lineHeight = 14;
CTexture* s_font = nullptr;
// Shared by every formatted print and returned by Debug_LastText, so it only ever holds the latest
// text.
char s_text[kTextBuffer];

// Render states and matrices saved by Debug_BeginOverlay for Debug_EndOverlay; there is a single
// copy, so overlay passes must not nest.
struct SSaved {
    int32_t ztest, lighting, fog, cull;
    float view[16], projection[16];
} s_saved;

// Glyph cells of the debug font image (256 x 128): u, v, width, height, from
// the metrics table made with the image.
struct SGlyph {
    uint8_t u, v, w, h;
};
// Four bytes per character in the metrics table; codes are folded into 0..127, so code 200 reads
// the entry of 72.
SGlyph Glyph(unsigned code) {
    const uint8_t* m = g_DebugOverlayMetrics + 4 * size_t(code & 127);
    return SGlyph{m[0], m[1], m[2], m[3]};
}

// The debug font sheet is built-in image 15; its pixels are linked in.
void CreateFontTexture() { s_font = CTexture::CreateFromPixels(g_DebugFontImage, kDebugFontWidth, kDebugFontHeight); }

// Adapters that give the audio debug drawer this overlay's text and rectangles; passing the text
// through "%s" prints any '%' in it literally.
int32_t AudioPrintOutlined(uint32_t outline, uint32_t colour, float x, float y, const char* text) {
    return Debug_PrintOutlined(outline, colour, x, y, "%s", text);
}
int32_t AudioLineHeight() { return Debug_LineHeight(); }
const SAudioDebugDraw kAudioDraw = {AudioPrintOutlined, Debug_FillRect, DebugFont_TextWidth, AudioLineHeight};

// Two triangles covering x0..x1 by y0..y1 with the white texture, at the given depth.
void Quad(uint32_t colour, float x0, float y0, float x1, float y1, float depth) {
    auto* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, GR_WhiteTexture, 24, 6));
    const float xs[6] = {x0, x1, x1, x1, x0, x0}, ys[6] = {y0, y0, y1, y1, y1, y0};
    for (int i = 0; i < 6; ++i) v[i] = SVertexPosColourTex{xs[i], ys[i], depth, colour, 0, 0};
}

// Draws on a strip from y 10 to 20: a white bar for GR_PresentTime, then each record from its
// start to its end, both measured from the frame start. At this scale a bar ending 16667 µs into
// the frame reaches a quarter of the width.
void DrawTimingBars() {
    const float W = float(GR_DisplayWidth);
    Quad(0xFFFFFFFFu, 0, 10, float(GR_PresentTime / kTimeScale) * W, 20, 0.5f);
    for (int i = 0; i < s_recordCount; ++i) {
        const SDebugBar& b = s_records[i];
        Quad(b.colour, float((b.start - s_frameStart) / kTimeScale) * W, 10, float((b.end - s_frameStart) / kTimeScale) * W, 20, 0.5f);
    }
    // Five white ticks at 0, W/4, W/2, 3W/4 and W, reaching two pixels above the bars; with W =
    // 800 they are 200 apart.
    const int q = int(W / 4);
    auto* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_LINELIST, GR_WhiteTexture, 24, 10));
    for (int k = 0; k < 5; ++k) {
        v[2 * k] = SVertexPosColourTex{float(k * q), 8, 0.4f, 0xFFFFFFFFu, 0, 0};
        v[2 * k + 1] = SVertexPosColourTex{float(k * q), 20, 0.4f, 0xFFFFFFFFu, 0, 0};
    }
}

// A translucent band over the top 100 pixels holding the title line, the game name and version,
// the CLOSE label, and the option switches while flag 0x08 is set.
void DrawAboutPanel() {
    const float W = float(GR_DisplayWidth);
    auto* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLESTRIP, GR_WhiteTexture, 24, 4));
    const float xs[4] = {0, 0, W, W}, ys[4] = {100, 0, 100, 0};
    for (int i = 0; i < 4; ++i) v[i] = SVertexPosColourTex{xs[i], ys[i], 0, 0xC0000000u, 0, 0};
    Debug_PrintCentred(0xFFFFFFFFu, 40, W, "Kalto Games Devize v%d.%d(%d)[%s]%c", 1, 0, 378, "r32908",
                       Object_SpriteMarkerSeen() ? '*' : ' ');
    if (g_GameHeader.data)
        Debug_PrintCentred(0xFFFFFFFFu, 54, W, "Game : %s v%d.%d", g_GameHeader.fileName ? g_GameHeader.fileName : "",
                           g_GameHeader.majorVersion, g_GameHeader.minorVersion);
    // Drawn where Debug_HandleOverlayTaps tests for the CLOSE tap.
    Debug_Print(0xFFFFFFFFu, W - 80, 80, "CLOSE");
    // These labels sit over the tap rows 11..25 and 31..45, which toggle 0x02 and 0x10.
    if (g_RunnerOptions.debugOutputMask & 0x08) {
        Debug_Print(0xFFFFFFFFu, 10, 10, (g_RunnerOptions.debugOutputMask & 0x02) ? "FPS : ON" : "FPS : OFF");
        Debug_Print(0xFFFFFFFFu, 10, 30, (g_RunnerOptions.debugOutputMask & 0x10) ? "AUDIO : ON" : "AUDIO : OFF");
    }
}

// The hidden tap sequences that open the about panel and, inside it, the
// options panel: cells of a 10 x 10 grid over the framebuffer, each step with
// the distance in cells it forgives. The about panel: the four corners
// clockwise from the top left, then the top left, the top right and the
// bottom right again; the options panel: the corners in a Z, twice.
struct STapStep {
    uint8_t column, row, tolerance;
};
constexpr STapStep kAboutSequence[7] = {{0, 0, 1}, {9, 0, 1}, {9, 9, 1}, {0, 9, 1}, {0, 0, 1}, {9, 0, 1}, {9, 9, 1}};
constexpr STapStep kOptionsSequence[8] = {{0, 0, 1}, {9, 0, 1}, {0, 9, 1}, {9, 9, 1}, {0, 0, 1}, {9, 0, 1}, {0, 9, 1}, {9, 9, 1}};
// Progress through whichever sequence is being tapped; both sequences share it, and a miss
// restarts it.
int s_tapStep = 0;

int Distance(int a, int b) { return a > b ? a - b : b - a; }

// One tap of a sequence; the flag is set after its last step.
void SequenceStep(const STapStep* steps, int count, int32_t flag, int tx, int ty, int fw, int fh) {
    if (fw <= 0 || fh <= 0) return;
    // Maps the tap to a grid cell. With fw 800, tx 790 gives column 9 and tx 85 gives column 1,
    // which still matches a step at column 0 under tolerance 1. The 64-bit product keeps tx * 10
    // from overflowing.
    const int column = int(int64_t(tx) * 10 / fw), row = int(int64_t(ty) * 10 / fh);
    if (tx < 0 || ty < 0 || column > 9 || row > 9) return;
    // A progress value past this sequence's count falls back to its first step.
    const STapStep& step = steps[s_tapStep < count ? s_tapStep : 0];
    // A miss restarts the sequence, and the tap that missed is not counted as a first step.
    if (Distance(column, step.column) > step.tolerance || Distance(row, step.row) > step.tolerance) {
        s_tapStep = 0;
        return;
    }
    if (++s_tapStep >= count) {
        s_tapStep = 0;
        g_RunnerOptions.debugOutputMask |= flag;
    }
}

}  // namespace

// Called once per frame from Debug_DrawOverlay; it acts only on a button release.
void Debug_HandleOverlayTaps() {
    if (!IO_MouseButtonReleased(1, 0)) return;
    // The pointer in room units: scaled from the display to the room, or to
    // view 0's port when the room shows views and view 0 is visible.
    int tx = g_InputState.device0X, ty = g_InputState.device0Y;
    const int dw = Runner_DisplayWidth(), dh = Runner_DisplayHeight();
    if (const CRoom* room = Room_Current; room && dw > 0 && dh > 0) {
        int rw = room->m_width, rh = room->m_height;
        const SRoomView* view = room->m_pViews[0];
        if (room->m_enableViews && view && view->visible) {
            rw = view->wport;
            rh = view->hport;
        }
        // Example: a tap at x 400 on an 800-wide display, in a room 1366 wide, maps to 683.
        tx = int(int64_t(tx) * rw / dw);
        ty = int(int64_t(ty) * rh / dh);
    }
    // The targets below are tested against the framebuffer size, using the room-scaled point.
    const int fw = GR_DisplayWidth, fh = GR_DisplayHeight;
    int32_t& flags = g_RunnerOptions.debugOutputMask;
    // While the about panel is open, a tap can close it together with the options panel, toggle an
    // option switch, or advance the options sequence. It never advances the about sequence.
    if (flags & 0x01) {
        if (fw - 80 < tx && tx < fw - 16 && 81 <= ty && ty <= 95) {
            flags &= ~(0x01 | 0x08);
        } else if (flags & 0x08) {
            if (11 <= tx && tx <= 73) {
                if (11 <= ty && ty <= 25) flags ^= 0x02;
                else if (31 <= ty && ty <= 45) flags ^= 0x10;
            }
        } else {
            SequenceStep(kOptionsSequence, 8, 0x08, tx, ty, fw, fh);
        }
        return;
    }
    // With no panel open, taps can only advance the about sequence.
    SequenceStep(kAboutSequence, 7, 0x01, tx, ty, fw, fh);
}

// Clears the tap progress and the open bars, builds the font texture only if it is missing, and
// registers the audio drawing adapters.
void Debug_InitOverlay() {
    s_tapStep = 0;
    s_openCount = 0;
    s_frameOpen = false;
    if (!s_font) CreateFontTexture();
    s_lineHeight = Glyph(32).h + 2;
    Audio_SetDebugDraw(&kAudioDraw);
}

// Clearing the pointer here lets a later Debug_InitOverlay build the texture again.
void Debug_FreeOverlay() {
    CTexture::Free(s_font);
    s_font = nullptr;
    Audio_SetDebugDraw(nullptr);
}

// Resets the frame's bars and the bind and batch counters, then opens the Total bar that
// Debug_DrawOverlay reads.
void DebugBar_StartFrame() {
    s_openCount = 0;
    // Must be set before DebugBar_Begin is called, which would otherwise call this function again.
    s_frameOpen = true;
    s_frameStart = Timing_Time();
    TexturesM_ResetBindCount();
    GR_BatchCount = 0;
    s_recordCount = 0;
    DebugBar_Begin(0xFF000080u, "Total");
}

void DebugBar_Begin(uint32_t colour, const char* label) {
    if (!s_frameOpen) DebugBar_StartFrame();
    // Past either limit the bar is dropped without notice; its DebugBar_End then closes the
    // enclosing bar instead.
    if (s_recordCount >= kDebugBarRecords || s_openCount >= kDebugBarOpen) return;
    SDebugBar& b = s_records[s_recordCount++];
    b = SDebugBar{Timing_Time(), 0, colour, label};
    // A bar that is never ended keeps zero length.
    b.end = b.start;
    s_open[s_openCount++] = &b;
}

// With nothing open, an extra call does nothing.
void DebugBar_End() {
    if (s_openCount == 0) return;
    s_open[--s_openCount]->end = Timing_Time();
}

const SDebugBar* DebugBar_Records(int* count) {
    *count = s_recordCount;
    return s_records;
}
int DebugBar_OpenCount() { return s_openCount; }

void Debug_DrawOverlay() {
    if (!s_frameOpen) DebugBar_StartFrame();
    // Closes the top open bar, which is Total when every section has ended; any bars still open
    // are then discarded.
    DebugBar_End();
    s_openCount = 0;
    // The rate shown is the previous frame's, read before the update. A 16667 µs Total gives
    // 59.99, which the next frame shows as 59.
    const float previous = Debug_FrameRate;
    const int64_t total = s_records[0].end - s_records[0].start;
    Debug_FrameRate = total > 0 ? float(1000000.0 / double(total)) : 0.0f;
    Debug_HandleOverlayTaps();
    // Flag 0x08 on its own draws nothing, since the option switches are part of the about panel.
    if (g_RunnerOptions.debugOutputMask & (0x01 | 0x02 | 0x10 | 0x20)) {
        Debug_BeginOverlay();
        if (g_RunnerOptions.debugOutputMask & 0x02) {
            DrawTimingBars();
            Debug_PrintOutlined(0xFF000000u, 0xFFFFFFFFu, 0, 0, "%dfps\t\t(%d)(%d)", int(previous), int(TexturesM_BindCount()), GR_BatchCount);
        }
        if (g_RunnerOptions.debugOutputMask & 0x01) DrawAboutPanel();
        if (g_RunnerOptions.debugOutputMask & 0x10) Audio_DrawDebug();
        if (g_RunnerOptions.debugOutputMask & 0x20) Audio_DrawOggDebug();
        Debug_EndOverlay();
    }
    // The next Begin or DrawOverlay call starts a new frame.
    s_frameOpen = false;
}

// Pushes the GPU state and saves the states it changes. It then sets up drawing in display pixels
// with no depth test, culling, lighting or fog, turns blending on and binds the font texture. Each
// call must be paired with Debug_EndOverlay.
void Debug_BeginOverlay() {
    g_GPUState.Push();
    s_saved.ztest = g_GPUState.GetRenderState(RS_ZTESTENABLE) != 0;
    s_saved.lighting = g_GPUState.GetRenderState(RS_LIGHTING) != 0;
    s_saved.fog = g_GPUState.GetRenderState(RS_FOGENABLE) != 0;
    s_saved.cull = g_GPUState.GetRenderState(RS_CULLMODE);
    GR_GetMatrix(MATRIX_VIEW, s_saved.view);
    GR_GetMatrix(MATRIX_PROJECTION, s_saved.projection);
    const float w = float(GR_DisplayWidth), h = float(GR_DisplayHeight);
    float view[16], projection[16], world[16];
    Matrix_Identity(view);
    // Shifts the view by half the display plus a sub-pixel term; a zero size skips this, since the
    // term divides by the size.
    if (w > 0 && h > 0) {
        view[12] = -w / 2 - 1 / w;
        view[13] = 1 / h - h / 2;
    }
    // A depth offset inside the 1..32000 range given to the projection.
    view[14] = 16000.0f;
    Matrix_BuildOrtho(projection, w, -h, 1.0f, 32000.0f);
    Matrix_Identity(world);
    GR_SetMatrices(world, view, projection);
    g_GPUState.SetRenderState(RS_CULLMODE, 0);
    g_GPUState.SetRenderState(RS_ZTESTENABLE, 0);
    g_GPUState.SetRenderState(RS_LIGHTING, 0);
    g_GPUState.SetRenderState(RS_FOGENABLE, 0);
    g_GPUState.SetRenderState(RS_BLENDENABLE, 1);
    TexturesM_SetTexture(GR_BaseTextureStage, s_font);
}

void Debug_EndOverlay() {
    TexturesM_SetTexture(GR_BaseTextureStage, nullptr);
    g_GPUState.SetRenderState(RS_CULLMODE, s_saved.cull);
    g_GPUState.SetRenderState(RS_ZTESTENABLE, s_saved.ztest);
    g_GPUState.SetRenderState(RS_LIGHTING, s_saved.lighting);
    g_GPUState.SetRenderState(RS_FOGENABLE, s_saved.fog);
    g_GPUState.SetRenderState(RS_BLENDENABLE, 1);
    // Restores the saved view and projection before popping the GPU state pushed in
    // Debug_BeginOverlay.
    GR_SetMatrices(nullptr, s_saved.view, s_saved.projection);
    g_GPUState.Pop();
}

// Draws up to maxChars bytes as textured quads, stopping early at a terminator, and returns the
// pen advance.
float DebugFont_DrawText(uint32_t colour, const char* text, int maxChars, float x, float y, float xscale, float yscale) {
    if (!text || maxChars <= 0) return 0;
    // Reserves six vertices per character up front; those left unused by spaces, tabs and a short
    // string are handed back at the end.
    auto* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, s_font, 24, 6 * maxChars));
    int written = 0;
    // Pen and top are truncated to whole pixels, while the returned width is measured from the
    // unsnapped x.
    float pen = float(int(x));
    const float top = float(int(y));
    for (int i = 0; i < maxChars && text[i]; ++i) {
        const unsigned code = static_cast<unsigned char>(text[i]);
        if (code == '\t') {
            // Example: pen 70 gives int(1.09 + 0.98) = 2, so the pen moves to 128.
            pen = float(int(pen / 64.0f + 0.984375f) * 64);  // the next multiple of 64; a pen on one stays
            continue;
        }
        // Codes of 128 and above use the space cell. A space, or any code above 136, only advances
        // the pen and draws no quad.
        const SGlyph g = Glyph(code < 128 ? code : 32);
        if (code == ' ' || code > 136) {
            pen += g.w * xscale;
            continue;
        }
        const float x1 = pen + g.w * xscale, y1 = top + g.h * yscale;
        // Cell corners normalised by the 256 x 128 sheet.
        const float u0 = g.u / 256.0f, v0 = g.v / 128.0f, u1 = (g.u + g.w) / 256.0f, v1 = (g.v + g.h) / 128.0f;
        SVertexPosColourTex* q = v + 6 * written++;
        q[0] = {pen, top, 0.7f, colour, u0, v0};
        q[1] = {x1, top, 0.7f, colour, u1, v0};
        q[2] = {x1, y1, 0.7f, colour, u1, v1};
        // Two triangles per glyph: top-left, top-right, bottom-right, then bottom-right,
        // bottom-left, top-left.
        q[3] = q[2];
        q[4] = {pen, y1, 0.7f, colour, u0, v1};
        q[5] = q[0];
        pen = x1;
    }
    GR_Batch_UnreserveVerts(6 * (maxChars - written));
    return pen - x;
}

// Sums the unscaled cell widths, folding each code into 0..127.
int DebugFont_TextWidth(const char* text, int maxLength) {
    if (!text || maxLength <= 0) return 0;
    int width = 0;
    for (int i = 0; i < maxLength && text[i]; ++i) width += Glyph(static_cast<unsigned char>(text[i]) & 127).w;
    return width;
}

int Debug_LineHeight() { return s_lineHeight; }

CTexture* Debug_FontTexture() { return s_font; }

namespace {
// Formats into the fixed buffer; a longer text is cut, never written past the end.
int Format(const char* format, va_list args) {
    const int n = vsnprintf(s_text, sizeof s_text, format, args);
    // vsnprintf returns the untruncated length, so the count is capped at 2047. A 3000-byte result
    // therefore draws 2047 bytes, and an encoding error draws nothing.
    return n < 0 ? 0 : (n < kTextBuffer ? n : kTextBuffer - 1);
}
}  // namespace

const char* Debug_LastText() { return s_text; }

int Debug_PrintOutlined(uint32_t outline, uint32_t colour, float x, float y, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = Format(format, args);
    va_end(args);
    // Four copies offset one pixel diagonally, with the text drawn on top; the returned width adds
    // one pixel on each side.
    const float offsets[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& o : offsets) DebugFont_DrawText(outline, s_text, n, x + o[0], y + o[1], 1, 1);
    DebugFont_DrawText(colour, s_text, n, x, y, 1, 1);
    return DebugFont_TextWidth(s_text, n) + 2;
}

void Debug_Print(uint32_t colour, float x, float y, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = Format(format, args);
    va_end(args);
    DebugFont_DrawText(colour, s_text, n, x, y, 1, 1);
}

void Debug_PrintCentred(uint32_t colour, float y, float width, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = Format(format, args);
    va_end(args);
    // Centres the text in 0..width: a 101-pixel text in 800 starts at 350.
    DebugFont_DrawText(colour, s_text, n, (width + 1 - float(DebugFont_TextWidth(s_text, n))) / 2, y, 1, 1);
}

// Strip order bottom-left, top-left, bottom-right, top-right fills x..x+w by y..y+h.
void Debug_FillRect(uint32_t colour, float x, float y, float w, float h) {
    auto* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLESTRIP, GR_WhiteTexture, 24, 4));
    v[0] = {x, y + h, 0, colour, 0, 0};
    v[1] = {x, y, 0, colour, 0, 0};
    v[2] = {x + w, y + h, 0, colour, 0, 0};
    v[3] = {x + w, y, 0, colour, 0, 0};
}

uint8_t Colour_FloatToByte(float f) {
    // The negated test also sends NaN to 0.
    if (!(f > 0.0f)) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    // Truncates rather than rounds: 0.5 gives 127 and 1 gives 255.
    return uint8_t(f * 255.0f);
}

// Only the low 8 bits of alpha survive the 32-bit shift, so 0x1FF gives 0xFF.
uint32_t Colour_SetAlpha(uint32_t colour, uint32_t alpha) { return alpha << 24 | (colour & 0xFFFFFFu); }
