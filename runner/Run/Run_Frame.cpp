// One frame: pacing, the step's fixed phase order, the deferred-list flush
// after every phase, the draw, and the pending room change at the end.
#include "Run/Run_Frame.h"

#include <cmath>

#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Debug/Debug_Link.h"
#include "Debug/Profiler.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Devize_Header.h"
#include "Function/Kalto_Functions.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_View.h"
#include "IO/Gamepad_Class.h"
#include "IO/IO_Events.h"
#include "IO/IO_Main.h"
#include "IO/IO_VirtualKey.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Option/Option_Main.h"
#include "Particle/Particle_Layer.h"
#include "Particle/Particle_System.h"
#include "Physics/Physics_World.h"
#include "Platform/DebugConsole.h"
#include "Platform/GrowArray.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Collision.h"
#include "Run/Run_Lists.h"
#include "Run/Run_Passes.h"
#include "Run/Run_Score.h"
#include "Run/Run_State.h"
#include "Run/Run_Switch.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

bool Run_GameRunning = false;
bool Run_DebugPaused = false;
bool Run_FrameWaiting = true;
int64_t Run_DeltaTime = 0;
int32_t Run_Fps = 0;
bool Run_DisplayLinkDriven = false;
double Run_DisplayRefreshRate = 60.0;
int32_t Run_TimingMethod = 1;
int32_t Run_PresentInterval = 1;

namespace {

constexpr int32_t kDefaultSpeed = 60;
constexpr int32_t kDefaultPresentInterval = 1;

const SRunClock kSystemClock = {Timing_Time, Timing_Sleep, Timing_SpinWait};
const SRunClock* s_clock = &kSystemClock;

int64_t s_lastFrameEnd = 0;
int64_t s_secondStart = 0;
int32_t s_framesThisSecond = 0;
int64_t s_previousStepTime = 0;

// Particle systems whose depth changed; indices, each once.
TGrowArray<int32_t> s_particleDepthChanges;

// After every phase: flush, then stop the step when a room change is pending.
bool FlushAndCheck() {
    // Any phase can set a pending room. A true answer makes the step return at once, so the later
    // phases, the particle update, the draw and the frame-counter increment are all skipped for
    // this frame.
    UpdateActiveLists();
    return Run_PendingRoom != ROOM_NONE;
}

// Re-places the instances of the depth-change list in the room's active list
// (old-format rooms, where the list order is the draw order).
void ReplaceByDepth(CRoom* room) {
    // Every moved instance is taken out before any is put back. Each InsertByDepth then places
    // against a list that holds none of the moved instances. Deactivated instances are skipped in
    // both passes and keep their place.
    for (int32_t n = 0; n < Run_DepthChangedList.count; ++n) {
        CInstance* i = Run_DepthChangedList.items[n];
        if (!(i->flags & INSTANCE_DEACTIVATED)) room->active.Remove(i);
    }
    for (int32_t n = 0; n < Run_DepthChangedList.count; ++n) {
        CInstance* i = Run_DepthChangedList.items[n];
        if (!(i->flags & INSTANCE_DEACTIVATED)) room->active.InsertByDepth(i);
    }
}

}  // namespace

// Because s_clock is never null, Now, Sleep and Spin are called elsewhere without a check.
void Run_SetClock(const SRunClock* clock) { s_clock = clock ? clock : &kSystemClock; }

int64_t Run_ClockNow() { return s_clock->Now(); }

void Run_AddParticleDepthChange(int32_t systemIndex) {
    s_particleDepthChanges.AddOnce(systemIndex);
}

// Clearing the deferred lists here keeps a previous run's pending activations, object changes or
// depth changes from being flushed into the new game.
void Run_StateInit() {
    // A new run: the previous game's end request and exit code are spent.
    Run_PendingRoom = ROOM_NONE;
    Run_ExitCode = 0;
    Run_GameRunning = false;
    Run_DebugPaused = false;
    Run_FrameWaiting = true;
    Run_PresentInterval = kDefaultPresentInterval;
    Run_DeltaTime = 0;
    Run_Fps = 0;
    Run_PendingActivations.Clear();
    Run_PendingObjectChanges.Clear();
    Run_DepthChangedList.Clear();
    s_particleDepthChanges.Clear();
    Run_ResetGameEndCode();
}

void Run_FreeAll() {
    Run_GameRunning = false;
    Run_FreeCarriedInstances();
    Collision_FreePairs();
    s_particleDepthChanges.Free();
}

void Run_MainLoopStart() {
    // StartGame runs only on the change from not running to running. A repeated call resets the
    // pacing and fps clocks but does not restart the game.
    if (!Run_GameRunning) {
        Run_GameRunning = true;
        StartGame();
    }
    Run_GameRunning = true;
    Run_DebugPaused = false;
    // The pacing base and the fps second both start now, so the first frame's elapsed time and
    // frame count are measured from loop entry.
    s_lastFrameEnd = s_secondStart = s_clock->Now();
    Run_Fps = 0;
    s_framesThisSecond = 0;
    g_pDebugConsole->Output("**********************************.\n");
    g_pDebugConsole->Output("Entering main loop.\n");
    g_pDebugConsole->Output("**********************************.\n");
    s_previousStepTime = s_clock->Now();
    // While paused for the debugger, Run_Frame still paces, ticks sound and ticks the network, but
    // runs no step.
    if (Run_WaitingForDebugger) {
        Run_DebugPaused = true;
        g_pDebugConsole->Output("...Waiting for debugger to connect...\n");
    }
}

void Run_EnterMainLoop() {
    Run_GameStarted = true;
    // Only a game built for debugging (debug byte 0) is profiled.
    if (g_GameHeader.debug == 0 && !g_Profiler.IsSetUp())
        g_Profiler.Init(g_RunnerOptions.profileDumpFile.c_str(), g_RunnerOptions.profileDumpFrames);
    Run_MainLoopStart();
    MemoryManager::MarkStart(1);
}

// With no pacing pointer the same speed is computed and only returned. HandleInstanceMovement and
// Instance_AnimateImage use this.
int32_t Run_FrameSpeed(bool* pacing) {
    bool paced = true;
    int32_t speed = kDefaultSpeed;
    if (Run_GameSpeed.enabled) {
        if (Run_GameSpeed.timer.targetRate > 0.0) {
            // A script may ask for any rate: keep the truncation inside int32.
            const double fps = Run_GameSpeed.timer.GetFPS();
            // A rate of 0.4 or NaN gives 1, 59.9 gives 59, and 3e9 gives INT32_MAX.
            speed = !(fps >= 1.0) ? 1 : fps >= double(INT32_MAX) ? INT32_MAX : int32_t(fps);
        } else {
            paced = false;
        }
    } else if (Room_Current) {
        // The correction is written back into the room, so later reads of m_speed also see at
        // least 1.
        if (Room_Current->m_speed < 1) Room_Current->m_speed = 1;
        speed = Room_Current->m_speed;
    }
    if (pacing) *pacing = paced;
    return speed;
}

// At speed 60 with 5000 µs elapsed, the wait is 16666.67 - 5000, which truncates to 11666. The
// result is kept between 0 and one second.
int64_t Run_FrameWait(int32_t speed, int64_t elapsed, bool pacing) {
    if (!pacing || speed < 1) return 0;
    float wait = 1000000.0f / float(speed) - float(elapsed);
    if (wait < 0.0f) wait = 0.0f;
    if (wait > 1000000.0f) wait = 1000000.0f;
    return int64_t(wait);
}

int32_t Run_Frame() {
    if (!Run_GameRunning) return kDefaultSpeed;
    TempString_Reset();
    MemoryManager::FrameTick();
    // The frame opens before the wait, so the wait shows as a phase of it.
    g_Profiler.StartFrame();

    int64_t now = s_clock->Now();
    // If the clock reads earlier than the last frame end, the base moves back to now. The elapsed
    // time then cannot be negative and stretch the wait beyond one frame period.
    if (now < s_lastFrameEnd) s_lastFrameEnd = now;
    // The timer ticks before the speed is read, so GetFPS already reflects this frame.
    if (Run_GameSpeed.enabled) Run_GameSpeed.timer.Tick();
    bool pacing = true;
    const int32_t speed = Run_FrameSpeed(&pacing);
    // Elapsed time runs from the end of the previous wait. The last step, draw and present
    // therefore count against this frame's period.
    int64_t wait = Run_FrameWait(speed, now - s_lastFrameEnd, pacing);
    // Measuring must not slow the game: the profiler's own time comes off the wait.
    if (g_bProfile) wait -= g_Profiler.LastFrameOverhead();

    if (Run_FrameWaiting) {
        if (Run_DisplayLinkDriven && Run_TimingMethod == 1) {
            Run_PresentInterval = kDefaultPresentInterval;
            if (pacing) {
                // At refresh 60 and speed 30, the ratio is 2, giving present interval 2 and no
                // wait. At 144 and 60, the ratio is 2.4, off by 0.4, so the interval stays 1 and
                // the normal wait applies. At 60 and 10, n is 6, which is above 4, so the frame
                // waits.
                const double ratio = Run_DisplayRefreshRate / double(speed);
                const double below = std::floor(ratio), above = std::ceil(ratio);
                const double n = ratio - below <= above - ratio ? below : above;
                if (std::fabs(ratio - n) < 0.1 && n >= 1.0 && n <= 4.0) {
                    Run_PresentInterval = int32_t(n) > kDefaultPresentInterval ? int32_t(n) : kDefaultPresentInterval;
                    wait = 0;
                }
            }
        }
        if (wait > 0) {
            const SProfileSection section(PROFILE_RUNNER, ePS_RoomSpeedSync);
            // Sleep while the sleep margin stays ahead of the deadline, then
            // spin the rest: sleeping overshoots by up to the margin.
            const int64_t end = s_clock->Now() + wait;
            // g_SleepMargin is scaled by 1000 into microseconds. With a 16000 µs wait and a margin
            // of 10, the loop sleeps about 6000 µs and spins whatever is left to the deadline.
            const int64_t margin = int64_t(g_SleepMargin) * 1000;
            const int64_t sleepFor = end - s_clock->Now() - margin;
            if (sleepFor > 0) s_clock->Sleep(sleepFor);
            const int64_t rest = end - s_clock->Now();
            if (rest > 0) s_clock->Spin(rest);
        }
    }

    s_lastFrameEnd = s_clock->Now();
    // The comparison uses whole seconds of the clock reading. With the last second starting at 2.9
    // s and a frame ending at 3.05 s, Run_Fps takes the count so far. The counter then restarts at
    // 1 for this frame.
    if (s_lastFrameEnd / 1000000 > s_secondStart / 1000000) {
        Run_Fps = s_framesThisSecond;
        s_framesThisSecond = 1;
        s_secondStart = s_lastFrameEnd;
    } else {
        ++s_framesThisSecond;
    }

    Profiler_Begin(PROFILE_RUNNER, ePS_SoundTick);
    SoundTick();
    Profiler_End();
    // A paused frame skips the display reset, the step, the draw and any pending room change.
    if (!Run_DebugPaused) {
        // A countdown of 3 gives two frames of Display_ResetPending, taking it to 2 and then 1.
        // The third frame calls Display_Reset and sets it to 0.
        if (GR_DisplayResetCountdown >= 2) {
            Display_ResetPending();
            --GR_DisplayResetCountdown;
        } else if (GR_DisplayResetCountdown == 1) {
            Display_Reset();
            GR_DisplayResetCountdown = 0;
        }
        Start_Frame();
        if (g_bProfile) g_Profiler.BeginStep();
        DoAStep();
        if (g_bProfile) g_Profiler.EndStep();
        VirtualKey_Draw();
        // The argument is false when drawing is disabled or a non-negative room index is pending.
        // The negative codes, ROOM_NONE among them, still pass true.
        End_Frame(Run_PendingRoom < 0 && Run_DrawingEnabled);

        // A pending next game is treated as an abort, ending this game's loop.
        if (g_Startup.nextGamePending) Run_PendingRoom = ROOM_ABORTGAME;
        const int32_t pending = Run_PendingRoom;
        switch (pending) {
            case ROOM_NONE:
                break;
            case ROOM_ENDGAME:
            case ROOM_ABORTGAME:
                Run_GameRunning = false;
                // This path returns before the debugger network tick and the profiler's EndFrame.
                return kDefaultSpeed;
            case ROOM_LOADGAME:
                // The request is cleared before loading, so the same load is not started again on
                // the next frame.
                Run_PendingRoom = ROOM_NONE;
                IO_Clear();
                Run_LoadSavedGame(Run_PendingLoadName());
                break;
            case ROOM_RESTARTGAME:
                RestartGame();
                Gamepad_PostDiscovered();
                Debug_ReinsertBreakpoints();
                StartGame();
                break;
            default:
                if (pending >= 0) {
                    SwitchRoom(pending);
                } else {
                    // No such request: dropped rather than kept for ever.
                    Run_PendingRoom = ROOM_NONE;
                }
                break;
        }
    }
    Profiler_Begin(PROFILE_RUNNER, ePS_TickDebugger);
    Debug_NetworkTick();
    Profiler_End();
    g_Profiler.EndFrame();
    // The speed is recomputed after the step and any room switch, so the caller gets the speed of
    // the coming frame.
    return Run_FrameSpeed(nullptr);
}

void DoAStep() {
    const int64_t now = s_clock->Now();
    Run_DeltaTime = now - s_previousStepTime;
    s_previousStepTime = now;

    GC_Collect();
    g_GPUState.ForceApply();
    Run_LoadPendingBufferGame();
    IO_Update();
    PlatformFunctions_Tick();

    CRoom* room = Room_Current;
    bool anyTimeline = false, anyPath = false;
    if (room) {
        // This pass runs before any event, so every event of the step sees last frame's position
        // as previous. The successor is read first because Animation End may destroy the instance.
        // The two flags decide whether timelines step and how the physics world is updated.
        for (CInstance* i = room->active.first; i;) {
            CInstance* next = i->pNext;
            i->xprevious = i->x;
            i->yprevious = i->y;
            if (SPathAndTimeline* p = i->pPathAndTimeline) {
                p->pathPositionPrevious = p->pathPosition;
                if (p->pathIndex >= 0) anyPath = true;
            }
            if (i->flags & INSTANCE_TIMELINE_RUNNING) anyTimeline = true;
            Instance_AnimateImage(i);
            i = next;
        }
        Room_UpdateLayers(room);
    }

    // The phase order is Begin Step, network, timelines, alarms, keyboard, mouse, Step, movement,
    // Other, async results, collision, End Step, then particles. Each phase is followed by a
    // flush.
    HandleStep(1);
    if (FlushAndCheck()) return;
    Network_Process();
    if (FlushAndCheck()) return;
    if (anyTimeline) Timeline_StepAll();
    if (FlushAndCheck()) return;
    HandleAlarm();
    if (FlushAndCheck()) return;
    HandleKeyboard();
    if (FlushAndCheck()) return;
    HandleMouse();
    if (FlushAndCheck()) return;
    HandleStep(0);
    if (FlushAndCheck()) return;
    const bool physicsStepped = HandleInstanceMovement(anyPath);
    if (FlushAndCheck()) return;
    HandleOther();
    if (FlushAndCheck()) return;
    Async_DeliverResults();
    if (FlushAndCheck()) return;
    // When the physics world stepped, the collision pass is not run.
    if (!physicsStepped) HandleCollision();
    if (FlushAndCheck()) return;
    HandleStep(2);
    if (FlushAndCheck()) return;
    ParticleSystem_UpdateAll();

    room = Room_Current;
    if (room) room->RemoveDeadInstances();
    // Draw events may queue deferred changes, so the lists are flushed after the draw. They are
    // flushed again after background scrolling.
    if (Run_DrawingEnabled) {
        if (room) Room_Draw(room);
        UpdateActiveLists();
    }
    if (room) Room_ScrollBackgrounds(room);
    UpdateActiveLists();
    // The counter advances only for steps that reach the end without a pending room.
    ++Run_FrameCounter;
}

void UpdateActiveLists() {
    const SProfileSection section(PROFILE_RUNNER, ePS_UpdateActiveLists);
    CRoom* room = Room_Current;
    // Pending activations are cleared even without a current room, so they are dropped rather than
    // kept.
    if (Run_PendingActivations.count > 0) {
        if (room) room->UpdateActiveLists();
        Run_PendingActivations.Clear();
    }
    // Events run by FinishObjectChange may add to the list: walk by index.
    for (int32_t n = 0; n < Run_PendingObjectChanges.count; ++n) Run_PendingObjectChanges.items[n]->FinishObjectChange();
    Run_PendingObjectChanges.Clear();
    if (Run_DepthChangedList.count > 0) {
        if (room) {
            // The layer model moves each instance through the layer manager. Old-format rooms
            // re-place instances in the active list, whose order is the draw order.
            if (g_LayerModel) {
                for (int32_t n = 0; n < Run_DepthChangedList.count; ++n)
                    CLayerManager::UpdateInstanceDepth(room, Run_DepthChangedList.items[n]);
            } else {
                ReplaceByDepth(room);
            }
        }
        Run_DepthChangedList.Clear();
    }
    // Particle systems are moved after the instance depth changes, matching the flush order
    // promised in the header.
    for (int32_t n = 0; n < s_particleDepthChanges.count; ++n) ParticleSystem_MoveToDepth(s_particleDepthChanges.items[n]);
    s_particleDepthChanges.Clear();
}

void HandleStep(int32_t which) {
    const SProfileSection section(PROFILE_RUNNER, ePS_HandleStep);
    // The counter's old value is this pass's threshold. Instances made by events during the pass
    // have a serial above it and are not stepped until the next pass. The successor is read before
    // the event runs, so the event may destroy its own instance.
    const int64_t threshold = Run_PassCounter++;
    const SEventList& list = Object_EventList(EVENT_STEP, which);
    for (int32_t k = 0; k < list.count; ++k) {
        const CObject* object = Object_Get(list.objects[k]);
        if (!object) continue;
        for (SObjectInstanceNode* node = object->ownInstances.head; node && node->instance;) {
            SObjectInstanceNode* next = node->next;
            CInstance* i = node->instance;
            if (i->IsActive() && i->creationSerial <= threshold) PerformInstanceEvent(i, i, EVENT_STEP, which);
            node = next;
        }
    }
}

void Instance_AnimateImage(CInstance* instance) {
    const CSprite* sprite = Sprite_Get(instance->spriteIndex);
    // For new-format sprites, speed type 1 counts frames per game frame. Any other type counts
    // frames per second scaled by the game speed. For example, a sprite speed of 15 at game speed
    // 60 with image speed 1 adds 0.25 per step.
    if (Run_NewFormat && sprite) {
        if (sprite->m_speedType == 1) {
            instance->imageIndex += sprite->m_speed * instance->imageSpeed;
        } else {
            const double gameSpeed = Run_GameSpeed.enabled ? Run_GameSpeed.timer.GetFPS() : double(Run_FrameSpeed(nullptr));
            if (gameSpeed != 0.0) instance->imageIndex += instance->imageSpeed * float(sprite->m_speed / gameSpeed);
        }
    } else {
        instance->imageIndex += instance->imageSpeed;
    }
    // Only one image count is added or removed. With 4 images, an index of 4.25 becomes 0.25 and
    // -0.5 becomes 3.5, and each raises Animation End.
    const float n = instance->GetImageNumber();
    if (instance->imageIndex >= n) {
        instance->imageIndex -= n;
        PerformInstanceEvent(instance, instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_END);
    } else if (instance->imageIndex < 0.0f) {
        instance->imageIndex += n;
        PerformInstanceEvent(instance, instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_END);
    }
}

bool HandleInstanceMovement(bool anyPath) {
    const SProfileSection section(PROFILE_RUNNER, ePS_HandleInstanceMovement);
    CRoom* room = Room_Current;
    if (!room) return false;
    // A physics world replaces the whole motion pass for this step and receives the frame speed
    // and the path flag.
    if (room->physicsWorld) {
        room->physicsWorld->Update(Run_FrameSpeed(nullptr), anyPath);
        return true;
    }
    // Friction, gravity and motion apply to every active instance. End of Path is raised only for
    // instances that existed before this pass began.
    const int64_t threshold = Run_PassCounter++;
    for (CInstance* i = room->active.first; i;) {
        CInstance* next = i->pNext;
        if (i->IsActive()) {
            i->ApplyFrictionAndGravity();
            if (i->AdvancePath() && i->creationSerial <= threshold)
                PerformInstanceEvent(i, i, EVENT_OTHER, EVENT_OTHER_END_OF_PATH);
            // SetPosition is called only for a moving instance. An instance at rest keeps its
            // position untouched.
            if (i->hspeed != 0.0f || i->vspeed != 0.0f) i->SetPosition(i->x + i->hspeed, i->y + i->vspeed);
        }
        i = next;
    }
    return false;
}
