// The debugger's game-structure packet of a booted bytecode game, read field
// by field: code units, objects with their events, scripts, names (local
// names per unit included), room and placed-instance creation code, timelines.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "StartupFixture.h"
#include "Code/Code_Function.h"
#include "Code/Code_VM.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Packet.h"
#include "Devize/Devize_Header.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "TimeLine/TimeLine_Class.h"
#include "TimeLine/TimeLine_Main.h"
#include "VMAssembler.h"

using namespace vntools;

namespace {

// Returns "<short>" when the reader cannot supply the text, so a failed comparison shows that
// marker instead of reading past the packet.
std::string Text(SDebugReader& r) {
    std::vector<char> text;
    if (!r.Text(text)) return "<short>";
    return text.data();
}

// The address the packet reports for a unit is its buffer's code pointer. It is 0 when there is no
// unit or the unit has no buffer, which is the value expected for a timeline moment without code.
uint64_t Address(const CCode* unit) {
    return unit && unit->m_pBuffer ? uint64_t(reinterpret_cast<uintptr_t>(unit->m_pBuffer->m_code)) : 0;
}

class DebuggerStructure : public RunnerStart {
protected:
    void SetUp() override {
        RunnerStart::SetUp();
        Code_SetCompiledGame(nullptr);
    }
};

// The game covers each section of the packet. There are two objects: one with Create (type 0) and
// Step (type 3) events, and one without events. One room has creation code 3, one placed instance
// with code 4 and one without. A second room has no code. A timeline has a moment at 0 with code 5
// and a moment at 10 with code -1. All six code entries share one body.
TEST_F(DebuggerStructure, ListsEveryPartOfABytecodeGame) {
    ArchiveWriter w;
    HeaderDef header;
    header.roomOrder = {0, 1};
    w.AddHeader(header);
    w.AddOptions(OptionsDef{});
    w.AddScript(ScriptDef{"scrDouble", 0});
    ObjectDef counter;
    counter.name = "objCounter";
    counter.depth = -5;
    counter.events = {ObjectEventDef{0, 0, {1}}, ObjectEventDef{3, 0, {2}}};
    w.AddObject(counter);
    ObjectDef plain;
    plain.name = "objPlain";
    w.AddObject(plain);
    RoomDef play;
    play.name = "rmPlay";
    play.creationCode = 3;
    RoomInstanceDef coded;
    coded.id = 100001;
    coded.creationCode = 4;
    RoomInstanceDef bare;
    bare.id = 100002;
    play.instances = {coded, bare};
    w.AddRoom(play);
    RoomDef empty;
    empty.name = "rmEmpty";
    w.AddRoom(empty);
    w.AddTimeLine(TimeLineDef{"tlA", {{0, 5}, {10, -1}}});

    VMProgram body;
    body.PushReal(1).PopNull(VM_REAL);
    ByteCodeDef code;
    code.globalCount = 1;
    code.instanceCount = 1;
    code.localCount = 2;
    code.code = {CodeEntryDef{"vnx_Script_scrDouble", body.words}, CodeEntryDef{"vnx_Object_objCounter_Create_0", body.words},
                 CodeEntryDef{"vnx_Object_objCounter_Step_0", body.words}, CodeEntryDef{"vnx_Room_rmPlay_Create", body.words},
                 CodeEntryDef{"vnx_RoomCC_rmPlay_0", body.words}, CodeEntryDef{"vnx_Timeline_tlA_0", body.words}};
    code.locals = {LocalNamesDef{"vnx_Script_scrDouble", {"first", "second"}}};
    w.AddByteCode(code);
    Start("-game \"" + Write("game.ios", w.Finish()) + "\" -headless");
    ASSERT_TRUE(Runner_GameRunning());

    std::vector<uint8_t> packet;
    Debug_WriteGameStructure(packet);
    SDebugReader r{packet.data(), packet.size()};
    // The magic word and the packet's own total length come first, followed by fixed header words.
    EXPECT_EQ(r.U32(), DEBUG_MAGIC);
    EXPECT_EQ(r.U32(), uint32_t(packet.size()));
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 0x5645525Fu);
    EXPECT_EQ(r.U32(), 9u);
    EXPECT_EQ(r.U32(), 3u);

    // Code: every live unit with its words, padded to whole words.
    ASSERT_EQ(r.U32(), 0x434F4445u);
    const uint32_t units = r.U32();
    EXPECT_EQ(units, uint32_t(g_CodeCount));
    // Each unit holds a word, its name, its byte size and then its bytes padded to a multiple of
    // four. A size of 6 skips 8 bytes.
    for (uint32_t i = 0; i < units && r.ok; ++i) {
        r.U32();
        Text(r);
        const uint32_t size = r.U32();
        r.Skip((size + 3) / 4 * 4);
    }

    // Objects in table order; each event type's count, then its events.
    ASSERT_EQ(r.U32(), 0x4F424A5Fu);
    ASSERT_EQ(r.U32(), 2u);
    const CObject* object = Object_Map.Find(0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), object->flags);
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);  // sprite
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);  // mask
    EXPECT_EQ(r.I32(), -5);
    EXPECT_EQ(r.I32(), -100);
    EXPECT_EQ(Text(r), "objCounter");
    // Each of the 15 event types writes its event count. Only types 0 and 3 have one event each.
    // An event carries subtype 0, its code index (1 or 2), the unit's address and the unit's name.
    for (int32_t type = 0; type < 15; ++type) {
        const bool has = type == 0 || type == 3;
        ASSERT_EQ(r.U32(), has ? 1u : 0u) << type;
        if (!has) continue;
        const CCode* unit = object->FindEvent(type, 0)->pCode;
        ASSERT_NE(Address(unit), 0u);
        EXPECT_EQ(r.U32(), 0u);
        EXPECT_EQ(r.U32(), type == 0 ? 1u : 2u);
        EXPECT_EQ(r.U64(), Address(unit));
        EXPECT_EQ(Text(r), type == 0 ? "vnx_Object_objCounter_Create_0" : "vnx_Object_objCounter_Step_0");
    }
    // The second object's index is 1. Its five fixed fields are skipped unchecked.
    EXPECT_EQ(r.U32(), 1u);
    for (int k = 0; k < 5; ++k) r.U32();
    EXPECT_EQ(Text(r), "objPlain");
    for (int32_t type = 0; type < 15; ++type) EXPECT_EQ(r.U32(), 0u) << "an object without events: fifteen zeros";

    // Scripts: code index, the unit's code and entry addresses, the name.
    ASSERT_EQ(r.U32(), 0x53435254u);
    ASSERT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 0u);
    r.U64();
    r.U64();
    EXPECT_EQ(Text(r), "scrDouble");

    // Names: built-ins, (older archives) built-in variables, instance and
    // global slots, the local names of each unit, (older) the strings.
    ASSERT_EQ(r.U32(), 0x46554E43u);
    ASSERT_EQ(r.U32(), uint32_t(g_FunctionCount));
    for (int32_t i = 0; i < g_FunctionCount && r.ok; ++i) Text(r);
    // Only archives with major version 1 or lower add the built-in variable names here and the
    // string list after the local names.
    const bool older = g_GameHeader.majorVersion <= 1;
    if (older) {
        const uint32_t builtins = r.U32();
        for (uint32_t i = 0; i < builtins && r.ok; ++i) Text(r);
    }
    // Two lists of id and name pairs follow, one for instance slots and one for global slots. Only
    // their layout is checked.
    for (int list = 0; list < 2; ++list) {
        const uint32_t n = r.U32();
        for (uint32_t i = 0; i < n && r.ok; ++i) {
            r.I32();
            Text(r);
        }
    }
    // Only the unit with declared locals is listed. Its names get ids 200000 and 200001 in
    // declaration order.
    ASSERT_EQ(r.U32(), 1u);
    EXPECT_EQ(Text(r), "vnx_Script_scrDouble");
    ASSERT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.I32(), 200000);
    EXPECT_EQ(Text(r), "first");
    EXPECT_EQ(r.I32(), 200001);
    EXPECT_EQ(Text(r), "second");
    if (older) {
        r.U64();
        const uint32_t strings = r.U32();
        for (uint32_t i = 0; i < strings && r.ok; ++i) Text(r);
    }

    // Rooms: the creation code (or 0xFFFFFFFF), then the placed instances
    // that have creation code.
    ASSERT_EQ(r.U32(), 0x43434F44u);
    ASSERT_EQ(r.U32(), 2u);
    EXPECT_EQ(Text(r), "rmPlay");
    const CRoom* room = Room_Get(0);
    ASSERT_NE(room, nullptr);
    // The room's creation code index and address come next. The count of placed instances with
    // creation code is 1, because the bare instance is left out. The one instance listed carries
    // its code index, address, unit name and instance id.
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.U64(), Address(room->m_pCreationCode));
    ASSERT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 4u);
    EXPECT_EQ(r.U64(), Address(Code_Get(room->InstanceRecord(0)->creationCode)));
    EXPECT_EQ(Text(r), "vnx_RoomCC_rmPlay_0");
    EXPECT_EQ(r.U32(), 100001u);
    // A room without creation code writes 0xFFFFFFFF and no address, then zero placed instances.
    EXPECT_EQ(Text(r), "rmEmpty");
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(r.U32(), 0u);

    // Timelines: each moment's time, code index and code address.
    ASSERT_EQ(r.U32(), 0x544D4C4Eu);
    ASSERT_EQ(r.U32(), 1u);
    EXPECT_EQ(Text(r), "tlA");
    // Each moment writes its time, code index and address. The moment at 10 has code -1, so it
    // gives 0xFFFFFFFF and address 0.
    ASSERT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 5u);
    EXPECT_EQ(r.U64(), Address(TimeLine_Get(0)->GetCode(0)));
    EXPECT_NE(Address(TimeLine_Get(0)->GetCode(0)), 0u);
    EXPECT_EQ(r.U32(), 10u);
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu) << "a moment without code";
    EXPECT_EQ(r.U64(), 0u);
    // The whole packet must be read exactly: no short read, and no bytes left over.
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.at, packet.size());
    RunToEnd();
}

}  // namespace
