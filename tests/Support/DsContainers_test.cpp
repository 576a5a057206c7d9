// The ds_* containers through the built-in table, as compiled code calls them.
#include <gtest/gtest.h>

#include <functional>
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
#include "Platform/Random.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsList.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_DsQueue.h"

namespace {

// Fixture that calls ds built-ins by name, as compiled code would. Error dialogs are off, so
// failures only reach the error road and log, and every container and the function table are freed
// after each test.
class DsBuiltins : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        InitDSFunctions();
    }
    void TearDown() override {
        // Frees every pool, so each test starts its ids from 0, which the pool test relies on.
        Ds_FreeAll();
        Function_Free();
        ResetErrorRoad();
    }
    static SValue Call(const char* name, std::initializer_list<SValue> arguments) {
        return CallBuiltinNamed(name, arguments);
    }
    // Flags a non-real result but still returns its real field, so a test keeps running past a
    // wrong kind.
    static double Real(const char* name, std::initializer_list<SValue> arguments) {
        SValue r = Call(name, arguments);
        EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
        return r.real;
    }
    static SValue R(double d) { return SValue::Real(d); }
    static SValue S(const char* s) { return SValue::String(s); }
    // Non-strings and strings without text both read as "", so a wrong kind shows up as an
    // empty-text mismatch.
    static std::string Text(const SValue& v) { return v.Kind() == VALUE_STRING && v.pString->text ? v.pString->text : ""; }
};

TEST_F(DsBuiltins, PoolsReuseTheLowestFreeSlotAndKindsAreIndependent) {
    EXPECT_EQ(Real("ds_list_create", {}), 0);
    EXPECT_EQ(Real("ds_list_create", {}), 1);
    // Destroying list 0 frees its slot; the next create takes 0 again, and the one after skips the
    // live 1 and gets 2.
    Call("ds_list_destroy", {R(0)});
    EXPECT_EQ(Real("ds_list_create", {}), 0);
    EXPECT_EQ(Real("ds_list_create", {}), 2);
    // Each kind has its own pool, so the first map is also id 0, and ds_exists has to be told
    // which kind to check.
    EXPECT_EQ(Real("ds_map_create", {}), 0);
    EXPECT_EQ(Real("ds_exists", {R(0), R(DS_TYPE_MAP)}), 1);
    EXPECT_EQ(Real("ds_exists", {R(0), R(DS_TYPE_LIST)}), 1);
    // An unknown kind code answers 0 rather than raising an error.
    EXPECT_EQ(Real("ds_exists", {R(0), R(7)}), 0);
    EXPECT_EQ(Real("ds_exists", {R(0), R(DS_TYPE_STACK)}), 0);
    // After Ds_FreeAll the map pool restarts at 0 too.
    Ds_FreeAll();
    EXPECT_EQ(Real("ds_exists", {R(0), R(DS_TYPE_LIST)}), 0);
    EXPECT_EQ(Real("ds_map_create", {}), 0);
}

TEST_F(DsBuiltins, BadIdsReportAndLeaveTheResult) {
    LogLines log;
    struct Case {
        const char* name;
        int argc;
        bool undefined;  // else real 0
    };
    const std::vector<Case> cases = {{"ds_stack_size", 1, true}, {"ds_queue_size", 1, true}, {"ds_list_size", 1, false},
                                     {"ds_map_size", 1, true},   {"ds_map_add", 3, false},  {"ds_stack_pop", 1, true}};
    for (const Case& c : cases) {
        // Id 5 was never created; one-argument calls pass just the id, and ds_map_add also gets a
        // key and a value.
        SValue r = c.argc == 1 ? Call(c.name, {R(5)}) : Call(c.name, {R(5), R(1), R(2)});
        if (c.undefined)
            EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << c.name;
        else
            EXPECT_EQ(r.real, 0.0) << c.name;
    }
    // The bad ids add this message to the captured log.
    EXPECT_NE(log.All().find("Data structure with index does not exist."), std::string::npos);
}

TEST_F(DsBuiltins, StackAndQueueOrder) {
    const SValue s = R(Real("ds_stack_create", {}));
    // Push and enqueue take several values in one call, in argument order, so the stack's top is
    // the last argument, 3.
    Call("ds_stack_push", {s, R(1), R(2), R(3)});
    EXPECT_EQ(Real("ds_stack_top", {s}), 3);
    EXPECT_EQ(Real("ds_stack_size", {s}), 3);
    for (double v : {3.0, 2.0, 1.0}) EXPECT_EQ(Real("ds_stack_pop", {s}), v);
    EXPECT_EQ(Call("ds_stack_pop", {s}).Kind(), VALUE_UNDEFINED);

    const SValue q = R(Real("ds_queue_create", {}));
    Call("ds_queue_enqueue", {q, R(1), R(2), R(3)});
    EXPECT_EQ(Real("ds_queue_head", {q}), 1);
    EXPECT_EQ(Real("ds_queue_tail", {q}), 3);
    for (double v : {1.0, 2.0, 3.0}) EXPECT_EQ(Real("ds_queue_dequeue", {q}), v);
    EXPECT_EQ(Call("ds_queue_dequeue", {q}).Kind(), VALUE_UNDEFINED);
}

TEST_F(DsBuiltins, QueueCompactsAtHalfAndKeepsTheDequeuedValue) {
    const SValue q = R(Real("ds_queue_create", {}));
    // The values are the strings "1" to "40", so the order after slots move can be checked by
    // text.
    for (int i = 1; i <= 40; ++i) Call("ds_queue_enqueue", {q, S(std::to_string(i).c_str())});
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(Text(Call("ds_queue_dequeue", {q})), std::to_string(i));
    // The 21st dequeue consumes more than half of the 40 slots; head 0 and tail 19 with 19 values
    // left put the survivors at the front, and the returned value is still the one taken before
    // the move.
    EXPECT_EQ(Text(Call("ds_queue_dequeue", {q})), "21");
    CDsQueue* queue = DsQueue_Find(int32_t(q.real));
    EXPECT_EQ(queue->HeadIndex(), 0);
    EXPECT_EQ(queue->TailIndex(), 19);
    // The text keeps consumed slots; reading it back keeps the order.
    const SValue copy = R(Real("ds_queue_create", {}));
    Call("ds_queue_read", {copy, Call("ds_queue_write", {q})});
    // Only the 19 live values come back, starting at "22".
    EXPECT_EQ(Real("ds_queue_size", {copy}), 19);
    EXPECT_EQ(Text(Call("ds_queue_dequeue", {copy})), "22");
    // Clear leaves the queue usable: a later enqueue and dequeue return the new value.
    Call("ds_queue_clear", {q});
    EXPECT_EQ(Real("ds_queue_size", {q}), 0);
    Call("ds_queue_enqueue", {q, R(9)});
    EXPECT_EQ(Real("ds_queue_dequeue", {q}), 9);
}

TEST_F(DsBuiltins, ListSetSortAndCapacity) {
    const SValue l = R(Real("ds_list_create", {}));
    // Setting index 5 on an empty list extends it to six entries, and the five filled-in ones are
    // reals.
    Call("ds_list_set", {l, R(5), S("x")});
    EXPECT_EQ(Real("ds_list_size", {l}), 6);
    EXPECT_EQ(Call("ds_list_find_value", {l, R(2)}).Kind(), VALUE_REAL);
    Call("ds_list_clear", {l});
    Call("ds_list_add", {l, R(1), R(2)});
    // set_post returns the value before the write (2), and set_pre returns the value after it (8).
    EXPECT_EQ(Real("ds_list_set_post", {l, R(1), R(7)}), 2);
    EXPECT_EQ(Real("ds_list_set_pre", {l, R(1), R(8)}), 8);
    Call("ds_list_clear", {l});
    // 1 and 1.000000001 differ by 1e-9, and both sort directions keep them apart, so the sort
    // tells them apart.
    Call("ds_list_add", {l, R(2), R(1), R(1.000000001), R(3)});
    Call("ds_list_sort", {l, SValue::Bool(true)});
    const std::vector<double> ascending = {1, 1.000000001, 2, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Real("ds_list_find_value", {l, R(i)}), ascending[size_t(i)]);
    Call("ds_list_sort", {l, SValue::Bool(false)});
    const std::vector<double> descending = {3, 2, 1.000000001, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Real("ds_list_find_value", {l, R(i)}), descending[size_t(i)]);
    // 1.0000000001 equals neither stored value exactly, yet index 2 (1.000000001 in the descending
    // list) is found before index 3's 1, so the search matches within the ds precision and returns
    // the first hit.
    EXPECT_EQ(Real("ds_list_find_index", {l, R(1.0000000001)}), 2);

    // A bare CDsList is used to watch its storage grow, recording each distinct Capacity after an
    // Add.
    CDsList big;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 200; ++i) {
        big.Add(R(i));
        if (capacities.empty() || capacities.back() != big.Capacity()) capacities.push_back(big.Capacity());
    }
    // The expected steps fit growth by 16 until capacity/8 passes 16 and by capacity/8 after that:
    // 144+18=162, 162+20=182, 182+22=204.
    EXPECT_EQ(capacities, (std::vector<int32_t>{16, 32, 48, 64, 80, 96, 112, 128, 144, 162, 182, 204}));
}

TEST_F(DsBuiltins, NestedMarksGoWithTheirHolderAndNotWithAScriptCopy) {
    const SValue l = R(Real("ds_list_create", {}));
    const SValue m = R(Real("ds_map_create", {}));
    Call("ds_list_add", {l, m});
    // Marking returns the held id, and marking past the end returns -1.
    EXPECT_EQ(Real("ds_list_mark_as_map", {l, R(0)}), m.real);
    EXPECT_EQ(Real("ds_list_mark_as_list", {l, R(99)}), -1);
    SValue v = Call("ds_list_find_value", {l, R(0)});
    // The mark lives on the list, not on the value: the element read back is still a plain real.
    EXPECT_EQ(v.kind, uint32_t(VALUE_REAL));
    Call("ds_list_clear", {l});
    // Clearing the list destroyed the map it marked.
    EXPECT_EQ(Real("ds_exists", {m, R(DS_TYPE_MAP)}), 0);

    // A map that holds itself, and two lists that hold each other, clear without end.
    const SValue self = R(Real("ds_map_create", {}));
    EXPECT_EQ(Real("ds_map_add_map", {self, S("me"), self}), 1);
    Call("ds_map_destroy", {self});
    EXPECT_EQ(Real("ds_exists", {self, R(DS_TYPE_MAP)}), 0);
    const SValue a = R(Real("ds_list_create", {}));
    const SValue b = R(Real("ds_list_create", {}));
    Call("ds_list_add", {a, b});
    Call("ds_list_add", {b, a});
    Call("ds_list_mark_as_list", {a, R(0)});
    Call("ds_list_mark_as_list", {b, R(0)});
    // Clearing a also destroys b, which it marks, while b marks a in turn; the test expects this
    // to finish and b to be gone.
    Call("ds_list_clear", {a});
    EXPECT_EQ(Real("ds_exists", {b, R(DS_TYPE_LIST)}), 0);
}

TEST_F(DsBuiltins, MapKeysValuesAndWalks) {
    LogLines log;
    const SValue m = R(Real("ds_map_create", {}));
    // An int32 5 and a real 5.0 are one key, so the second add returns 0 and "five" stays.
    EXPECT_EQ(Real("ds_map_add", {m, SValue::Int32(5), S("five")}), 1);
    EXPECT_EQ(Real("ds_map_add", {m, R(5.0), S("other")}), 0);
    EXPECT_EQ(Real("ds_map_size", {m}), 1);
    EXPECT_EQ(Text(Call("ds_map_find_value", {m, R(5.0)})), "five");
    // set_post returns 1 both when creating "n" and when overwriting it, and the value ends as 2.
    EXPECT_EQ(Real("ds_map_set_post", {m, S("n"), R(1)}), 1);
    EXPECT_EQ(Real("ds_map_set_post", {m, S("n"), R(2)}), 1);
    EXPECT_EQ(Real("ds_map_find_value", {m, S("n")}), 2);
    // A string where a list id is wanted is refused and logged, so "l" is never added.
    EXPECT_EQ(Real("ds_map_add_list", {m, S("l"), S("0")}), 0);
    EXPECT_NE(log.All().find("Invalid list index for value"), std::string::npos);
    // Replacing with the map itself is refused too, so "x" is not added either.
    EXPECT_EQ(Real("ds_map_replace_map", {m, S("x"), m}), 0);
    EXPECT_NE(log.All().find("Unable to use same map for replace"), std::string::npos);

    std::vector<std::string> seen;
    SValue key = Call("ds_map_find_first", {m});
    while (key.Kind() != VALUE_UNDEFINED) {
        seen.push_back(key.Kind() == VALUE_STRING ? Text(key) : "5");
        key = Call("ds_map_find_next", {m, key});
    }
    // Only the keys 5 and "n" survive the calls above, so the walk takes two steps.
    EXPECT_EQ(seen.size(), 2u);
    // The first key has no predecessor.
    EXPECT_EQ(Call("ds_map_find_previous", {m, Call("ds_map_find_first", {m})}).Kind(), VALUE_UNDEFINED);
}

TEST_F(DsBuiltins, MapReadsTheColonFormAndRefusesMalformedOnes) {
    const SValue m = R(Real("ds_map_create", {}));
    // The text holds two comma-separated records of three colon fields each, expected to give key
    // "A" with "B" and key 1 with 2.
    Call("ds_map_read", {m, S("3:41:42,0:3FF0000000000000:4000000000000000")});
    EXPECT_EQ(Real("ds_map_size", {m}), 2);
    EXPECT_EQ(Text(Call("ds_map_find_value", {m, S("A")})), "B");
    EXPECT_EQ(Real("ds_map_find_value", {m, R(1)}), 2);
    for (const char* bad : {"0:3FF000000000000000:00", "0:3F", "3:4:42", "1:41"}) {
        Call("ds_map_read", {m, S(bad)});
        // The size has to drop from 2 to at most 1, so a read does not keep the earlier contents,
        // even when its text is malformed.
        EXPECT_LE(Real("ds_map_size", {m}), 1) << bad;
    }
}

// Keys equal within the ds precision are one key, whichever road stores them,
// and a find_first/find_next walk ends even when a later precision makes two
// stored keys equal.
TEST_F(DsBuiltins, MapKeysEqualWithinThePrecisionAreOneKeyAndWalksEnd) {
    // Each case fills a fresh map, then checks its size, the value that 1e-10 finds, and that
    // walks forward and back each take exactly size steps.
    struct Case {
        const char* name;
        std::function<void(const SValue&)> fill;
        int size;
        double valueNearZero;  // what the key 1e-10 finds
    };
    // add keeps the first value (1) when a near key exists, while set and replace overwrite it
    // (2); the last case stores 0 and 0.25 before widening the precision to 1, making them equal
    // while the map still holds three keys.
    const std::vector<Case> cases = {
        {"add", [](const SValue& m) { Call("ds_map_add", {m, R(0), R(1)}); Call("ds_map_add", {m, R(1e-10), R(2)}); }, 1, 1},
        {"add int32 then near real",
         [](const SValue& m) { Call("ds_map_add", {m, SValue::Int32(0), R(1)}); Call("ds_map_add", {m, R(1e-10), R(2)}); }, 1, 1},
        {"set", [](const SValue& m) { Call("ds_map_set", {m, R(0), R(1)}); Call("ds_map_set", {m, R(1e-10), R(2)}); }, 1, 2},
        {"replace", [](const SValue& m) { Call("ds_map_add", {m, R(0), R(1)}); Call("ds_map_replace", {m, R(1e-10), R(2)}); }, 1, 2},
        {"colon text", [](const SValue& m) { Call("ds_map_read", {m, S("0:0000000000000000:3FF0000000000000,0:3DDB7CDFD9D7BDBB:4000000000000000")}); }, 1, 1},
        {"precision widened after the adds",
         [](const SValue& m) {
             Call("ds_map_add", {m, R(0), R(1)});
             Call("ds_map_add", {m, R(0.25), R(2)});
             Call("ds_map_add", {m, S("a"), R(3)});
             Call("ds_set_precision", {R(1)});
         },
         3, 1},
    };
    for (const Case& c : cases) {
        // The precision is global and the last case leaves it at 1, so every case, and the check
        // after the loop, restore 1e-8 first.
        Call("ds_set_precision", {R(1e-8)});
        const SValue m = R(Real("ds_map_create", {}));
        c.fill(m);
        EXPECT_EQ(Real("ds_map_size", {m}), c.size) << c.name;
        EXPECT_EQ(Real("ds_map_find_value", {m, R(1e-10)}), c.valueNearZero) << c.name;
        int steps = 0;
        // The cap of 10 steps stops a walk that never reaches undefined, so such a failure shows
        // as a wrong count instead of a hang.
        for (SValue key = Call("ds_map_find_first", {m}); key.Kind() != VALUE_UNDEFINED && steps < 10; ++steps)
            key = Call("ds_map_find_next", {m, key});
        EXPECT_EQ(steps, c.size) << c.name;
        steps = 0;
        for (SValue key = Call("ds_map_find_last", {m}); key.Kind() != VALUE_UNDEFINED && steps < 10; ++steps)
            key = Call("ds_map_find_previous", {m, key});
        EXPECT_EQ(steps, c.size) << c.name;
        Call("ds_map_destroy", {m});
    }
    Call("ds_set_precision", {R(1e-8)});
    const SValue m = R(Real("ds_map_create", {}));
    Call("ds_map_add", {m, R(0), R(1)});
    // Deleting by a key within the precision removes the stored 0.
    Call("ds_map_delete", {m, R(1e-10)});
    EXPECT_EQ(Real("ds_map_size", {m}), 0);
}

TEST_F(DsBuiltins, TextFormRoundTripsEveryKind) {
    LogLines log;
    const SValue l = R(Real("ds_list_create", {}));
    SValue array;
    // An array value is built by hand: a ref array owned by this SValue, grown to hold a real 4 at
    // element 0.
    array.pArray = SRefArray::New(&array);
    array.kind = VALUE_ARRAY;
    Array_GrowToElement(array.pArray, 0, 1)->SetReal(4);
    // Six entries, one for each kind the text carries, ending with an undefined SValue().
    Call("ds_list_add", {l, SValue::Int64(1LL << 40), SValue::Int32(-3), SValue::Bool(true), S("text"), array, SValue()});
    const SValue text = Call("ds_list_write", {l});
    const SValue copy = R(Real("ds_list_create", {}));
    Call("ds_list_read", {copy, text});
    const std::vector<uint32_t> kinds = {VALUE_INT64, VALUE_INT32, VALUE_BOOL, VALUE_STRING, VALUE_ARRAY, VALUE_UNDEFINED};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Call("ds_list_find_value", {copy, R(i)}).Kind(), kinds[size_t(i)]) << i;
    // The int64 keeps its full 2^40 value, which the kind check alone would not show.
    EXPECT_EQ(Call("ds_list_find_value", {copy, R(0)}).v64, 1LL << 40);
    EXPECT_EQ(Text(Call("ds_list_find_value", {copy, R(3)})), "text");

    // Legacy records (kind, real, text) read as their texts.
    CDsTextWriter legacy;
    // The first int32 is written as it stands, then a count of 1 and one record; the read yields
    // the record's text, not its real 2.0.
    legacy.WriteInt32(302);
    legacy.WriteInt32(1);
    legacy.WriteInt32(VALUE_REAL);
    legacy.WriteDouble(2.0);
    legacy.WriteInt32(2);
    legacy.WriteBytes("ab", 2);
    Call("ds_list_read", {copy, S(legacy.ToHex().c_str()), R(1)});
    EXPECT_EQ(Text(Call("ds_list_find_value", {copy, R(0)})), "ab");
    // Reading the current text again restores the six entries for the checks below.
    Call("ds_list_read", {copy, text});

    // Another kind's text, and impossible counts, leave the list as it was.
    const SValue s = R(Real("ds_stack_create", {}));
    Call("ds_stack_push", {s, R(1)});
    Call("ds_list_read", {copy, Call("ds_stack_write", {s})});
    // Still six entries, so the list reader refuses a stack's text without touching the list.
    EXPECT_EQ(Real("ds_list_size", {copy}), 6);
    for (const char* bad : {"2E010000FFFFFF7F", "2E010000FFFFFFFF", "2E01000001000000020000000000FF7F"}) {
        Call("ds_list_read", {copy, S(bad)});
        EXPECT_LE(Real("ds_list_size", {copy}), 6) << bad;
    }
    // A queue text whose indexes lie outside its storage is refused.
    const SValue q = R(Real("ds_queue_create", {}));
    Call("ds_queue_read", {q, S("CA000000050000000000000001000000050000000000000000F03F")});
    EXPECT_EQ(Real("ds_queue_size", {q}), 0);
    // A dequeue on the refused queue runs with no expectation on its result; it only has to
    // return.
    Call("ds_queue_dequeue", {q});
}

// One element of every value kind: the ones the text carries with their
// payloads, and kinds it cannot carry (vector, accessor, iterator ...).
std::vector<SValue> OneOfEveryKind() {
    std::vector<SValue> values;
    values.push_back(SValue::Real(2.5));
    values.push_back(SValue::String("text"));
    SValue array;
    array.pArray = SRefArray::New(&array);
    array.kind = VALUE_ARRAY;
    Array_GrowToElement(array.pArray, 0, 1)->SetReal(4);
    values.push_back(array);
    values.push_back(SValue::Pointer(reinterpret_cast<void*>(uintptr_t(0x1234))));
    values.push_back(SValue::Undefined());
    values.push_back(SValue::Int32(-3));
    values.push_back(SValue::Int64(1LL << 40));
    values.push_back(SValue::Bool(true));
    // Kinds with no factory here are built raw.
    for (uint32_t kind : {VALUE_NULL, VALUE_VEC3, VALUE_VEC4, VALUE_VEC44, VALUE_ACCESSOR, VALUE_ITERATOR}) {
        SValue v;
        // The payload is zeroed before the kind is set, so these values carry defined bits into
        // the writers.
        v.v64 = 0;
        v.kind = kind;
        values.push_back(v);
    }
    return values;
}

// Every container's text, read back and written again, is the text it was: no
// kind changes between the first write and the second.
TEST_F(DsBuiltins, TextReadAndWrittenAgainIsTheSameForEveryContainerAndKind) {
    LogLines log;
    struct Case {
        const char* create;
        std::function<void(const SValue&, const SValue&, int)> add;
        const char* write;
        const char* read;
    };
    // Maps use i as the key and priorities use i as the priority, so every value gets its own key
    // or priority.
    const std::vector<Case> cases = {
        {"ds_list_create", [](const SValue& c, const SValue& v, int) { Call("ds_list_add", {c, v}); }, "ds_list_write", "ds_list_read"},
        {"ds_map_create", [](const SValue& c, const SValue& v, int i) { Call("ds_map_add", {c, R(i), v}); }, "ds_map_write", "ds_map_read"},
        {"ds_stack_create", [](const SValue& c, const SValue& v, int) { Call("ds_stack_push", {c, v}); }, "ds_stack_write", "ds_stack_read"},
        {"ds_queue_create", [](const SValue& c, const SValue& v, int) { Call("ds_queue_enqueue", {c, v}); }, "ds_queue_write", "ds_queue_read"},
        {"ds_priority_create", [](const SValue& c, const SValue& v, int i) { Call("ds_priority_add", {c, v, R(i)}); }, "ds_priority_write", "ds_priority_read"},
    };
    const std::vector<SValue> values = OneOfEveryKind();
    for (const Case& c : cases) {
        const SValue first = R(Real(c.create, {}));
        // Every kind, including the ones the text cannot carry, goes into each container before
        // the first write.
        for (size_t i = 0; i < values.size(); ++i) c.add(first, values[i], int(i));
        const SValue text = Call(c.write, {first});
        const SValue second = R(Real(c.create, {}));
        Call(c.read, {second, text});
        EXPECT_EQ(Text(Call(c.write, {second})), Text(text)) << c.create;
    }
    // The grid is one row, wide enough for every value; the copy starts at 1x1, so the read has to
    // resize it for the two writes to match.
    const SValue grid = R(Real("ds_grid_create", {R(double(values.size())), R(1)}));
    for (size_t i = 0; i < values.size(); ++i) Call("ds_grid_set", {grid, R(double(i)), R(0), values[i]});
    const SValue gridText = Call("ds_grid_write", {grid});
    const SValue gridCopy = R(Real("ds_grid_create", {R(1), R(1)}));
    Call("ds_grid_read", {gridCopy, gridText});
    EXPECT_EQ(Text(Call("ds_grid_write", {gridCopy})), Text(gridText));
}

// A null read from the older list text stays a null through the current text.
TEST_F(DsBuiltins, NullFromTheOlderListTextSurvivesTheCurrentOne) {
    CDsTextWriter older;
    // The first int32 is written as it stands, then a count of 1 and a lone null kind with no
    // payload.
    older.WriteInt32(0x12D);
    older.WriteInt32(1);
    older.WriteInt32(VALUE_NULL);
    const SValue l = R(Real("ds_list_create", {}));
    Call("ds_list_read", {l, S(older.ToHex().c_str())});
    ASSERT_EQ(Call("ds_list_find_value", {l, R(0)}).Kind(), VALUE_NULL);
    const SValue written = Call("ds_list_write", {l});
    const SValue again = R(Real("ds_list_create", {}));
    Call("ds_list_read", {again, written});
    // The null has to keep its kind through a current write and read, not turn into another kind.
    EXPECT_EQ(Call("ds_list_find_value", {again, R(0)}).Kind(), VALUE_NULL);
    EXPECT_EQ(Text(Call("ds_list_write", {again})), Text(written));
}

TEST_F(DsBuiltins, MapTextRoundTripDropsMarks) {
    const SValue m = R(Real("ds_map_create", {}));
    const SValue inner = R(Real("ds_list_create", {}));
    Call("ds_map_add", {m, S("a"), S("b")});
    Call("ds_map_add", {m, R(3), R(4.5)});
    Call("ds_map_add_list", {m, S("l"), inner});
    const SValue copy = R(Real("ds_map_create", {}));
    // The copy gets the same three entries back from text, but no mark.
    Call("ds_map_read", {copy, Call("ds_map_write", {m})});
    EXPECT_EQ(Real("ds_map_size", {copy}), 3);
    EXPECT_EQ(Text(Call("ds_map_find_value", {copy, S("a")})), "b");
    EXPECT_EQ(Real("ds_map_find_value", {copy, R(3)}), 4.5);
    // Destroying the unmarked copy leaves inner alive, while clearing the marked original destroys
    // it.
    Call("ds_map_destroy", {copy});
    EXPECT_EQ(Real("ds_exists", {inner, R(DS_TYPE_LIST)}), 1);
    Call("ds_map_clear", {m});
    EXPECT_EQ(Real("ds_exists", {inner, R(DS_TYPE_LIST)}), 0);
}

TEST_F(DsBuiltins, PrecisionIsAbsolute) {
    // A negative precision is stored as its absolute value.
    Call("ds_set_precision", {R(-0.5)});
    EXPECT_EQ(g_DsPrecision, 0.5);
    // Restores 1e-8, since g_DsPrecision is global and would otherwise carry 0.5 into later tests.
    DsPrecision_Set(1e-08);
}

}  // namespace

TEST_F(DsBuiltins, MapDeleteRemovesOnlyTheMatchingKey) {
    // "plumless" and "buckeroo" share one CRC-32, so they share a bucket and a hash.
    struct Case {
        const char* deleted;
        std::vector<std::string> left;
    } cases[] = {
        {"buckeroo", {"plumless"}},
        {"plumless", {"buckeroo"}},
        {"absent", {"plumless", "buckeroo"}},
    };
    for (const Case& c : cases) {
        const SValue m = R(Real("ds_map_create", {}));
        // Both keys land in one bucket with one hash, so delete has to compare the key text itself
        // and not just the hash; "absent" matches neither and removes nothing.
        Call("ds_map_add", {m, S("plumless"), R(1)});
        Call("ds_map_add", {m, S("buckeroo"), R(2)});
        Call("ds_map_delete", {m, S(c.deleted)});
        EXPECT_EQ(Real("ds_map_size", {m}), double(c.left.size())) << c.deleted;
        for (const std::string& key : c.left)
            EXPECT_EQ(Real("ds_map_exists", {m, S(key.c_str())}), 1) << c.deleted << " took " << key;
        Call("ds_map_destroy", {m});
    }
}

TEST_F(DsBuiltins, CopyingAContainerOntoItselfKeepsIt) {
    const SValue m = R(Real("ds_map_create", {}));
    Call("ds_map_add", {m, S("a"), R(1)});
    // Source and destination are the same map, and its one entry is expected to survive, so the
    // copy cannot empty the destination before reading the source.
    Call("ds_map_copy", {m, m});
    EXPECT_EQ(Real("ds_map_size", {m}), 1);
    EXPECT_EQ(Real("ds_map_find_value", {m, S("a")}), 1);
    const SValue l = R(Real("ds_list_create", {}));
    Call("ds_list_add", {l, R(4)});
    // The same holds for a list: its one element stays.
    Call("ds_list_copy", {l, l});
    EXPECT_EQ(Real("ds_list_size", {l}), 1);
}
