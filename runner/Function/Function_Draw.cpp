// Draw state, colour and primitive built-ins. Each reads its arguments with the
// typed getters (in the order a type error must name) and calls the graphics
// core; none allocates.
#include "Function/Function_Draw.h"

#include <cmath>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Colour.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Primitives.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Room/Room_Main.h"

namespace {

// Gives every built-in here the shared signature with the instances and argument count unnamed;
// each body marks result or args as unused with a void cast when it does not need them.
#define BUILTIN(name) void F_##name(SValue& result, CInstance*, CInstance*, int, SValue* args)

// Alpha 0..1 as a byte, truncated (0.5 gives 127); NaN counts as 0.
uint32_t AlphaByte(float a) {
    // The negated test sends NaN, as well as 0 and negatives, to 0.
    if (!(a > 0.0f)) return 0;
    if (a >= 1.0f) return 255;
    // Truncation, not rounding: 0.5 gives 127.5, which is cut to 127, and 0.999 gives 254.
    return uint32_t(a * 255.0f);
}

// ---- colour and alpha ---------------------------------------------------------------------

BUILTIN(draw_set_colour) {
    (void)result;
    // The 32-bit argument is passed on bit for bit as unsigned.
    draw_set_colour_native(uint32_t(KLGI32(args, 0)));
}
BUILTIN(draw_get_colour) {
    (void)args;
    // Only the low 24 bits are returned; the top byte holds the alpha, which draw_get_alpha
    // reports.
    result.SetReal(double(GR_GetDrawColour() & 0xFFFFFFu));
}
BUILTIN(draw_set_alpha) {
    (void)result;
    GR_SetDrawAlpha(KLGF(args, 0));
}
BUILTIN(draw_get_alpha) {
    (void)args;
    // The top byte of GR_DrawColour scaled to 0..1: 255 gives 1.0 and 127 gives about 0.498.
    result.SetReal(double(float(GR_DrawColour >> 24) * (1.0f / 255.0f)));
}
// Unmasked: channels outside 0..255 spill into their neighbours.
BUILTIN(make_colour_rgb) {
    const int32_t r = KLGI32(args, 0), g = KLGI32(args, 1), b = KLGI32(args, 2);
    // Red is the low byte, plus green times 256 and blue times 65536: 1, 2, 3 gives 197121, and
    // red 256 gives the same word as green 1; the unsigned sum wraps before it is taken back as
    // int32_t.
    result.SetReal(double(int32_t(uint32_t(r) + uint32_t(g) * 256u + uint32_t(b) * 65536u)));
}
BUILTIN(make_colour_hsv) {
    float h = KLGF(args, 0), s = KLGF(args, 1), v = KLGF(args, 2);
    // All three values pass through Colour_ClampRGB before the conversion.
    Colour_ClampRGB(h, s, v);
    result.SetReal(double(Colour_FromHSV(h, s, v)));
}
// Red is the low byte; green and blue below shift the word down by 8 and 16 first, so 197121 gives
// 1, 2 and 3, and the mask keeps higher bits and sign bits out.
BUILTIN(colour_get_red) { result.SetReal(double(KLGI32(args, 0) & 255)); }
BUILTIN(colour_get_green) { result.SetReal(double((KLGI32(args, 0) >> 8) & 255)); }
BUILTIN(colour_get_blue) { result.SetReal(double((KLGI32(args, 0) >> 16) & 255)); }

// Which picks hue (0), saturation (1) or value (2) from one conversion; registration uses each
// instance under both spellings.
template <int Which>
void ColourGetHSV(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    float hsv[3];
    Colour_ToHSV(uint32_t(KLGI32(args, 0)), &hsv[0], &hsv[1], &hsv[2]);
    result.SetReal(double(hsv[Which]));
}
BUILTIN(merge_colour) {
    const int32_t a = KLGI32(args, 0), b = KLGI32(args, 1);
    // The amount is read after both colours and handed to Colour_Merge as a float.
    result.SetReal(double(Colour_Merge(uint32_t(a), uint32_t(b), KLGF(args, 2))));
}

// ---- blend, write mask, alpha test ------------------------------------------------------

BUILTIN(draw_set_blend_mode) {
    (void)result;
    GR_SetBlendMode(KLGI32(args, 0));
}
BUILTIN(draw_set_blend_mode_ext) {
    (void)result;
    // Source is read before destination, so a type error names the first one.
    const int32_t src = KLGI32(args, 0);
    GR_SetBlendModeExt(src, KLGI32(args, 1));
}
BUILTIN(draw_set_colour_write_enable) {
    (void)result;
    // Red, green and blue are held in locals so the four getters run in argument order, with alpha
    // read last.
    const bool r = KLGB(args, 0), g = KLGB(args, 1), b = KLGB(args, 2);
    GR_SetColourWriteEnable(r, g, b, KLGB(args, 3));
}
BUILTIN(draw_set_alpha_test) {
    (void)result;
    GR_SetAlphaTest(KLGB(args, 0));
}
BUILTIN(draw_get_alpha_test) {
    (void)args;
    result.SetReal(GR_GetAlphaTest() ? 1.0 : 0.0);
}
BUILTIN(draw_set_alpha_test_ref_value) {
    (void)result;
    GR_SetAlphaTestRef(KLGI32(args, 0));
}
BUILTIN(draw_get_alpha_test_ref_value) {
    (void)args;
    result.SetReal(double(GR_GetAlphaTestRef()));
}

// ---- clearing and reading back ------------------------------------------------------------

BUILTIN(draw_clear) {
    (void)result;
    // Forces a full top byte, so draw_clear is always opaque whatever the colour argument carried
    // there.
    GR_Draw_Clear(uint32_t(KLGI32(args, 0)) | 0xFF000000u);
}
BUILTIN(draw_clear_alpha) {
    (void)result;
    const uint32_t colour = uint32_t(KLGI32(args, 0));
    // The shift binds tighter than the OR, so the alpha byte lands in the top eight bits: alpha
    // 0.5 becomes 127 shifted up 24 and ORed onto the colour.
    GR_Draw_Clear(colour | AlphaByte(KLGF(args, 1)) << 24);
}

// The pixel under a room position, mapped through the view being drawn.
uint32_t PixelAt(const SValue* args) {
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    int32_t wx = 0, wy = 0;
    // The room position is mapped through Room_CurrentView into device pixels before the read.
    IO_RoomToDeviceInView(Room_CurrentView, &wx, &wy, x, y);
    return GR_GetPixel(wx, wy);
}
// The plain form drops the top byte; the _ext form returns the whole 32-bit pixel.
BUILTIN(draw_getpixel) { result.SetReal(double(PixelAt(args) & 0xFFFFFFu)); }
BUILTIN(draw_getpixel_ext) { result.SetReal(double(PixelAt(args))); }

// ---- primitives -------------------------------------------------------------------------------

BUILTIN(draw_point) {
    (void)result;
    // Each argument read before the last is held in a local because C++ leaves unspecified the
    // order in which a call's own arguments are evaluated; only the final read may sit inside the
    // call.
    const float x = KLGF(args, 0);
    GR_Draw_Point(x, KLGF(args, 1));
}
BUILTIN(draw_point_colour) {
    (void)result;
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    // The colour is the third argument but the first parameter, so it is read after x and y even
    // though it is passed first.
    GR_Draw_PointColour(uint32_t(KLGI32(args, 2)), x, y);
}
BUILTIN(draw_line) {
    (void)result;
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2);
    GR_Draw_Line(x1, y1, x2, KLGF(args, 3));
}
BUILTIN(draw_line_width) {
    (void)result;
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    GR_Draw_LineWidth(x1, y1, x2, y2, KLGF(args, 4));
}
BUILTIN(draw_line_colour) {
    (void)result;
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    const uint32_t c1 = uint32_t(KLGI32(args, 4));
    GR_Draw_LineColour(c1, uint32_t(KLGI32(args, 5)), x1, y1, x2, y2);
}
BUILTIN(draw_line_width_colour) {
    (void)result;
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3), w = KLGF(args, 4);
    const uint32_t c1 = uint32_t(KLGI32(args, 5));
    GR_Draw_LineWidthColour(c1, uint32_t(KLGI32(args, 6)), x1, y1, x2, y2, w);
}
BUILTIN(draw_rectangle) {
    (void)result;
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    GR_Draw_Rectangle(KLGB(args, 4), x1, y1, x2, y2);
}
BUILTIN(draw_rectangle_colour) {
    (void)result;
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    const uint32_t c1 = uint32_t(KLGI32(args, 4)), c2 = uint32_t(KLGI32(args, 5)), c3 = uint32_t(KLGI32(args, 6)),
                   c4 = uint32_t(KLGI32(args, 7));
    GR_Draw_RectangleColour(c1, c2, c3, c4, KLGB(args, 8), x1, y1, x2, y2);
}
BUILTIN(draw_roundrect) {
    (void)result;
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    // Corner sizes are fixed at 10 by 10 in this form.
    GR_Draw_RoundRect(KLGB(args, 4), x1, y1, x2, y2, 10.0f, 10.0f);
}
// The corner sizes are read before the corners, and the outline is true above 0.
BUILTIN(draw_roundrect_ext) {
    (void)result;
    const float xr = KLGF(args, 4), yr = KLGF(args, 5);
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    // A NaN flag fails the test and counts as false.
    GR_Draw_RoundRect(KLGF(args, 6) > 0.0f, x1, y1, x2, y2, xr, yr);
}
BUILTIN(draw_roundrect_colour) {
    (void)result;
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    const uint32_t c1 = uint32_t(KLGI32(args, 4)), c2 = uint32_t(KLGI32(args, 5));
    GR_Draw_RoundRectColour(c1, c2, KLGB(args, 6), x1, y1, x2, y2, 10.0f, 10.0f);
}
BUILTIN(draw_roundrect_colour_ext) {
    (void)result;
    const float xr = KLGF(args, 4), yr = KLGF(args, 5);
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    const uint32_t c1 = uint32_t(KLGI32(args, 6)), c2 = uint32_t(KLGI32(args, 7));
    GR_Draw_RoundRectColour(c1, c2, KLGB(args, 8), x1, y1, x2, y2, xr, yr);
}
BUILTIN(draw_triangle) {
    (void)result;
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3), x3 = KLGF(args, 4), y3 = KLGF(args, 5);
    // Here the flag is a float test, while draw_triangle_colour reads its flag with KLGB; so 0.5
    // counts as true and -1 as false.
    GR_Draw_Triangle(KLGF(args, 6) > 0.0f, x1, y1, x2, y2, x3, y3);
}
BUILTIN(draw_triangle_colour) {
    (void)result;
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3), x3 = KLGF(args, 4), y3 = KLGF(args, 5);
    const uint32_t c1 = uint32_t(KLGI32(args, 6)), c2 = uint32_t(KLGI32(args, 7)), c3 = uint32_t(KLGI32(args, 8));
    GR_Draw_TriangleColour(c1, c2, c3, KLGB(args, 9), x1, y1, x2, y2, x3, y3);
}
BUILTIN(draw_circle) {
    (void)result;
    const float x = KLGF(args, 0), y = KLGF(args, 1), r = KLGF(args, 2);
    GR_Draw_Circle(KLGB(args, 3), x, y, r);
}
BUILTIN(draw_circle_colour) {
    (void)result;
    const float x = KLGF(args, 0), y = KLGF(args, 1), r = KLGF(args, 2);
    const uint32_t c1 = uint32_t(KLGI32(args, 3)), c2 = uint32_t(KLGI32(args, 4));
    GR_Draw_CircleColour(c1, c2, KLGB(args, 5), x, y, r);
}
BUILTIN(draw_ellipse) {
    (void)result;
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    GR_Draw_Ellipse(KLGB(args, 4), x1, y1, x2, y2);
}
BUILTIN(draw_ellipse_colour) {
    (void)result;
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    const uint32_t c1 = uint32_t(KLGI32(args, 4)), c2 = uint32_t(KLGI32(args, 5));
    GR_Draw_EllipseColour(c1, c2, KLGB(args, 6), x1, y1, x2, y2);
}
BUILTIN(draw_arrow) {
    (void)result;
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    GR_Draw_Arrow(x1, y1, x2, y2, KLGF(args, 4));
}
BUILTIN(draw_button) {
    (void)result;
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    GR_Draw_Button(KLGB(args, 4), x1, y1, x2, y2);
}
BUILTIN(draw_healthbar) {
    (void)result;
    // All eleven arguments are read in order before anything is drawn.
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3), amount = KLGF(args, 4);
    const uint32_t back = uint32_t(KLGI32(args, 5)), minColour = uint32_t(KLGI32(args, 6)), maxColour = uint32_t(KLGI32(args, 7));
    const int32_t direction = KLGI32(args, 8);
    const bool showBack = KLGB(args, 9), showBorder = KLGB(args, 10);
    // The middle colour handed to the healthbar is an even merge of the minimum and maximum
    // colours.
    GR_Draw_Healthbar(back, minColour, Colour_Merge(minColour, maxColour, 0.5f), maxColour, direction, showBack, showBorder, x1, y1, x2, y2,
                      amount);
}
// The absolute flag is read before the position.
BUILTIN(draw_path) {
    (void)result;
    const int32_t index = KLGI32(args, 0);
    const bool absolute = KLGB(args, 3);
    const float x = KLGF(args, 1), y = KLGF(args, 2);
    // An unknown index is reported through Code_Error_Report and nothing is drawn, after all four
    // arguments have been read.
    const CPath* path = Path_Get(index);
    if (!path) {
        Code_Error_Report("Trying to drawn non-existing path.", false);
        return;
    }
    // An absolute path is drawn with no offset; x and y, though already read, are then unused.
    if (absolute)
        path->Draw(true, 0.0f, 0.0f);
    else
        path->Draw(false, x, y);
}
BUILTIN(draw_set_circle_precision) {
    (void)result;
    // The precision is passed on as given; no range is checked here.
    GR_SetCirclePrecision(KLGI32(args, 0));
}
BUILTIN(draw_get_circle_precision) {
    (void)args;
    result.SetReal(double(GR_GetCirclePrecision()));
}

// ---- the primitive builder ------------------------------------------------------------------

BUILTIN(draw_primitive_begin) {
    (void)result;
    // Where the textured form passes its texture argument, the plain form passes -1.
    GR_Prim_Begin(KLGI32(args, 0), -1);
}
BUILTIN(draw_primitive_begin_texture) {
    (void)result;
    const int32_t kind = KLGI32(args, 0);
    // The texture argument is read with KLGPtrOrInt, so it may arrive as a pointer or as an
    // integer.
    GR_Prim_Begin(kind, KLGPtrOrInt(args, 1));
}
BUILTIN(draw_vertex) {
    (void)result;
    const float x = KLGF(args, 0);
    GR_Prim_Vertex(x, KLGF(args, 1));
}
BUILTIN(draw_vertex_colour) {
    (void)result;
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    const uint32_t colour = uint32_t(KLGI32(args, 2));
    // The colour is passed first but read third, after x and y; the fourth argument is read last,
    // inline.
    GR_Prim_VertexColour(colour, x, y, KLGF(args, 3));
}
BUILTIN(draw_vertex_texture) {
    (void)result;
    const float x = KLGF(args, 0), y = KLGF(args, 1), u = KLGF(args, 2);
    GR_Prim_VertexTexture(x, y, u, KLGF(args, 3));
}
BUILTIN(draw_vertex_texture_colour) {
    (void)result;
    const float x = KLGF(args, 0), y = KLGF(args, 1), u = KLGF(args, 2), v = KLGF(args, 3);
    const uint32_t colour = uint32_t(KLGI32(args, 4));
    // As above, the colour is read fifth but passed first, and the last argument is read inside
    // the call.
    GR_Prim_VertexTextureColour(colour, x, y, u, v, KLGF(args, 5));
}
BUILTIN(draw_primitive_end) {
    (void)result;
    (void)args;
    // Ends the shape begun by draw_primitive_begin or draw_primitive_begin_texture, with the
    // vertices added since.
    GR_Prim_End();
}
BUILTIN(shader_enable_corner_id) {
    (void)result;
    // Only sets the global GR_CornerIdEnabled; nothing is drawn here.
    GR_CornerIdEnabled = KLGB(args, 0);
}

}  // namespace

// REG2 registers one function under the colour spelling and its alias, with the same argument
// count.
void Draw_RegisterFunctions() {
#define REG(name, count) Code_RegisterBuiltin(#name, F_##name, count)
#define REG2(name, alias, count) \
    REG(name, count);            \
    Code_RegisterBuiltin(#alias, F_##name, count)
    REG2(draw_set_colour, draw_set_color, 1);
    REG2(draw_get_colour, draw_get_color, 0);
    REG(draw_set_alpha, 1);
    REG(draw_get_alpha, 0);
    REG2(make_colour_rgb, make_color_rgb, 3);
    // make_colour and make_color are further names for the RGB builder.
    Code_RegisterBuiltin("make_colour", F_make_colour_rgb, 3);
    Code_RegisterBuiltin("make_color", F_make_colour_rgb, 3);
    REG2(make_colour_hsv, make_color_hsv, 3);
    REG2(colour_get_red, color_get_red, 1);
    REG2(colour_get_green, color_get_green, 1);
    REG2(colour_get_blue, color_get_blue, 1);
    // The HSV getters are template instances rather than F_ functions, so each spelling is
    // registered directly.
    Code_RegisterBuiltin("colour_get_hue", ColourGetHSV<0>, 1);
    Code_RegisterBuiltin("color_get_hue", ColourGetHSV<0>, 1);
    Code_RegisterBuiltin("colour_get_saturation", ColourGetHSV<1>, 1);
    Code_RegisterBuiltin("color_get_saturation", ColourGetHSV<1>, 1);
    Code_RegisterBuiltin("colour_get_value", ColourGetHSV<2>, 1);
    Code_RegisterBuiltin("color_get_value", ColourGetHSV<2>, 1);
    REG2(merge_colour, merge_color, 3);
    REG(draw_set_blend_mode, 1);
    REG(draw_set_blend_mode_ext, 2);
    REG2(draw_set_colour_write_enable, draw_set_color_write_enable, 4);
    REG(draw_set_alpha_test, 1);
    REG(draw_get_alpha_test, 0);
    REG(draw_set_alpha_test_ref_value, 1);
    REG(draw_get_alpha_test_ref_value, 0);
    REG(draw_clear, 1);
    REG(draw_clear_alpha, 2);
    REG(draw_getpixel, 2);
    REG(draw_getpixel_ext, 2);
    REG(draw_point, 2);
    REG2(draw_point_colour, draw_point_color, 3);
    REG(draw_line, 4);
    REG(draw_line_width, 5);
    REG2(draw_line_colour, draw_line_color, 6);
    REG2(draw_line_width_colour, draw_line_width_color, 7);
    REG(draw_rectangle, 5);
    REG2(draw_rectangle_colour, draw_rectangle_color, 9);
    REG(draw_roundrect, 5);
    REG(draw_roundrect_ext, 7);
    REG2(draw_roundrect_colour, draw_roundrect_color, 7);
    REG2(draw_roundrect_colour_ext, draw_roundrect_color_ext, 9);
    REG(draw_triangle, 7);
    REG2(draw_triangle_colour, draw_triangle_color, 10);
    REG(draw_circle, 4);
    REG2(draw_circle_colour, draw_circle_color, 6);
    REG(draw_ellipse, 5);
    REG2(draw_ellipse_colour, draw_ellipse_color, 7);
    REG(draw_arrow, 5);
    REG(draw_button, 5);
    REG(draw_healthbar, 11);
    REG(draw_path, 4);
    REG(draw_set_circle_precision, 1);
    REG(draw_get_circle_precision, 0);
    REG(draw_primitive_begin, 1);
    REG(draw_primitive_begin_texture, 2);
    REG(draw_vertex, 2);
    REG2(draw_vertex_colour, draw_vertex_color, 4);
    REG(draw_vertex_texture, 4);
    REG2(draw_vertex_texture_colour, draw_vertex_texture_color, 6);
    REG(draw_primitive_end, 0);
    REG(shader_enable_corner_id, 1);
#undef REG2
#undef REG
}
