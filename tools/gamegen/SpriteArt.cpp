#include "SpriteArt.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace gamegen {

namespace {

constexpr uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}
// The four colour classes the palette shaders map: light, main, dark, special.
constexpr uint32_t kLight = Rgba(255, 255, 255), kMain = Rgba(255, 0, 0), kDark = Rgba(0, 0, 0), kSpecial = Rgba(0, 0, 255);
constexpr uint32_t kClear = 0;

// The characters of a text picture.
bool ArtColour(char c, uint32_t* colour) {
    switch (c) {
        case 'w': *colour = kLight; return true;
        case 'r': *colour = kMain; return true;
        case 'k': *colour = kDark; return true;
        case 'b': *colour = kSpecial; return true;
        case '.': *colour = kClear; return true;
        default: return false;
    }
}

uint32_t ClassColour(char c) {
    switch (c) {
        case 'w': return kLight;
        case 'k': return kDark;
        case 'b': return kSpecial;
        default: return kMain;
    }
}

// A frame being drawn: every write is clipped to the frame.
struct Canvas {
    Picture p;
    Canvas(int w, int h) : p{w, h, std::vector<uint32_t>(size_t(w) * size_t(h), kClear)} {}
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < p.width && y < p.height; }
    uint32_t At(int x, int y) const { return Inside(x, y) ? p.pixels[size_t(y) * size_t(p.width) + size_t(x)] : kClear; }
    void Set(int x, int y, uint32_t c) {
        if (Inside(x, y)) p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = c;
    }
    void Fill(int l, int t, int r, int b, uint32_t c) {
        for (int y = std::max(0, t); y <= std::min(p.height - 1, b); ++y)
            for (int x = std::max(0, l); x <= std::min(p.width - 1, r); ++x) Set(x, y, c);
    }
    void Border(int l, int t, int r, int b, uint32_t c) {
        for (int x = l; x <= r; ++x) Set(x, t, c), Set(x, b, c);
        for (int y = t; y <= b; ++y) Set(l, y, c), Set(r, y, c);
    }
    void Line(double x0, double y0, double x1, double y1, uint32_t c) {
        const int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = double(i) / steps;
            Set(int(std::lround(x0 + (x1 - x0) * t)), int(std::lround(y0 + (y1 - y0) * t)), c);
        }
    }
    void Ellipse(double cx, double cy, double rx, double ry, uint32_t c) {
        for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
            for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) Set(x, y, c);
            }
    }
    void Disc(double cx, double cy, double r, uint32_t c) { Ellipse(cx, cy, r, r, c); }
    void Ring(double cx, double cy, double r, double thickness, uint32_t c) {
        for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
            for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d <= r && d > r - thickness) Set(x, y, c);
            }
    }
    // Every opaque pixel with a transparent (or outside) neighbour becomes c:
    // the light rim that makes a dark body stand out from a dark ground.
    void Rim(uint32_t c) {
        const Picture before = p;
        auto clear = [&before](int x, int y) {
            return x < 0 || y < 0 || x >= before.width || y >= before.height || before.pixels[size_t(y * before.width + x)] == kClear;
        };
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (!clear(x, y) && (clear(x - 1, y) || clear(x + 1, y) || clear(x, y - 1) || clear(x, y + 1))) Set(x, y, c);
    }
};

uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

// 3 x 5 digits, one row per 3 bits (high bit left).
constexpr uint8_t kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
                                    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

void Digit(Canvas& c, int digit, int left, int top, int scale, uint32_t colour) {
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            if (kDigits[digit][row] & (4 >> col)) c.Fill(left + col * scale, top + row * scale, left + col * scale + scale - 1, top + row * scale + scale - 1, colour);
}

struct Look {
    const SpriteEntry& s;
    int frame;
    uint64_t seed;
    double phase;  // 0 .. 1 through the animation
    uint32_t accent;  // the sprite's class colour, for what must catch the eye
};

// A creature with a rim and eyes; its feet step and its body bobs frame to frame.
void DrawCreature(Canvas& c, const Look& k) {
    const int w = c.p.width, h = c.p.height;
    const int bob = k.s.frames > 1 ? (k.frame % 2) : 0;
    const double rx = std::max(1.5, w * 0.40), ry = std::max(1.5, h * 0.34);
    const double cx = w / 2.0, cy = h * 0.46 + bob;
    c.Ellipse(cx, cy, rx, ry, kDark);
    // Spikes or ears by the name, so neighbours in the sheet differ.
    if (k.seed & 1)
        for (int i = -1; i <= 1; ++i) c.Line(cx + i * rx * 0.5, cy - ry * 0.6, cx + i * rx * 0.7, cy - ry - 2, kDark);
    if (k.seed & 2) c.Ellipse(cx, cy - ry * 0.9, rx * 0.5, ry * 0.35, kDark);
    // Feet: two strokes, alternating length.
    const double footY = cy + ry;
    const int step = k.s.frames > 1 ? ((k.frame + 1) % 2) : 0;
    c.Line(cx - rx * 0.5, footY - 1, cx - rx * 0.5 - step, std::min<double>(h - 1, footY + 1 + (1 - step)), kDark);
    c.Line(cx + rx * 0.5, footY - 1, cx + rx * 0.5 + step, std::min<double>(h - 1, footY + 1 + step), kDark);
    c.Rim(kLight);
    // Eyes: light whites with an accent pupil that looks about; a blink now and then.
    const double eyeY = cy - ry * 0.25, eyeDx = std::max(1.0, rx * 0.42);
    const int eye = std::max(1, int(std::min(w, h) / 10));
    const bool blink = k.s.frames > 2 && k.frame % 4 == 3;
    const int look = k.s.frames > 1 ? (k.frame % 3) - 1 : 0;
    for (int side : {-1, 1}) {
        const int ex = int(std::lround(cx + side * eyeDx)), ey = int(std::lround(eyeY));
        if (blink) {
            c.Line(ex - eye, ey, ex + eye, ey, kLight);
            continue;
        }
        c.Fill(ex - eye, ey - eye, ex + eye - (eye > 1 ? 1 : 0), ey + eye - (eye > 1 ? 1 : 0), kLight);
        c.Set(ex + (eye > 1 ? look : 0), ey, k.accent == kLight ? kMain : k.accent);
    }
    // A mouth in the accent colour on bodies large enough.
    if (h >= 20) c.Line(cx - rx * 0.3, cy + ry * 0.35, cx + rx * 0.3, cy + ry * 0.35 + bob, k.accent == kLight ? kMain : k.accent);
}

// Rays from the middle that grow and fade through the animation.
void DrawSpark(Canvas& c, const Look& k) {
    const double cx = (c.p.width - 1) / 2.0, cy = (c.p.height - 1) / 2.0;
    const double reach = std::min(c.p.width, c.p.height) / 2.0 - 0.5;
    const double grow = k.s.frames > 1 ? 0.3 + 0.7 * std::sin(k.phase * M_PI + 0.3) : 1.0;
    const double len = std::max(1.0, reach * grow);
    const double turn = (k.frame % 2) * M_PI / 8;
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4 + turn, l = i % 2 ? len * 0.6 : len;
        c.Line(cx, cy, cx + std::cos(a) * l, cy + std::sin(a) * l, i % 2 ? k.accent : kLight);
    }
    c.Disc(cx + 0.5, cy + 0.5, std::max(0.8, len * 0.25), kLight);
}

// A ring that widens through the animation, with a few flecks.
void DrawRing(Canvas& c, const Look& k) {
    const double cx = c.p.width / 2.0, cy = c.p.height / 2.0;
    const double reach = std::min(c.p.width, c.p.height) / 2.0 - 0.5;
    const double r = std::max(1.0, k.s.frames > 1 ? 1.0 + (reach - 1.0) * k.phase : reach);
    const double thick = std::max(1.0, reach / 5 * (1.0 - 0.6 * k.phase));
    c.Ring(cx, cy, r, thick + 1, kLight);
    c.Ring(cx, cy, r - thick, 1, k.accent == kLight ? kMain : k.accent);
    if (k.s.frames <= 1) c.Disc(cx, cy, r * 0.4, kDark);
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3 + double(Mix(k.seed + uint64_t(i)) % 100) / 100.0;
        c.Set(int(cx + std::cos(a) * (r + 2)), int(cy + std::sin(a) * (r + 2)), kLight);
    }
}

// A cluster of puffs, shrinking through the animation.
void DrawPuff(Canvas& c, const Look& k) {
    const double reach = std::min(c.p.width, c.p.height) / 2.0;
    const double size = k.s.frames > 1 ? 1.0 - 0.75 * k.phase : 1.0;
    for (int i = 0; i < 4; ++i) {
        const uint64_t h = Mix(k.seed + uint64_t(i) * 77);
        const double dx = (double(h % 100) / 100.0 - 0.5) * reach, dy = (double(h / 100 % 100) / 100.0 - 0.5) * reach - k.phase * reach * 0.4;
        c.Disc(c.p.width / 2.0 + dx, c.p.height / 2.0 + dy, std::max(0.8, reach * 0.45 * size), kDark);
    }
    c.Rim(kLight);
}

// A bordered panel; a second frame is the pressed or chosen look.
void DrawPanel(Canvas& c, const Look& k) {
    const int w = c.p.width, h = c.p.height;
    c.Fill(1, 1, w - 2, h - 2, kDark);
    c.Border(0, 0, w - 1, h - 1, kLight);
    if (w >= 8 && h >= 8) c.Border(2, 2, w - 3, h - 3, k.frame % 2 ? k.accent : kDark);
    // Clipped corners read as a panel, not a block.
    c.Set(0, 0, kClear), c.Set(w - 1, 0, kClear), c.Set(0, h - 1, kClear), c.Set(w - 1, h - 1, kClear);
}

// A gauge filled in the accent colour, one step more each frame.
void DrawBar(Canvas& c, const Look& k) {
    const int w = c.p.width, h = c.p.height;
    const double fill = k.s.frames > 1 ? double(k.frame) / (k.s.frames - 1) : 1.0;
    if (w < 3 || h < 3) {
        c.Fill(0, 0, w - 1, h - 1, k.frame % 2 ? kLight : k.accent);
        return;
    }
    c.Border(0, 0, w - 1, h - 1, kLight);
    c.Fill(1, 1, w - 2, h - 2, kDark);
    // The fill in segments with a light notch every few cells, so even a full
    // gauge reads as a gauge.
    const bool across = w >= h;
    const int length = across ? w - 2 : h - 2, filled = int((length - 1) * fill);
    for (int i = 0; i <= filled; ++i) {
        const uint32_t colour = i % 4 == 3 ? kDark : k.accent;
        if (across) c.Fill(1 + i, 2, 1 + i, h - 3, colour);
        else c.Fill(2, h - 2 - i, w - 3, h - 2 - i, colour);
    }
    if (across)
        for (int x = 4; x < w - 1; x += 8) c.Set(x, h - 2, kLight);
}

// An icon: a rounded frame around a symmetric mark made from the name; the
// second frame lights the frame.
void DrawItem(Canvas& c, const Look& k) {
    const int w = c.p.width, h = c.p.height;
    const int m = std::max(0, std::min(w, h) / 8);
    c.Fill(m + 1, m + 1, w - m - 2, h - m - 2, kDark);
    c.Border(m, m, w - m - 1, h - m - 1, k.frame % 2 ? kSpecial : kLight);
    c.Set(m, m, kClear), c.Set(w - m - 1, m, kClear), c.Set(m, h - m - 1, kClear), c.Set(w - m - 1, h - m - 1, kClear);
    const int cells = 5, cell = std::max(1, (std::min(w, h) - 2 * m - 4) / cells);
    const int left = (w - cells * cell) / 2, top = (h - cells * cell) / 2;
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint64_t bit = Mix(k.seed) >> (y * 3 + x) & 1;
            if (!bit) continue;
            const uint32_t colour = (y + x) % 2 ? kLight : k.accent;
            c.Fill(left + x * cell, top + y * cell, left + x * cell + cell - 1, top + y * cell + cell - 1, colour);
            c.Fill(left + (cells - 1 - x) * cell, top + y * cell, left + (cells - 1 - x) * cell + cell - 1, top + y * cell + cell - 1, colour);
        }
}

// A shot: a bright core in a light rim that pulses, with a short tail.
void DrawShot(Canvas& c, const Look& k) {
    const double cx = c.p.width / 2.0, cy = c.p.height / 2.0;
    const double r = std::max(1.0, std::min(c.p.width, c.p.height) / 4.0 + (k.s.frames > 1 ? (k.frame % 2) - 0.5 * k.phase : 0));
    c.Line(cx - r * 2.2, cy, cx - r, cy, kLight);
    c.Disc(cx, cy, r + 1, kLight);
    c.Disc(cx, cy, r, k.accent == kLight ? kMain : k.accent);
}

// A chip of debris that turns frame by frame.
void DrawShard(Canvas& c, const Look& k) {
    const double cx = (c.p.width - 1) / 2.0, cy = (c.p.height - 1) / 2.0;
    const double l = std::max(1.0, std::min(c.p.width, c.p.height) / 3.0);
    const double a = k.frame * M_PI / 4 + double(k.seed % 8) * M_PI / 8;
    c.Line(cx - std::cos(a) * l, cy - std::sin(a) * l, cx + std::cos(a) * l, cy + std::sin(a) * l, kLight);
    c.Line(cx - std::cos(a + 1.2) * l * 0.5, cy - std::sin(a + 1.2) * l * 0.5, cx + std::cos(a + 1.2) * l * 0.5, cy + std::sin(a + 1.2) * l * 0.5, kLight);
}

// Blades of a plant swaying with the animation.
void DrawPlant(Canvas& c, const Look& k) {
    const int w = c.p.width, h = c.p.height;
    const int blades = std::max(1, w / 4);
    for (int i = 0; i < blades; ++i) {
        const uint64_t r = Mix(k.seed + uint64_t(i));
        const double x = (i + 0.5) * w / blades, top = h * (0.15 + double(r % 50) / 100.0);
        const double sway = std::sin(k.phase * 2 * M_PI + i) * (k.s.frames > 1 ? 2.0 : 0.0) + (double(r % 3) - 1.0);
        c.Line(x, h - 1, x + sway, top, kLight);
        if (i % 3 == 1) c.Set(int(x + sway), int(top), k.accent == kLight ? kSpecial : k.accent);
    }
}

// A tree: a trunk under a canopy that sways.
void DrawTree(Canvas& c, const Look& k) {
    const int w = c.p.width, h = c.p.height;
    const double sway = k.s.frames > 1 ? std::sin(k.phase * 2 * M_PI) * 2 : 0;
    c.Fill(w / 2 - std::max(1, w / 16), int(h * 0.45), w / 2 + std::max(1, w / 16), h - 1, kDark);
    c.Ellipse(w / 2.0 + sway, h * 0.35, w * 0.42, h * 0.32, kDark);
    c.Ellipse(w * 0.3 + sway, h * 0.45, w * 0.2, h * 0.15, kDark);
    c.Ellipse(w * 0.7 + sway, h * 0.45, w * 0.2, h * 0.15, kDark);
    c.Rim(kLight);
}

// Masonry: a rimmed block with courses of stone; frames shift a glint.
void DrawBlock(Canvas& c, const Look& k) {
    const int w = c.p.width, h = c.p.height;
    c.Fill(0, 0, w - 1, h - 1, kDark);
    const int course = std::max(4, std::min(8, h / 4));
    for (int y = course; y < h - 1; y += course) {
        c.Line(1, y, w - 2, y, kLight);
        const int offset = (y / course) % 2 ? course : 0;
        for (int x = offset + course; x < w - 1; x += 2 * course) c.Line(x, y - course + 1, x, y - 1, kLight);
    }
    c.Border(0, 0, w - 1, h - 1, kLight);
    if (k.s.frames > 1) c.Line(1 + (k.frame * 3) % std::max(1, w - 2), 1, 1 + (k.frame * 3) % std::max(1, w - 2), 2, k.accent);
}

// An ordered dither of the dark colour, solid in frame 0 and sparser frame by
// frame: the panels' fringes draw frame 0 against the panel and fade outward,
// and the fades count up from black to clear.
void DrawDither(Canvas& c, const Look& k) {
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const double density = k.s.frames > 1 ? double(k.s.frames - k.frame) / k.s.frames : 0.5;
    for (int y = 0; y < c.p.height; ++y)
        for (int x = 0; x < c.p.width; ++x)
            if ((kBayer[y & 3][x & 3] + 0.5) / 16.0 < density) c.Set(x, y, kDark);
}

void DrawPixel(Canvas& c, const Look& k) {
    c.Fill(0, 0, c.p.width - 1, c.p.height - 1, k.frame % 2 ? kLight : k.accent);
}

void DrawDigits(Canvas& c, const Look& k) {
    const int w = c.p.width, h = c.p.height;
    const int scale = std::max(1, std::min((w - 2) / 3, (h - 2) / 5));
    Digit(c, k.frame % 10, (w - 3 * scale) / 2, (h - 5 * scale) / 2, scale, kDark);
    c.Rim(kLight);
    Digit(c, k.frame % 10, (w - 3 * scale) / 2, (h - 5 * scale) / 2, scale, kLight);
    // Rim the digit in dark so it reads on light ground too.
    Canvas rim(w, h);
    Digit(rim, k.frame % 10, (w - 3 * scale) / 2, (h - 5 * scale) / 2, scale, kLight);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rim.At(x, y) == kClear && (rim.At(x - 1, y) || rim.At(x + 1, y) || rim.At(x, y - 1) || rim.At(x, y + 1))) c.Set(x, y, kDark);
}

// The final boss, drawn from one set of shapes so its pictures fit together
// (all 144 pixels wide with the boss's x at 72; the tops 144 high with its y at
// row 32): a domed head on shoulders as wide as the body, whose segments stack
// into one column below it from row 128; two jaws that close over the dome and
// part at the top to show the eye between them. Each shape gets its own light
// rim, so a jaw in front of the head still reads as a jaw.
namespace bossart {

constexpr double kMid = 72;
// The creature's flesh. The shaft's ground is the dark class in every palette,
// so a dark body would be only its outline over the ground, with whatever the
// level draws across it reading as running through it; the main class differs
// from the dark one in every palette, so the body reads as one solid creature.
constexpr uint32_t kFlesh = kMain;

// Draws one shape, filled, on a canvas of its own, rims it and lays it over c.
template <typename Shape>
void Layer(Canvas& c, Shape&& shape, uint32_t fill = kFlesh, uint32_t rim = kLight) {
    Canvas layer(c.p.width, c.p.height);
    shape(layer);
    for (uint32_t& px : layer.p.pixels)
        if (px != kClear) px = fill;
    layer.Rim(rim);
    // A dark line inside the rim: where a palette paints the flesh and the rim
    // alike (the two-colour one), a jaw over the head still parts from it.
    if (fill == kFlesh) {
        const Canvas rimmed = layer;
        for (int y = 0; y < rimmed.p.height; ++y)
            for (int x = 0; x < rimmed.p.width; ++x)
                if (rimmed.At(x, y) == fill &&
                    (rimmed.At(x - 1, y) == rim || rimmed.At(x + 1, y) == rim || rimmed.At(x, y - 1) == rim || rimmed.At(x, y + 1) == rim))
                    layer.Set(x, y, kDark);
    }
    for (size_t i = 0; i < layer.p.pixels.size(); ++i)
        if (layer.p.pixels[i] != kClear) c.p.pixels[i] = layer.p.pixels[i];
}

// A filled triangle, for teeth and spikes.
void Triangle(Canvas& c, double ax, double ay, double bx, double by, double tx, double ty, uint32_t colour) {
    const int steps = int(std::max(std::fabs(bx - ax), std::fabs(by - ay))) * 2 + 2;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        c.Line(ax + (bx - ax) * t, ay + (by - ay) * t, tx, ty, colour);
    }
}

// The part of a ring between two rows, leaving a gap of `gap` pixels either
// side of the middle (where the jaws meet).
void Arc(Canvas& c, double cx, double cy, double r, int top, int bottom, double gap, uint32_t colour) {
    for (int y = top; y <= bottom; ++y)
        for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d <= r && d > r - 1 && std::fabs(x + 0.5 - kMid) > gap) c.Set(x, y, colour);
        }
}

// The shoulders widen into the body's full width where the body begins.
void Shoulders(Canvas& c, uint32_t fill = kFlesh, uint32_t rim = kLight) {
    Layer(c, [](Canvas& l) { l.Ellipse(kMid, 140, 72, 68, kDark); }, fill, rim);
    // Small eyes along the shoulders and sores between them: a creature, not a wall.
    for (int side : {-1, 1}) {
        for (int i = 0; i < 3; ++i) {
            const double ex = kMid + side * (44 + i * 9), ey = 104 + i * 7;
            c.Disc(ex, ey, 2.6, fill == kLight ? kDark : kLight);
            c.Set(int(ex), int(ey), kMain);
        }
        const uint32_t sore = fill == kFlesh ? kDark : kMain;
        c.Disc(kMid + side * 26, 122, 2.2, sore);
        c.Disc(kMid + side * 56, 126, 1.8, sore);
    }
}

// The two jaws: 0 folded out to the sides (open), 1 meeting over the dome (closed).
void Jaws(Canvas& c, double closed, uint32_t fill = kFlesh, uint32_t rim = kLight, uint32_t teeth = kLight) {
    const double reach = 22 + 28 * closed;  // each jaw's centre from the side
    for (int side : {-1, 1}) {
        const double cx = kMid + side * (kMid - reach);
        Layer(c, [&](Canvas& l) {
            l.Ellipse(cx, 66, 26, 46, kDark);
            // A horn at the jaw's outer top.
            Triangle(l, cx - side * 14, 34, cx - side * 2, 26, cx - side * 22, 4, kDark);
        }, fill, rim);
        // Ridges across the jaw.
        for (int k = 1; k <= 3; ++k) {
            const double y = 40 + k * 14;
            c.Line(cx - 16, y + side * 2, cx + 16, y - side * 2, rim);
        }
        // Teeth along the jaw's inner edge, pointing to the middle.
        for (int ty = 34; ty <= 96; ty += 9) {
            const double dy = (ty - 66) / 46.0;
            if (std::fabs(dy) >= 1) continue;
            const double edge = cx - side * 26 * std::sqrt(1 - dy * dy);
            Triangle(c, edge, ty - 3, edge, ty + 3, edge - side * 7, ty, teeth);
        }
    }
}

// The lower lip in front of the eye's stalk.
void Lip(Canvas& c, uint32_t fill = kFlesh, uint32_t rim = kLight, uint32_t teeth = kLight) {
    Layer(c, [](Canvas& l) { l.Ellipse(kMid, 108, 54, 14, kDark); }, fill, rim);
    for (int x = 34; x <= 110; x += 10) Triangle(c, x - 3, 96, x + 3, 96, x, 88, teeth);
}

// The closed head: the dome under shut jaws, the seam between them toothed.
void Closed(Canvas& c, uint32_t seam) {
    Shoulders(c);
    Layer(c, [](Canvas& l) { l.Disc(kMid, 80, 52, kDark); });
    Jaws(c, 1.0);
    Arc(c, kMid, 84, 40, 40, 92, 5, kLight);
    Arc(c, kMid, 84, 28, 52, 92, 5, kLight);
    c.Line(kMid, 24, kMid, 112, seam);
    for (int y = 30; y <= 104; y += 8) {
        const int side = (y / 8) % 2 ? 1 : -1;
        Triangle(c, kMid, y, kMid, y + 5, kMid + side * 5, y + 2, kLight);
    }
}

void DrawBody(Canvas& c, const Look& k) {
    const bool flash = k.frame % 2 == 1;
    const uint32_t fill = flash ? kLight : kFlesh, line = flash ? kDark : kLight;
    const int h = c.p.height;
    // The sides swell once a segment, so sixteen stacked read as a ringed body.
    auto half = [h](int y) { return 69.5 + 1.5 * std::cos(2 * M_PI * (y + 0.5) / h); };
    for (int y = 0; y < h; ++y) {
        const double hw = half(y);
        for (int x = int(std::ceil(kMid - hw)); x <= int(std::floor(kMid + hw)); ++x) c.Set(x, y, fill);
        c.Set(int(std::ceil(kMid - hw)), y, line), c.Set(int(std::ceil(kMid - hw)) + 1, y, line);
        c.Set(int(std::floor(kMid + hw)), y, line), c.Set(int(std::floor(kMid + hw)) - 1, y, line);
        // The head's dark line inside the rim goes on down the sides.
        if (!flash) c.Set(int(std::ceil(kMid - hw)) + 2, y, kDark), c.Set(int(std::floor(kMid + hw)) - 2, y, kDark);
    }
    // Two ribs a segment, bowed like the rings of a worm seen from the front.
    for (int base : {h / 4, 3 * h / 4 - 2}) {
        const double hw = half(base) - 3;
        for (int x = int(kMid - hw); x <= int(kMid + hw); ++x) {
            const double u = (x + 0.5 - kMid) / hw;
            c.Set(x, int(std::lround(base + 5 * (1 - u * u))), line);
        }
    }
    // Sores, dark in the flesh and red in the flash, placed by the name so the
    // two picture sets differ.
    for (int i = 0; i < 7; ++i) {
        const uint64_t r = Mix(k.seed + uint64_t(i) * 31);
        const double x = 14 + double(r % 116), y = 4 + double(r / 116 % uint64_t(h - 8));
        c.Disc(x, y, 1.2 + double(r / 7919 % 3) * 0.6, flash ? kMain : kDark);
    }
}

void DrawEye(Canvas& c, const Look& k) {
    // The stalk below the eye, ringed, narrowing upward.
    Layer(c, [](Canvas& l) {
        for (int y = 24; y < l.p.height; ++y) {
            const double hw = 5 + (y - 24) / 11.0;
            l.Fill(int(16 - hw), y, int(15 + hw), y, kDark);
        }
    });
    for (int y = 40; y < c.p.height; y += 10) c.Line(16 - 4 - (y - 24) / 14.0, y, 15 + 4 + (y - 24) / 14.0, y + 1, kLight);
    // The eye: a light ball rimmed dark, a red iris that looks about, a dark pupil.
    static const int kLook[4] = {0, -3, 0, 3};
    const int dx = kLook[k.frame % 4];
    c.Disc(16, 17, 15, kDark);
    c.Disc(16, 17, 13.5, kLight);
    for (int i = 0; i < 4; ++i) c.Line(16 + (i < 2 ? -13 : 13), 12 + i % 2 * 10, 16 + (i < 2 ? -10 : 10), 14 + i % 2 * 6, kMain);
    c.Disc(16 + dx, 18, 7, kMain);
    c.Disc(16 + dx, 18, 3.5, kDark);
    c.Set(14 + dx, 15, kLight), c.Set(13 + dx, 15, kLight);
}

void DrawClosed(Canvas& c, const Look&) { Closed(c, kLight); }

// The last moments before the head opens: the seam glows.
void DrawShine(Canvas& c, const Look& k) {
    Closed(c, kSpecial);
    c.Line(kMid + 1, 24, kMid + 1, 112, kSpecial);
    for (int i = 0; i < 5; ++i) {
        const double y = 32 + i * 16 + double(Mix(k.seed + uint64_t(i)) % 8);
        c.Line(kMid - 4, y, kMid + 4, y, kSpecial);
        c.Line(kMid, y - 4, kMid, y + 4, kSpecial);
    }
}

// The jaws swinging shut: half way, then met.
void DrawClosing(Canvas& c, const Look& k) {
    if (k.frame % 2 == 0) {
        Jaws(c, 0.55);
        Lip(c);
    } else Closed(c, kLight);
}

// Behind the eye: the open mouth's red gums and dark throat.
void DrawOpenBack(Canvas& c, const Look&) {
    Shoulders(c);
    Layer(c, [](Canvas& l) { l.Disc(kMid, 80, 52, kDark); });
    // The gums are of the flesh's colour: a light edge parts them from the head.
    c.Ellipse(kMid, 62, 49, 39, kLight);
    c.Ellipse(kMid, 62, 48, 38, kMain);
    c.Ellipse(kMid, 66, 38, 30, kDark);
    for (int r : {14, 22, 30}) Arc(c, kMid, 72, r, 40, 110, 0, kMain);
}

// In front of the eye: the jaws folded out and the lower lip; the middle stays
// clear so the eye shows between them.
void DrawOpenFront(Canvas& c, const Look&) {
    Jaws(c, 0.0);
    Lip(c);
}

// A hit: the open jaws flash light. Both layers show it, so the middle stays clear.
void DrawOpenHit(Canvas& c, const Look&) {
    Shoulders(c, kLight, kDark);
    Jaws(c, 0.0, kLight, kDark, kMain);
    Lip(c, kLight, kDark, kMain);
}

// Defeat: the jaws hang open and cracked over a torn, bleeding throat.
void DrawDeath(Canvas& c, const Look& k) {
    Shoulders(c);
    Layer(c, [](Canvas& l) { l.Disc(kMid, 84, 48, kDark); });
    c.Ellipse(kMid, 70, 41, 31, kLight);
    c.Ellipse(kMid, 70, 40, 30, kMain);
    c.Ellipse(kMid, 74, 26, 20, kDark);
    Jaws(c, -0.15);
    for (int i = 0; i < 9; ++i) {
        const uint64_t r = Mix(k.seed + uint64_t(i) * 17);
        const double a = double(r % 628) / 100.0, len = 20 + double(r / 628 % 40);
        double x = kMid, y = 74;
        for (int s = 0; s < 4; ++s) {
            const double nx = x + std::cos(a + (s % 2 ? 0.4 : -0.4)) * len / 4, ny = y + std::sin(a + (s % 2 ? 0.4 : -0.4)) * len / 4;
            c.Line(x, y, nx, ny, kLight);
            x = nx, y = ny;
        }
    }
}

// The tentacle: thick at the right where it joins the body, narrowing to a
// curled tip at the left, suckers along its underside.
void DrawTentacle(Canvas& c, const Look&) {
    const int w = c.p.width;
    auto centre = [w](double x) { return 44 + 12 * std::sin(x / w * M_PI * 1.6 + 0.4); };
    auto thick = [w](double x) { return 5 + 26 * x / w; };
    Layer(c, [&](Canvas& l) {
        for (int x = 10; x < w; ++x) l.Fill(x, int(centre(x) - thick(x)), x, int(centre(x) + thick(x)), kDark);
        l.Disc(12, centre(12) - 8, 9, kDark);
    });
    c.Ring(12, centre(12) - 8, 5, 2, kLight);
    for (int x = 28; x < w - 6; x += 14) {
        const double y = centre(x) + thick(x) - 4;
        const double r = 1.5 + thick(x) / 12;
        c.Disc(x, y, r + 1, kLight);
        c.Disc(x, y, r, kDark);
    }
    for (int x = 40; x < w - 10; x += 22) c.Line(x, centre(x) - thick(x) + 3, x + 6, centre(x) - 2, kLight);
}

// A tooth the boss sheds: a fang with a red root, point down.
void DrawFang(Canvas& c, const Look&) {
    Layer(c, [](Canvas& l) { Triangle(l, 3, 2, 12, 2, 7.5, 14, kDark); }, kLight, kDark);
    c.Line(4, 2, 11, 2, kMain);
    c.Line(5, 3, 10, 3, kMain);
}

}  // namespace bossart

struct Rule {
    const char* name;
    void (*draw)(Canvas&, const Look&);
};
constexpr Rule kRules[] = {
    {"creature", DrawCreature}, {"spark", DrawSpark}, {"ring", DrawRing},   {"puff", DrawPuff},   {"panel", DrawPanel},
    {"bar", DrawBar},           {"item", DrawItem},   {"shot", DrawShot},   {"shard", DrawShard}, {"plant", DrawPlant},
    {"tree", DrawTree},         {"block", DrawBlock}, {"dither", DrawDither}, {"pixel", DrawPixel}, {"digits", DrawDigits},
    {"bossbody", bossart::DrawBody}, {"bosseye", bossart::DrawEye}, {"bossclosed", bossart::DrawClosed},
    {"bossshine", bossart::DrawShine}, {"bossclosing", bossart::DrawClosing}, {"bossopenback", bossart::DrawOpenBack},
    {"bossopenfront", bossart::DrawOpenFront}, {"bosshit", bossart::DrawOpenHit}, {"bossdeath", bossart::DrawDeath},
    {"tentacle", bossart::DrawTentacle}, {"fang", bossart::DrawFang},
    {"mask", nullptr},
};

const Rule* FindRule(const std::string& name) {
    for (const Rule& r : kRules)
        if (name == r.name) return &r;
    return nullptr;
}

void Mirror(Picture& p) {
    for (int y = 0; y < p.height; ++y) std::reverse(p.pixels.begin() + y * p.width, p.pixels.begin() + (y + 1) * p.width);
}

}  // namespace

bool IsDrawRule(const std::string& rule) { return FindRule(rule) != nullptr; }

ArtBook ReadArt(const std::string& folder, const std::vector<SpriteEntry>& sprites) {
    ArtBook book;
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(folder))
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().extension() == ".txt") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file);
        if (!in) Fail(Where{file.string(), 0}, "cannot be read");
        const SpriteEntry* sprite = nullptr;
        Where spriteWhere;
        std::vector<Picture> frames;
        std::vector<std::string> rows;
        Where gridWhere;
        auto endGrid = [&] {
            if (rows.empty()) return;
            Picture p{sprite->width, sprite->height, {}};
            if (int(rows.size()) != sprite->height)
                Fail(gridWhere, "sprite " + sprite->name + ": frame " + std::to_string(frames.size()) + " has " + std::to_string(rows.size()) +
                                    " rows, the sprite is " + std::to_string(sprite->height) + " high");
            for (const std::string& row : rows)
                for (char ch : row) {
                    uint32_t colour = 0;
                    ArtColour(ch, &colour);
                    p.pixels.push_back(colour);
                }
            frames.push_back(std::move(p));
            rows.clear();
        };
        auto endSprite = [&] {
            endGrid();
            if (!sprite) return;
            if (int(frames.size()) != sprite->frames)
                Fail(spriteWhere, "sprite " + sprite->name + " has " + std::to_string(frames.size()) + " frames drawn, the manifest gives " +
                                      std::to_string(sprite->frames));
            book.frames[sprite->name] = std::move(frames);
            book.family[sprite->name] = file.stem().string();
            frames.clear();
            sprite = nullptr;
        };
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            const Where where{file.string(), number};
            while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) text.pop_back();
            if (!text.empty() && text[0] == '#') continue;
            if (text.rfind("sprite ", 0) == 0) {
                endSprite();
                const std::string name = text.substr(7);
                const int index = IndexOf(sprites, name);
                if (name.empty() || index < 0) Fail(where, "sprite " + name + " is not in the manifest");
                if (book.frames.count(name)) Fail(where, "sprite " + name + " is drawn twice");
                sprite = &sprites[size_t(index)];
                spriteWhere = where;
                continue;
            }
            if (text.empty()) {
                if (sprite) endGrid();
                continue;
            }
            if (!sprite) Fail(where, "a grid row before the first \"sprite NAME\" line");
            if (rows.empty()) gridWhere = where;
            for (char ch : text) {
                uint32_t colour = 0;
                if (!ArtColour(ch, &colour))
                    Fail(where, "sprite " + sprite->name + ": '" + std::string(1, ch) +
                                    "' is not a class colour (w light, r main, k dark, b special, . transparent)");
            }
            if (int(text.size()) != sprite->width)
                Fail(where, "sprite " + sprite->name + ": a row of " + std::to_string(text.size()) + " characters, the sprite is " +
                                std::to_string(sprite->width) + " wide");
            if (int(rows.size()) == sprite->height)
                Fail(where, "sprite " + sprite->name + ": frame " + std::to_string(frames.size()) + " has more than " +
                                std::to_string(sprite->height) + " rows");
            rows.push_back(text);
        }
        endSprite();
    }
    return book;
}

std::vector<Picture> SpritePictures(const SpriteEntry& s, const ArtBook& art, PictureStyle style) {
    std::vector<Picture> frames;
    if (auto it = art.frames.find(s.name); it != art.frames.end()) frames = it->second;
    else {
        const std::string ruleName = s.digits ? "digits" : s.rule.empty() ? "creature" : s.rule;
        const Rule* rule = FindRule(ruleName);
        if (!rule) Fail(s.where, "unknown draw rule " + ruleName);
        const uint64_t seed = Mix(NameSeed(s.name) ^ (style == PictureStyle::Other ? 0x9e3779b97f4a7c15ull : 0));
        for (int f = 0; f < s.frames; ++f) {
            Canvas c(s.width, s.height);
            const Look look{s, f, seed, s.frames > 1 ? double(f) / (s.frames - 1) : 0.0, s.colourClass == 'r' ? kMain : ClassColour(s.colourClass)};
            if (rule->draw) rule->draw(c, look);
            frames.push_back(std::move(c.p));
        }
    }
    if (style == PictureStyle::Other)
        for (Picture& p : frames) Mirror(p);
    return frames;
}

namespace {

// Names under the sheet's cells, in a small face of the system's fonts.
struct Lettering {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Lettering() {
        if (FT_Init_FreeType(&library) != 0) return;
        if (FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face) != 0) face = nullptr;
        else FT_Set_Pixel_Sizes(face, 0, 10);
    }
    ~Lettering() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    int Width(const std::string& text) {
        int w = 0;
        for (char ch : text)
            if (face && FT_Load_Char(face, FT_ULong(uint8_t(ch)), FT_LOAD_DEFAULT) == 0) w += int(face->glyph->advance.x >> 6);
        return w;
    }
    void Draw(Picture& p, int x, int baseline, const std::string& text, uint32_t colour) {
        if (!face) return;
        for (char ch : text) {
            if (FT_Load_Char(face, FT_ULong(uint8_t(ch)), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
            const FT_GlyphSlot g = face->glyph;
            for (int y = 0; y < int(g->bitmap.rows); ++y)
                for (int gx = 0; gx < int(g->bitmap.width); ++gx) {
                    const uint8_t* row = g->bitmap.buffer + y * g->bitmap.pitch;
                    if (!(row[gx >> 3] & (0x80 >> (gx & 7)))) continue;
                    const int px = x + g->bitmap_left + gx, py = baseline - g->bitmap_top + y;
                    if (px >= 0 && py >= 0 && px < p.width && py < p.height) p.pixels[size_t(py) * size_t(p.width) + size_t(px)] = colour;
                }
            x += int(g->advance.x >> 6);
        }
    }
};

// The class colours in the first palette ("VARSK"), as its shader paints them.
uint32_t FirstPalette(uint32_t texel) {
    if ((texel >> 24) < 128) return 0;
    const int r = texel & 0xFF, g = texel >> 8 & 0xFF, b = texel >> 16 & 0xFF;
    if (g >= 204) return Rgba(250, 250, 250);
    if (b >= 128) return Rgba(0, 126, 250);
    if (r >= 128 && g <= 127) return Rgba(250, 0, 0);
    return Rgba(5, 5, 5);
}

}  // namespace

Picture ContactSheet(const std::vector<SpriteEntry>& sprites, const std::vector<std::vector<Picture>>& frames) {
    constexpr int kSheetWidth = 2048, kGap = 6, kLabel = 12, kLargest = 192;
    constexpr uint32_t kGround = Rgba(96, 96, 104), kText = Rgba(255, 255, 160), kFrameEdge = Rgba(128, 128, 140);
    Lettering letters;
    struct Cell {
        size_t sprite;
        int scaleUp, scaleDown, width, height;
        int x = 0, y = 0;
    };
    std::vector<Cell> cells;
    for (size_t i = 0; i < sprites.size(); ++i) {
        if (sprites[i].name.empty() || frames[i].empty()) continue;
        const SpriteEntry& s = sprites[i];
        Cell c{i, 1, 1, 0, 0};
        // Small sprites twice their size; big ones shrunk to fit a cell.
        if (std::max(s.width, s.height) <= 32) c.scaleUp = 2;
        while (std::max(s.width, s.height) / c.scaleDown > kLargest) ++c.scaleDown;
        const int fw = s.width * c.scaleUp / c.scaleDown, fh = s.height * c.scaleUp / c.scaleDown;
        const int perRow = std::max(1, (kSheetWidth - 2 * kGap) / (fw + 2));
        const int count = int(frames[i].size()), rows = (count + perRow - 1) / perRow;
        c.width = std::max(std::min(count, perRow) * (fw + 2), letters.Width(s.name) + 2);
        c.height = rows * (fh + 2) + kLabel;
        cells.push_back(c);
    }
    int x = kGap, y = kGap, rowHeight = 0;
    for (Cell& c : cells) {
        if (x + c.width + kGap > kSheetWidth) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        c.x = x, c.y = y;
        x += c.width + kGap;
        rowHeight = std::max(rowHeight, c.height);
    }
    Picture sheet{kSheetWidth, y + rowHeight + kGap, {}};
    sheet.pixels.assign(size_t(sheet.width) * size_t(sheet.height), kGround);
    for (const Cell& c : cells) {
        const SpriteEntry& s = sprites[c.sprite];
        const int fw = s.width * c.scaleUp / c.scaleDown, fh = s.height * c.scaleUp / c.scaleDown;
        const int perRow = std::max(1, (kSheetWidth - 2 * kGap) / (fw + 2));
        for (size_t f = 0; f < frames[c.sprite].size(); ++f) {
            const Picture& p = frames[c.sprite][f];
            const int left = c.x + int(f % size_t(perRow)) * (fw + 2), top = c.y + int(f / size_t(perRow)) * (fh + 2);
            for (int yy = -1; yy <= fh; ++yy)
                for (int xx = -1; xx <= fw; ++xx) {
                    const int px = left + 1 + xx, py = top + 1 + yy;
                    if (px < 0 || py < 0 || px >= sheet.width || py >= sheet.height) continue;
                    uint32_t colour = kFrameEdge;
                    if (xx >= 0 && yy >= 0 && xx < fw && yy < fh) {
                        const int sx = std::min(p.width - 1, xx * c.scaleDown / c.scaleUp), sy = std::min(p.height - 1, yy * c.scaleDown / c.scaleUp);
                        colour = FirstPalette(p.pixels[size_t(sy) * size_t(p.width) + size_t(sx)]);
                        if (!colour) colour = ((xx / 4 + yy / 4) % 2) ? kGround : Rgba(88, 88, 96);
                    } else if ((xx + yy) % 2) continue;
                    sheet.pixels[size_t(py) * size_t(sheet.width) + size_t(px)] = colour;
                }
        }
        letters.Draw(sheet, c.x + 1, c.y + c.height - 3, s.name, kText);
    }
    return sheet;
}

}  // namespace gamegen
