// The frame profiler's call tree, its frame bookkeeping, the report file and
// the data handed to the debugger.
#include "Debug/Profiler.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>

#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Devize_Header.h"
#include "Devize/Vornic.h"
#include "Platform/DebugConsole.h"
#include "Platform/Timing.h"

// Set by StartFrame to active and not paused; EndFrame records nothing while it is false.
bool g_bProfile = false;
CProfiler g_Profiler;

namespace {

// Node table reserved on each tree reset; the call stack grows by kStackStep slots at a time.
constexpr size_t kFirstNodes = 128;
constexpr size_t kStackStep = 10;
// Words reserved for the per-frame log in detail mode only.
constexpr size_t kFirstLog = 32768;
// Index into kPlatformNames named in the report header.
constexpr int32_t kThisPlatform = 3;

// Indexed by the id of runner sections; the order must follow the section ids.
const char* const kRunnerLabels[ePS_Count] = {
    "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision", "HandleStep",
    "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists", "HandleAlarm", "HandleMouse",
    "HandleOther", "ParticleSystem_UpdateAll", "DrawRoom", "DrawTheRoom", "GraphicsFlush", "SpriteDraw",
    "SpriteDrawSimple", "SoundTick", "ProcessMessages", "Mainloop_Process", "RoomSpeedSync", "DoAStep",
    "RoundTrip", "ProfileCode", "TickDebugger", "Start_Frame", "End_Frame"};

const char* const kPlatformNames[19] = {"Win32", "MacOSX", "PSP", "iOS", "Android", "Symbian", "Linux",
                                        "WindowsPhone", "Tizen", "Windows8Native", "WiiU", "3DS", "PSVita",
                                        "BB10", "PS4", "XboxOne", "PS3", "Xbox360", "Windows UWP"};

// Little-endian whatever the host byte order; PutF32 sends the float's bits through the same path.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutF32(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    PutU32(out, v);
}

// Writes one report line: formatted into at most 1021 characters, newline appended.
void ReportLine(FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
// vsnprintf cuts the text to 1021 characters; a format that already ends in a newline, like the
// header's, leaves a blank line after it.
void ReportLine(FILE* f, const char* format, ...) {
    char line[1022];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    fputs(line, f);
    fputc('\n', f);
}

}  // namespace

// Any index outside 0 to 18, negatives included, gives "?".
const char* Profiler_PlatformName(int32_t platform) {
    return platform >= 0 && platform <= 18 ? kPlatformNames[platform] : "?";
}

std::string Profiler_SectionName(uint32_t key) {
    // Keys keep the kind in the top 4 bits and the id in the low 28: 0x2000000F gives kind 2, id
    // 15.
    const int32_t kind = int32_t(key >> 28), id = int32_t(key & 0x0FFFFFFF);
    if (kind == PROFILE_BUILTIN) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int argumentCount = 0;
        Function_GetInfo(id, &name, &routine, &argumentCount);
        // A builtin without a name falls through to "<?>".
        if (name) return name;
    } else if (kind == PROFILE_CODE) {
        // Sections of code carry the unit's code index, which names the same
        // entry in every unit built for it.
        for (const CCode* code = g_pFirstCode; code; code = code->m_pNext)
            if (code->m_index == id && code->m_pName) return code->m_pName;
    } else if (kind == PROFILE_RUNNER && id < ePS_Count) {
        return std::string("[") + kRunnerLabels[id] + "]";
    }
    return "<?>";
}

// Node 0 is the root and is never anyone's child, so Begin treats a link of 0 or below as none.
void CProfiler::ResetTree() {
    m_nodes.clear();
    m_nodes.reserve(kFirstNodes);
    m_nodes.push_back(Node{0, 0, 0, -1, 0, 0});
    m_stack.clear();
    m_current = 0;
}

void CProfiler::Init(const char* reportFile, int32_t intervalSeconds) {
    m_setUp = true;
    m_wantsFile = reportFile && *reportFile;
    // The per-frame detail log is kept only without a report file and for a game header of major
    // version 1 or lower.
    m_detail = !m_wantsFile && g_GameHeader.majorVersion <= 1;
    m_interval = intervalSeconds;
    m_stack.reserve(kStackStep);
    if (m_detail) m_log.reserve(kFirstLog);
    ResetTree();
    g_bProfile = false;
    m_frames = 0;
    m_totalFrame = m_totalStep = m_betweenFrames = 0;
    m_reportTimeSet = false;
    if (m_wantsFile) {
        m_active = true;
        // A bare file name goes into the save directory, the path cut to 1024 characters; any name
        // containing '/' is used as given.
        if (!strchr(reportFile, '/')) {
            m_path = std::string(GetSaveDirectory()) + reportFile;
            if (m_path.size() > 1024) m_path.resize(1024);
        } else {
            m_path = reportFile;
        }
    }
}

void CProfiler::Begin(int32_t kind, int32_t id) {
    const int64_t t0 = Timing_Time();
    // Kinds above 15 lose bits in the shift, and ids are masked to 28 bits, as
    // Profiler_SectionName decodes them.
    const uint32_t key = (uint32_t(kind) << 28) | (uint32_t(id) & 0x0FFFFFFF);
    int32_t child = m_nodes[m_current].firstChild, last = -1;
    // Finds the current node's child with this key by walking its sibling list; a new key is
    // appended as the last sibling.
    while (child > 0 && m_nodes[child].key != key) {
        last = child;
        child = m_nodes[child].nextSibling;
    }
    if (child <= 0) {
        // The table doubles when full (the vector's own growth).
        if (m_nodes.size() == m_nodes.capacity()) m_nodes.reserve(m_nodes.capacity() * 2);
        child = int32_t(m_nodes.size());
        m_nodes.push_back(Node{key, 0, 0, -1, 0, 0});
        if (last < 0)
            m_nodes[m_current].firstChild = child;
        else
            m_nodes[last].nextSibling = child;
    }
    m_current = child;
    if (m_stack.size() == m_stack.capacity()) m_stack.reserve(m_stack.capacity() + kStackStep);
    m_stack.push_back(Open{kind, id, child, 0});
    const int64_t t1 = Timing_Time();
    // m_overhead sums the profiler's own time; subtracting it now and at End leaves net time:
    // overhead 30 at start, 50 at end, t1 1000, end 1500 gives 1500-50-970 = 480.
    m_overhead += t1 - t0;
    m_stack.back().netStart = t1 - m_overhead;
}

void CProfiler::End() {
    const int64_t t = Timing_Time();
    // An End without a matching Begin does nothing.
    if (m_stack.empty()) return;
    const Open top = m_stack.back();
    m_stack.pop_back();
    Node& node = m_nodes[top.node];
    ++node.calls;
    const uint32_t elapsed = uint32_t(t - m_overhead - top.netStart);
    node.time += elapsed;
    node.frameTime += elapsed;
    // Control returns to the parent node, or to the root when the stack is empty.
    m_current = m_stack.empty() ? 0 : m_stack.back().node;
}

void CProfiler::BeginStep() {
    m_stepStart = Timing_Time() - m_overhead;
    Begin(PROFILE_RUNNER, ePS_DoAStep);
}

void CProfiler::EndStep() {
    End();
    // Needs the section opened by BeginStep to be the top of the stack, so Begin and End calls
    // between them must balance.
    m_stepTime = Timing_Time() - m_overhead - m_stepStart;
    m_totalStep += m_stepTime;
}

void CProfiler::StartFrame() {
    // While inactive nothing is profiled; while paused the tree and totals are kept but no frame
    // opens.
    if (!m_active) {
        g_bProfile = false;
        return;
    }
    g_bProfile = !m_paused;
    if (m_paused) return;
    const int64_t now = Timing_Time();
    m_frameOpen = true;
    m_lastOverhead = m_overhead;
    m_overhead = 0;
    m_stack.clear();
    m_current = 0;
    // Sums start-to-start intervals; the first frame after Shutdown only records its start, since
    // the previous start is then -1.
    if (m_previousFrameStart >= 0) m_betweenFrames += now - m_previousFrameStart;
    m_previousFrameStart = now;
    m_frameStart = now;
}

void CProfiler::EndFrame() {
    if (!g_bProfile) return;
    const int64_t now = Timing_Time();
    m_frameOpen = false;
    ++m_frames;
    // Frame time excludes the profiler's overhead collected since StartFrame.
    m_totalFrame += now - m_frameStart - m_overhead;
    if (m_detail) {
        m_log.push_back(uint32_t(now - m_frameStart - m_overhead));
        m_log.push_back(uint32_t(m_stepTime));
        m_log.push_back(uint32_t(m_nodes.size()));
        if (m_nodes.size() > 1) {
            for (Node& n : m_nodes) {
                // Keys are logged as kind × 100000 + id, so kind 2, id 15 becomes 200015; the
                // third word packs the sibling link above the low 16 bits of the child link.
                m_log.push_back((n.key & 0x0FFFFFFF) + (n.key >> 28) * 100000u);
                m_log.push_back(n.frameTime);
                n.frameTime = 0;
                m_log.push_back((uint32_t(n.nextSibling) << 16) | (uint32_t(n.firstChild) & 0xFFFFu));
            }
        }
    }
    // The first frame only starts the clock; after that the report is rewritten once more than
    // m_interval seconds have passed, with totals that keep accumulating.
    if (m_wantsFile && m_interval > 0) {
        if (!m_reportTimeSet) {
            m_reportTimeSet = true;
            m_lastReport = now;
        } else if (now - m_lastReport > int64_t(m_interval) * 1000000) {
            Dump();
            // Taken after Dump so the file writing does not shorten the next interval.
            m_lastReport = Timing_Time();
        }
    }
}

void CProfiler::WriteDebug(std::vector<uint8_t>& out) {
    // Nothing is sent mid-frame or before a frame ends; otherwise the frame count, three totals
    // turned from µs into ms, and the node records follow.
    if (m_frameOpen || m_frames <= 0) {
        PutU32(out, 0);
        return;
    }
    PutU32(out, uint32_t(m_frames));
    PutF32(out, float(m_totalFrame) * 0.001f);
    PutF32(out, float(m_totalStep) * 0.001f);
    PutF32(out, float(m_betweenFrames) * 0.001f);
    PutU32(out, uint32_t(m_nodes.size()));
    if (m_nodes.size() > 1) {
        for (const Node& n : m_nodes) {
            // Five words per node: encoded key, calls, total time, first child and next sibling.
            PutU32(out, (n.key & 0x0FFFFFFF) + (n.key >> 28) * 100000u);
            PutU32(out, uint32_t(n.calls));
            PutU32(out, uint32_t(n.time));
            PutU32(out, uint32_t(n.firstChild));
            PutU32(out, uint32_t(n.nextSibling));
        }
    }
    if (m_detail) {
        // Flag 1, then every logged word little-endian; the log is emptied once sent.
        PutU32(out, 1);
        const size_t at = out.size();
        out.resize(at + m_log.size() * 4);
        for (size_t i = 0; i < m_log.size(); ++i)
            for (int b = 0; b < 4; ++b) out[at + i * 4 + b] = uint8_t(m_log[i] >> (8 * b));
        m_log.clear();
    } else {
        PutU32(out, 0);
    }
    // Counters and tree reset, so each packet covers only frames since the previous one.
    m_frames = 0;
    m_totalFrame = m_totalStep = m_betweenFrames = 0;
    ResetTree();
}

void CProfiler::Dump() {
    FILE* f = fopen(m_path.c_str(), "w");
    if (!f) {
        g_pDebugConsole->Output("...FAILED to open file\n");
        return;
    }
    g_pDebugConsole->Output("Dumping profile data to %s\n", m_path.c_str());
    struct Row {
        uint32_t key;
        uint64_t calls, time;
    };
    std::map<uint32_t, Row> merged;
    // Node 0, the root, is skipped; nodes sharing a key under different parents are summed into
    // one row.
    for (size_t i = 1; i < m_nodes.size(); ++i) {
        Row& r = merged.try_emplace(m_nodes[i].key, Row{m_nodes[i].key, 0, 0}).first->second;
        r.calls += m_nodes[i].calls;
        r.time += m_nodes[i].time;
    }
    std::vector<Row> rows;
    rows.reserve(merged.size());
    for (const auto& [key, row] : merged) rows.push_back(row);
    // Rows go in descending total time; the stable sort keeps equal times in key order from the
    // map.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.time > b.time; });

    const float frames = float(m_frames);
    const float frameMs = float(m_totalFrame) * 0.001f, stepMs = float(m_totalStep) * 0.001f;
    ReportLine(f, "%s (%s)\n", g_Startup.gamePath.c_str(), Profiler_PlatformName(kThisPlatform));
    ReportLine(f, "%-30s %d", "Frame Count:", m_frames);
    ReportLine(f, "%-30s %d", "Frame total ms:", int(frameMs));
    ReportLine(f, "%-30s %.2f", "Average frame time(ms):", double(frameMs / frames));
    ReportLine(f, "%-30s %.2f", "Average step time(ms):", double(stepMs / frames));
    ReportLine(f, "%s", "");
    ReportLine(f, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    for (const Row& r : rows) {
        const float ms = float(r.time) * 0.001f;
        ReportLine(f, "%-50s %-12.3f %-12.3f %.3f", Profiler_SectionName(r.key).c_str(), double(ms / frames),
                   double(ms / float(r.calls)), double(float(r.calls) / frames));
    }
    fclose(f);
}

void CProfiler::DumpOnExit() {
    // Only after Init with a report file; Shutdown clears m_setUp, so no dump follows it.
    if (m_setUp && m_wantsFile) Dump();
}

void CProfiler::Shutdown() {
    g_bProfile = false;
    m_setUp = m_active = m_paused = m_frameOpen = false;
    m_nodes.clear();
    m_nodes.shrink_to_fit();
    m_stack.clear();
    m_stack.shrink_to_fit();
    m_log.clear();
    m_log.shrink_to_fit();
    m_frames = 0;
    m_totalFrame = m_totalStep = m_betweenFrames = 0;
    m_overhead = m_lastOverhead = 0;
    // -1 makes the next StartFrame skip the between-frames interval, as after Init.
    m_previousFrameStart = -1;
    m_current = 0;
}
