/*
 * Tests the buffer built-ins item by item: writing and reading each data type with its size and
 * result kind, half-precision conversion, the alignment picked for a requested value, what happens
 * at the end of the block for each buffer kind, string and word reads, the single-byte fast kind,
 * reuse of ids in the buffer table, and the errors each built-in raises. Every test runs through
 * BufferBuiltins, so it starts with a clean error state and its buffers are freed afterwards.
 */
#include <cmath>
#include <cstring>

#include "BufferCall.h"
#include "BuiltinCall.h"

namespace {

class BufferItems : public BufferBuiltins {};

}  // namespace

TEST_F(BufferItems, ItemsRoundTripWithTheirSizes) {
    struct Case {
        int type;
        double written;
        double read;
        int size;
        uint32_t kind;
    } cases[] = {
        {eBuffer_U8, 300, 44, 1, VALUE_INT32},       {eBuffer_S8, -2, -2, 1, VALUE_INT32},
        {eBuffer_U16, 65535, 65535, 2, VALUE_INT32}, {eBuffer_S16, -300, -300, 2, VALUE_INT32},
        {eBuffer_U32, -1, 4294967295.0, 4, VALUE_INT64}, {eBuffer_S32, -7, -7, 4, VALUE_INT32},
        {eBuffer_F16, 1.5, 1.5, 2, VALUE_REAL},      {eBuffer_F32, 0.25, 0.25, 4, VALUE_REAL},
        {eBuffer_F64, 0.1, 0.1, 8, VALUE_REAL},      {eBuffer_Bool, 1, 1, 1, VALUE_INT32},
        {eBuffer_U64, 123456789, 123456789, 8, VALUE_INT64},
    };
    // Each case gets its own 16-byte fixed buffer: the write returns 0, leaves the position at the
    // item's size, and the read returns the expected kind. U8 keeps only the low byte, so 300
    // reads 44; a U32 write of -1 reads 4294967295 and comes back as a 64-bit integer.
    for (const Case& c : cases) {
        int id = int(Num("buffer_create", {R(16), R(BUFFER_KIND_FIXED), R(1)}));
        EXPECT_EQ(Num("buffer_write", {R(id), R(c.type), R(c.written)}), 0) << c.type;
        EXPECT_EQ(Num("buffer_tell", {R(id)}), c.size) << c.type;
        EXPECT_EQ(Num("buffer_sizeof", {R(c.type)}), c.size) << c.type;
        Call("buffer_seek", {R(id), R(eBuffer_SeekStart), R(0)});
        SValue r = Call("buffer_read", {R(id), R(c.type)});
        EXPECT_EQ(r.Kind(), c.kind) << c.type;
        EXPECT_EQ(Num("buffer_peek", {R(id), R(0), R(c.type)}), c.read) << c.type;
        Call("buffer_delete", {R(id)});
    }
    // Text has no fixed size, so its sizeof is 0.
    EXPECT_EQ(Num("buffer_sizeof", {R(eBuffer_Text)}), 0);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(BufferItems, HalfPrecisionEncodings) {
    struct Case {
        double value;
        int bits;
    } cases[] = {{1.0, 0x3C00}, {65504, 0x7BFF}, {70000, 0x7C00}, {0.0001, 0x068E}, {-2.0, 0xC000},
                 {NAN, 0x7E00}, {1e-10, 0}};
    for (const Case& c : cases) EXPECT_EQ(Buffer_FloatToHalf(c.value), c.bits) << c.value;
    // The lowest bit pattern decodes to 2 to the power -24.
    EXPECT_EQ(Buffer_HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_TRUE(std::isinf(Buffer_HalfToFloat(0x7C00)));
}

TEST_F(BufferItems, AlignmentOfTheRequest) {
    struct Case {
        int requested, alignment;
    } cases[] = {{0, 1}, {1, 1}, {3, 4}, {5, 8}, {256, 256}, {257, 512}, {512, 1}, {600, 128}, {1024, 1}};
    // From the cases: requests from 1 to 256 go up to a power of two (3 to 4, 5 to 8), 257 gives
    // 512, 600 gives 128, and 0, 512 and 1024 give 1.
    for (const Case& c : cases) {
        EXPECT_EQ(Buffer_AlignmentOf(c.requested), c.alignment) << c.requested;
    }
    int id = int(Num("buffer_create", {R(10), R(BUFFER_KIND_GROW), R(1024)}));
    // Created with alignment 1024, yet it reports 1, as Buffer_AlignmentOf(1024) does above.
    EXPECT_EQ(Num("buffer_get_alignment", {R(id)}), 1);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(BufferItems, EndOfTheBlockByKind) {
    // Grow doubles: size 4, five bytes.
    int grow = int(Num("buffer_create", {R(4), R(BUFFER_KIND_GROW), R(1)}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Num("buffer_write", {R(grow), R(eBuffer_U8), R(i)}), 0);
    // The fifth byte doubles the block from 4 to 8, while UsedSize counts only the 5 bytes
    // written.
    EXPECT_EQ(Num("buffer_get_size", {R(grow)}), 8);
    EXPECT_EQ(Buffer_Get(grow)->UsedSize(), 5);
    // Fixed, alignment 4: the u16 after a u8 goes to offset 4, past the end.
    int fixed = int(Num("buffer_create", {R(4), R(BUFFER_KIND_FIXED), R(4)}));
    EXPECT_EQ(Num("buffer_write", {R(fixed), R(eBuffer_U8), R(1)}), 0);
    // -2 is the no-room result: the U16 would need offsets 4 and 5 in a block of 4.
    EXPECT_EQ(Num("buffer_write", {R(fixed), R(eBuffer_U16), R(1)}), -2);
    // Size 0: every write has no room.
    int empty = int(Num("buffer_create", {R(0), R(BUFFER_KIND_FIXED), R(1)}));
    EXPECT_EQ(Num("buffer_write", {R(empty), R(eBuffer_U8), R(1)}), -2);
    // Wrap size 6, alignment 4: six text bytes leave wrap offset 2; next write at 2.
    int wrap = int(Num("buffer_create", {R(6), R(BUFFER_KIND_WRAP), R(4)}));
    EXPECT_EQ(Num("buffer_write", {R(wrap), R(eBuffer_Text), S("abcdef")}), 0);
    // After six bytes in a block of 6 the position is back at 0, while the wrap offset of 2 is
    // kept for the next write.
    EXPECT_EQ(Num("buffer_tell", {R(wrap)}), 0);
    EXPECT_EQ(Buffer_Get(wrap)->WrapOffset(), 2);
    EXPECT_EQ(Num("buffer_write", {R(wrap), R(eBuffer_U8), R(9)}), 0);
    EXPECT_EQ(Num("buffer_tell", {R(wrap)}), 3);
    // Seek start past the end of a fixed buffer: position kept, write refused.
    int ten = int(Num("buffer_create", {R(10), R(BUFFER_KIND_FIXED), R(1)}));
    // Seek returns the new position, here 100 although the block holds 10; SeekEnd with 3 gives 10
    // - 3 = 7.
    EXPECT_EQ(Num("buffer_seek", {R(ten), R(eBuffer_SeekStart), R(100)}), 100);
    EXPECT_EQ(Num("buffer_write", {R(ten), R(eBuffer_U8), R(1)}), -2);
    EXPECT_EQ(Num("buffer_seek", {R(ten), R(eBuffer_SeekEnd), R(3)}), 7);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(BufferItems, ReadsOfStringsAndWords) {
    int id = int(Num("buffer_create", {R(8), R(BUFFER_KIND_FIXED), R(1)}));
    for (int i = 0; i < 4; ++i) Call("buffer_poke", {R(id), R(i), R(eBuffer_U8), R(255)});
    // Four bytes of 255 read as U32 give 4294967295 and as S32 give -1.
    EXPECT_EQ(Num("buffer_peek", {R(id), R(0), R(eBuffer_U32)}), 4294967295.0);
    EXPECT_EQ(Num("buffer_peek", {R(id), R(0), R(eBuffer_S32)}), -1);
    // No zero byte: the rest of the block, position one past the end.
    int text = int(Num("buffer_create", {R(3), R(BUFFER_KIND_FIXED), R(1)}));
    Call("buffer_poke", {R(text), R(0), R(eBuffer_Text), S("xyz")});
    EXPECT_EQ(Text("buffer_read", {R(text), R(eBuffer_String)}), "xyz");
    EXPECT_EQ(Num("buffer_tell", {R(text)}), 4);
    // Peek past the end reads nothing.
    EXPECT_EQ(Call("buffer_peek", {R(id), R(6), R(eBuffer_U32)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(BufferItems, FastBufferTakesSingleBytes) {
    int id = int(Num("buffer_create", {R(2), R(BUFFER_KIND_FAST), R(1)}));
    // The fast kind refuses U16 with -4; two U8 writes fill both bytes and the third gets -2.
    EXPECT_EQ(Num("buffer_write", {R(id), R(eBuffer_U16), R(1)}), -4);
    EXPECT_EQ(Num("buffer_write", {R(id), R(eBuffer_U8), R(7)}), 0);
    EXPECT_EQ(Num("buffer_write", {R(id), R(eBuffer_U8), R(8)}), 0);
    EXPECT_EQ(Num("buffer_write", {R(id), R(eBuffer_U8), R(9)}), -2);
    Call("buffer_seek", {R(id), R(eBuffer_SeekStart), R(1)});
    EXPECT_EQ(Num("buffer_read", {R(id), R(eBuffer_U8)}), 8);
    // Past the end: 0 without a message.
    EXPECT_EQ(Num("buffer_read", {R(id), R(eBuffer_U8)}), 0);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(BufferItems, TableReusesTheLowestIdAndGrows) {
    // Ids start at 0 and count up; once 1 is deleted, the next create takes 1 again before moving
    // on to 3.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Num("buffer_create", {R(1), R(BUFFER_KIND_FIXED), R(1)}), i);
    Call("buffer_delete", {R(1)});
    EXPECT_FALSE(Call("buffer_exists", {R(1)}).real != 0);
    EXPECT_EQ(Num("buffer_create", {R(1), R(BUFFER_KIND_FIXED), R(1)}), 1);
    // Ids keep coming in order up to 64, so the table grows as needed.
    for (int i = 3; i < 65; ++i) EXPECT_EQ(Num("buffer_create", {R(1), R(BUFFER_KIND_FIXED), R(1)}), i);
    EXPECT_EQ(Buffer_CountLive(), 65);
    Call("buffer_delete", {R(500)});  // never created: nothing, no message
    // The string "2" is accepted as an id, while undefined or an unknown id gives -1.
    EXPECT_EQ(Num("buffer_get_type", {S("2")}), BUFFER_KIND_FIXED);
    EXPECT_EQ(Num("buffer_get_type", {SValue::Undefined()}), -1);
    EXPECT_EQ(Num("buffer_get_alignment", {R(900)}), -1);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(BufferItems, ErrorsOfTheBuiltins) {
    struct Case {
        const char* name;
        std::vector<SValue> args;
        const char* text;
    } cases[] = {
        {"buffer_create", {R(-1), R(BUFFER_KIND_FIXED), R(1)}, "buffer_create: Illegal size -1"},
        {"buffer_create", {R(10), R(BUFFER_KIND_GROW), R(0)}, "buffer_create: Illegal alignment size 0"},
        {"buffer_create", {R(10), R(BUFFER_KIND_GROW), R(1025)}, "buffer_create: Illegal alignment size 1025"},
        {"buffer_create", {R(10), R(9), R(1)}, "Unknown buffer type"},
        {"buffer_write", {R(42), R(eBuffer_U8), R(1)}, "Illegal Buffer Index 42"},
        {"buffer_read", {R(0), R(eBuffer_U32)}, "Attempting to read from outside the buffer, returning 0"},
        {"buffer_copy", {R(7), R(0), R(1), R(0), R(0)}, "Illegal Source Buffer Index 7"},
        {"buffer_copy", {R(0), R(0), R(1), R(8), R(0)}, "Illegal Destination Buffer Index 8"},
        {"buffer_copy", {R(0), R(0), R(1), R(0), R(0)}, "Source and Destination buffers can't be the same"},
        {"buffer_get_surface", {R(0), R(3), R(0), R(0), R(0)}, "surface does not exist 3"},
    };
    // Each case starts with a single fresh 2-byte fixed buffer, id 0 by the reuse rule above, and
    // errors suppressed; only that an error was raised is checked, and the text just labels a
    // failure.
    for (const Case& c : cases) {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        g_VMErrorsSuppressed = true;
        Buffer_FreeAll();
        Buffer_Create(2, BUFFER_KIND_FIXED, 1);
        CallBuiltinNamed(c.name, c.args);
        EXPECT_TRUE(g_VMErrorRaised) << c.name << " " << c.text;
    }
}
