// The path store: the PATH chunk, indices, names and growth.
#include <gtest/gtest.h>

#include <functional>

#include "ArchiveFixture.h"
#include "Code/Code_Error.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"

using namespace vntools;

namespace {
// Tests the path store that is loaded from an archive's PATH chunk, built with ArchiveWriter into
// a FixtureArchive. ThreePaths writes three entries: a straight, closed pthA, an empty slot, and
// pthC with kind 2 and precision 9. Most tests load that chunk and query it by index and by name.
// Each test pairs Path_Init with Path_FreeAll so the global store starts empty. The corruption
// cases patch one word of a fresh archive, then check that the failed load logs a PATH message and
// leaves the store that was already there. Growth, duplication and assignment are read through
// Path_Capacity and the indices returned.
FixtureArchive ThreePaths(ArchiveWriter& w) {
    w.AddPath(PathDef{"pthA", 0, true, 4, {{0, 0, 100}, {100, 0, 100}}});
    w.AddEmptySlot("PATH");
    w.AddPath(PathDef{"pthC", 2, false, 9, {{0, 0, 100}, {0, 30, 100}, {40, 30, 100}}});
    return FixtureArchive(w);
}
}  // namespace

TEST(PathStore, LoadsEntriesEmptySlotsAndNames) {
    ArchiveWriter w;
    FixtureArchive a = ThreePaths(w);
    Path_Init();
    ASSERT_TRUE(Path_Load(a.Chunk("PATH")));
    // Path_Number counts every slot, the empty one included. Path_CountLoaded counts only the two
    // paths.
    EXPECT_EQ(Path_Number(), 3);
    EXPECT_EQ(Path_CountLoaded(), 2);
    EXPECT_TRUE(Path_Exists(0));
    EXPECT_FALSE(Path_Exists(1));
    EXPECT_EQ(Path_Get(1), nullptr);
    EXPECT_EQ(Path_Get(3), nullptr);
    EXPECT_STREQ(Path_GetName(0), "pthA");
    // Empty slots and negative indices both give the name "<undefined>".
    EXPECT_STREQ(Path_GetName(1), "<undefined>");
    EXPECT_STREQ(Path_GetName(-1), "<undefined>");
    EXPECT_EQ(Path_Find("pthC"), 2);
    // Names are matched case by case, so "pthc" is not found.
    EXPECT_EQ(Path_Find("pthc"), -1);
    // A closed two-point path goes out and back: 100 + 100 = 200.
    EXPECT_FLOAT_EQ(Path_Get(0)->GetLength(), 200);
    // Kind 2 is kept as read but draws straight; precision is not clamped.
    CPath* c = Path_Get(2);
    EXPECT_EQ(c->GetKind(), 2);
    EXPECT_EQ(c->GetPrecision(), 9);
    // The path is drawn straight despite kind 2: 30 down plus 40 across = 70.
    EXPECT_FLOAT_EQ(c->GetLength(), 70);
    Path_FreeAll();
}

TEST(PathStore, AddGrowsByHalvesAndNamesNewPaths) {
    Path_Init();
    EXPECT_EQ(Path_Add(), 0);
    // The first Add gives a capacity of 11. Index 11 grows it by half, rounded down: 11 + 5 = 16.
    EXPECT_EQ(Path_Capacity(), 11);
    for (int i = 1; i < 11; ++i) Path_Add();
    EXPECT_EQ(Path_Capacity(), 11);
    EXPECT_EQ(Path_Add(), 11);
    EXPECT_EQ(Path_Capacity(), 16);
    EXPECT_STREQ(Path_GetName(11), "__newpath11");
    // Delete answers 1 for an existing path and 0 once it is gone.
    EXPECT_EQ(Path_Delete(11), 1);
    EXPECT_EQ(Path_Delete(11), 0);
    EXPECT_EQ(Path_Add(), 12);  // indices are never reused
    Path_FreeAll();
}

TEST(PathStore, DuplicateAndAssign) {
    ArchiveWriter w;
    FixtureArchive a = ThreePaths(w);
    Path_Init();
    ASSERT_TRUE(Path_Load(a.Chunk("PATH")));
    EXPECT_EQ(Path_Duplicate(0), 3);
    // Three loaded slots grow by half to 3 + 1 = 4 for the copy.
    EXPECT_EQ(Path_Capacity(), 4);
    EXPECT_STREQ(Path_GetName(3), "__newpath3");
    EXPECT_FLOAT_EQ(Path_Get(3)->GetLength(), 200);
    // An empty slot cannot be duplicated.
    EXPECT_EQ(Path_Duplicate(1), -1);

    EXPECT_EQ(Path_Assign(1, 2), 1);  // an empty target gets a path
    // Slot 1 now holds a copy of pthC with its three points.
    EXPECT_EQ(Path_Get(1)->GetNumber(), 3);
    // Source 9 does not exist, so nothing is assigned.
    EXPECT_EQ(Path_Assign(0, 9), 0);

    const float before = Path_Get(2)->GetLength();
    // Assigning a path to itself fails with an error message and leaves the path unchanged.
    EXPECT_EQ(Path_Assign(2, 2), 0);
    EXPECT_STREQ(Code_Error_LastText(), "ERROR: Can not assign a path to itself!");
    EXPECT_FLOAT_EQ(Path_Get(2)->GetLength(), before);
    Path_FreeAll();
}

TEST(PathStore, CorruptChunkLoadsNothing) {
    struct Damage {
        const char* what;
        std::function<void(FixtureArchive&, const ArchiveWriter&)> apply;
        const char* message;
    };
    // Each damage writes one 32-bit word: pthC's point count, the first entry offset pointed into
    // STRG data, the first entry's name reference, or the chunk's entry count.
    const std::vector<Damage> damages = {
        {"point count past the end", [](FixtureArchive& a, const ArchiveWriter& w) { a.Put32(w.EntryOffset("PATH", 2) + 16, 1000000); },
         "points runs past"},
        {"entry outside the chunk", [](FixtureArchive& a, const ArchiveWriter& w) { a.Put32(a.Chunk("PATH").offset + 4, w.ChunkDataOffset("STRG")); },
         "outside the chunk"},
        {"bad name", [](FixtureArchive& a, const ArchiveWriter& w) { a.Put32(w.EntryOffset("PATH", 0), 0xFFFFFFF0u); }, "string reference"},
        {"huge list", [](FixtureArchive& a, const ArchiveWriter&) { a.Put32(a.Chunk("PATH").offset, 0xFFFFFFFFu); }, "does not fit"},
    };
    for (const Damage& d : damages) {
        ArchiveWriter w;
        FixtureArchive a = ThreePaths(w);
        d.apply(a, w);
        Path_Init();
        Path_Add();  // a store that was there stays untouched by a failed load
        LogCapture log;
        EXPECT_FALSE(Path_Load(a.Chunk("PATH"))) << d.what;
        EXPECT_TRUE(log.Contains("PATH: ")) << d.what;
        EXPECT_TRUE(log.Contains(d.message)) << d.what << ": " << log.text;
        // Only the path added before the load remains.
        EXPECT_EQ(Path_Number(), 1) << d.what;
        Path_FreeAll();
    }
}

// A smooth path from the archive whose precision is beyond any a script can
// set reports the stored value, but its curves are divided no deeper than a
// precision of 8 divides them: 255 points a curve at the most.
TEST(PathStore, AStoredPrecisionAboveEightDividesAsEight) {
    // A square 10000 on a side, so every curve is divided to the full depth its precision allows.
    const std::vector<PathPointDef> square = {{0, 0, 100}, {10000, 0, 100}, {10000, 10000, 100}, {0, 10000, 100}};
    struct Case {
        uint32_t precision;
        bool closed;
        int most;  // polyline points at the most
    };
    // 0xFFFFFFFF reads as -1. SetPrecision turns that into 0, which gives a closed smooth path no
    // points.
    const Case cases[] = {{10500, true, 4 * 255 + 1}, {9, true, 4 * 255 + 1}, {0xFFFFFFFFu, true, 0}, {10500, false, 2 * 255 + 2}};
    for (const Case& c : cases) {
        ArchiveWriter w;
        w.AddPath(PathDef{"pthDeep", 1, c.closed, c.precision, square});
        FixtureArchive a(w);
        Path_Init();
        ASSERT_TRUE(Path_Load(a.Chunk("PATH")));
        const CPath* loaded = Path_Get(0);
        EXPECT_EQ(loaded->GetPrecision(), int32_t(c.precision)) << c.precision;
        CPath set;
        set.SetKind(1);
        set.SetClosed(c.closed);
        for (const PathPointDef& p : square) set.AddPoint(p.x, p.y, p.speed);
        // The same value through SetPrecision is clamped, giving the reference polyline and length
        // the loaded path must match.
        set.SetPrecision(int(int32_t(c.precision)));
        EXPECT_EQ(loaded->PolylineCount(), set.PolylineCount()) << c.precision;
        EXPECT_LE(loaded->PolylineCount(), c.most) << c.precision;
        EXPECT_FLOAT_EQ(loaded->GetLength(), set.GetLength()) << c.precision;
        Path_FreeAll();
    }
}
