// The null back end: mixes on its own thread in real time and throws the sound
// away, so sources keep their timing when no output opens.
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"
#include "Sound/VOZadaDO/ALC_Backends.h"
#include "Sound/VOZadaDO/AL_Internal.h"
#include "Sound/VOZadaDO/ALu.h"

namespace {

struct ALCdevice_null final : ALCdevice {
    CThread thread;
    Mutex termMutex{"TermMutex"};
    void* scratch = nullptr;

    ~ALCdevice_null() override {
        stopPlayback();
        thread.Join();
        VN_Free(scratch);
    }

    bool startPlayback() override { return thread.Start(ThreadMain, this, "ALCdevice_null thread"); }

    void stopPlayback() override {
        MutexLock lock(termMutex);
        thread.RequestStop();
    }

    static void ThreadMain(CThread* thread) {
        auto* device = static_cast<ALCdevice_null*>(thread->UserData());
        const uint32_t update = device->updateSize;
        const size_t bytes = size_t(ALFormat_Bytes(device->format)) * size_t(ALFormat_Channels(device->format)) * update;
        if (!device->scratch) device->scratch = VN_AllocClear(bytes);
        if (!device->scratch) return;
        int64_t base = Timing_Time();
        while (!thread->StopRequested()) {
            const int64_t frequency = device->frequency;
            int64_t due = (Timing_Time() - base) * frequency / 1000000;
            if (due < int64_t(update)) {
                Thread_Sleep(1);
                continue;
            }
            while (due >= int64_t(update) && !thread->StopRequested()) {
                ALu_Mix(device, device->scratch, int32_t(update));
                ALu_AdvanceSources(device, int32_t(update));
                base += frequency ? int64_t(update) * 1000000 / frequency : 0;
                due -= update;
            }
        }
    }
};

}  // namespace

ALCdevice* ALCdevice_null_New() { return new ALCdevice_null; }
