// User vertex formats built through their built-ins, and how the batch uses them.
#include <gtest/gtest.h>

#include <cstdio>

#include "Code/Code_Function.h"
#include "ErrorCapture.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "GraphicsFixture.h"

namespace {

// Each test registers the vertex-format built-ins and starts the graphics log. It frees every
// format and the function table afterwards, so a later test cannot look up this test's ids.
// Serials are not reset, as the first test notes.
class VertexFormats : public testing::Test {
protected:
    // Errors are not shown as dialogs, so a refusal's message can be read back through
    // LastErrorText. Registration must come before any CallBuiltinNamed lookup by name.
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        VertexFormat_RegisterFunctions();
        GraphicsLog_Start();
    }
    // Freeing the formats before the function table leaves nothing registered for the next SetUp,
    // which registers the built-ins again.
    void TearDown() override {
        VertexFormat_FreeAll();
        Function_Free();
        ResetErrorRoad();
    }
    // Calls begin, then each named adder with no arguments, then end, and truncates end's real
    // result to the id. An empty list builds a format with no elements, which the stride test
    // relies on.
    static int32_t Build(std::initializer_list<const char*> adders) {
        CallBuiltinNamed("vertex_format_begin", {});
        for (const char* a : adders) CallBuiltinNamed(a, {});
        return int32_t(CallBuiltinNamed("vertex_format_end", {}).real);
    }
};

}  // namespace

TEST_F(VertexFormats, ElementsFollowEachOtherAndIdsCountFromTheBit) {
    // Serials count across the whole run (earlier formats took theirs): the id
    // carries the bit, and the next format takes the next serial.
    const int32_t id = Build({"vertex_format_add_position", "vertex_format_add_colour", "vertex_format_add_textcoord"});
    // Only the marker bit is checked; the serial part depends on how many formats earlier tests
    // built.
    EXPECT_EQ(id & 0x1000000, 0x1000000);
    const CVertexFormat* f = VertexFormat_Get(id);
    ASSERT_NE(f, nullptr);
    // The offsets 0, 8 and 12 give position 8 bytes and colour 4 bytes, and the texture coordinate
    // runs from 12 to the total of 20.
    EXPECT_EQ(f->byteSize, 20);
    ASSERT_EQ(f->elements.size(), 3u);
    const int offsets[] = {0, 8, 12};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f->elements[size_t(i)].offset, offsets[i]);
        // Each usage occurs once in this format, so every element gets usage index 0.
        EXPECT_EQ(f->attributes[size_t(i)].usageIndex, 0);
    }
    // Both spellings add the same usage: the second colour element is that usage's second
    // occurrence and gets usage index 1.
    const int32_t second = Build({"vertex_format_add_color", "vertex_format_add_colour"});
    EXPECT_EQ(second, id + 1);
    EXPECT_EQ(VertexFormat_Get(second)->attributes[1].usageIndex, 1);
    // A custom usage 5 is a texture coordinate.
    CallBuiltinNamed("vertex_format_begin", {});
    // The two arguments are a type of 2 and a usage of 5.
    CallBuiltinNamed("vertex_format_add_custom", {SValue::Real(2), SValue::Real(5)});
    const CVertexFormat* custom = VertexFormat_Get(int32_t(CallBuiltinNamed("vertex_format_end", {}).real));
    ASSERT_NE(custom, nullptr);
    // The custom element is stored with usage 4, and type 2 takes 8 bytes.
    EXPECT_EQ(custom->elements[0].usage, 4);
    EXPECT_EQ(custom->byteSize, 8);
}

// Every refused call below leaves the format under construction as it was. The closing end still
// yields exactly the 32 accepted elements, with no reset from the second begin and no extra
// element from a refused add.
TEST_F(VertexFormats, RefusalsLeaveTheBuildingStateAlone) {
    LogLines log;
    // With no format begun, end returns an undefined value rather than an id.
    SValue r = CallBuiltinNamed("vertex_format_end", {});
    EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
    EXPECT_NE(LastErrorText().find("vertex_format_end(): Can't end format, you haven't started one yet."), std::string::npos);
    CallBuiltinNamed("vertex_format_add_normal", {});
    EXPECT_NE(LastErrorText().find("vertex_format_add_normal(): haven't started a new format."), std::string::npos);
    CallBuiltinNamed("vertex_format_begin", {});
    CallBuiltinNamed("vertex_format_begin", {});
    EXPECT_NE(LastErrorText().find("Can't start a new format, still creating another one."), std::string::npos);
    // 32 adds fill the format to its limit, so the 33rd is refused.
    for (int i = 0; i < 32; ++i) CallBuiltinNamed("vertex_format_add_position", {});
    CallBuiltinNamed("vertex_format_add_position", {});
    EXPECT_NE(LastErrorText().find("vertex_format_add_position(): Too many elements"), std::string::npos);
    // Type 7 lies outside the accepted types; the next call gives an accepted type with usage 15,
    // which lies outside the accepted usages.
    CallBuiltinNamed("vertex_format_add_custom", {SValue::Real(7), SValue::Real(1)});
    EXPECT_NE(LastErrorText().find("vertex_format_add_custom(): illegal types"), std::string::npos);
    CallBuiltinNamed("vertex_format_add_custom", {SValue::Real(1), SValue::Real(15)});
    EXPECT_NE(LastErrorText().find("vertex_format_add_custom(): illegal usage"), std::string::npos);
    const CVertexFormat* f = VertexFormat_Get(int32_t(CallBuiltinNamed("vertex_format_end", {}).real));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->elements.size(), 32u);
}

// Queued vertices that name a format must be drawn while that format still exists. Deleting it
// therefore flushes the batch first, and the lookup then finds nothing.
TEST_F(VertexFormats, DeletingAFormatTheBatchCollectsDrawsItFirst) {
    const int32_t id = Build({"vertex_format_add_position_3d", "vertex_format_add_colour"});
    // Three vertices are queued under the new format; nothing is drawn until the batch is flushed.
    GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, id, 3);
    // The log is cleared after the queueing, so the one draw counted is the one the delete
    // triggers.
    GLC_ClearLog();
    CallBuiltinNamed("vertex_format_delete", {SValue::Real(id)});
    EXPECT_EQ(GLC_Count("glDrawArrays"), 1);
    EXPECT_EQ(VertexFormat_Get(id), nullptr);
}

// Neither an empty format nor an unknown id gives a stride, so the batch uses one byte per vertex.
// It logs one warning per id, not one per allocation.
TEST_F(VertexFormats, UnusableIdsDrawWithStrideOneAndSaySo) {
    LogLines log;
    const int32_t empty = Build({});  // no elements: no size to divide by
    // The value carries the same high bit as real ids, with a serial part no run reaches.
    const int32_t unknown = 0x1fedcba;  // far past any serial a run reaches
    for (int32_t id : {empty, unknown}) {
        void* a = GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, id, 4);
        void* b = GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, id, 4);  // same batch: no second line
        EXPECT_NE(a, nullptr);
        // Four vertices at stride one put the second allocation 4 bytes after the first.
        EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 4);
        // Flushing between the two ids makes each one open its own batch and log its own line.
        GR_Batch_Flush();
    }
    char emptyLine[64];
    // The expected line prints the empty format's id in hex, because its serial varies from run to
    // run.
    snprintf(emptyLine, sizeof emptyLine, "Invalid vertex format: 0x%x", unsigned(empty));
    EXPECT_EQ(log.Count(emptyLine), 1);
    EXPECT_EQ(log.Count("Invalid vertex format: 0x1fedcba"), 1);
    // A format of position and normal only has no built-in program: nothing is drawn.
    const int32_t lit = Build({"vertex_format_add_position_3d", "vertex_format_add_normal"});
    GLC_ClearLog();
    GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, lit, 3);
    GR_Batch_Flush();
    EXPECT_EQ(GLC_Count("glDrawArrays"), 0);
}
