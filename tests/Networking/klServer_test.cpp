// Servers and the connect handshakes over loopback: the login exchange between
// two ends of this runner, synchronous and step-driven, refusals at the limit,
// failed logins and upgrades, disconnections and destroying a server.
#include <fcntl.h>

#include <thread>

#include "NetworkFixture.h"
#include "Networking/klServer.h"

namespace {

using Servers = NetworkTest;

// Builds the 16-byte login answer: two fixed words, then a third word that defaults to 16, the
// answer's own length, then four zero bytes. Other third values make it wrong.
Bytes LoginAnswer(uint32_t third = 16) {
    Bytes a(16, 0);
    Net_WriteU32(a.data(), NET_LOGIN_WORD_A);
    Net_WriteU32(a.data() + 4, NET_LOGIN_WORD_B);
    Net_WriteU32(a.data() + 8, third);
    return a;
}

// Runs the same exchange first with a synchronous handshake and then with a step-driven one. Each
// pass makes and destroys its own server and client.
TEST_F(Servers, TwoEndsOfThisRunnerLogInAndExchangePackets) {
    for (bool nonBlocking : {false, true}) {
        SCOPED_TRACE(nonBlocking ? "step-driven" : "synchronous");
        NetEvents().clear();
        const int32_t server = int32_t(Call("network_create_server", {R(SOCKET_TCP), R(0), R(8)}));
        const int port = ServerPort(server);
        const int32_t client = int32_t(Call("network_create_socket", {R(SOCKET_TCP)}));
        ASSERT_GE(server, 0);
        // Key 1 is set on every pass, before the connect it controls.
        Call("network_set_config", {R(1), R(nonBlocking)});
        LogLines log;
        // The synchronous handshake polls the servers while it waits for them.
        ASSERT_EQ(Call("network_connect", {R(client), S("127.0.0.1"), R(port)}), 0);
        if (nonBlocking) {
            ASSERT_TRUE(StepUntil([] { return !OfType(NETWORK_EVENT_CONNECT_RESULT).empty(); }));
            EXPECT_NE(log.All().find("Handshake completed."), std::string::npos) << log.All();
        } else {
            EXPECT_NE(log.All().find("synchronous handshake step 2 completed."), std::string::npos) << log.All();
        }
        const auto connects = OfType(NETWORK_EVENT_CONNECT);
        ASSERT_EQ(connects.size(), 1u);
        const SNetEvent& c = connects[0];
        EXPECT_EQ(c.Get("id"), server);
        // The server's end is a new slot in the same table, so its id differs from the client's.
        const int32_t accepted = int32_t(c.Get("socket"));
        EXPECT_NE(accepted, client);
        EXPECT_EQ(c.Get("port"), port);
        EXPECT_GT(c.Get("other_port"), 0);
        EXPECT_EQ(c.text.at("ip"), "127.0.0.1");
        // A step-driven connect reports its outcome with exactly one connect-result event. A
        // synchronous one posts none.
        const auto results = OfType(NETWORK_EVENT_CONNECT_RESULT);
        if (nonBlocking) {
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0].Get("succeeded"), 1);
            EXPECT_EQ(results[0].Get("socket"), client);
            EXPECT_EQ(results[0].Get("id"), client);
            EXPECT_EQ(results[0].Get("port"), port);
        } else {
            EXPECT_TRUE(results.empty());
        }

        NetEvents().clear();
        const int32_t buffer = BufferOf(B("ping from client"));
        // 16 payload bytes report 28 sent, since each packet gains a 12-byte header. Likewise, 4
        // bytes report 16 below.
        EXPECT_EQ(Call("network_send_packet", {R(client), R(buffer), R(16)}), 28);
        ASSERT_TRUE(StepUntilEvents(1));
        EXPECT_EQ(NetEvents()[0].Get("id"), accepted);
        EXPECT_EQ(NetEvents()[0].data, B("ping from client"));
        EXPECT_EQ(Call("network_send_packet", {R(accepted), R(buffer), R(4)}), 16);
        ASSERT_TRUE(StepUntilEvents(2));
        EXPECT_EQ(NetEvents()[1].Get("id"), client);
        EXPECT_EQ(NetEvents()[1].data, B("ping"));

        // Closing the client ends the accepted one with a disconnect event.
        Call("network_destroy", {R(client)});
        // Closing the client makes the accepted socket post a disconnect naming it and the server,
        // then frees its slot.
        ASSERT_TRUE(StepUntil([] { return !OfType(NETWORK_EVENT_DISCONNECT).empty(); }));
        const SNetEvent d = OfType(NETWORK_EVENT_DISCONNECT)[0];
        EXPECT_EQ(d.Get("socket"), accepted);
        EXPECT_EQ(d.Get("id"), server);
        EXPECT_FALSE(Network_Slot(accepted)->used);
        Call("network_destroy", {R(server)});
    }
}

// A plain listener that never answers leaves handshake step 1 waiting until the 60 time-out set by
// key 0.
TEST_F(Servers, AStepDrivenHandshakeWithNoAnswerFailsOnceAtTheTimeOut) {
    const int listener = Keep(Listener());
    Call("network_set_config", {R(1), R(1)});
    Call("network_set_config", {R(0), R(60)});
    const int32_t client = int32_t(Call("network_create_socket", {R(SOCKET_TCP)}));
    LogLines log;
    ASSERT_EQ(Call("network_connect", {R(client), S("127.0.0.1"), R(PortOf(listener))}), 0);
    // Accepting keeps the connection open, so the failure comes from the time-out and not from a
    // refusal.
    Keep(AcceptWithin(listener));
    ASSERT_TRUE(StepUntil([] { return !OfType(NETWORK_EVENT_CONNECT_RESULT).empty(); }));
    // Twenty more steps show the time-out posts only one result, not one per step.
    for (int i = 0; i < 20; ++i) Network_Process();
    const auto results = OfType(NETWORK_EVENT_CONNECT_RESULT);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Get("succeeded"), 0);
    EXPECT_EQ(log.Count("Socket(" + std::to_string(client) + "): Handshake step 1 timed out"), 1) << log.All();
}

// The synchronous connect fails with -1, logs step 1 once, leaves the descriptor at -1 and posts
// no events.
TEST_F(Servers, ASynchronousHandshakeWithAnotherProgramFails) {
    const int listener = Keep(Listener());
    const int32_t client = int32_t(Call("network_create_socket", {R(SOCKET_TCP)}));
    // The peer refuses the way a full server does, before the client asks.
    std::thread peer([&] {
        // The thread accepts, sends the refusal text unasked and closes, before the client can
        // send anything.
        const int fd = AcceptWithin(listener);
        SendAll(fd, B("VN:BYE"));
        close(fd);
    });
    LogLines log;
    EXPECT_EQ(Call("network_connect", {R(client), S("127.0.0.1"), R(PortOf(listener))}), -1);
    peer.join();
    EXPECT_EQ(log.Count("Socket(" + std::to_string(client) + "): synchronous handshake step 1 failed."), 1) << log.All();
    EXPECT_EQ(Network_Slot(client)->socket->descriptor, -1);
    EXPECT_TRUE(NetEvents().empty());
}

TEST_F(Servers, ANonBlockingConnectToAClosedPortReportsOneFailure) {
    Call("network_set_config", {R(1), R(1)});
    const int32_t client = int32_t(Call("network_create_socket", {R(SOCKET_TCP)}));
    const double r = Call("network_connect_raw", {R(client), S("127.0.0.1"), R(ClosedPort())});
    // If the refusal comes straight from connect, there is no step-driven failure left to observe.
    if (r != 0) GTEST_SKIP() << "the refusal came at once";
    ASSERT_TRUE(StepUntil([] { return !OfType(NETWORK_EVENT_CONNECT_RESULT).empty(); }));
    // Extra steps confirm the failure is reported only once.
    for (int i = 0; i < 10; ++i) Network_Process();
    const auto results = OfType(NETWORK_EVENT_CONNECT_RESULT);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Get("succeeded"), 0);
}

// A raw server with a limit of 2 accepts two clients, then answers a third with "VN:BYE" and posts
// nothing for it. Once one of the two leaves, a fourth is accepted.
TEST_F(Servers, TheLimitRefusesWithByeUntilAClientLeaves) {
    const int32_t server = int32_t(Call("network_create_server_raw", {R(SOCKET_TCP), R(0), R(2)}));
    const int port = ServerPort(server);
    ASSERT_GE(server, 0);
    // first is not kept because the test closes it itself to free a place.
    const int first = TcpConnect(port), second = Keep(TcpConnect(port));
    ASSERT_TRUE(StepUntilEvents(2));
    EXPECT_EQ(NetEvents()[0].Get("type"), NETWORK_EVENT_CONNECT) << "a raw server reports the client at accept";
    LogLines log;
    const int third = Keep(TcpConnect(port));
    StepUntil([&] { return log.Count("Client Refused: 127.0.0.1") == 1; });
    EXPECT_EQ(RecvUpTo(third, 16), B("VN:BYE"));
    EXPECT_EQ(NetEvents().size(), 2u) << "a refused client posts nothing";
    close(first);
    ASSERT_TRUE(StepUntilEvents(3));
    EXPECT_EQ(NetEvents()[2].Get("type"), NETWORK_EVENT_DISCONNECT);
    const int fourth = Keep(TcpConnect(port));
    ASSERT_TRUE(StepUntilEvents(4));
    EXPECT_EQ(NetEvents()[3].Get("type"), NETWORK_EVENT_CONNECT);
    (void)second;
    (void)fourth;
}

// The server was made first, then every remaining slot was filled, so an incoming client has no
// slot and is refused.
TEST_F(Servers, AFullSocketTableRefusesTheClient) {
    const int32_t made = int32_t(Call("network_create_server_raw", {R(SOCKET_TCP), R(0), R(10)}));
    ASSERT_GE(made, 0);
    const int port = ServerPort(made);
    while (Call("network_create_socket", {R(SOCKET_TCP)}) >= 0) {
    }
    ResetErrorRoad();
    const int client = Keep(TcpConnect(port));
    LogLines log;
    StepUntil([&] { return log.Count("Client Refused") == 1; });
    EXPECT_EQ(RecvUpTo(client, 16), B("VN:BYE"));
    EXPECT_TRUE(NetEvents().empty());
}

TEST_F(Servers, WrongOrShortLoginAnswersDropTheClientSilently) {
    const std::vector<std::pair<const char*, Bytes>> answers = {
        {"third word not 16", LoginAnswer(17)},
        {"short answer", [] { Bytes a = LoginAnswer(); a.resize(8); return a; }()},
        {"other words", B("GET / HTTP/1.1\r\n\r\n")},
    };
    const int32_t made = int32_t(Call("network_create_server", {R(SOCKET_TCP), R(0), R(8)}));
    ASSERT_GE(made, 0);
    const int port = ServerPort(made);
    for (const auto& [name, answer] : answers) {
        LogLines log;
        const int client = Keep(TcpConnect(port));
        // The server speaks first with the 18-byte connect text, before waiting for the login
        // answer.
        EXPECT_EQ(StepRecv(client, 18), Bytes(NET_CONNECT_TEXT, NET_CONNECT_TEXT + 18)) << name;
        SendAll(client, answer);
        StepUntil([&] { return log.Count("ERROR: login failed") == 1; });
        EXPECT_EQ(log.Count("ERROR: login failed"), 1) << name;
        // A single byte not arriving within 500 shows the server closed the connection after the
        // failed login.
        EXPECT_TRUE(RecvUpTo(client, 1, 500).empty()) << name << ": the client is closed";
    }
    EXPECT_TRUE(NetEvents().empty());
    // The right answer gets the reply and the connect event.
    const int client = Keep(TcpConnect(port));
    StepRecv(client, 18);
    SendAll(client, LoginAnswer());
    ASSERT_TRUE(StepUntilEvents(1));
    EXPECT_EQ(NetEvents()[0].Get("type"), NETWORK_EVENT_CONNECT);
    // The reply is 12 bytes: two fixed words and 12, its own length.
    const Bytes reply = StepRecv(client, 12);
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(Net_ReadU32(reply.data()), NET_LOGIN_WORD_C);
    EXPECT_EQ(Net_ReadU32(reply.data() + 4), NET_LOGIN_WORD_D);
    EXPECT_EQ(Net_ReadU32(reply.data() + 8), 12u);
}

TEST_F(Servers, AFailedUpgradeDropsTheClientAndALeavingOneStillGetsItsDisconnect) {
    const int32_t made = int32_t(Call("network_create_server", {R(SOCKET_WEBSOCKET), R(0), R(8)}));
    ASSERT_GE(made, 0);
    const int port = ServerPort(made);
    LogLines log;
    const int bad = Keep(TcpConnect(port));
    // The upgrade request has no Connection header, so the handshake fails on that line and the
    // client is closed.
    SendAll(bad, B("GET / HTTP/1.1\r\nUpgrade: websocket\r\nSec-WebSocket-Key: x\r\n\r\n"));
    StepUntil([&] { return log.All().find("WS handshake failed") != std::string::npos; });
    EXPECT_NE(log.All().find("WS handshake failed ('Connection' was not sent)."), std::string::npos) << log.All();
    EXPECT_TRUE(RecvUpTo(bad, 1, 500).empty());
    EXPECT_TRUE(NetEvents().empty());
    // A client that leaves while its upgrade is awaited.
    const int leaving = TcpConnect(port);
    // Waits for a second "Client(" line, counting the first client's, so the leaving one is
    // accepted before it closes.
    StepUntil([&] { return log.Count("Client(") >= 2; });
    close(leaving);
    ASSERT_TRUE(StepUntilEvents(1));
    EXPECT_EQ(NetEvents()[0].Get("type"), NETWORK_EVENT_DISCONNECT);
}

// Both modes go through the WebSocket upgrade. Only the step-driven one also waits for a
// successful connect-result.
TEST_F(Servers, AWebSocketClientOfThisRunnerLogsInThroughTheUpgrade) {
    for (bool nonBlocking : {false, true}) {
        SCOPED_TRACE(nonBlocking ? "step-driven" : "synchronous");
        NetEvents().clear();
        const int32_t server = int32_t(Call("network_create_server", {R(SOCKET_WEBSOCKET), R(0), R(8)}));
        const int port = ServerPort(server);
        const int32_t client = int32_t(Call("network_create_socket", {R(SOCKET_WEBSOCKET)}));
        Call("network_set_config", {R(1), R(nonBlocking)});
        ASSERT_EQ(Call("network_connect", {R(client), S("127.0.0.1"), R(port)}), 0);
        ASSERT_TRUE(StepUntil([&] {
            return !OfType(NETWORK_EVENT_CONNECT).empty() && (!nonBlocking || !OfType(NETWORK_EVENT_CONNECT_RESULT).empty());
        }));
        if (nonBlocking) {
            EXPECT_EQ(OfType(NETWORK_EVENT_CONNECT_RESULT)[0].Get("succeeded"), 1);
        }
        const int32_t accepted = int32_t(OfType(NETWORK_EVENT_CONNECT)[0].Get("socket"));
        NetEvents().clear();
        const int32_t buffer = BufferOf(B("over ws"));
        Call("network_send_packet", {R(client), R(buffer), R(7)});
        ASSERT_TRUE(StepUntilEvents(1));
        EXPECT_EQ(NetEvents()[0].Get("id"), accepted);
        EXPECT_EQ(NetEvents()[0].data, B("over ws"));
        Call("network_send_packet", {R(accepted), R(buffer), R(4)});
        ASSERT_TRUE(StepUntilEvents(2));
        EXPECT_EQ(NetEvents()[1].Get("id"), client);
        EXPECT_EQ(NetEvents()[1].data, B("over"));
        Call("network_destroy", {R(client)});
        Call("network_destroy", {R(server)});
    }
}

// After the server is destroyed, its accepted socket stays in use and is no longer marked as a
// server client. It keeps receiving packets and sending raw bytes.
TEST_F(Servers, DestroyingAServerLeavesItsClientsUsable) {
    const int32_t server = int32_t(Call("network_create_server_raw", {R(SOCKET_TCP), R(0), R(4)}));
    const int port = ServerPort(server);
    const int peer = Keep(TcpConnect(port));
    ASSERT_TRUE(StepUntilEvents(1));
    const int32_t accepted = int32_t(NetEvents()[0].Get("socket"));
    Call("network_destroy", {R(server)});
    EXPECT_FALSE(Network_Slot(server)->used);
    ASSERT_TRUE(Network_Slot(accepted)->used);
    EXPECT_FALSE(Network_Slot(accepted)->serverClient);
    NetEvents().clear();
    SendAll(peer, Packet(B("still here")));
    ASSERT_TRUE(StepUntilEvents(1));
    EXPECT_EQ(NetEvents()[0].Get("id"), accepted);
    EXPECT_EQ(NetEvents()[0].data, B("still here"));
    const int32_t buffer = BufferOf(B("back"));
    // A raw send writes the 4 bytes without a packet header, so the peer reads exactly "back".
    EXPECT_EQ(Call("network_send_raw", {R(accepted), R(buffer), R(4)}), 4);
    EXPECT_EQ(RecvUpTo(peer, 4), B("back"));
}

TEST_F(Servers, APeerThatStopsReadingCannotHoldASendOfTheServer) {
    const int32_t server = int32_t(Call("network_create_server_raw", {R(SOCKET_TCP), R(0), R(4)}));
    const int peer = Keep(TcpConnect(ServerPort(server)));
    ASSERT_TRUE(StepUntilEvents(1));
    const int32_t accepted = int32_t(NetEvents()[0].Get("socket"));
    // The accepted descriptor is non-blocking, so a send to a peer that stops reading can stop at
    // the time-out instead of hanging.
    ASSERT_NE(fcntl(Network_Slot(accepted)->socket->descriptor, F_GETFL) & O_NONBLOCK, 0)
        << "the accepted descriptor must not block";
    // Far more than the peer's and our queues hold: the send gives up after
    // the write time-out with what went out.
    Call("network_set_timeout", {R(accepted), R(120), R(50)});
    // 32 << 20 is 33554432 bytes, far more than both socket queues hold.
    const Bytes big(32 << 20, 0x5A);
    const int32_t buffer = BufferOf(big);
    const int64_t start = Timing_Time();
    const double sent = Call("network_send_raw", {R(accepted), R(buffer), R(double(big.size()))});
    // The send has to return within 5000000 of Timing_Time, having sent some but not all bytes.
    EXPECT_LT(Timing_Time() - start, 5000000);
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, double(big.size()));
    (void)peer;
}

// A handler that destroys the socket whose data it handles, and the server.
void DestroyEverything(CInstance* self, CInstance* other) {
    // Records the event first so the test can count it, then destroys every id in the table,
    // including free ones, from inside the handler.
    RecordNetEvent(self, other);
    for (int32_t i = 0; i < NETWORK_SLOTS; ++i) CallBuiltinNamed("network_destroy", {SValue::Real(i)});
}

TEST_F(Servers, AHandlerMayDestroyTheSocketAndServerItIsHandling) {
    // Routine 1 is replaced, so the first event handled runs DestroyEverything.
    EventRecorder_SetRoutine(1, DestroyEverything);
    const int32_t made = int32_t(Call("network_create_server", {R(SOCKET_TCP), R(0), R(4)}));
    ASSERT_GE(made, 0);
    const int port = ServerPort(made);
    const int client = Keep(TcpConnect(port));
    StepRecv(client, 18);
    // The login answer and two packets in one read: the first event destroys all.
    SendAll(client, Cat({LoginAnswer(), Packet(B("a")), Packet(B("b"))}));
    ASSERT_TRUE(StepUntilEvents(1));
    for (int i = 0; i < 5; ++i) Network_Process();
    // Only the first packet posts an event. The second is never handled after its socket is gone.
    EXPECT_EQ(NetEvents().size(), 1u);
    for (int32_t i = 0; i < NETWORK_SLOTS; ++i) EXPECT_FALSE(Network_Slot(i)->used);
}

}  // namespace
