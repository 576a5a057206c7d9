// The generated levels and the run's room flow on the headless runner: build
// columns, the builder's set-up and assembly, the cell legends, the chunk
// sets, the camera markers, the trigger lines and wipes, the rooms' creation
// code and the well descent. The level room is entered with the generator
// re-seeded before the builder's Create; the view is moved by the test (the
// player and its camera are other routines' work). Calls the game makes to
// the audio built-ins are logged by a fake; stub scripts by the stub hook.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "GameFixture.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Lists.h"
#include "Variable/Variable_Main.h"

namespace {

using namespace game;

// Drives the game's level builder, chunk tables and level-room objects and checks counts,
// positions and timings frame by frame. The helpers below read and write variables by slot, run
// compiled scripts and events directly on an instance, create instances and collect them from the
// room's active and deactivated lists. FakeGain records each gain call as text in g_log, which
// Logged counts by prefix. The Levels fixture boots the runner, enters a seeded level room and
// steps the builder; Placer feeds single hand-written chunk texts through the builder's
// start-chunk path. WallGrid turns walls, taken from a chunk's text or from a whole built level,
// into cells and searches them for a route.
std::vector<std::string> g_log;

// Each argument is read as a real and printed with %g, joined by commas, so a call with a sound
// id, 0 and 4000 logs "audio_sound_gain(<id>,0,4000)", exactly as the tests spell their expected
// strings. The result is always 0.
void FakeGain(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    std::string s = "audio_sound_gain(";
    for (int i = 0; i < argc; ++i) {
        if (i) s += ",";
        char number[32];
        snprintf(number, sizeof number, "%g", args[i].ToReal());
        s += number;
    }
    g_log.push_back(s + ")");
    result.SetReal(0);
}

// Global, SetGlobal, Var and SetVar all address a variable as 100000 plus the var:: slot. The
// index defaults to ARRAY_INDEX_NONE for a plain variable; an array element is read by passing its
// index.
SValue Global(int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(g_pGlobal, 100000 + slot, index, &out);
    return out;
}
void SetGlobal(int32_t slot, double value) {
    const SValue v = SValue::Real(value);
    Variable_SetValue(g_pGlobal, 100000 + slot, ARRAY_INDEX_NONE, &v);
}
SValue Var(CInstance* instance, int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(instance, 100000 + slot, index, &out);
    return out;
}
// Answers the variable as a real, or -1e300 when it holds anything else. An unset or string value
// then fails every equality and every test such as > 0.5, instead of reading as 0.
double Real(CInstance* instance, int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    const SValue v = Var(instance, slot, index);
    return v.Kind() == VALUE_REAL ? v.real : -1e300;
}
void SetVar(CInstance* instance, int32_t slot, const SValue& value, int32_t index = ARRAY_INDEX_NONE) {
    Variable_SetValue(instance, 100000 + slot, index, &value);
}

// Calls a compiled script directly, outside any event, with the instance as both self and other.
// The arguments are taken by value, and the pointer array points into that vector, whose elements
// stay put for the call.
SValue RunScript(int32_t code, CInstance* self, std::vector<SValue> args = {}) {
    std::vector<SValue*> pointers;
    for (SValue& a : args) pointers.push_back(&a);
    SValue result;
    reinterpret_cast<ScriptRoutine>(g_GameScripts[code].routine)(self, self, result, int(args.size()), pointers.data());
    return result;
}

// Runs an object event routine the same way, with self and other both the instance; events take no
// arguments and give no result.
void RunEvent(int32_t code, CInstance* self) {
    reinterpret_cast<void (*)(CInstance*, CInstance*)>(g_GameScripts[code].routine)(self, self);
}

// Creates through the game's own built-in at depth 0, so the object's Create runs as it does in
// play, then turns the returned id into its instance through the id map.
CInstance* Make(double x, double y, int32_t object) {
    const SValue id = CallBuiltinNamed("instance_create_depth", {SValue::Real(x), SValue::Real(y), SValue::Real(0), SValue::Real(object)});
    return Instance_IdMap.Find(id.ToInt32());
}

// Every instance of the object in the room, active or not, in list order.
std::vector<CInstance*> All(int32_t object) {
    // With no current room the list is empty. Instances still linked but already flagged deleted
    // are skipped, so a destroy made this frame already counts.
    std::vector<CInstance*> found;
    if (!Room_Current) return found;
    for (const SRoomInstanceList* list : {&Room_Current->active, &Room_Current->deactivated})
        for (CInstance* p = list->first; p; p = p->pNext)
            if (p->objectIndex == object && !(p->flags & INSTANCE_DELETED)) found.push_back(p);
    return found;
}
CInstance* First(int32_t object) {
    const std::vector<CInstance*> found = All(object);
    return found.empty() ? nullptr : found.front();
}

// rfind from position 0 can only match at the start, so this counts lines that begin with the
// prefix. Tests pass the whole call text including its closing bracket, which makes the prefix
// match one exact argument list.
int Logged(const std::string& prefix) {
    int n = 0;
    for (const std::string& line : g_log) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// ---- passability ----------------------------------------------------------------------------

// Wall cells by (row, column) of 16-pixel cells centred on multiples of 16;
// a path may move down, sideways, and up at most 3 cells from standing ground.
struct WallGrid {
    // The default columns, -2 to 33, cover the shaft and the side rooms of a built level. A cell's
    // column is x/16: the shaft's border pillars at 160 and 320 are columns 10 and 20, a straight
    // room's outer wall at 336 spans 21 to 31, and a mirrored one at -16 spans -1 to 9.
    int firstRow = 0, rows = 0, firstColumn = -2, columns = 36;
    std::vector<char> wall;
    // Sizes the grid to count rows starting at first, all open. The column range must already be
    // set, as ChunkWalls does, because the vector holds rows times columns cells.
    void Reset(int first, int count) {
        firstRow = first;
        rows = count;
        wall.assign(size_t(rows * columns), 0);
    }
    // Outside the columns, or above the first row, counts as wall. Below the last row counts as
    // open, so a path is never walled in by the grid's bottom edge, although push never queues
    // such a cell.
    bool Wall(int r, int c) const {
        if (c < firstColumn || c >= firstColumn + columns || r < firstRow) return true;
        if (r >= firstRow + rows) return false;
        return wall[size_t((r - firstRow) * columns + (c - firstColumn))] != 0;
    }
    // Cells outside the grid are ignored, so a three-row band that reaches above row 0 is simply
    // cut off.
    void Set(int r, int c) {
        if (c < firstColumn || c >= firstColumn + columns || r < firstRow || r >= firstRow + rows) return;
        wall[size_t((r - firstRow) * columns + (c - firstColumn))] = 1;
    }
    // Any cell of the start row within [c0, c1] reaches the goal row.
    bool Reaches(int startRow, int c0, int c1, int goalRow) const {
        // Breadth-first search over (row, column, climb) states, where climb is how many more
        // cells the path may still rise. A step down lands with 3 when the cell below it is wall,
        // and 0 otherwise. Sideways keeps the climb, and up spends one. So from a floor a path can
        // rise three rows, can move sideways in mid-air, but cannot rise a fourth time. seen holds
        // four slots per cell, one for each climb value from 0 to 3.
        std::vector<char> seen(size_t(rows * columns * 4), 0);
        std::vector<std::array<int, 3>> queue;
        auto push = [&](int r, int c, int j) {
            if (Wall(r, c) || r >= firstRow + rows) return;
            char& s = seen[size_t(((r - firstRow) * columns + (c - firstColumn)) * 4 + j)];
            if (!s) s = 1, queue.push_back({r, c, j});
        };
        // Every start column is queued at once with no climb; push drops a start cell that is a
        // wall.
        for (int c = c0; c <= c1; ++c) push(startRow, c, 0);
        for (size_t q = 0; q < queue.size(); ++q) {
            auto [r, c, j] = queue[q];
            // A path counts as soon as it enters the goal row, whether or not it could stand
            // there.
            if (r == goalRow) return true;
            // The climb is reset when a cell is popped rather than when it is pushed, so a cell
            // first reached in mid-air that turns out to rest on a wall gets its full three back.
            if (Wall(r + 1, c)) j = 3;
            push(r + 1, c, Wall(r + 2, c) ? 3 : 0);
            push(r, c - 1, j);
            push(r, c + 1, j);
            if (j > 0) push(r - 1, c, j - 1);
        }
        return false;
    }
};

// The walls a chunk text makes, "2" taken as a wall; rows from 0, columns from 0.
WallGrid ChunkWalls(const std::string& text) {
    // Row building skips text[0], the leading line break, and a closing line break adds no empty
    // row. The grid's columns run from 0 to 23, wide enough for 19-cell rows and for the bands of
    // the outer-wall marks.
    std::vector<std::string> rows;
    std::string row;
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '\n') rows.push_back(row), row.clear();
        else row += text[i];
    }
    if (!row.empty()) rows.push_back(row);
    WallGrid g;
    g.firstColumn = 0;
    g.columns = 24;
    g.Reset(0, int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[size_t(r)].size()); ++c) {
            const char ch = rows[size_t(r)][size_t(c)];
            // '1', '2' and '|' are solid cells. A '{' walls columns 10 to 23 on its own row and
            // the two rows above; a '}' does the same on its row and the two below, in place of
            // the three-row outer walls the placer builds at those marks. On row 0, a '{' band
            // loses the rows above the grid.
            if (ch == '1' || ch == '2' || ch == '|') g.Set(r, c);
            if (ch == '{' || ch == '}')
                for (int dr = 0; dr < 3; ++dr)
                    for (int cc = 10; cc < 24; ++cc) g.Set(ch == '{' ? r - dr : r + dr, cc);
        }
    return g;
}

// The expected shape of one chunk set: its chunk count, the row width most rows share (9 for shaft
// chunks, 19 for side-room chunks), the inclusive range of row counts, and the full set of cell
// characters. The table test requires every listed character to appear at least once and no other
// character to appear.
struct NamedSet {
    const char* name;
    const chunk::Set* set;
    int count, width, minRows, maxRows;
    const char* characters;  // every cell character the set may use
};

// The table that the shape, character and passability tests walk. The final area's sets are
// checked cell for cell by their own tests instead.
const NamedSet kSets[] = {
    {"scrLevelPat1", &chunk::scrLevelPat1, 41, 9, 7, 18, ".123-B%A^bcdetf5"},
    {"scrStartPat1", &chunk::scrStartPat1, 5, 9, 6, 7, ".13-B^d"},
    {"scrEndPat1", &chunk::scrEndPat1, 4, 9, 9, 16, ".123-=^"},
    {"scrRightPat1", &chunk::scrRightPat1, 10, 19, 12, 19, ".123-B@O_v{}%J^abet"},
    {"scrShopPat1", &chunk::scrShopPat1, 2, 19, 14, 18, ".12-BO_$\\{}%J^"},
    {"scrLevelPat2", &chunk::scrLevelPat2, 29, 9, 10, 27, ".123B%JMPYbcde"},
    {"scrStartPat2", &chunk::scrStartPat2, 4, 9, 8, 12, ".123BJMPY"},
    {"scrEndPat2", &chunk::scrEndPat2, 5, 9, 13, 16, ".1B=M"},
    {"scrLeftPat2", &chunk::scrLeftPat2, 2, 19, 11, 13, ".1-B@O_v{}JM"},
    {"scrRightPat2", &chunk::scrRightPat2, 7, 19, 9, 17, ".1B@O_v{}JMPYZ"},
    {"scrShopPat2", &chunk::scrShopPat2, 3, 19, 10, 12, ".1BO_$\\{}JMPY"},
    {"scrLevelPat3", &chunk::scrLevelPat3, 24, 9, 10, 23, ".1AC^d"},
    {"scrStartPat3", &chunk::scrStartPat3, 5, 9, 7, 9, ".1Ca"},
    {"scrEndPat3", &chunk::scrEndPat3, 1, 9, 26, 26, ".1=A"},
    {"scrLeftPat3", &chunk::scrLeftPat3, 3, 19, 11, 13, ".12@O_v{}ACJ"},
    {"scrRightPat3", &chunk::scrRightPat3, 8, 19, 14, 18, ".12@O_v{}AC"},
    {"scrShopPat3", &chunk::scrShopPat3, 2, 19, 18, 20, ".1O_$\\{}AC"},
    {"scrLevelPatLimboHard", &chunk::scrLevelPatLimboHard, 2, 9, 11, 12, "."},
    {"scrStartPatLimboHard", &chunk::scrStartPatLimboHard, 5, 9, 7, 9, ".1Ca"},
    {"scrEndPatLimboHard", &chunk::scrEndPatLimboHard, 1, 9, 26, 26, ".1=A"},
    {"scrLeftPatLimboHard", &chunk::scrLeftPatLimboHard, 3, 19, 11, 13, ".12@O_v{}ACJ"},
    {"scrRightPatLimboHard", &chunk::scrRightPatLimboHard, 8, 19, 14, 18, ".12@O_v{}AC"},
    {"scrShopPatLimboHard", &chunk::scrShopPatLimboHard, 2, 19, 16, 20, ".1O_$\\{}AC"},
    {"scrLevelPat4", &chunk::scrLevelPat4, 15, 9, 10, 17, ".1BAGT"},
    {"scrAquiferFiller", &chunk::scrAquiferFiller, 12, 9, 16, 18, ".13BA"},
    {"scrStartPat4Splash", &chunk::scrStartPat4Splash, 1, 9, 65, 65, ".1T~`"},
    {"scrStartPat4", &chunk::scrStartPat4, 4, 9, 7, 9, ".1-BA`"},
    {"scrEndPat4", &chunk::scrEndPat4, 4, 9, 9, 14, ".1B=A"},
    {"scrRightPat4", &chunk::scrRightPat4, 7, 19, 10, 14, ".12-B@O_v{}AT"},
    {"scrShopPat4", &chunk::scrShopPat4, 2, 19, 12, 16, ".13BO_$\\{}TJ"},
};

// Skips the first character, the leading line break, and drops the empty row that a closing break
// would leave, so "\nab\ncd\n" and "\nab\ncd" both give ab, cd. The std::string overload further
// down keeps that empty row.
std::vector<std::string> Rows(const char* text) {
    std::vector<std::string> rows;
    std::string row;
    for (const char* p = text + 1; *p; ++p) {
        if (*p == '\n') rows.push_back(row), row.clear();
        else row += *p;
    }
    if (!row.empty()) rows.push_back(row);
    return rows;
}

}  // namespace

// Fixture for tests that need the running game. Each test calls Boot itself, then usually Enter
// for a seeded level room.
class Levels : public GameStart {
protected:
    // The fake only ever appends, so the log is cleared for each test.
    void SetUp() override {
        GameStart::SetUp();
        g_log.clear();
    }
    // After the base tear-down, Run_FrameWaiting is set back to true, undoing the false that Boot
    // sets.
    void TearDown() override {
        GameStart::TearDown();
        Run_FrameWaiting = true;
    }
    // Must run before Enter or any script call. The gain built-in is swapped for the fake only
    // after start-up, and the camera height is set to the 284 that the view and side-room checks
    // work from.
    void Boot() {
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        Run_FrameWaiting = false;
        Function_Replace("audio_sound_gain", &FakeGain);
        SetGlobal(var::g_cameraHeight, 284);
    }
    // The run's state for a level; the builder's Create then draws from the seed.
    void Enter(double area, double level, bool hard, double seed) {
        // hardMode is 1 or -1, never 0. firstBoot 2 keeps the fresh-game wait away: with 0,
        // creation gives genCount -30 and then sets firstBoot to 2. The seed is set before
        // room_goto so that the builder's Create, in the one frame that follows, draws from it.
        // The assertions stop the test when the room or the builder is missing.
        SetGlobal(var::area, area);
        SetGlobal(var::level, level);
        SetGlobal(var::hardMode, hard ? 1 : -1);
        SetGlobal(var::firstBoot, 2);
        SetGlobal(var::playerHp, 4);
        SetGlobal(var::death, 0);
        Reseed(seed);
        CallBuiltinNamed("room_goto", {SValue::Real(room::rmMain)});
        Frames(1);
        ASSERT_EQ(Room_CurrentIndex, room::rmMain);
        m_builder = First(object::objBuilder);
        ASSERT_NE(m_builder, nullptr);
    }
    // The cameras the room's player spawned leave, so the view is the test's
    // to move (they would follow the player); the entrance wipe that rides on
    // the camera leaves with them.
    void CamerasLeave() {
        // Opening wipes go first, since they ride on a camera. Cameras are then removed one at a
        // time by asking for instance 0 of parentCamera until none is found.
        for (CInstance* wipe : All(object::objEnterDither)) CallBuiltinNamed("instance_destroy", {}, wipe, wipe);
        // The start field shakes the screen round the player, which needs a camera.
        for (CInstance* field : All(object::startTimeField)) CallBuiltinNamed("instance_destroy", {}, field, field);
        while (true) {
            const SValue id = CallBuiltinNamed("instance_find", {SValue::Real(object::parentCamera), SValue::Real(0)});
            CInstance* camera = Instance_IdMap.Find(id.ToInt32());
            if (!camera) break;
            CallBuiltinNamed("instance_destroy", {}, camera, camera);
        }
    }
    // View 0's top edge at y (the builder builds while it ends less than 128
    // pixels below the view's bottom).
    void ViewAt(double y) {
        // Only y moves; x stays at 160, the shaft's left border. ViewAt(1e6) puts the view so far
        // down that the builder is always in range and lays a chunk on every step.
        const SValue camera = CallBuiltinNamed("view_get_camera", {SValue::Real(0)});
        CallBuiltinNamed("camera_set_view_pos", {camera, SValue::Real(160), SValue::Real(y)});
    }
    // Runs the assembly step until the end chunk is placed; answers the steps.
    int BuildAll(int limit = 400) {
        // Runs the builder script directly rather than through frames, so no other events happen
        // between steps. Just before the step that starts at genCount -1, the builder's y is the
        // top row of the start chunk; y/16, rounded, is kept for the passability search. The limit
        // ends a builder that never finishes, and callers assert fewer than 400 steps.
        ViewAt(1e6);
        int steps = 0;
        while (!(Real(m_builder, var::endReached) > 0.5) && steps < limit) {
            if (Real(m_builder, var::genCount) == -1) m_startRow = int(std::lround(m_builder->y / 16));
            RunScript(code::vnx_Script_scrBuilder, m_builder);
            ++steps;
        }
        return steps;
    }
    // Found by Enter; every helper that reads the builder needs it.
    CInstance* m_builder = nullptr;
    // Cell row of the start chunk's top, set by BuildAll and the boss test and read by the
    // whole-level search.
    int m_startRow = 0;
};

// ---- columns ------------------------------------------------------------------------------

TEST_F(Levels, ColumnsMirrorAboutTheRoomsMiddle) {
    // The cases trace buildx = 160 + 16t straight and 320 - 16t mirrored. t 1 gives 176 and 304, t
    // 21 gives 496 and -16, and t 10 lands on a border both ways, at 320 and 160. A depth meter
    // hosts the variables the script reads and writes.
    Boot();
    CInstance* self = Make(0, 0, object::objDepthMeter);
    struct Case {
        double t, straight, mirrored;
    } const cases[] = {{0, 160, 320}, {1, 176, 304}, {9, 304, 176}, {10, 320, 160},
                       {11, 336, 144}, {19, 464, 16}, {20, 480, 0},  {21, 496, -16}};
    for (const Case& c : cases) {
        SetVar(self, var::t, SValue::Real(c.t));
        SetVar(self, var::reverseBuild, SValue::Real(0));
        RunScript(code::vnx_Script_scrSetBuildx, self);
        EXPECT_EQ(Real(self, var::buildx), c.straight) << c.t;
        SetVar(self, var::reverseBuild, SValue::Real(1));
        RunScript(code::vnx_Script_scrSetBuildx, self);
        EXPECT_EQ(Real(self, var::buildx), c.mirrored) << c.t;
    }
}

// ---- chunk sets ------------------------------------------------------------------------------

// The final area's 41 chunks: rows of 9 or 19 cells, each chunk's row count,
// and a closing line break on the arena chunks only (an empty last row).
TEST(LevelChunks, TheFinalAreasSetsHoldTheirRowsAndOnlyTheArenasEndWithABreak) {
    // Row counts per chunk as Rows(const char*) gives them, so an arena's closing break adds no
    // row. brk says whether the text ends in a line break.
    struct FinalSet {
        const chunk::Set* set;
        std::vector<int> rows;
        bool brk;
    } const sets[] = {
        {&chunk::scrLevelPat6, {3, 3, 3, 3, 3, 3, 10, 10}, false}, {&chunk::scrStartPat6, {91, 91}, false},
        {&chunk::scrEndPat6, {16, 11, 9, 10}, false},             {&chunk::scrLeftPat6, {21, 19, 19, 19}, false},
        {&chunk::scrRightPat6, {14}, false},                      {&chunk::scrShopPat6, {1, 1}, false},
        {&chunk::scrBossPat2, {9, 5, 5, 5, 5, 3}, true},          {&chunk::scrBossPat3, {6, 8, 5, 8, 9, 13}, true},
        {&chunk::scrBossPat4, {9, 8, 8}, true},                   {&chunk::scrBossPat5, {2, 2, 2}, true},
        {&chunk::scrBossPatPit, {24, 21}, false},
    };
    // The per-set counts sum to 41: 8 + 2 + 4 + 4 + 1 + 2 + 6 + 6 + 3 + 3 + 2.
    int total = 0;
    for (const FinalSet& f : sets) {
        ASSERT_EQ(f.set->count, int(f.rows.size()));
        for (int n = 0; n < f.set->count; ++n) {
            SCOPED_TRACE(std::to_string(total) + ": chunk " + std::to_string(n));
            const std::string text = f.set->texts[n];
            // Every chunk text starts with a line break, which Rows skips without reading.
            ASSERT_EQ(text[0], '\n');
            EXPECT_EQ(text.back() == '\n', f.brk);
            std::vector<std::string> rows = Rows(text.c_str());
            EXPECT_EQ(int(rows.size()), f.rows[size_t(n)]);
            for (const std::string& row : rows) EXPECT_TRUE(row.size() == 9 || row.size() == 19) << row;
            ++total;
        }
    }
    EXPECT_EQ(total, 41);
}

// The final area's chunks cell for cell: each text is its rows joined by line
// breaks after a leading one, with the arenas' closing break. A wrong cell
// moves a platform, a box or the exit, which no row count would notice.
TEST(LevelChunks, TheFinalAreasChunksReadCellForCell) {
    // A row and the number of times it repeats back to back, which keeps long runs short here,
    // such as the start chunks' 50 empty shaft rows.
    struct Row {
        const char* cells;
        int times = 1;
    };
    struct FinalSet {
        const char* name;
        const chunk::Set* set;
        bool brk;
        std::vector<std::vector<Row>> chunks;
    } const sets[] = {
        {"scrLevelPat6", &chunk::scrLevelPat6, false, {
            {{".......BB"}, {".--....BB"}, {"........."}},
            {{"..c......"}, {".---....."}, {"........."}},
            {{"...c....."}, {"..---...."}, {"........."}},
            {{"........."}, {"...--...."}, {"........."}},
            {{"........."}, {".-......."}, {".......-."}},
            {{"........."}, {"-........"}, {"........."}},
            {
                {"........."}, {".--......"}, {"........1"}, {"........1"}, {"....c...1"}, {"B...--..1"},
                {"B.......1"}, {"........."}, {"..--....."}, {"........."}
            },
            {
                {"........."}, {".......Q."}, {".--...111"}, {"......111"}, {".......11"}, {"B........"},
                {"BB......."}, {"BB...--.."}, {"B........"}, {"........."}
            },
        }},
        {"scrStartPat6", &chunk::scrStartPat6, false, {
            {
                {".........1{........"}, {".........1111111111", 4}, {".........111......1"}, {".........1........."},
                {"........\\1....._..."}, {".........1........."}, {"...---...1........."}, {"..................."},
                {".........O..$......"}, {"111...1111111111111"}, {"111BBB1111}........"}, {"111BBB111", 8},
                {"111...111", 4}, {"11.....11"}, {"1.......1"}, {".........", 50}, {"1BB...BB1"}, {"1BB---BB1"},
                {"1...z...1"}, {"1.......1", 4}, {"1--...--1"}, {"1.......1"}, {"........."}, {"...---..."},
                {"........."}, {"........."}
            },
            {
                {".........1{........"}, {".........1.........", 7}, {".........1....v_..."}, {"...---...1........."},
                {"..................."}, {".........O........."}, {"111...11111111..9.."}, {"111BBB1111111111111"},
                {"111BBB1111}........"}, {"111BBB111", 7}, {"111...111", 4}, {"11.....11"}, {"1.......1"},
                {".........", 50}, {"1BB...BB1"}, {"1BB---BB1"}, {"1...z...1"}, {"1.......1", 4}, {"1--...--1"},
                {"1.......1"}, {"........."}, {"...---..."}, {"........."}, {"........."}
            },
        }},
        {"scrEndPat6", &chunk::scrEndPat6, false, {
            {
                {"........."}, {"33.....--"}, {"....-...."}, {".........", 3}, {"2.......1"}, {"11.....11"},
                {"111...111", 7}, {"111.=.111"}
            },
            {{"........."}, {"2.......1"}, {"223...311"}, {"111...111", 7}, {"111.=.111"}},
            {{"........."}, {"111....11"}, {"111...111", 6}, {"111.=.111"}},
            {{"........."}, {"111....11"}, {"111...111", 7}, {"111.=.111"}},
        }},
        {"scrLeftPat6", &chunk::scrLeftPat6, false, {
            {
                {"{........1........."}, {"1111111111........."}, {"1112221111...---..."}, {"2222222211.......-1"},
                {"22222_............b"}, {"22.......O........."}, {"1...v....111--....."}, {".......2111......--"},
                {"1.@...2111........."}, {"1111121111...BBBB--"}, {"1111111111......b.."}, {"1111111111........."},
                {"}........1......--."}, {".........1........."}, {".........1.--......"}, {".........1.......--"},
                {".........1........."}, {".........1........."}, {".........1....BBB--"}, {".........1........."},
                {".........1........."}
            },
            {
                {"{........1........."}, {"1111111111...---..."}, {"1122211111-........"}, {"22....1.11........-"},
                {"1.....1..1..-BBB..."}, {"...v.....1........."}, {"_.................."}, {"..@......O........."},
                {"11112...1111---.BBB"}, {"11111111111........"}, {"}........1......--."}, {".........1........."},
                {".........1.--......"}, {".........1.......--"}, {".........1........."}, {".........1........."},
                {".........1....BBB--"}, {".........1........."}, {".........1........."}
            },
            {
                {"{........1........."}, {"1111111111...---..."}, {"2222121111-........"}, {"..22222221........-"},
                {"J.......11..-BBB..."}, {".........1........."}, {"_...v.............."}, {"..@......O........."},
                {"221122211111---.BBB"}, {"11111111111........"}, {"}........1......--."}, {".........1........."},
                {".........1.--......"}, {".........1.......--"}, {".........1........."}, {".........1........."},
                {".........1....BBB--"}, {".........1........."}, {".........1........."}
            },
            {
                {"{........1........."}, {"1111111111...---..."}, {"1222221111-........"}, {"2222.22.11........-"},
                {"1........1..-BBB..."}, {"....v....1........."}, {"_..@..............."}, {"..1112...O........."},
                {"111111221111---.BBB"}, {"11111111111........"}, {"}........1......--."}, {".........1........."},
                {".........1.--......"}, {".........1.......--"}, {".........1........."}, {".........1........."},
                {".........1....BBB--"}, {".........1........."}, {".........1........."}
            },
        }},
        {"scrRightPat6", &chunk::scrRightPat6, false, {
            {
                {".........1{........"}, {".........1111111111"}, {".........1.........", 5}, {"..............v_..."},
                {"........11........."}, {".........1........."}, {".........1........."}, {"..................."},
                {"1111111111111111111"}, {".........1}........"}
            },
        }},
        {"scrShopPat6", &chunk::scrShopPat6, false, {
            {{".........1111111111"}},
            {{".........1111111111"}},
        }},
        {"scrBossPat2", &chunk::scrBossPat2, true, {
            {
                {"........."}, {"MM......1"}, {"1.......1"}, {"1.......1"}, {"1..---..1"}, {"1.......1"},
                {"1.......1"}, {"......MMM"}, {".--.....1"}
            },
            {{"........."}, {"--...MMMM"}, {".......11"}, {"........."}, {"...--...."}},
            {{"........1"}, {"......j.1"}, {"......MMM"}, {"--.....11"}, {"........1"}},
            {{"........."}, {"--......."}, {".......Q."}, {"......MMM"}, {"..--...11"}},
            {{"........."}, {"1....--.."}, {"1.j......"}, {"MMM....--"}, {"1........"}},
            {{"......j.."}, {".....---."}, {"........."}},
        }},
        {"scrBossPat3", &chunk::scrBossPat3, true, {
            {{"........."}, {"...`....1"}, {"1......T1"}, {"....`..11"}, {"..---...1"}, {"........."}},
            {
                {"........."}, {".--......"}, {".....--.."}, {"........."}, {"...`..T.1"}, {"B.....111"},
                {"BB......1"}, {"........."}
            },
            {{"........1"}, {"........1"}, {".T.....11"}, {"--..`..11"}, {"........1"}},
            {
                {"........."}, {"...`...--"}, {"........."}, {".T......1"}, {"--......."}, {"...`--..."},
                {"........."}, {".......11"}
            },
            {
                {"........."}, {".......--"}, {"........."}, {"........."}, {".....T..."}, {"1....--.."},
                {"1........"}, {"1...`...."}, {"1........"}
            },
            {
                {"........."}, {"--......."}, {"........."}, {"......T.."}, {".....---1"}, {"..`......"},
                {"1........"}, {"1........"}, {"........."}, {"..---..Q."}, {"......111"}, {"....`...."}, {"........."}
            },
        }},
        {"scrBossPat4", &chunk::scrBossPat4, true, {
            {
                {"........."}, {"...,..C.."}, {"C........"}, {"........."}, {"....C...."}, {"......,.."},
                {".C......."}, {".....C..."}, {"........."}
            },
            {
                {"........."}, {"......C.."}, {"..C......"}, {"....,...."}, {"........."}, {"...C....."},
                {"....,..C."}, {"........."}
            },
            {
                {"........."}, {"...,..C.."}, {"..C......"}, {".......C."}, {"........."}, {".....C..."},
                {".C......."}, {"...,....."}
            },
        }},
        {"scrBossPat5", &chunk::scrBossPat5, true, {
            {{"........."}, {"........."}},
            {{"........."}, {"........."}},
            {{"........."}, {"........."}},
        }},
        {"scrBossPatPit", &chunk::scrBossPatPit, false, {
            {{".........", 4}, {"1.....q.1"}, {"111111111", 7}, {"1111=1111"}, {"111111111", 11}},
            {{".........", 4}, {"1.....q.1"}, {"111111111", 7}, {"1111=1111"}, {"111111111", 8}},
        }},
    };
    // Rebuilds each expected text by putting a line break before every row, with repeats expanded,
    // then adding a closing break for the arenas only. Comparing whole strings catches any cell
    // out of place.
    for (const FinalSet& f : sets) {
        ASSERT_EQ(f.set->count, int(f.chunks.size()));
        for (size_t n = 0; n < f.chunks.size(); ++n) {
            std::string expected;
            for (const Row& r : f.chunks[n])
                for (int k = 0; k < r.times; ++k) expected += std::string("\n") + r.cells;
            if (f.brk) expected += "\n";
            EXPECT_EQ(std::string(f.set->texts[n]), expected) << f.name << " chunk " << n;
        }
    }
}

// Walks kSets chunk by chunk. The character check and the one-odd-row check run on every row of
// every chunk.
TEST(LevelChunks, EverySetHasItsCountWidthRowsAndCharacters) {
    for (const NamedSet& s : kSets) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.set->count, s.count);
        std::set<char> used;
        for (int n = 0; n < s.set->count; ++n) {
            const char* text = s.set->texts[n];
            ASSERT_EQ(text[0], '\n') << n;
            const std::vector<std::string> rows = Rows(text);
            EXPECT_GE(int(rows.size()), s.minRows) << n;
            EXPECT_LE(int(rows.size()), s.maxRows) << n;
            int odd = 0;
            for (const std::string& row : rows) {
                // A chunk may hold one row of another width. The stored odd rows are pinned by the
                // chunk-text test: a 21-cell shop row and a 10-cell cavern row.
                odd += int(row.size()) != s.width ? 1 : 0;
                for (char c : row) {
                    EXPECT_NE(std::string(s.characters).find(c), std::string::npos) << n << " '" << c << "'";
                    used.insert(c);
                }
            }
            EXPECT_LE(odd, 1) << n;
            const bool side = s.width == 19;
            // End sets are found by name. Their last three rows must be the funnel that leads onto
            // the exit '='.
            if (std::string(s.name).find("End") != std::string::npos) {
                ASSERT_GE(rows.size(), 3u);
                EXPECT_EQ(rows[rows.size() - 3], "111...111") << n;
                EXPECT_EQ(rows[rows.size() - 2], "111...111") << n;
                EXPECT_EQ(rows.back(), "111.=.111") << n;
            }
            // Side-room sets are the 19-wide ones. Each holds exactly one lock '_', one opening
            // 'O' at column 9 and one '}', and the lock's row lies above the opening's row.
            if (side) {
                const bool shop = std::string(s.name).find("Shop") != std::string::npos;
                std::string all(text);
                EXPECT_EQ(std::count(all.begin(), all.end(), '_'), 1) << n;
                EXPECT_EQ(std::count(all.begin(), all.end(), 'O'), 1) << n;
                EXPECT_EQ(std::count(all.begin(), all.end(), '}'), 1) << n;
                int oRow = -1;
                for (size_t r = 0; r < rows.size(); ++r)
                    if (rows[r].find('O') != std::string::npos) {
                        oRow = int(r);
                        EXPECT_EQ(rows[r].find('O'), 9u) << n;
                    }
                ASSERT_GE(oRow, 0) << n;
                // While the player is in the room the camera centres on the lock's
                // row; the view reaches 142 pixels below it (the camera's 284-pixel
                // screen). The floor under the opening, where the player lands and
                // the shop's counter stands, stays in view with a cell to spare.
                int lockRow = -1;
                for (size_t r = 0; r < rows.size(); ++r)
                    if (rows[r].find('_') != std::string::npos) lockRow = int(r);
                EXPECT_LT(lockRow, oRow) << n;
                // The span from the lock's row to two rows under the opening, plus one cell, must
                // fit in 142 pixels. In scrRightPat1 chunk 0 the lock is in row 3 and the opening
                // in row 7, so (7 + 2 - 3) * 16 + 16 = 112.
                EXPECT_LE((oRow + 2 - lockRow) * 16 + 16, 142) << n << ": lock row " << lockRow << ", opening row " << oRow;
                // A shop puts its counter '$' at column 12 of the opening row, and its sign '\\'
                // left of column 9 on a row above the opening. Every other side room carries
                // exactly one 'v' and one '@' instead.
                if (shop) {
                    EXPECT_EQ(rows[size_t(oRow)].find('$'), 12u) << n;
                    int sign = -1;
                    for (size_t r = 0; r < rows.size(); ++r)
                        if (rows[r].find('\\') != std::string::npos) {
                            sign = int(r);
                            EXPECT_LT(rows[r].find('\\'), 9u) << n;
                        }
                    EXPECT_GE(sign, 0);
                    EXPECT_LT(sign, oRow) << n;
                } else {
                    EXPECT_EQ(std::count(all.begin(), all.end(), 'v'), 1) << n;
                    EXPECT_EQ(std::count(all.begin(), all.end(), '@'), 1) << n;
                }
                // The top row opens on the '{' mark at column 10; one chunk is excepted by name.
                if (!(std::string(s.name) == "scrRightPat1" && n == 1)) {
                    EXPECT_EQ(rows[0].find('{'), 10u) << n;
                }
            }
        }
        // Every character the set names appears somewhere in it.
        for (char c : std::string(s.characters)) EXPECT_TRUE(used.count(c)) << "'" << c << "'";
    }
}

TEST(LevelChunks, TheTellingChunksAreStoredAsTheyStand) {
    struct Case {
        const chunk::Set* set;
        int index;
        std::string text;
    } const cases[] = {
        {&chunk::scrLevelPat1, 0, "\n........1\n.........\n.%.......\n1BB.....e\n.........\n.........\n.........\n.........\n"},
        {&chunk::scrLevelPat1, 15, "\n^........\n1A......b\n1A.....%.\n1......11\n.......11\n......e11\n.--....11\nb......11\n........."},
        {&chunk::scrStartPat1, 0, "\n....d....\n333---333\n3.......3\n.........\n.........\n.........\n.........\n"},
        {&chunk::scrEndPat1, 2, "\n.^.......\n111...^11\n111...111\n111...111\n111...111\n111...111\n111...111\n111...111\n111.=.111"},
        {&chunk::scrRightPat1, 0,
         "\n.........1{........\n..--.....1111111111\n.........1111.v..11\n.........11...._..1\n--...B-..1.........\n"
         ".........11........\n.........11......@.\n...%.....O.....^111\n..---..111111111111\n.........1}........\n"
         ".........1.........\n--.......1........."},
        {&chunk::scrShopPat1, 0,
         "\n.........1{........\n.......BB1111111111\n.........11111..111\nBB.......11...._..1\n........\\1.........\n"
         ".........1J........\n...................\n.........O..$.....^\n.......111111111111\n......1111}........\n"
         "%.......11.........\n---......1.........\n.........1.........\n....---..1........."},
        {&chunk::scrLevelPat2, 0,
         "\n.........\n.......d.\n.......B.\nJ.....MMM\n.....J111\n......111\n%.e.....1\nMMM.....1\n11......1\nY.......1\n"
         ".......J1\n..P.....1\n..B..e..1\n.....1111\n....J1111\n.......11\n.......11\n.......11\n.%.......\nMM.......\n"
         "11......b\n.........\n"},
        {&chunk::scrLevelPat3, 0,
         "\n.........\n.........\n.C.......\n.........\n........A\n.......A1\nA...d.A11\n1A....111\n11....111\n11.....11\n"
         "11.......\n11.......\n1....C...\n1........\n........."},
        {&chunk::scrStartPatLimboHard, 0, "\n.........\n.........\n...111.a.\n.C.111...\n.......C.\n....a....\n.........\n"},
        {&chunk::scrAquiferFiller, 2,
         "\n.........\n.........\n........A\n........A\n.........\n......BB.\nA........\n.........\n.........\n.BB......\n"
         ".BB.....A\n........A\n........A\n.........\nA........\n........."},
    };
    // Each case's text is compared as a whole string, so these cases also pin which chunks end in
    // a line break and which do not.
    for (const Case& c : cases) EXPECT_EQ(std::string(c.set->texts[c.index]), c.text) << c.index;
    // The stored odd rows.
    EXPECT_EQ(Rows(chunk::scrShopPat1.texts[1])[14], ".........111}........");
    EXPECT_EQ(Rows(chunk::scrLevelPat4.texts[0])[8], "...1111111");
    // The long funnels of limbo, the empty hard-limbo shaft and the splash.
    for (const chunk::Set* end : {&chunk::scrEndPat3, &chunk::scrEndPatLimboHard}) {
        const std::vector<std::string> rows = Rows(end->texts[0]);
        EXPECT_EQ(rows[0], "AA......A");
        EXPECT_EQ(rows[1], "11A....A1");
        EXPECT_EQ(rows[2], "111...A11");
    }
    EXPECT_EQ(Rows(chunk::scrLevelPatLimboHard.texts[0]), std::vector<std::string>(12, "........."));
    EXPECT_EQ(Rows(chunk::scrLevelPatLimboHard.texts[1]), std::vector<std::string>(11, "........."));
    // The splash start has 65 rows: row 2 opens with '~', 8 of rows 3 to 52 carry a grave accent,
    // and rows 53 onward are the 12-row tail. Rows drops the empty row its closing break would
    // add.
    const std::vector<std::string> splash = Rows(chunk::scrStartPat4Splash.texts[0]);
    EXPECT_EQ(splash[2], "~........");
    int graves = 0;
    for (int r = 3; r < 53; ++r) graves += splash[size_t(r)].find('`') != std::string::npos ? 1 : 0;
    EXPECT_EQ(graves, 8);
    const std::vector<std::string> tail = {"1........", "1........", ".......T.", "......111", "...111111", "...111111",
                                           ".......11", ".........", ".........", "...`.....", ".........", "........."};
    EXPECT_EQ(std::vector<std::string>(splash.begin() + 53, splash.end()), tail);
    EXPECT_EQ(std::string(chunk::scrStartPat4Splash.texts[0]).back(), '\n');
}

// Each chunk must let a path from any of row 0's first nine cells reach its last row, under the
// climb rule of WallGrid::Reaches.
TEST(LevelChunks, EveryChunkIsPassableTopToBottomWithEveryTwoAWall) {
    for (const NamedSet& s : kSets)
        for (int n = 0; n < s.set->count; ++n) {
            const WallGrid g = ChunkWalls(s.set->texts[n]);
            EXPECT_TRUE(g.Reaches(0, 0, 8, g.rows - 1)) << s.name << " " << n;
        }
}

// ---- set-up -------------------------------------------------------------------------------

TEST_F(Levels, SetUpTakesTheAreasNumbersAndExtras) {
    // Each case enters its level with seed 3 and reads what the builder's creation left behind:
    // the extra column, the length, the starting genCount, the range rightRoomAmt is drawn in, and
    // the area's set-up objects. Hard 2-3 gets one spike controller, 3-2 and 3-3 one water line at
    // x 160, and 4-1 one water bottom at y 640 with a genCount of -34.
    Boot();
    struct Case {
        double area, level;
        bool hard;
        double extraColumn, levelLength, genCount;
        double roomsLow, roomsHigh;  // rightRoomAmt drawn within
        int spikes, waterLines, waterBottoms;
    } const cases[] = {
        {1, 1, false, 2, 16, -10, 2, 2, 0, 0, 0}, {1, 3, false, 4, 18, -10, 2, 3, 0, 0, 0},
        {2, 1, false, 3, 14, -10, 2, 2, 0, 0, 0}, {2, 3, true, 3, 16, -10, 3, 3, 1, 0, 0},
        {3, 1, false, 4, 6, -10, 2, 2, 0, 0, 0},  {3, 2, true, 4, 6, -1, 2, 2, 0, 1, 0},
        {3, 3, false, 4, 8, -1, 2, 2, 0, 1, 0},   {4, 1, false, 7, 17, -34, 3, 3, 0, 0, 1},
        {4, 1, true, 7, 17, -34, 1, 1, 0, 0, 1},  {4, 2, false, 7, 18, -10, 3, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.area)) + "-" + std::to_string(int(c.level)) + (c.hard ? " hard" : ""));
        Enter(c.area, c.level, c.hard, 3);
        EXPECT_EQ(Real(m_builder, var::extraColumn), c.extraColumn);
        EXPECT_EQ(Real(m_builder, var::levelLength), c.levelLength);
        EXPECT_EQ(Real(m_builder, var::genCount), c.genCount);
        EXPECT_GE(Real(m_builder, var::rightRoomAmt), c.roomsLow);
        EXPECT_LE(Real(m_builder, var::rightRoomAmt), c.roomsHigh);
        EXPECT_EQ(Real(m_builder, var::leftRoomAmt), 0);
        EXPECT_EQ(Real(m_builder, var::levelPixelLength), 99999);
        EXPECT_EQ(Real(m_builder, var::prvstr), -1);
        EXPECT_EQ(Real(m_builder, var::setPillar), 1);
        EXPECT_EQ(TextOf(Global(var::newline)), "\n");
        EXPECT_EQ(int(All(object::hardSpikeController).size()), c.spikes);
        EXPECT_EQ(int(All(object::WaterLine).size()), c.waterLines);
        EXPECT_EQ(int(All(object::WaterLineBottom).size()), c.waterBottoms);
        if (c.waterLines) {
            EXPECT_EQ(All(object::WaterLine)[0]->x, 160);
        }
        if (c.waterBottoms) {
            EXPECT_EQ(All(object::WaterLineBottom)[0]->y, 640);
        }
        // Every set's last-index element is its count minus one.
        for (int32_t array : {var::partMain, var::partStart, var::partEnd, var::partRight, var::partShopR}) {
            // Index 100 of each part array holds the set's last index. For a set of 41 chunks it
            // holds 40: element 40 is a string and element 41 is not.
            const double last = Real(m_builder, array, 100);
            EXPECT_EQ(Var(m_builder, array, int32_t(last)).Kind(), uint32_t(VALUE_STRING)) << array;
            EXPECT_NE(Var(m_builder, array, int32_t(last) + 1).Kind(), uint32_t(VALUE_STRING)) << array;
        }
    }
    // The first level of a fresh game waits longer, once.
    SetGlobal(var::level, 1);
    SetGlobal(var::area, 1);
    SetGlobal(var::firstBoot, 0);
    RunScript(code::vnx_Script_scrBuilderCreation, m_builder);
    EXPECT_EQ(Real(m_builder, var::genCount), -30);
    EXPECT_EQ(Global(var::firstBoot).ToReal(), 2);
    RunScript(code::vnx_Script_scrBuilderCreation, m_builder);
    EXPECT_EQ(Real(m_builder, var::genCount), -10);
    // The cavern's first level has no shop but in play style 4.
    EXPECT_EQ(Real(m_builder, var::shopMade), 1);
    SetGlobal(var::playStyle, 4);
    RunScript(code::vnx_Script_scrBuilderCreation, m_builder);
    EXPECT_EQ(Real(m_builder, var::shopMade), 0);
    // An empty error text shows that none of these script runs raised an error.
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(Levels, SideRoomsArePlannedApartAndAFailedPlanNeverComes) {
    // Creation is rerun for each seed without re-entering the room, with area, level and member
    // flag changed by global; Enter only supplies the builder.
    Boot();
    Enter(1, 2, false, 1);
    struct Case {
        double area, level;
        bool member;
    } const cases[] = {{1, 2, false}, {2, 3, false}, {4, 2, false}, {1, 2, true}, {3, 1, false}};
    for (const Case& c : cases) {
        SetGlobal(var::area, c.area);
        SetGlobal(var::level, c.level);
        SetGlobal(var::pugMember, c.member ? 1 : 0);
        int failed = 0;
        // For 60 seeds, each planned room's chunk index is read from rightRoom[1..rooms], where
        // 9999 marks a room that found no place. Placed rooms lie between 3 and the last counted
        // chunk, levelLength - 1, at least 3 apart; a member's first room is at 0. sideRoomLog
        // starts at -1 for each room.
        for (int seed = 0; seed < 60; ++seed) {
            Reseed(seed);
            RunScript(code::vnx_Script_scrBuilderCreation, m_builder);
            const int rooms = int(Real(m_builder, var::rightRoomAmt));
            const double last = Real(m_builder, var::levelLength) - 1;
            std::vector<double> plan;
            for (int n = 1; n <= rooms; ++n) {
                plan.push_back(Real(m_builder, var::rightRoom, n));
                EXPECT_EQ(Real(m_builder, var::sideRoomLog, n), -1);
            }
            for (size_t a = 0; a < plan.size(); ++a) {
                if (plan[a] == 9999) {
                    ++failed;
                    continue;
                }
                if (a == 0 && c.member) EXPECT_EQ(plan[a], 0);
                else {
                    EXPECT_GE(plan[a], 3);
                    EXPECT_LE(plan[a], last);
                }
                for (size_t b = 0; b < a; ++b) EXPECT_GE(std::fabs(plan[a] - plan[b]), 3) << c.area << " " << seed;
            }
        }
        // Three counts (3 to 5) hold only one room 3 apart from every other.
        if (c.area == 3) EXPECT_EQ(failed, 60);
        else EXPECT_EQ(failed, 0);
    }
    // A plan at 9999 never comes: the level is built to its end without it.
    SetGlobal(var::area, 3);
    SetGlobal(var::level, 1);
    SetGlobal(var::pugMember, 0);
    // Seed 4 plans room 2 at 9999. Building then ends with only room 1 made, and room 2's log
    // still at -1.
    Reseed(4);
    RunScript(code::vnx_Script_scrBuilderCreation, m_builder);
    ASSERT_EQ(Real(m_builder, var::rightRoom, 2), 9999);
    BuildAll();
    EXPECT_EQ(Real(m_builder, var::rightRoomMade), 1);
    EXPECT_EQ(Real(m_builder, var::sideRoomLog, 2), -1);
}

// ---- assembly ------------------------------------------------------------------------------

TEST_F(Levels, TheShaftIsLaidAChunkAFrameAheadOfTheView) {
    Boot();
    Enter(1, 2, false, 11);
    // With the cameras gone, only ViewAt moves the view.
    CamerasLeave();
    // Walls laid since a mark (the newest wall id then): enclosed walls turn
    // into tiles at their second End Step, so a plain count would shrink.
    auto mark = [] {
        int32_t newest = 0;
        for (CInstance* w : All(object::objWall_n)) newest = std::max(newest, w->id);
        return newest;
    };
    auto laidSince = [](int32_t m) {
        size_t n = 0;
        for (CInstance* w : All(object::objWall_n)) n += w->id > m ? 1 : 0;
        return n;
    };
    const int32_t start = mark();
    // 128 pixels or more below the view's bottom: nothing.
    ViewAt(704 - 284 - 128);
    Frames(3);
    EXPECT_EQ(laidSince(start), 0u);
    EXPECT_EQ(Real(m_builder, var::genCount), -10);
    // Nine lead-in rows, one a frame, each with its two pillars.
    ViewAt(1e6);
    // From -10 the builder lays one lead-in row a frame, 16 pixels lower each time, reaching
    // genCount -1 after nine frames; each row adds exactly two walls.
    for (int n = 1; n <= 9; ++n) {
        const int32_t before = mark();
        Frames(1);
        EXPECT_EQ(Real(m_builder, var::genCount), -10 + n);
        EXPECT_EQ(m_builder->y, 704 + 16 * n);
        EXPECT_EQ(laidSince(before), 2u);
    }
    // The start chunk: no gap rows, no spawner yet.
    Frames(1);
    EXPECT_EQ(Real(m_builder, var::genCount), 0);
    EXPECT_TRUE(All(object::Spawner).empty());
    // The spawner comes one frame after the start chunk, at x -116 and at the y the builder had
    // after laying that chunk.
    const double y = m_builder->y;
    Frames(1);
    ASSERT_EQ(All(object::Spawner).size(), 1u);
    EXPECT_EQ(All(object::Spawner)[0]->x, -116);
    EXPECT_EQ(All(object::Spawner)[0]->y, y);
    // Counted chunks to the end, then nothing more.
    int frames = 0;
    while (Real(m_builder, var::endReached) < 0.5 && frames < 100) Frames(1), ++frames;
    EXPECT_EQ(Real(m_builder, var::genCount), Real(m_builder, var::levelLength) + 1);
    EXPECT_EQ(frames, int(Real(m_builder, var::levelLength)) + 1);  // the rest of the 18 counted chunks and the end
    EXPECT_EQ(All(object::objLineToResult).size(), 1u);
    // Once the end is reached, five more frames add no walls and no spawner.
    const int32_t end = mark();
    Frames(5);
    EXPECT_EQ(laidSince(end), 0u);
    EXPECT_EQ(All(object::Spawner).size(), 1u);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(Levels, TheAquiferAlternatesMainAndFillerChunks) {
    // Each step after the lead-in is classified, skipping the end step and any step that makes a
    // side room: 'm' when genCount advanced, 'f' when it stayed, a filler. The string must repeat
    // "mf", or "mff" in hard mode, starting from its first counted chunk.
    Boot();
    for (bool hard : {false, true}) {
        Enter(3, 2, hard, 21);
        ViewAt(1e6);
        std::string kinds;
        while (Real(m_builder, var::endReached) < 0.5 && kinds.size() < 100) {
            const double before = Real(m_builder, var::genCount);
            const double made = Real(m_builder, var::rightRoomMade);
            RunScript(code::vnx_Script_scrBuilder, m_builder);
            if (before < 0 || Real(m_builder, var::endReached) > 0.5 || Real(m_builder, var::rightRoomMade) != made) continue;
            kinds += Real(m_builder, var::genCount) == before ? 'f' : 'm';
        }
        const std::string unit = hard ? "mff" : "mf";
        std::string expected;
        while (expected.size() < kinds.size()) expected += unit;
        EXPECT_EQ(kinds, expected.substr(0, kinds.size())) << hard;
    }
}

TEST_F(Levels, ShopsFollowTheStyleAndTheMemberUpgrade) {
    Boot();
    // Enters 2-1 with the given style and member flag and runs the builder to its end, noting
    // rightRoomMade each time shopMade rises. Shops are never mirrored. For a member, the step
    // taken with genCount 0, the first counted chunk, must itself make a shop.
    auto shopsAt = [&](double style, bool member, double seed) {
        SetGlobal(var::playStyle, style);
        SetGlobal(var::pugMember, member ? 1 : 0);
        Enter(2, 1, false, seed);
        ViewAt(1e6);
        std::vector<int> shops;  // rightRoomMade when each shop came
        int firstCounted = -1;
        while (Real(m_builder, var::endReached) < 0.5) {
            const double shopsBefore = Real(m_builder, var::shopMade);
            const double count = Real(m_builder, var::genCount);
            RunScript(code::vnx_Script_scrBuilder, m_builder);
            if (count == 0 && firstCounted < 0) firstCounted = Real(m_builder, var::shopMade) > shopsBefore ? 1 : 0;
            if (Real(m_builder, var::shopMade) > shopsBefore) {
                shops.push_back(int(Real(m_builder, var::rightRoomMade)));
                EXPECT_EQ(Real(m_builder, var::reverseBuild), 0);
            }
        }
        if (member) {
            EXPECT_EQ(firstCounted, 1);
        }
        return shops;
    };
    // Style 4 gives a shop only with the level's last side room, when rightRoomMade equals
    // rightRoomAmt. A member in style 0 gets exactly one shop per level.
    for (int seed = 0; seed < 8; ++seed) {
        // Style 4: only the level's last side room, and at most one.
        const std::vector<int> style4 = shopsAt(4, false, seed);
        EXPECT_LE(style4.size(), 1u);
        for (int made : style4) EXPECT_EQ(made, int(Real(m_builder, var::rightRoomAmt)));
        EXPECT_EQ(shopsAt(0, true, seed).size(), 1u);
    }
    // These counts come from the last level built, the member level with seed 7, so there is one
    // shop and one sign.
    EXPECT_EQ(All(object::Shop).size(), 1u);
    EXPECT_EQ(All(object::shopSign).size(), 1u);
}

TEST_F(Levels, TheDepthCapForcesTheEndChunk) {
    Boot();
    // After 12 steps the level is still short of its length. A pixel length of 100 then makes the
    // very next step place the end and its exit line.
    Enter(1, 2, false, 2);
    ViewAt(1e6);
    for (int n = 0; n < 12; ++n) RunScript(code::vnx_Script_scrBuilder, m_builder);
    ASSERT_LT(Real(m_builder, var::genCount), Real(m_builder, var::levelLength));
    SetVar(m_builder, var::levelPixelLength, SValue::Real(100));
    RunScript(code::vnx_Script_scrBuilder, m_builder);
    EXPECT_EQ(Real(m_builder, var::endReached), 1);
    EXPECT_EQ(All(object::objLineToResult).size(), 1u);
}

TEST_F(Levels, AnAreaWithoutChunkSetsEndsWithoutPlacingChunks) {
    Boot();
    // Area 6 has no sets to draw from. The builder still ends within the step limit, raises no
    // error and places no exit line.
    Enter(6, 1, false, 6);
    ASSERT_LT(BuildAll(), 400);
    EXPECT_TRUE(All(object::objLineToResult).empty());
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(Levels, AMainSetOfOneChunkIsTakenAgainRatherThanRedrawnForever) {
    Boot();
    // Index 100 set to 0 leaves a single main chunk, and there are no side rooms. The builder
    // still reaches levelLength + 1, and prvstr ends at 0.
    Enter(2, 1, false, 6);
    SetVar(m_builder, var::partMain, SValue::Real(0), 100);
    SetVar(m_builder, var::rightRoomAmt, SValue::Real(0));
    ASSERT_LT(BuildAll(), 400);
    EXPECT_EQ(Real(m_builder, var::genCount), Real(m_builder, var::levelLength) + 1);
    EXPECT_EQ(Real(m_builder, var::prvstr), 0);
}

// ---- the chunk placer and the legends --------------------------------------------------------

class Placer : public Levels {
protected:
    // Places one text as a start chunk in the given area (0: no area legend).
    void Place(const std::string& text, double area) {
        // Installs the text as the only start chunk, with index 100 set to 0, and sets genCount to
        // -1 so that one builder step places it from the builder's current y. reverseBuild is read
        // after that step, so X follows whatever mirroring the builder chose. endReached goes back
        // to 1 so the frames in between add nothing.
        SetGlobal(var::area, area);
        SetVar(m_builder, var::partStart, SValue::String(text.c_str()), 0);
        SetVar(m_builder, var::partStart, SValue::Real(0), 100);
        SetVar(m_builder, var::genCount, SValue::Real(-1));
        SetVar(m_builder, var::endReached, SValue::Real(0));
        m_y = m_builder->y;
        RunScript(code::vnx_Script_scrBuilder, m_builder);
        m_mirrored = Real(m_builder, var::reverseBuild) > 0.5;
        SetVar(m_builder, var::endReached, SValue::Real(1));  // frames between placements build nothing
    }
    // Enters 1-2 with seed 8, stops the builder and destroys the walls and boxes already laid, so
    // counts cover only what Place makes. One frame passes, then the view is moved down again.
    void Ready() {
        Boot();
        Enter(1, 2, false, 8);
        CamerasLeave();
        ViewAt(1e6);
        SetVar(m_builder, var::endReached, SValue::Real(1));
        for (int32_t o : {object::objWall_n, object::objBox_n})
            for (CInstance* p : All(o)) CallBuiltinNamed("instance_destroy", {}, p, p);
        Frames(1);
        ViewAt(1e6);
    }
    // Turns a cell column into x: 160 + 16c straight and 320 - 16c mirrored. Column 5 is 240
    // either way; columns 0 and 10 trade the two borders.
    double X(int column) const { return m_mirrored ? 320 - 16 * column : 160 + 16 * column; }
    double m_y = 0;
    bool m_mirrored = false;
};

TEST_F(Placer, CommonCellsAndRowEnds) {
    Ready();
    // A shaft row: its two pillars, left and right marked, and one row down.
    Place("\n.........\n", 0);
    std::vector<CInstance*> walls = All(object::objWall_n);
    ASSERT_EQ(walls.size(), 2u);
    std::map<double, double> pillars;
    for (CInstance* w : walls) {
        pillars[w->x] = Real(w, var::isPillar);
        EXPECT_EQ(w->y, m_y);
    }
    // Mirroring swaps which column lands on which border, but the pillar at x 160 is marked -1 and
    // the one at 320 is marked 1 either way.
    EXPECT_EQ(pillars, (std::map<double, double>{{160, -1}, {320, 1}}));
    EXPECT_EQ(m_builder->y, m_y + 16);
    for (CInstance* w : walls) CallBuiltinNamed("instance_destroy", {}, w, w);
    Frames(1);

    // Walls, a box, a bar wall, a platform; the unfinished last row gets no pillars.
    Place("\n1B|-xyz\n2", 0);
    walls = All(object::objWall_n);
    CInstance* one = nullptr;
    CInstance* bar = nullptr;
    for (CInstance* w : walls) {
        if (w->x == X(1) && w->y == m_y) one = w;
        if (w->x == X(3) && w->y == m_y) bar = w;
    }
    ASSERT_NE(one, nullptr);
    ASSERT_NE(bar, nullptr);
    // The '1' wall carries deactivate 1 and the bar wall '|' does not. The box is already
    // deactivated when it is placed, at column 2.
    EXPECT_EQ(Real(one, var::deactivate), 1);
    EXPECT_NE(Real(bar, var::deactivate), 1);
    ASSERT_EQ(All(object::objBox_n).size(), 1u);
    EXPECT_TRUE(All(object::objBox_n)[0]->flags & INSTANCE_DEACTIVATED);
    EXPECT_EQ(All(object::objBox_n)[0]->x, X(2));
    EXPECT_EQ(All(object::objThinPlatform).size(), 1u);
    // Row one ends at column 8: its pillars at columns 8 and 0; row two is a "2".
    int rowOnePillars = 0;
    for (CInstance* w : walls) rowOnePillars += (w->y == m_y && (w->x == X(8) || w->x == X(0))) ? 1 : 0;
    EXPECT_EQ(rowOnePillars, 2);
    EXPECT_LE(walls.size(), 5u);
    // Only the finished first row moved the builder down 16.
    EXPECT_EQ(m_builder->y, m_y + 16);
}

TEST_F(Placer, SideRoomRowsOuterWallsAndTheExit) {
    Ready();
    // Two 19-cell rows, with the outer-wall marks '{' and '}' at column 10.
    Place("\n.........1{........\n.........1}........\n", 0);
    std::vector<CInstance*> walls = All(object::objWall_n);
    std::vector<CInstance*> outer;
    for (CInstance* w : walls)
        if (Real(w, var::checked) == 1) outer.push_back(w);
    // Outer walls are flagged checked 1 and sit at 336, or at -16 when mirrored. They take frame
    // 15, with an 11x3 mask pointing up on the '{' row and down on the '}' row.
    ASSERT_EQ(outer.size(), 2u);
    for (CInstance* w : outer) {
        EXPECT_EQ(w->x, m_mirrored ? -16 : 336);
        EXPECT_EQ(Real(w, var::i), 15);
        EXPECT_EQ(w->imageIndex, 15);
        EXPECT_EQ(w->maskIndex, w->y == m_y ? sprite::mask11x3up : sprite::mask11x3down);
    }
    // 19-cell rows end in pillars at columns 20 and 0.
    int ends = 0;
    for (CInstance* w : walls) ends += (w->x == X(20) || w->x == X(0)) ? 1 : 0;
    // Two rows, each with two end pillars.
    EXPECT_EQ(ends, 4);

    // The exit '=' at column 5 puts the line at 240 whether or not the chunk is mirrored, with a
    // goal time field 32 pixels below it and one room end setter.
    Place("\n....=....", 0);
    ASSERT_EQ(All(object::objLineToResult).size(), 1u);
    CInstance* line = All(object::objLineToResult)[0];
    EXPECT_EQ(line->x, 240);
    EXPECT_EQ(line->y, m_y);
    ASSERT_EQ(All(object::goalTimeField).size(), 1u);
    EXPECT_EQ(All(object::goalTimeField)[0]->y, m_y + 32);
    EXPECT_EQ(All(object::roomEndSetter).size(), 1u);

    // Seven non-empty cells make seven objects, one of each kind listed.
    Place("\n._v$\\O+N", 0);
    for (int32_t o : {object::sideCamLocker, object::voidAmbience, object::Shop, object::shopSign, object::parentTimeField,
                      object::GunModule, object::npcTest})
        EXPECT_EQ(All(o).size(), 1u) << o;
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(Placer, GemAndGunTakeTurns) {
    Ready();
    struct Case {
        double style, hp;
    } const cases[] = {{0, 4}, {1, 4}, {0, 1}};
    // chunkOrCrate is reset to 0 before each run of 60 '@' cells, so every case starts on the same
    // turn. With 4 hp in style 0, half the cells, 30, become gems. Style 1 gives none. At 1 hp
    // most gem turns become guns, leaving fewer than 18 of the 30 as gems.
    for (const Case& c : cases) {
        SetGlobal(var::playStyle, c.style);
        SetGlobal(var::playerHp, c.hp);
        SetVar(m_builder, var::chunkOrCrate, SValue::Real(0));
        const size_t gems = All(object::gemChunk).size(), guns = All(object::GunModule).size();
        Place("\n" + std::string(60, '@'), 0);
        const size_t newGems = All(object::gemChunk).size() - gems, newGuns = All(object::GunModule).size() - guns;
        EXPECT_EQ(newGems + newGuns, 60u);
        if (c.style == 1) EXPECT_EQ(newGems, 0u);
        else if (c.hp > 2) EXPECT_EQ(newGems, 30u);
        else EXPECT_LT(newGems, 18u);  // 5 of 6 gem turns become guns
    }
}

TEST_F(Placer, AreaLettersAndTheirChances) {
    Ready();
    struct Case {
        double area, level;
        bool hard;
        char cell;
        int32_t object;
        double chance;  // per cell
        int perCell;    // instances per success
    } const cases[] = {
        {1, 1, false, 'b', object::enmBat, 1.0 / 3, 1},        {1, 2, false, 'b', object::enmBat, 1.0 / 2, 1},
        {1, 3, false, 'd', object::enmFrog, 3.0 / 5, 1},        {1, 1, true, 'e', object::enmSnail, 13.0 / 15, 1},
        {1, 3, true, 't', object::enmGroundTurtle, 23.0 / 25, 1}, {1, 1, true, 'c', object::enmCrawler, 0, 1},
        {1, 2, false, 'I', object::Torch, 1, 1},                {1, 2, false, '^', object::Scattered16, 4.0 / 5, 1},
        {2, 1, false, 'd', object::enmJumpySkull, 1.0 / 2, 2},  {2, 1, false, 'A', object::objSpike_n, 1, 1},
        {2, 2, false, 'e', object::enmSkeleton, 2.0 / 5, 1},    {2, 3, true, 'Y', object::Cobweb, 2.0 / 3, 1},
        {2, 2, false, 'I', object::Torch, 0, 1},                {4, 1, false, 'C', object::limboDebris, 1, 1},
        {4, 1, true, 'd', object::gasSpin, 0, 1},               {4, 2, false, 'd', object::gasSpin, 1.0 / 2, 1},
        {4, 2, false, '^', object::objSpike_n, 1.0 / 2, 1},    {4, 2, false, '%', object::enmCrawler, 1.0 / 2, 1},
    };
    // 400 cells per case keep the counted share within 0.08 of the chance, the expected fraction
    // of cells that make the object. Objects made in pairs are halved before comparing, and their
    // raw count must be even.
    constexpr int kCells = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.area)) + " " + c.cell + (c.hard ? " hard" : ""));
        SetGlobal(var::level, c.level);
        SetGlobal(var::hardMode, c.hard ? 1 : -1);
        const size_t before = All(c.object).size();
        Place("\n" + std::string(kCells, c.cell), c.area);
        const double made = double(All(c.object).size() - before) / c.perCell;
        EXPECT_NEAR(made / kCells, c.chance, 0.08);
        if (c.perCell == 2) {
            EXPECT_EQ((All(c.object).size() - before) % 2, 0u);
        }
    }
    // A hard catacomb "%" always makes an enemy.
    SetGlobal(var::hardMode, 1);
    SetGlobal(var::level, 3);
    const size_t skulls = All(object::enmJumpySkull).size();
    Place("\n%%%%%%%%%%", 2);
    EXPECT_EQ(All(object::enmJumpySkull).size() - skulls, 10u);
    // A limbo grave accent: four bubbles round the cell.
    const size_t bubbles = All(object::airBubbleMicro).size();
    Place("\n....`", 4);
    const std::vector<CInstance*> made = All(object::airBubbleMicro);
    ASSERT_EQ(made.size() - bubbles, 4u);
    for (size_t n = bubbles; n < made.size(); ++n) {
        // The bubbles lie round column 5, within two cells sideways and one cell up or down.
        EXPECT_LE(std::fabs(made[n]->x - X(5)), 32);
        EXPECT_LE(std::fabs(made[n]->y - m_y), 16);
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(Placer, AquiferAndFinalAreaLettersPlaceTheirObjects) {
    Ready();
    struct Case {
        double area;
        bool hard;
        char cell;
        int32_t object;
        int count;  // per cell
    } const cases[] = {
        {3, false, 'A', object::coralSpike, 1},     {3, false, 'S', object::GateSwitch, 1}, {3, false, 'T', object::Clam, 1},
        {3, true, 'T', object::Clam, 0},            {3, false, '>', object::enmShooter, 1}, {3, false, '`', object::airBubbleMicro, 4},
        {3, false, 'C', object::limboDebris, 0},    {3, false, 'G', object::Gate, 0},       {5, false, 'A', object::coralSpike, 1},
        {5, false, 'C', object::limboDebris, 1},    {5, false, 'M', object::spikeTrap, 1},  {5, false, 'T', object::airTank, 1},
        {5, false, 'T', object::Clam, 0},           {5, false, ',', object::limboShard, 4}, {5, false, '`', object::airBubbleMicro, 4},
        {5, false, '9', object::TomatoObtainable, 1}, {5, false, 'Z', object::catacombThings, 1}, {5, false, 'q', object::Cat, 1},
        {5, false, 'c', object::limboDebris, 0},
    };
    // One cell at column 5 per case; the cases with count 0 check that the letter makes nothing in
    // that area or mode. Start positions must be exactly the cell, except for objects made four
    // per cell, which spread within 32 by 16 pixels.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.area)) + " " + c.cell + (c.hard ? " hard" : ""));
        SetGlobal(var::hardMode, c.hard ? 1 : -1);
        const size_t before = All(c.object).size();
        Place(std::string("\n....") + c.cell, c.area);
        const std::vector<CInstance*> made = All(c.object);
        ASSERT_EQ(int(made.size() - before), c.count);
        for (size_t n = before; n < made.size(); ++n) {
            // Where it was made: some pickups move themselves in their Create.
            EXPECT_LE(std::fabs(made[n]->xstart - X(5)), c.count == 4 ? 32 : 0);
            EXPECT_LE(std::fabs(made[n]->ystart - m_y), c.count == 4 ? 16 : 0);
        }
    }
    // The water line goes to the shaft's left border whatever the column.
    const size_t lines = All(object::WaterLine).size();
    Place("\n.......~", 3);
    ASSERT_EQ(All(object::WaterLine).size(), lines + 1);
    EXPECT_EQ(All(object::WaterLine).back()->x, 160);
    EXPECT_EQ(All(object::WaterLine).back()->y, m_y);
    // "J": a torch half the time.
    const size_t torches = All(object::Torch).size();
    Place("\n" + std::string(200, 'J'), 5);
    // 200 cells, with a 0.12 tolerance, for a one-in-two chance.
    EXPECT_NEAR(double(All(object::Torch).size() - torches) / 200, 0.5, 0.12);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(Placer, TheArenasGunModuleComesOncePerSetAndNeverWhileTheBossChangesPhase) {
    Ready();
    struct Case {
        double itemSpawned;
        double bossState;  // -1: no boss
        std::string text;
        int modules;
        double after;
    } const cases[] = {
        {0, -1, "\n....Q", 1, 1}, {1, -1, "\n....Q", 0, 1}, {0, 1, "\n....Q", 0, 0},
        {0, 2, "\n....Q", 1, 1},  {0, -1, "\nQ.Q.Q", 1, 1},
    };
    // Each case removes any boss, passes a frame, then may make one far away with the given state.
    // A Q makes a module only while bossItemSpawn is 0 and no boss is in state 1, and the module
    // sets it to 1, which is why three Q's in one text make one module. A boss in state 2 lets the
    // module through.
    for (const Case& c : cases) {
        for (CInstance* b : All(object::FINALBOSS)) CallBuiltinNamed("instance_destroy", {}, b, b);
        Frames(1);
        if (c.bossState >= 0) {
            CInstance* boss = Make(-1000, -1000, object::FINALBOSS);
            SetVar(boss, var::state, SValue::Real(c.bossState));
        }
        SetVar(m_builder, var::bossItemSpawn, SValue::Real(c.itemSpawned));
        const size_t before = All(object::GunModule).size();
        Place(c.text, 5);
        EXPECT_EQ(int(All(object::GunModule).size() - before), c.modules) << c.itemSpawned << " " << c.bossState << " " << c.text;
        EXPECT_EQ(Real(m_builder, var::bossItemSpawn), c.after);
    }
}

// Rows of one chunk text, without its leading newline; a final newline makes an empty last row.
std::vector<std::string> Rows(const std::string& text) {
    // Unlike the char-pointer Rows, a closing line break gives an empty last row: "\nab\n" gives
    // ab and "", and "\n" alone gives a single empty row. The loop keeps going while start is at
    // most the size, so a text that ends in a break gets one more pass, with start equal to its
    // size.
    std::vector<std::string> rows;
    size_t start = 1;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        rows.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return rows;
}

TEST_F(Levels, TheFinalAreasSetsAndItsArenaLoaders) {
    Boot();
    // The final-area loader is run by hand on a 1-2 builder; easter 0 selects the regular start
    // chunk.
    Enter(1, 2, false, 3);
    CamerasLeave();
    SetGlobal(var::easter, 0);
    RunScript(code::vnx_Script_scrLevelPat6, m_builder);
    struct Entry {
        int32_t array;
        double last;
    } const entries[] = {{var::partMain, 7}, {var::partStart, 0}, {var::partEnd, 3},
                         {var::partLeft, 3}, {var::partRight, 0}, {var::partShopR, 1}};
    // Last indices for 8 main chunks, one start, four ends, four lefts, one right and two shops.
    for (const Entry& e : entries) EXPECT_EQ(Real(m_builder, e.array, 100), e.last) << e.array;
    // The loader also resets the builder's counters: extra column 1, genCount -10, and i and the
    // side-room and shop counts at 0.
    EXPECT_EQ(Real(m_builder, var::extraColumn), 1);
    EXPECT_EQ(Real(m_builder, var::genCount), -10);
    EXPECT_EQ(Real(m_builder, var::i), 0);
    for (int32_t slot : {var::bossItemSpawn, var::rightRoomAmt, var::rightRoomMade, var::leftRoomAmt, var::shopMade})
        EXPECT_EQ(Real(m_builder, slot), 0);
    // Texts as laid down: rows, last rows and a final newline only on the arena chunks.
    struct Text {
        int32_t loader, array, index;
        size_t rows;
        std::string first, last;
    } const texts[] = {
        {code::vnx_Script_scrLevelPat6, var::partMain, 0, 3, ".......BB", "........."},
        {code::vnx_Script_scrLevelPat6, var::partMain, 7, 10, ".........", "........."},
        {code::vnx_Script_scrLevelPat6, var::partStart, 0, 91, ".........1{........", "........."},
        {code::vnx_Script_scrLevelPat6, var::partEnd, 0, 16, ".........", "111.=.111"},
        {code::vnx_Script_scrLevelPat6, var::partLeft, 0, 21, "{........1.........", ".........1........."},
        {code::vnx_Script_scrLevelPat6, var::partRight, 0, 14, ".........1{........", ".........1}........"},
        {code::vnx_Script_scrLevelPat6, var::partShopR, 1, 1, ".........1111111111", ".........1111111111"},
        {code::vnx_Script_scrBossPat2, var::partMain, 0, 10, ".........", ""},
        {code::vnx_Script_scrBossPat3, var::partMain, 5, 14, ".........", ""},
        {code::vnx_Script_scrBossPat4, var::partMain, 2, 9, ".........", ""},
        {code::vnx_Script_scrBossPat5, var::partMain, 1, 3, ".........", ""},
        {code::vnx_Script_scrBossPatPit, var::partMain, 0, 24, ".........", "111111111"},
        {code::vnx_Script_scrBossPatPit, var::partMain, 1, 21, ".........", "111111111"},
    };
    // The std::string Rows keeps the arenas' trailing empty row, so scrBossPat2 chunk 0 is its 9
    // rows plus an empty one, 10 in all. The pit has no closing break and ends on a wall row.
    for (const Text& t : texts) {
        RunScript(t.loader, m_builder);
        const SValue text = Var(m_builder, t.array, t.index);
        ASSERT_EQ(text.Kind(), VALUE_STRING);
        const std::vector<std::string> rows = Rows(std::string(text.pString->text));
        EXPECT_EQ(rows.size(), t.rows) << t.loader << " " << t.index;
        EXPECT_EQ(rows.front(), t.first);
        EXPECT_EQ(rows.back(), t.last);
    }
    const std::vector<std::string> start = Rows(std::string(Var(m_builder, var::partStart, 0).pString->text));
    EXPECT_EQ(start[80], "1...z...1") << "the boss in row 81";
    // The regular start chunk holds a '$'. With easter 1 the start chunk keeps its 91 rows and its
    // row 80, but has no '$', and its row 12 carries a '9' cell.
    EXPECT_NE(std::string(Var(m_builder, var::partStart, 0).pString->text).find('$'), std::string::npos);
    SetGlobal(var::easter, 1);
    RunScript(code::vnx_Script_scrLevelPat6, m_builder);
    const std::vector<std::string> secret = Rows(std::string(Var(m_builder, var::partStart, 0).pString->text));
    EXPECT_EQ(secret.size(), 91u);
    EXPECT_EQ(secret[80], "1...z...1");
    EXPECT_EQ(std::string(Var(m_builder, var::partStart, 0).pString->text).find('$'), std::string::npos);
    EXPECT_EQ(secret[12], "111...11111111..9..");
    SetGlobal(var::easter, 0);

    // Arena loaders replace the main chunks only; older entries above stay.
    RunScript(code::vnx_Script_scrLevelPat6, m_builder);
    const std::string end0 = Var(m_builder, var::partEnd, 0).pString->text;
    const std::string main7 = Var(m_builder, var::partMain, 7).pString->text;
    struct Arena {
        int32_t loader;
        double last;
        bool clearsItem;
    } const arenas[] = {{code::vnx_Script_scrBossPat2, 5, true},  {code::vnx_Script_scrBossPat3, 5, true},
                        {code::vnx_Script_scrBossPat4, 2, false}, {code::vnx_Script_scrBossPat5, 2, false},
                        {code::vnx_Script_scrBossPatPit, 1, false}};
    // Each arena loader runs with bossItemSpawn 1 and genCount 4. It sets the main set's last
    // index and extra column 2, clears bossItemSpawn only for Pat2 and Pat3, keeps genCount,
    // resets i and leaves the end set alone. No arena has more than six chunks, so main entry 7
    // from the level set survives.
    for (const Arena& a : arenas) {
        SetVar(m_builder, var::bossItemSpawn, SValue::Real(1));
        SetVar(m_builder, var::genCount, SValue::Real(4));
        RunScript(a.loader, m_builder);
        EXPECT_EQ(Real(m_builder, var::partMain, 100), a.last) << a.loader;
        EXPECT_EQ(Real(m_builder, var::extraColumn), 2);
        EXPECT_EQ(Real(m_builder, var::bossItemSpawn), a.clearsItem ? 0 : 1);
        EXPECT_EQ(Real(m_builder, var::genCount), 4);
        EXPECT_EQ(Real(m_builder, var::i), 0);
        EXPECT_EQ(std::string(Var(m_builder, var::partEnd, 0).pString->text), end0);
    }
    EXPECT_EQ(std::string(Var(m_builder, var::partMain, 7).pString->text), main7) << "never picked, still there";
}

TEST_F(Levels, ASeededFinalLevelPutsTheBossInItsStartChunksRowEightyOne) {
    Boot();
    Game_SetStubHook(nullptr);
    // Seed 2 runs with easter 1, so both start chunks are covered. The builder is stepped, with
    // the view moved below each time, until the boss exists or 40 steps pass; the boss must stand
    // 80 rows under the start chunk's top, at x 240.
    for (int seed : {1, 2}) {
        SetGlobal(var::easter, seed == 2 ? 1 : 0);
        Enter(5, 1, false, seed);
        CamerasLeave();
        int steps = 0;
        while (All(object::FINALBOSS).empty() && steps < 40) {
            ViewAt(1e6);
            if (Real(m_builder, var::genCount) == -1) m_startRow = int(std::lround(m_builder->y / 16));
            RunScript(code::vnx_Script_scrBuilder, m_builder);
            ++steps;
        }
        ASSERT_EQ(All(object::FINALBOSS).size(), 1u);
        EXPECT_EQ(int(std::lround(All(object::FINALBOSS)[0]->y / 16)), m_startRow + 80);
        EXPECT_EQ(All(object::FINALBOSS)[0]->x, 240);
    }
    SetGlobal(var::easter, 0);
}

// Whether a text is one of a set's chunks.
bool InSet(const SValue& text, const game::chunk::Set& set) {
    // An exact string match against every text in the set; a value that is not a string is never a
    // member.
    if (text.Kind() != VALUE_STRING) return false;
    for (int32_t n = 0; n < set.count; ++n)
        if (std::string(text.pString->text) == set.texts[n]) return true;
    return false;
}

TEST_F(Levels, EachArenaLoaderSwapsInMidLevelAndThePitHoldsTheCatAndTheExit) {
    Boot();
    Enter(5, 1, false, 3);
    CamerasLeave();
    ViewAt(1e6);
    // The final area is built until genCount reaches at least 2. Then each arena loader is swapped
    // in and six steps follow; levelStr must come from the new set at least once and never from
    // scrLevelPat6.
    for (int steps = 0; Real(m_builder, var::genCount) < 2 && steps < 40; ++steps) RunScript(code::vnx_Script_scrBuilder, m_builder);
    ASSERT_GE(Real(m_builder, var::genCount), 2);
    struct Arena {
        int32_t loader;
        const game::chunk::Set* set;
    } const arenas[] = {{code::vnx_Script_scrBossPat2, &chunk::scrBossPat2},
                        {code::vnx_Script_scrBossPat3, &chunk::scrBossPat3},
                        {code::vnx_Script_scrBossPat4, &chunk::scrBossPat4},
                        {code::vnx_Script_scrBossPat5, &chunk::scrBossPat5},
                        {code::vnx_Script_scrBossPatPit, &chunk::scrBossPatPit}};
    for (const Arena& a : arenas) {
        SCOPED_TRACE(a.loader);
        RunScript(a.loader, m_builder);
        int laid = 0, old = 0;
        for (int steps = 0; steps < 6; ++steps) {
            RunScript(code::vnx_Script_scrBuilder, m_builder);
            laid += InSet(Var(m_builder, var::levelStr), *a.set);
            old += InSet(Var(m_builder, var::levelStr), chunk::scrLevelPat6);
        }
        EXPECT_GT(laid, 0);
        EXPECT_EQ(old, 0);
    }
    // The credits load the pit through the builder: after it, the cat and the exit line.
    CInstance* credit = Make(240, 0, object::Credit);
    // Pat2 is loaded first, then alarm 3 of a credit with meowCount 2 loads the pit, so partMain's
    // last index becomes the pit's 1. Within four steps a cat and another exit line appear.
    RunScript(code::vnx_Script_scrBossPat2, m_builder);
    SetVar(credit, var::meowCount, SValue::Real(2));
    RunEvent(code::vnx_Object_Credit_Alarm_3, credit);
    EXPECT_EQ(Real(m_builder, var::partMain, 100), 1);
    const size_t cats = All(object::Cat).size(), exits = All(object::objLineToResult).size();
    for (int steps = 0; steps < 4; ++steps) RunScript(code::vnx_Script_scrBuilder, m_builder);
    EXPECT_GT(All(object::Cat).size(), cats);
    EXPECT_GT(All(object::objLineToResult).size(), exits);
}

// Seeded aquifer and final-area levels, built and played a while: no routine
// of their water, letters, sets, bubbles, tanks or scenery is still unwritten.
TEST_F(Levels, AquiferAndFinalLevelsRunOnWrittenRoutines) {
    Boot();
    const char* const names[] = {"builderAquifer", "builderBoss", "Pat6", "scrBossPat", "objWaterTop_n", "objWaterUnder_n",
                                 "WaterLine", "airBubble", "limboShard", "airTank", "airPocket", "Seaweed", "Wellevator",
                                 "wellBg"};
    // An aquifer level and a final-area level are each built for up to 80 steps and played for 60
    // frames. Every recorded stub call is checked against the name fragments, so no routine whose
    // name contains any of them may reach a stub.
    for (double area : {3.0, 5.0}) {
        SCOPED_TRACE(area);
        g_stubCalls.clear();
        Enter(area, 1, false, 7);
        BuildAll(80);
        Frames(60);
        for (const SStubCall& c : g_stubCalls)
            for (const char* n : names) EXPECT_EQ(std::string(c.name).find(n), std::string::npos) << c.name;
        if (area == 3) { EXPECT_FALSE(All(object::WaterLine).empty()) << "the start chunk's line"; }
    }
}

TEST_F(Placer, UnknownCellsMakeNothing) {
    Ready();
    // The row has no closing break, so it is unfinished and adds no pillars. The unknown letters,
    // in areas 1, 2 and 4, then leave the room's instance count as it was.
    const size_t before = Room_Current->active.count + Room_Current->deactivated.count;
    Place("\nxyzQ&*#!<>", 1);
    Place("\nxyzQ&*#!<>", 2);
    Place("\nxyzQ&*#!<>", 4);
    EXPECT_EQ(size_t(Room_Current->active.count + Room_Current->deactivated.count), before);
}

// ---- camera markers -------------------------------------------------------------------------

TEST_F(Levels, MarkersRecordWhatTheCameraReads) {
    Boot();
    Enter(1, 2, false, 1);
    struct Case {
        double x, expected;
    } const cases[] = {{0, 80}, {159, 80}, {160, 160}, {320, 320}, {321, 400}, {479, 400}};
    // A sideCamLocker snaps its x: anything left of 160 goes to 80, 160 and 320 stay, and anything
    // right of 320 goes to 400.
    for (const Case& c : cases) EXPECT_EQ(Make(c.x, 500, object::sideCamLocker)->x, c.expected) << c.x;
    // Without a camera the room's end writes nothing (and raises nothing).
    CamerasLeave();
    ASSERT_EQ(First(object::parentCamera), nullptr);
    ASSERT_NE(Make(0, 624, object::roomEndSetter), nullptr);
    EXPECT_EQ(LastErrorText(), "");
    CInstance* camera = Make(240, 100, object::camMain);
    Make(0, 624, object::roomEndSetter);
    // A room end setter writes the camera's roomEnd: 448 for y 624 and 0 for y 176, both y - 176.
    // The camLocker's pointer starts at its own position.
    EXPECT_EQ(Real(camera, var::roomEnd), 448);
    Make(0, 176, object::roomEndSetter);
    EXPECT_EQ(Real(camera, var::roomEnd), 0);
    CInstance* locker = Make(328, 448, object::camLocker);
    EXPECT_EQ(Real(locker, var::pointerx), 328);
    EXPECT_EQ(Real(locker, var::pointery), 448);
}

// ---- trigger lines and wipes ------------------------------------------------------------------

TEST_F(Levels, TheExitFreezesThePlayerClosesTheScreenAndGoesToTheResult) {
    Boot();
    Enter(1, 2, false, 1);
    ViewAt(0);
    CInstance* player = First(object::objPlayer_n);
    ASSERT_NE(player, nullptr);
    // A dead player falls through.
    SetGlobal(var::death, 1);
    // A dead player passes through a line made on its own position: over ten frames the line stays
    // inactive and no wipe comes.
    CInstance* line = Make(player->x, player->y, object::objLineToResult);
    Frames(10);
    EXPECT_EQ(Real(line, var::active), 0);
    EXPECT_TRUE(All(object::objTransDither).empty());
    SetGlobal(var::death, 0);
    SetGlobal(var::noControl, 0);
    // The wind of the time fields round the player is not the exit's sound.
    for (CInstance* field : All(object::goalTimeField)) CallBuiltinNamed("instance_destroy", {}, field, field);
    for (CInstance* field : All(object::startTimeField)) CallBuiltinNamed("instance_destroy", {}, field, field);
    g_stubCalls.clear(), g_routineRuns.clear();
    int touched = -1, wipe = -1, sound = -1, result = -1;
    // Up to 200 frames are run, stopping at the first frame spent in the result room; soundPlayOL
    // is looked for among the routines run in each frame. Counting from frame 1, the line
    // activates at once, the player is frozen by frame 2, and the wipe, the sound and the result
    // follow 5, 20 and 94 frames later.
    for (int frame = 1; frame <= 200 && result < 0; ++frame) {
        const size_t calls = g_routineRuns.size();  // the sound scripts are written routines
        Frames(1);
        if (Room_CurrentIndex == room::rmResult) {
            result = frame;
            break;
        }
        if (touched < 0 && Real(line, var::active) > 0.5) touched = frame;
        if (wipe < 0 && !All(object::objTransDither).empty()) wipe = frame;
        for (size_t n = calls; n < g_routineRuns.size(); ++n)
            if (g_routineRuns[n] == "vnx_Script_soundPlayOL" && sound < 0) sound = frame;
        if (frame == 2) {
            EXPECT_EQ(Real(player, var::goalStop), 1);
            EXPECT_EQ(Global(var::noControl).ToReal(), 1);
        }
    }
    EXPECT_EQ(touched, 1);
    EXPECT_EQ(wipe - touched, 5);
    EXPECT_EQ(sound - touched, 20);
    // 5 + 89: the runner's alarm order lowers alarm 1 in the pass whose alarm 0 set it.
    EXPECT_EQ(result - touched, 94);
}

TEST_F(Levels, TheWipesMoveWithTheView) {
    Boot();
    Enter(1, 2, false, 1);
    CamerasLeave();
    ViewAt(0);
    // With the view at (160, 0) the closing wipe starts at x 240 and y -100. It then falls (284 +
    // 100) / 48 = 8 pixels a frame, stops at 284 and stays there.
    CInstance* closing = Make(0, 0, object::objTransDither);
    EXPECT_EQ(closing->x, 240);  // the view's x (160) + 80
    EXPECT_EQ(closing->y, -100);
    Frames(48);
    EXPECT_EQ(closing->y, 284);
    Frames(5);
    EXPECT_EQ(closing->y, 284);

    // The opening wipe takes the camera's x, starts at y 0 and moves 16 pixels a frame. After 119
    // frames it is at 1904 and still alive; on the 120th it is gone.
    CInstance* camera = Make(200, 100, object::camMain);
    CInstance* opening = Make(0, 0, object::objEnterDither);
    EXPECT_EQ(opening->x, camera->x);
    EXPECT_EQ(opening->y, 0);
    const int32_t id = opening->id;
    Frames(119);
    ASSERT_NE(Instance_IdMap.Find(id), nullptr);
    EXPECT_EQ(opening->y, 119 * 16);
    Frames(1);
    EXPECT_EQ(Instance_IdMap.Find(id), nullptr);
}

TEST_F(Levels, TeleportAreasGoWhereTheySay) {
    Boot();
    Enter(1, 2, false, 1);
    ViewAt(0);
    CInstance* player = First(object::objPlayer_n);
    SetVar(player, var::ysp, SValue::Real(5));
    // The area is placed 20 pixels left of the player on its row. Within two frames the player's
    // fall speed is zeroed, and the room becomes the destination 65 frames after the area was
    // made.
    CInstance* area = Make(player->x - 20, player->y, object::objTeleportTo);
    SetVar(area, var::destination, SValue::Real(room::rmGroundGrave));
    Frames(2);
    EXPECT_EQ(Real(player, var::ysp), 0);
    int frames = 2;
    while (Room_CurrentIndex == room::rmMain && frames < 200) Frames(1), ++frames;
    EXPECT_EQ(Room_CurrentIndex, room::rmGroundGrave);
    EXPECT_EQ(frames, 1 + 5 + 59);  // 59: the runner's alarm order, as for the exit
}

// ---- rooms -------------------------------------------------------------------------------------

TEST_F(Levels, TheLevelRoomSizesItsCameraAndGivesControlBack) {
    Boot();
    // For both first levels the view is 160 by 284 and control is given back. The player is
    // created before every wall, and three walls at y 672 or more carry side marks, -1 left of 240
    // and 1 right of it. The builder starts at (-16, 704).
    for (double level : {1.0, 2.0}) {
        SetGlobal(var::noControl, 1);
        Enter(1, level, false, 1);
        const SValue camera = CallBuiltinNamed("view_get_camera", {SValue::Real(0)});
        EXPECT_EQ(CallBuiltinNamed("camera_get_view_width", {camera}).ToReal(), 160);
        EXPECT_EQ(CallBuiltinNamed("camera_get_view_height", {camera}).ToReal(), 284);
        EXPECT_EQ(Global(var::noControl).ToReal(), 0);
        CInstance* player = First(object::objPlayer_n);
        ASSERT_NE(player, nullptr);
        for (CInstance* w : All(object::objWall_n)) EXPECT_LT(player->id, w->id);  // placed first
        // The run's first level starts the player falling (its creation code runs
        // after its Create, which starts it at rest).
        EXPECT_EQ(Real(player, var::ysp), level == 1 ? 7 : 0);
        // The entrance walls beside the builder's first row carry their side marks.
        int marked = 0;
        for (CInstance* w : All(object::objWall_n))
            if (w->y >= 672) marked += Real(w, var::isPillar) == (w->x < 240 ? -1 : 1) ? 1 : 0;
        EXPECT_EQ(marked, 3);
        EXPECT_EQ(m_builder->x, -16);
        EXPECT_EQ(m_builder->y, 704);
    }
}

TEST_F(Levels, SurfaceRoomsStartTheMusicAndHoldThePlayerUntilTheFadeIn) {
    Boot();
    // Each surface room, entered with control on, must set bgm to the overworld theme, log one
    // gain to 1 over 0, run soundPlayOL once, make one fade and take control away. The camera is
    // 160 wide, the well's locker points at 448, the end setter stands at 624, and the player is
    // created before every marker.
    for (int32_t r : {room::rmMenu, room::rmGroundRuin, room::rmGroundGrave, room::rmGroundMeteor, room::rmGroundDouble}) {
        SCOPED_TRACE(r);
        g_log.clear();
        g_stubCalls.clear(), g_routineRuns.clear();
        SetGlobal(var::noControl, 0);
        CallBuiltinNamed("room_goto", {SValue::Real(r)});
        Frames(1);
        ASSERT_EQ(Room_CurrentIndex, r);
        EXPECT_EQ(Global(var::bgm).ToReal(), sound::bgmOverworld);
        EXPECT_EQ(Logged("audio_sound_gain(" + std::to_string(sound::bgmOverworld) + ",1,0)"), 1);
        EXPECT_EQ(RoutineCalls("vnx_Script_soundPlayOL"), 1);
        EXPECT_EQ(All(object::ditherFade).size(), 1u);
        EXPECT_EQ(Global(var::noControl).ToReal(), 1);
        const SValue camera = CallBuiltinNamed("view_get_camera", {SValue::Real(0)});
        EXPECT_EQ(CallBuiltinNamed("camera_get_view_width", {camera}).ToReal(), 160);
        // The well's markers where the descent expects them.
        ASSERT_EQ(All(object::camLocker).size(), 1u);
        EXPECT_EQ(Real(All(object::camLocker)[0], var::pointery), 448);
        EXPECT_EQ(All(object::objTeleportMain).size(), 1u);
        EXPECT_EQ(All(object::musicDucker).size(), 1u);
        EXPECT_EQ(All(object::roomEndSetter)[0]->y, 624);
        ASSERT_EQ(All(object::objPlayer_n).size(), 1u);
        // Placed first, so the markers made with the room find its camera.
        for (int32_t o : {object::camLocker, object::roomEndSetter, object::objWall_n})
            for (CInstance* m : All(o)) EXPECT_LT(All(object::objPlayer_n)[0]->id, m->id);
    }
    // The ruin room: a pole at its placed frame and position, 3 to 8 blocks.
    int missing = 0;
    // Thirty visits to the ruin room: each has between 3 and 8 blocks and the pole in frame 0 at
    // (96, 480). missing adds up the shortfall from 8; over 30 visits with a spread of 5 blocks
    // each, 150 in all, about a third are missing.
    for (int n = 0; n < 30; ++n) {
        CallBuiltinNamed("room_goto", {SValue::Real(room::rmGroundRuin)});
        Frames(1);
        const size_t blocks = All(object::ruinBlock).size();
        EXPECT_GE(blocks, 3u);
        EXPECT_LE(blocks, 8u);
        missing += 8 - int(blocks);
        CInstance* pole = First(object::ruinPole);
        ASSERT_NE(pole, nullptr);
        EXPECT_EQ(pole->imageIndex, 0);
        EXPECT_EQ(pole->x, 96);
        EXPECT_EQ(pole->y, 480);
    }
    EXPECT_NEAR(missing / 150.0, 1.0 / 3, 0.12);
    // The grave room's trees show frame 2, and the double room's invisible wall has the material
    // foliage.
    CallBuiltinNamed("room_goto", {SValue::Real(room::rmGroundGrave)});
    Frames(1);
    EXPECT_EQ(First(object::groundTrees)->imageIndex, 2);
    CallBuiltinNamed("room_goto", {SValue::Real(room::rmGroundDouble)});
    Frames(1);
    EXPECT_EQ(TextOf(Var(First(object::objInvisWall), var::material)), "foliage");
}

// ---- the well ----------------------------------------------------------------------------------

TEST_F(Levels, TheWellFadesTheMusicFreezesThePlayerAndDescends) {
    Boot();
    CallBuiltinNamed("room_goto", {SValue::Real(room::rmMenu)});
    Frames(1);
    Make(328, 448, object::camMain);
    CInstance* player = First(object::objPlayer_n);
    CInstance* well = First(object::objTeleportMain);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(well, nullptr);
    // The player moves itself from its own position (xx, yy) every Begin Step,
    // and a surface room starts it asleep in its nap pose: the test wakes it
    // and places it there.
    SetVar(player, var::napping, SValue::Real(0));
    auto Place = [](CInstance* p, double x, double y) {
        SetVar(p, var::xx, SValue::Real(x));
        SetVar(p, var::yy, SValue::Real(y));
        SetVar(p, var::xsp, SValue::Real(0));
        SetVar(p, var::ysp, SValue::Real(0));
        p->SetPosition(float(x), float(y));
    };
    g_log.clear();
    // Through the mouth: one fade, however often.
    Place(player, 320, 536);
    Frames(2);
    Place(player, 120, 504);
    Frames(1);
    Place(player, 320, 536);
    Frames(2);
    EXPECT_EQ(Logged("audio_sound_gain(" + std::to_string(sound::bgmOverworld) + ",0,4000)"), 1);
    EXPECT_TRUE(All(object::musicDucker).empty());
    // Standing on the well's floor: frozen, waiting for the title.
    double floorTop = 1e9;
    for (CInstance* w : All(object::objWall_n))
        if (w->x == 328 && w->y > 560) floorTop = std::min(floorTop, double(w->y) - 8);
    ASSERT_LT(floorTop, 1200);
    Place(player, 328, floorTop - 8);
    SetGlobal(var::noControl, 0);
    Frames(1);
    EXPECT_EQ(Real(player, var::goalStop), 1);
    EXPECT_EQ(Global(var::noControl).ToReal(), 1);
    // Sixty frames without titleOk bring no entry sequence; once titleOk is set, the sequence
    // comes on the 30th frame.
    Frames(60);
    EXPECT_TRUE(All(object::EnterSequence).empty());
    SetVar(well, var::titleOk, SValue::Real(1));
    int frames = 0;
    while (All(object::EnterSequence).empty() && frames < 100) Frames(1), ++frames;
    EXPECT_EQ(frames, 30);  // armed in the Begin Step that sees both, counted down from that frame's alarms
    CInstance* locker = First(object::camLocker);
    // The locker's point: 448 + k(k - 1)/8 after k Steps.
    std::vector<double> points;
    while (Room_CurrentIndex == room::rmMenu && points.size() < 200) {
        points.push_back(Real(locker, var::pointery));
        Frames(1);
    }
    ASSERT_GE(points.size(), 10u);
    for (int k = 1; k <= 60; ++k) EXPECT_EQ(points[size_t(k - 1)], 448 + k * (k - 1) / 8.0) << k;
    EXPECT_EQ(Room_CurrentIndex, room::rmPlayMenu);
    EXPECT_EQ(points.size(), 68u + 5u - 1u);
}

// ---- whole levels ---------------------------------------------------------------------------------

TEST_F(Levels, EveryLevelIsPassableFromTheStartToTheExit) {
    Boot();
    // 1,200 levels: nothing here counts the routines that ran, which would
    // otherwise be listed by the hundred million.
    Game_SetStubHook(nullptr);
    Game_SetRoutineHook(nullptr);
    // 4 areas, 3 levels, both modes and 50 seeds make 1,200 levels. Each is built to its end with
    // exactly one exit line, and its walls fill a grid from the start chunk's top row down to two
    // rows below the exit row.
    for (double area : {1.0, 2.0, 4.0, 3.0})
        for (double level : {1.0, 2.0, 3.0})
            for (bool hard : {false, true})
                for (int seed = 0; seed < 50; ++seed) {
                    SCOPED_TRACE(std::to_string(int(area)) + "-" + std::to_string(int(level)) + (hard ? " hard " : " ") +
                                 std::to_string(seed));
                    Enter(area, level, hard, seed);
                    ASSERT_LT(BuildAll(), 400);
                    const std::vector<CInstance*> lines = All(object::objLineToResult);
                    ASSERT_EQ(lines.size(), 1u);
                    const int exitRow = int(std::lround(lines[0]->y / 16));
                    WallGrid grid;
                    grid.Reset(m_startRow, exitRow - m_startRow + 2);
                    // A wall's cell is its x and y over 16, rounded. A wall with one of the 11x3
                    // masks fills 11 columns from its cell over three rows, up or down as the mask
                    // says, as the placer's outer walls are built; any other wall fills its one
                    // cell.
                    for (CInstance* w : All(object::objWall_n)) {
                        const int r = int(std::lround(w->y / 16)), c = int(std::lround(w->x / 16));
                        if (w->maskIndex == sprite::mask11x3up || w->maskIndex == sprite::mask11x3down)
                            for (int dr = 0; dr < 3; ++dr)
                                for (int dc = 0; dc < 11; ++dc) grid.Set(w->maskIndex == sprite::mask11x3up ? r - dr : r + dr, c + dc);
                        else grid.Set(r, c);
                    }
                    // The path may start in any of columns 11 to 19, x 176 to 304, the cells
                    // between the shaft's border pillars, and must reach the exit line's row.
                    ASSERT_TRUE(grid.Reaches(m_startRow, 11, 19, exitRow));
                    EXPECT_EQ(Real(m_builder, var::genCount), Real(m_builder, var::levelLength) + 1);
                }
    EXPECT_EQ(LastErrorText(), "");
}
