#include "Platform/Timing.h"

#include <time.h>

#include <atomic>
#include <cmath>

namespace {
// The monotonic clock counts nanoseconds, so microseconds are an exact division;
// the zero point is in microseconds.
int64_t s_zeroPoint;

// The virtual clock is moved by the main thread and read by the audio threads,
// which pace themselves on it: both are atomic.
std::atomic<bool> s_virtual{false};
std::atomic<int64_t> s_virtualNow{0};
// An arbitrary, fixed start for the virtual clock: far from zero like a real
// monotonic count, so nothing treats it as "unset".
constexpr int64_t kVirtualStart = 1000000000000;
constexpr int64_t kScriptReadStep = 100;

int64_t AbsoluteMicroseconds() {
    if (s_virtual.load(std::memory_order_relaxed)) return s_virtualNow.load(std::memory_order_relaxed);
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void SleepMicroseconds(int64_t microseconds) {
    if (s_virtual.load(std::memory_order_relaxed)) {
        if (microseconds > 0) s_virtualNow.fetch_add(microseconds, std::memory_order_relaxed);
        return;
    }
    timespec duration{static_cast<time_t>(microseconds / 1000000), static_cast<long>(microseconds % 1000000) * 1000};
    nanosleep(&duration, nullptr);
}
}  // namespace

void Timing_Init() { s_zeroPoint = AbsoluteMicroseconds(); }

int64_t Timing_Time() { return AbsoluteMicroseconds() - s_zeroPoint; }

int64_t Timing_StartTime() { return s_zeroPoint; }

void Timing_Sleep(int64_t microseconds) {
    int64_t remaining = microseconds;
    while (remaining > 0) {
        int64_t start = Timing_Time();
        SleepMicroseconds(remaining);
        remaining -= Timing_Time() - start;
    }
}

void Timing_SpinWait(int64_t microseconds) {
    if (s_virtual.load(std::memory_order_relaxed)) {
        if (microseconds > 0) s_virtualNow.fetch_add(microseconds, std::memory_order_relaxed);
        return;
    }
    int64_t end = Timing_Time() + microseconds;
    while (Timing_Time() < end) {
    }
}

void Timing_SetVirtual(bool on) {
    if (on && !s_virtual.load(std::memory_order_relaxed)) s_virtualNow.store(kVirtualStart, std::memory_order_relaxed);
    s_virtual.store(on, std::memory_order_relaxed);
}

bool Timing_IsVirtual() { return s_virtual.load(std::memory_order_relaxed); }

void Timing_Advance(int64_t microseconds) {
    if (s_virtual.load(std::memory_order_relaxed) && microseconds > 0)
        s_virtualNow.fetch_add(microseconds, std::memory_order_relaxed);
}

int64_t Timing_ScriptTime() {
    const int64_t now = Timing_Time();
    Timing_Advance(kScriptReadStep);
    return now;
}

double GetTimeInSeconds() { return double(AbsoluteMicroseconds()) * 1e-6; }

double SFrameTimer::UsableRate(double rate) {
    // The frame time is whole microseconds in an int64: a rate that is not a
    // positive finite number means no target, and the slowest target is one
    // frame a second, the fastest one frame a microsecond.
    if (!std::isfinite(rate) || !(rate > 0.0)) return 0.0;
    if (rate < 1.0) return 1.0;
    if (rate > 1000000.0) return 1000000.0;
    return rate;
}

void SFrameTimer::Init(double rate) {
    targetRate = UsableRate(rate);
    Reset();
}

void SFrameTimer::Reset() {
    elapsedTime = 0;
    frameTime = 0;
    paused = false;
    // Measuring starts now, so the first frame is not the whole time since the clock's zero.
    lastTime = Timing_Time();
}

void SFrameTimer::Tick() {
    int64_t now;
    if (targetRate > 0.0) {
        frameTime = static_cast<int64_t>(1000000.0 / targetRate);
        now = lastTime + frameTime;
    } else {
        now = Timing_Time();
        frameTime = now - lastTime;
    }
    if (!paused) elapsedTime += frameTime;
    lastTime = now;
}

double SFrameTimer::GetFPS() const {
    if (targetRate > 0.0) return targetRate;
    if (frameTime == 0) return 30.0;
    return 1000000.0 / static_cast<double>(frameTime);
}
