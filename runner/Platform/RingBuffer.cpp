/*
 * Keeps a fixed byte array with a read index and a write index, both guarded by one lock. Write
 * copies into the free space and Read copies out of the filled space, each with at most two memcpy
 * calls split at the array's end, then moves its own index on modulo the size. Available, Write
 * and Read all derive the fill from the same index difference.
 */
#include "Platform/RingBuffer.h"

#include <algorithm>
#include <cstring>

#include "Platform/MemoryManager.h"

RingBuffer::RingBuffer(size_t size) : m_size(size) {
    m_data = static_cast<uint8_t*>(VN_AllocClear(size));
    // Without storage the ring is empty and full at once.
    if (!m_data) m_size = 0;
}

RingBuffer::~RingBuffer() { VN_Free(m_data); }

size_t RingBuffer::Available() {
    MutexLock lock(m_lock);
    return m_size ? (m_size + m_write - m_read) % m_size : 0;
}

size_t RingBuffer::Write(const void* source, size_t length) {
    MutexLock lock(m_lock);
    if (m_size == 0) return 0;
    // One byte stays in reserve. With size 8, read 2 and write 7, free is (8+2-7-1)%8 = 2 and
    // filled is 5, so together 7.
    const size_t free = (m_size + m_read - m_write - 1) % m_size;
    const size_t n = std::min(length, free);
    if (n == 0) return 0;
    const size_t first = std::min(n, m_size - m_write);
    const auto* from = static_cast<const uint8_t*>(source);
    memcpy(m_data + m_write, from, first);
    memcpy(m_data, from + first, n - first);
    m_write = (m_write + n) % m_size;
    return n;
}

size_t RingBuffer::Read(void* destination, size_t length) {
    MutexLock lock(m_lock);
    if (m_size == 0) return 0;
    const size_t available = (m_size + m_write - m_read) % m_size;
    const size_t n = std::min(length, available);
    if (n == 0) return 0;
    const size_t first = std::min(n, m_size - m_read);
    auto* to = static_cast<uint8_t*>(destination);
    memcpy(to, m_data + m_read, first);
    memcpy(to + first, m_data, n - first);
    m_read = (m_read + n) % m_size;
    return n;
}
