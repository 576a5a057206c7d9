// Recursive named mutex: every lock of the runner is one of these.
#pragma once
#include <pthread.h>

class Mutex {
public:
    explicit Mutex(const char* name);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Init(const char* name);
    bool Lock();
    void Unlock();

private:
    pthread_mutex_t m_mutex;
};

// Scoped lock for the runner's Mutex.
class MutexLock {
public:
    explicit MutexLock(Mutex& m) : m_m(m) { m_m.Lock(); }
    ~MutexLock() { m_m.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& m_m;
};
