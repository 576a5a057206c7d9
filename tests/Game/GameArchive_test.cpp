// The game's generated archive: it loads through the runner's loader with the
// compiled game's tables, the ids header and the script table agree with it,
// the depth table and the descriptor hold what compiled code relies on, and
// the generator gives the same bytes for the same manifest.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "BuiltinCall.h"
#include "Code/Code_Error.h"
#include "Code/Code_Global.h"
#include "Code/Code_Load.h"
#include "Code/Code_Main.h"
#include "Devize/Devize_Header.h"
#include "Devize/Devize_Load.h"
#include "GameFixture.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Script/Script_Main.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Sound/Audio_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Graphics/Graphics_Shader.h"
#include "Variable/Variable_Main.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

double GlobalElement(int32_t slot, int index) {
    SValue out;
    Variable_GetOnInstance(g_pGlobal, 100000 + slot, index, &out);
    return out.Kind() == VALUE_REAL ? out.real : -1e300;
}

double GlobalLength(int32_t slot) {
    SValue array;
    Variable_GetOnInstance(g_pGlobal, 100000 + slot, ARRAY_INDEX_NONE, &array);
    const SValue length = CallBuiltinNamed("array_length_1d", {array});
    return length.Kind() == VALUE_REAL ? length.real : -1;
}

// What a start leaves that a second start must reproduce.
struct SLoadedState {
    std::vector<int32_t> variableIds, functionIndices;
    std::vector<double> depths;
    bool operator==(const SLoadedState&) const = default;
};

SLoadedState Snapshot() {
    SLoadedState s;
    for (SCompiledVariable* const* v = Game_VariableList(); *v; ++v) s.variableIds.push_back((*v)->id);
    for (SCompiledFunctionRef* const* f = Game_FunctionList(); *f; ++f) s.functionIndices.push_back((*f)->index);
    for (int i = 0; i < game::object::kCount; ++i) s.depths.push_back(GlobalElement(game::var::__objectID2Depth, i));
    return s;
}

// The object depth table, built by its script as the third global script does.
void RunDepthTable() {
    SValue result;
    using ScriptRoutine = SValue& (*)(CInstance*, CInstance*, SValue&, int, SValue**);
    reinterpret_cast<ScriptRoutine>(g_GameScripts[game::code::vnx_Script___global_object_depths].routine)(g_pGlobal, g_pGlobal, result,
                                                                                                         0, nullptr);
}

}  // namespace

TEST_F(GameStart, TheGeneratedArchiveLoadsAndEveryNameResolves) {
    LogLines log;
    Start();
    ASSERT_TRUE(Runner_GameRunning()) << log.All();
    std::string missing;
    for (const std::string& name : g_placeholderNames) missing += " " + name;
    printf("built-ins still missing (%zu of %d):%s\n", g_placeholderNames.size(), game::func::kCount, missing.c_str());

    // Game name k is slot k; built-in references take built-in ids, and the
    // three that name none become the slots after the game names.
    const SCompiledVariable* const* vars = Game_VariableList();
    for (int32_t k = 0; k < game::var::kCount; ++k) ASSERT_EQ(vars[k]->id, 100000 + k) << vars[k]->name;
    EXPECT_EQ(vars[game::builtin::__layers]->id, 100000 + game::var::kCount);
    EXPECT_EQ(vars[game::builtin::__els]->id, 100000 + game::var::kCount + 1);
    EXPECT_EQ(vars[game::builtin::__tileReg]->id, 100000 + game::var::kCount + 2);
    for (const int32_t b : {game::builtin::x, game::builtin::view_camera, game::builtin::os_type, game::builtin::room})
        EXPECT_EQ(vars[b]->id, Variable_BuiltIn_Find(vars[b]->name)) << vars[b]->name;
    for (SCompiledFunctionRef* const* f = Game_FunctionList(); *f; ++f) EXPECT_GE((*f)->index, 0) << (*f)->name;

    // Every resource is found under its header constant.
    EXPECT_EQ(Object_Count(), game::object::kCount);
    EXPECT_EQ(Room_Number(), game::room::kCount);
    EXPECT_EQ(Object_Find("objPlayer_n"), game::object::objPlayer_n);
    EXPECT_EQ(Object_Find("camMain"), game::object::camMain);
    EXPECT_EQ(Room_Find("rmMain"), game::room::rmMain);
    EXPECT_EQ(Script_Find("__global_object_depths"), game::script::__global_object_depths);
    // Indices the game's code relies on by number.
    const std::vector<std::pair<const char*, int32_t>> sprites = {
        {"sprPlayerRunExg", 27}, {"sprTile1", 51},  {"sprFxExplosionS", 102}, {"sprite4", 121},      {"sprTabletBorder", 407},
        {"mask32", 583},         {"sprControls", 693}, {"sprDitherFade", 731}, {"tileCavern", 737}};
    for (const auto& [name, index] : sprites) EXPECT_EQ(Sprite_Find(name), index) << name;
    const std::vector<std::pair<const char*, int32_t>> sounds = {
        {"sndSilence", 0}, {"sfxPlayerTurn", 88}, {"sfxDeath", 89}, {"bgmOverworld", 193}, {"bgmCredits", 199}};
    for (const auto& [name, index] : sounds) EXPECT_EQ(Audio_Find(name), index) << name;
    EXPECT_EQ(Shader_Find("shaderPlayerRed"), 1);
    EXPECT_EQ(Shader_Find("shaderAfterImage1"), 3);
    EXPECT_EQ(game::sound::sndSilence, 0);
    EXPECT_EQ(game::shader::shaderAfterImage1, 3);
}

// The resource queries the game's code makes, answered from the loaded archive.
TEST_F(GameStart, ResourceQueriesOfTheGameAnswerFromTheArchive) {
    Start();
    ASSERT_TRUE(Runner_GameRunning());
    const double player = game::object::objPlayer_n;
    EXPECT_EQ(TextOf(CallBuiltinNamed("object_get_name", {SValue::Real(player)})), "objPlayer_n");
    EXPECT_EQ(TextOf(CallBuiltinNamed("object_get_name", {SValue::Real(-3)})), "<undefined>");
    struct Case {
        const char* name;
        SValue arg;
        double want;
    } cases[] = {
        {"object_get_parent", SValue::Real(player), double(Object_Find("parentLife"))},
        {"object_get_parent", SValue::Real(game::object::objInitRm), -1},  // stored as -100
        {"object_get_parent", SValue::Real(99999), -1},
        {"object_get_mask", SValue::Real(player), double(Sprite_Find("sprPlayerIdle"))},
        {"object_get_mask", SValue::Real(-1), -1},
        {"sprite_get_number", SValue::Real(Sprite_Find("sprTile1")), double(Sprite_Get(Sprite_Find("sprTile1"))->m_numFrames)},
        {"sprite_get_number", SValue::Real(100000), -1},
        {"asset_get_index", SValue::String("sprTile1"), 51},
        {"asset_get_index", SValue::String("rmMain"), double(game::room::rmMain)},
        {"asset_get_index", SValue::String("no such thing"), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(CallBuiltinNamed(c.name, {c.arg}).ToReal(), c.want) << c.name;
}

// Every code index the archive names is inside the script table and binds the
// routine of that name; no parent chain loops; placed ids are unique and not
// above the header's last instance id.
TEST_F(GameStart, CodeIndicesParentsAndPlacedIdsAreSound) {
    Start();
    ASSERT_TRUE(Runner_GameRunning());
    int events = 0;
    for (int32_t i = 0; i < Object_Count(); ++i) {
        CObject* object = Object_Get(i);
        ASSERT_NE(object, nullptr);
        std::set<int32_t> chain{i};
        for (int32_t p = object->parentIndex; p >= 0; p = Object_Get(p)->parentIndex) ASSERT_TRUE(chain.insert(p).second) << i;
        for (int32_t type = 0; type < 15; ++type)
            for (uint32_t sub : {0u, 1u, 2u, 8u, 39u, 64u, 72u})
                if (CEvent* e = object->FindOwnEvent(type, int32_t(sub)); e && e->pCode) {
                    ASSERT_NE(e->pCode->m_pName, nullptr);
                    EXPECT_EQ(std::string(e->pCode->m_pName).rfind("vnx_Object_" + std::string(Object_GetName(i)) + "_", 0), 0u);
                    ++events;
                }
    }
    EXPECT_GT(events, game::object::kCount);  // every object has at least its PreCreate
    std::set<int32_t> ids;
    for (int32_t r = 0; r < Room_Number(); ++r) {
        CRoom* room = Room_Get(r);
        ASSERT_NE(room, nullptr);
        ASSERT_NE(room->m_pCreationCode, nullptr);
        if (!room->m_pInstanceRecords) continue;
        for (uint32_t i = 0; i < room->m_pInstanceRecords->count; ++i) {
            const SRoomInstanceRecord* rec = room->m_pInstanceRecords->Items()[i];
            EXPECT_TRUE(ids.insert(rec->id).second) << rec->id;
            EXPECT_LE(uint32_t(rec->id), g_GameHeader.lastInstanceId);
            EXPECT_GE(rec->id, 100000);
            EXPECT_LT(rec->creationCode, Code_TableCount());  // a code-table slot once loaded
        }
    }
    EXPECT_FALSE(ids.empty());
}

TEST_F(GameStart, TheHeaderHoldsTheGamesSettings) {
    const std::string bytes = ReadFile(VN_GAME_DIR "/game.ios");
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(bytes.substr(0, 4), "FORM");
    EXPECT_EQ(bytes.substr(8, 4), "GEN8");
    const char* gen8 = bytes.data() + 16;
    uint32_t major, width, height, infoFlags;
    double speed;
    memcpy(&major, gen8 + 44, 4);
    memcpy(&width, gen8 + 60, 4);
    memcpy(&height, gen8 + 64, 4);
    memcpy(&infoFlags, gen8 + 68, 4);
    memcpy(&speed, gen8 + 72, 8);
    EXPECT_EQ(gen8[0], 1);
    EXPECT_EQ(gen8[1], 17);
    EXPECT_EQ(major, 2u);
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 568u);
    EXPECT_EQ(infoFlags, 0u);  // object model off
    EXPECT_EQ(speed, 60.0);
    // The embedded copy is the file, its size counting the FORM header.
    SCompiledGameDesc desc{};
    CompiledGame_FillDesc(desc);
    ASSERT_NE(desc.archive, nullptr);
    ASSERT_EQ(desc.archiveSize, bytes.size());
    EXPECT_EQ(memcmp(desc.archive, bytes.data(), 16), 0);
    EXPECT_EQ(desc.scriptCount, game::code::kCount);
    EXPECT_EQ(desc.globalCount, game::var::kCount);
    EXPECT_EQ(desc.instanceCount, game::var::kCount);
    EXPECT_EQ(desc.callTraceHead != nullptr, true);
    int functions = 0;
    while (desc.functions[functions]) ++functions;
    EXPECT_EQ(functions, game::func::kCount);
    EXPECT_STREQ(desc.functions[0]->name, "display_set_gui_size");
    EXPECT_STREQ(desc.functions[148]->name, "camera_set_view_size");
    int variables = 0;
    while (desc.variables[variables]) ++variables;
    EXPECT_EQ(variables, game::var::kCount + 31);
    EXPECT_STREQ(desc.variables[game::var::kCount]->name, "os_type");
    EXPECT_STREQ(desc.variables[variables - 1]->name, "view_camera");
    // Game names are in the list's order: lower-case form, then the lower-case letter first.
    for (int32_t k = 1; k < game::var::kCount; ++k) {
        std::string a = desc.variables[k - 1]->name, b = desc.variables[k]->name, la = a, lb = b;
        for (char& c : la) c = char(tolower(c));
        for (char& c : lb) c = char(tolower(c));
        EXPECT_LE(la, lb) << a << " " << b;
    }
    EXPECT_STREQ(desc.variables[0]->name, "__argument_relative");
}

TEST_F(GameStart, TheScriptTableNamesFollowTheArchive) {
    EXPECT_STREQ(g_GameScripts[game::code::vnx_Script___global_object_depths].name, "vnx_Script___global_object_depths");
    EXPECT_STREQ(g_GameScripts[game::code::vnx_Object_objPlayer_n_Create_0].name, "vnx_Object_objPlayer_n_Create_0");
    // A collision names the other object by its GUID.
    EXPECT_STREQ(g_GameScripts[game::code::vnx_Object_objTeleportTo_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf].name,
                 "vnx_Object_objTeleportTo_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf");
    // Room code: the room's own, then its placed instances' in order.
    EXPECT_EQ(game::code::vnx_RoomCC_rmMenuBackup_0_Create, game::code::vnx_Room_rmMenuBackup_Create + 1);
    EXPECT_EQ(game::code::vnx_GlobalScript_2, g_GameScriptCount - 1);
    EXPECT_EQ(game::code::vnx_GlobalScript_0, game::code::vnx_GlobalScript_2 - 2);
    EXPECT_EQ(game::script::kCount, game::code::vnx_Object_objPlayer_n_Create_0);
}

// Objects get their depth from the game's table, by name; the edge cases of the table.
// An error inside a collision event names the routine by the name the script
// table gives it. Each event is stopped as it enters its frame, before its
// body runs, so nothing acts on the missing instances.
TEST_F(GameStart, EveryCollisionEventsFrameCarriesItsTableName) {
    struct Entered {
        std::string name;
    };
    SCompiledGameDesc desc{};
    CompiledGame_FillDesc(desc);
    static SCallTraceFrame** s_head;
    s_head = desc.callTraceHead;
    ASSERT_NE(s_head, nullptr);
    Game_SetRoutineHook([](const char*) { throw Entered{*s_head ? (*s_head)->name : ""}; });
    int collisions = 0;
    for (int32_t k = 0; k < g_GameScriptCount; ++k) {
        const SScriptTableEntry& entry = g_GameScripts[k];
        if (!strstr(entry.name, "_Collision_")) continue;
        ++collisions;
        SCallTraceFrame* const head = *s_head;
        std::string entered = "(no frame)";
        try {
            reinterpret_cast<void (*)(CInstance*, CInstance*)>(entry.routine)(nullptr, nullptr);
        } catch (const Entered& e) {
            entered = e.name;
        }
        *s_head = head;
        EXPECT_EQ(entered, entry.name);
    }
    Game_SetRoutineHook(nullptr);
    EXPECT_GT(collisions, 200);
}

TEST_F(GameStart, TheDepthTableGivesEveryObjectItsDepth) {
    Start();
    ASSERT_TRUE(Runner_GameRunning());
    RunDepthTable();
    EXPECT_EQ(GlobalLength(game::var::__objectID2Depth), 342);
    EXPECT_EQ(GlobalLength(game::var::__objectDepths), 342);
    const std::vector<std::pair<int32_t, double>> cases = {
        {game::object::objPlayer_n, -50000},   {game::object::objControlerN, -300000}, {game::object::camMain, -999999},
        {game::object::debugPrint, -100000000}, {game::object::wellBg, 1000000},      {game::object::enmBat, -19000}};
    for (const auto& [object, depth] : cases) EXPECT_EQ(GlobalElement(game::var::__objectID2Depth, object), depth) << object;
    EXPECT_EQ(game::object::objPlayer_n, 0);
    EXPECT_EQ(game::object::objControlerN, 2);
    EXPECT_EQ(game::object::camMain, 22);
    EXPECT_EQ(game::object::debugPrint, 37);
    EXPECT_EQ(game::object::wellBg, 333);
    for (int i = 0; i < game::object::kCount; ++i)
        EXPECT_EQ(GlobalElement(game::var::__objectID2Depth, i), GlobalElement(game::var::__objectDepths, i)) << i;
}

// The first room has one instance layer per depth of the table, each at that depth.
TEST_F(GameStart, RoomLayersAreTheDepthsOfTheTable) {
    Start();
    ASSERT_TRUE(Runner_GameRunning());
    ASSERT_NE(Room_Current, nullptr);
    std::set<int32_t> depths;
    for (CLayer* layer = Room_Current->m_pFirstLayer; layer; layer = layer->m_pNext)
        if (!layer->m_dynamic) depths.insert(layer->m_depth);
    EXPECT_EQ(depths.size(), 34u);
    for (const int32_t depth : {-100000000, -999999, -300000, -50000, 0, 1000000}) EXPECT_TRUE(depths.count(depth)) << depth;
}

// A restart in the same process starts from the game's original data.
TEST_F(GameStart, TwoStartsGiveTheSameState) {
    Start();
    ASSERT_TRUE(Runner_GameRunning());
    RunDepthTable();
    const SLoadedState first = Snapshot();
    End();
    Start();
    ASSERT_TRUE(Runner_GameRunning());
    RunDepthTable();
    EXPECT_TRUE(Snapshot() == first);
}

// Every routine of the game is written now; a generated stub (what the
// generator still writes for a routine a manifest leaves unwritten) is a call of
// Game_Unimplemented with its own index: logged once, reported on every call.
TEST_F(GameStart, AStubLogsOnceAndReportsEveryCall) {
    Start();
    ASSERT_TRUE(Runner_GameRunning());
    LogLines log;
    g_stubCalls.clear(), g_routineRuns.clear();
    Game_ResetStubLog();
    Game_Unimplemented(game::code::vnx_Object_objWaterUnder_n_Step_0);
    Game_Unimplemented(game::code::vnx_Object_objWaterUnder_n_Step_0);
    Game_Unimplemented(-1);  // no such routine: nothing
    EXPECT_EQ(StubCalls("vnx_Object_objWaterUnder_n_Step_0"), 2);
    EXPECT_EQ(log.Count("unimplemented vnx_Object_objWaterUnder_n_Step_0"), 1);
    EXPECT_EQ(g_stubCalls.size(), 2u);
}

// The game boots to its first room: the global scripts run before it, the
// placed instances and the room's code in it; the boot object leaves for the
// menu room in the first End Step, later issues' routines still stubs.
TEST_F(GameStart, TheGameBootsThroughItsFirstRoomToTheMenu) {
    LogLines log;
    Start();
    ASSERT_TRUE(Runner_GameRunning());
    EXPECT_EQ(Room_CurrentIndex, game::room::rmInit);
    EXPECT_EQ(RoutineCalls("vnx_Script_scrDrawHudInitStuff"), 1);
    EXPECT_EQ(StubCalls("vnx_Room_rmInit_Create"), 0);  // the room's own code, written
    EXPECT_EQ(Frames(1), 1);
    EXPECT_EQ(Room_CurrentIndex, game::room::rmMenu);
    EXPECT_EQ(Frames(2), 2);
    EXPECT_EQ(Room_CurrentIndex, game::room::rmMenu);
    EXPECT_EQ(RoutineCalls("vnx_Script_channelDuckRegain"), 3);
    EXPECT_EQ(log.Count("unimplemented vnx_Script_channelDuckRegain"), 0);  // written: no stub record
    // Nothing fails on the error road (this process has no GL context, so
    // shaders are not compiled here).
    EXPECT_EQ(log.All().find("Error on load"), std::string::npos);
    EXPECT_EQ(LastErrorText(), "");
    EXPECT_EQ(log.Count("ERROR!!!"), 0);
}

// Fonts carry a glyph for every character of their text files: Latin and
// Cyrillic from one face, kana from the other. Every character of font0 steps
// 8 pixels, which the level title and the notices lay their letters out on,
// and its ink stands inside its 8-pixel cell, centred in it, so a narrow "I"
// leaves no hole after it and no wide letter runs into the next.
TEST_F(GameStart, FontsHoldTheGlyphsOfTheirTexts) {
    Start();
    ASSERT_TRUE(Runner_GameRunning());
    ASSERT_EQ(Font_Find("font0"), game::font::font0);
    CFont* font0 = Font_Get(game::font::font0);
    ASSERT_NE(font0, nullptr);
    for (const uint32_t c : {uint32_t('A'), uint32_t('z'), uint32_t('0'), 0x418u /* И */, 0x422u /* Т */, 0x3042u /* あ */})
        EXPECT_NE(font0->FindGlyph(c), nullptr) << std::hex << c;
    int glyphs = 0;
    for (int c = font0->GetFirst(); c <= font0->GetLast(); ++c) {
        const SFontGlyph* g = font0->FindGlyph(uint32_t(c));
        if (g == nullptr || g->character != c) continue;
        ++glyphs;
        EXPECT_EQ(g->shift, 8) << "U+" << std::hex << c;
        if (c == ' ') continue;  // no ink
        EXPECT_GE(g->offset, 0) << "U+" << std::hex << c;
        EXPECT_LE(g->offset + g->width, 8) << "U+" << std::hex << c;
        EXPECT_NEAR(g->offset + g->width / 2.0, 4, 0.5) << "U+" << std::hex << c << " offset " << std::dec << g->offset << " width " << g->width;
    }
    EXPECT_GT(glyphs, 300);
    const SFontGlyph* i = font0->FindGlyph('I');
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->width, 1);
    EXPECT_EQ(i->offset, 3);
    CFont* japanese = Font_Get(game::font::fntJp);
    ASSERT_NE(japanese, nullptr);
    for (const uint32_t c : {0x3042u /* あ */, 0x30D7u /* プ */, 0x30B3u /* コ */}) EXPECT_GT(japanese->GetGlyphShift(c), 0) << std::hex << c;
}

// The development switch hands the runner no archive: it reads games/game.ios.
TEST_F(GameStart, TheDevelopmentSwitchReadsTheGameFile) {
    std::filesystem::create_directories(m_folder / "games");
    std::filesystem::copy_file(VN_GAME_DIR "/game.ios", m_folder / "games" / "game.ios");
    Game_SetReadsArchiveFile(true);
    SCompiledGameDesc desc{};
    CompiledGame_FillDesc(desc);
    EXPECT_EQ(desc.archive, nullptr);
    EXPECT_EQ(desc.archiveSize, 0u);
    Start();
    Game_SetReadsArchiveFile(false);
    ASSERT_TRUE(Runner_GameRunning());
    EXPECT_EQ(std::filesystem::path(RunnerLoadGame_Path()), m_folder / "games" / "game.ios");
    EXPECT_EQ(Object_Find("camMain"), game::object::camMain);
}
