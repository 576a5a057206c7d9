// Reliable datagrams on the virtual clock: damaged, repeated and malformed
// datagrams dropped with their lines, acknowledgements, and resends through a
// lossy relay of the test's own that drops and repeats chosen datagrams.
#include "NetworkFixture.h"
#include "Networking/ReliableUDP.h"
#include "Support/Support_Digest.h"

#include <set>

namespace {

// Runs on the virtual clock so resend and acknowledgement delays pass through Timing_Advance
// instead of real waiting.
class Reliable : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        Timing_SetVirtual(true);
    }
    // Makes a bound UDP socket and marks it reliable through config key 2. Every datagram it sends
    // or receives then carries the reliable header.
    int32_t ReliableSocket() {
        const int32_t id = int32_t(Call("network_create_socket_ext", {R(SOCKET_UDP), R(0)}));
        Call("network_set_config", {R(2), R(id)});
        return id;
    }
    static int PortOfSlot(int32_t id) { return PortOf(Network_Slot(id)->socket->descriptor); }
    // Copies the text into a fresh buffer and sends its whole length to the loopback port. It
    // returns whatever network_send_udp gives.
    int32_t Send(int32_t from, int port, const std::string& text) {
        const int32_t buffer = BufferOf(B(text));
        return int32_t(Call("network_send_udp", {R(from), S("127.0.0.1"), R(port), R(buffer), R(double(text.size()))}));
    }
};

// Builds a reliable datagram by hand: a 4-byte checksum, a 4-byte type, a 4-byte sequence, then
// the payload. For "payload" that is 12 + 7 = 19 bytes.
Bytes Datagram(uint32_t type, uint32_t sequence, const Bytes& payload) {
    Bytes d(12 + payload.size());
    Net_WriteU32(d.data() + 4, type);
    Net_WriteU32(d.data() + 8, sequence);
    std::copy(payload.begin(), payload.end(), d.begin() + 12);
    // The checksum is written last because it covers every byte after itself: type, sequence and
    // payload, 15 of the 19 bytes in that example.
    Net_WriteU32(d.data(), CRC32_Calc(d.data() + 4, int(d.size()) - 4));
    return d;
}

// Truncates a copy to n bytes. It is used to make a header that stops partway through.
Bytes Cut(Bytes bytes, size_t n) {
    bytes.resize(n);
    return bytes;
}

// One reliable socket receives each case from a plain UDP peer. A case is either delivered as
// exactly one event or dropped with exactly one log line.
TEST_F(Reliable, DamagedRepeatedAndMalformedDatagramsAreDropped) {
    const int32_t id = ReliableSocket();
    int peerPort = 0;
    const int peer = Keep(Udp(&peerPort));
    const std::string from = "127.0.0.1:" + std::to_string(peerPort);
    Bytes damaged = Datagram(1, 7, B("payload"));
    // Byte 14 is the third payload byte. Flipping one bit keeps the length and header but breaks
    // the checksum.
    damaged[14] ^= 0x20;
    // A type-0 datagram has only the checksum and type, 8 bytes, with no sequence word. It is
    // still checked and delivered, as the "unseq" case expects.
    Bytes unsequenced(8);
    Net_WriteU32(unsequenced.data() + 4, 0);
    unsequenced.insert(unsequenced.end(), {'u', 'n', 's', 'e', 'q'});
    Net_WriteU32(unsequenced.data(), CRC32_Calc(unsequenced.data() + 4, int(unsequenced.size()) - 4));
    struct Case {
        const char* name;
        Bytes datagram;
        Bytes delivered;  // empty: dropped
        std::string line;
    };
    // Cases run in order on one socket, so "the same again" depends on "data" having recorded
    // sequence 7 first. "tiny" is 4 bytes, too short even for a type. The cut header keeps the
    // type but loses half the sequence.
    const std::vector<Case> cases = {
        {"data", Datagram(1, 7, B("payload")), B("payload"), ""},
        {"the same again", Datagram(1, 7, B("payload")), {}, "Already received packet 7 from " + from},
        {"one byte changed", damaged, {}, "RELY: crc on incoming packet from " + from + " does not match, discarding!"},
        {"unsequenced", unsequenced, B("unseq"), ""},
        {"unknown type", Datagram(5, 8, B("x")), {}, "RELY: malformed packet from " + from + " (unknown type).  discarding!"},
        {"shorter than a header", B("tiny"), {}, "RELY: malformed packet from " + from + " (unknown type).  discarding!"},
        {"data header cut short", Cut(Datagram(1, 9, {}), 10), {},
         "RELY: "},
    };
    for (const Case& c : cases) {
        NetEvents().clear();
        LogLines log;
        // Steps until the socket holds no unread bytes, then processes once more so anything
        // received is posted before the checks.
        SendDatagram(peer, PortOfSlot(id), c.datagram);
        StepUntil([&] { return Network_Slot(id)->socket->BytesAvailable() == 0; });
        Network_Process();
        if (c.delivered.empty()) {
            EXPECT_TRUE(NetEvents().empty()) << c.name;
            // Requiring a count of 1 also catches a line logged twice for the same datagram.
            EXPECT_EQ(log.Count(c.line), 1) << c.name << ": " << log.All();
        } else {
            ASSERT_EQ(NetEvents().size(), 1u) << c.name;
            EXPECT_EQ(NetEvents()[0].data, c.delivered) << c.name;
        }
    }
    // A reliable send of zero bytes returns -4 rather than sending an empty datagram.
    EXPECT_EQ(Send(id, peerPort, ""), -4) << "a zero-length reliable send";
}

// A relay between two reliable sockets that drops or repeats datagrams by
// their order of arrival from each side.
class Relay {
public:
    // The relay owns its own UDP socket on a system-chosen port. Both peers send to that port, and
    // it forwards by source port.
    Relay(int aPort, int bPort) : m_aPort(aPort), m_bPort(bPort) { m_fd = Udp(&m_port); }
    ~Relay() { close(m_fd); }
    int Port() const { return m_port; }
    // Forwards everything waiting; answers how many datagrams came in.
    int Pump() {
        int n = 0;
        for (;;) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            uint8_t chunk[2048];
            const ssize_t r = recvfrom(m_fd, chunk, sizeof chunk, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
            if (r < 0) return n;
            ++n;
            // A datagram whose source port is not a's is treated as coming from b.
            const bool fromA = ntohs(from.sin_port) == m_aPort;
            // Arrival indices start at 0 and are counted separately for each side. dropFromA and
            // repeatFromA refer to these indices.
            const int index = fromA ? m_fromA++ : m_fromB++;
            const Bytes d(chunk, chunk + r);
            // seen keeps every datagram that came in, including dropped ones, so tests can inspect
            // acknowledgements.
            seen.push_back(d);
            if (fromA && dropFromA.count(index)) continue;
            SendDatagram(m_fd, fromA ? m_bPort : m_aPort, d);
            // A repeat is a second identical copy sent straight after the first, so b gets the
            // same sequence twice.
            if (fromA && repeatFromA.count(index)) SendDatagram(m_fd, m_bPort, d);
        }
    }
    std::set<int> dropFromA, repeatFromA;
    std::vector<Bytes> seen;

private:
    int m_fd = -1, m_port = 0, m_aPort, m_bPort, m_fromA = 0, m_fromB = 0;
};

TEST_F(Reliable, ALostDatagramIsSentAgainAndARepeatedOneDeliveredOnce) {
    const int32_t a = ReliableSocket(), b = ReliableSocket();
    Relay relay(PortOfSlot(a), PortOfSlot(b));
    // a's three sends arrive as indices 0, 1 and 2. "two" is dropped, and "three" reaches b twice.
    relay.dropFromA = {1};
    relay.repeatFromA = {2};
    // Processing sends what is queued, the relay forwards it, a 1 ms poll lets loopback deliver,
    // and the second process reads the result.
    auto step = [&] {
        Network_Process();
        relay.Pump();
        poll(nullptr, 0, 1);
        Network_Process();
    };
    EXPECT_EQ(Send(a, relay.Port(), "one"), 3);
    EXPECT_EQ(Send(a, relay.Port(), "two"), 3);
    EXPECT_EQ(Send(a, relay.Port(), "three"), 5);
    step();
    std::vector<Bytes> got;
    for (const SNetEvent& e : NetEvents()) got.push_back(e.data);
    EXPECT_EQ(got, (std::vector<Bytes>{B("one"), B("three")})) << "the repeat is dropped, the lost one missing";

    // Within a second nothing is acknowledged; after it b acknowledges 1 and 3.
    step();
    // All three of a's data datagrams are still unacknowledged, including the two that arrived.
    EXPECT_EQ(ReliableUDP_PendingCount(), 3);
    // 1100000 is just over the one second the existing comments place before acknowledgements go
    // out.
    Timing_Advance(1100000);
    step();
    step();
    // a's data 1 and 3 are acknowledged; b's acknowledgement waits for its own.
    EXPECT_EQ(ReliableUDP_PendingCount(), 2);

    // At 3 s the lost one goes again, and only it is still due.
    Timing_Advance(2000000);
    // Clears the events so only what the resend delivers is compared.
    NetEvents().clear();
    for (int i = 0; i < 3; ++i) step();
    got.clear();
    for (const SNetEvent& e : NetEvents()) got.push_back(e.data);
    // Only "two" arrives, since b already holds "one" and "three" and drops any repeat of them.
    EXPECT_EQ(got, std::vector<Bytes>{B("two")});
}

// Three datagrams fall due at once, but each Network_Process resends only one, oldest first.
TEST_F(Reliable, EachStepSendsAtMostOneDueDatagramAgain) {
    const int32_t a = ReliableSocket();
    int sinkPort = 0;
    const int sink = Keep(Udp(&sinkPort));
    for (const char* text : {"x", "y", "z"}) Send(a, sinkPort, text);
    // Drains the original three sends, so anything read later is a resend.
    while (!RecvDatagram(sink, 10).empty()) {
    }
    // Advancing exactly 3000000 leaves them not due, so the resend test is strictly later than 3 s
    // after sending.
    Timing_Advance(3000000);
    Network_Process();
    EXPECT_TRUE(RecvDatagram(sink, 10).empty()) << "exactly 3 s is not yet due";
    // One more unit makes all three due at once.
    Timing_Advance(1);
    std::vector<Bytes> resent;
    for (int i = 0; i < 4; ++i) {
        Network_Process();
        int n = 0;
        // Waits 20 for the first datagram, then 5 for any further one in the same step.
        for (Bytes d = RecvDatagram(sink, 20); !d.empty(); d = RecvDatagram(sink, 5)) {
            // Drops the 12-byte header to compare only payloads.
            resent.push_back(Bytes(d.begin() + 12, d.end()));
            ++n;
        }
        // Steps 0 to 2 each resend one datagram, and step 3 finds nothing due.
        EXPECT_EQ(n, i < 3 ? 1 : 0) << "step " << i;
    }
    EXPECT_EQ(resent, (std::vector<Bytes>{B("x"), B("y"), B("z")}));
}

TEST_F(Reliable, PeersAcknowledgeEachOthersAcknowledgementsAboutOnceASecond) {
    const int32_t a = ReliableSocket(), b = ReliableSocket();
    Relay relay(PortOfSlot(a), PortOfSlot(b));
    Send(a, relay.Port(), "hello");
    for (int second = 0; second < 6; ++second) {
        // Each pass advances just over one second.
        Timing_Advance(1000001);
        Network_Process();
        relay.Pump();
        poll(nullptr, 0, 1);
        Network_Process();
        relay.Pump();
    }
    int acks = 0;
    // Counts datagrams at least a header long whose byte 4 is 2, taking them as acknowledgements.
    // Over six seconds the count must stay between 4 and 14.
    for (const Bytes& d : relay.seen) acks += d.size() >= 12 && d[4] == 2 ? 1 : 0;
    EXPECT_GE(acks, 4) << "the two ends keep acknowledging";
    EXPECT_LE(acks, 14);
}

}  // namespace
