// Recording the input state of every step and replaying it frame-exactly.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Graphics/Graphics_AppSurface.h"
#include "IO/IO_Main.h"
#include "IO/IO_Record.h"
#include "InputFixture.h"

namespace {

using Record = std::vector<uint8_t>;

// The current input state encoded into one IO_RECORD_BYTES record, so two states can be compared
// byte for byte.
Record Now() {
    Record r(IO_RECORD_BYTES);
    IO_RecordEncode(r.data());
    return r;
}

class InputRecording : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // The process id in the file name keeps test processes running at the same time from
        // sharing a record file.
        path = (std::filesystem::temp_directory_path() /
                ("vn_input_" + std::to_string(::getpid()) + ".rec")).string();
    }
    void TearDown() override {
        InputTest::TearDown();
        // The record and playback flags and the file name are globals, so they are reset here.
        // Both the record file and its position track are removed.
        IO_Recording = IO_Playback = false;
        IO_RecordFileName.clear();
        IO_UsePositionTrack(false);
        std::filesystem::remove(path);
        std::filesystem::remove(IO_PositionTrackName(path));
    }
    // Restarts the input with the file in the given mode(s).
    void Open(bool record, bool playback) {
        // The input is shut down, the mode globals are set, and the input is started again, so
        // each Open begins in the given mode with this file.
        IO_Quit();
        IO_RecordFileName = path;
        IO_Recording = record;
        IO_Playback = playback;
        IO_Init();
    }
    // A run that types A and B, touches and drags device 0 and holds a key:
    // the record of every step.
    static std::vector<Record> Play(int frames) {
        std::vector<Record> records;
        for (int f = 0; f < frames; ++f) {
            // Key events at frames 1 and 3 type A (65) and B (66). Device 0's button is down for
            // frames 4 to 6, its position moves from frame 4 on, and key 40 is held for frames 5
            // to 7.
            if (f == 1) IO_QueueKeyEvent(0, 65, 65);
            if (f == 3) IO_QueueKeyEvent(0, 66, 66);
            if (f == 4) IO_SetRawButtons(0, 1);
            if (f >= 4) IO_SetDevicePosition(0, 10 * f, 20 * f);
            if (f == 7) IO_SetRawButtons(0, 0);
            if (f >= 5 && f < 8) IO_HoldKey(40);
            Step();
            records.push_back(Now());
        }
        return records;
    }
    std::string path;
};

TEST_F(InputRecording, PlaybackGivesEveryRecordedByteWhateverTheLiveInputDoes) {
    Open(true, false);
    const std::vector<Record> recorded = Play(10);
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "AB");
    IO_Quit();
    // One fixed-size record is written per step, so 10 steps give 10 * IO_RECORD_BYTES.
    EXPECT_EQ(std::filesystem::file_size(path), 10 * IO_RECORD_BYTES);

    Open(false, true);
    for (int f = 0; f < 10; ++f) {
        // Conflicting live keys, buttons and positions are fed every frame. The state still
        // matches the recording byte for byte, but the pointer position is the live one.
        IO_QueueKeyEvent(0, 90, 90);  // live input the replay ignores
        IO_SetRawButtons(0, f % 2 ? 7 : 0);
        IO_SetDevicePosition(0, 999, 999);
        Step();
        EXPECT_EQ(Now(), recorded[size_t(f)]) << "frame " << f;
        EXPECT_EQ(IO_DeviceMouseX(0), 999) << "pointer positions stay live";
    }
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "AB");
}

TEST_F(InputRecording, AnExhaustedFileKeepsTheLastHeldStateWithoutEdges) {
    Open(true, false);
    IO_QueueKeyEvent(0, 65, 65);
    // The key is held for all ten recorded steps; playback then runs three steps past the end of
    // the file.
    for (int f = 0; f < 10; ++f) {
        IO_HoldKey(65);
        Step();
    }
    IO_Quit();
    Open(false, true);
    for (int f = 0; f < 13; ++f) Step();
    EXPECT_TRUE(IO_KeyDown(65));
    EXPECT_FALSE(IO_KeyPressed(65));
    EXPECT_FALSE(IO_KeyReleased(65));
}

TEST_F(InputRecording, ARecordCutShortKeepsTheFieldsItHolds) {
    Open(true, false);
    IO_QueueKeyEvent(0, 65, 65);
    Step();
    IO_Quit();
    // Keep the first record's last character and string only.
    std::filesystem::resize_file(path, 4 + 4100 + 2);
    Open(false, true);
    // The last key is set to 7 before the step, so its value shows whether the cut record
    // overwrote it.
    IO_SetLastKey(7);
    Step();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "A");
    EXPECT_EQ(IO_GetLastChar(), 65);
    EXPECT_EQ(IO_GetLastKey(), 7) << "the cut field and those after it keep their values";
    EXPECT_FALSE(IO_KeyDown(65));
}

TEST_F(InputRecording, RecordAndPlaybackTogetherOnlyRead) {
    Open(true, false);
    Play(3);
    IO_Quit();
    // With both flags set, recording is switched off and the file is only read, so its size stays
    // at the first run's three records.
    Open(true, true);
    EXPECT_FALSE(IO_Recording);
    Play(5);
    IO_Quit();
    EXPECT_EQ(std::filesystem::file_size(path), 3 * IO_RECORD_BYTES);
}

TEST_F(InputRecording, AFileThatDoesNotOpenStillIgnoresTheLiveInput) {
    IO_Quit();
    // The record file cannot be opened, yet playback mode still ignores the queued A.
    IO_RecordFileName = "/nonexistent-folder/none.rec";
    IO_Playback = true;
    IO_Init();
    IO_QueueKeyEvent(0, 65, 65);
    Step();
    EXPECT_FALSE(IO_KeyDown(65));
}

}  // namespace

// With a position track (as the replaying shells ask), playback sets every
// device's position from it; the first step without a record is reported once
// and the held state stays.
TEST_F(InputRecording, APositionTrackReplaysEveryDevicesPositionUntilTheRecordRunsOut) {
    // The position track is switched on before Open, so recording also writes the file named by
    // IO_PositionTrackName, with IO_POSITION_BYTES per step.
    IO_UsePositionTrack(true);
    Open(true, false);
    for (int f = 0; f < 6; ++f) {
        // Device d at frame f is at (100d + f, 1000 + 100d + f); for example, device 3 at frame 2
        // is at (302, 1302). Each position therefore identifies its device and frame.
        for (int d = 0; d < 10; ++d) IO_SetDevicePosition(d, 100 * d + f, 1000 + 100 * d + f);
        if (f >= 2) IO_HoldKey(65);
        Step();
    }
    IO_Quit();
    EXPECT_EQ(std::filesystem::file_size(IO_PositionTrackName(path)), 6 * IO_POSITION_BYTES);
    Open(false, true);
    for (int f = 0; f < 6; ++f) {
        IO_SetDevicePosition(3, -5, -5);  // live motion the track overrides
        Step();
        for (int d : {0, 3, 9}) {
            EXPECT_EQ(IO_DeviceMouseX(d), 100 * d + f) << "device " << d << " frame " << f;
            EXPECT_EQ(IO_DeviceMouseY(d), 1000 + 100 * d + f) << "device " << d << " frame " << f;
        }
        // Zero while records remain.
        EXPECT_EQ(IO_PlaybackExhaustedAt(), 0);
    }
    Step();
    Step();
    // Six records are replayed and then two more steps run. The result is 7, the first step
    // without a record, and it is not moved on by the eighth step.
    EXPECT_EQ(IO_PlaybackExhaustedAt(), 7);
    EXPECT_TRUE(IO_KeyDown(65));
    // 905 is device 9 at frame 5, the last recorded position.
    EXPECT_EQ(IO_DeviceMouseX(9), 905) << "the last positions stay";
}
