// Sockets and framing over loopback: the packet-header layer across partial
// reads, raw data, WebSocket frames (fragments, ping, close, sizes, masking)
// and the delivery of each message as a data event.
#include <random>
#include <thread>

#include "NetworkFixture.h"
#include "Networking/klServer.h"

namespace {

// The fixture links a runner socket, id, to a descriptor the test holds, peer. Tests write on peer
// and read the events the runner raises.
class Framing : public NetworkTest {
protected:
    // A runner TCP socket connected to a peer of the test's own.
    void LinkTcp() {
        const int listener = Keep(Listener());
        id = int32_t(Call("network_create_socket", {R(SOCKET_TCP)}));
        ASSERT_GE(id, 0);
        ASSERT_EQ(Call("network_connect_raw", {R(id), S("127.0.0.1"), R(PortOf(listener))}), 0);
        // The test accepts the runner's connection itself, and that accepted descriptor becomes
        // the peer.
        peer = Keep(AcceptWithin(listener));
        ASSERT_GE(peer, 0);
    }
    // Writes each chunk as its own read and lets the socket read it.
    void Feed(const std::vector<Bytes>& chunks) {
        for (const Bytes& chunk : chunks) {
            SendAll(peer, chunk);
            // Stepping until the runner has drained the chunk, then processing once more, makes
            // the chunk fully handled before the next chunk is written.
            StepUntil([&] { return Network_Slot(id)->socket->BytesAvailable() == 0; });
            Network_Process();
        }
    }
    std::vector<Bytes> Delivered() const {
        std::vector<Bytes> out;
        // Only data events count, in arrival order, so connect and disconnect events do not
        // disturb the comparison.
        for (const SNetEvent& e : OfType(NETWORK_EVENT_DATA)) out.push_back(e.data);
        return out;
    }
    int32_t id = -1;
    int peer = -1;
};

TEST_F(Framing, PacketsAndRawDataReachScriptsWholeAndInOrder) {
    const Bytes hello = B("hello, packet"), two = B("second");
    // "hello, packet" is 13 bytes, so its packet is 12 + 13 = 25 bytes long.
    const Bytes both = Cat({Packet(hello), Packet(two)});
    const Bytes twenty = B("twenty bytes of text");
    // A packet whose length word wraps 12 + length, and a debugger header whose
    // length is below its own header: both are raw data, and the layer goes on.
    Bytes wrapping = Packet(B("xy"));
    // This overwrites the length word 8 bytes into the header. 12 + 0xFFFFFFF8 is 4 modulo 2^32,
    // which is below the header size.
    Net_WriteU32(wrapping.data() + 8, 0xFFFFFFF8u);
    // Sixteen zero bytes with the debugger magic written first, so the layer reads them as a
    // debugger header. The case expects all 16 bytes back unchanged.
    Bytes shortRequest(16, 0);
    Net_WriteU32(shortRequest.data(), NET_DEBUG_MAGIC);
    Net_WriteU32(shortRequest.data() + 4, 44);
    Net_WriteU32(shortRequest.data() + 8, 4);
    struct Case {
        const char* name;
        std::vector<Bytes> chunks;
        std::vector<Bytes> expected;
    };
    // The three split chunks end at 14, 20 and 25 and hold exactly the first packet, so only hello
    // is delivered. Bytes without a packet header are delivered as they came.
    const std::vector<Case> cases = {
        {"split over three reads", {Bytes(both.begin(), both.begin() + 14), Bytes(both.begin() + 14, both.begin() + 20),
                                    Bytes(both.begin() + 20, both.begin() + 25)}, {hello}},
        {"two packets in one read", {both}, {hello, two}},
        {"split inside the header", {Bytes(both.begin(), both.begin() + 5), Bytes(both.begin() + 5, both.end())}, {hello, two}},
        {"raw 5 bytes", {B("abcde")}, {B("abcde")}},
        {"raw 20 bytes", {twenty}, {twenty}},
        {"length near 2^32", {wrapping, Packet(two)}, {B("xy"), two}},
        {"debugger length below header", {shortRequest, Packet(two)}, {shortRequest, two}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh connection, so a half-read packet from one case cannot bleed into
        // the next.
        LinkTcp();
        NetEvents().clear();
        Feed(c.chunks);
        EXPECT_EQ(Delivered(), c.expected) << c.name;
        for (const SNetEvent& e : OfType(NETWORK_EVENT_DATA)) {
            EXPECT_EQ(e.Get("id"), id) << c.name;
            EXPECT_EQ(e.text.at("ip"), "127.0.0.1") << c.name;
            // The event's buffer is gone once the event has been handled, so scripts must copy its
            // contents during the event.
            EXPECT_EQ(Buffer_Get(int(e.Get("buffer"))), nullptr) << "the buffer lives only during the event";
        }
        // The socket is destroyed so the next LinkTcp can reuse the fixture's fields.
        Call("network_destroy", {R(id)});
    }
}

TEST_F(Framing, TwoPacketsInOneReadShareTheKeptMapButNotTheirBuffers) {
    LinkTcp();
    Feed({Cat({Packet(B("one")), Packet(B("two"))})});
    const auto events = OfType(NETWORK_EVENT_DATA);
    ASSERT_EQ(events.size(), 2u);
    // Both events carry the same map, which is the network's kept map, not one map per packet.
    EXPECT_EQ(events[0].map, events[1].map);
    EXPECT_EQ(events[0].map, Network_EventMap());
    EXPECT_EQ(events[0].Get("size"), 3);
    EXPECT_EQ(Run_AsyncLoad, -1);
    // The map stays for the game and starts again after it.
    Network_DestroyAll();
    // Destroying every socket drops the kept map back to -1, so the next game starts a new one.
    EXPECT_EQ(Network_EventMap(), -1);
}

TEST_F(Framing, PacketsWrittenByTheRunnerCarryTheHeader) {
    LinkTcp();
    const int32_t buffer = BufferOf(B("payload!"));
    // The packet send returns 12 header bytes + 8 payload bytes = 20.
    EXPECT_EQ(Call("network_send_packet", {R(id), R(buffer), R(8)}), 20);
    EXPECT_EQ(RecvUpTo(peer, 20), Packet(B("payload!")));
    // The raw send clamps the requested 100 bytes down to the buffer's 8.
    EXPECT_EQ(Call("network_send_raw", {R(id), R(buffer), R(100)}), 8) << "the size is at most the buffer's";
    EXPECT_EQ(RecvUpTo(peer, 8), B("payload!"));
}

TEST_F(Framing, NetworkDebugDumpsWhatIsReadAndWritten) {
    LinkTcp();
    Network_DebugFlag = true;
    LogLines log;
    Feed({B("ABC")});
    EXPECT_EQ(log.Count("RCV : "), 1);
    // Each dump line holds an offset, the bytes in hex, a tab, and then the bytes as characters.
    EXPECT_NE(log.All().find("00000000 ::  41 42 43\t A B C"), std::string::npos) << log.All();
    const int32_t buffer = BufferOf(B("\x01z"));
    Call("network_send_raw", {R(id), R(buffer), R(2)});
    EXPECT_EQ(log.Count("WRI : "), 0) << "raw writes outside a frame are not dumped";
    Call("network_send_packet", {R(id), R(buffer), R(2)});
    EXPECT_EQ(log.Count("WRI : "), 1);
    // The unprintable byte 0x01 is shown as '.' in the character column.
    EXPECT_NE(log.All().find(" 01 7a\t . z"), std::string::npos);
}

// ---- WebSocket ------------------------------------------------------------------------

Bytes ClientFrame(uint8_t first, const Bytes& payload, uint32_t key = 0x11223344) {
    // Fourteen bytes fit the longest masked header: 2 + 8 length bytes + 4 key bytes. The buffer
    // is cut to the size the header writer returns. The first byte is then replaced with the
    // caller's FIN and opcode byte, and the payload is masked with the key's bytes low first. With
    // key 0x11223344, byte 0 is XORed with 0x44 and byte 1 with 0x33.
    Bytes f(14);
    const int h = WebSocket_WriteHeader(f.data(), payload.size(), true, key);
    f.resize(size_t(h));
    f[0] = first;
    for (size_t i = 0; i < payload.size(); ++i) f.push_back(payload[i] ^ uint8_t(key >> (8 * (i & 3))));
    return f;
}

class WebSocketServer : public Framing {
protected:
    // A raw WebSocket server and an upgraded client of the test's own.
    void Upgrade() {
        // The server listens on a port the system picks, and its port is read back with
        // ServerPort.
        server = int32_t(Call("network_create_server_raw", {R(SOCKET_WEBSOCKET), R(0), R(4)}));
        ASSERT_GE(server, 0);
        const int port = ServerPort(server);
        peer = Keep(TcpConnect(port));
        ASSERT_GE(peer, 0);
        SendAll(peer, B("GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n"));
        ASSERT_TRUE(StepUntilEvents(1));
        ASSERT_EQ(NetEvents()[0].Get("type"), NETWORK_EVENT_CONNECT);
        // The first event must be the connect, and its socket field names the accepted socket the
        // tests then feed.
        id = int32_t(NetEvents()[0].Get("socket"));
        const std::string response(reinterpret_cast<const char*>(RecvUpTo(peer, 129).data()), 129);
        // The reply must carry the accept value derived from the key sent above, ending the
        // response headers.
        EXPECT_NE(response.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n"), std::string::npos) << response;
        // The connect event is cleared so each test sees only the events from its own frames.
        NetEvents().clear();
    }
    void FeedServer(const Bytes& bytes) {
        SendAll(peer, bytes);
        StepUntil([&] {
            SSocketSlot* slot = Network_Slot(id);
            // The wait also ends when the slot has lost its socket, as happens after an oversized
            // frame.
            return !slot->socket || slot->socket->BytesAvailable() == 0;
        });
        Network_Process();
    }
    int32_t server = -1;
};

TEST_F(WebSocketServer, FragmentsJoinAndPingsAreAnsweredWithoutLosingWhatFollows) {
    Upgrade();
    // 0x02 opens a binary message without FIN, 0x00 continues it, and 0x80 ends it, so the three
    // pieces arrive as one message.
    FeedServer(Cat({ClientFrame(0x02, B("frag-")), ClientFrame(0x00, B("ments ")), ClientFrame(0x80, B("joined"))}));
    EXPECT_EQ(Delivered(), std::vector<Bytes>{B("frag-ments joined")});
    NetEvents().clear();
    // The ping must not swallow the frame after it. That frame carries a packet, whose header is
    // still stripped inside WebSocket.
    FeedServer(Cat({ClientFrame(0x89, B("are you there")), ClientFrame(0x82, Packet(B("after ping")))}));
    EXPECT_EQ(Delivered(), std::vector<Bytes>{B("after ping")});
    const Bytes pong = RecvUpTo(peer, 15);
    ASSERT_EQ(pong.size(), 15u);
    EXPECT_EQ(pong[0], 0x8A);
    // The pong is 2 header bytes + 13 payload bytes = 15, with no mask bit and no key.
    EXPECT_EQ(pong[1], 13) << "the server end does not mask";
    EXPECT_EQ(Bytes(pong.begin() + 2, pong.end()), B("are you there"));
}

TEST_F(WebSocketServer, CloseAndUnknownOpcodesDropTheRestOfTheirRead) {
    Upgrade();
    LogLines log;
    // 0x03E8 is close code 1000. The binary frame in the same read is dropped.
    FeedServer(Cat({ClientFrame(0x88, Bytes{0x03, 0xE8}), ClientFrame(0x82, B("lost"))}));
    EXPECT_EQ(log.Count("Socket(" + std::to_string(id) + "): Connection closed, error code 1000."), 1) << log.All();
    FeedServer(Cat({ClientFrame(0x83, B("odd")), ClientFrame(0x82, B("lost too"))}));
    EXPECT_EQ(log.Count("Socket(" + std::to_string(id) + "): Unknown WebSocket opcode 3 (header is 0x83"), 1) << log.All();
    EXPECT_TRUE(Delivered().empty());
    // Neither the close nor the unknown opcode ends the connection, so a later read is delivered
    // normally.
    FeedServer(ClientFrame(0x82, B("still open")));
    EXPECT_EQ(Delivered(), std::vector<Bytes>{B("still open")});
}

TEST_F(WebSocketServer, AFrameAboveTheMaximumClosesTheConnection) {
    Upgrade();
    // 0xFF sets the mask bit and length code 127. The eight length bytes give 0x7FFFFFFF, and 1,
    // 2, 3, 4 is the key.
    Bytes huge = {0x82, 0xFF, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
    SendAll(peer, huge);
    ASSERT_TRUE(StepUntilEvents(1));
    EXPECT_EQ(NetEvents()[0].Get("type"), NETWORK_EVENT_DISCONNECT);
    EXPECT_EQ(NetEvents()[0].Get("socket"), id);
    // The oversized frame frees the slot, not just the socket.
    EXPECT_FALSE(Network_Slot(id)->used);
}

TEST(WebSocketUpgrade, RequestsAreCheckedLineByLine) {
    struct Case {
        const char* request;
        const char* reason;  // null: accepted
        const char* key;
    };
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: keep-alive, Upgrade\r\nSec-WebSocket-Key: k1\r\n\r\n", nullptr, "k1"},
        {"GET / HTTP/1.1\nUpgrade: websocket\nConnection: Upgrade\nSec-WebSocket-Key: k2\n", nullptr, "k2"},
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nSec-WebSocket-Key: k\r\n\r\n", "'Connection' was not sent", ""},
        {"GET / HTTP/1.1\r\nConnection: Upgrade\r\nSec-WebSocket-Key: k\r\n\r\n", "'Upgrade' was not sent", ""},
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n", "'Sec-WebSocket-Key' was not sent", ""},
        {"GET / HTTP/1.1\r\nUpgrade: h2c\r\nConnection: Upgrade\r\nSec-WebSocket-Key: k\r\n", "'Upgrade' is not 'websocket'", ""},
        {"GET / HTTP/1.1\r\nConnection: close\r\n", "'Connection' does not contain 'Upgrade'", ""},
        {"POST / HTTP/1.1\r\n", "first packet isn't a HTTP request", ""},
        {"GE", "first packet isn't a HTTP request", ""},
        // A name with nothing after its colon has an empty value, read from
        // inside the line.
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key:", nullptr, ""},
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection:\r\nSec-WebSocket-Key: k\r\n",
         "'Connection' does not contain 'Upgrade'", ""},
    };
    for (const Case& c : cases) {
        std::string key;
        const char* reason = "";
        // The function fills the key on success or the reason on failure. The loop checks
        // whichever applies.
        const bool ok = WebSocket_ParseUpgradeRequest(reinterpret_cast<const uint8_t*>(c.request), int(strlen(c.request)),
                                                      &key, &reason);
        EXPECT_EQ(ok, c.reason == nullptr) << c.request;
        if (c.reason) EXPECT_STREQ(reason, c.reason) << c.request;
        else EXPECT_EQ(key, c.key) << c.request;
    }
    // The accept value is the one the WebSocketServer fixture expects in its response to this key.
    EXPECT_EQ(WebSocket_AcceptValue("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST_F(Framing, AWebSocketClientUpgradesMasksItsFramesAndUsesTheLongLengthForm) {
    const int listener = Keep(Listener());
    id = int32_t(Call("network_create_socket", {R(SOCKET_WEBSOCKET)}));
    // The test plays the server: it answers the upgrade once it has the request.
    std::thread serverSide;
    Bytes request;
    int accepted = -1;
    // The connect blocks until the upgrade response arrives, so the server side must run on its
    // own thread.
    serverSide = std::thread([&] {
        accepted = AcceptWithin(listener);
        Bytes got;
        // Reading one byte at a time stops exactly at the blank line, so no later bytes are taken
        // from the socket.
        while (got.size() < 4 || std::string(got.end() - 4, got.end()) != "\r\n\r\n") {
            Bytes more = RecvUpTo(accepted, 1);
            if (more.empty()) break;
            got.insert(got.end(), more.begin(), more.end());
        }
        request = got;
        SendAll(accepted, B("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n"));
    });
    const double connected = Call("network_connect_raw", {R(id), S("127.0.0.1"), R(PortOf(listener))});
    // The thread is joined before the request or the accepted descriptor is read.
    serverSide.join();
    Keep(accepted);
    ASSERT_EQ(connected, 0);
    const std::string text(request.begin(), request.end());
    // rfind from position 0 checks that the request starts with these lines.
    EXPECT_EQ(text.rfind("GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: ", 0), 0u) << text;
    EXPECT_NE(text.find("==\r\nSec-WebSocket-Version: 13\r\n\r\n"), std::string::npos) << text;

    // 70000 is above 65535, so the 127 length form is used: 2 + 8 + 4 = 14 header bytes.
    Bytes big(70000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
    const int32_t buffer = BufferOf(big);
    // The return includes the header, so it is above the 70000 payload bytes.
    EXPECT_GT(Call("network_send_raw", {R(id), R(buffer), R(70000)}), 70000);
    const Bytes frame = RecvUpTo(accepted, 14 + 70000);
    ASSERT_EQ(frame.size(), 14u + 70000u);
    EXPECT_EQ(frame[0], 0x82);
    EXPECT_EQ(frame[1], 0x80 | 127);
    EXPECT_EQ(Bytes(frame.begin() + 2, frame.begin() + 6), Bytes(4, 0)) << "the upper four length bytes are zero";
    Bytes unmasked(frame.begin() + 14, frame.end());
    // The client's mask key sits at bytes 10 to 13, after the 8-byte length.
    for (size_t i = 0; i < unmasked.size(); ++i) unmasked[i] ^= frame[10 + (i & 3)];
    EXPECT_EQ(unmasked, big);
    // And the server's frames reach the client's scripts.
    Bytes reply = {0x82, 5};
    const Bytes hi = B("hi ws");
    reply.insert(reply.end(), hi.begin(), hi.end());
    // Feed writes on peer, so peer is pointed at the accepted descriptor.
    peer = accepted;
    Feed({reply});
    EXPECT_EQ(Delivered(), std::vector<Bytes>{hi});
}

TEST_F(Framing, RandomSplitsOfAStreamGiveTheSameMessages) {
    // Packets of many sizes cut at random places, on a plain socket and inside
    // WebSocket frames: what reaches scripts never depends on the cuts.
    std::mt19937 random(1234);
    std::vector<Bytes> messages;
    Bytes plain, framed;
    for (int i = 0; i < 40; ++i) {
        // Messages are 1 to 300 bytes long, so both the short and the 126 length forms of
        // WebSocket appear.
        Bytes m(random() % 300 + 1);
        for (uint8_t& b : m) b = uint8_t(random());
        messages.push_back(m);
        const Bytes p = Packet(m);
        plain.insert(plain.end(), p.begin(), p.end());
        const Bytes f = ClientFrame(0x82, p, uint32_t(random()));
        framed.insert(framed.end(), f.begin(), f.end());
    }
    for (int type : {SOCKET_TCP, SOCKET_WEBSOCKET}) {
        // A standalone socket with no descriptor is fed through ProcessStreamBytes, so no network
        // is involved.
        klSocket socket(type);
        socket.id = -1;
        NetEvents().clear();
        const Bytes& all = type == SOCKET_TCP ? plain : framed;
        for (size_t at = 0; at < all.size();) {
            // Each cut is 1 to 97 bytes and never runs past the end of the stream.
            const size_t n = std::min(all.size() - at, size_t(random() % 97 + 1));
            ASSERT_TRUE(socket.ProcessStreamBytes(all.data() + at, int(n), nullptr));
            at += n;
        }
        EXPECT_EQ(Delivered(), messages) << "type " << type;
    }
}

}  // namespace
