// ds_priority through the built-in table, as compiled code calls it.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Compare.h"
#include "Code/Code_Function.h"
#include "ErrorCapture.h"
#include "Function/Function_Data_Structures.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsPriority.h"

namespace {

// Each test starts from an empty error state with dialogs off and the data structure builtins
// registered. TearDown frees every structure, so priority ids restart at 0.
class DsPriority : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        InitDSFunctions();
    }
    void TearDown() override {
        Ds_FreeAll();
        Function_Free();
        ResetErrorRoad();
    }
    static SValue Call(const char* name, std::initializer_list<SValue> arguments) {
        return CallBuiltinNamed(name, arguments);
    }
    static SValue R(double d) { return SValue::Real(d); }
    static SValue S(const char* s) { return SValue::String(s); }
    static std::string Text(const SValue& v) { return v.Kind() == VALUE_STRING && v.pString->text ? v.pString->text : ""; }
    // A new queue holding the (value, priority) pairs in order.
    static SValue Make(const std::vector<std::pair<SValue, SValue>>& entries) {
        SValue id = Call("ds_priority_create", {});
        for (const auto& e : entries) Call("ds_priority_add", {id, e.first, e.second});
        return id;
    }
    // Lists the values in storage order, not priority order. A missing queue gives "", and so does
    // any value that is not a string.
    static std::string Order(const SValue& id) {
        std::string order;
        const CDsPriority* p = DsPriority_Find(KLGI32(&id, 0));
        for (int32_t i = 0; p && i < p->Size(); ++i) order += Text(p->ValueAt(i));
        return order;
    }
};

// When priorities tie, find and delete pick the entry with the lowest storage index, so "b" wins
// over "c". Priorities 1.0 and 1.0 + 1e-9 count as equal, so both the minimum and the maximum are
// "a". String priorities compare as text, so "apple" comes before "pear".
TEST_F(DsPriority, ExtremesPreferTheLowestStorageIndex) {
    struct Case {
        std::vector<std::pair<SValue, SValue>> entries;
        const char* builtin;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {{{S("a"), R(3)}, {S("b"), R(1)}, {S("c"), R(1)}}, "ds_priority_find_min", "b"},
        {{{S("a"), R(3)}, {S("b"), R(9)}, {S("c"), R(9)}}, "ds_priority_find_max", "b"},
        {{{S("a"), R(1.0)}, {S("b"), R(1.0 + 1e-9)}}, "ds_priority_find_min", "a"},
        {{{S("a"), R(1.0)}, {S("b"), R(1.0 + 1e-9)}}, "ds_priority_find_max", "a"},
        {{{S("a"), R(2)}, {S("b"), R(-4)}, {S("c"), R(7)}}, "ds_priority_delete_min", "b"},
        {{{S("a"), R(2)}, {S("b"), R(-4)}, {S("c"), R(7)}}, "ds_priority_delete_max", "c"},
        {{{S("a"), S("pear")}, {S("b"), S("apple")}}, "ds_priority_find_min", "b"},
    };
    for (const Case& c : cases) {
        const SValue id = Make(c.entries);
        EXPECT_EQ(Text(Call(c.builtin, {id})), c.expected) << c.builtin;
        // Only the delete builtins shrink the queue by one.
        const bool deletes = std::string(c.builtin).find("delete") != std::string::npos;
        EXPECT_EQ(Call("ds_priority_size", {id}).real, double(c.entries.size() - (deletes ? 1 : 0))) << c.builtin;
    }
}

TEST_F(DsPriority, RemovalMovesTheLastEntryIntoTheGap) {
    const SValue id = Make({{S("a"), R(5)}, {S("b"), R(7)}, {S("c"), R(9)}});
    EXPECT_EQ(Text(Call("ds_priority_delete_min", {id})), "a");
    // Deleting "a" at index 0 moves the last entry "c" into that slot, giving "cb".
    EXPECT_EQ(Order(id), "cb");
    Call("ds_priority_change_priority", {id, S("b"), R(1)});
    Call("ds_priority_change_priority", {id, S("c"), R(1)});
    // With b and c both at priority 1, c is found because it now sits at index 0.
    EXPECT_EQ(Text(Call("ds_priority_find_min", {id})), "c");
    Call("ds_priority_delete_value", {id, S("c")});
    EXPECT_EQ(Order(id), "b");
    Call("ds_priority_delete_value", {id, S("b")});
    // Deleting a value that is absent changes nothing.
    Call("ds_priority_delete_value", {id, S("zz")});
    EXPECT_EQ(Call("ds_priority_empty", {id}).real, 1.0);
}

TEST_F(DsPriority, EmptyQueuesAndValueSearches) {
    const SValue id = Make({});
    EXPECT_EQ(Call("ds_priority_find_min", {id}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("ds_priority_find_max", {id}).Kind(), VALUE_UNDEFINED);
    // On an empty queue, the find builtins give undefined, but the delete builtins give the real
    // 0.
    SValue r = Call("ds_priority_delete_min", {id});
    EXPECT_EQ(r.Kind(), VALUE_REAL);
    EXPECT_EQ(r.real, 0.0);
    EXPECT_EQ(Call("ds_priority_delete_max", {id}).real, 0.0);

    // The value twice: only the first entry is touched.
    Call("ds_priority_add", {id, S("x"), R(4)});
    Call("ds_priority_add", {id, S("y"), R(5)});
    Call("ds_priority_add", {id, S("x"), R(6)});
    // With "x" at indexes 0 and 2, only the first entry's priority changes.
    Call("ds_priority_change_priority", {id, S("x"), R(10)});
    const CDsPriority* p = DsPriority_Find(KLGI32(&id, 0));
    EXPECT_EQ(p->PriorityAt(0).real, 10.0);
    EXPECT_EQ(p->PriorityAt(2).real, 6.0);
    EXPECT_EQ(Call("ds_priority_find_priority", {id, S("x")}).real, 10.0);
    EXPECT_EQ(Call("ds_priority_find_priority", {id, S("q")}).Kind(), VALUE_UNDEFINED);
    Call("ds_priority_clear", {id});
    // Clearing also releases the value storage, so its capacity reads 0.
    EXPECT_EQ(p->ValueCapacity(), 0);
    EXPECT_EQ(Call("ds_priority_size", {id}).real, 0.0);
}

TEST_F(DsPriority, CopyWriteAndReadKeepStorageOrder) {
    const SValue id = Make({{S("a"), R(3)}, {S("b"), S("p")}, {R(7), R(1)}, {S("d"), SValue::Int64(1ll << 40)}});
    const SValue copy = Call("ds_priority_create", {});
    Call("ds_priority_copy", {copy, id});
    const SValue text = Call("ds_priority_write", {id});
    EXPECT_EQ(Text(text), Text(Call("ds_priority_write", {copy})));
    // The written text starts with an eight-digit tag.
    EXPECT_EQ(Text(text).substr(0, 8), "F6010000");

    const SValue other = Make({{S("old"), R(1)}});
    // Reading replaces the old entry "old"; the written text must then match the source.
    Call("ds_priority_read", {other, text});
    EXPECT_EQ(Text(Call("ds_priority_write", {other})), Text(text));
    const CDsPriority* p = DsPriority_Find(KLGI32(&other, 0));
    // An Int64 priority keeps its kind after the round trip.
    EXPECT_EQ(p->PriorityAt(3).Kind(), VALUE_INT64);

    // The older header reads too; texts of another kind or cut short change nothing.
    std::string older = Text(text);
    older.replace(0, 8, "F5010000");
    const SValue again = Make({});
    Call("ds_priority_read", {again, S(older.c_str())});
    EXPECT_EQ(Call("ds_priority_size", {again}).real, 4.0);
    // The texts refused are: one with an unknown tag, one cut to 40 digits, one giving a count
    // with no entries after it, and an empty one. After each, other must write what it did before.
    const std::vector<std::string> refused = {"66000000", Text(text).substr(0, 40), "F6010000FFFFFF7F", ""};
    for (const std::string& t : refused) {
        Call("ds_priority_read", {other, S(t.c_str())});
        EXPECT_EQ(Text(Call("ds_priority_write", {other})), Text(text)) << t;
    }
}

TEST_F(DsPriority, BadIdsReportAndExistsAnswers) {
    LogLines log;
    const std::vector<const char*> names = {"ds_priority_size", "ds_priority_find_min", "ds_priority_delete_min",
                                            "ds_priority_write"};
    // No priority queue has id 3 in this test, so each builtin gives undefined.
    for (const char* name : names) EXPECT_EQ(Call(name, {R(3)}).Kind(), VALUE_UNDEFINED) << name;
    const SValue id = Make({{S("a"), R(1)}});
    // Copying from the missing id 9 leaves the destination's single entry in place and logs the
    // missing-structure message.
    Call("ds_priority_copy", {id, R(9)});
    EXPECT_EQ(Call("ds_priority_size", {id}).real, 1.0);
    EXPECT_NE(log.All().find("Data structure with index does not exist."), std::string::npos);
    EXPECT_EQ(Call("ds_exists", {id, R(DS_TYPE_PRIORITY)}).real, 1.0);
    // ds_exists checks the type as well as the id.
    EXPECT_EQ(Call("ds_exists", {id, R(DS_TYPE_QUEUE)}).real, 0.0);
    Ds_FreeAll();
    EXPECT_EQ(Call("ds_exists", {id, R(DS_TYPE_PRIORITY)}).real, 0.0);
    // After Ds_FreeAll, the next queue created gets id 0 again.
    EXPECT_EQ(Call("ds_priority_create", {}).real, 0.0);
}

}  // namespace
