// Pictures never decide play: collision masks come from the manifest's boxes
// and kinds, so an archive drawn with other pictures gives the same masks,
// boxes and game state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "Code/Code_Array.h"
#include "GameAccess.h"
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
