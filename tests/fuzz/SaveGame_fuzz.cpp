// Fuzz target: saved games loaded from a buffer into a running world of two
// rooms, then a frame. A damaged save is refused and changes nothing; a save
// that loads leaves a world the next frame can run.
#include <cstring>

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Error.h"
#include "Code/Code_Global.h"
#include "FuzzSupport.h"
#include "Function/Function_Game.h"
#include "InstanceWorld.h"
#include "Object/Object_Instance.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Run/Run_SaveGame.h"
#include "Run/Run_Score.h"
#include "Run/Run_State.h"

using namespace vnfuzz;

namespace {

// The clock's first function returns g_now and the other two both add the given microseconds to
// it, so time moves only by what the run itself asks for and each input meets the same clock.
int64_t g_now = 0;
const SRunClock kFixedClock = {
    [] { return g_now; },
    [](int64_t us) { g_now += us; },
    [](int64_t us) { g_now += us; },
};

// The record just added is the last one, at index count - 1, and InstanceRecord hands it out
// read-only, hence the const_cast before both creation code fields are set to -1.
int32_t Place(int32_t room, int32_t object, float x) {
    CRoom* r = Room_Get(room);
    const int32_t id = r->AddInstanceRecord(x, 0, object);
    auto* record = const_cast<SRoomInstanceRecord*>(r->InstanceRecord(r->InstanceRecordCount() - 1));
    record->creationCode = record->preCreationCode = -1;
    return id;
}

// Only the buffer's used bytes are copied, not its whole grown capacity, and the buffer is freed
// before the copy is returned.
Bytes Saved() {
    const int32_t buffer = Buffer_Create(64, BUFFER_KIND_GROW, 1);
    Call("game_save_buffer", {SValue::Real(buffer)});
    IBuffer* b = Buffer_Get(buffer);
    Bytes bytes(b->Data(), b->Data() + b->UsedSize());
    Buffer_Free(buffer);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    g_ErrorDialogsOn = false;
    g_now = 1000000;
    Run_SetClock(&kFixedClock);
    Run_StateInit();
    Run_InitGameState();
    Room_Init();
    g_LayerModel = false;
    RegisterGameFunctions();
    static CInstanceWorld world;
    const int32_t obj = world.AddObject("obj");
    // Room A is first in the order and B second, so the world has a next room to go to.
    const int32_t roomA = Room_Add(), roomB = Room_Add();
    const uint32_t order[] = {uint32_t(roomA), uint32_t(roomB)};
    Room_SetOrder(order, 2);
    const int32_t a = Place(roomA, obj, 10);
    Place(roomA, obj, 20);
    // first is used unchecked after this, so the instance placed with id a must exist once the
    // main loop is entered.
    Run_EnterMainLoop();
    CInstance* first = Instance_IdMap.Find(a);
    // Position, speed, alarm, an instance slot, a global string and the score are all set away
    // from their starting values, so the saved bytes carry state a faulty load would visibly lose.
    first->SetPosition(11, 12);
    first->SetHSpeed(3);
    first->alarm[0] = 7;
    first->SlotCell(3)->SetReal(42);
    g_pGlobal->SlotCell(2)->SetString("kept");
    Run_Score = 500;
    const Bytes plain = Saved();
    // The second seed differs from the first only in lives and direction.
    Run_Lives = 2;
    first->SetDirection(45);
    const Bytes moved = Saved();
    if (WriteSeedsIfAsked({plain, moved})) exit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int32_t buffer = Buffer_Create(16, BUFFER_KIND_GROW, 1);
    // The whole input goes into a growable buffer of 16, and the seek back to the start makes the
    // load read from the first byte.
    Buffer_Get(buffer)->WriteBytes(data, int(size));
    Buffer_Get(buffer)->Seek(eBuffer_SeekStart, 0);
    // A load is performed only when queuing answers 1; any other answer leaves the world as it
    // was.
    if (SaveGame_QueueBuffer(buffer) == 1) SaveGame_PerformQueuedLoad();
    Buffer_Free(buffer);
    // The frame runs whether or not a load happened.
    Run_Frame();
    return 0;
}
