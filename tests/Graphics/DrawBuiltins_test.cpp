// The drawing built-ins as scripts call them: draw state and colour words,
// primitives, text and sprites. GL is off and logged for the state and vertex
// checks; the pixel tests draw on the shared headless context.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Function.h"
#include "Devize/Devize_Header.h"
#include "ErrorCapture.h"
#include "Font/Font_Main.h"
#include "Function/Function_Draw.h"
#include "Function/Function_SpriteDraw.h"
#include "Function/Function_Text.h"
#include "Function/Function_Texture.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_View.h"
#include "GraphicsFixture.h"
#include "InstanceWorld.h"
#include "IO/iPad/LoadSave.h"
#include "Object/Object_Instance.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Main.h"
#include "Run/Run_Lists.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

// Wraps a number as a real argument.
SValue R(double d) { return SValue::Real(d); }
// Builds a string argument through SetString, which the text built-ins read as text.
SValue S(const char* text) {
    SValue v;
    v.SetString(text);
    return v;
}

// The table is emptied first, so each test sees exactly the draw, text, sprite-draw and texture
// built-ins, whatever an earlier test registered.
void RegisterDrawing() {
    Function_Free();
    Draw_RegisterFunctions();
    Text_RegisterFunctions();
    SpriteDraw_RegisterFunctions();
    Texture_RegisterFunctions();
}
// Puts back colour, text state, a circle precision of 24 and the corner id switch, so one test's
// settings never reach the next.
void ResetDrawState() {
    GR_Colour_Reset();
    // A fallback font an earlier test made may draw from a texture freed since.
    GR_Text_Shutdown();
    GR_Text_ResetState();
    GR_SetCirclePrecision(24);
    GR_CornerIdEnabled = false;
}

// Flushes what is still batched, then joins the vertices of every GR_Batch_Flush record in log
// order; other records add nothing. The log fills only while g_GRDrawLogOn is set.
std::vector<SVertexPosColourTex> FlushedVertices() {
    GR_Batch_Flush();
    std::vector<SVertexPosColourTex> out;
    for (const SGRDrawRecord& c : g_GRDrawLog)
        if (std::strcmp(c.call, "GR_Batch_Flush") == 0) out.insert(out.end(), c.vertices.begin(), c.vertices.end());
    return out;
}
// Every logged record that is not a flush: one for each quad a sprite or background draw hands
// over, each holding its page entry.
std::vector<const SGRDrawRecord*> Quads() {
    std::vector<const SGRDrawRecord*> out;
    for (const SGRDrawRecord& c : g_GRDrawLog)
        if (std::strcmp(c.call, "GR_Batch_Flush") != 0) out.push_back(&c);
    return out;
}

// State checks without GL: the log is started, errors are captured with dialogs off, state and
// built-ins are reset, and the draw log is emptied before it is switched on, so each test sees
// only its own calls.
class DrawBuiltins : public testing::Test {
protected:
    void SetUp() override {
        GraphicsLog_Start();
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        ResetDrawState();
        RegisterDrawing();
        GR_DrawLog_Reset();
        g_GRDrawLogOn = true;
    }
    void TearDown() override {
        // Undoes the set-up: logging off, the table freed, state and errors reset.
        g_GRDrawLogOn = false;
        Function_Free();
        ResetDrawState();
        ResetErrorRoad();
    }
};

}  // namespace

// ---- draw state and colour words -------------------------------------------------------

TEST_F(DrawBuiltins, StateSettersAnswerWhatTheGettersKeep) {
    struct Case {
        const char* setter;
        std::vector<SValue> args;
        const char* getter;
        double expected;
    };
    // Traced: alpha 0.5 is kept as the byte 127 (0.5 x 255 = 127.5, cut down) and read as 127/255;
    // alpha is clamped into 0..1; colours keep their low 24 bits, so 0x1234567 reads 0x234567;
    // circle precision is clamped to 4..64 and cut to a multiple of 4, so 30 reads 28; the alpha
    // test is on for 0.7, off for 0.3; a missing font reads -1; alignments outside 0..2 read 0.
    const Case cases[] = {
        {"draw_set_alpha", {R(0.5)}, "draw_get_alpha", double(127.0f * (1.0f / 255.0f))},
        {"draw_set_alpha", {R(2)}, "draw_get_alpha", 1.0},
        {"draw_set_alpha", {R(-1)}, "draw_get_alpha", 0.0},
        {"draw_set_colour", {R(0x1234567)}, "draw_get_colour", 0x234567},
        {"draw_set_color", {R(0xFF)}, "draw_get_color", 0xFF},
        {"draw_set_circle_precision", {R(2)}, "draw_get_circle_precision", 4},
        {"draw_set_circle_precision", {R(30)}, "draw_get_circle_precision", 28},
        {"draw_set_circle_precision", {R(65)}, "draw_get_circle_precision", 64},
        {"draw_set_alpha_test", {R(0.7)}, "draw_get_alpha_test", 1},
        {"draw_set_alpha_test", {R(0.3)}, "draw_get_alpha_test", 0},
        {"draw_set_alpha_test_ref_value", {R(300)}, "draw_get_alpha_test_ref_value", 300},
        {"draw_set_font", {R(77)}, "draw_get_font", -1},
        {"draw_set_halign", {R(2)}, "draw_get_halign", 2},
        {"draw_set_halign", {R(5)}, "draw_get_halign", 0},
        {"draw_set_valign", {R(1)}, "draw_get_valign", 1},
        {"draw_set_valign", {R(-1)}, "draw_get_valign", 0},
    };
    // The cases run in order on shared state, each setter followed at once by its getter; a
    // failure names both.
    for (const Case& c : cases) {
        CallBuiltinNamed(c.setter, c.args);
        EXPECT_DOUBLE_EQ(CallReal(c.getter), c.expected) << c.setter << " then " << c.getter;
    }
}

// GR_DrawColour packs alpha in the top byte over the 24-bit colour: 0.5 gives 0x7F with 0x00FF00
// below it, and setting either half keeps the other.
TEST_F(DrawBuiltins, ColourAndAlphaKeepEachOther) {
    CallBuiltinNamed("draw_set_alpha", {R(0.5)});
    CallBuiltinNamed("draw_set_colour", {R(0x00FF00)});
    EXPECT_EQ(GR_DrawColour, 0x7F00FF00u);
    CallBuiltinNamed("draw_set_alpha", {R(1)});
    EXPECT_EQ(GR_DrawColour, 0xFF00FF00u);
}

TEST_F(DrawBuiltins, ColourWordsAreUnmaskedAndMergeRoundsHalfToEven) {
    struct Case {
        const char* name;
        std::vector<SValue> args;
        double expected;
    };
    // Traced: make_colour_rgb(255, 128, 0) is 255 + 128 x 256 = 33023, red low, then green, then
    // blue; a red of 256 is not masked and carries into green; HSV (-40, -1, 999) gives the same
    // white as (0, 0, 255); the hue of 0xFF0000 is 240 degrees scaled to 0..255, 170; merging 0
    // and 0xFFFFFF at 0.5 gives 127.5 per channel, rounded to even 128, and 0 with 5 gives 2.5,
    // rounded to 2.
    const Case cases[] = {
        {"make_colour_rgb", {R(255), R(128), R(0)}, 33023},
        {"make_color_rgb", {R(256), R(0), R(0)}, 256},
        {"make_colour", {R(300), R(0), R(0)}, 300},
        {"make_color", {R(0), R(0), R(1)}, 65536},
        {"make_colour_hsv", {R(0), R(0), R(255)}, 0xFFFFFF},
        {"make_colour_hsv", {R(-40), R(-1), R(999)}, 0xFFFFFF},
        {"colour_get_red", {R(0x123456)}, 0x56},
        {"color_get_green", {R(0x123456)}, 0x34},
        {"colour_get_blue", {R(0x123456)}, 0x12},
        {"colour_get_hue", {R(0xFF0000)}, double(240.0f * 255.0f / 360.0f)},
        {"colour_get_saturation", {R(0xFF0000)}, 255},
        {"color_get_value", {R(0x800000)}, 128},
        {"merge_colour", {R(0), R(0xFFFFFF), R(0.5)}, 0x808080},
        {"merge_color", {R(0), R(5), R(0.5)}, 2},
    };
    // The tolerance lets the hue, computed in float, match its float expected value.
    for (const Case& c : cases) EXPECT_NEAR(CallBuiltinNamed(c.name, c.args).real, c.expected, 1e-4) << c.name;
}

TEST_F(DrawBuiltins, ATypeErrorNamesTheArgumentReadFirst) {
    // The corner sizes of draw_roundrect_ext are read before the corners.
    CallBuiltinNamed("draw_roundrect_ext", {S("x"), R(0), R(10), R(10), S("x"), R(4), R(0)});
    EXPECT_NE(LastErrorText().find("argument 5"), std::string::npos) << LastErrorText();
    // draw_path reads the absolute flag before the position.
    Code_Error_Reset();
    CallBuiltinNamed("draw_path", {R(0), S("x"), R(0), S("y")});
    EXPECT_NE(LastErrorText().find("argument 4"), std::string::npos) << LastErrorText();
}

// ---- primitives ----------------------------------------------------------------------------

TEST_F(DrawBuiltins, OutlineFlagsOfRoundRectAndTriangleAreTrueAboveZero) {
    struct Case {
        const char* name;
        std::vector<SValue> args;
        bool outline;
    };
    // A rectangle needs its flag above 0.5 to outline (0.3 fills), while a triangle or round
    // rectangle outlines for any value above zero.
    const Case cases[] = {
        {"draw_rectangle", {R(0), R(0), R(20), R(20), R(0.3)}, false},
        {"draw_rectangle", {R(0), R(0), R(20), R(20), R(0.7)}, true},
        {"draw_triangle", {R(0), R(0), R(20), R(0), R(0), R(20), R(0.3)}, true},
        {"draw_triangle", {R(0), R(0), R(20), R(0), R(0), R(20), R(0)}, false},
        {"draw_roundrect_ext", {R(0), R(0), R(40), R(40), R(8), R(8), R(0.3)}, true},
        {"draw_roundrect_ext", {R(0), R(0), R(40), R(40), R(8), R(8), R(0)}, false},
    };
    for (const Case& c : cases) {
        GR_DrawLog_Reset();
        CallBuiltinNamed(c.name, c.args);
        GR_Batch_Flush();
        int primitive = 0;
        // The last record with vertices is the flushed batch, so its primitive is the one the
        // shape was drawn with.
        for (const SGRDrawRecord& r : g_GRDrawLog)
            if (!r.vertices.empty()) primitive = r.primitive;
        // Outlines are line lists or strips (2, 3), fills triangles (4 and up).
        EXPECT_EQ(primitive < 4, c.outline) << c.name << " primitive " << primitive;
    }
}

TEST_F(DrawBuiltins, TheHealthBarFillsByAmountInTheMergedColour) {
    struct Case {
        double amount;
        bool bar;
        uint32_t barColour;
    };
    // Traced for 50: halfway from red 0x0000FF to green 0x00FF00 is 127.5 per channel, read as
    // 0x80 each, 0xFF008080 with full alpha; 150 is clamped to 100 and gives the max colour; 0
    // draws no bar at all.
    const Case cases[] = {
        {150, true, 0xFF00FF00u},  // clamped to 100: full bar in the max colour
        {0, false, 0},             // no bar
        {50, true, 0xFF008080u},   // the middle colour
    };
    for (const Case& c : cases) {
        GR_DrawLog_Reset();
        // back hidden, border hidden; min red, max green
        CallBuiltinNamed("draw_healthbar", {R(10), R(10), R(110), R(20), R(c.amount), R(0), R(0x0000FF), R(0x00FF00), R(0), R(0), R(0)});
        const std::vector<SVertexPosColourTex> v = FlushedVertices();
        ASSERT_EQ(!v.empty(), c.bar) << c.amount;
        if (!v.empty()) {
            EXPECT_EQ(v[0].colour, c.barColour) << c.amount;
            float right = 0;
            for (const SVertexPosColourTex& p : v) right = std::max(right, p.x);
            // The bar's right edge is x1 + (x2 - x1) x amount / 100 + 1: 111 for a clamped 150, 61
            // for 50, within about a pixel.
            EXPECT_NEAR(right, 10 + 100 * std::min(c.amount, 100.0) / 100 + 1, 1.01) << c.amount;
        }
    }
}

TEST_F(DrawBuiltins, APrimitiveListKeeps1001VerticesAndOutlivesItsEnd) {
    // 1200 vertices are sent; only the first 1001 are kept.
    CallBuiltinNamed("draw_primitive_begin", {R(1)});
    for (int i = 0; i < 1200; ++i) CallBuiltinNamed("draw_vertex", {R(i % 300), R(i / 300)});
    CallBuiltinNamed("draw_primitive_end");
    EXPECT_EQ(FlushedVertices().size(), 1001u);
    // The list is kept after the end: ending again draws it again.
    GR_DrawLog_Reset();
    // Ending again with no begin in between draws the kept list a second time, 1001 vertices once
    // more.
    CallBuiltinNamed("draw_primitive_end");
    EXPECT_EQ(FlushedVertices().size(), 1001u);
    // A line strip of one vertex makes no line.
    GR_DrawLog_Reset();
    CallBuiltinNamed("draw_primitive_begin", {R(3)});
    CallBuiltinNamed("draw_vertex", {R(1), R(1)});
    CallBuiltinNamed("draw_primitive_end");
    EXPECT_TRUE(FlushedVertices().empty());
}

TEST_F(DrawBuiltins, AMissingPathIsReportedAndDrawsNothing) {
    // No path 999 exists: the error is matched by its text, and no vertices reach a flush.
    CallBuiltinNamed("draw_path", {R(999), R(0), R(0), R(1)});
    EXPECT_NE(LastErrorText().find("Trying to drawn non-existing path."), std::string::npos);
    EXPECT_TRUE(FlushedVertices().empty());
}

// ---- text ----------------------------------------------------------------------------------------

namespace {

// A monospaced TrueType font selected for drawing; skipped without the font package.
class DrawTextBuiltins : public DrawBuiltins {
protected:
    // Skipped, before the base set-up runs, when the DejaVu font file is missing.
    void SetUp() override {
        struct stat st;
        if (stat("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", &st) != 0) GTEST_SKIP() << "needs fonts-dejavu-core";
        // The second directory is the font's own, so the bare file name given to Font_Add is found
        // there.
        LoadSave_SetDirectories("/nonexistent", "/usr/share/fonts/truetype/dejavu");
        DrawBuiltins::SetUp();
        // Set before Font_Init and cleared in tear-down, so only this fixture's tests run with the
        // flag.
        g_ArchiveGeneration2 = true;
        Font_Init();
        font = Font_Add("DejaVuSansMono.ttf", false, false, 32, 127, 12);
        ASSERT_TRUE(Font_Exists(font));
        // Selected through the built-in, as a script would; the log is then emptied so loading the
        // font counts in no check.
        CallBuiltinNamed("draw_set_font", {R(font)});
        GR_DrawLog_Reset();
    }
    void TearDown() override {
        DrawBuiltins::TearDown();
        g_ArchiveGeneration2 = false;
        // The base undoes draw state first, then the flag is cleared and the fonts freed.
        Font_FreeAll();
    }
    int font = -1;
};

}  // namespace

TEST_F(DrawTextBuiltins, DrawnValuesBecomeTheirText) {
    struct Case {
        SValue value;
        const char* text;
    };
    // A whole real gives "12", 1.5 gives "1.50" with two decimals, and a string keeps its '#'.
    const Case cases[] = {{R(12), "12"}, {R(1.5), "1.50"}, {S("a#b"), "a#b"}};
    for (const Case& c : cases) {
        char* text = nullptr;
        Graphics_ValueToString(c.value, 4, &text);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
        // The text comes from Graphics_ValueToString and is freed with VN_Free.
        VN_Free(text);
        // Drawn, the text is measured like the string itself: the same quads.
        GR_DrawLog_Reset();
        // Drawn as a value and then as its text, both must give the same nonzero count of
        // vertices.
        CallBuiltinNamed("draw_text", {R(0), R(0), c.value});
        const size_t drawn = FlushedVertices().size();
        GR_DrawLog_Reset();
        CallBuiltinNamed("draw_text", {R(0), R(0), S(c.text)});
        EXPECT_EQ(FlushedVertices().size(), drawn) << c.text;
        EXPECT_GT(drawn, 0u) << c.text;
    }
}

TEST_F(DrawTextBuiltins, MeasuringCountsLinesAndEmptyTextIsNothing) {
    // One line's height, taken from "A", is the unit for the checks below.
    const double line = CallReal("string_height", {S("A")});
    ASSERT_GT(line, 0);
    EXPECT_EQ(CallReal("string_height", {S("A\nB")}), 2 * line);
    EXPECT_EQ(CallReal("string_height", {S("")}), 0);
    EXPECT_EQ(CallReal("string_width", {S("")}), 0);
    EXPECT_EQ(CallReal("string_height", {S("a#b")}), line);  // "#" is no break
    // Separation 20 over three lines: the first line takes the font's height and each later one
    // 20, so line + 40.
    EXPECT_EQ(CallReal("string_height_ext", {S("A\nB\nC"), R(20), R(-1)}), line + 40);
    // Numbers are measured as their text: "1000" is wider than "1".
    EXPECT_GT(CallReal("string_width", {R(1000)}), CallReal("string_width", {R(1)}));
}

TEST_F(DrawTextBuiltins, MiddleAlignmentStartsHalfTheLinesUp) {
    // Three lines with separation 20 are 60 high; middle alignment starts half of that, 30, higher
    // than top alignment.
    CallBuiltinNamed("draw_text_ext", {R(50), R(200), S("A\nA\nA"), R(20), R(-1)});
    float top = 1e9f;
    for (const SVertexPosColourTex& v : FlushedVertices()) top = std::min(top, v.y);
    GR_DrawLog_Reset();
    CallBuiltinNamed("draw_set_valign", {R(1)});
    CallBuiltinNamed("draw_text_ext", {R(50), R(200), S("A\nA\nA"), R(20), R(-1)});
    float middleTop = 1e9f;
    for (const SVertexPosColourTex& v : FlushedVertices()) middleTop = std::min(middleTop, v.y);
    EXPECT_FLOAT_EQ(top - middleTop, 30.0f);
}

// Every draw form takes any value as its text: 12 draws what "12" draws.
TEST_F(DrawTextBuiltins, EveryDrawFormTakesAnyValue) {
    struct Case {
        const char* name;
        std::vector<SValue> after;  // the arguments after x, y and the text
    };
    const Case cases[] = {
        {"draw_text", {}},
        {"draw_text_ext", {R(-1), R(-1)}},
        {"draw_text_transformed", {R(2), R(2), R(30)}},
        {"draw_text_ext_transformed", {R(-1), R(-1), R(1), R(1), R(0)}},
        {"draw_text_colour", {R(0xFF), R(0xFF00), R(0xFF0000), R(0xFFFFFF), R(0.5)}},
        {"draw_text_color", {R(0xFF), R(0xFF00), R(0xFF0000), R(0xFFFFFF), R(0.5)}},
        {"draw_text_ext_colour", {R(-1), R(-1), R(0xFF), R(0xFF00), R(0xFF0000), R(0xFFFFFF), R(0.5)}},
        {"draw_text_transformed_colour", {R(1), R(1), R(0), R(0xFF), R(0xFF00), R(0xFF0000), R(0xFFFFFF), R(0.5)}},
        {"draw_text_ext_transformed_colour", {R(-1), R(-1), R(1), R(1), R(0), R(0xFF), R(0xFF00), R(0xFF0000), R(0xFFFFFF), R(0.5)}},
        {"draw_text_ext_transformed_color", {R(-1), R(-1), R(1), R(1), R(0), R(0xFF), R(0xFF00), R(0xFF0000), R(0xFFFFFF), R(0.5)}},
    };
    for (const Case& c : cases) {
        // The value 12 first, then the string "12" in the same place with the same trailing
        // arguments.
        std::vector<SValue> args = {R(40), R(40), R(12)};
        args.insert(args.end(), c.after.begin(), c.after.end());
        GR_DrawLog_Reset();
        CallBuiltinNamed(c.name, args);
        const std::vector<SVertexPosColourTex> number = FlushedVertices();
        args[2] = S("12");
        GR_DrawLog_Reset();
        CallBuiltinNamed(c.name, args);
        const std::vector<SVertexPosColourTex> text = FlushedVertices();
        ASSERT_FALSE(text.empty()) << c.name;
        ASSERT_EQ(number.size(), text.size()) << c.name;
        // Vertex by vertex, positions and colours must match, so the number was drawn exactly as
        // its text.
        for (size_t i = 0; i < text.size(); ++i) {
            EXPECT_FLOAT_EQ(number[i].x, text[i].x) << c.name;
            EXPECT_EQ(number[i].colour, text[i].colour) << c.name;
        }
        // The coloured forms draw with their own alpha, the others with the draw alpha.
        const bool coloured = std::strstr(c.name, "_colo") != nullptr;
        // The coloured forms pass alpha 0.5, read as 127; the others take the draw alpha, reset to
        // 1, read as 255.
        EXPECT_EQ(text[0].colour >> 24, coloured ? 127u : 255u) << c.name;
    }
}

// Empty lines draw nothing but still take their place; the setters' twins
// keep only alignments 0..2.
TEST_F(DrawTextBuiltins, AnEmptyFirstLineStillMovesTheNextDown) {
    // The top of the drawn text is the smallest y among its flushed vertices.
    auto top = [](const char* text) {
        GR_DrawLog_Reset();
        CallBuiltinNamed("draw_text_ext", {R(50), R(200), S(text), R(20), R(-1)});
        float y = 1e9f;
        for (const SVertexPosColourTex& v : FlushedVertices()) y = std::min(y, v.y);
        return y;
    };
    // With separation 20, one empty first line moves the A down 20 and two move it 40.
    EXPECT_FLOAT_EQ(top("\nA") - top("A"), 20.0f);
    EXPECT_FLOAT_EQ(top("\n\nA") - top("A"), 40.0f);

    struct Case {
        void (*twin)(int);
        int value;
        const char* getter;
        double expected;
    };
    // The native twins clamp as the built-ins do: alignments outside 0..2 read 0 and a missing
    // font reads -1, while the loaded font is kept.
    const Case cases[] = {
        {draw_set_halign_native, 2, "draw_get_halign", 2}, {draw_set_halign_native, 3, "draw_get_halign", 0},
        {draw_set_valign_native, 1, "draw_get_valign", 1}, {draw_set_valign_native, -4, "draw_get_valign", 0},
        {draw_set_font_native, 4321, "draw_get_font", -1}, {draw_set_font_native, font, "draw_get_font", double(font)},
    };
    for (const Case& c : cases) {
        // Set directly through the twin, read back through the built-in getter.
        c.twin(c.value);
        EXPECT_EQ(CallReal(c.getter), c.expected) << c.getter << " after " << c.value;
    }
}

// ---- sprites and backgrounds -----------------------------------------------------------------

namespace {

// A sprite of three 4 x 4 frames made at run time (one texture per frame).
struct SThreeFrames {
    int index = -1;
    // A 12 x 4 strip of white pixels is cut into three 4 x 4 frames with origin (0, 0); index
    // stays -1 if the add fails.
    SThreeFrames() {
        std::vector<uint32_t> pixels(12 * 4, 0xFFFFFFFFu);
        index = Sprite_AddFromPixels(pixels.data(), 12, 4, 3, false, false, 0, 0);
    }
    // Deleted when the object leaves scope, so each test's sprite is gone before the next.
    ~SThreeFrames() { Sprite_Delete(index); }
    // The page entry and texture of one frame, read from the sprite itself for comparison with
    // what was drawn.
    TPE EntryOf(int frame) const { return Sprite_Get(index)->m_frames[size_t(frame)]; }
    int TextureOf(int frame) const { return Sprite_Get(index)->m_textures[size_t(frame)]; }
};

}  // namespace

TEST_F(DrawBuiltins, TheSubimageRuleChoosesTheFrame) {
    CInstanceWorld world;
    SThreeFrames s;
    ASSERT_GE(s.index, 0);
    CInstance* self = world.Loose();
    self->imageIndex = 2.7f;
    struct Case {
        const char* name;
        std::vector<SValue> args;
        int frame;
    };
    const double id = s.index;
    // With image_index 2.7 and three frames: -1 floors 2.7 to frame 2, 7 wraps to 7 mod 3 = 1, and
    // 4 wraps to 1. Each draw must hand over exactly one quad with that frame's entry.
    const Case cases[] = {
        {"draw_sprite", {R(id), R(-1), R(10), R(10)}, 2},
        {"draw_sprite", {R(id), R(7), R(10), R(10)}, 1},
        {"draw_sprite_ext", {R(id), R(-1), R(10), R(10), R(1), R(1), R(0), R(0xFFFFFF), R(1)}, 2},
        {"draw_sprite_stretched", {R(id), R(4), R(10), R(10), R(8), R(8)}, 1},
        {"draw_sprite_part", {R(id), R(-1), R(0), R(0), R(2), R(2), R(10), R(10)}, 2},
    };
    for (const Case& c : cases) {
        GR_DrawLog_Reset();
        CallBuiltinNamed(c.name, c.args, self);
        const std::vector<const SGRDrawRecord*> q = Quads();
        ASSERT_EQ(q.size(), 1u) << c.name;
        EXPECT_TRUE(q[0]->entry == s.EntryOf(c.frame)) << c.name;
    }
    // -1 floors the instance's image_index and wraps it into the frames; an
    // image_index beyond the integers saturates (2147483647 is frame 1).
    struct Index {
        float imageIndex;
        int frame;
    };
    // Traced: -0.5 floors to -1 and wraps to 2; -2.5 floors to -3 and wraps to 0; 4 wraps to 1;
    // 1e30 saturates to 2147483647, which leaves 1 after dividing by 3; -1e30 saturates to
    // -2147483648, which also wraps to 1; NaN gives frame 0.
    const Index indices[] = {{-0.5f, 2}, {-2.5f, 0}, {4.0f, 1}, {1e30f, 1}, {-1e30f, 1}, {NAN, 0}};
    for (const Index& i : indices) {
        self->imageIndex = i.imageIndex;
        // Both built-ins must pick the same frame for the same image_index.
        for (const char* name : {"draw_sprite", "sprite_get_texture"}) {
            GR_DrawLog_Reset();
            const SValue texture = CallBuiltinNamed(name, {R(id), R(-1), R(10), R(10)}, self);
            // Only sprite_get_texture starts with 's'; its answer is the page reference of the
            // frame's entry, and no draw is checked for it.
            if (name[0] == 's') {
                EXPECT_EQ(texture.ToInt64(), GR_Texture_PageReference(s.EntryOf(i.frame))) << i.imageIndex;
                continue;
            }
            const std::vector<const SGRDrawRecord*> q = Quads();
            ASSERT_EQ(q.size(), 1u) << i.imageIndex;
            EXPECT_TRUE(q[0]->entry == s.EntryOf(i.frame)) << i.imageIndex;
        }
    }
    // Put back, so the draw_sprite_pos check starts from the value the cases began with.
    self->imageIndex = 2.7f;
    // draw_sprite_pos takes the subimage as given: -1 is the last frame.
    GR_DrawLog_Reset();
    CallBuiltinNamed("draw_sprite_pos", {R(id), R(-1), R(0), R(0), R(8), R(0), R(8), R(8), R(0), R(8), R(1)}, self);
    GR_Batch_Flush();
    const SGRDrawRecord* batch = nullptr;
    // The last record with vertices is the flushed batch, whose texture shows the frame drawn.
    for (const SGRDrawRecord& r : g_GRDrawLog)
        if (!r.vertices.empty()) batch = &r;
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->texture, s.TextureOf(2));
}

TEST_F(DrawBuiltins, DrawSpriteIsUntintedWithTheDrawAlpha) {
    SThreeFrames s;
    CallBuiltinNamed("draw_set_colour", {R(0x0000FF)});
    CallBuiltinNamed("draw_set_alpha", {R(0.5)});
    // Red draw colour and half alpha: every vertex must be untinted white with the draw alpha,
    // 0x7FFFFFFF.
    CallBuiltinNamed("draw_sprite", {R(s.index), R(0), R(10), R(10)});
    const std::vector<SVertexPosColourTex> v = FlushedVertices();
    ASSERT_FALSE(v.empty());
    for (const SVertexPosColourTex& p : v) EXPECT_EQ(p.colour, 0x7FFFFFFFu);
    // A stretched draw of width 0 draws nothing and reports nothing.
    GR_DrawLog_Reset();
    // A width of 0 draws nothing and raises no error.
    CallBuiltinNamed("draw_sprite_stretched", {R(s.index), R(0), R(10), R(10), R(0), R(8)});
    EXPECT_TRUE(FlushedVertices().empty());
    EXPECT_FALSE(g_ErrorOccurred);
}

TEST_F(DrawBuiltins, MissingAndRefusedSpritesAreReported) {
    SThreeFrames s;
    struct Case {
        const char* name;
        std::vector<SValue> args;
        const char* message;
    };
    const Case cases[] = {
        {"draw_sprite", {R(999), R(0), R(0), R(0)}, "Trying to draw non-existing sprite."},
        {"draw_sprite_pos", {R(999), R(0), R(0), R(0), R(1), R(0), R(1), R(1), R(0), R(1), R(1)}, "Trying to draw non-existing sprite."},
        {"draw_background", {R(999), R(0), R(0)}, "Trying to draw non-existing background."},
        {"draw_sprite_part", {R(s.index), R(0), R(0), R(0), R(2), R(2), R(0), R(0)}, "draw_sprite_part: not supported for skeleton based sprites"},
        {"draw_sprite_general",
         {R(s.index), R(0), R(0), R(0), R(2), R(2), R(0), R(0), R(1), R(1), R(0), R(0), R(0), R(0), R(0), R(1)},
         "draw_sprite_general: not supported for vector sprites"},
    };
    for (const Case& c : cases) {
        const bool skeleton = std::strstr(c.message, "skeleton") != nullptr, vector = std::strstr(c.message, "vector") != nullptr;
        // The expected message picks the sprite's kind: skeleton or vector for the refusals,
        // bitmap for the missing sprites and background.
        Sprite_Get(s.index)->m_kind = skeleton ? SPRITE_SKELETON : vector ? SPRITE_VECTOR : SPRITE_BITMAP;
        // Errors and the log are cleared per case, so each check sees only its own call.
        Code_Error_Reset();
        GR_DrawLog_Reset();
        CallBuiltinNamed(c.name, c.args);
        EXPECT_NE(LastErrorText().find(c.message), std::string::npos) << c.name << ": " << LastErrorText();
        EXPECT_TRUE(FlushedVertices().empty()) << c.name;
    }
    // Back to a bitmap before the sprite is deleted.
    Sprite_Get(s.index)->m_kind = SPRITE_BITMAP;
}

TEST_F(DrawBuiltins, TheTwinsEndTheGameOnAMissingSpriteAndDrawSelfDrawsTheInstance) {
    CInstanceWorld world;
    SThreeFrames s;
    CInstance* self = world.Loose();
    // draw_self takes sprite, frame, scales, alpha and blend from the instance: image_index 1.2
    // gives frame 1.
    self->spriteIndex = s.index;
    self->imageIndex = 1.2f;
    self->imageXScale = self->imageYScale = 1;
    self->imageAlpha = 1;
    self->imageBlend = 0xFFFFFF;
    CallBuiltinNamed("draw_self", {}, self);
    std::vector<const SGRDrawRecord*> q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(q[0]->entry == s.EntryOf(1));
    GR_DrawLog_Reset();
    draw_sprite_native(self, s.index, -1, 0, 0);  // the instance's frame, truncated
    q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(q[0]->entry == s.EntryOf(1));
    // Headless errors are on, so the missing sprite's error is captured as text that names the
    // index 999.
    g_ErrorHeadless = true;
    draw_sprite_ext_native(self, 999, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_NE(LastErrorText().find("Unable to render sprite 999"), std::string::npos) << LastErrorText();
}

TEST_F(DrawBuiltins, NewerFormatBackgroundsAreFrameZeroOfASprite) {
    SThreeFrames s;
    // With this flag the background index is read as a sprite and frame 0 of it is drawn; the flag
    // is cleared at once so no later call sees it.
    g_ArchiveGeneration2 = true;
    CallBuiltinNamed("draw_background", {R(s.index), R(5), R(5)});
    g_ArchiveGeneration2 = false;
    const std::vector<const SGRDrawRecord*> q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(q[0]->entry == s.EntryOf(0));
}

TEST_F(DrawBuiltins, CollisionShapeAnswersABool) {
    SThreeFrames s;
    const SValue r = CallBuiltinNamed("collision_shape", {R(s.index), R(0), R(0), R(0), R(0), R(1), R(1), R(0), R(0)});
    // Only the kind of the answer is checked, not its value.
    EXPECT_EQ(r.Kind(), VALUE_BOOL);
}

// ---- texture values --------------------------------------------------------------------------

namespace {

std::vector<double> Reals(const SValue& v) {
    std::vector<double> out;
    // Empty for a value that is not an array, holds no array or has no rows; otherwise the reals
    // of row 0.
    if (v.Kind() != VALUE_ARRAY || !v.pArray || v.pArray->rowCount < 1) return out;
    for (int i = 0; i < v.pArray->rows[0].length; ++i) out.push_back(v.pArray->rows[0].items[i].real);
    return out;
}
// Wraps a 64-bit integer, the value form page references take.
SValue I64(int64_t i) { return SValue::Int64(i); }

}  // namespace

TEST_F(DrawBuiltins, TextureValuesResolveThroughTheTable) {
    const int page = GR_Texture_CreateEmpty(64, 32);
    const TPE entry = TPE_CreateOwn(STexturePageEntry{16, 8, 8, 8, 2, 3, 8, 8, 16, 16, int16_t(page)});
    const int64_t ref = GR_Texture_PageReference(entry);
    const std::vector<double> defaults = {0, 0, 1, 1, 0, 0, 1, 1};
    // Traced against the 64 x 32 page: 16 / 64 = 0.25, 8 / 32 = 0.25, 24 / 64 = 0.375, 16 / 32 =
    // 0.5, then 2 and 3, then 8 / 16 = 0.5 twice.
    EXPECT_EQ(Reals(CallBuiltinNamed("texture_get_uvs", {I64(ref)})), (std::vector<double>{0.25, 0.25, 0.375, 0.5, 2, 3, 0.5, 0.5}));
    struct Case {
        const char* name;
        SValue value;
        double expected;
    };
    // A reference and an index are different values: the reference is no existing texture index,
    // page is one, page + 50 is not.
    const Case cases[] = {
        {"texture_exists", I64(ref), 0},  // a page reference is no texture index
        {"texture_exists", R(page), 1},
        {"texture_exists", R(page + 50), 0},
        {"texture_get_width", I64(ref), 1},
        {"texture_get_height", R(-1), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(CallBuiltinNamed(c.name, {c.value}).real, c.expected) << c.name;
    // Values that resolve to no page entry, here -1 and a plain page index, answer the default
    // array.
    EXPECT_EQ(Reals(CallBuiltinNamed("texture_get_uvs", {R(-1)})), defaults);
    EXPECT_EQ(Reals(CallBuiltinNamed("texture_get_uvs", {R(page)})), defaults);
    EXPECT_EQ(Reals(CallBuiltinNamed("texture_get_uvs", {I64(0x40001234)})), defaults);  // forged
    // A freed entry's reference is stale: no texture, the default array.
    TPE_Free(entry);
    EXPECT_EQ(Reals(CallBuiltinNamed("texture_get_uvs", {I64(ref)})), defaults);
    GR_Texture_Free(page);
}

TEST_F(DrawBuiltins, SpriteTexturesAreValuesTheBuilderTakes) {
    CInstanceWorld world;
    SThreeFrames s;
    CInstance* self = world.Loose();
    self->imageIndex = 2.7f;
    // With image_index 2.7 the -1 subimage gives frame 2's page reference.
    const SValue texture = CallBuiltinNamed("sprite_get_texture", {R(s.index), R(-1)}, self);
    EXPECT_EQ(texture.ToInt64(), GR_Texture_PageReference(s.EntryOf(2)));
    // A whole frame: offsets 0 and ratios 1.
    const std::vector<double> uvs = Reals(CallBuiltinNamed("sprite_get_uvs", {R(s.index), R(0)}));
    ASSERT_EQ(uvs.size(), 8u);
    EXPECT_EQ(std::vector<double>(uvs.begin() + 4, uvs.end()), (std::vector<double>{0, 0, 1, 1}));
    g_ErrorHeadless = true;
    // The reference from sprite_get_texture is taken by the primitive builder with no error.
    CallBuiltinNamed("draw_primitive_begin_texture", {R(4), texture});
    EXPECT_FALSE(g_ErrorOccurred) << LastErrorText();
    // A reference the table never made is refused with "Illegal texture supplied.".
    CallBuiltinNamed("draw_primitive_begin_texture", {R(4), I64(0x40007777)});
    EXPECT_NE(LastErrorText().find("Illegal texture supplied."), std::string::npos);
}

TEST_F(DrawBuiltins, TextureQueriesOfMissingResourcesAreReported) {
    struct Case {
        const char* name;
        std::vector<SValue> args;
        const char* message;
    };
    const Case cases[] = {
        {"sprite_get_texture", {R(999), R(0)}, "Trying to get texture from non-existing sprite."},
        {"sprite_get_uvs", {R(999), R(0)}, "Trying to get texture from non-existing sprite."},
        {"background_get_texture", {R(999)}, "Trying to get texture from non-existing background."},
        {"background_get_uvs", {R(999), R(0)}, "Trying to get texture from non-existing background."},
        {"font_get_texture", {R(999)}, "trying to get texture from non-existing font"},
        {"font_get_uvs", {R(999), R(0)}, "trying to get texture from non-existing font"},
    };
    for (const Case& c : cases) {
        // Cleared per case so each message is this call's own.
        Code_Error_Reset();
        CallBuiltinNamed(c.name, c.args);
        EXPECT_NE(LastErrorText().find(c.message), std::string::npos) << c.name << ": " << LastErrorText();
    }
}

// The filters and address modes of the eight samplers: the plain setters reach
// all of them, the _ext setters one, and a sampler outside 0..7 changes nothing.
TEST_F(DrawBuiltins, SamplerSettersReachTheirSamplers) {
    // Filter 1 linear, 0 point; address 0 wrap, 1 clamp.
    auto filters = [] {
        // One digit per stage, 0 or 1, of the mag filter, stage 0 first.
        std::string out;
        for (int s = 0; s < GPU_STAGES; ++s) out += char('0' + g_GPUState.GetSamplerState(s, SS_MAGFILTER));
        return out;
    };
    auto addresses = [] {
        std::string out;
        for (int s = 0; s < GPU_STAGES; ++s) out += char('0' + g_GPUState.GetSamplerState(s, SS_ADDRESSU));
        return out;
    };
    struct Case {
        const char* name;
        std::vector<SValue> args;
        std::string filters, addresses;
    };
    // Traced: the plain setters reach every stage; interpolation_ext 3 sets stage 3 to point,
    // while 8 and -1 change nothing; 0.3 turns interpolation off everywhere; repeat 1 wraps all;
    // repeat_ext 7 clamps only stage 7; repeat 0 clamps all.
    const Case cases[] = {
        {"texture_set_interpolation", {R(1)}, "11111111", "11111111"},
        {"texture_set_interpolation_ext", {R(3), R(0)}, "11101111", "11111111"},
        {"texture_set_interpolation_ext", {R(8), R(0)}, "11101111", "11111111"},
        {"texture_set_interpolation_ext", {R(-1), R(0)}, "11101111", "11111111"},
        {"texture_set_interpolation", {R(0.3)}, "00000000", "11111111"},
        {"texture_set_repeat", {R(1)}, "00000000", "00000000"},
        {"texture_set_repeat_ext", {R(7), R(0)}, "00000000", "00000001"},
        {"texture_set_repeat_ext", {R(8), R(0)}, "00000000", "00000001"},
        {"texture_set_repeat", {R(0)}, "00000000", "11111111"},
    };
    // Every stage starts clamped, so the first case's address string is known.
    CallBuiltinNamed("texture_set_repeat", {R(0)});
    for (const Case& c : cases) {
        CallBuiltinNamed(c.name, c.args);
        EXPECT_EQ(filters(), c.filters) << c.name << " " << c.args[0].real;
        EXPECT_EQ(addresses(), c.addresses) << c.name << " " << c.args[0].real;
    }
    // Put back to linear filtering and clamping for later tests.
    CallBuiltinNamed("texture_set_interpolation", {R(1)});
    CallBuiltinNamed("texture_set_repeat", {R(0)});
}

TEST_F(DrawBuiltins, TheGlobalScaleIsAPositivePowerOfTwo) {
    // Headless errors, so a refused scale is captured as text.
    g_ErrorHeadless = true;
    struct Case {
        double scale;
        bool accepted;
    };
    // 3 is no power of two, 0 and -2 are not positive; 2 and 8 are taken.
    const Case cases[] = {{3, false}, {0, false}, {-2, false}, {2, true}, {8, true}};
    for (const Case& c : cases) {
        Code_Error_Reset();
        // Reset to 1 before each call, so an accepted scale shows as the new value and a refused
        // one changes nothing.
        GR_TextureScale = 1;
        CallBuiltinNamed("texture_global_scale", {R(c.scale)});
        EXPECT_EQ(LastErrorText().find("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)") ==
                      std::string::npos,
                  c.accepted)
            << c.scale;
        if (c.accepted) {
            EXPECT_EQ(GR_TextureScale, int(c.scale));
        }
    }
    GR_TextureScale = 1;
}

TEST(GraphicsArrays, MixedArraysHoldTextsAndNumbers) {
    const double numbers[3] = {1.5, 0, 7};
    // A null text makes its slot a number and a text makes it a string: slot 1 holds "name" though
    // its number is 0.
    const char* texts[3] = {nullptr, "name", nullptr};
    SValue v;
    Graphics_MakeMixedArray(v, 3, numbers, texts);
    ASSERT_EQ(v.Kind(), VALUE_ARRAY);
    ASSERT_EQ(v.pArray->rows[0].length, 3);
    EXPECT_EQ(v.pArray->rows[0].items[0].real, 1.5);
    EXPECT_EQ(TextOf(v.pArray->rows[0].items[1]), "name");
    EXPECT_EQ(v.pArray->rows[0].items[2].real, 7);
    // Releases the array the value holds.
    v.SetUndefined();
}

// ---- pixels ------------------------------------------------------------------------------------

namespace {

// Opaque black, what draw_clear(0) reads back as.
constexpr uint32_t kBlack = 0xFF000000u;

class DrawBuiltinPixels : public testing::Test {
protected:
    void SetUp() override {
        // Skipped without a headless GL context; otherwise each test draws over a cleared
        // full-window view.
        if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        ResetDrawState();
        RegisterDrawing();
        GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
        CallBuiltinNamed("draw_clear", {R(0)});
    }
    void TearDown() override {
        Function_Free();
        ResetDrawState();
        GR_Text_Shutdown();
        ResetErrorRoad();
    }
    // Flushes first, so batched draws are in the framebuffer before the pixel is read.
    static uint32_t Pixel(int x, int y) {
        GR_Batch_Flush();
        return GraphicsGL_Pixel(x, y);
    }
};

}  // namespace

TEST_F(DrawBuiltinPixels, ColourAndAlphaBlendOverTheClear) {
    CallBuiltinNamed("draw_clear", {R(0xFF0000)});  // blue
    CallBuiltinNamed("draw_set_colour", {R(0x0000FF)});  // red
    CallBuiltinNamed("draw_rectangle", {R(10), R(10), R(60), R(60), R(0)});
    CallBuiltinNamed("draw_set_alpha", {R(0.5)});
    CallBuiltinNamed("draw_rectangle", {R(100), R(10), R(150), R(60), R(0)});
    // Read pixels have red in the low byte and blue in the third: red over blue is 0xFF0000FF,
    // half red over blue about 127 red and 128 blue.
    EXPECT_EQ(Pixel(30, 30), 0xFF0000FFu);
    const uint32_t half = Pixel(120, 30);
    EXPECT_NEAR(double(half & 0xFF), 127, 2);
    EXPECT_NEAR(double((half >> 16) & 0xFF), 128, 2);
    EXPECT_EQ(Pixel(200, 200), 0xFFFF0000u);
    // draw_getpixel answers the colour without alpha, red as 0x0000FF.
    EXPECT_EQ(CallReal("draw_getpixel", {R(30), R(30)}), 0x0000FF);
}

// The room position is mapped to the window through the view being drawn
// (here view 1 shows the room from (100, 50) at the window's origin); without
// a mapping it is only rounded. Positions far outside read nothing and never
// fail.
TEST_F(DrawBuiltinPixels, GetPixelLooksThroughTheViewBeingDrawn) {
    CallBuiltinNamed("draw_clear", {R(0xFF0000)});  // blue
    CallBuiltinNamed("draw_set_colour", {R(0x0000FF)});
    CallBuiltinNamed("draw_rectangle", {R(20), R(20), R(40), R(40), R(0)});
    const bool newFormat = Run_NewFormat;
    const int32_t view = Room_CurrentView;
    Run_NewFormat = false;  // a legacy view rectangle, no camera
    IO_SetViewPort(1, -1, -1, 0, 0, kTestDisplayWidth, kTestDisplayHeight, 100, 50, kTestDisplayWidth, kTestDisplayHeight, 0);
    // Traced: in view 1, room (130, 80) is window (30, 30), inside the red square 20..40, and room
    // (230, 230) is window (130, 180), blue; getpixel_ext adds alpha, 0xFF0000FF = 4278190335;
    // views 0 and 5 have no mapping here, so (29.6, 30.4) rounds to (30, 30) and (130, 80) is read
    // as given.
    struct Case {
        int view;
        double x, y;
        const char* name;
        double expected;
    } cases[] = {
        {1, 130, 80, "draw_getpixel", 0x0000FF},           {1, 130, 80, "draw_getpixel_ext", 4278190335.0},
        {1, 230, 230, "draw_getpixel", 0xFF0000},          {0, 29.6, 30.4, "draw_getpixel", 0x0000FF},
        {5, 30, 30, "draw_getpixel_ext", 4278190335.0},    {0, 130, 80, "draw_getpixel", 0xFF0000},
    };
    for (const Case& c : cases) {
        Room_CurrentView = c.view;
        EXPECT_EQ(CallReal(c.name, {R(c.x), R(c.y)}), c.expected) << c.name << " view " << c.view << " at " << c.x << ", " << c.y;
    }
    Room_CurrentView = 1;
    // Far and NaN positions are only called: they read nothing and must not fail.
    for (double far : {1e30, -1e30, 3e9, -3e9, double(NAN)}) {
        CallReal("draw_getpixel", {R(far), R(far)});
        CallReal("draw_getpixel_ext", {R(0), R(far)});
    }
    // The view port, current view and format flag are put back.
    IO_ClearViewPort(1);
    Room_CurrentView = view;
    Run_NewFormat = newFormat;
}

TEST_F(DrawBuiltinPixels, AHealthBarShowsItsAmount) {
    // back grey, red to green, border on
    CallBuiltinNamed("draw_healthbar", {R(20), R(100), R(220), R(140), R(25), R(0x808080), R(0x0000FF), R(0x00FF00), R(0), R(1), R(1)});
    // From x 20 to 220 at 25, the bar ends near x 70: x 40 is bar and x 150 the grey back.
    const uint32_t bar = Pixel(40, 120), back = Pixel(150, 120);
    // A quarter: halfway from red to the middle colour (128, 128, 0).
    EXPECT_NEAR(double(bar & 0xFF), 192, 2);
    // A quarter from red to green: red about 192 and green about 64.
    EXPECT_NEAR(double((bar >> 8) & 0xFF), 64, 2);
    EXPECT_EQ(back, 0xFF808080u);
    // The border is black, so the bar's edge at x 20 reads black, as does x 250 past the bar.
    EXPECT_EQ(Pixel(20, 120), kBlack);                // the border
    EXPECT_EQ(Pixel(250, 120), kBlack);
}

TEST_F(DrawBuiltinPixels, TextIsDrawnInTheDrawColourWhereAligned) {
    CallBuiltinNamed("draw_set_colour", {R(0x00FF00)});
    // The text is scaled 4 times at (40, 200).
    CallBuiltinNamed("draw_text_transformed", {R(40), R(200), S("HHHHH"), R(4), R(4), R(0)});
    int green = 0, other = 0;
    // Every other pixel of a 320 x 120 area is sampled; green counts pixels in the draw colour.
    for (int y = 200; y < 320; y += 2)
        for (int x = 0; x < 320; x += 2) {
            const uint32_t p = Pixel(x, y);
            green += p == 0xFF00FF00u;
            other += p != 0xFF00FF00u && p != kBlack;
        }
    EXPECT_GT(green, 50);
    // Nothing is drawn left of x or above y.
    for (int y = 0; y < 200; y += 7) EXPECT_EQ(Pixel(60, y), kBlack);
    for (int x = 0; x < 38; x += 5) EXPECT_EQ(Pixel(x, 250), kBlack);
    (void)other;
}

TEST_F(DrawBuiltinPixels, ASpriteDrawnByTheBuiltin) {
    // 8 x 8: red on the left half, green on the right; origin in the middle.
    std::vector<uint32_t> pixels(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pixels[size_t(y * 8 + x)] = x < 4 ? 0xFF0000FFu : 0xFF00FF00u;
    // Origin (4, 4) is the frame's centre.
    const int sprite = Sprite_AddFromPixels(pixels.data(), 8, 8, 1, false, false, 4, 4);
    ASSERT_GE(sprite, 0);
    // Scaled 8 times about the origin, the frame covers x 128..192 and y 268..332: x 140 is in the
    // red half, x 180 in the green, y 250 above it.
    CallBuiltinNamed("draw_sprite_ext", {R(sprite), R(0), R(160), R(300), R(8), R(8), R(0), R(0xFFFFFF), R(1)});
    EXPECT_EQ(Pixel(140, 300), 0xFF0000FFu);
    EXPECT_EQ(Pixel(180, 300), 0xFF00FF00u);
    EXPECT_EQ(Pixel(160, 250), kBlack);
    // Tinted by the colour argument: green times blue is black, red times white stays.
    CallBuiltinNamed("draw_clear", {R(0)});
    // Rotated 180 degrees the halves swap; the tint 0x0000FF keeps red and removes green.
    CallBuiltinNamed("draw_sprite_ext", {R(sprite), R(0), R(160), R(300), R(8), R(8), R(180), R(0x0000FF), R(1)});
    EXPECT_EQ(Pixel(140, 300), kBlack);      // rotated: green now on the left, tinted away
    EXPECT_EQ(Pixel(180, 300), 0xFF0000FFu);
    // Deleted here, since nothing else in the test frees this sprite.
    Sprite_Delete(sprite);
}
