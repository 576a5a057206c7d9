// Files the program writes as it runs, a piece at a time (the checkpoints,
// the input recording and its position track), each piece ended by a flush.
// Unlike a whole-file write, a run that stops midway keeps what it wrote.
// Every write and flush is checked: the first failure of a file is said once
// on the debug console, "WHAT: could not write PATH: REASON", the file is cut
// back to the end of the last piece flushed whole and takes nothing more, so
// it holds whole pieces only, never a piece cut short or a gap. Every failure
// of the program's own output is remembered, for its exit code.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

class COutputFile {
public:
    // `what` names the file in the console line ("checkpoints").
    explicit COutputFile(const char* what) : m_what(what) {}
    ~COutputFile() { Close(); }
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Creates or empties the file ("w", "wb" or "w+b"), unbuffered when asked;
    // a file left open is closed first. False, said, when it cannot be opened.
    bool Open(const std::string& path, const char* mode, bool unbuffered = false);
    // False once the file has failed (or is not open). A piece ends with Flush.
    bool Write(const void* data, size_t size);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    bool Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Flush();
    // Flushes and closes; false when that failed or the file failed before.
    bool Close();

    bool IsOpen() const { return m_file != nullptr; }
    bool Failed() const { return m_failed; }

private:
    bool Fail();

    const char* m_what;
    std::string m_path;
    FILE* m_file = nullptr;
    // The file is written from its start, in order: its length is what was
    // written, and its length at the end of the last piece flushed whole.
    off_t m_written = 0;
    off_t m_whole = 0;
    bool m_failed = false;
};

// Says that a file of the program's own output could not be written, with
// errno as the reason, and remembers it.
void OutputFile_SayFailed(const char* what, const std::string& path);
// Remembers a failure of the program's own output said elsewhere.
void OutputFile_NoteFailed();
// Whether any output failed since the start (or the last reset).
bool OutputFile_AnyFailed();
void OutputFile_ResetFailures();
