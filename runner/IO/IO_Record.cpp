// The recording file: each record is the published input state, field by field.
#include "IO/IO_Record.h"

#include <cstdio>
#include <cstring>

#include "Base/OutputFile.h"
#include "IO/IO_Main.h"
#include "Platform/DebugConsole.h"

std::string IO_RecordFileName;
bool IO_Recording = false;
bool IO_Playback = false;

namespace {

// Playback reads the record and its track; recording writes them, every
// write checked (a failed write is said once and ends that file's writing).
FILE* s_file = nullptr;
FILE* s_positions = nullptr;
COutputFile s_record("input recording");
COutputFile s_track("input recording's position track");
int64_t s_steps = 0;      // records read or written since the file opened
int64_t s_exhausted = 0;  // the step playback found no record for
bool s_useTrack = false;

// One field of the record: where it lives in the state and its size.
struct SField {
    void* data;
    size_t size;
    bool words;  // 32-bit little-endian elements
};

// The fields in record order; the 8 reserved bytes are a null field.
template <class Visit>
void ForEachField(Visit&& visit) {
    SInputState& s = g_InputState;
    const SField fields[] = {
        {&s.lastChar, 4, true},
        {s.keyboardString, sizeof s.keyboardString, true},
        {&s.lastKey, 4, true},
        {&s.currentKey, 4, true},
        {s.keyHeld, sizeof s.keyHeld, false},
        {s.keyReleased, sizeof s.keyReleased, false},
        {s.keyPressed, sizeof s.keyPressed, false},
        {s.lastButton, sizeof s.lastButton, true},
        {s.currentButton, sizeof s.currentButton, true},
        {s.buttonHeld, sizeof s.buttonHeld, false},
        {s.buttonReleased, sizeof s.buttonReleased, false},
        {s.buttonPressed, sizeof s.buttonPressed, false},
        {s.wheelUp, sizeof s.wheelUp, false},
        {s.wheelDown, sizeof s.wheelDown, false},
        {nullptr, 8, false},
        {&s.device0X, 4, true},
        {&s.device0Y, 4, true},
    };
    for (const SField& f : fields) visit(f);
}

void PutWords(uint8_t* out, const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; i += 4) {
        uint32_t word;
        memcpy(&word, bytes + i, 4);
        for (int b = 0; b < 4; ++b) out[i + size_t(b)] = uint8_t(word >> (8 * b));
    }
}

void GetWords(void* data, const uint8_t* in, size_t size) {
    uint8_t* bytes = static_cast<uint8_t*>(data);
    for (size_t i = 0; i < size; i += 4) {
        uint32_t word = 0;
        for (int b = 0; b < 4; ++b) word |= uint32_t(in[i + size_t(b)]) << (8 * b);
        memcpy(bytes + i, &word, 4);
    }
}

}  // namespace

void IO_RecordOpen() {
    IO_RecordClose();
    if (!(IO_Recording || IO_Playback) || IO_RecordFileName.empty()) return;
    if (IO_Playback) {
        IO_Recording = false;
        s_file = fopen(IO_RecordFileName.c_str(), "rb");
        if (s_file) setvbuf(s_file, nullptr, _IONBF, 0);
        if (s_useTrack) s_positions = fopen(IO_PositionTrackName(IO_RecordFileName).c_str(), "rb");
        return;
    }
    // Unbuffered, and flushed after every record besides: a run that stops
    // midway keeps every step it recorded.
    s_record.Open(IO_RecordFileName, "w+b", true);
    if (s_useTrack) s_track.Open(IO_PositionTrackName(IO_RecordFileName), "w+b", true);
}

void IO_RecordClose() {
    if (s_file) fclose(s_file);
    if (s_positions) fclose(s_positions);
    s_file = s_positions = nullptr;
    s_record.Close();
    s_track.Close();
    s_steps = s_exhausted = 0;
}

void IO_UsePositionTrack(bool on) { s_useTrack = on; }

std::string IO_PositionTrackName(const std::string& recordFile) { return recordFile + ".pos"; }

int64_t IO_PlaybackExhaustedAt() { return s_exhausted; }

void IO_RecordEncode(uint8_t* out) {
    size_t offset = 0;
    ForEachField([&](const SField& f) {
        if (!f.data) memset(out + offset, 0, f.size);
        else if (f.words) PutWords(out + offset, f.data, f.size);
        else memcpy(out + offset, f.data, f.size);
        offset += f.size;
    });
}

void IO_RecordWrite() {
    if (!s_record.IsOpen()) return;
    uint8_t record[IO_RECORD_BYTES];
    IO_RecordEncode(record);
    if (s_record.Write(record, sizeof record)) s_record.Flush();
    if (s_track.IsOpen()) {
        uint8_t positions[IO_POSITION_BYTES];
        static_assert(sizeof g_InputState.deviceX + sizeof g_InputState.deviceY == IO_POSITION_BYTES);
        for (int d = 0; d < 10; ++d) {
            PutWords(positions + 8 * d, &g_InputState.deviceX[d], 4);
            PutWords(positions + 8 * d + 4, &g_InputState.deviceY[d], 4);
        }
        if (s_track.Write(positions, sizeof positions)) s_track.Flush();
    }
    ++s_steps;
}

void IO_PlaybackRead() {
    if (!s_file || s_exhausted) return;
    ++s_steps;
    if (s_positions) {
        uint8_t positions[IO_POSITION_BYTES];
        if (fread(positions, 1, sizeof positions, s_positions) == sizeof positions)
            for (int d = 0; d < 10; ++d) {
                int32_t x = 0, y = 0;
                GetWords(&x, positions + 8 * d, 4);
                GetWords(&y, positions + 8 * d + 4, 4);
                IO_SetDevicePosition(d, x, y);
            }
    }
    const int first = fgetc(s_file);
    if (first == EOF) {
        s_exhausted = s_steps;
        g_pDebugConsole->Output("input exhausted at frame %lld\n", static_cast<long long>(s_exhausted));
        return;
    }
    ungetc(first, s_file);
    uint8_t field[sizeof g_InputState.keyboardString];
    ForEachField([&](const SField& f) {
        // Field by field: a record cut short keeps the fields that were read.
        if (fread(field, 1, f.size, s_file) != f.size || !f.data) return;
        if (f.words) GetWords(f.data, field, f.size);
        else memcpy(f.data, field, f.size);
    });
}
