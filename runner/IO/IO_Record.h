// Input recording and playback for tests: "-record" writes the published
// input state of every frame step to a file, "-playback" replays such a file
// in place of the live input. A file is a plain run of 5086-byte frame
// records, little-endian, one per step.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t IO_RECORD_BYTES = 5086;

// Set by the command line: "-record FILE" turns recording on, "-playback FILE"
// playback; the two share the file name. Both off at start.
extern std::string IO_RecordFileName;
extern bool IO_Recording;
extern bool IO_Playback;

// Opens the file the command line named (playback wins over recording); a
// file left open is closed first. No file when it cannot be opened.
void IO_RecordOpen();
void IO_RecordClose();
// One record into the published state; a record cut short keeps the fields
// read. Nothing once the file is exhausted.
void IO_PlaybackRead();
// Appends this step's record and flushes.
void IO_RecordWrite();
// The record of the published state (IO_RECORD_BYTES bytes).
void IO_RecordEncode(uint8_t* out);
