// The frame profiler: named sections of the frame (runner phases, code units,
// built-ins) opened and closed as a call tree with call counts and net times.
// Its own time is measured as overhead and taken out of every section and frame,
// and the frame loop takes the last frame's overhead out of its wait. The tree
// goes to the remote debugger with each frame update, or to a text report file
// at an interval and at game end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Section kinds (top 4 bits of a section key).
constexpr int32_t PROFILE_BUILTIN = 0;  // id: the built-in's table index
constexpr int32_t PROFILE_CODE = 1;     // id: the code unit's code index (a script's or an event's)
constexpr int32_t PROFILE_RUNNER = 6;   // id: one of the runner sections below

enum EProfileSection : int32_t {
    ePS_HandleCollision, ePS_Collision_Instance, ePS_Compute_BoundingBox, ePS_PreciseCollision, ePS_HandleStep,
    ePS_HandleInstanceMovement, ePS_PhysicsWorldUpdate, ePS_UpdateActiveLists, ePS_HandleAlarm, ePS_HandleMouse,
    ePS_HandleOther, ePS_ParticleSystem_UpdateAll, ePS_DrawRoom, ePS_DrawTheRoom, ePS_GraphicsFlush, ePS_SpriteDraw,
    ePS_SpriteDrawSimple, ePS_SoundTick, ePS_ProcessMessages, ePS_Mainloop_Process, ePS_RoomSpeedSync, ePS_DoAStep,
    ePS_RoundTrip, ePS_ProfileCode, ePS_TickDebugger, ePS_Start_Frame, ePS_End_Frame, ePS_Count
};

// The process-wide switch every begin and end mark tests first.
extern bool g_bProfile;

class CProfiler {
public:
    struct Node {
        uint32_t key;
        uint64_t calls;
        uint64_t time;       // net microseconds
        int32_t firstChild;  // -1 for none
        int32_t nextSibling; // 0 for none
        uint32_t frameTime;  // net microseconds in the current frame
    };

    // Set-up: reportFile null or empty reports to the debugger only.
    void Init(const char* reportFile, int32_t intervalSeconds);
    void Begin(int32_t kind, int32_t id);
    void End();
    void BeginStep();
    void EndStep();
    void StartFrame();
    void EndFrame();
    void SetPaused(bool paused) { m_paused = paused; }
    bool IsPaused() const { return m_paused; }
    void SetActive(bool active) { m_active = active; }
    // The profiler data of the debugger's frame update, appended to out.
    void WriteDebug(std::vector<uint8_t>& out);
    void Dump();
    void DumpOnExit();
    void Shutdown();

    // Overhead of the last completed frame, which the frame loop takes out of its wait.
    int64_t LastFrameOverhead() const { return m_lastOverhead; }
    bool IsSetUp() const { return m_setUp; }
    bool IsActive() const { return m_active; }
    bool IsFrameOpen() const { return m_frameOpen; }
    const std::vector<Node>& Nodes() const { return m_nodes; }
    const std::string& ReportPath() const { return m_path; }
    int32_t Frames() const { return m_frames; }

private:
    struct Open {
        int32_t kind, id, node;
        int64_t netStart;
    };
    void ResetTree();

    bool m_setUp = false, m_active = false, m_paused = false, m_frameOpen = false;
    bool m_detail = false, m_wantsFile = false;
    std::string m_path;
    int64_t m_lastReport = 0;
    bool m_reportTimeSet = false;
    int32_t m_interval = 0;
    int32_t m_frames = 0;
    int64_t m_totalFrame = 0, m_betweenFrames = 0, m_frameStart = 0, m_previousFrameStart = -1;
    int64_t m_stepStart = 0, m_stepTime = 0, m_totalStep = 0;
    int64_t m_overhead = 0, m_lastOverhead = 0;
    int32_t m_current = 0;
    std::vector<Node> m_nodes;
    std::vector<Open> m_stack;
    std::vector<uint32_t> m_log;
};

extern CProfiler g_Profiler;

// Name of a section key as the report prints it ("<?>" outside the tables).
std::string Profiler_SectionName(uint32_t key);
// Platform name of the report header; "?" above 18.
const char* Profiler_PlatformName(int32_t platform);

// Open and close a section only while profiling; a mark costs one test when off.
inline void Profiler_Begin(int32_t kind, int32_t id) {
    if (g_bProfile) g_Profiler.Begin(kind, id);
}
inline void Profiler_End() {
    if (g_bProfile) g_Profiler.End();
}

// Scoped section: closes on every way out.
struct SProfileSection {
    bool open;
    SProfileSection(int32_t kind, int32_t id) : open(g_bProfile) {
        if (open) g_Profiler.Begin(kind, id);
    }
    ~SProfileSection() {
        if (open && g_bProfile) g_Profiler.End();
    }
    SProfileSection(const SProfileSection&) = delete;
    SProfileSection& operator=(const SProfileSection&) = delete;
};

// A runner section around work on a per-instance path: with profiling off the
// only cost is one test of the switch, predicted not taken.
template <class Work>
inline decltype(auto) Profiler_Section(EProfileSection id, Work&& work) {
    if (g_bProfile) [[unlikely]] {
        const SProfileSection section(PROFILE_RUNNER, id);
        return work();
    }
    return work();
}
