// Whole frames over small worlds: the order of the step's event phases, the
// cut-short rule of a pending room change, game start, persistence across
// rooms, restart and end, and the frame's pacing on a fixed-rate clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Devize/Devize_Header.h"

#include "Debug/Debug_Link.h"

#include <memory>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_Global.h"
#include "Code/Code_ScriptObject.h"
#include "Code/Code_Main.h"
#include "CollisionSprites.h"
#include "Debug/Profiler.h"
#include "EventRecorder.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_View.h"
#include "GraphicsFixture.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Option/Option_Main.h"
#include "Physics/Physics_World.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Command.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Lists.h"
#include "Run/Run_Score.h"
#include "Run/Run_State.h"
#include "Run/Run_Switch.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

// A clock that only moves when the frame waits on it.
int64_t g_now = 0;
int64_t g_slept = 0, g_spun = 0;
const SRunClock kFixedClock = {
    [] { return g_now; },
    [](int64_t us) {
        g_slept += us;
        g_now += us;
    },
    [](int64_t us) {
        g_spun += us;
        g_now += us;
    },
};

// Every event and the room code record what ran with the instance's id (the
// instance itself may be freed by the time a test looks).
constexpr int32_t kRoutineSeen = 6;
constexpr int32_t kRoutineGoto = 1;     // Command_RoomGoto(g_gotoRoom)
constexpr int32_t kRoutineCreate = 2;   // makes one instance of g_createObject, once
constexpr int32_t kRoutineRoomCode = 3; // room creation code
constexpr int32_t kRoutineRestart = 4;
constexpr int32_t kRoutineEnd = 5;
int32_t g_gotoRoom = -1;
int32_t g_createObject = -1;
bool g_created = false;

// What happened, as (type, subtype, instance id); room creation code is type -2.
struct SSeen {
    int32_t type, subtype, id;
    bool operator==(const SSeen&) const = default;
};
std::ostream& operator<<(std::ostream& os, const SSeen& s) { return os << "{" << s.type << "," << s.subtype << "," << s.id << "}"; }

std::vector<SSeen> g_seen;
std::vector<SSeen> Seen() { return g_seen; }
void See(CInstance* self, CInstance*) {
    g_seen.push_back({Run_CurrentEvent.type, Run_CurrentEvent.subtype, self ? self->id : -1});
}

class Frame : public testing::Test {
protected:
    void SetUp() override {
        g_ErrorDialogsOn = false;
        EventRecorder_Install();
        EventRecorder_SetRoutine(kRoutineGoto, [](CInstance* s, CInstance* o) {
            See(s, o);
            Command_RoomGoto(g_gotoRoom, 0);
        });
        EventRecorder_SetRoutine(kRoutineCreate, [](CInstance* s, CInstance* o) {
            See(s, o);
            if (!g_created) Command_CreateInstance(g_createObject, 0, 0);
            g_created = true;
        });
        EventRecorder_SetRoutine(kRoutineRoomCode, See);
        EventRecorder_SetRoutine(kRoutineSeen, See);
        g_seen.clear();
        EventRecorder_SetRoutine(kRoutineRestart, [](CInstance* s, CInstance* o) {
            See(s, o);
            Command_GameRestart();
        });
        EventRecorder_SetRoutine(kRoutineEnd, [](CInstance* s, CInstance* o) {
            See(s, o);
            game_end_native(0, nullptr);
        });
        g_gotoRoom = -1;
        g_created = false;
        g_now = 1000000;
        g_slept = g_spun = 0;
        Run_SetClock(&kFixedClock);
        Run_StateInit();
        Run_InitGameState();
        Room_Init();
        g_LayerModel = false;
        roomA = Room_Add();
        roomB = Room_Add();
        const uint32_t order[] = {uint32_t(roomA), uint32_t(roomB)};
        Room_SetOrder(order, 2);
    }
    void TearDown() override {
        Run_GameEnd();
        Run_FreeAll();
        roomCode.reset();
        Run_SetClock(nullptr);
        EventRecorder_Remove();
    }

    // A placed instance of the object in the room; answers its id.
    int32_t Place(int32_t room, int32_t object, float x = 0) {
        CRoom* r = Room_Get(room);
        const int32_t id = r->AddInstanceRecord(x, 0, object);
        auto* record = const_cast<SRoomInstanceRecord*>(r->InstanceRecord(r->InstanceRecordCount() - 1));
        record->creationCode = record->preCreationCode = -1;
        return id;
    }
    // Gives the object the events, each recorded.
    static void Events(int32_t object, std::initializer_list<std::pair<int32_t, int32_t>> events) {
        for (auto [type, subtype] : events) AddOwnEvent(object, type, subtype, kRoutineSeen);
    }
    void Start() {
        Run_EnterMainLoop();
        g_seen.clear();
    }

    CInstanceWorld world;
    int32_t roomA = -1, roomB = -1;
    std::unique_ptr<CCode> roomCode;
};

TEST_F(Frame, GameStartRunsTheCreationSequenceThenGameStartRoomCodeAndRoomStart) {
    const int32_t obj = world.AddObject("obj");
    Events(obj, {{EVENT_PRECREATE, 0}, {EVENT_CREATE, 0}, {EVENT_OTHER, 2}, {EVENT_OTHER, 4}});
    const int32_t a = Place(roomA, obj), b = Place(roomA, obj);
    roomCode = std::make_unique<CCode>(kRoutineRoomCode, false);
    Room_Get(roomA)->m_pCreationCode = roomCode.get();
    Run_EnterMainLoop();
    const std::vector<SSeen> expected = {
        {EVENT_PRECREATE, 0, a}, {EVENT_CREATE, 0, a}, {EVENT_PRECREATE, 0, b}, {EVENT_CREATE, 0, b},
        {EVENT_OTHER, 2, a},     {EVENT_OTHER, 2, b},  {EVENT_ROOMCREATION, -1, 0},
        {EVENT_OTHER, 4, a},     {EVENT_OTHER, 4, b},
    };
    EXPECT_EQ(Seen(), expected);
    EXPECT_TRUE(Run_GameRunning);
    EXPECT_EQ(Room_CurrentIndex, roomA);
    EXPECT_TRUE(Instance_IdMap.Find(a)->flags & INSTANCE_CREATED);
}

TEST_F(Frame, TheStepPhasesRunInOrderAndAnInstanceMadeInStepGetsOnlyEndStep) {
    const int32_t obj = world.AddObject("obj");
    const int32_t made = world.AddObject("made");
    g_createObject = made;
    Events(obj, {{EVENT_STEP, 1}, {EVENT_STEP, 2}});
    AddOwnEvent(obj, EVENT_STEP, 0, kRoutineCreate);
    Events(made, {{EVENT_STEP, 0}, {EVENT_STEP, 1}, {EVENT_STEP, 2}});
    const int32_t a = Place(roomA, obj);
    Start();
    Run_Frame();
    ASSERT_EQ(Room_Current->active.count, 2);
    const int32_t m = Room_Current->active.last->id == a ? Room_Current->active.first->id : Room_Current->active.last->id;
    const std::vector<SSeen> expected = {{EVENT_STEP, 1, a}, {EVENT_STEP, 0, a}, {EVENT_STEP, 2, a}, {EVENT_STEP, 2, m}};
    EXPECT_EQ(Seen(), expected);
    EXPECT_EQ(Run_FrameCounter, 1);
}

TEST_F(Frame, ARoomChangeInStepCutsTheStepShortAndSwitchesAtTheEndOfTheFrame) {
    const int32_t obj = world.AddObject("obj");
    const int32_t other = world.AddObject("other");
    AddOwnEvent(obj, EVENT_STEP, 0, kRoutineGoto);
    Events(obj, {{EVENT_STEP, 2}, {EVENT_OTHER, 5}});
    Events(other, {{EVENT_CREATE, 0}, {EVENT_OTHER, 4}});
    const int32_t a = Place(roomA, obj);
    const int32_t b = Place(roomB, other);
    g_gotoRoom = roomB;
    Start();
    Run_Frame();
    // No End Step; Room End in A, then B's Create and Room Start.
    const std::vector<SSeen> expected = {{EVENT_STEP, 0, a}, {EVENT_OTHER, 5, a}, {EVENT_CREATE, 0, b}, {EVENT_OTHER, 4, b}};
    EXPECT_EQ(Seen(), expected);
    EXPECT_EQ(Room_CurrentIndex, roomB);
    EXPECT_EQ(Run_PendingRoom, ROOM_NONE);
    EXPECT_EQ(Instance_IdMap.Find(a), nullptr);  // A was not persistent: its instances are gone
    // A cut-short step does not count as a completed frame.
    EXPECT_EQ(Run_FrameCounter, 0);
}

// A room switch is told to the debugger only by a newer-format game whose
// header leaves debugger messages on.
TEST_F(Frame, ARoomSwitchIsQueuedForTheDebuggerWhenMessagesAreOn) {
    const bool generation2 = g_ArchiveGeneration2;
    const auto debug = g_GameHeader.debug;
    struct Case {
        bool generation2;
        int debug;
        bool queued;
    } cases[] = {{true, 0, true}, {false, 0, false}, {true, 1, false}};
    Start();
    int32_t from = roomA, to = roomB;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.generation2 << " " << c.debug);
        g_ArchiveGeneration2 = c.generation2;
        g_GameHeader.debug = decltype(g_GameHeader.debug)(c.debug);
        Debug_ClearQueued();
        Command_RoomGoto(to, 0);
        Run_Frame();
        ASSERT_EQ(Room_CurrentIndex, to);
        int32_t kind = -1;
        const char* text = Debug_QueuedCount() > 0 ? Debug_QueuedMessage(0, &kind) : nullptr;
        if (c.queued) {
            ASSERT_NE(text, nullptr);
            const std::string expected = std::string("Room switch from ") + (Room_GetName(from) ? Room_GetName(from) : "") + " to " +
                                         (Room_GetName(to) ? Room_GetName(to) : "");
            EXPECT_EQ(std::string(text), expected);
        } else {
            EXPECT_EQ(Debug_QueuedCount(), 0);
        }
        std::swap(from, to);
    }
    Debug_ClearQueued();
    g_ArchiveGeneration2 = generation2;
    g_GameHeader.debug = debug;
}

TEST_F(Frame, PersistentInstancesMoveKeepingTheirStateAndGetNoCreate) {
    const int32_t hero = world.AddObject("hero");
    Object_Get(hero)->flags |= OBJECT_PERSISTENT;
    Events(hero, {{EVENT_CREATE, 0}, {EVENT_OTHER, 4}, {EVENT_OTHER, 5}});
    const int32_t h = Place(roomA, hero, 40);
    Start();
    Instance_IdMap.Find(h)->SetPosition(77, 5);
    Command_RoomGoto(roomB, 0);
    Run_Frame();
    const std::vector<SSeen> expected = {{EVENT_OTHER, 5, h}, {EVENT_OTHER, 4, h}};
    EXPECT_EQ(Seen(), expected);
    CInstance* moved = Instance_IdMap.Find(h);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->x, 77.0f);
    EXPECT_EQ(Room_Current->active.first, moved);
    EXPECT_EQ(Object_Get(hero)->instanceCount, 1);
    EXPECT_EQ(Run_CarriedCount(), 0);
}

TEST_F(Frame, APersistentRoomIsResumedWithoutCreateAndARoomPlacingTheCarriedIdGivesWay) {
    const int32_t obj = world.AddObject("obj");
    const int32_t hero = world.AddObject("hero");
    Object_Get(hero)->flags |= OBJECT_PERSISTENT;
    Events(obj, {{EVENT_CREATE, 0}, {EVENT_OTHER, 4}});
    Events(hero, {{EVENT_CREATE, 0}});
    Room_Get(roomA)->persistent = true;
    const int32_t a = Place(roomA, obj);
    Place(roomA, hero);
    Start();
    Instance_IdMap.Find(a)->SetPosition(12, 0);
    Command_RoomGoto(roomB, 0);
    Run_Frame();
    EXPECT_EQ(Instance_IdMap.Find(a), nullptr);  // parked with its room
    EXPECT_EQ(Object_Get(obj)->instanceCount, 0);
    g_seen.clear();
    Command_RoomGoto(roomA, 0);
    Run_Frame();
    // Back in A: no Create for anyone (the placed hero record is the carried
    // hero itself), Room Start for the resumed instance.
    const std::vector<SSeen> expected = {{EVENT_OTHER, 4, a}};
    EXPECT_EQ(Seen(), expected);
    ASSERT_NE(Instance_IdMap.Find(a), nullptr);
    EXPECT_EQ(Instance_IdMap.Find(a)->x, 12.0f);
    EXPECT_EQ(Object_Get(obj)->instanceCount, 1);
    EXPECT_EQ(Object_Get(hero)->instanceCount, 1);
    EXPECT_EQ(Room_Current->active.count, 2);
}

TEST_F(Frame, RestartEndsTheGameInItsRoomAndStartsAgain) {
    const int32_t obj = world.AddObject("obj");
    Events(obj, {{EVENT_CREATE, 0}, {EVENT_OTHER, 2}, {EVENT_OTHER, 3}, {EVENT_OTHER, 5}});
    AddOwnEvent(obj, EVENT_STEP, 0, kRoutineRestart);
    const int32_t a = Place(roomA, obj);
    Start();
    Run_Score = 50;
    Run_Frame();
    const std::vector<SSeen> expected = {{EVENT_STEP, 0, a}, {EVENT_OTHER, 5, a}, {EVENT_OTHER, 3, a},
                                         {EVENT_CREATE, 0, a}, {EVENT_OTHER, 2, a}};
    EXPECT_EQ(Seen(), expected);
    EXPECT_TRUE(Run_GameRunning);
    EXPECT_EQ(Run_Score, 0);
    EXPECT_EQ(Room_CurrentIndex, roomA);
}

// A profiled frame of a small room (two precise sprites that meet, one drawn
// by the room, the other by its Draw event) breaks down into every phase of
// the frame, each a section of the report; a last frame with a physics world
// adds the world's step.
TEST_F(Frame, AProfiledFrameReportsEachPhaseOfTheFrame) {
    GraphicsLog_Start();
    CCollisionSprites sprites;
    const int32_t a = CollisionObject(kSprHalf), b = CollisionObject(kSprHalf);
    AddOwnEvent(a, EVENT_COLLISION, b, kRoutineSeen);
    AddOwnEvent(b, EVENT_COLLISION, a, kRoutineSeen);
    Events(a, {{EVENT_ALARM, 0}, {EVENT_STEP, 0}});
    constexpr int32_t kRoutineDrawSimple = 7;
    EventRecorder_SetRoutine(kRoutineDrawSimple, [](CInstance* self, CInstance*) { Sprite_Get(kSprHalf)->DrawSimple(0, self->x, self->y); });
    AddOwnEvent(a, EVENT_DRAW, 0, kRoutineDrawSimple);
    Place(roomA, a, 100);
    Place(roomA, b, 102);
    const std::filesystem::path report =
        std::filesystem::temp_directory_path() / ("frame_profile_" + std::to_string(getpid()) + ".txt");
    g_Profiler.Init(report.string().c_str(), 0);
    Start();
    for (int i = 0; i < 2; ++i) Run_Frame();
    Room_Current->physicsWorld = new CPhysicsWorld(30, 0.1f);
    Run_Frame();
    g_Profiler.Dump();
    g_Profiler.Shutdown();
    EXPECT_FALSE(g_bProfile);
    ASSERT_FALSE(Seen().empty());  // the two met

    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(report);
    for (const char* phase : {"DoAStep", "UpdateActiveLists", "HandleStep", "HandleInstanceMovement", "HandleAlarm",
                              "HandleOther", "HandleCollision", "Collision_Instance", "Compute_BoundingBox",
                              "PreciseCollision", "RoomSpeedSync", "DrawRoom", "DrawTheRoom", "Start_Frame", "End_Frame",
                              "HandleMouse", "SpriteDraw", "SpriteDrawSimple", "PhysicsWorldUpdate"})
        EXPECT_NE(text.str().find(std::string("[") + phase + "]"), std::string::npos) << phase << " in\n" << text.str();
}

TEST_F(Frame, GameEndStopsTheLoopAndShutdownRunsRoomEndCleanUpAndGameEnd) {
    const int32_t obj = world.AddObject("obj");
    Object_Get(obj)->flags |= OBJECT_PERSISTENT;
    Events(obj, {{EVENT_OTHER, 3}, {EVENT_OTHER, 5}, {EVENT_CLEANUP, 0}, {EVENT_STEP, 2}});
    AddOwnEvent(obj, EVENT_STEP, 1, kRoutineEnd);
    const int32_t a = Place(roomA, obj);
    Start();
    EXPECT_EQ(Run_Frame(), 60);
    EXPECT_FALSE(Run_GameRunning);
    Run_GameEnd();
    const std::vector<SSeen> expected = {{EVENT_STEP, 1, a}, {EVENT_OTHER, 5, a}, {EVENT_CLEANUP, 0, a}, {EVENT_OTHER, 3, a}};
    EXPECT_EQ(Seen(), expected);
}

// While a room change is pending, events run only for persistent instances or
// in persistent rooms: in a persistent first room every Create still runs.
TEST_F(Frame, ARoomGotoInAFirstCreateSkipsGameStartAndRoomStartButNotTheOtherCreates) {
    Room_Get(roomA)->persistent = true;
    const int32_t obj = world.AddObject("obj");
    AddOwnEvent(obj, EVENT_CREATE, 0, kRoutineGoto);
    Events(obj, {{EVENT_OTHER, 2}, {EVENT_OTHER, 4}});
    const int32_t a = Place(roomA, obj), b = Place(roomA, obj);
    g_gotoRoom = roomB;
    Run_EnterMainLoop();
    const std::vector<SSeen> expected = {{EVENT_CREATE, 0, a}, {EVENT_CREATE, 0, b}};
    EXPECT_EQ(Seen(), expected);
    EXPECT_EQ(Room_CurrentIndex, roomB);
}

// In rooms that are not persistent, a pending room change still lets the
// instances be made and destroyed whole: every Create of the first room runs
// after a room_goto in the first, and an instance destroyed after a request
// gets its Destroy.
TEST_F(Frame, CreatesAndDestroysFinishAfterARoomRequestInRoomsThatAreNotPersistent) {
    const int32_t obj = world.AddObject("obj");
    AddOwnEvent(obj, EVENT_CREATE, 0, kRoutineGoto);
    Events(obj, {{EVENT_OTHER, 2}, {EVENT_OTHER, 4}});
    const int32_t a = Place(roomA, obj), b = Place(roomA, obj);
    // In room B the first instance's Step asks for room A, then destroys the second.
    static int32_t s_victim;
    EventRecorder_SetRoutine(7, [](CInstance* s, CInstance* o) {
        See(s, o);
        Command_RoomGoto(g_gotoRoom, 0);
        Command_DestroyInstance(Instance_IdMap.Find(s_victim));
    });
    const int32_t stepper = world.AddObject("stepper"), victim = world.AddObject("victim");
    AddOwnEvent(stepper, EVENT_STEP, 0, 7);
    Events(victim, {{EVENT_DESTROY, 0}, {EVENT_STEP, 0}});
    const int32_t first = Place(roomB, stepper);
    s_victim = Place(roomB, victim);
    g_gotoRoom = roomB;
    Run_EnterMainLoop();
    EXPECT_EQ(Seen(), (std::vector<SSeen>{{EVENT_CREATE, 0, a}, {EVENT_CREATE, 0, b}}));
    EXPECT_EQ(Room_CurrentIndex, roomB);

    g_gotoRoom = roomA;
    g_seen.clear();
    Run_Frame();
    // Then room A is made again, its Creates whole.
    EXPECT_EQ(Seen(), (std::vector<SSeen>{{EVENT_STEP, 0, first}, {EVENT_DESTROY, 0, s_victim}, {EVENT_CREATE, 0, a},
                                          {EVENT_CREATE, 0, b}}));
}

// The game-end code units run at the first end of the run, once, for the
// global instance; an end asked for while they run, or again later, runs none.
TEST_F(Frame, GameEndCodeUnitsRunOnceAtTheFirstEnd) {
    Run_SetGameEndCode({kRoutineEnd, kRoutineEnd});
    Start();
    SValue three = SValue::Real(3), four = SValue::Real(4);
    game_end_native(1, &three);
    game_end_native(1, &four);
    EXPECT_EQ(Seen().size(), 2u) << "two units, each once, each asking for an end itself";
    for (const SSeen& seen : Seen()) EXPECT_EQ(seen.id, g_pGlobal->id);
    EXPECT_EQ(Run_ExitCode, 4);
    EXPECT_EQ(Run_PendingRoom, ROOM_ENDGAME);
}

// With the object model on, a restart ends with a full collection: objects only
// the old rooms reached go, what the global instance holds stays.
TEST_F(Frame, ARestartCollectsWhatNothingReachesWithTheObjectModelOn) {
    Start();
    g_ObjectModel = true;
    GC_Reset();
    CScriptObject* kept = CScriptObject::Allocate(0, VALUE_UNSET, false);
    CScriptObject* dropped = CScriptObject::Allocate(0, VALUE_UNSET, false);
    SValue* cell = g_pGlobal->GetOrAddSlot(0);
    cell->pObj = kept;
    cell->flags = 0;
    cell->kind = VALUE_OBJECT;
    const int32_t keptAt = kept->tableIndex, droppedAt = dropped->tableIndex;
    RestartGame();
    EXPECT_EQ(GC_ObjectTableEntry(keptAt), kept);
    EXPECT_NE(GC_ObjectTableEntry(droppedAt), dropped);
    cell->SetUndefined();
    GC_Reset();
    g_ObjectModel = false;
}

TEST_F(Frame, AGameWithoutRoomsEndsAtItsFirstFrame) {
    Room_SetOrder(nullptr, 0);
    Run_EnterMainLoop();
    Run_Frame();
    EXPECT_FALSE(Run_GameRunning);
}

TEST_F(Frame, AnEndAskedForBeforeTheMainLoopIsKept) {
    const int32_t obj = world.AddObject("obj");
    Events(obj, {{EVENT_CREATE, 0}});
    Place(roomA, obj);
    game_end_native(0, nullptr);
    Run_EnterMainLoop();
    EXPECT_TRUE(g_seen.empty());
    Run_Frame();
    EXPECT_FALSE(Run_GameRunning);
}

TEST_F(Frame, PacingWaitsOutTheFrameTimeOrLetsTheDisplayLinkPaceIt) {
    struct SCase {
        int32_t speed;
        bool displayLink;
        int64_t busy;  // microseconds the previous frame took
        int32_t interval;
        int64_t waited;
    };
    const SCase cases[] = {
        {30, true, 0, 2, 0},       {60, true, 0, 1, 0},        {45, true, 0, 1, 22222},
        {45, false, 2222, 1, 20000}, {50, false, 30000, 1, 0}, {0, false, 0, 1, 1000000},
    };
    Start();
    g_SleepMargin = 10;
    for (const SCase& c : cases) {
        Room_Current->m_speed = c.speed;
        Run_DisplayLinkDriven = c.displayLink;
        Run_Frame();  // the previous frame's end
        g_now += c.busy;
        g_slept = g_spun = 0;
        const int32_t reported = Run_Frame();
        EXPECT_EQ(Run_PresentInterval, c.interval) << c.speed;
        EXPECT_EQ(g_slept + g_spun, c.waited) << c.speed;
        // Sleeping stops the margin short; the rest is spun.
        EXPECT_EQ(g_spun, c.waited > 10000 ? 10000 : c.waited) << c.speed;
        EXPECT_EQ(reported, c.speed < 1 ? 1 : c.speed);
    }
    EXPECT_EQ(Room_Current->m_speed, 1);  // a speed below 1 is corrected in the room
    Run_DisplayLinkDriven = false;
}

TEST_F(Frame, TheGameSpeedReplacesTheRoomSpeedAndNoTargetMeansNoWait) {
    Start();
    Run_GameSpeed.enabled = true;
    Run_GameSpeed.timer.Init(25);
    Run_Frame();
    g_slept = g_spun = 0;
    EXPECT_EQ(Run_Frame(), 25);
    EXPECT_EQ(g_slept + g_spun, 40000);
    Run_GameSpeed.timer.Init(0);
    g_slept = g_spun = 0;
    EXPECT_EQ(Run_Frame(), 60);
    EXPECT_EQ(g_slept + g_spun, 0);
    // A script may ask for any rate: the timer paces at most one frame a microsecond.
    Run_GameSpeed.timer.Init(1e12);
    EXPECT_EQ(Run_FrameSpeed(nullptr), 1000000);
    Run_GameSpeed = SRunGameSpeed{};
}

TEST_F(Frame, DeltaTimeAndFpsFollowTheClock) {
    Start();
    Room_Current->m_speed = 50;
    for (int n = 0; n < 120; ++n) Run_Frame();
    EXPECT_EQ(Run_DeltaTime, 20000);
    EXPECT_EQ(Run_Fps, 50);
}

}  // namespace

TEST_F(Frame, EnteringARoomSizesTheWindowAndReadiesItsViewCameras) {
    g_LayerModel = true;
    GR_SetDisplaySize(320, 568);
    CRoom* a = Room_Get(roomA);
    a->m_enableViews = true;
    SRoomView* view = a->m_pViews[0];
    view->visible = true;
    view->wport = 200;
    view->hport = 300;
    view->cameraID = g_CameraManager.CreateCameraFromView(0, 0, 200, 300, 0, 0, -1, -1, -1)->GetID();
    CRoom* b = Room_Get(roomB);
    b->m_width = 100;
    b->m_height = 150;
    Start();
    int w = 0, h = 0;
    GR_GetWindowSize(&w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 300);
    const CCamera* running = g_CameraManager.GetCamera(Room_Current->m_pViews[0]->cameraID);
    ASSERT_NE(running, nullptr);
    EXPECT_NE(running->GetID(), view->cameraID);  // the running copy's own camera
    EXPECT_EQ(g_CameraManager.FixedSlot(1), running);
    EXPECT_NE(g_CameraManager.ScriptInstance(), nullptr);
    Command_RoomGoto(roomB, 0);
    Run_Frame();
    GR_GetWindowSize(&w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 150);
    EXPECT_EQ(g_CameraManager.FixedSlot(1), nullptr);
    Run_GameEnd();
    g_CameraManager.Reset();
    g_LayerModel = false;
}

// display_reset arms a countdown: the next frame runs the reset (every surface
// freed) before its step, and a longer countdown only runs the pending hook.
TEST_F(Frame, AnArmedDisplayResetRunsAtTheNextFrame) {
    Start();
    const int32_t s = GR_Surface_Create(8, 8, -1);
    ASSERT_GE(s, 0);
    GR_DisplayResetCountdown = 2;
    Run_Frame();
    EXPECT_EQ(GR_DisplayResetCountdown, 1);
    EXPECT_TRUE(GR_Surface_Exists(s));
    Run_Frame();
    EXPECT_EQ(GR_DisplayResetCountdown, 0);
    EXPECT_FALSE(GR_Surface_Exists(s));
}
