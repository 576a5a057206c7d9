// Array values: the two-dimensional index, growth on write, copy-on-write and
// the out-of-range record.
#include <cmath>

#include "CodeTestSupport.h"

namespace {

using Array = CodeTest;

// Folds a row and a column into one index, so row 0, column -1 is index -1.
int Index(int row, int column) { return row * ARRAY_ROW_STRIDE + column; }

void Set(SValue& array, int index, const SValue& value) { Code_SetIndexed(&array, &value, index); }

// NAN for a missing element, so any EXPECT_EQ against a number fails there.
double RealAt(const SValue& array, int row, int column) {
    SValue* element = Code_ElementForRead(&array, Index(row, column));
    return element ? element->ToReal() : NAN;
}

TEST_F(Array, WritingPastTheEndGrowsWithZeroReals) {
    SValue a;
    // Writing index 3 into an unset value turns it into an array, fills 0..2 with real 0 and makes
    // a its owner.
    Set(a, 3, SValue::String("x"));
    ASSERT_EQ(a.Kind(), VALUE_ARRAY);
    ASSERT_EQ(a.pArray->rowCount, 1);
    ASSERT_EQ(a.pArray->rows[0].length, 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.pArray->rows[0].items[i].Kind(), VALUE_REAL);
        EXPECT_EQ(a.pArray->rows[0].items[i].real, 0.0);
    }
    EXPECT_EQ(TextOf(a.pArray->rows[0].items[3]), "x");
    EXPECT_EQ(a.pArray->owner, &a);
}

TEST_F(Array, SecondRowIndexGrowsTheRowTable) {
    SValue a;
    // Index(2, 1) creates rows 0 and 1 empty with null items, and row 2 with length 2.
    Set(a, Index(2, 1), SValue::Real(7));
    ASSERT_EQ(a.pArray->rowCount, 3);
    EXPECT_EQ(a.pArray->rows[0].length, 0);
    EXPECT_EQ(a.pArray->rows[0].items, nullptr);
    EXPECT_EQ(a.pArray->rows[1].length, 0);
    EXPECT_EQ(a.pArray->rows[2].length, 2);
    EXPECT_EQ(RealAt(a, 2, 1), 7.0);
    EXPECT_EQ(Printed(a), "{ {  }, {  }, { 0,7 },  }");
}

TEST_F(Array, AppendingManyElementsKeepsEveryOne) {
    SValue a;
    for (int i = 0; i < 5000; ++i) Set(a, i, SValue::Real(i));
    // Samples every 499th element to check that none were lost while the row kept reallocating.
    for (int i = 0; i < 5000; i += 499) EXPECT_EQ(RealAt(a, 0, i), i);
    EXPECT_EQ(a.pArray->rows[0].length, 5000);
}

TEST_F(Array, FailedReadsFillTheOutOfRangeRecord) {
    SValue a;
    Set(a, 4, SValue::Real(1));
    struct {
        int index;
        int row, column, rowCount, rowLength;
    } cases[] = {
        {-1, 0, -1, 1, 5},                    // -1 is row 0, column -1
        {5, 0, 5, 1, 5},                      // past the row
        {Index(3, 0), 3, 0, 1, -1},           // no such row
    };
    for (const auto& c : cases) {
        // The record is cleared each case so every field checked was set by this read.
        g_FailedRead = SFailedRead{};
        SValue out = SValue::String("old");
        // A failed read overwrites out with real 0 and fills the record. The row length is -1 when
        // the row itself is missing.
        EXPECT_FALSE(Code_GetIndexed(&out, &a, c.index));
        EXPECT_EQ(out.Kind(), VALUE_REAL);
        EXPECT_EQ(out.real, 0.0);
        EXPECT_TRUE(g_FailedRead.outOfRange);
        EXPECT_EQ(g_FailedRead.row, c.row);
        EXPECT_EQ(g_FailedRead.column, c.column);
        EXPECT_EQ(g_FailedRead.rowCount, c.rowCount);
        EXPECT_EQ(g_FailedRead.rowLength, c.rowLength);
    }
    // The read sets only the record, and no error is raised.
    EXPECT_EQ(TakeError(), "");  // the caller words the error

    SValue out;
    EXPECT_TRUE(Code_GetIndexed(&out, &a, 4));
    EXPECT_EQ(out.real, 1.0);
}

TEST_F(Array, NegativeWriteStoresNothing) {
    SValue a;
    Set(a, 0, SValue::Real(1));
    g_FailedRead = SFailedRead{};
    // A negative write only fills the record. The array keeps one row of length 1.
    Set(a, -5, SValue::Real(2));
    EXPECT_TRUE(g_FailedRead.outOfRange);
    EXPECT_EQ(g_FailedRead.column, -5);
    EXPECT_EQ(a.pArray->rowCount, 1);
    EXPECT_EQ(a.pArray->rows[0].length, 1);
    EXPECT_EQ(Code_ElementForWrite(&a, -1), nullptr);
}

TEST_F(Array, WriteThroughANonOwnerCopiesAndThroughTheOwnerWritesInPlace) {
    SValue a;
    Set(a, 0, SValue::Real(5));
    Set(a, 1, SValue::Real(6));
    // The copy shares the record and raises its count to 2. a stays the owner.
    SValue b = a;
    EXPECT_EQ(a.pArray, b.pArray);
    EXPECT_EQ(RefCount(a), 2);

    // Writing through a holder that is not the owner duplicates the record for b. a's count falls
    // back to 1.
    Set(b, 0, SValue::Real(1));  // b does not own: a private copy for b
    EXPECT_NE(a.pArray, b.pArray);
    EXPECT_EQ(RealAt(a, 0, 0), 5.0);
    EXPECT_EQ(RealAt(b, 0, 0), 1.0);
    EXPECT_EQ(RealAt(b, 0, 1), 6.0);
    EXPECT_EQ(b.pArray->owner, &b);
    EXPECT_EQ(RefCount(a), 1);

    SValue c = a;
    // Writing through the owner changes the shared record in place, so c sees the 9.
    Set(a, 0, SValue::Real(9));  // a owns: in place, c sees it
    EXPECT_EQ(a.pArray, c.pArray);
    EXPECT_EQ(RealAt(c, 0, 0), 9.0);
}

TEST_F(Array, ElementForWriteFollowsTheSameRule) {
    SValue a;
    Set(a, 0, SValue::Real(5));
    SValue b = a;
    // Asking to write through a non-owner also copies first, then grows b to row 1, column 2,
    // leaving a's single row untouched.
    SValue* element = Code_ElementForWrite(&b, Index(1, 2));
    ASSERT_NE(element, nullptr);
    *element = SValue::Real(3);
    EXPECT_NE(a.pArray, b.pArray);
    EXPECT_EQ(a.pArray->rowCount, 1);
    EXPECT_EQ(RealAt(b, 1, 2), 3.0);

    SValue number = SValue::Real(2);
    // A number asked for a write element becomes an array owned by that value.
    element = Code_ElementForWrite(&number, 0);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(number.Kind(), VALUE_ARRAY);
    EXPECT_EQ(number.pArray->owner, &number);
}

TEST_F(Array, ReadingTheNoneIndexCopiesTheWholeValue) {
    SValue a;
    Set(a, 0, SValue::Real(5));
    SValue out;
    // ARRAY_INDEX_NONE gives the whole value and shares the record (count 2).
    EXPECT_TRUE(Code_GetIndexed(&out, &a, ARRAY_INDEX_NONE));
    EXPECT_EQ(out.pArray, a.pArray);
    EXPECT_EQ(RefCount(a), 2);

    SValue number = SValue::Real(3);
    // Indexing a number raises an error but still answers true and copies the number.
    EXPECT_TRUE(Code_GetIndexed(&out, &number, 0));
    EXPECT_EQ(TakeError(), "trying to index a variable which is not an array");
    EXPECT_EQ(out.Kind(), VALUE_REAL);
    EXPECT_EQ(out.real, 3.0);
}

TEST_F(Array, StoringAnElementOfTheSameArrayWhileItGrows) {
    // a[1000] = a[0]: the row moves while the element is stored.
    SValue a;
    Set(a, 0, SValue::String("first"));
    // The source pointer points into row 0, which reallocates on growth to 1001, so the value must
    // be taken before the row moves.
    Code_SetIndexed(&a, Code_ElementForRead(&a, 0), 1000);
    EXPECT_EQ(TextOf(*Code_ElementForRead(&a, 1000)), "first");
    // The stored string is shared, not copied: count 2.
    EXPECT_EQ(RefCount(*Code_ElementForRead(&a, 0)), 2);

    // An element of a shared array stored into it: the copy is made first.
    SValue b = a;
    // b shares a's record, so b is copied before the store. a keeps length 1001.
    Code_SetIndexed(&b, Code_ElementForRead(&b, 1000), 2000);
    EXPECT_EQ(TextOf(*Code_ElementForRead(&b, 2000)), "first");
    EXPECT_EQ(a.pArray->rows[0].length, 1001);
}

TEST_F(Array, ReplacingTheArrayWithItsOwnElement) {
    SValue a;
    Set(a, 0, SValue::String("only"));
    // The element must be held before the array it lives in is released.
    Code_SetIndexed(&a, Code_ElementForRead(&a, 0), ARRAY_INDEX_NONE);
    EXPECT_EQ(TextOf(a), "only");
}

TEST_F(Array, ReleasingTheOwnerClearsIt) {
    SValue keep;
    {
        SValue a;
        Set(a, 0, SValue::Real(1));
        keep = a;
        EXPECT_EQ(keep.pArray->owner, &a);
    }
    // The owner's destruction clears the owner pointer, and keep is left as the only holder.
    EXPECT_EQ(keep.pArray->owner, nullptr);
    EXPECT_EQ(RefCount(keep), 1);
}

TEST_F(Array, ElementReadersOfMissingThings) {
    SValue unset = SValue::Unset();
    // Only the unset value raises an error. The other missing reads below answer null quietly.
    EXPECT_EQ(Code_ElementForRead(&unset, 0), nullptr);
    EXPECT_EQ(TakeError(), "ARRAY argument is unset");
    SValue number = SValue::Real(1);
    EXPECT_EQ(Code_ElementForRead(&number, 0), nullptr);
    SValue a;
    Set(a, 0, SValue::Real(1));
    EXPECT_EQ(Code_ElementForRead(&a, 1), nullptr);
    EXPECT_EQ(Code_ElementForRead(&a, -1), nullptr);
    EXPECT_EQ(Code_ElementForRead(&a, Index(1, 0)), nullptr);
    EXPECT_EQ(a.pArray->rows[0].length, 1);  // nothing grew
    EXPECT_EQ(TakeError(), "");
}

TEST_F(Array, NestedArraysAreReleasedWithTheirParent) {
    // Run under the leak sanitizer: every record, row and text is freed.
    SValue outer;
    for (int r = 0; r < 3; ++r) {
        SValue inner;
        for (int i = 0; i < 4; ++i) Set(inner, i, SValue::String("leaf"));
        Set(outer, Index(r, 1), inner);
    }
    SValue copy = outer;
    // The write duplicates the outer record. The inner arrays are then shared by both, hence count
    // 2.
    Set(copy, 0, SValue::Real(0));  // a duplicate sharing the inner arrays
    EXPECT_EQ(RefCount(*Code_ElementForRead(&outer, Index(1, 1))), 2);
}

TEST_F(Array, DuplicateCopiesElementsAndReleasesTheSource) {
    SValue a;
    Set(a, Index(1, 1), SValue::String("s"));
    SValue b = a;
    // Duplicate drops the source's count from 2 to 1 and returns a record owned by b with count 1.
    // The strings are shared, and an empty row stays null.
    SRefArray* copy = SRefArray::Duplicate(a.pArray, &b);
    EXPECT_EQ(a.pArray->refCount, 1);
    EXPECT_EQ(copy->refCount, 1);
    EXPECT_EQ(copy->owner, &b);
    EXPECT_EQ(copy->rowCount, 2);
    EXPECT_EQ(copy->rows[0].items, nullptr);
    EXPECT_EQ(copy->rows[1].items[1].pString, a.pArray->rows[1].items[1].pString);
    // b takes the copy so that each record is released exactly once.
    b.pArray = copy;
    EXPECT_EQ(SRefArray::Duplicate(nullptr, &b), nullptr);
}

}  // namespace
