// The networking built-ins: the 64-slot table and its texts, server limits,
// network_set_config, and what bad ids and buffers give.
#include "NetworkFixture.h"

namespace {

using NetworkBuiltins = NetworkTest;

// Sockets and servers draw ids from the same NETWORK_SLOTS table, so once 64 sockets hold every
// id, a server cannot be made either. The two creators word their errors differently ("any more"
// against "anymore"), and each find must use its own creator's wording.
TEST_F(NetworkBuiltins, SocketsServersAndClientsShareSixtyFourSlots) {
    // Ids are handed out lowest free first, so on an empty table the i-th create returns i, from 0
    // to 63.
    for (int i = 0; i < NETWORK_SLOTS; ++i) ASSERT_EQ(Call("network_create_socket", {R(SOCKET_TCP)}), i);
    EXPECT_EQ(Call("network_create_socket", {R(SOCKET_TCP)}), -1);
    EXPECT_NE(LastErrorText().find("Cannot allocate any more sockets"), std::string::npos) << LastErrorText();
    // Clears the recorded error so the next LastErrorText holds only the server's message, not the
    // socket's.
    ResetErrorRoad();
    EXPECT_EQ(Call("network_create_server", {R(SOCKET_TCP), R(0), R(4)}), -1);
    EXPECT_NE(LastErrorText().find("Cannot allocate anymore sockets"), std::string::npos) << LastErrorText();
    // A freed id is taken again at once.
    Call("network_destroy", {R(17)});
    // After 17 is destroyed it is the only free id, so the next create gets it whatever its socket
    // type.
    EXPECT_EQ(Call("network_create_socket", {R(SOCKET_UDP)}), 17);
}

// Each case runs one built-in by name and checks its result and the error text it leaves, or that
// it leaves none.
TEST_F(NetworkBuiltins, CreatorsCheckTheirArguments) {
    struct Case {
        const char* name;
        std::vector<SValue> args;
        double result;  // -2: a new id
        // Null means the call must leave no error text at all.
        const char* error;
    };
    // Server limits: 1014 clients are accepted, 1015 are refused, and 0 is refused. Bluetooth is
    // refused for both sockets and servers. Config key 9 is unknown. Connecting with slot 40 or -3
    // gives 0 with an error, and buffer 77 gives a buffer error.
    const std::vector<Case> cases = {
        {"network_create_server", {R(SOCKET_TCP), R(0), R(1014)}, -2, nullptr},
        {"network_create_server", {R(SOCKET_TCP), R(0), R(1015)}, -1,
         "Maximum number of clients for server must be less than 1014 on this platform"},
        {"network_create_server_raw", {R(SOCKET_TCP), R(0), R(0)}, -1,
         "Maximum number of clients for server cannot be less than 1"},
        {"network_create_server", {R(SOCKET_BLUETOOTH), R(0), R(4)}, -1, "Error: Bluetooth not yet implemented"},
        {"network_create_socket", {R(SOCKET_BLUETOOTH)}, -1, "Error: Bluetooth not yet implemented"},
        {"network_set_config", {R(9), R(1)}, -1, "network_set_config : unknown parameter"},
        {"network_connect", {R(40), S("127.0.0.1"), R(1)}, 0, "Illegal socket index"},
        {"network_connect_raw", {R(-3), S("127.0.0.1"), R(1)}, 0, "Illegal socket index"},
        {"network_send_broadcast", {R(0), R(9), R(77), R(4)}, -1, "Illegal Buffer ID"},
    };
    // Slot 0 must hold a socket so that the broadcast case on socket 0 fails on its buffer id.
    // Slot 40 stays free for the connect case.
    ASSERT_EQ(Call("network_create_socket", {R(SOCKET_UDP)}), 0);
    for (const Case& c : cases) {
        ResetErrorRoad();
        const SValue r = CallBuiltinNamed(c.name, c.args);
        // The -2 marker accepts any id of 0 or more, since the id a server gets depends on what
        // the cases before it made.
        if (c.result == -2)
            EXPECT_GE(r.real, 0) << c.name;
        else
            EXPECT_EQ(r.real, c.result) << c.name;
        if (c.error)
            EXPECT_NE(LastErrorText().find(c.error), std::string::npos) << c.name << ": " << LastErrorText();
        else
            EXPECT_EQ(LastErrorText(), "") << c.name;
    }
}

// Sends that name an id out of range or not in use, or that name something other than a buffer,
// return -1 and record no error text.
TEST_F(NetworkBuiltins, SendsOnBadIdsOrBuffersGiveMinusOneSilently) {
    const int32_t udp = int32_t(Call("network_create_socket", {R(SOCKET_UDP)}));
    const int32_t buffer = BufferOf(B("four"));
    struct Case {
        const char* name;
        std::vector<SValue> args;
    };
    // Ids 64 and -1 lie outside the table. Ids 5, 63, 12 and 30 name no socket here, since only
    // udp and the buffer were made. buffer + 50 and -1 name no buffer.
    const std::vector<Case> cases = {
        {"network_send_packet", {R(64), R(buffer), R(4)}},
        {"network_send_packet", {R(-1), R(buffer), R(4)}},
        {"network_send_packet", {R(5), R(buffer), R(4)}},
        {"network_send_raw", {R(udp), R(buffer + 50), R(4)}},
        {"network_send_udp", {R(63), S("127.0.0.1"), R(9), R(buffer), R(4)}},
        {"network_send_udp", {R(udp), S("127.0.0.1"), R(9), R(-1), R(4)}},
        {"network_send_udp_raw", {R(12), S("127.0.0.1"), R(9), R(buffer), R(4)}},
        {"network_send_broadcast", {R(30), R(9), R(buffer), R(4)}},
    };
    for (const Case& c : cases) {
        ResetErrorRoad();
        EXPECT_EQ(CallBuiltinNamed(c.name, c.args).real, -1) << c.name;
        EXPECT_EQ(LastErrorText(), "") << c.name;
    }
    // A time-out on a missing socket still returns 0. On a real one, the value 250 is stored on
    // the socket and read back through its slot.
    EXPECT_EQ(Call("network_set_timeout", {R(99), R(1), R(1)}), 0);
    EXPECT_EQ(Call("network_set_timeout", {R(udp), R(250), R(250)}), 0);
    EXPECT_EQ(Network_Slot(udp)->socket->readTimeout, 250);
    // Destroying an out-of-range id or a free slot only has to return. Its result is not checked.
    CallBuiltinNamed("network_destroy", {R(99)});
    CallBuiltinNamed("network_destroy", {R(40)});
}

// Config keys as used here: 0 sets the connect time-out, 1 sets non-blocking mode, 2 and 3 set and
// clear reliability on a socket, and 4 takes a socket id and returns 0.
TEST_F(NetworkBuiltins, ConfigKeysSetTheTimeOutModeReliabilityAndLinger) {
    const int32_t udp = int32_t(Call("network_create_socket", {R(SOCKET_UDP)}));
    EXPECT_EQ(Call("network_set_config", {R(0), R(1234)}), 0);
    EXPECT_EQ(Network_ConnectTimeout(), 1234);
    EXPECT_EQ(Call("network_set_config", {R(1), R(1)}), 0);
    EXPECT_TRUE(Network_NonBlocking());
    EXPECT_EQ(Call("network_set_config", {R(2), R(udp)}), 0);
    EXPECT_TRUE(Network_Slot(udp)->socket->reliable);
    EXPECT_EQ(Call("network_set_config", {R(2), R(50)}), 0) << "a socket that does not exist is ignored";
    EXPECT_EQ(Call("network_set_config", {R(3), R(udp)}), 0);
    EXPECT_FALSE(Network_Slot(udp)->socket->reliable);
    EXPECT_EQ(Call("network_set_config", {R(4), R(udp)}), 0);
    // Game end puts the settings back.
    Network_DestroyAll();
    // 50000 is the connect time-out that Network_DestroyAll restores, whatever key 0 set before.
    EXPECT_EQ(Network_ConnectTimeout(), 50000);
    EXPECT_FALSE(Network_NonBlocking());
}

}  // namespace

namespace {

// With a port argument of 0, each type gets a socket bound to a port the system picks. SO_TYPE
// shows WebSocket sockets are streams like TCP.
TEST_F(NetworkBuiltins, ASocketMadeWithAPortIsBoundToItWithItsTypesKind) {
    struct Case {
        int32_t type;
        int kind;
    };
    const Case cases[] = {{SOCKET_TCP, SOCK_STREAM}, {SOCKET_UDP, SOCK_DGRAM}, {SOCKET_WEBSOCKET, SOCK_STREAM}};
    for (const Case& c : cases) {
        const int32_t id = int32_t(Call("network_create_socket_ext", {R(c.type), R(0)}));
        ASSERT_GE(id, 0) << c.type;
        int kind = 0;
        socklen_t length = sizeof kind;
        // getsockopt writes the descriptor's socket kind into kind, so the test reads it from the
        // system and not from the slot's own fields.
        getsockopt(Network_Slot(id)->socket->descriptor, SOL_SOCKET, SO_TYPE, &kind, &length);
        EXPECT_EQ(kind, c.kind) << c.type;
        // A port above 0 shows the socket was bound before any connect or send.
        EXPECT_GT(SocketPort(id), 0) << c.type;
    }
    // The stream socket connects from its own port.
    const int32_t tcp = int32_t(Call("network_create_socket_ext", {R(SOCKET_TCP), R(0)}));
    // A raw server posts its connect event at accept, so no login exchange is needed before the
    // event appears.
    const int32_t server = int32_t(Call("network_create_server_raw", {R(SOCKET_TCP), R(0), R(4)}));
    ASSERT_GE(server, 0);
    ASSERT_EQ(Call("network_connect_raw", {R(tcp), S("127.0.0.1"), R(ServerPort(server))}), 0);
    ASSERT_TRUE(StepUntil([] { return !OfType(NETWORK_EVENT_CONNECT).empty(); }));
    const SNetEvent connect = OfType(NETWORK_EVENT_CONNECT)[0];
    // other_port is the client's side of the connection, so equality shows the connect went out
    // from the socket's own bound port.
    EXPECT_EQ(connect.Get("other_port"), SocketPort(tcp));
    EXPECT_EQ(connect.Get("port"), ServerPort(server)) << "a server asked for port 0 reports the port it got";
}

}  // namespace
