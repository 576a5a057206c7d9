// Room switching, game start, end and restart.
#include "Run/Run_Switch.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "Particle/Particle_Effect.h"
#include "Particle/Particle_Layer.h"
#include "Code/Code_Value.h"
#include "Devize/Devize_Archive.h"
#include "Devize/Devize_CommandLine.h"
#include "Extension/Extension_Main.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_Text.h"
#include "IO/IO_Gesture.h"
#include "IO/IO_Main.h"
#include "IO/IO_VirtualKey.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Debug/Debug_Link.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "Option/Option_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Draw.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Lists.h"
#include "Run/Run_Passes.h"
#include "Run/Run_Score.h"
#include "Run/Run_State.h"

namespace {

// A persistent instance on its way to the next room, with the name of the
// (non-dynamic) layer it stood on, "" for none.
struct SCarried {
    CInstance* instance;
    std::string layerName;
};
// EndRoom fills this and PlaceCarried or FreeCarried empties it. The vector owns each copy, so
// entries are deleted before the vector is cleared.
std::vector<SCarried> s_carried;
// The pointer Run_PendingLoadName returns stays valid until the next Command_GameLoad replaces
// this string.
std::string s_pendingLoadName;

// Called after each event pass, so instances destroyed by that pass go before the next pass runs.
// Without a current room it does nothing.
void FreeDead() {
    if (Room_Current) Room_Current->RemoveDeadInstances();
}

void FreeCarried() {
    for (SCarried& c : s_carried) delete c.instance;
    s_carried.clear();
}

// Brings the carried instances into the room that is starting.
void PlaceCarried(CRoom* room) {
    for (SCarried& c : s_carried) {
        CInstance* carried = c.instance;
        int32_t layerId = -1;
        // This applies only under the layer model and only to an instance that stood on a named,
        // non-dynamic layer. The new room's layer of that name is used, or one is made at the
        // instance's depth, so the instance always gets a layer.
        if (g_LayerModel && !c.layerName.empty()) {
            CLayer* layer = CLayerManager::GetLayerFromName(room, c.layerName.c_str());
            if (!layer) layer = CLayerManager::AddLayer(room, int32_t(carried->depth), c.layerName.c_str());
            if (layer) layerId = layer->m_id;
        }
        CInstance* target = nullptr;
        // A linear search of the active list for an instance the room already placed under the
        // carried id.
        for (CInstance* i = room->active.first; i; i = i->pNext)
            if (i->id == carried->id) {
                target = i;
                break;
            }
        if (target) {
            // The room placed an instance under the same id: the carried state wins.
            if (g_LayerModel && (target->flags & INSTANCE_ON_LAYER)) CLayerManager::RemoveInstance(room, target);
            target->CopyFrom(carried, true);
            target->RebuildPhysicsBody(room);
        } else {
            target = new CInstance(carried->x, carried->y, carried->id, carried->objectIndex, false);
            target->CopyFrom(carried, true);
            target->RebuildPhysicsBody(room);
            // The copied flags may claim a layer, but this new instance stands on none yet.
            // Clearing the flag lets the later AddInstance treat it as unplaced.
            target->flags &= ~INSTANCE_ON_LAYER;
            room->active.InsertByDepth(target);
            Instance_IdMap.Insert(target->id, target);
            // An object that is not marked itself, but has an ancestor with a collision event or
            // an ancestor in the collision index, becomes OBJECT_IN_COLLISION_INDEX. The walk
            // stops at the first such ancestor.
            if (CObject* o = target->pObject; o && !(o->flags & (OBJECT_COLLISION_EVENT | OBJECT_IN_COLLISION_INDEX)))
                for (const CObject* a = o->pParent; a; a = a->pParent)
                    if (a->flags & (OBJECT_COLLISION_EVENT | OBJECT_IN_COLLISION_INDEX)) {
                        o->flags |= OBJECT_IN_COLLISION_INDEX;
                        break;
                    }
        }
        // Both paths share this step. The carried mark makes StartRoom's creation loop skip the
        // instance, and the tree flag is cleared so the instance is inserted afresh.
        target->flags &= ~(INSTANCE_ON_LAYER | INSTANCE_IN_TREE);
        target->flags |= INSTANCE_CARRIED_OVER;
        target->layerId = layerId;
        if (g_LayerModel) {
            CLayerManager::AddInstance(room, target);
            // The layer's depth overrides the depth the instance carried, including for a layer
            // that was found by name.
            if (CLayer* layer = CLayerManager::GetLayerFromID(room, target->layerId)) target->depth = float(layer->m_depth);
        }
        target->flags &= ~INSTANCE_IN_TREE;
        CollisionTree_AddInstance(target);
    }
    // The copies only served as sources for CopyFrom and are deleted here, so Run_CarriedCount
    // reads 0 once the room has started.
    FreeCarried();
}

// Runs a placed instance's creation or pre-creation code for self = other = it.
void RunInstanceCode(CInstance* instance, CCode* code) {
    if (!code) return;
    SValue result;
    Code_Run(instance, instance, code, &result, 0);
}

void RunRoomCreationCode(CRoom* room) {
    if (!room->m_pCreationCode) return;
    // The event state is saved and restored around the run, so EVENT_ROOMCREATION is visible only
    // while the room's creation code runs.
    const SCurrentEvent saved = Run_CurrentEvent;
    Run_CurrentEvent.objectIndex = -1;
    Run_CurrentEvent.type = EVENT_ROOMCREATION;
    Run_CurrentEvent.subtype = -1;
    SValue result;
    // Without the object model the code runs for a temporary instance made
    // for the purpose (id 0, object 0, at 0, 0).
    CInstance* self = new CInstance(0.0f, 0.0f, 0, 0, false);
    Code_Run(self, self, room->m_pCreationCode, &result, 0);
    delete self;
    Run_CurrentEvent = saved;
}

}  // namespace

int32_t Run_CarriedCount() { return int32_t(s_carried.size()); }
void Run_FreeCarriedInstances() { FreeCarried(); }

void StartGame() {
    if (Run_GameSpeed.enabled) {
        draw_set_colour_native(g_Options.startDrawColour);
        // The timer restarts at the archive's rate on every start, not only the first.
        Run_GameSpeed.timer.Init(Run_GameSpeed.archiveRate);
    }
    // Seed 0 gives every start the same random sequence until a script reseeds it.
    Random_SetSeed(0);
    Object_BuildEventLists();
    Run_TransitionKind = 0;
    Run_Score = 0;
    Run_Lives = -1;
    Room_CursorSprite = -1;
    Run_FrameCounter = 0;
    // When extension initialisation fails, the start stops here, before the cursor is set or any
    // room exists.
    if (!Extension_CallInitFunctions()) return;
    Window_SetCursor(g_Options.showCursor ? 0 : -1);
    GR_Texture_SetInterpolation(GR_InterpolationOption);
    Room_InitRunRooms();
    FreeCarried();
    // All run-time room slots are reset and no room is current, so StartRoom makes the first room
    // as a new visit.
    Room_SetCurrent(nullptr);
    Room_CurrentIndex = -1;
    // While the game waits for the debugger, the rooms are prepared but none is entered.
    if (Run_WaitingForDebugger) return;
    // An end asked for before the game started (the global script, a load
    // error) stands: no room is entered over it.
    if (Run_PendingRoom == ROOM_ENDGAME || Run_PendingRoom == ROOM_ABORTGAME) return;
    const int32_t first = Room_First();
    if (!Room_Exists(first)) {
        // Nothing to run: the game ends at its first frame.
        g_pDebugConsole->Output("The game has no room to start in\n");
        Run_PendingRoom = ROOM_ENDGAME;
        return;
    }
    StartRoom(first, true);
    // A room request made by creation, Game Start or Room Start code is carried out at once. Only
    // non-negative values qualify, so end, restart and load requests stay pending for the frame.
    if (Run_PendingRoom >= 0) SwitchRoom(Run_PendingRoom);
    MemoryManager::ReportTotal();
}

void StartRoom(int32_t index, bool gameStart) {
    // Cleared first, so the only request left on return is one raised by this room's own code.
    Run_PendingRoom = ROOM_NONE;
    if (gameStart) IO_Clear();
    ParticleEffect_Clear();
    CRoom* room = Room_GetRunRoom(index);
    Room_SetRunRoom(index, room);  // grows the slots to cover the index
    Room_CurrentIndex = index;
    // An empty slot means a first visit, or a room that was not kept because it is not persistent,
    // and a fresh copy of the archive room is made. Otherwise the parked persistent room's
    // instances rejoin the object lists, the id map and the collision tree that EndRoom took them
    // out of.
    const bool newVisit = room == nullptr;
    if (newVisit) {
        room = new CRoom;
        Room_SetCurrent(room);
        room->CopyFrom(Room_Get(index), false, true);
        Room_SetRunRoom(index, room);
    } else {
        Room_SetCurrent(room);
        for (CInstance* i = room->active.first; i; i = i->pNext) {
            if (i->pObject) i->pObject->AddInstance(i);
            Instance_IdMap.Insert(i->id, i);
            i->flags &= ~INSTANCE_IN_TREE;
            CollisionTree_AddInstance(i);
        }
        // Deactivated instances are not reinserted; only their tree flag is cleared.
        for (CInstance* i = room->deactivated.first; i; i = i->pNext) i->flags &= ~INSTANCE_IN_TREE;
    }
    if (g_LayerModel) {
        g_CameraManager.BeginRoom();
        CLayerManager::BuildRoomLayerRuntimeData(room);
    }
    ParticleSystem_RoomStart();
    Room_UpdateWindowSize();

    // Carried instances are placed before the creation loop, so an archive instance with the same
    // id takes the carried state and the loop below skips it.
    PlaceCarried(room);

    if (newVisit) {
        // Creation follows the room's list of created ids. An id whose instance is missing,
        // carried over or already destroyed by earlier code gets nothing. Each other instance gets
        // the Pre-Create event, its pre-creation code, the Create event and its creation code, in
        // that order.
        for (int32_t n = 0; n < room->m_createdCount; ++n) {
            CInstance* instance = Instance_IdMap.Find(room->m_pCreatedIDs[n]);
            if (!instance) continue;
            if (instance->flags & INSTANCE_CARRIED_OVER) {
                instance->flags &= ~INSTANCE_CARRIED_OVER;
                continue;
            }
            if (instance->IsDeleted()) continue;
            PerformEventAsObject(instance, instance, instance->objectIndex, EVENT_PRECREATE, 0);
            RunInstanceCode(instance, instance->pPreCreationCode);
            PerformEventAsObject(instance, instance, instance->objectIndex, EVENT_CREATE, 0);
            RunInstanceCode(instance, instance->pCreationCode);
            instance->flags |= INSTANCE_CREATED;
        }
        // The list is freed after the first visit, so a revisited persistent room never repeats
        // the creation sequence.
        VN_Free(room->m_pCreatedIDs);
        room->m_pCreatedIDs = nullptr;
        room->m_createdCount = 0;
    }
    // Carried instances of a revisited room keep no carried mark.
    for (CInstance* i = room->active.first; i; i = i->pNext) i->flags &= ~INSTANCE_CARRIED_OVER;
    FreeDead();
    if (gameStart) {
        // Game Start runs after every Create and before the room creation code and Room Start.
        PerformEventAll(EVENT_OTHER, 2);  // Game Start
        FreeDead();
    }
    if (newVisit) {
        RunRoomCreationCode(room);
        if (gameStart && g_RunnerOptions.headless) {
            // Headless runs end once the first room is made; the shell exits
            // with the exit code.
            game_end_native(0, nullptr);
            return;
        }
    }
    PerformEventAll(EVENT_OTHER, 4);  // Room Start
    FreeDead();
}

void EndRoom(bool ending) {
    CRoom* room = Room_Current;
    if (!room) return;
    if (g_LayerModel) g_CameraManager.EndRoom();
    FreeDead();
    const int32_t pending = Run_PendingRoom;
    Run_PendingRoom = ROOM_NONE;  // the events below run unfiltered
    PerformEventAll(EVENT_OTHER, 5);  // Room End
    FreeDead();
    if (ending) {
        room->PerformCleanUpPersistent();
        PerformEventAll(EVENT_OTHER, 3);  // Game End
        FreeDead();
    }
    // The request that caused this end is put back after Room End and Game End have run, so any
    // room request those events made is discarded.
    Run_PendingRoom = pending;
    ParticleSystem_RoomEnd();
    VirtualKey_DeleteAll();

    // Carried copies left over from an earlier switch are dropped before the new set is built.
    FreeCarried();
    for (CInstance* i = room->active.first; i; i = i->pNext) {
        // Carried instances must be persistent and neither deleted nor deactivated. For example,
        // flags PERSISTENT|DEACTIVATED mask to something other than INSTANCE_PERSISTENT, so that
        // instance stays behind.
        if ((i->flags & (INSTANCE_PERSISTENT | INSTANCE_DELETED | INSTANCE_DEACTIVATED)) != INSTANCE_PERSISTENT) continue;
        CInstance* copy = new CInstance(i->x, i->y, i->id, i->objectIndex, false);
        copy->CopyFrom(i, false);
        std::string layerName;
        // Only a named, non-dynamic layer is recorded. Any other layer leaves the name empty, and
        // PlaceCarried then gives the instance no layer.
        if (g_LayerModel && (i->flags & INSTANCE_ON_LAYER))
            if (CLayer* layer = CLayerManager::GetLayerFromID(room, i->layerId); layer && !layer->m_dynamic && layer->m_pName)
                layerName = layer->m_pName;
        s_carried.push_back(SCarried{copy, std::move(layerName)});
        // Leaves without Destroy or CleanUp: the copy goes on.
        i->flags |= INSTANCE_DELETED;
        ++Run_DeletedInstanceCount;
    }
    FreeDead();
    Run_RoomMarkListsChanged();

    // A non-persistent room is destroyed and its slot emptied, so its next visit starts from a
    // fresh copy. A persistent room keeps its slot.
    if (!room->persistent) {
        if (g_LayerModel) CLayerManager::CleanRoomLayerRuntimeData(room);
        Room_SetRunRoom(Room_CurrentIndex, nullptr);
        delete room;
    } else {
        // Parked for the next visit: out of the object lists, its layers, the
        // id map and the collision index.
        for (CInstance* i = room->active.first; i; i = i->pNext) {
            // The same flags as above, but any one of them now skips the instance: carried,
            // destroyed and deactivated instances are not detached here.
            if (i->flags & (INSTANCE_PERSISTENT | INSTANCE_DELETED | INSTANCE_DEACTIVATED)) continue;
            i->LeaveObjectLists();
            const int32_t layerId = i->layerId;
            if (g_LayerModel && (i->flags & INSTANCE_ON_LAYER)) CLayerManager::RemoveInstance(room, i);
            // The layer id is kept across RemoveInstance, so a parked instance still names its
            // layer.
            i->layerId = layerId;
            CollisionTree_RemoveInstance(i);
            Instance_IdMap.RemoveInstance(i->id, i);
        }
        if (g_LayerModel) CLayerManager::CleanRoomLayerRuntimeData(room);
        // After the per-instance removals, the whole collision tree is reset.
        CollisionTree_Reset();
    }
    Room_SetCurrent(nullptr);
    Run_PendingActivations.Clear();
}

void SwitchRoom(int32_t index) {
    if (Debug_MessagesOn()) {
        const char* from = Room_GetName(Room_CurrentIndex);
        const char* to = Room_GetName(index);
        Debug_QueueMessage(2, "Room switch from %s to %s", from ? from : "", to ? to : "");
    }
    // End runs before start, because EndRoom must gather the persistent instances that StartRoom
    // then places.
    EndRoom(false);
    StartRoom(index, false);
}

void RestartGame() {
    // With ending true, this runs the persistent instances' CleanUp and Game End in the current
    // room before the rooms are destroyed.
    EndRoom(true);
    Room_InitRunRooms();  // every run-time room destroyed, persistent ones too
    Room_SetCurrent(nullptr);
    Room_CurrentIndex = -1;
    FreeCarried();
    // When extension finalisation fails, this stops after the rooms are gone but before the
    // cursor, audio, text, GPU, collision and gesture state is reset.
    if (!Extension_CallFinalFunctions()) return;
    Window_SetCursor(0);
    Audio_StopAll(0);
    GR_Text_ResetState();
    g_GPUState.SetDefaults();
    CollisionTree_Reset();
    Gesture_Reset();
    // With no room left, what only the rooms' instances reached goes now.
    GC_FullCollect(nullptr);
}

void Run_RoomStart() {
    // Does nothing when no room is current (index -1).
    if (Room_CurrentIndex >= 0) SwitchRoom(Room_CurrentIndex);
}

void Run_GameEnd() {
    // RestartGame runs only for a game that entered its loop, so Game End and Room End never run
    // for one that never started.
    if (Run_GameStarted) RestartGame();
    FreeCarried();
    Room_End();
    Run_GameStarted = false;
    Run_GameRunning = false;
}

// ---- commands ---------------------------------------------------------------------------

namespace {

// A failed request ends the game; the abort is recorded even while errors are
// trapped, so the frame never acts on a room that does not exist.
void RoomRequestFailed(const char* message) {
    Code_Error_Report(message, true);
    Run_PendingRoom = ROOM_ABORTGAME;
}

void RequestRoom(int32_t room) {
    // The index is stored even when it is invalid. For a room Room_Exists rejects, such as 99, the
    // report reads "Unexisting room number: 99" and the pending room becomes ROOM_ABORTGAME.
    Run_PendingRoom = room;
    if (Room_Exists(room)) return;
    char message[64];
    snprintf(message, sizeof message, "Unexisting room number: %d", room);
    RoomRequestFailed(message);
}

}  // namespace

// Every room request starts without a transition.
void Command_RoomGoto(int32_t room, int32_t) {
    Run_TransitionKind = 0;
    RequestRoom(room);
}

void Command_RoomGotoNext() {
    Run_TransitionKind = 0;
    // The last room has no next room to ask for, so the abort is recorded directly.
    if (Room_CurrentIndex == Room_Last()) {
        RoomRequestFailed("Moving to next room after the last room.");
        return;
    }
    RequestRoom(Room_Next(Room_CurrentIndex));
}

void Command_RoomGotoPrevious() {
    Run_TransitionKind = 0;
    // The mirror case: the first room has no previous room.
    if (Room_CurrentIndex == Room_First()) {
        RoomRequestFailed("Moving to previous room before the first room.");
        return;
    }
    RequestRoom(Room_Previous(Room_CurrentIndex));
}

void Command_RoomRestart() {
    Run_TransitionKind = 0;
    RequestRoom(Room_CurrentIndex);
}

void Command_ScreenSave(const char* fileName) {
    if (!fileName || !*fileName) {
        Code_Error_Report("Trying to save screen to empty image file name.", false);
        return;
    }
    int width = 0, height = 0;
    GR_GetWindowSize(&width, &height);
    uint32_t* pixels = GR_ReadScreen(0, 0, 0, 0, width, height);
    // When the screen cannot be read, nothing is written and nothing is reported.
    if (!pixels) return;
    write_png_file(fileName, pixels, width, height);
    VN_Free(pixels);
}

void Command_GameRestart() { Run_PendingRoom = ROOM_RESTARTGAME; }

namespace {

// Guards against re-entry: an end requested by the game-end code itself returns early.
bool s_gameEndRunning = false;
// Makes the units run only once until Run_SetGameEndCode or Run_ResetGameEndCode clears it.
bool s_gameEndCodeRan = false;
// When set, the given list replaces the archive's list, even if the given list is empty.
bool s_gameEndCodeGiven = false;
std::vector<int32_t> s_gameEndCode;

}  // namespace

void Run_SetGameEndCode(std::vector<int32_t> indices) {
    s_gameEndCode = std::move(indices);
    s_gameEndCodeGiven = true;
    s_gameEndCodeRan = false;
}

void Run_ResetGameEndCode() {
    s_gameEndCode.clear();
    s_gameEndCodeGiven = false;
    s_gameEndCodeRan = false;
}

void Command_GameEnd() {
    // A re-entrant call returns here without touching the pending room, so the outer call decides
    // it.
    if (s_gameEndRunning || Debug_RestartUnderWay()) return;
    if (!s_gameEndCodeRan) {
        s_gameEndCodeRan = true;
        s_gameEndRunning = true;
        // Taken as a copy, so code that calls Run_SetGameEndCode while running cannot change the
        // list being walked.
        std::vector<int32_t> list = s_gameEndCode;
        if (!s_gameEndCodeGiven) {
            const SCodeIndexList& archive = Archive_GameEndCode();
            for (uint32_t i = 0; i < archive.count; ++i) list.push_back(archive.At(i));
        }
        for (int32_t index : list) {
            if (index < 0) continue;
            // Each unit runs as a fresh CCode for the global instance and is deleted afterwards;
            // negative indices are skipped.
            CCode* code = new CCode(index, false);
            SValue result;
            Code_Run(g_pGlobal, g_pGlobal, code, &result, 0);
            if (result.NeedsFree()) result.Free();
            delete code;
        }
        s_gameEndRunning = false;
    }
    // An abort that is already recorded is kept instead of the plain end.
    if (Run_PendingRoom != ROOM_ABORTGAME) Run_PendingRoom = ROOM_ENDGAME;
}

void Command_GameLoad(const char* fileName) {
    // A null name is stored as an empty string.
    s_pendingLoadName = fileName ? fileName : "";
    Run_PendingRoom = ROOM_LOADGAME;
}

const char* Run_PendingLoadName() { return s_pendingLoadName.c_str(); }
