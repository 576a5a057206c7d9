// A byte ring with its own lock: the capture callback writes on the platform's
// audio thread while the main thread reads. One byte always stays free so that
// equal indices mean empty: a ring of size n holds at most n - 1 bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Platform/Mutex.h"

class RingBuffer {
public:
    explicit RingBuffer(size_t size);
    ~RingBuffer();
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    // Bytes ready to read.
    size_t Available();
    // Appends what fits of length bytes (the rest is dropped); answers the bytes stored.
    size_t Write(const void* source, size_t length);
    // Removes at most length bytes into destination; answers the bytes read.
    size_t Read(void* destination, size_t length);
    size_t Size() const { return m_size; }

private:
    Mutex m_lock{"KLRingBufferMutex"};
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_read = 0;
    size_t m_write = 0;
};
