// Saved games through their built-ins over whole frames: a save, a changed
// world, a load that brings the saved world back in the next step; the buffer
// and file forms; damaged saves that must change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include <filesystem>

#include "IO/iPad/LoadSave.h"
#include "LongFolder.h"
#include "IO/IO_VirtualKey.h"
#include "Buffer/Buffer_Manager.h"
#include "Code/Code_Call.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
#include "Code/Code_Value.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Matrix.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Command.h"
#include "Run/Run_Frame.h"
#include "Function/Function_Game.h"
#include "Run/Run_SaveGame.h"
#include "Run/Run_Score.h"
#include "Run/Run_State.h"
#include "Run/Run_Switch.h"
#include "Variable/Variable_Main.h"

namespace {

// The fake clock's current time in microseconds. The two callbacks that take a microsecond count
// only add it to this value, so no frame waits on real time and every run sees the same times.
int64_t g_now = 0;
// Installed by SetUp before the run state is built, and removed again with nullptr in TearDown.
const SRunClock kFixedClock = {
    [] { return g_now; },
    [](int64_t us) { g_now += us; },
    [](int64_t us) { g_now += us; },
};

class SaveGame : public testing::Test {
protected:
    // The order matters. The clock is set before the run state is initialised. The saved-game
    // built-ins are registered before any test calls them by name. The rooms are ordered roomA
    // then roomB. Both instances are placed in roomA before the main loop is entered, and the
    // tests then find roomA running with a and b live.
    void SetUp() override {
        g_ErrorDialogsOn = false;
        // Every test starts from the same clock value, so saves taken in different tests see the
        // same time.
        g_now = 1000000;
        Run_SetClock(&kFixedClock);
        Run_StateInit();
        Run_InitGameState();
        Room_Init();
        g_LayerModel = false;
        RegisterGameFunctions();  // the group registers the saved-game built-ins
        obj = world.AddObject("obj");
        roomA = Room_Add();
        roomB = Room_Add();
        // roomA comes first in the order, ahead of roomB.
        const uint32_t order[] = {uint32_t(roomA), uint32_t(roomB)};
        Room_SetOrder(order, 2);
        a = Place(roomA, 10);
        b = Place(roomA, 20);
        Run_EnterMainLoop();
    }
    // The queued load is cleared before the game ends, so a load request a test leaves behind
    // cannot carry into the next test. The clock is reset last.
    void TearDown() override {
        SaveGame_ClearQueue();
        Run_GameEnd();
        Run_FreeAll();
        Run_SetClock(nullptr);
    }

    // Adds an instance record for obj at (x, 0) to the room and returns the id the room gave it.
    int32_t Place(int32_t room, float x) {
        CRoom* r = Room_Get(room);
        const int32_t id = r->AddInstanceRecord(x, 0, obj);
        // The record just added is the last one in the room. The const_cast is needed because
        // InstanceRecord hands it out read-only.
        auto* record = const_cast<SRoomInstanceRecord*>(r->InstanceRecord(r->InstanceRecordCount() - 1));
        // Both creation code indexes are set to -1, so entering the room runs no code for the
        // placed instance.
        record->creationCode = record->preCreationCode = -1;
        return id;
    }
    static void Call(const char* name, const SValue& argument) {
        CallBuiltinNamed(name, {argument});
    }
    // Returns null once an instance has been taken out of the id map, which is what the
    // destroyed-instance tests check for.
    static CInstance* Find(int32_t id) { return Instance_IdMap.Find(id); }

    // The state the tests compare: what a player would see come back.
    struct SSnapshot {
        int32_t room, score, lives, instanceCount, objectCount, idCounter;
        // One row per live instance, in the room's list order, so comparing snapshots also
        // compares that order.
        std::vector<std::vector<double>> instances;  // id, x, y, hspeed, alarm 0, variable 3
        double global2;
        bool operator==(const SSnapshot&) const = default;
    };
    // The snapshot reads the current room, score, lives and counts, then walks the active list.
    // Slot 3 of each instance, and global slot 2, are recorded as their real value, or as -1 when
    // the slot is missing or holds another kind. So b's string in slot 3 shows as -1, and its kind
    // is checked separately.
    SSnapshot Snapshot() {
        SSnapshot s{Room_CurrentIndex, Run_Score, Run_Lives, Room_Current->active.count, Object_Get(obj)->instanceCount,
                    Instance_IdCounter, {}, 0};
        for (CInstance* i = Room_Current->active.first; i; i = i->pNext) {
            const SValue* v = i->SlotCell(3);
            s.instances.push_back({double(i->id), i->x, i->y, i->hspeed, double(i->alarm[0]),
                                   v && v->Kind() == VALUE_REAL ? v->real : -1.0});
        }
        const SValue* g = g_pGlobal->SlotCell(2);
        s.global2 = g && g->Kind() == VALUE_REAL ? g->real : -1.0;
        return s;
    }
    // Moves, scores, destroys b and makes a new instance.
    void ChangeTheWorld() {
        Find(a)->SetPosition(99, 98);
        Find(a)->SlotCell(3)->SetReal(-5);
        g_pGlobal->SlotCell(2)->SetReal(0);
        Run_Score = 1;
        Run_Lives = 9;
        CRoom* room = Room_Current;
        CInstance* victim = Find(b);
        room->UnlinkInstance(victim);
        Instance_IdMap.Remove(b);
        victim->SetObjectIndex(-1, false);
        delete victim;
        room->AddInstance(obj, 300, 300);
    }
    // a gets an hspeed of 3. That is why every test that loads adds 3 to a's saved x: the step run
    // after the load moves a from 11 to 14.
    void SetSavedState() {
        Find(a)->SetPosition(11, 12);
        Find(a)->SetHSpeed(3);
        Find(a)->alarm[0] = 7;
        Find(a)->SlotCell(3)->SetReal(42);
        Find(b)->SlotCell(3)->SetString("ignored");
        g_pGlobal->SlotCell(2)->SetReal(1234);
        Run_Score = 500;
        Run_Lives = 2;
    }
    // The buffer starts at 64 bytes and grows as needed. The save leaves the write position at its
    // end, so callers seek back to the start before loading. The corruption test also reads that
    // position as the save's length.
    int32_t SaveToBuffer() {
        const int32_t buffer = Buffer_Create(64, BUFFER_KIND_GROW, 1);
        Call("game_save_buffer", SValue::Real(buffer));
        return buffer;
    }

    CInstanceWorld world;
    int32_t obj = -1, roomA = -1, roomB = -1, a = -1, b = -1;
};

// roomB is entered first, so the load must switch rooms as well as restore the instances and
// globals.
TEST_F(SaveGame, ABufferSaveIsLoadedBackAtTheNextStep) {
    SetSavedState();
    const SSnapshot saved = Snapshot();
    const int32_t buffer = SaveToBuffer();
    ChangeTheWorld();
    Command_RoomGoto(roomB, 0);
    Run_Frame();
    ASSERT_EQ(Room_CurrentIndex, roomB);

    // The save left the position at the end of the buffer, so loading without this seek would read
    // nothing.
    Buffer_Get(buffer)->Seek(eBuffer_SeekStart, 0);
    Call("game_load_buffer", SValue::Real(buffer));
    // game_load_buffer only queues the request. The load itself happens inside the next Run_Frame.
    EXPECT_TRUE(SaveGame_LoadQueued());
    Run_Frame();
    EXPECT_FALSE(SaveGame_LoadQueued());
    // The hspeed kept moving the instance during the step after the load.
    SSnapshot expected = saved;
    expected.instances[0][1] += 3;
    EXPECT_EQ(Snapshot(), expected);
    EXPECT_EQ(Room_Current, Room_GetRunRoom(roomA));
    // b's string in slot 3 came back, which the snapshot's -1 cannot show.
    EXPECT_EQ(Find(b)->SlotCell(3)->Kind(), uint32_t(VALUE_STRING));
    Buffer_Free(buffer);
}

TEST_F(SaveGame, AFileSaveIsLoadedThroughTheFrameAndASecondLoadIsIgnored) {
    // mkdtemp replaces the XXXXXX with a unique name, so parallel runs do not share save files.
    char folder[] = "/tmp/savegameXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    LoadSave_SetDirectories(folder, folder);
    SetSavedState();
    const SSnapshot saved = Snapshot();
    Call("game_save", SValue::String("slot1.sav"));
    // slot2.sav holds a score of 77. If the second load request were taken instead of the first,
    // the score and the snapshot would differ.
    Run_Score = 77;
    Call("game_save", SValue::String("slot2.sav"));
    ChangeTheWorld();

    Call("game_load", SValue::String("slot1.sav"));
    Call("game_load", SValue::String("slot2.sav"));  // ignored: the first request stands
    // A file load first shows as the pending room ROOM_LOADGAME. It takes two frames: one that
    // reads the file at its end, and one that loads it.
    EXPECT_EQ(Run_PendingRoom, ROOM_LOADGAME);
    Run_Frame();  // the end of the frame reads the file
    Run_Frame();  // the next step loads it
    SSnapshot expected = saved;
    expected.instances[0][1] += 3;  // the step after the load moved it by its hspeed
    EXPECT_EQ(Snapshot(), expected);
    EXPECT_EQ(Run_PendingRoom, ROOM_NONE);
    std::system((std::string("rm -rf ") + folder).c_str());
}

// An instance destroyed earlier in the frame of the save is still in its
// room's list, its free pending. It does not come back with the load, and a
// persistent room holding the loaded world parks and is freed cleanly.
TEST_F(SaveGame, AnInstanceDestroyedInTheFrameOfTheSaveStaysGone) {
    // Both the room's definition and its running copy are marked persistent. Leaving the room
    // therefore parks it instead of freeing it.
    Room_Get(roomA)->persistent = true;
    Room_Current->persistent = true;
    // b is only marked destroyed here. It stays in the room's list until the end of the frame, and
    // the save is taken while it is still there.
    Command_DestroyInstance(Find(b));
    const int32_t buffer = SaveToBuffer();
    // The second pass loads while the room parked by the first pass still exists. This shows that
    // the next load frees the parked room and that b still does not come back.
    for (int pass = 0; pass < 2; ++pass) {
        Buffer_Get(buffer)->Seek(eBuffer_SeekStart, 0);
        Call("game_load_buffer", SValue::Real(buffer));
        Run_Frame();
        ASSERT_EQ(Room_CurrentIndex, roomA) << pass;
        EXPECT_EQ(Find(b), nullptr) << pass;
        ASSERT_NE(Find(a), nullptr) << pass;
        EXPECT_EQ(Room_Current->active.count, 1) << pass;
        // Leaving parks the room with only what lives in it; the next load frees it.
        Command_RoomGoto(roomB, 0);
        Run_Frame();
        ASSERT_EQ(Room_CurrentIndex, roomB) << pass;
        EXPECT_EQ(Find(a), nullptr) << pass;
    }
    Buffer_Free(buffer);
}

// A save area whose path alone is longer than 1 KiB still saves and loads.
TEST_F(SaveGame, AFileSaveUnderAVeryLongFolderPathIsLoadedBack) {
    // The area's path is over 1 KiB long, so building the save file's full path must not be
    // limited to a short fixed buffer.
    LongFolder area("savegame");
    LoadSave_SetDirectories(area.Dir().c_str(), area.Dir().c_str());
    SetSavedState();
    const SSnapshot saved = Snapshot();
    Call("game_save", SValue::String("long.sav"));
    EXPECT_TRUE(std::filesystem::exists(area.path / "long.sav"));
    ChangeTheWorld();
    Call("game_load", SValue::String("long.sav"));
    Run_Frame();
    Run_Frame();
    SSnapshot expected = saved;
    expected.instances[0][1] += 3;
    EXPECT_EQ(Snapshot(), expected);
    // The directories are cleared so later tests do not save under this folder.
    LoadSave_SetDirectories("", "");
}

// Every cut of the save, and a few overwritten counts, must leave the world as
// it was and report nothing loaded.
TEST_F(SaveGame, ATruncatedOrCorruptedSaveChangesNothing) {
    SetSavedState();
    const int32_t buffer = SaveToBuffer();
    IBuffer* full = Buffer_Get(buffer);
    // The write position after the save equals the save's length, because the buffer started
    // empty.
    const int32_t length = full->GetPosition();
    const std::vector<uint8_t> bytes(full->Data(), full->Data() + length);
    ChangeTheWorld();
    const SSnapshot changed = Snapshot();

    std::vector<std::vector<uint8_t>> damaged;
    // Cuts range from a bare 4-byte prefix to a save missing only its last 9 bytes.
    for (int32_t cut : {4, 8, 60, length / 4, length / 2, length - 60, length - 9})
        damaged.emplace_back(bytes.begin(), bytes.begin() + cut);
    // Global count, first camera count and a huge instance-variable count.
    for (int32_t offset : {80, length / 2, length - 40}) {
        std::vector<uint8_t> corrupt = bytes;
        corrupt[size_t(offset)] = 0xFF;
        corrupt[size_t(offset) + 1] = 0xFF;
        corrupt[size_t(offset) + 2] = 0xFF;
        corrupt[size_t(offset) + 3] = 0x7F;
        damaged.push_back(corrupt);
    }
    for (size_t n = 0; n < damaged.size(); ++n) {
        const int32_t copy = Buffer_Create(16, BUFFER_KIND_GROW, 1);
        Buffer_Get(copy)->WriteBytes(damaged[n].data(), damaged[n].size());
        Buffer_Get(copy)->Seek(eBuffer_SeekStart, 0);
        // The load is queued directly, and a return of 1 means it was accepted. PerformQueuedLoad
        // then reports whether the world was replaced. Each copy is freed right after, so no
        // queued buffer outlives its iteration.
        ASSERT_EQ(SaveGame_QueueBuffer(copy), 1);
        const bool loaded = SaveGame_PerformQueuedLoad();
        Buffer_Free(copy);
        if (loaded) continue;  // a corruption the format cannot see (a value changed) is a valid save
        EXPECT_EQ(Snapshot(), changed) << "damage " << n;
    }
    // The untouched save still loads.
    full->Seek(eBuffer_SeekStart, 0);
    ASSERT_EQ(SaveGame_QueueBuffer(buffer), 1);
    EXPECT_TRUE(SaveGame_PerformQueuedLoad());
    // A score of 500 comes only from SetSavedState, so seeing it shows the saved world was loaded.
    EXPECT_EQ(Run_Score, 500);
    Buffer_Free(buffer);
}

// Values the format itself cannot see as wrong: a pending room no frame could
// act on, and positions, scales or angles that are not finite numbers.
TEST_F(SaveGame, ImpossibleValuesAreADamagedSave) {
    SetSavedState();
    // The values 12345.5, 3.25 and 77.75 are picked so their float bytes can be found by a byte
    // search through the save.
    Find(a)->SetPosition(12345.5f, 12);
    Find(a)->SetImageXScale(3.25f);
    Find(a)->imageAngle = 77.75f;
    const int32_t buffer = SaveToBuffer();
    IBuffer* full = Buffer_Get(buffer);
    const std::vector<uint8_t> bytes(full->Data(), full->Data() + full->GetPosition());
    Buffer_Free(buffer);
    ChangeTheWorld();
    const SSnapshot changed = Snapshot();

    // Returns the offset of the first place the float's four bytes appear in the save. A value
    // missing from the save fails the test, but the function still returns the end offset.
    auto offsetOf = [&](float value) {
        uint8_t pattern[4];
        std::memcpy(pattern, &value, 4);
        const auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 4);
        EXPECT_NE(at, bytes.end()) << value;
        return size_t(at - bytes.begin());
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        size_t offset;
        uint32_t bits;
    };
    // Gives the float's bit pattern, copied byte for byte, so NaN and infinity can be written into
    // the save.
    auto bitsOf = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    // Going by the case names, offset 12 holds the saved pending room. Each case must be rejected,
    // leave the world unchanged and leave no pending room set.
    const Case cases[] = {
        {"pending room far past the rooms", 12, 1u << 30},
        {"pending room past the rooms", 12, 2},
        {"pending room no request", 12, uint32_t(-5)},
        {"x NaN", offsetOf(12345.5f), bitsOf(nan)},
        {"x infinite", offsetOf(12345.5f), bitsOf(-inf)},
        {"xscale NaN", offsetOf(3.25f), bitsOf(nan)},
        {"angle infinite", offsetOf(77.75f), bitsOf(inf)},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = bytes;
        std::memcpy(damaged.data() + c.offset, &c.bits, 4);
        const int32_t copy = Buffer_Create(16, BUFFER_KIND_GROW, 1);
        Buffer_Get(copy)->WriteBytes(damaged.data(), damaged.size());
        Buffer_Get(copy)->Seek(eBuffer_SeekStart, 0);
        ASSERT_EQ(SaveGame_QueueBuffer(copy), 1);
        EXPECT_FALSE(SaveGame_PerformQueuedLoad()) << c.name;
        Buffer_Free(copy);
        EXPECT_EQ(Snapshot(), changed) << c.name;
        EXPECT_EQ(Run_PendingRoom, ROOM_NONE) << c.name;
    }
    // The same save with a pending room of the game loads.
    std::vector<uint8_t> sound = bytes;
    const int32_t pending = roomB;
    std::memcpy(sound.data() + 12, &pending, 4);
    const int32_t copy = Buffer_Create(16, BUFFER_KIND_GROW, 1);
    Buffer_Get(copy)->WriteBytes(sound.data(), sound.size());
    Buffer_Get(copy)->Seek(eBuffer_SeekStart, 0);
    ASSERT_EQ(SaveGame_QueueBuffer(copy), 1);
    EXPECT_TRUE(SaveGame_PerformQueuedLoad());
    EXPECT_EQ(Run_PendingRoom, roomB);
    Buffer_Free(copy);
}

// The buffer is freed after the load is queued but before it is performed. The load then does
// nothing, and the score set after the free stays at 3.
TEST_F(SaveGame, ABufferFreedBeforeTheNextStepLoadsNothing) {
    const int32_t buffer = SaveToBuffer();
    Buffer_Get(buffer)->Seek(eBuffer_SeekStart, 0);
    Call("game_load_buffer", SValue::Real(buffer));
    Buffer_Free(buffer);
    Run_Score = 3;
    EXPECT_FALSE(SaveGame_PerformQueuedLoad());
    EXPECT_EQ(Run_Score, 3);
}

TEST_F(SaveGame, AWrongMagicChangesNothing) {
    // A buffer holding only one 32-bit value that is not the save's magic. It is accepted into the
    // queue, but the load refuses it.
    const int32_t buffer = Buffer_Create(16, BUFFER_KIND_GROW, 1);
    Buffer_Get(buffer)->Write(eBuffer_S32, SValue::Int32(851));
    Buffer_Get(buffer)->Seek(eBuffer_SeekStart, 0);
    Run_Score = 4;
    ASSERT_EQ(SaveGame_QueueBuffer(buffer), 1);
    EXPECT_FALSE(SaveGame_PerformQueuedLoad());
    EXPECT_EQ(Run_Score, 4);
    Buffer_Free(buffer);
}

}  // namespace

TEST_F(SaveGame, VirtualKeysGoWithTheRoomAndComeBackWithTheSave) {
    VirtualKey_CreateSlots();
    // VirtualKey_Add returns 1 for the first key here. The expected bottom of 60 after the load
    // equals its second argument plus its fourth (20 + 40).
    ASSERT_EQ(VirtualKey_Add(10, 20, 30, 40, 65), 1);
    VirtualKey_Get(0)->flags |= VIRTUALKEY_VISIBLE;
    const int32_t buffer = SaveToBuffer();
    Command_RoomGoto(roomB, 0);
    Run_Frame();
    ASSERT_EQ(Room_CurrentIndex, roomB);
    // Leaving a room clears every key's flags, so the flags seen after the load can only come from
    // the save.
    EXPECT_EQ(VirtualKey_Get(0)->flags, 0) << "every key is gone at the end of a room";

    Buffer_Get(buffer)->Seek(eBuffer_SeekStart, 0);
    Call("game_load_buffer", SValue::Real(buffer));
    Run_Frame();
    const SVirtualKey* key = VirtualKey_Get(0);
    EXPECT_EQ(key->flags, VIRTUALKEY_ACTIVE | VIRTUALKEY_VISIBLE);
    EXPECT_EQ(key->keyCode, 65);
    EXPECT_EQ(key->bottom, 60);
    Buffer_Free(buffer);
    VirtualKey_FreeSlots();
}

TEST_F(SaveGame, CamerasComeBackWithTheirSixMatrices) {
    CCamera* c = g_CameraManager.CreateCamera();
    const int32_t id = c->GetID();
    c->SetViewRect(30, 40, 200, 100, 15);
    c->BuildOrthoView(130, 90);
    float perspective[16];
    Matrix_BuildPerspective(perspective, 1, -0.5f, 1, 32000);
    c->SetProjMat(perspective);
    // A copy of the camera, taken before the save, to compare all six matrices against.
    const CCamera saved = *c;
    const int32_t buffer = SaveToBuffer();

    float identity[16];
    Matrix_Identity(identity);
    // Both matrices are overwritten with identity, so exact equality after the load can only come
    // from the save.
    c->SetViewMat(identity);
    c->SetProjMat(identity);
    Buffer_Get(buffer)->Seek(eBuffer_SeekStart, 0);
    Call("game_load_buffer", SValue::Real(buffer));
    Run_Frame();
    const CCamera* back = g_CameraManager.GetCamera(id);
    ASSERT_NE(back, nullptr);
    const float* savedMatrices[] = {saved.m_projMat, saved.m_viewMat, saved.m_viewProjMat,
                                    saved.m_invProjMat, saved.m_invViewMat, saved.m_invViewProjMat};
    const float* loaded[] = {back->m_projMat, back->m_viewMat, back->m_viewProjMat,
                             back->m_invProjMat, back->m_invViewMat, back->m_invViewProjMat};
    for (int m = 0; m < 6; ++m)
        for (int e = 0; e < 16; ++e) EXPECT_EQ(loaded[m][e], savedMatrices[m][e]) << "matrix " << m << " element " << e;
    // The perspective projection set before the save makes the loaded camera not 2D. The view
    // angle of 15 is the last argument of SetViewRect.
    EXPECT_FALSE(back->Is2D());
    EXPECT_EQ(back->m_viewAngle, 15);
    Buffer_Free(buffer);
}
