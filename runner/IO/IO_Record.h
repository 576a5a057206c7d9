// Input recording and playback for tests: "-record" writes the published
// input state of every frame step to a file, "-playback" replays such a file
// in place of the live input. A file is a plain run of 5086-byte frame
// records, little-endian, one per step.
//
// A shell that replays touches asks for a position track beside the record,
// FILE + ".pos": the positions of pointer devices 0-9 in every step (x then y,
// int32 little-endian, 80 bytes a step), which the record does not hold and
// touch zones read. Playback then sets the live positions from it before each
// step's record is read; without a track positions stay live.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t IO_RECORD_BYTES = 5086;
constexpr size_t IO_POSITION_BYTES = 80;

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
// Appends this step's record (and positions) and flushes. The first write of
// a file that fails is said on the debug console with the file's path and the
// system's reason, and the file gets nothing more: it keeps the steps before.
void IO_RecordWrite();
// The step whose record playback found missing (counting steps from 1), 0
// while records last. From then on the held flags stay as the last record left
// them; the first time is logged as "input exhausted at frame N".
int64_t IO_PlaybackExhaustedAt();
// Whether the next IO_RecordOpen also opens the position track (off at start).
void IO_UsePositionTrack(bool on);
// The position track's name for a record file.
std::string IO_PositionTrackName(const std::string& recordFile);
// The record of the published state (IO_RECORD_BYTES bytes).
void IO_RecordEncode(uint8_t* out);
