/*
 * Wraps one pthread per object. Start records the entry and user data, marks the object running
 * and creates the thread. The static Run trampoline calls entry(this) and clears the running flag
 * when it returns. Join and the destructor wait once, tracked by m_joinable.
 */
#include "Platform/Thread.h"

#include <unistd.h>

CThread::~CThread() { Join(); }

bool CThread::Start(Entry entry, void* userData, const char* /*name: not used*/) {
    if (m_joinable) return false;  // one thread per object at a time
    m_entry = entry;
    m_userData = userData;
    // A new start clears any stop request left from an earlier run of the same object.
    m_stopRequest.store(false, std::memory_order_relaxed);
    m_running.store(true, std::memory_order_release);
    m_creationError = pthread_create(&m_handle, nullptr, &CThread::Run, this);
    if (m_creationError != 0) {
        m_running.store(false, std::memory_order_release);
        return false;
    }
    m_joinable = true;
    return true;
}

void* CThread::Run(void* self) {
    auto* thread = static_cast<CThread*>(self);
    if (thread->m_entry) thread->m_entry(thread);
    thread->m_running.store(false, std::memory_order_release);
    return nullptr;
}

void CThread::Join() {
    if (!m_joinable) return;
    pthread_join(m_handle, nullptr);
    m_joinable = false;
}

void Thread_Sleep(int milliseconds) {
    if (milliseconds > 0) usleep(static_cast<useconds_t>(milliseconds) * 1000u);
}
