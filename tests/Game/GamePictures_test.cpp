// Pictures never decide play: collision masks come from the manifest's boxes
// and kinds, so an archive drawn with other pictures gives the same masks,
// boxes and game state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "Code/Code_Array.h"
#include "GameAccess.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Surface.h"
#include "GraphicsFixture.h"
#include "Room/Room_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

using namespace gametest;

namespace {

// Masks, boxes and frame counts of every sprite of the running game.
std::string SpriteGeometry() {
    std::ostringstream out;
    for (int i = 0; i < game::sprite::kCount; ++i) {
        CSprite* s = Sprite_Get(i);
        if (!s) {
            out << i << " -\n";
            continue;
        }
        out << i << ' ' << s->m_width << 'x' << s->m_height << ' ' << s->m_xOrigin << ',' << s->m_yOrigin << " box " << s->m_bbox.left << ','
            << s->m_bbox.top << ',' << s->m_bbox.right << ',' << s->m_bbox.bottom << " frames " << s->m_numFrames << " precise " << s->m_precise
            << " masks " << s->m_packedMaskCount << ':';
        const size_t bytes = size_t(s->m_packedMaskCount) * size_t(s->m_height) * size_t((s->m_width + 7) / 8);
        uint64_t h = 0xcbf29ce484222325ull;
        for (size_t b = 0; b < bytes; ++b) h = (h ^ s->m_packedMasks[b]) * 0x100000001b3ull;
        out << std::hex << h << std::dec << '\n';
    }
    return out.str();
}

// Every instance and every game variable, as text by what it is.
std::map<std::string, std::string> GameState() {
    std::map<std::string, std::string> state;
    state["room"] = std::to_string(Room_CurrentIndex);
    for (CInstance* i : All(-3)) {  // all
        std::ostringstream v;
        v << B(i, "object_index") << ' ' << B(i, "x") << ',' << B(i, "y") << " sprite " << B(i, "sprite_index") << " frame "
          << B(i, "image_index") << " mask " << B(i, "mask_index");
        state["instance " + std::to_string(i->id)] = v.str();
    }
    for (int32_t slot = 0; slot < game::var::kCount; ++slot) {
        const SValue v = Global(slot);
        const uint32_t kind = v.Kind();
        std::ostringstream text;
        if (kind == VALUE_STRING) text << '"' << (v.pString && v.pString->text ? v.pString->text : "") << '"';
        else if (kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL) text << v.ToReal();
        else text << v.KindName();
        state["global " + std::to_string(slot)] = text.str();
    }
    return state;
}

class GamePictures : public GameStart {
protected:
    // Geometry and the state after a seeded run of the archive read from the
    // game file (other pictures) or the embedded one.
    std::pair<std::string, std::map<std::string, std::string>> Play(bool fromFile) {
        Game_SetReadsArchiveFile(fromFile);
        Start();
        Game_SetReadsArchiveFile(false);
        EXPECT_TRUE(Runner_GameRunning());
        const std::string geometry = SpriteGeometry();
        Reseed(5);
        Frames(240);
        const auto state = GameState();
        End();
        return {geometry, state};
    }
};

}  // namespace

TEST_F(GamePictures, OtherPicturesLeaveMasksBoxesAndPlayUnchanged) {
    const std::filesystem::path out = m_folder / "other";
    const std::string command = std::string(VN_GAMEGEN_PATH) + " --pictures other " VN_GAME_SOURCE "/game/manifest " VN_GAME_SOURCE
                                " " VN_GAME_DIR "/music '" + out.string() + "' > /dev/null";
    ASSERT_EQ(system(command.c_str()), 0);
    std::filesystem::create_directories(m_folder / "games");
    std::filesystem::copy_file(out / "game.ios", m_folder / "games" / "game.ios");
    // The pictures do differ: the archives are not the same bytes.
    auto bytes = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    ASSERT_NE(bytes(out / "game.ios"), bytes(VN_GAME_DIR "/game.ios"));

    const auto [gameGeometry, gameState] = Play(false);
    const auto [againGeometry, againState] = Play(false);
    const auto [otherGeometry, otherState] = Play(true);
    EXPECT_EQ(gameGeometry, againGeometry);
    EXPECT_EQ(gameGeometry, otherGeometry);
    // What differs between two runs of the same archive (clocks) says nothing
    // about pictures; everything else must match.
    int compared = 0;
    for (const auto& [what, value] : gameState) {
        const auto again = againState.find(what);
        if (again == againState.end() || again->second != value) continue;
        ++compared;
        const auto other = otherState.find(what);
        EXPECT_TRUE(other != otherState.end() && other->second == value) << what << ": " << value << " / "
                                                                          << (other == otherState.end() ? "missing" : other->second);
    }
    EXPECT_EQ(gameState.size(), otherState.size());
    EXPECT_GT(compared, 100);
}

// Sprites drawn on a cleared surface of the running game, read back pixel by pixel.
class SurfacePictures : public GameStart {
protected:
    void Open(double width, double height) {
        if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
        GameStart::SetUp();
        DrawPixels();
        Start();
        m_surface = CallBuiltinNamed("surface_create", {SValue::Real(width), SValue::Real(height)});
    }
    void TearDown() override {
        if (m_started) CallBuiltinNamed("surface_free", {m_surface});
        GameStart::TearDown();
    }
    struct Part {
        int32_t sprite;
        double frame, x, y;
    };
    // The surface cleared to nothing, then the parts drawn in order.
    void Draw(std::initializer_list<Part> parts) {
        CallBuiltinNamed("surface_set_target", {m_surface});
        CallBuiltinNamed("draw_clear_alpha", {SValue::Real(0), SValue::Real(0)});
        for (const Part& p : parts)
            CallBuiltinNamed("draw_sprite", {SValue::Real(p.sprite), SValue::Real(p.frame), SValue::Real(p.x), SValue::Real(p.y)});
        CallBuiltinNamed("surface_reset_target");
    }
    uint32_t Pixel(double x, double y) {
        return uint32_t(CallBuiltinNamed("surface_getpixel_ext", {m_surface, SValue::Real(x), SValue::Real(y)}).ToReal());
    }
    SValue m_surface;
};

// The menus' panels fade out from their edges in rows of the dither tile, frame
// 0 against the panel and later frames further out, and the fades step through
// the frames from black to clear: frame 0 must cover all it is drawn on (a
// menu entry stands on that row) and each later frame must let more show.
class DitherPictures : public SurfacePictures {
protected:
    void SetUp() override { Open(8, 8); }
};

TEST_F(DitherPictures, TheFadeTileIsSolidAtFrameZeroAndThinsOutFrameByFrame) {
    int before = 65;
    for (int frame = 0; frame < 12; ++frame) {
        Draw({{game::sprite::sprDitherFade, double(frame), 0, 0}});
        int covered = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) covered += Pixel(x, y) >> 24 == 255;
        if (frame == 0) EXPECT_EQ(covered, 64) << "frame 0 lets what lies beneath show through";
        EXPECT_LT(covered, before) << "frame " << frame;
        EXPECT_GT(covered, 0) << "frame " << frame;
        before = covered;
    }
}

// The final boss is drawn in layers: the top behind the eye, the eye, the top
// in front, then the body's sixteen segments below. Its open and hit tops must
// leave the eye in view (the player aims at it), the closed tops cover where
// it sits, and the top and the body's segments join into one creature.
class BossPictures : public SurfacePictures {
protected:
    static constexpr double kX = 72, kY = 40;  // the boss's place on the surface
    void SetUp() override { Open(144, kY + 96 + 48 * 2); }
    // The pixels of the eye's ball (centred 7 below the boss's y, 12 across).
    std::vector<uint32_t> EyeBall() {
        std::vector<uint32_t> out;
        for (int dy = -10; dy <= 10; dy += 2)
            for (int dx = -10; dx <= 10; dx += 2)
                if (dx * dx + dy * dy <= 100) out.push_back(Pixel(kX + dx, kY + 7 + dy));
        return out;
    }
};

TEST_F(BossPictures, TheEyeShowsBetweenTheOpenJawsAndTheClosedHeadCoversIt) {
    namespace s = game::sprite;
    const struct {
        const char* state;
        int32_t back, front;
        double frontFrame;
    } open[] = {{"open", s::sprBossTopOpenBack, s::sprBossTopOpenFront, 0}, {"hit", s::sprBossOpenHit, s::sprBossOpenHit, 0}};
    for (const auto& c : open) {
        Draw({{c.back, 0, kX, kY}, {s::sprBossEye, 0, kX, kY}});
        const std::vector<uint32_t> eye = EyeBall();
        EXPECT_EQ(std::count_if(eye.begin(), eye.end(), [](uint32_t p) { return p >> 24 == 255; }), ptrdiff_t(eye.size())) << c.state;
        Draw({{c.back, 0, kX, kY}, {s::sprBossEye, 0, kX, kY}, {c.front, c.frontFrame, kX, kY}});
        EXPECT_EQ(EyeBall(), eye) << c.state << ": the front top hides the eye";
    }
    // Closed, closing shut and about to open, the head covers where the eye sits.
    const struct {
        const char* state;
        int32_t front;
        double frame;
    } closed[] = {{"closed", s::sprBossTopClosed, 0}, {"shut", s::sprBossTopCloseAni, 1}, {"shining", s::sprBossTopClosedShine, 0}};
    for (const auto& c : closed) {
        Draw({{s::sprBossTopClosed, 0, kX, kY}, {s::sprBossEye, 0, kX, kY}, {c.front, c.frame, kX, kY}});
        const std::vector<uint32_t> withEye = EyeBall();
        Draw({{s::sprBossTopClosed, 0, kX, kY}, {c.front, c.frame, kX, kY}});
        EXPECT_EQ(EyeBall(), withEye) << c.state << ": the eye shows through the closed head";
    }
}

TEST_F(BossPictures, TheHeadAndTheBodysSegmentsJoinIntoOneColumn) {
    namespace s = game::sprite;
    for (int32_t top : {s::sprBossTopClosed, s::sprBossTopOpenBack, s::sprBossDeath}) {
        for (double frame : {0, 1}) {
            Draw({{top, 0, kX, kY}, {s::sprBossBody, frame, kX, kY + 96}, {s::sprBossBody, frame, kX, kY + 144}});
            // Across the joins (the head onto the first segment, one segment onto
            // the next) every row is covered from side to side but for the outline's swell.
            for (double y : {kY + 94, kY + 95, kY + 96, kY + 143, kY + 144})
                for (double x = 4; x <= 139; x += 9) EXPECT_EQ(Pixel(x, y) >> 24, 255u) << top << " " << frame << " at " << x << "," << y;
        }
    }
}

// The boss's later form, sinking or about to open: the closed head over the
// body's segments. The shaft's ground is the dark class in every palette;
// the body must be a solid creature, not an outline over that ground. Laid
// over the level's bricks and thin platforms, its inside hides them, and
// through each palette all but a little of its inside (lines, sores) has a
// colour of its own, not the ground's, which the level's dark-filled walls
// and platforms share.
TEST_F(BossPictures, TheLaterFormsBodyIsSolidAndStandsOutFromTheGroundInEveryPalette) {
    namespace s = game::sprite;
    const int width = 144, height = int(kY) + 96 + 48 * 2;
    auto read = [&](const SValue& surface) {
        std::vector<uint32_t> out(size_t(width) * size_t(height));
        TBitmap* b = GR_Surface_ToBitmap(surface.ToInt32(), 0, 0, width, height);
        if (b && b->Pixels()) std::memcpy(out.data(), b->Pixels(), out.size() * 4);
        delete b;
        return out;
    };
    const SValue scene = CallBuiltinNamed("surface_create", {Rv(width), Rv(height)});
    const SValue shown = CallBuiltinNamed("surface_create", {Rv(width), Rv(height)});
    const struct {
        const char* form;
        int32_t back, front;
    } forms[] = {{"sinking", s::sprBossTopClosed, s::sprBossTopClosed}, {"about to open", s::sprBossTopClosed, s::sprBossTopClosedShine}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        const std::initializer_list<Part> boss = {
            {f.back, 0, kX, kY}, {f.front, 0, kX, kY}, {s::sprBossBody, 0, kX, kY + 96}, {s::sprBossBody, 0, kX, kY + 144}};
        // The body's inside: where the boss alone is opaque two pixels round.
        Draw(boss);
        const std::vector<uint32_t> alone = read(m_surface);
        auto opaque = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height && alone[size_t(y * width + x)] >> 24 >= 128; };
        std::vector<size_t> inside;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                bool all = true;
                for (int dy = -2; dy <= 2 && all; ++dy)
                    for (int dx = -2; dx <= 2 && all; ++dx) all = opaque(x + dx, y + dy);
                if (all) inside.push_back(size_t(y * width + x));
            }
        ASSERT_GT(inside.size(), size_t(width * 100)) << "the boss covers too little to judge";
        const size_t outside = size_t(std::find_if(alone.begin(), alone.end(), [](uint32_t p) { return p >> 24 < 128; }) - alone.begin());
        ASSERT_LT(outside, alone.size()) << "no ground left beside the boss";
        // The scene on the ground, with the level (a wall of bricks, thin
        // platforms across it) or without, the boss over it.
        auto paint = [&](bool level) {
            CallBuiltinNamed("surface_set_target", {scene});
            CallBuiltinNamed("draw_clear_alpha", {Rv(0), Rv(1)});
            if (level)
                for (int y = 8; y < height; y += 16)
                    for (int x = 8; x < width; x += 16) {
                        const bool platforms = (y / 16) % 3 == 2;
                        CallBuiltinNamed("draw_sprite", {Rv(platforms ? s::sprThinPlatform : s::sprTile1), Rv(0), Rv(x), Rv(y)});
                    }
            for (const Part& p : boss) CallBuiltinNamed("draw_sprite", {Rv(p.sprite), Rv(p.frame), Rv(p.x), Rv(p.y)});
            CallBuiltinNamed("surface_reset_target");
        };
        for (int row = 0; row <= int(G(game::var::shaderArMax)); ++row) {
            SCOPED_TRACE("palette " + std::to_string(row));
            auto throughPalette = [&](bool level) {
                paint(level);
                CallBuiltinNamed("surface_set_target", {shown});
                CallBuiltinNamed("draw_clear_alpha", {Rv(0), Rv(0)});
                CallBuiltinNamed("shader_set", {Global(game::var::shaderAr, row * 32000)});
                CallBuiltinNamed("draw_surface", {scene, Rv(0), Rv(0)});
                CallBuiltinNamed("shader_reset");
                CallBuiltinNamed("surface_reset_target");
                return read(shown);
            };
            const std::vector<uint32_t> overLevel = throughPalette(true), overGround = throughPalette(false);
            const uint32_t ground = overGround[outside];
            size_t levelShows = 0, groundColoured = 0;
            for (size_t i : inside) {
                levelShows += overLevel[i] != overGround[i];
                groundColoured += overGround[i] == ground;
            }
            EXPECT_EQ(levelShows, 0u) << "the level shows through the body";
            EXPECT_LE(groundColoured * 10, inside.size()) << groundColoured << " of " << inside.size()
                                                          << " pixels inside the body have the ground's colour";
        }
    }
    CallBuiltinNamed("surface_free", {scene});
    CallBuiltinNamed("surface_free", {shown});
}

// The desktop and tablet HUD write the hit points over the top edge of their
// gauge, the slash between them drawn as the digits are, shaded right and
// below. The slash must stand clear of the gauge's edge: where the two touch,
// the edge and the slash read as a 7 ("3/4" as "373").
class HudPictures : public SurfacePictures {
protected:
    void SetUp() override { Open(88, 20); }
    static bool White(uint32_t p) { return p >> 24 == 255 && (p & 0xFFFFFF) == 0xFFFFFF; }
};

TEST_F(HudPictures, TheHitPointsSlashStandsClearOfTheGaugesEdge) {
    namespace s = game::sprite;
    // Where the gauge places the slash's cell: 40 across and 4 down from its corner.
    constexpr double kX = 40, kY = 4;
    // The gauge as the HUD draws it: its inner frame, then its outer frame over it.
    Draw({{s::sprPcHudHpGauge, 1, 0, 0}, {s::sprPcHudHpGauge, 0, 0, 0}});
    std::vector<bool> gauge(88 * 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 88; ++x) gauge[size_t(y * 88 + x)] = White(Pixel(x, y));
    Draw({{s::sprPcHudHpGauge, 1, 0, 0},
          {s::sprPcHudHpGauge, 0, 0, 0},
          {s::sprSpriteSlash, 2, kX + 1, kY},
          {s::sprSpriteSlash, 2, kX + 1, kY + 1},
          {s::sprSpriteSlash, 2, kX, kY + 1},
          {s::sprSpriteSlash, 0, kX, kY}});
    int slash = 0, touching = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 88; ++x) {
            if (!White(Pixel(x, y)) || gauge[size_t(y * 88 + x)]) continue;
            ++slash;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && nx < 88 && ny >= 0 && ny < 20 && gauge[size_t(ny * 88 + nx)]) {
                        ++touching;
                        ADD_FAILURE() << "the slash at (" << x << ", " << y << ") touches the gauge's edge at (" << nx << ", " << ny << ")";
                    }
                }
        }
    EXPECT_GE(slash, 4) << "the slash is drawn";
    EXPECT_EQ(touching, 0);
}
