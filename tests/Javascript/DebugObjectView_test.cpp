// The debugger's script-object view (sub-command 8) over objects of the object
// model: own properties by name, then the elements; an address that names no
// object of the object table is answered "not found" and never read.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "JSWorld.h"
#include "Debug/Debug_Data.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Packet.h"
#include "Networking/klSocket.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct DebugObjectView : JSWorld {
    // Sends one request through the link and reads its reply from the other end.
    Bytes Ask(uint32_t command, const Bytes& data) {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        klSocket link(fds[0], SOCKET_TCP, true);
        Bytes request;
        SDebugWriter w{request};
        w.U32(DEBUG_MAGIC);
        w.U32(44);
        w.U32(uint32_t(16 + data.size()));
        w.U32(command);
        w.Raw(data.data(), data.size());
        Bytes reply;
        ProcessDebugPacket(&link, reply, request.data(), int(request.size()));
        Bytes out(65536);
        const ssize_t got = recv(fds[1], out.data(), out.size(), MSG_DONTWAIT);
        out.resize(got > 0 ? size_t(got) : 0);
        close(fds[1]);
        return out;
    }
    static uint64_t Address(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }
};

std::string ReadText(SDebugReader& r) {
    std::vector<char> text;
    return r.Text(text) ? std::string(text.data()) : "<short>";
}

}  // namespace

TEST_F(DebugObjectView, OwnPropertiesThenElementsOnlyForObjectsOfTheTable) {
    CScriptObject* plain = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    plain->AddRealProperty("speed", 3, 7);
    plain->AddStringProperty("label", "ship", 7);
    SValue arrayValue;
    JS_Array_Create(&arrayValue, 4);
    CScriptObject* array = arrayValue.pObj;
    JS_Put(array, SValue::Real(10), "0", false);
    JS_Put(array, SValue::Real(11), "1", false);

    const uint64_t stray = Address(plain) + 8;  // inside an object, but no object
    Bytes data;
    SDebugWriter w{data};
    w.U32(4);
    for (uint64_t address : {Address(plain), Address(array), uint64_t(0), stray}) w.U64(address);
    const Bytes reply = Ask(8, data);
    SDebugReader r{reply.data(), reply.size()};
    EXPECT_EQ(r.U32(), DEBUG_MAGIC);
    EXPECT_EQ(r.U32(), uint32_t(reply.size()));
    EXPECT_EQ(r.U32(), 8u);
    ASSERT_EQ(r.U32(), 4u);

    EXPECT_EQ(r.U64(), Address(plain));
    ASSERT_EQ(r.U32(), 1u);
    std::map<std::string, std::string> named;
    const uint32_t count = r.U32();
    for (uint32_t i = 0; i < count && r.ok; ++i) {
        const std::string name = ReadText(r);
        const uint32_t kind = r.U32() & 0x0FFFFFFF;
        if (kind == VALUE_REAL) named[name] = std::to_string(r.F64());
        else if (kind == VALUE_STRING) named[name] = ReadText(r);
        else named[name] = "kind " + std::to_string(kind);
    }
    EXPECT_EQ(named, (std::map<std::string, std::string>{{"label", "ship"}, {"speed", "3.000000"}}));

    // The array: whatever it holds by name, then its elements in order.
    EXPECT_EQ(r.U64(), Address(array));
    ASSERT_EQ(r.U32(), 1u);
    const uint32_t properties = r.U32();
    std::vector<std::pair<std::string, double>> elements;
    for (uint32_t i = 0; i < properties && r.ok; ++i) {
        const std::string name = ReadText(r);
        const uint32_t kind = r.U32() & 0x0FFFFFFF;
        double value = 0;
        if (kind == VALUE_REAL || kind == VALUE_BOOL) value = r.F64();
        else if (kind == VALUE_STRING) ReadText(r);
        else if (kind == VALUE_INT32) r.I32();
        else if (kind == VALUE_ARRAY || kind == VALUE_OBJECT || kind == VALUE_PTR || kind == VALUE_INT64) r.U64();
        if (name == "0" || name == "1") elements.emplace_back(name, value);
    }
    EXPECT_EQ(elements, (std::vector<std::pair<std::string, double>>{{"0", 10}, {"1", 11}}));

    // Address 0 and an address inside an object: not found, nothing read.
    EXPECT_EQ(r.U64(), 0u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U64(), stray);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.at, reply.size());
    EXPECT_EQ(Debug_FindScriptObject(stray), nullptr);
    EXPECT_EQ(Debug_FindScriptObject(Address(plain)), plain);
}
