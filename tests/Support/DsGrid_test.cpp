// ds_grid through the built-in table, as compiled code calls it.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "ErrorCapture.h"
#include "Function/Function_Data_Structures.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsGrid.h"

namespace {

// Each test starts from an empty error state with dialogs off and the data structure builtins
// registered. TearDown puts the validating accessors back in case a test switched them off, then
// frees every structure, so grid ids start again at 0 in the next test.
class DsGrid : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        InitDSFunctions();
    }
    void TearDown() override {
        DsGrid_SelectAccessors(true);
        Ds_FreeAll();
        Function_Free();
        ResetErrorRoad();
    }
    static SValue Call(const char* name, std::initializer_list<SValue> arguments) {
        return CallBuiltinNamed(name, arguments);
    }
    static SValue R(double d) { return SValue::Real(d); }
    static SValue S(const char* s) { return SValue::String(s); }
    // Gives "" for any non-string value and for a string with null text, so a string comparison
    // against a real result fails rather than crashing.
    static std::string Text(const SValue& v) { return v.Kind() == VALUE_STRING && v.pString->text ? v.pString->text : ""; }
    static SValue Grid(int w, int h) { return Call("ds_grid_create", {R(w), R(h)}); }
    // The cells as text, rows top to bottom: '.' for real 0, '#' for real 1,
    // the text of a string, else the real.
    static std::string Picture(const SValue& id) {
        // The grid is looked up by the int32 that KLGI32 reads from the id value; the caller must
        // pass a live grid id, as g is not checked for null.
        const CDsGrid* g = DsGrid_Find(KLGI32(&id, 0));
        std::string out;
        for (int y = 0; y < g->Height(); ++y) {
            for (int x = 0; x < g->Width(); ++x) {
                const SValue& c = g->Cell(x, y);
                // A string cell adds its whole text, so a cell holding "30" makes that row wider
                // than the grid.
                if (c.Kind() == VALUE_STRING) out += Text(c);
                else if (c.real == 0) out += '.';
                else if (c.real == 1) out += '#';
                else out += std::to_string(int(c.real));
            }
            // Every row ends with '/', the last included, so an empty 4x4 grid reads
            // "..../..../..../..../".
            out += '/';
        }
        return out;
    }
};

// Regions take corners x1, y1, x2, y2 in either order, and disks take a centre and radius; each is
// clipped to the grid. In {5, 5, -3, 2} the x range becomes 0..3 and the y range 2..3. A radius of
// 1.5 takes the 3x3 block around (2, 2), because the corners lie about 1.41 from the centre.
// Radius 0.5 at (0, 0) takes only that cell.
TEST_F(DsGrid, RegionsAndDisksClipToTheGrid) {
    struct Case {
        const char* builtin;
        std::vector<double> area;
        const char* picture;
    };
    const std::vector<Case> cases = {
        {"ds_grid_set_region", {5, 5, -3, 2}, "..../..../####/####/"},
        {"ds_grid_set_region", {1, 1, 1, 1}, "..../.#../..../..../"},
        {"ds_grid_set_region", {9, 9, 7, 7}, "..../..../..../..../"},
        {"ds_grid_set_disk", {2, 2, 1}, "..../..#./.###/..#./"},
        {"ds_grid_set_disk", {2, 2, 1.5}, "..../.###/.###/.###/"},
        {"ds_grid_set_disk", {0, 0, 0.5}, "#.../..../..../..../"},
        {"ds_grid_set_disk", {-5, -5, 1}, "..../..../..../..../"},
    };
    // Every case gets a fresh 4x4 grid, so no case sees an earlier case's cells.
    for (const Case& c : cases) {
        const SValue g = Grid(4, 4);
        std::vector<SValue> args = {g};
        for (double a : c.area) args.push_back(R(a));
        // The value 1 is the last argument and draws '#' in the picture.
        args.push_back(R(1));
        CallBuiltinNamed(c.builtin, args);
        EXPECT_EQ(Picture(g), c.picture) << c.builtin << " " << c.area[0];
    }
}

// When kinds are mixed, add stores the operand in place of the cell, while multiply leaves the
// cell as it was. Two reals are summed or multiplied, and two strings are joined. An Int32 cell
// counts as a number, and the result comes back as a real.
TEST_F(DsGrid, CellOperationsFollowTheStringRules) {
    struct Case {
        SValue cell;
        const char* op;
        SValue operand;
        SValue expected;
    };
    const std::vector<Case> cases = {
        {S("ab"), "ds_grid_add", S("cd"), S("abcd")},   {S("ab"), "ds_grid_add", R(5), R(5)},
        {R(5), "ds_grid_add", S("x"), S("x")},          {R(5), "ds_grid_add", R(2.5), R(7.5)},
        {S("ab"), "ds_grid_multiply", R(3), S("ab")},   {R(4), "ds_grid_multiply", S("x"), R(4)},
        {R(4), "ds_grid_multiply", R(3), R(12)},        {SValue::Int32(2), "ds_grid_add", R(1), R(3)},
    };
    // One 2x2 grid serves every case, because each case first resets cell (1, 1) with ds_grid_set.
    const SValue g = Grid(2, 2);
    for (const Case& c : cases) {
        Call("ds_grid_set", {g, R(1), R(1), c.cell});
        Call(c.op, {g, R(1), R(1), c.operand});
        const SValue got = Call("ds_grid_get", {g, R(1), R(1)});
        // The kinds are checked first and the test stops on a mismatch, so the wrong member of the
        // value is never compared.
        ASSERT_EQ(got.Kind(), c.expected.Kind()) << c.op;
        if (got.Kind() == VALUE_STRING)
            EXPECT_EQ(Text(got), Text(c.expected));
        else
            EXPECT_EQ(got.real, c.expected.real) << c.op;
    }
    // A joined text stops at 1,023 bytes.
    const std::string long1(800, 'a'), long2(800, 'b');
    Call("ds_grid_set", {g, R(0), R(0), S(long1.c_str())});
    Call("ds_grid_add", {g, R(0), R(0), S(long2.c_str())});
    // 800 + 800 = 1600 bytes of joined text, of which 1,023 remain.
    EXPECT_EQ(Text(Call("ds_grid_get", {g, R(0), R(0)})).size(), 1023u);

    // set_pre returns the value it stored.
    EXPECT_EQ(Call("ds_grid_set_pre", {g, R(0), R(1), R(9)}).real, 9.0);
    // set_post stores 4 and returns the value it replaced, here the 9 stored just above.
    EXPECT_EQ(Call("ds_grid_set_post", {g, R(0), R(1), R(4)}).real, 9.0);
    EXPECT_EQ(Call("ds_grid_get", {g, R(0), R(1)}).real, 4.0);
}

// Every writer is given x = 10 on a 4-wide grid. Each must return undefined and log the grid id,
// the index and the size. The id is 0 because TearDown freed everything before this test.
TEST_F(DsGrid, OutOfBoundsCellsLogAndChangeNothing) {
    const SValue g = Grid(4, 4);
    const std::vector<const char*> builtins = {"ds_grid_set", "ds_grid_set_pre", "ds_grid_set_post", "ds_grid_add",
                                               "ds_grid_multiply"};
    for (const char* b : builtins) {
        LogLines log;
        // A new LogLines is made for each builtin before its call.
        EXPECT_EQ(Call(b, {g, R(10), R(0), R(3)}).Kind(), VALUE_UNDEFINED) << b;
        EXPECT_NE(log.All().find("Grid 0, index out of bounds writing [10,0] - size is [4,4]"), std::string::npos) << b;
    }
    LogLines log;
    EXPECT_EQ(Call("ds_grid_get", {g, R(10), R(0)}).Kind(), VALUE_UNDEFINED);
    // ds_grid_get is expected to log the same message text as the writers.
    EXPECT_NE(log.All().find("Grid 0, index out of bounds writing [10,0]"), std::string::npos);
    // After all the bad calls, every cell is still 0.
    EXPECT_EQ(Picture(g), "..../..../..../..../");

    // Without validation the accessors are silent, and still stay inside the grid.
    DsGrid_SelectAccessors(false);
    EXPECT_EQ(Call("ds_grid_get", {g, R(-1), R(0)}).Kind(), VALUE_UNDEFINED);
    Call("ds_grid_set", {g, R(4), R(0), R(1)});
    // Grid id 7 does not exist, and this call must not produce a "Data structure" message either.
    Call("ds_grid_set", {R(7), R(0), R(0), R(1)});
    Call("ds_grid_set", {g, R(3), R(0), R(1)});
    EXPECT_EQ(Call("ds_grid_get", {g, R(3), R(0)}).real, 1.0);
    EXPECT_EQ(log.All().find("[4,0]"), std::string::npos);
    EXPECT_EQ(log.All().find("Data structure"), std::string::npos);
}

// Row 0 holds 1, 2, "3", 0 and row 1 is all zeros. The rectangle sum reads "3" as 3, giving 6, yet
// the mean is (1 + 2) / 2 = 1.5 over the real cells only. The disk at (1, 0) with radius 1 covers
// (0, 0), (1, 0), (2, 0) and (1, 1). There the string is left out: the sum is 1 + 2 + 0 = 3 and
// the mean is 3 / 3 = 1. Searches return -1 for x when nothing matches.
TEST_F(DsGrid, StatisticsAndSearches) {
    const SValue g = Grid(4, 2);
    Call("ds_grid_set", {g, R(0), R(0), R(1)});
    Call("ds_grid_set", {g, R(1), R(0), R(2)});
    Call("ds_grid_set", {g, R(2), R(0), S("3")});
    struct Case {
        const char* builtin;
        std::vector<double> args;
        double expected;
    };
    const std::vector<Case> cases = {
        {"ds_grid_get_mean", {0, 0, 2, 0}, 1.5},     {"ds_grid_get_sum", {0, 0, 2, 0}, 6},
        {"ds_grid_get_mean", {3, 0, 3, 0}, 0},       {"ds_grid_get_disk_sum", {1, 0, 1}, 3},
        {"ds_grid_get_disk_mean", {1, 0, 1}, 1},     {"ds_grid_value_exists", {0, 0, 3, 1, 2}, 1},
        {"ds_grid_value_x", {0, 0, 3, 1, 2}, 1},     {"ds_grid_value_y", {0, 0, 3, 1, 2}, 0},
        {"ds_grid_value_x", {2, 0, 3, 1, 2}, -1},    {"ds_grid_value_disk_exists", {0, 0, 1, 2}, 1},
        {"ds_grid_value_disk_x", {3, 1, 0.5, 2}, -1}, {"ds_grid_value_disk_y", {0, 1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        std::vector<SValue> args = {g};
        for (double a : c.args) args.push_back(R(a));
        EXPECT_EQ(CallBuiltinNamed(c.builtin, args).real, c.expected) << c.builtin;
    }
    // Columns first: the value at (3, 0) and (0, 1) is found at column 0.
    const SValue h = Grid(4, 2);
    Call("ds_grid_set", {h, R(3), R(0), R(7)});
    Call("ds_grid_set", {h, R(0), R(1), R(7)});
    EXPECT_EQ(Call("ds_grid_value_x", {h, R(0), R(0), R(3), R(1), R(7)}).real, 0.0);
    EXPECT_EQ(Call("ds_grid_value_y", {h, R(0), R(0), R(3), R(1), R(7)}).real, 1.0);

    LogLines log;
    // A range that mixes reals and the string "3" returns the string as the maximum and logs a
    // warning.
    EXPECT_EQ(Text(Call("ds_grid_get_max", {g, R(0), R(0), R(3), R(0)})), "3");
    EXPECT_NE(log.All().find("Warning:: ds_grid_get_max called on grid with mix of strings and numerical values"), std::string::npos);
    EXPECT_EQ(Call("ds_grid_get_min", {g, R(0), R(0), R(1), R(0)}).real, 1.0);
    // A rectangle lying wholly outside the grid gives undefined.
    EXPECT_EQ(Call("ds_grid_get_max", {g, R(9), R(9), R(9), R(9)}).Kind(), VALUE_UNDEFINED);
    Call("ds_grid_set", {g, R(2), R(0), S("a")});
    // Once a cell holds non-numeric text, the rectangle sum reports a type error on argument 1.
    Call("ds_grid_get_sum", {g, R(0), R(0), R(2), R(0)});
    EXPECT_NE(LastErrorText().find("argument 1 incorrect type"), std::string::npos);
}

TEST_F(DsGrid, MaxAndMinKeepTheFirstOfEquals) {
    const SValue g = Grid(3, 2);
    Call("ds_grid_set", {g, R(0), R(0), R(2)});
    Call("ds_grid_set", {g, R(1), R(1), R(5)});
    Call("ds_grid_set", {g, R(2), R(0), R(5)});
    // Tell the two 5s apart by what the cell holds after set_post returns it.
    const CDsGrid* grid = DsGrid_Find(0);
    // mixed starts as true so the next check shows that Extreme sets it to false for an all-real
    // range.
    bool mixed = true;
    const SValue* best = grid->Extreme(grid->Rectangle(0, 0, 2, 1), 1, &mixed);
    // Columns are scanned first, so the 5 in column 1, at (1, 1), is met before the 5 at (2, 0)
    // and is kept.
    EXPECT_EQ(best, &grid->Cell(1, 1));
    EXPECT_FALSE(mixed);
    best = grid->Extreme(grid->Rectangle(0, 0, 2, 1), -1, &mixed);
    // For the minimum, column 0 reads 2 and then 0, so (0, 1) is the first zero met.
    EXPECT_EQ(best, &grid->Cell(0, 1));
    EXPECT_EQ(Call("ds_grid_get_disk_max", {g, R(1), R(0), R(5)}).real, 5.0);
}

// Copying within the same grid behaves as if the source were read before any write. Copying a, b,
// c one cell to the right gives "aabc", not "aaaa". Copying b..d of "aabc" one cell to the left
// gives "abcc".
TEST_F(DsGrid, GridRegionsCopyOverlapsSafely) {
    const SValue g = Grid(4, 1);
    const char* row[] = {"a", "b", "c", "d"};
    for (int x = 0; x < 4; ++x) Call("ds_grid_set", {g, R(x), R(0), S(row[x])});
    Call("ds_grid_set_grid_region", {g, g, R(0), R(0), R(2), R(0), R(1), R(0)});
    EXPECT_EQ(Picture(g), "aabc/");
    Call("ds_grid_set_grid_region", {g, g, R(1), R(0), R(3), R(0), R(0), R(0)});
    EXPECT_EQ(Picture(g), "abcc/");

    struct Case {
        std::vector<double> args;  // x1, y1, x2, y2, x, y
        const char* picture;
    };
    // The source is 1 2 3 / 4 5 6. A block placed at (-1, -1) lands only its 5 on the grid. A
    // source rectangle wider than 3x2 is cut to the source, so at (2, 1) only 1 2 / 4 5 fit. The
    // rectangle (-5, -5)-(0, 0) is cut to the single cell (0, 0), and its 1 lands at (3, 2).
    const std::vector<Case> cases = {
        {{0, 0, 1, 1, -1, -1}, "5.../..../..../"},
        {{0, 0, 3, 2, 2, 1}, "..../..#2/..45/"},
        {{-5, -5, 0, 0, 3, 2}, "..../..../...#/"},
        {{0, 0, 3, 2, 9, 9}, "..../..../..../"},
    };
    const SValue src = Grid(3, 2);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) Call("ds_grid_set", {src, R(x), R(y), R(1 + x + 3 * y)});
    for (const Case& c : cases) {
        const SValue d = Grid(4, 3);
        Call("ds_grid_set_grid_region", {d, src, R(c.args[0]), R(c.args[1]), R(c.args[2]), R(c.args[3]),
                                         R(c.args[4]), R(c.args[5])});
        EXPECT_EQ(Picture(d), c.picture) << c.args[4] << "," << c.args[5];
        // These two calls only run add_grid_region and destroy; their results are not checked.
        Call("ds_grid_add_grid_region", {d, src, R(0), R(0), R(0), R(0), R(0), R(0)});
        Call("ds_grid_destroy", {d});
    }
    LogLines log;
    // Here the source argument is the id 9, which names no data structure.
    Call("ds_grid_set_grid_region", {g, R(9), R(0), R(0), R(0), R(0), R(0), R(0)});
    EXPECT_NE(log.All().find("Data structure with index does not exist."), std::string::npos);
}

// Each row holds a key in column 0 and ten times the key in column 1, so the picture shows whether
// rows move as wholes.
TEST_F(DsGrid, SortShuffleResizeAndCopy) {
    const SValue g = Grid(2, 4);
    const double keys[] = {3, 1, 4, 2};
    for (int y = 0; y < 4; ++y) {
        Call("ds_grid_set", {g, R(0), R(y), R(keys[y])});
        Call("ds_grid_set", {g, R(1), R(y), R(10 * keys[y])});
    }
    Call("ds_grid_sort", {g, R(2), R(1)});
    // Sorting by column 2 or column -1 on a 2-wide grid leaves the rows as they are.
    Call("ds_grid_sort", {g, R(-1), R(1)});
    EXPECT_EQ(Picture(g), "330/#10/440/220/");
    Call("ds_grid_sort", {g, R(0), R(1)});
    EXPECT_EQ(Picture(g), "#10/220/330/440/");
    // Sorting column 1 with 0 as the last argument orders the rows by falling value: 40, 30, 20,
    // 10.
    Call("ds_grid_sort", {g, R(1), R(0)});
    EXPECT_EQ(Picture(g), "440/330/220/#10/");

    Call("ds_grid_shuffle", {g});
    // 1 + 2 + 3 + 4 + 10 + 20 + 30 + 40 = 110, whatever order the shuffle leaves.
    EXPECT_EQ(Call("ds_grid_get_sum", {g, R(0), R(0), R(1), R(3)}).real, 110.0);

    Call("ds_grid_resize", {g, R(3), R(2)});
    EXPECT_EQ(Call("ds_grid_width", {g}).real, 3.0);
    EXPECT_EQ(Call("ds_grid_height", {g}).real, 2.0);
    // A cell that a resize adds reads 0.
    EXPECT_EQ(Call("ds_grid_get", {g, R(2), R(1)}).real, 0.0);
    Call("ds_grid_resize", {g, R(-3), R(2)});
    // A negative width gives a grid of width 0, and the shuffle after it must cope with that.
    EXPECT_EQ(Call("ds_grid_width", {g}).real, 0.0);
    Call("ds_grid_shuffle", {g});
    // A missing grid reports width 0.
    EXPECT_EQ(Call("ds_grid_width", {R(42)}).real, 0.0);

    const SValue src = Grid(2, 2);
    Call("ds_grid_clear", {src, S("z")});
    // The destination takes the source's 2x2 size as well as its cells.
    Call("ds_grid_copy", {g, src});
    EXPECT_EQ(Picture(g), "zz/zz/");
}

TEST_F(DsGrid, TextFormRoundTripsAndRefusesCorruptTexts) {
    const SValue g = Grid(3, 2);
    Call("ds_grid_set", {g, R(0), R(0), S("text")});
    Call("ds_grid_set", {g, R(2), R(1), SValue::Int64(1ll << 40)});
    Call("ds_grid_set", {g, R(1), R(0), R(2.5)});
    const std::string text = Text(Call("ds_grid_write", {g}));
    // The text opens with an eight-digit tag, followed by 3 and 2 written as eight hex digits
    // each, low byte first.
    EXPECT_EQ(text.substr(0, 24), "5A020000" "03000000" "02000000");

    const SValue other = Grid(1, 1);
    Call("ds_grid_read", {other, S(text.c_str())});
    EXPECT_EQ(Text(Call("ds_grid_write", {other})), text);
    // An Int64 cell keeps its kind after the round trip.
    EXPECT_EQ(DsGrid_Find(KLGI32(&other, 0))->Cell(2, 1).Kind(), VALUE_INT64);

    std::string older = text;
    // The older tag is also read.
    older.replace(0, 8, "59020000");
    const SValue third = Grid(1, 1);
    Call("ds_grid_read", {third, S(older.c_str())});
    EXPECT_EQ(Call("ds_grid_width", {third}).real, 3.0);

    // After each refused text, other must write exactly what it did before, with the legacy
    // argument 0 or 1. The texts refused are: one with an unknown tag, one cut short, one with a
    // negative width, one with sizes but no cells, an empty one, and three whose sizes overflow.
    const std::vector<std::string> refused = {"66000000" + text.substr(8), text.substr(0, 60),
                                              "5A020000FFFFFFFF01000000", "5A020000FFFF0000FFFF0000", "",
                                              // sizes whose cell count times a record size overflows
                                              "5A020000FFFFFF7FFFFFFF7F" + text.substr(24),
                                              "59020000FFFFFF7FFFFFFF7F" + text.substr(24),
                                              "5A0200000000008000000080" + text.substr(24)};
    for (const std::string& t : refused) {
        for (double legacy : {0.0, 1.0}) {
            Call("ds_grid_read", {other, S(t.c_str()), R(legacy)});
            EXPECT_EQ(Text(Call("ds_grid_write", {other})), text) << t << " legacy " << legacy;
        }
    }
    // An empty grid round-trips too.
    const SValue empty = Grid(0, 5);
    // A 0x5 grid keeps its height of 5 through write and read.
    Call("ds_grid_read", {other, Call("ds_grid_write", {empty})});
    EXPECT_EQ(Call("ds_grid_height", {other}).real, 5.0);
    EXPECT_EQ(Call("ds_exists", {other, R(DS_TYPE_GRID)}).real, 1.0);
    Ds_FreeAll();
    EXPECT_EQ(Call("ds_exists", {other, R(DS_TYPE_GRID)}).real, 0.0);
}

}  // namespace
