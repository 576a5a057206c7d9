// Asynchronous buffer save and load: groups, the files they touch, the buffer
// hold of a pending load and the one Other 72 event per job.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Buffer/Buffer_Async.h"
#include "BufferCall.h"
#include "EventRecorder.h"
#include "IO/iPad/LoadSave.h"
#include "ImageFixture.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Run/Run_Async.h"
#include "Run/Run_State.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_HttpJobs.h"

namespace {

// What one save or load event reported: the id, status and error fields read from its map.
struct SSaveLoadEvent {
    double id, status, error;
};
std::vector<SSaveLoadEvent> s_events;

// Reads a real field from the event map; -99 stands for a missing map or key, so an absent field
// fails any comparison with the expected values.
double Field(const CDsMap* map, const char* key) {
    const SDsMapEntry* e = map ? map->Find(key) : nullptr;
    return e ? e->value.real : -99;
}

// Installed as routine 1 in SetUp; reads the map in Run_AsyncLoad while the event runs, so it
// records the job being delivered at that moment.
void SeeEvent(CInstance*, CInstance*) {
    const CDsMap* map = DsMap_Get(Run_AsyncLoad);
    s_events.push_back({Field(map, "id"), Field(map, "status"), Field(map, "error")});
}

// Each test gets its own save and bundle folders and one listener instance whose Other 72 event
// runs SeeEvent; SetUp adds that event, builds the event lists, then creates the instance.
class BufferAsync : public BufferBuiltins {
protected:
    TempFolder save, bundle;
    CInstanceWorld world;

    void SetUp() override {
        BufferBuiltins::SetUp();
        LoadSave_SetDirectories(save.path.c_str(), bundle.path.c_str());
        // With the bundle folder as working directory, bare names such as a.bin later find the
        // files the tests write into the bundle.
        LoadSave_SetWorkingDirectory((bundle.path + "/").c_str());
        EventRecorder_Install();
        EventRecorder_SetRoutine(1, SeeEvent);
        const int32_t object = world.AddObject("listener");
        AddOwnEvent(object, EVENT_OTHER, 72, 1);
        Object_BuildEventLists();
        world.Create(object);
        s_events.clear();
    }
    void TearDown() override {
        // Pending jobs and their maps are freed first; the base teardown then frees the buffers.
        Http_FreeAll();
        DsMap_FreeAll();
        EventRecorder_Remove();
        LoadSave_SetWorkingDirectory(nullptr);
        BufferBuiltins::TearDown();
    }
    // A five-byte fixed buffer with alignment 1 holding "hello"; the tests take slices of it by
    // offset and size.
    int Hello() {
        const int id = int(Num("buffer_create", {R(5), R(BUFFER_KIND_FIXED), R(1)}));
        Call("buffer_write", {R(id), R(eBuffer_Text), S("hello")});
        return id;
    }
    std::string Saved(const std::string& name) const {
        std::string bytes;
        if (FILE* f = fopen((save.path + "/" + name).c_str(), "rb")) {
            for (int c; (c = fgetc(f)) != EOF;) bytes.push_back(char(c));
            fclose(f);
        }
        return bytes;
    }
    // Clears the captured error before a step whose message is checked, so LastErrorText shows
    // only that step.
    static void Fresh() {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
    }
};

TEST_F(BufferAsync, ASaveOutsideAGroupGoesToDefaultWithTheBytesOfTheCall) {
    const int buffer = Hello();
    // The id the job will get is read before the call, so the returned id can be checked against
    // it.
    const int32_t expectedId = Http_NextJobId();
    const double id = Num("buffer_save_async", {R(buffer), S("slot.sav"), R(0), R(5)});
    EXPECT_EQ(id, expectedId);
    // The buffer is changed after the call, yet the file below still says "hello", so the bytes
    // are taken when the call is made.
    Call("buffer_poke", {R(buffer), R(0), R(eBuffer_U8), R('J')});
    EXPECT_EQ(Saved("default/slot.sav"), "") << "written in the asynchronous pass";
    // Runs the pending jobs: as the checks below show, it writes the file, raises one event and
    // frees the job list and its map.
    Async_DeliverResults();
    EXPECT_EQ(Saved("default/slot.sav"), "hello");
    ASSERT_EQ(s_events.size(), 1u);
    EXPECT_EQ(s_events[0].id, id);
    EXPECT_EQ(s_events[0].status, 1);
    EXPECT_EQ(s_events[0].error, 0);
    EXPECT_EQ(g_pHttpHead, nullptr);
    EXPECT_EQ(DsMap_Count(), 0);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(BufferAsync, SaveRangesOutsideTheBufferAreClipped) {
    const int buffer = Hello();
    struct Case {
        int offset, size;
        const char* expected;
    } cases[] = {
        {0, -1, "hello"}, {-5, 3, "hel"}, {3, 100, "lo"}, {10, 2, ""}, {4, -7, "o"}, {-2000000000, 2000000000, "hello"},
    };
    // From the cases: a negative offset counts as 0 and a negative size as the rest of the buffer,
    // so offset -5 size 3 gives "hel" and offset 4 size -7 gives "o"; offset 3 size 100 is cut to
    // "lo", offset 10 gives empty content, and the huge pair still gives the whole buffer.
    for (const Case& c : cases) {
        Num("buffer_save_async", {R(buffer), S("clip.sav"), R(c.offset), R(c.size)});
        Async_DeliverResults();
        EXPECT_EQ(Saved("default/clip.sav"), c.expected) << c.offset << ", " << c.size;
    }
}

TEST_F(BufferAsync, SaveNamesStayInsideTheSaveArea) {
    // The save area one level down in a folder of the test's own, so a write
    // that escapes it lands where the test can see it.
    TempFolder outer;
    const std::string area = outer.path + "/save";
    LoadSave_SetDirectories(area.c_str(), bundle.path.c_str());
    const int buffer = Hello();
    struct Case {
        const char* name;
        double status;
        const char* where;  // relative to the outer folder; null: written nowhere
    } cases[] = {
        {"../../escape.sav", 0, nullptr},
        {"../../../escape.sav", 0, nullptr},
        {"../beside.sav", 1, "save/beside.sav"},
        {"sub/./in.sav", 1, "save/default/sub/in.sav"},
    };
    // Names that climb two or more levels above the save area fail with status 0; one level up
    // from default lands beside it inside the area, and a "." part is dropped.
    for (const Case& c : cases) {
        s_events.clear();
        Num("buffer_save_async", {R(buffer), S(c.name), R(0), R(-1)});
        Async_DeliverResults();
        ASSERT_EQ(s_events.size(), 1u) << c.name;
        EXPECT_EQ(s_events[0].status, c.status) << c.name;
        if (c.where) { EXPECT_TRUE(std::filesystem::exists(outer.path + "/" + c.where)) << c.name; }
    }
    EXPECT_FALSE(std::filesystem::exists(outer.path + "/escape.sav"));
    EXPECT_FALSE(std::filesystem::exists("/escape.sav"));
    // Puts back the fixture's own save area.
    LoadSave_SetDirectories(save.path.c_str(), bundle.path.c_str());
}

TEST_F(BufferAsync, AGroupOfSavesIsOneJobInTheGroupsFolder) {
    const int buffer = Hello();
    Call("buffer_async_group_begin", {S("chapter")});
    // Inside a group each save returns -1; the job id comes from buffer_async_group_end.
    EXPECT_EQ(Num("buffer_save_async", {R(buffer), S("one"), R(0), R(2)}), -1);
    EXPECT_EQ(Num("buffer_save_async", {R(buffer), S("two"), R(2), R(3)}), -1);
    const double id = Num("buffer_async_group_end", {});
    EXPECT_GE(id, 0);
    Async_DeliverResults();
    // Files go to the group's folder instead of default, each with its own slice: offset 0 size 2
    // is "he", offset 2 size 3 is "llo".
    EXPECT_EQ(Saved("chapter/one"), "he");
    EXPECT_EQ(Saved("chapter/two"), "llo");
    // The whole group raises a single event.
    ASSERT_EQ(s_events.size(), 1u);
    EXPECT_EQ(s_events[0].id, id);
    EXPECT_EQ(s_events[0].status, 1);
}

TEST_F(BufferAsync, LoadsLookInTheGroupFolderThenAtTheBareName) {
    std::filesystem::create_directories(save.path + "/default");
    save.Write("default/in.bin", "ABC");
    save.Write("bare.bin", "xyz");
    const int buffer = int(Num("buffer_create", {R(8), R(BUFFER_KIND_FIXED), R(1)}));
    // The first load puts the whole file at offset 2, the second puts 2 bytes of "xyz" at offset
    // 6, and the third names a file found in neither place.
    const double first = Num("buffer_load_async", {R(buffer), S("in.bin"), R(2), R(-1)});
    const double second = Num("buffer_load_async", {R(buffer), S("bare.bin"), R(6), R(2)});
    const double missing = Num("buffer_load_async", {R(buffer), S("nowhere.bin"), R(0), R(-1)});
    EXPECT_EQ(Bytes(buffer, 8), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0})) << "loaded in the asynchronous pass";
    Async_DeliverResults();
    EXPECT_EQ(Bytes(buffer, 8), (std::vector<int>{0, 0, 'A', 'B', 'C', 0, 'x', 'y'}));
    ASSERT_EQ(s_events.size(), 3u);
    // Newest job first: jobs go in at the head of the list.
    EXPECT_EQ(s_events[0].id, missing);
    EXPECT_EQ(s_events[0].status, 0);
    EXPECT_EQ(s_events[1].id, second);
    EXPECT_EQ(s_events[2].id, first);
    EXPECT_EQ(s_events[2].status, 1);
    // Once delivered, the loads no longer hold the buffer.
    EXPECT_EQ(Buffer_Get(buffer)->Users(), 0);
}

TEST_F(BufferAsync, APendingLoadHoldsItsBuffer) {
    save.Write("grow.bin", "0123456789");
    const int buffer = int(Num("buffer_create", {R(4), R(BUFFER_KIND_GROW), R(1)}));
    // The pending load counts as one user of the buffer until delivery, so deletion and resizing
    // are refused with that count in the message.
    Num("buffer_load_async", {R(buffer), S("grow.bin"), R(0), R(-1)});
    struct Case {
        const char* name;
        std::vector<SValue> args;
        const char* message;
    } cases[] = {
        {"buffer_delete", {R(buffer)}, "Cannot delete buffer, it's in use by 1 others"},
        {"buffer_resize", {R(buffer), R(64)}, "Cannot resize buffer, it's in use by 1 others"},
    };
    for (const Case& c : cases) {
        Fresh();
        CallBuiltinNamed(c.name, c.args);
        EXPECT_NE(LastErrorText().find(c.message), std::string::npos) << c.name;
    }
    Fresh();
    EXPECT_EQ(Num("buffer_get_size", {R(buffer)}), 4);
    // A grow buffer in use writes as a fixed one: no room is no room.
    const uint8_t* block = Buffer_Get(buffer)->Data();
    // At size 4 the first U32 fits and returns 0; the second would need bytes 4 to 7 and returns
    // -2 instead of growing, and the block pointer stays the same.
    EXPECT_EQ(Buffer_Get(buffer)->Write(eBuffer_U32, R(1)), 0);
    EXPECT_EQ(Buffer_Get(buffer)->Write(eBuffer_U32, R(2)), -2);
    EXPECT_EQ(Buffer_Get(buffer)->Data(), block);
    Async_DeliverResults();
    // The load itself grows it; afterwards it is free again.
    EXPECT_EQ(Num("buffer_get_size", {R(buffer)}), 10);
    Call("buffer_resize", {R(buffer), R(64)});
    EXPECT_EQ(Num("buffer_get_size", {R(buffer)}), 64);
    Call("buffer_delete", {R(buffer)});
    EXPECT_EQ(Num("buffer_exists", {R(buffer)}), 0);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(BufferAsync, GroupLoadsComeWhollyFromTheBundleOrWhollyFromTheSaveArea) {
    bundle.Write("a.bin", "a");
    bundle.Write("b.bin", "b");
    const int buffer = int(Num("buffer_create", {R(4), R(BUFFER_KIND_FIXED), R(1)}));
    LogLines log;
    Call("buffer_async_group_begin", {S("g")});
    // a.bin is in the bundle but c.bin is not, so the group mixes sources; end refuses it with -1
    // and logs the counts it found.
    Num("buffer_load_async", {R(buffer), S("a.bin"), R(0), R(1)});
    Num("buffer_load_async", {R(buffer), S("c.bin"), R(1), R(1)});
    EXPECT_EQ(Num("buffer_async_group_end", {}), -1);
    EXPECT_NE(LastErrorText().find("Do not mix buffer loads from bundle and savedata in one group."), std::string::npos);
    EXPECT_EQ(log.Count("LOAD: numFiles 2, numBundleFiles 1"), 1);
    // A refused group leaves no hold on the buffer.
    EXPECT_EQ(Buffer_Get(buffer)->Users(), 0);

    Fresh();
    Call("buffer_async_group_begin", {S("g")});
    Num("buffer_load_async", {R(buffer), S("a.bin"), R(0), R(1)});
    Num("buffer_load_async", {R(buffer), S("b.bin"), R(1), R(1)});
    // Both files come from the bundle, so the group is accepted.
    EXPECT_GE(Num("buffer_async_group_end", {}), 0);
    Async_DeliverResults();
    EXPECT_EQ(Bytes(buffer, 2), (std::vector<int>{'a', 'b'}));
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(BufferAsync, GroupMisuseIsReported) {
    const int buffer = Hello();
    struct Case {
        const char* label;
        std::function<void()> steps;
        const char* message;
    } cases[] = {
        {"end without begin", [] { EXPECT_EQ(Num("buffer_async_group_end", {}), -1); }, "no matching buffer_group_begin"},
        {"slash in the name",
         [] {
             // The end that follows finds no open group, so a begin with a slash in the name
             // opened none; Fresh drops the begin's own message first.
             Call("buffer_async_group_begin", {S("a/b")});
             Fresh();
             EXPECT_EQ(Num("buffer_async_group_end", {}), -1);
         },
         "no matching buffer_group_begin"},
        {"space in the name", [] { Call("buffer_async_group_begin", {S("a b")}); },
         "Group name should not contain whitespace or slash characters."},
        {"two groups",
         [] {
             Call("buffer_async_group_begin", {S("x")});
             Call("buffer_async_group_begin", {S("y")});
         },
         "only one buffer group at a time"},
        {"empty group",
         [] {
             Call("buffer_async_group_begin", {S("e")});
             EXPECT_EQ(Num("buffer_async_group_end", {}), -1);
         },
         "no content in group to save"},
        {"save then load",
         [buffer] {
             Call("buffer_async_group_begin", {S("m")});
             Call("buffer_save_async", {R(buffer), S("s"), R(0), R(1)});
             Call("buffer_load_async", {R(buffer), S("l"), R(0), R(1)});
         },
         "mixing async save and loads in the same group"},
        {"bad id", [] { Call("buffer_save_async", {R(99), S("s"), R(0), R(1)}); }, "Illegal Buffer Index 99"},
    };
    // Each case starts from a fresh error state after Buffer_AsyncReset, so a group left open by
    // one case does not carry into the next.
    for (const Case& c : cases) {
        Fresh();
        Buffer_AsyncReset();
        c.steps();
        EXPECT_NE(LastErrorText().find(c.message), std::string::npos) << c.label << ": " << LastErrorText();
    }
    // A final reset leaves the buffer with no users, although some cases left saves or loads in an
    // open group.
    Buffer_AsyncReset();
    EXPECT_EQ(Buffer_Get(buffer)->Users(), 0);
}

TEST_F(BufferAsync, GroupOptions) {
    struct Case {
        const char* option;
        SValue value;
        double result;
    } cases[] = {
        {"subtitle", S("t"), 1}, {"slottitle", S("s"), 1}, {"showdialog", R(1), 1}, {"temprloc", S("x"), 0},
        {"savepadindex", R(2), 0}, {"saveslotsize", R(9), 0}, {"vita_outofspace_msg", R(1), 0},
        {"accountindex", R(3), 0}, {"other", R(0), 0},
    };
    LogLines log;
    // Only subtitle, slottitle and showdialog answer 1, the rest answer 0, and the unknown name is
    // logged exactly once.
    for (const Case& c : cases) EXPECT_EQ(Num("buffer_async_group_option", {S(c.option), c.value}), c.result) << c.option;
    EXPECT_EQ(log.Count("unknown option other passed to F_BUFFER_Async_Group_Option"), 1);
}

}  // namespace
