#include "Base/OutputFile.h"

#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "Platform/DebugConsole.h"

namespace {
bool s_anyFailed = false;
}

void OutputFile_SayFailed(const char* what, const std::string& path) {
    const int cause = errno;
    g_pDebugConsole->Output("%s: could not write %s: %s\n", what, path.c_str(), strerror(cause));
    s_anyFailed = true;
    errno = cause;
}

void OutputFile_NoteFailed() { s_anyFailed = true; }
bool OutputFile_AnyFailed() { return s_anyFailed; }
void OutputFile_ResetFailures() { s_anyFailed = false; }

bool COutputFile::Open(const std::string& path, const char* mode, bool unbuffered) {
    Close();
    m_path = path;
    m_failed = false;
    m_whole = m_written = 0;
    m_file = fopen(path.c_str(), mode);
    if (!m_file) return Fail();
    if (unbuffered) setvbuf(m_file, nullptr, _IONBF, 0);
    return true;
}

bool COutputFile::Fail() {
    if (!m_failed) OutputFile_SayFailed(m_what, m_path);
    m_failed = true;
    if (m_file) {
        // Back to the end of the last piece flushed whole: what is unwritten
        // is dropped, and what part of the failed piece reached the disk goes.
        const int cause = errno;
        __fpurge(m_file);
        const int cut = ftruncate(fileno(m_file), m_whole);  // failing too, it keeps the part: said already
        (void)cut;
        errno = cause;
    }
    return false;
}

bool COutputFile::Write(const void* data, size_t size) {
    if (!m_file || m_failed) return false;
    if (size == 0) return true;
    errno = 0;
    if (fwrite(data, 1, size, m_file) == size) {
        m_written += size;
        return true;
    }
    if (errno == 0) errno = EIO;
    return Fail();
}

bool COutputFile::Print(const char* format, ...) {
    if (!m_file || m_failed) return false;
    va_list args;
    va_start(args, format);
    errno = 0;
    const int written = vfprintf(m_file, format, args);
    va_end(args);
    if (written >= 0) {
        m_written += written;
        return true;
    }
    if (errno == 0) errno = EIO;
    return Fail();
}

bool COutputFile::Flush() {
    if (!m_file || m_failed) return false;
    if (fflush(m_file) != 0) return Fail();
    m_whole = m_written;
    return true;
}

bool COutputFile::Close() {
    if (!m_file) return !m_failed;
    // What is left unflushed is a last piece: it is flushed whole or cut back.
    if (!m_failed && fflush(m_file) != 0) Fail();
    const bool closed = fclose(m_file) == 0;
    m_file = nullptr;
    if (!closed && !m_failed) Fail();
    return !m_failed;
}
