// Minimal joinable thread for the audio, loading and collector threads.
#pragma once
#include <pthread.h>

#include <atomic>
#include <cstdint>

class CThread {
public:
    using Entry = void (*)(CThread* thread);

    CThread() = default;
    // Waits for a started thread that was not joined: the thread reads this object.
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Runs entry(this) on a new thread; the name is not used. False (with the
    // error kept in m_creationError) when the thread could not be created.
    bool Start(Entry entry, void* userData, const char* name);
    // Waits for the thread to end; does nothing when it was never started or already joined.
    void Join();

    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    void RequestStop() { m_stopRequest.store(true, std::memory_order_release); }
    bool StopRequested() const { return m_stopRequest.load(std::memory_order_acquire); }
    void* UserData() const { return m_userData; }
    int32_t CreationError() const { return m_creationError; }

private:
    static void* Run(void* self);

    pthread_t m_handle{};
    int32_t m_creationError = 0;
    std::atomic<bool> m_stopRequest{false};  // for the thread's own use
    std::atomic<bool> m_running{false};      // cleared by the thread itself at its end
    void* m_userData = nullptr;
    Entry m_entry = nullptr;
    bool m_joinable = false;
};

// Sleeps the calling thread; callers pass values below 1000.
void Thread_Sleep(int milliseconds);
