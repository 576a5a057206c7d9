// Virtual keys: hits of the shell's touch reports, the options sections, the
// saved-game block and the drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/IniFile.h"
#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Value.h"
#include "Devize/Vornic.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "IO/IO_Main.h"
#include "IO/IO_VirtualKey.h"
#include "InputFixture.h"

namespace {

class VirtualKeys : public InputTest {
protected:
    // Buffers and code constants made by the tests are freed before the input fixture is torn
    // down.
    void TearDown() override {
        Buffer_FreeAll();
        Code_Constant_Free();
        InputTest::TearDown();
    }
    // A finger of device 0 at (x, y) for this frame (the shell reports every held touch each refresh).
    static void Finger(int32_t x, int32_t y) {
        IO_SetDevicePosition(0, x, y);
        IO_SetRawButtons(0, 1);
        IO_AddTouchReport(x, y, 0);
    }
    // Three letters: h if held, p if pressed this step, r if released this step, and '-' in place
    // of any that are false.
    static std::string KeyFlags(int32_t key) {
        return std::string(IO_KeyDown(key) ? "h" : "-") + (IO_KeyPressed(key) ? "p" : "-") +
               (IO_KeyReleased(key) ? "r" : "-");
    }
};

// Key 37 covers x and y from 0 to 99. (99, 99) hits it, while (100, 50) and (50, 100) miss. A hit
// gives a press on the first frame, a hold on the next two, and a release when the finger lifts.
TEST_F(VirtualKeys, AFingerOnAKeyHoldsItAndTheRightAndBottomEdgesAreOutside) {
    struct Case {
        int32_t x, y;
        std::vector<std::string> frames;  // three frames with the finger, one after it lifts
    };
    const Case cases[] = {
        {50, 50, {"hp-", "h--", "h--", "--r"}},
        {0, 0, {"hp-", "h--", "h--", "--r"}},
        {99, 99, {"hp-", "h--", "h--", "--r"}},
        {100, 50, {"---", "---", "---", "---"}},
        {50, 100, {"---", "---", "---", "---"}},
    };
    for (const Case& c : cases) {
        // The input is restarted for each case so no key or held state carries over.
        IO_Quit();
        IO_Init();
        // The add returns the slot index plus one as its handle, so 1 means slot 0.
        ASSERT_EQ(VirtualKey_Add(0, 0, 100, 100, 37), 1);
        std::vector<std::string> frames;
        for (int f = 0; f < 3; ++f) {
            Finger(c.x, c.y);
            Step();
            frames.push_back(KeyFlags(37));
        }
        Lift(0);
        Step();
        frames.push_back(KeyFlags(37));
        EXPECT_EQ(frames, c.frames) << c.x << ", " << c.y;
    }
}

TEST_F(VirtualKeys, EveryOneOfTheHundredAndTwentyEightSlotsCanBeHit) {
    // 10x10 keys in a row fill every slot, with slot j starting at x = 10j. Handles run from 1 to
    // VIRTUALKEY_SLOTS, and one more add returns -1.
    for (int32_t j = 0; j < VIRTUALKEY_SLOTS; ++j) ASSERT_EQ(VirtualKey_Add(j * 10, 0, 10, 10, 0), j + 1);
    EXPECT_EQ(VirtualKey_Add(0, 0, 10, 10, 65), -1) << "no slot is free";
    // Each sampled slot gets key 65 only while it is tested, so a press of 65 can come only from
    // the slot under the finger.
    for (int32_t slot : {0, 31, 32, 40, 127}) {
        VirtualKey_Get(slot)->keyCode = 65;
        // The finger goes to the centre of the slot's key; for example, slot 40 is hit at (405,
        // 5).
        Finger(slot * 10 + 5, 5);
        Step();
        EXPECT_TRUE(IO_KeyPressed(65)) << "slot " << slot;
        VirtualKey_Get(slot)->keyCode = 0;
        Lift(0);
        Step();
    }
}

TEST_F(VirtualKeys, AMouseButtonKeyGivesPressedThenHeldThenReleased) {
    const int32_t handle = VirtualKey_Add(0, 0, 100, 100, 0);
    // The key's code stays 0 and it is given mouse button 2 through its slot.
    VirtualKey_Get(handle - 1)->mouseButton = 2;
    std::vector<std::string> frames;
    for (int f = 0; f < 4; ++f) {
        if (f < 3) Finger(10, 10);
        else Lift(0);
        Step(400000);
        frames.push_back(std::string(IO_MouseButtonPressed(2, 0) ? "p" : "-") +
                         (IO_MouseButtonReleased(2, 0) ? "r" : "-"));
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"p-", "--", "--", "-r"}))
        << "the held flag is rewritten from the raw word later in the same step";
}

TEST_F(VirtualKeys, IoClearWhileAKeyIsHeldPressesItAgain) {
    VirtualKey_Add(0, 0, 100, 100, 37);
    Finger(10, 10);
    Step();
    Finger(10, 10);
    Step();
    EXPECT_FALSE(IO_KeyPressed(37));
    // After IO_Clear the still-held key counts as newly pressed on the next step.
    IO_Clear();
    Finger(10, 10);
    Step();
    EXPECT_TRUE(IO_KeyPressed(37));
}

TEST_F(VirtualKeys, OptionsSectionsMakeTouchableHiddenKeys) {
    // Constants that the KEY= and BUTTON= values resolve against. KEY=VK_LEFT finds "vk_left", so
    // the lookup ignores case.
    Code_Constant_AddReal("vk_left", 37);
    Code_Constant_AddReal("mb_right", 2);
    IniFile ini;
    ini.OpenFromString(
        "[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=5\nTEXTURE=pad.png\n"
        "[IO_BUTTON_0]\nX=1\nY=2\nW=30\nH=40\nU=5\nV=6\nKEY=VK_LEFT\n"
        "[IO_BUTTON_1]\nKEY=a\n"
        "[IO_BUTTON_2]\nKEY=MB_LEFT\nBUTTON=MB_RIGHT\n"
        "[IO_BUTTON_3]\nKEY=VK_NOSUCHKEY\n"
        "[IO_BUTTON_4]\nKEY=\n"
        "[IPAD_OPTIONS]\nCLICK_ON_TAP=1\n");
    VirtualKey_ReadIni(&ini);
    // Expected codes: VK_LEFT gives 37 from the constant, "a" gives 97 (its character code), and
    // MB_LEFT (no constant defined here), an unknown name and an empty value all give 0.
    const int32_t keys[] = {37, 97, 0, 0, 0};
    for (int32_t j = 0; j < 5; ++j) {
        const SVirtualKey* k = VirtualKey_Get(j);
        // Keys read from the sections are active but not visible.
        EXPECT_EQ(k->flags, VIRTUALKEY_ACTIVE) << j;
        EXPECT_EQ(k->keyCode, keys[j]) << j;
    }
    const SVirtualKey* first = VirtualKey_Get(0);
    // right and bottom are X+W and Y+H: 1+30 = 31 and 2+40 = 42.
    EXPECT_EQ(first->right, 31);
    EXPECT_EQ(first->bottom, 42);
    EXPECT_EQ(first->textureU, 5);
    EXPECT_EQ(VirtualKey_Get(2)->mouseButton, 2);
    // NUM_BUTTONS=5, so slot 5 stays unused.
    EXPECT_EQ(VirtualKey_Get(5)->flags, 0);
    EXPECT_EQ(std::string(VirtualKey_TextureName()), "pad.png");
    EXPECT_EQ(IO_ClickOnTap, 1);
}

TEST_F(VirtualKeys, TheSavedBlockRoundTripsAndAnotherVersionChangesNothing) {
    VirtualKey_Add(1, 2, 3, 4, 65);
    VirtualKey_Add(10, 20, 30, 40, 66);
    VirtualKey_Get(1)->flags |= VIRTUALKEY_VISIBLE;
    const int32_t id = Buffer_Create(64, BUFFER_KIND_GROW, 1);
    IBuffer* buffer = Buffer_Get(id);
    VirtualKey_SaveState(buffer);
    // The block is 8 header bytes plus 44 bytes for each slot, and every slot is written whether
    // it is used or not.
    EXPECT_EQ(buffer->GetPosition(), 8 + VIRTUALKEY_SLOTS * 44);
    VirtualKey_DeleteAll();
    buffer->Seek(eBuffer_SeekStart, 0);
    EXPECT_TRUE(VirtualKey_LoadState(buffer));
    EXPECT_EQ(VirtualKey_Get(1)->flags, VIRTUALKEY_ACTIVE | VIRTUALKEY_VISIBLE);
    // Key 1 was added at y 20 with height 40, so its bottom is 60.
    EXPECT_EQ(VirtualKey_Get(1)->bottom, 60);
    EXPECT_EQ(VirtualKey_Get(0)->keyCode, 65);

    // The first word of the block is overwritten with 851. The next test writes 852 there and
    // loads fine, so this block is refused.
    buffer->Poke(0, eBuffer_S32, SValue::Real(851));
    VirtualKey_DeleteAll();
    buffer->Seek(eBuffer_SeekStart, 0);
    EXPECT_FALSE(VirtualKey_LoadState(buffer));
    EXPECT_EQ(VirtualKey_Get(0)->flags, 0) << "the slots stay as they were";
}

// The block claims 200 slots, each written as two S16 values and ten S32 values (44 bytes), with
// slot j holding j. Only VIRTUALKEY_SLOTS are kept, but all 200 are read, so the marker 12345
// comes next.
TEST_F(VirtualKeys, ABlockOfMoreThanTheTableHoldsKeepsTheFirstSlotsAndReadsPastTheRest) {
    const int32_t id = Buffer_Create(64, BUFFER_KIND_GROW, 1);
    IBuffer* buffer = Buffer_Get(id);
    buffer->Write(eBuffer_S32, SValue::Real(852));
    buffer->Write(eBuffer_S32, SValue::Real(200));
    for (int32_t j = 0; j < 200; ++j) {
        buffer->Write(eBuffer_S16, SValue::Real(1));
        buffer->Write(eBuffer_S16, SValue::Real(j));
        for (int32_t n = 0; n < 10; ++n) buffer->Write(eBuffer_S32, SValue::Real(j));
    }
    buffer->Write(eBuffer_S32, SValue::Real(12345));
    buffer->Seek(eBuffer_SeekStart, 0);
    EXPECT_TRUE(VirtualKey_LoadState(buffer));
    EXPECT_EQ(VirtualKey_SlotCount(), VIRTUALKEY_SLOTS);
    // Slot 127 holds 127 in every field but the first, so its key code reads 127.
    EXPECT_EQ(VirtualKey_Get(127)->keyCode, 127);
    SValue after;
    buffer->Read(eBuffer_S32, after);
    EXPECT_EQ(after.ToReal(), 12345) << "the whole block was read";
}

TEST_F(VirtualKeys, VisibleKeysAreDrawnAsOpaqueWhiteRectanglesOverTheFrame) {
    Runner_SetDisplaySize(320, 568);
    VirtualKey_Add(10, 20, 30, 40, 65);
    VirtualKey_Get(0)->flags |= VIRTUALKEY_VISIBLE;
    VirtualKey_Add(100, 100, 10, 10, 66);  // touchable, not drawn
    GR_DrawLog_Reset();
    // Draw logging is switched on and the batch flushed, so the emitted vertices reach
    // g_GRDrawLog.
    g_GRDrawLogOn = true;
    VirtualKey_Draw();
    GR_Batch_Flush();
    ASSERT_FALSE(g_GRDrawLog.empty());
    const SGRDrawRecord& batch = g_GRDrawLog.back();
    EXPECT_EQ(batch.primitive, GR_PRIM_TRIANGLELIST);
    ASSERT_EQ(batch.vertices.size(), 6u);
    // Two triangles over the rectangle from (10, 20) to (10+30, 20+40) = (40, 60).
    const float corners[6][2] = {{10, 20}, {40, 20}, {40, 60}, {40, 60}, {10, 60}, {10, 20}};
    for (size_t v = 0; v < 6; ++v) {
        EXPECT_FLOAT_EQ(batch.vertices[v].x, corners[v][0]) << v;
        EXPECT_FLOAT_EQ(batch.vertices[v].y, corners[v][1]) << v;
        EXPECT_FLOAT_EQ(batch.vertices[v].z, 0.5f);
        EXPECT_EQ(batch.vertices[v].colour, 0xFFFFFFFFu);
    }
}

TEST_F(VirtualKeys, DeletingFreesSlotsForNewKeys) {
    VirtualKey_Add(0, 0, 1, 1, 65);
    VirtualKey_Add(0, 0, 1, 1, 66);
    VirtualKey_Delete(0);
    // Out-of-range indices -1 and 500 are passed as well; the test expects them to change nothing.
    VirtualKey_Delete(-1);
    VirtualKey_Delete(500);
    // Slot 0 was freed, so the new key takes it and returns handle 1.
    EXPECT_EQ(VirtualKey_Add(0, 0, 1, 1, 67), 1) << "the first free slot";
    VirtualKey_DeleteAll();
    for (int32_t j = 0; j < VIRTUALKEY_SLOTS; ++j) EXPECT_EQ(VirtualKey_Get(j)->flags, 0);
}

}  // namespace
