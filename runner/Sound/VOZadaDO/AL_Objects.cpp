// Contexts, the error latch, buffers, sources and the listener.
#include <cmath>
#include <cstring>

#include "Code/Code_String.h"
#include "Platform/MemoryManager.h"
#include "Sound/VOZadaDO/AL_Internal.h"

// Read with relaxed order by alSourcePlay to stamp each play. Nothing in this file writes it.
std::atomic<int64_t> ALu_PlayTime{0};
// A single pointer for the whole process, not one per thread. It is stored with release and loaded
// with acquire in Current, so a thread that sees the pointer also sees the context it points to
// fully built.
std::atomic<ALCcontext*> AL_CurrentContext{nullptr};

namespace {

// One latch for the whole process. AL_SetError overwrites it, so only the latest error survives
// until alGetError swaps it back to AL_NO_ERROR.
std::atomic<int32_t> s_errorLatch{AL_NO_ERROR};

ALCcontext* Current() { return AL_CurrentContext.load(std::memory_order_acquire); }

// The context whose lock this thread holds through an open CALContextHold: a
// call on it needs no turn of its own.
thread_local ALCcontext* t_heldContext = nullptr;

// The context of a call with its lock held; empty when no context is current.
class CContextCall {
public:
    // The context is read once, so a later alcMakeContextCurrent does not move this call to
    // another context. The call skips the Lock when the thread already holds this context through
    // a CALContextHold.
    CContextCall() : m_context(Current()), m_locks(m_context && m_context != t_heldContext) {
        if (m_locks) m_context->lock.Lock();
    }
    ~CContextCall() {
        // Unlocks only when the constructor locked, as recorded in m_locks.
        if (m_locks) m_context->lock.Unlock();
    }
    CContextCall(const CContextCall&) = delete;
    CContextCall& operator=(const CContextCall&) = delete;
    ALCcontext* operator->() const { return m_context; }
    // Callers test this before using operator->. Get() may still return null, and FindSource,
    // FindBuffer and AL_SetError each check for that.
    explicit operator bool() const { return m_context != nullptr; }
    ALCcontext* Get() const { return m_context; }

private:
    ALCcontext* m_context;
    bool m_locks;
};

ALsource* FindSource(ALCcontext* c, int32_t id) {
    // Ids of 0 or below always answer null. So do ids past the table and deleted ids, whose slots
    // the delete calls clear.
    if (!c || id <= 0 || size_t(id) >= c->sourcesById.size()) return nullptr;
    return c->sourcesById[size_t(id)];
}

ALbuffer* FindBuffer(ALCcontext* c, int32_t id) {
    if (!c || id <= 0 || size_t(id) >= c->buffersById.size()) return nullptr;
    return c->buffersById[size_t(id)];
}

// The source a call needs; a missing one is AL_INVALID_NAME.
ALsource* RequireSource(ALCcontext* c, int32_t id) {
    ALsource* s = FindSource(c, id);
    if (!s) AL_SetError(c, AL_INVALID_NAME);
    return s;
}

template <class T>
void SetById(std::vector<T*>& table, int32_t id, T* record) {
    if (size_t(id) >= table.size()) table.resize(size_t(id) + 1, nullptr);
    table[size_t(id)] = record;
}

template <class T>
void Append(T*& head, T*& tail, T* item) {
    // The list runs through the item's own next/prev links, which are overwritten here, so the
    // item must not sit in any other list at the same time.
    item->next = nullptr;
    item->prev = tail;
    if (tail)
        tail->next = item;
    else
        head = item;
    tail = item;
}

template <class T>
void Unlink(T*& head, T*& tail, T* item) {
    // Handles the head, the tail, a middle item and a lone item alike, then clears the item's
    // links so it can be pushed onto another list.
    if (item->prev)
        item->prev->next = item->next;
    else
        head = item->next;
    if (item->next)
        item->next->prev = item->prev;
    else
        tail = item->prev;
    item->next = item->prev = nullptr;
}

bool Finite3(float x, float y, float z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

// Only mono and stereo formats pass; alBufferData refuses the quad and multichannel formats that
// ALFormat_Channels knows. Every format accepted here has nonzero channels and bytes, so
// alBufferData's frame-size division never divides by zero.
bool AcceptedByBufferData(int32_t format) {
    switch (format) {
        case AL_FORMAT_MONO8:
        case AL_FORMAT_MONO16:
        case AL_FORMAT_STEREO8:
        case AL_FORMAT_STEREO16:
        case AL_FORMAT_MONO_FLOAT32:
        case AL_FORMAT_STEREO_FLOAT32:
        case AL_FORMAT_MONO_DOUBLE_EXT:
        case AL_FORMAT_STEREO_DOUBLE_EXT:
            return true;
        default:
            return false;
    }
}

void FreeBuffer(ALbuffer* b) {
    // Sample data is freed only after alBufferOwnData marked it as owned; otherwise the memory
    // belongs to whoever passed it to alBufferData.
    if (b->ownsData) VN_Free(const_cast<void*>(b->data));
    VN_Free(b->name);
    delete b;
}

// True when a source (listed or deleted, since deleted ones are reused as they
// are) still plays or queues the buffer.
bool BufferInUse(ALCcontext* c, const ALbuffer* b) {
    // Membership in any source's queue counts as use, even when the buffer is not that source's
    // current one.
    if (b->queueOwner) return true;
    for (ALsource* s = c->sourceHead; s; s = s->next)
        if (s->currentBuffer == b) return true;
    for (ALsource* s = c->freeSources; s; s = s->next)
        if (s->currentBuffer == b) return true;
    return false;
}

}  // namespace

// Sets both the process-wide latch that alGetError answers and the context's own code, narrowed to
// 16 bits. With a null context, only the latch is set.
void AL_SetError(ALCcontext* context, int32_t error) {
    s_errorLatch.store(error, std::memory_order_relaxed);
    if (context) context->error = uint16_t(error);
}

// Unknown formats give 0. For example, AL_FORMAT_51CHN16 has 6 channels of 2 bytes each, a 12-byte
// frame.
int32_t ALFormat_Channels(int32_t format) {
    switch (format) {
        case AL_FORMAT_MONO8:
        case AL_FORMAT_MONO16:
        case AL_FORMAT_MONO_FLOAT32:
        case AL_FORMAT_MONO_DOUBLE_EXT:
            return 1;
        case AL_FORMAT_STEREO8:
        case AL_FORMAT_STEREO16:
        case AL_FORMAT_STEREO_FLOAT32:
        case AL_FORMAT_STEREO_DOUBLE_EXT:
            return 2;
        case AL_FORMAT_QUAD8_LOKI:
        case AL_FORMAT_QUAD16_LOKI:
        case AL_FORMAT_QUAD8:
        case AL_FORMAT_QUAD16:
        case AL_FORMAT_QUAD32:
            return 4;
        case AL_FORMAT_51CHN8:
        case AL_FORMAT_51CHN16:
        case AL_FORMAT_51CHN32:
            return 6;
        case AL_FORMAT_61CHN8:
        case AL_FORMAT_61CHN16:
        case AL_FORMAT_61CHN32:
            return 7;
        case AL_FORMAT_71CHN8:
        case AL_FORMAT_71CHN16:
        case AL_FORMAT_71CHN32:
            return 8;
        default:
            return 0;
    }
}

// Bytes per sample of one channel. alGetBufferi multiplies this by 8 for AL_BITS, so a double
// format reports 64 bits.
int32_t ALFormat_Bytes(int32_t format) {
    switch (format) {
        case AL_FORMAT_MONO8:
        case AL_FORMAT_STEREO8:
        case AL_FORMAT_QUAD8_LOKI:
        case AL_FORMAT_QUAD8:
        case AL_FORMAT_51CHN8:
        case AL_FORMAT_61CHN8:
        case AL_FORMAT_71CHN8:
            return 1;
        case AL_FORMAT_MONO16:
        case AL_FORMAT_STEREO16:
        case AL_FORMAT_QUAD16_LOKI:
        case AL_FORMAT_QUAD16:
        case AL_FORMAT_51CHN16:
        case AL_FORMAT_61CHN16:
        case AL_FORMAT_71CHN16:
            return 2;
        case AL_FORMAT_MONO_FLOAT32:
        case AL_FORMAT_STEREO_FLOAT32:
        case AL_FORMAT_QUAD32:
        case AL_FORMAT_51CHN32:
        case AL_FORMAT_61CHN32:
        case AL_FORMAT_71CHN32:
            return 4;
        case AL_FORMAT_MONO_DOUBLE_EXT:
        case AL_FORMAT_STEREO_DOUBLE_EXT:
            return 8;
        default:
            return 0;
    }
}

// ---- contexts ------------------------------------------------------------------------

ALCcontext* alcCreateContext(ALCdevice* device) {
    // The new context is not current until alcMakeContextCurrent is called.
    auto* c = new ALCcontext;
    c->device = device;
    return c;
}

bool alcMakeContextCurrent(ALCcontext* context) {
    // Always succeeds. Passing null leaves no context current, and calls made through CContextCall
    // then find no context.
    AL_CurrentContext.store(context, std::memory_order_release);
    return true;
}

ALCcontext* alcGetCurrentContext() { return Current(); }

void alcDestroyContext(ALCcontext* context) {
    if (!context) return;
    {
        // A pass that began before the context stopped being current ends first.
        MutexLock lock(context->lock);
        // Cleared only while this context is still current, so destroying one that is not current
        // leaves the current one alone.
        if (Current() == context) AL_CurrentContext.store(nullptr, std::memory_order_release);
        // Sources on both the active and free lists are deleted. Buffers go through FreeBuffer so
        // owned samples and names are released.
        for (ALsource* s = context->sourceHead; s;) {
            ALsource* next = s->next;
            delete s;
            s = next;
        }
        for (ALsource* s = context->freeSources; s;) {
            ALsource* next = s->next;
            delete s;
            s = next;
        }
        for (ALbuffer* b = context->bufferHead; b;) {
            ALbuffer* next = b->next;
            FreeBuffer(b);
            b = next;
        }
    }
    // Deleted only after the lock's scope has ended, because the lock is a member of the context
    // being deleted.
    delete context;
}

ALCdevice* alcGetContextsDevice(ALCcontext* context) { return context ? context->device : nullptr; }

// Reads and resets in one step. Two errors between calls report only the later one, and an
// immediate second call answers AL_NO_ERROR.
int32_t alGetError() { return s_errorLatch.exchange(AL_NO_ERROR, std::memory_order_relaxed); }

// ---- buffers -------------------------------------------------------------------------

void alGenBuffers(int32_t n, int32_t* ids) {
    CContextCall c;
    // With no current context, nothing is created and no error is recorded.
    if (!c) return;
    // An n of 0 with null ids is accepted and does nothing.
    if (n < 0 || (n > 0 && !ids)) return AL_SetError(c.Get(), AL_INVALID_VALUE);
    for (int32_t i = 0; i < n; ++i) {
        auto* b = new ALbuffer;
        // Buffer ids only grow, so a deleted buffer's id is never handed out again. Source ids, by
        // contrast, return through the free list.
        b->id = c->nextBufferId++;
        Append(c->bufferHead, c->bufferTail, b);
        SetById(c->buffersById, b->id, b);
        ids[i] = b->id;
    }
}

void alDeleteBuffers(int32_t n, const int32_t* ids) {
    CContextCall c;
    // An n of 0 or below, or null ids, returns silently without an error.
    if (!c || n <= 0 || !ids) return;
    // A buffer still played or queued would leave the mixer reading freed
    // samples: refuse the whole call, as every failing call changes nothing.
    for (int32_t i = 0; i < n; ++i) {
        ALbuffer* b = FindBuffer(c.Get(), ids[i]);
        if (b && BufferInUse(c.Get(), b)) return AL_SetError(c.Get(), AL_INVALID_VALUE);
    }
    // Unknown ids are skipped. A repeated id is freed once, because its second lookup finds the
    // slot already cleared.
    for (int32_t i = 0; i < n; ++i) {
        ALbuffer* b = FindBuffer(c.Get(), ids[i]);
        if (!b) continue;
        Unlink(c->bufferHead, c->bufferTail, b);
        c->buffersById[size_t(b->id)] = nullptr;
        FreeBuffer(b);
    }
}

bool alIsBuffer(int32_t id) {
    CContextCall c;
    // Answers false when no context is current, since FindBuffer rejects a null context.
    return FindBuffer(c.Get(), id) != nullptr;
}

void alBufferData(int32_t id, int32_t format, const void* data, int32_t size, int32_t frequency) {
    CContextCall c;
    ALbuffer* b = FindBuffer(c.Get(), id);
    // Checks run in a fixed order: name first, then value, then format, then frame alignment. Each
    // failing check returns before the buffer is changed.
    if (!b) return AL_SetError(c.Get(), AL_INVALID_NAME);
    if (size < 1 || !data || frequency < 1) return AL_SetError(c.Get(), AL_INVALID_VALUE);
    if (!AcceptedByBufferData(format)) return AL_SetError(c.Get(), AL_INVALID_ENUM);
    // For example, AL_FORMAT_STEREO16 gives 2 x 2 = 4 bytes per frame: a size of 4410 is refused
    // (4410 % 4 = 2), while 4400 makes 1100 frames.
    const int32_t frameSize = ALFormat_Channels(format) * ALFormat_Bytes(format);
    if (size % frameSize != 0) return AL_SetError(c.Get(), AL_INVALID_VALUE);
    // Owned data is freed only when it is replaced by a different pointer; passing the same
    // pointer again keeps ownership. New data is not owned until alBufferOwnData is called again.
    if (b->ownsData && b->data != data) {
        VN_Free(const_cast<void*>(b->data));
        b->ownsData = false;
    }
    // The pointer is stored, not copied, so the caller's memory must outlive its use by the buffer
    // unless ownership is handed over.
    b->data = data;
    b->size = size;
    b->format = format;
    b->frequency = frequency;
    // A new load always starts a later AL_BUFFER attach from frame 0.
    b->loopStart = 0;
    b->frameCount = uint32_t(size / frameSize);
}

void alGetBufferi(int32_t id, int32_t param, int32_t* out) {
    CContextCall c;
    if (!out) return AL_SetError(c.Get(), AL_INVALID_VALUE);
    ALbuffer* b = FindBuffer(c.Get(), id);
    if (!b) return AL_SetError(c.Get(), AL_INVALID_NAME);
    switch (param) {
        // Before any alBufferData call, these read whatever ALbuffer starts with.
        case AL_FREQUENCY: *out = b->frequency; break;
        case AL_BITS: *out = ALFormat_Bytes(b->format) * 8; break;
        case AL_CHANNELS: *out = ALFormat_Channels(b->format); break;
        case AL_SIZE: *out = b->size; break;
        default: AL_SetError(c.Get(), AL_INVALID_ENUM); break;
    }
}

void alBufferOwnData(int32_t id) {
    CContextCall c;
    // Unknown ids are ignored without setting an error.
    if (ALbuffer* b = FindBuffer(c.Get(), id)) b->ownsData = true;
}

void alBufferName(int32_t id, const char* name) {
    CContextCall c;
    ALbuffer* b = FindBuffer(c.Get(), id);
    if (!b) return;
    // Every play names its buffer again, nearly always as it was named.
    if (b->name && name && strcmp(b->name, name) == 0) return;
    VN_Free(b->name);
    b->name = String_Dup(name);
}

// ---- sources -------------------------------------------------------------------------

void alGenSources(int32_t n, int32_t* ids) {
    CContextCall c;
    if (!c) return;
    if (n < 0 || (n > 0 && !ids)) return AL_SetError(c.Get(), AL_INVALID_VALUE);
    for (int32_t i = 0; i < n; ++i) {
        // The free list is taken from its head, so the most recently deleted source comes back
        // first, still carrying its old id.
        ALsource* s = c->freeSources;
        if (s) {
            // Reused as it was left: callers reset what they need.
            c->freeSources = s->next;
            if (c->freeSources) c->freeSources->prev = nullptr;
        } else {
            s = new ALsource;
            // A new id is made only when no deleted source is waiting for reuse.
            s->id = c->nextSourceId++;
        }
        Append(c->sourceHead, c->sourceTail, s);
        SetById(c->sourcesById, s->id, s);
        ids[i] = s->id;
    }
}

void alDeleteSources(int32_t n, const int32_t* ids) {
    CContextCall c;
    if (!c || n <= 0 || !ids) return;
    for (int32_t i = 0; i < n; ++i) {
        ALsource* s = FindSource(c.Get(), ids[i]);
        if (!s) continue;
        // The source is neither stopped nor emptied: its state, queue and currentBuffer stay as
        // they were, which is why BufferInUse also scans the free list.
        Unlink(c->sourceHead, c->sourceTail, s);
        c->sourcesById[size_t(s->id)] = nullptr;
        s->prev = nullptr;
        s->next = c->freeSources;
        if (c->freeSources) c->freeSources->prev = s;
        c->freeSources = s;
    }
}

void alSourcePlay(int32_t id) {
    CContextCall c;
    ALsource* s = RequireSource(c.Get(), id);
    if (!s) return;
    const int32_t old = s->state;
    s->state = AL_PLAYING;
    // The context's mask is copied at each play, so a later alSetListenerMask affects only later
    // plays.
    s->listenerMask = c->listenerMaskForPlay;
    s->playTime = ALu_PlayTime.load(std::memory_order_relaxed);
    s->firstMix = true;
    // A paused source resumes where it stopped. From any other state, including playing, it
    // restarts at frame 0.
    if (old != AL_PAUSED) {
        s->samplePosition = 0;
        s->fraction = 0;
    }
    s->delayedFrames = 0;
}

void alSourcePause(int32_t id) {
    CContextCall c;
    // Any state becomes AL_PAUSED, even AL_INITIAL or AL_STOPPED. Position is untouched, so the
    // next play resumes from it.
    if (ALsource* s = RequireSource(c.Get(), id)) s->state = AL_PAUSED;
}

void alSourceStop(int32_t id) {
    CContextCall c;
    ALsource* s = RequireSource(c.Get(), id);
    if (!s) return;
    s->state = AL_STOPPED;
    // Every queued buffer now counts as processed, so alSourceUnqueueBuffers can take all of them
    // back.
    s->buffersProcessed = s->buffersQueued;
}

void alSourceQueueBuffers(int32_t id, int32_t n, const int32_t* ids) {
    CContextCall c;
    ALsource* s = RequireSource(c.Get(), id);
    if (!s) return;
    if (n < 0 || (n > 0 && !ids)) return AL_SetError(c.Get(), AL_INVALID_VALUE);
    // A buffer lives in one queue at a time (and once in it): its links are the queue.
    for (int32_t i = 0; i < n; ++i) {
        // Unknown ids are skipped in both passes rather than refused.
        ALbuffer* b = FindBuffer(c.Get(), ids[i]);
        if (!b) continue;
        if (b->queueOwner) return AL_SetError(c.Get(), AL_INVALID_VALUE);
        // For example, ids {3, 3} fail at i = 1, before anything has been queued.
        for (int32_t j = 0; j < i; ++j)
            if (ids[j] == ids[i]) return AL_SetError(c.Get(), AL_INVALID_VALUE);
    }
    for (int32_t i = 0; i < n; ++i) {
        ALbuffer* b = FindBuffer(c.Get(), ids[i]);
        if (!b) continue;
        b->queueNext = nullptr;
        b->queuePrev = s->queueTail;
        if (s->queueTail)
            s->queueTail->queueNext = b;
        else
            s->queueHead = b;
        s->queueTail = b;
        b->queueOwner = s;
        ++s->buffersQueued;
    }
    // A source with no current buffer starts on the queue's head. One that already has a buffer
    // keeps it.
    if (!s->currentBuffer) s->currentBuffer = s->queueHead;
}

void alSourceUnqueueBuffers(int32_t id, int32_t n, int32_t* ids) {
    CContextCall c;
    ALsource* s = RequireSource(c.Get(), id);
    if (!s) return;
    // Only processed buffers can be taken back: with 2 processed, asking for 3 fails and removes
    // none.
    if (n < 0 || (n > 0 && !ids) || s->buffersProcessed < uint32_t(n)) return AL_SetError(c.Get(), AL_INVALID_VALUE);
    // Takes buffers from the head, oldest first.
    for (int32_t i = 0; i < n && s->queueHead; ++i) {
        ALbuffer* b = s->queueHead;
        ids[i] = b->id;
        s->queueHead = b->queueNext;
        if (s->queueHead)
            s->queueHead->queuePrev = nullptr;
        else
            s->queueTail = nullptr;
        b->queueNext = b->queuePrev = nullptr;
        b->queueOwner = nullptr;
        // A source whose current buffer is unqueued is left with no buffer.
        if (s->currentBuffer == b) s->currentBuffer = nullptr;
        --s->buffersQueued;
        --s->buffersProcessed;
    }
}

void alSourceListenerMask(int32_t id, uint32_t mask) {
    CContextCall c;
    if (ALsource* s = RequireSource(c.Get(), id)) s->listenerMask = mask;
}

CALContextHold::CALContextHold() : m_context(Current()), m_outer(t_heldContext) {
    // Takes the current context's lock for the hold's lifetime and marks it as held for this
    // thread, so calls through CContextCall skip their own locking. A nested hold on the same
    // context does nothing.
    if (!m_context || m_context == m_outer) return;
    m_context->lock.Lock();
    t_heldContext = m_context;
}

CALContextHold::~CALContextHold() {
    if (!m_context || m_context == m_outer) return;
    // Puts back the outer hold's context before unlocking, so holds must end in the reverse order
    // of their creation.
    t_heldContext = m_outer;
    m_context->lock.Unlock();
}

void alSetListenerMask(uint32_t mask) {
    CContextCall c;
    // Takes effect at the next alSourcePlay; a source already playing keeps the mask it was given
    // then.
    if (c) c->listenerMaskForPlay = mask;
}

void alSourcei(int32_t id, int32_t param, int32_t value) {
    CContextCall c;
    ALsource* s = FindSource(c.Get(), id);
    // An unknown source returns without setting AL_INVALID_NAME, unlike alSourcePlay and the
    // getters.
    if (!s) return;
    switch (param) {
        case AL_SOURCE_RELATIVE:
        case AL_LOOPING:
            if (value != 0 && value != 1) return AL_SetError(c.Get(), AL_INVALID_VALUE);
            (param == AL_LOOPING ? s->looping : s->relative) = value == 1;
            break;
        case AL_BUFFER: {
            // A buffer may be attached only to a source that is initial or stopped.
            if (s->state != AL_INITIAL && s->state != AL_STOPPED) return AL_SetError(c.Get(), AL_INVALID_VALUE);
            // Both 0 and an unknown id detach: the source loses its buffer and its processed
            // count.
            ALbuffer* b = value != 0 ? FindBuffer(c.Get(), value) : nullptr;
            if (b) {
                s->currentBuffer = b;
                s->samplePosition = b->loopStart;
            } else {
                s->currentBuffer = nullptr;
                s->buffersProcessed = 0;
                s->samplePosition = 0;
            }
            s->fraction = 0;
            break;
        }
        // Stored as given, without validation.
        case AL_SOURCE_DISTANCE_MODEL: s->distanceModel = value; break;
        case AL_SOURCE_UNPANNED: s->unpanned = value != 0; break;
        default: AL_SetError(c.Get(), AL_INVALID_ENUM); break;
    }
}

void alSourcef(int32_t id, int32_t param, float value) {
    CContextCall c;
    ALsource* s = FindSource(c.Get(), id);
    if (!s) return;
    // NaN fails every comparison below, so it fails every range.
    auto inRange = [&](float low, float high) {
        if (value >= low && value <= high) return true;
        AL_SetError(c.Get(), AL_INVALID_VALUE);
        return false;
    };
    switch (param) {
        case AL_CONE_INNER_ANGLE:
            if (inRange(0, 360)) s->coneInnerAngle = value;
            break;
        case AL_CONE_OUTER_ANGLE:
            if (inRange(0, 360)) s->coneOuterAngle = value;
            break;
        case AL_PITCH:
            // Zero is accepted but stored as 0.001, so a pitch of 0.0005 reads back as 0.001.
            if (inRange(0, FLT_MAX)) s->pitch = value < 0.001f ? 0.001f : value;
            break;
        case AL_GAIN:
            // alGetSourcef answers gainInUse, which this file never writes, rather than the
            // gainRequested stored here.
            if (inRange(0, FLT_MAX)) s->gainRequested = value;
            break;
        case AL_MIN_GAIN:
            if (inRange(0, 1)) s->minGain = value;
            break;
        case AL_MAX_GAIN:
            if (inRange(0, 1)) s->maxGain = value;
            break;
        case AL_CONE_OUTER_GAIN:
            if (inRange(0, 1)) s->coneOuterGain = value;
            break;
        case AL_SOURCE_DOPPLER_FACTOR:
            if (inRange(0, 1)) s->dopplerFactor = value;
            break;
        case AL_REFERENCE_DISTANCE:
            if (inRange(0, FLT_MAX)) s->referenceDistance = value;
            break;
        case AL_ROLLOFF_FACTOR:
            if (inRange(0, FLT_MAX)) s->rolloffFactor = value;
            break;
        case AL_MAX_DISTANCE:
            if (inRange(0, FLT_MAX)) s->maxDistance = value;
            break;
        case AL_SAMPLE_OFFSET:
            // A float at or past 2^32 would not fit the uint32_t cast, so a value such as 5e9 is
            // refused here. The fractional part of a valid offset is truncated.
            if (value >= 4294967296.0f) return AL_SetError(c.Get(), AL_INVALID_VALUE);
            if (inRange(0, FLT_MAX)) s->samplePosition = uint32_t(value);
            break;
        case AL_SEC_OFFSET:
            if (!inRange(0, FLT_MAX)) break;
            if (!s->currentBuffer) return AL_SetError(c.Get(), AL_INVALID_NAME);
            {
                // For example, 1.5 s at 44100 Hz gives 66150 frames. The source's sub-frame
                // fraction is left as it was.
                const double frames = double(s->currentBuffer->frequency) * double(value);
                if (frames >= 4294967296.0) return AL_SetError(c.Get(), AL_INVALID_VALUE);
                s->samplePosition = uint32_t(frames);
            }
            break;
        case AL_BYTE_OFFSET:
            inRange(0, FLT_MAX);
            break;
        default: AL_SetError(c.Get(), AL_INVALID_ENUM); break;
    }
}

void alSource3f(int32_t id, int32_t param, float x, float y, float z) {
    CContextCall c;
    ALsource* s = FindSource(c.Get(), id);
    if (!s) return;
    float* target = param == AL_POSITION ? s->position
                    : param == AL_DIRECTION ? s->direction
                    : param == AL_VELOCITY  ? s->velocity
                                            : nullptr;
    // The parameter is checked before the values. All three components are checked before any is
    // written, so a failed call leaves the vector whole.
    if (!target) return AL_SetError(c.Get(), AL_INVALID_ENUM);
    if (!Finite3(x, y, z)) return AL_SetError(c.Get(), AL_INVALID_VALUE);
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

namespace {

// Shared by both getters: the offset in frames, or false (with the error set)
// when the source has no buffer to measure it in.
bool OffsetFrames(ALCcontext* c, const ALsource* s, int32_t param, double* frames) {
    *frames = 0;
    // Initial and stopped sources report 0, whatever position they hold.
    if (s->state != AL_PLAYING && s->state != AL_PAUSED) return true;
    if (param == AL_SAMPLE_OFFSET) {
        *frames = s->samplePosition;
        return true;
    }
    if (!s->currentBuffer) {
        AL_SetError(c, AL_INVALID_NAME);
        return false;
    }
    *frames = double(s->samplePosition) / double(s->currentBuffer->frequency);
    return true;
}

// alGetSourcei's work, with the context's lock already held (or no context).
void GetSourcei(ALCcontext* context, int32_t id, int32_t param, int32_t* out) {
    if (!out) return AL_SetError(context, AL_INVALID_VALUE);
    ALsource* s = FindSource(context, id);
    if (!s) return AL_SetError(context, AL_INVALID_NAME);
    // Float values read as integers truncate; values past the int range saturate.
    auto asInt = [](float v) -> int32_t {
        // NaN gives 0, and anything at or below -2^31 gives INT32_MIN.
        if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
        if (v >= 2147483648.0f) return INT32_MAX;
        return int32_t(v);
    };
    switch (param) {
        case AL_SOURCE_RELATIVE: *out = s->relative; break;
        case AL_LOOPING: *out = s->looping; break;
        case AL_CONE_INNER_ANGLE: *out = asInt(s->coneInnerAngle); break;
        case AL_CONE_OUTER_ANGLE: *out = asInt(s->coneOuterAngle); break;
        case AL_REFERENCE_DISTANCE: *out = asInt(s->referenceDistance); break;
        case AL_ROLLOFF_FACTOR: *out = asInt(s->rolloffFactor); break;
        case AL_MAX_DISTANCE: *out = asInt(s->maxDistance); break;
        case AL_SOURCE_DOPPLER_FACTOR: *out = asInt(s->dopplerFactor); break;
        // Answers whether a buffer is attached (1 or 0), not its id.
        case AL_BUFFER: *out = s->currentBuffer ? 1 : 0; break;
        case AL_SOURCE_STATE: *out = s->state; break;
        case AL_BUFFERS_QUEUED: *out = int32_t(s->buffersQueued); break;
        case AL_BUFFERS_PROCESSED: *out = int32_t(s->buffersProcessed); break;
        case AL_SEC_OFFSET:
        case AL_SAMPLE_OFFSET: {
            double frames;
            // Seconds are truncated through int64_t, so 1.5 s reads as 1.
            if (OffsetFrames(context, s, param, &frames)) *out = int32_t(int64_t(frames));
            break;
        }
        case AL_BYTE_OFFSET: *out = 0; break;
        case AL_SOURCE_TYPE: *out = s->sourceType; break;
        case AL_SOURCE_DISTANCE_MODEL: *out = s->distanceModel; break;
        default: AL_SetError(context, AL_INVALID_ENUM); break;
    }
}

}  // namespace

void alGetSourcei(int32_t id, int32_t param, int32_t* out) {
    CContextCall c;
    GetSourcei(c.Get(), id, param, out);
}

// Runs on the hold's context, whose lock the hold already holds, so no CContextCall is made.
void CALContextHold::GetSourcei(int32_t id, int32_t param, int32_t* out) const { ::GetSourcei(m_context, id, param, out); }

int32_t CALContextHold::SourceState(int32_t id) const {
    // An unknown id answers 0 with AL_INVALID_NAME set.
    if (const ALsource* s = FindSource(m_context, id)) return s->state;
    AL_SetError(m_context, AL_INVALID_NAME);
    return 0;
}

void alGetSourcef(int32_t id, int32_t param, float* out) {
    CContextCall c;
    if (!out) return AL_SetError(c.Get(), AL_INVALID_VALUE);
    ALsource* s = FindSource(c.Get(), id);
    if (!s) return AL_SetError(c.Get(), AL_INVALID_NAME);
    switch (param) {
        case AL_CONE_INNER_ANGLE: *out = s->coneInnerAngle; break;
        case AL_CONE_OUTER_ANGLE: *out = s->coneOuterAngle; break;
        case AL_REFERENCE_DISTANCE: *out = s->referenceDistance; break;
        case AL_ROLLOFF_FACTOR: *out = s->rolloffFactor; break;
        case AL_MAX_DISTANCE: *out = s->maxDistance; break;
        case AL_SOURCE_DOPPLER_FACTOR: *out = s->dopplerFactor; break;
        case AL_PITCH: *out = s->pitch; break;
        case AL_GAIN: *out = s->gainInUse; break;
        case AL_MIN_GAIN: *out = s->minGain; break;
        case AL_MAX_GAIN: *out = s->maxGain; break;
        case AL_CONE_OUTER_GAIN: *out = s->coneOuterGain; break;
        case AL_SEC_OFFSET:
        case AL_SAMPLE_OFFSET: {
            double frames;
            if (OffsetFrames(c.Get(), s, param, &frames)) *out = float(frames);
            break;
        }
        case AL_BYTE_OFFSET: *out = 0; break;
        default: AL_SetError(c.Get(), AL_INVALID_ENUM); break;
    }
}

// ---- listener ------------------------------------------------------------------------

void alListenerf(int32_t param, float value) {
    CContextCall c;
    if (!c) return;
    if (param != AL_GAIN) return AL_SetError(c.Get(), AL_INVALID_ENUM);
    // The negated comparison also refuses NaN, and isfinite refuses infinities.
    if (!(value >= 0) || !std::isfinite(value)) return AL_SetError(c.Get(), AL_INVALID_VALUE);
    c->listenerGain = value;
}

void alListener3f(int32_t param, float x, float y, float z) {
    CContextCall c;
    if (!c) return;
    // Orientation is not accepted here; it is set only through alListenerfv.
    float* target = param == AL_POSITION ? c->listenerPosition : param == AL_VELOCITY ? c->listenerVelocity : nullptr;
    if (!target) return AL_SetError(c.Get(), AL_INVALID_ENUM);
    if (!Finite3(x, y, z)) return AL_SetError(c.Get(), AL_INVALID_VALUE);
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

void alListenerfv(int32_t param, const float* values) {
    CContextCall c;
    if (!c) return;
    switch (param) {
        case AL_POSITION:
        case AL_VELOCITY:
            if (!values) return AL_SetError(c.Get(), AL_INVALID_VALUE);
            return alListener3f(param, values[0], values[1], values[2]);
        case AL_GAIN:
            if (!values) return AL_SetError(c.Get(), AL_INVALID_VALUE);
            return alListenerf(AL_GAIN, values[0]);
        case AL_ORIENTATION:
            if (!values) return AL_SetError(c.Get(), AL_INVALID_VALUE);
            // The six floats are the "at" vector followed by the "up" vector. All six are checked
            // before either is copied, so a failed call changes neither.
            for (int i = 0; i < 6; ++i)
                if (!std::isfinite(values[i])) return AL_SetError(c.Get(), AL_INVALID_VALUE);
            memcpy(c->listenerAt, values, sizeof(float) * 3);
            memcpy(c->listenerUp, values + 3, sizeof(float) * 3);
            return;
        default: AL_SetError(c.Get(), AL_INVALID_ENUM); return;
    }
}

void alDistanceModel(int32_t model) {
    CContextCall c;
    if (!c) return;
    // Accepts AL_NONE and every value from AL_INVERSE_DISTANCE through
    // AL_EXPONENT_DISTANCE_CLAMPED, inclusive.
    if (model != AL_NONE && (model < AL_INVERSE_DISTANCE || model > AL_EXPONENT_DISTANCE_CLAMPED))
        return AL_SetError(c.Get(), AL_INVALID_VALUE);
    c->distanceModel = model;
}
