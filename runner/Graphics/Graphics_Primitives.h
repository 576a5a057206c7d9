// The 2-D primitives drawn with the white texture in the draw colour: points,
// lines, triangles, rectangles and ellipses. Lines and outlines sit 0.01 into
// the pixel so they hit pixel centres; filled rectangles reach one pixel past
// their larger corner so the last row and column are covered.
#pragma once
#include <cstdint>

void GR_Draw_Point(float x, float y);
void GR_Draw_PointColour(uint32_t colour, float x, float y);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_LineColour(uint32_t c1, uint32_t c2, float x1, float y1, float x2, float y2);
void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void GR_Draw_LineWidthColour(uint32_t c1, uint32_t c2, float x1, float y1, float x2, float y2, float width);
void GR_Draw_Triangle(bool outline, float x1, float y1, float x2, float y2, float x3, float y3);
void GR_Draw_TriangleColour(uint32_t c1, uint32_t c2, uint32_t c3, bool outline, float x1, float y1, float x2, float y2, float x3, float y3);
void GR_Draw_Rectangle(bool outline, float x1, float y1, float x2, float y2);
void GR_Draw_RectangleColour(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, bool outline, float x1, float y1, float x2, float y2);
void GR_Draw_Ellipse(bool outline, float x1, float y1, float x2, float y2);
void GR_Draw_EllipseColour(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2, float y2);
void GR_Draw_Circle(bool outline, float x, float y, float r);
void GR_Draw_CircleColour(uint32_t centre, uint32_t edge, bool outline, float x, float y, float r);
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void GR_Draw_RoundRect(bool outline, float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight);
void GR_Draw_RoundRectColour(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2, float y2, float cornerWidth,
                             float cornerHeight);
void GR_Draw_Button(bool up, float x1, float y1, float x2, float y2);
// amount 0..100 of the bar between x1, y1 and x2, y2; direction 0 grows right,
// 1 left, 2 down, 3 up.
void GR_Draw_Healthbar(uint32_t back, uint32_t minColour, uint32_t midColour, uint32_t maxColour, int direction, bool showBack, bool showBorder,
                       float x1, float y1, float x2, float y2, float amount);
// Clears the target (colour, depth and stencil) to the colour word.
void GR_Draw_Clear(uint32_t colour);
void GR_Draw_ClearAlpha(uint32_t colour, float alpha);

// User primitives: kind 1 point list .. 6 triangle fan; texture -1, a texture
// index or a page reference (anything else is the fatal "Illegal texture
// supplied."). At most 1001 vertices are kept.
constexpr int kPrimMaxVertices = 1001;
void GR_Prim_Begin(int kind, int64_t texture);
void GR_Prim_Vertex(float x, float y);
void GR_Prim_VertexColour(uint32_t colour, float x, float y, float alpha);
void GR_Prim_VertexTexture(float x, float y, float u, float v);
void GR_Prim_VertexTextureColour(uint32_t colour, float x, float y, float u, float v, float alpha);
void GR_Prim_End();
