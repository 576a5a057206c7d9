// Addresses, connections and datagram sending: the family from the resolver
// file, "localhost", numeric-only lookups on IPv6, blocking connects that fail
// or time out, datagrams with and without header, broadcasts kept on the
// loopback network, and the same exchange over ::1 where the machine has it.
#include <net/if.h>

#include "NetworkFixture.h"

namespace {

using Addresses = NetworkTest;

// Each case switches the family before resolving. On IPv6, an IPv4 address or "localhost" comes
// back in its ::ffff: mapped form, while "::1" stays as written.
TEST_F(Addresses, HostTextsResolveInTheNetworksFamily) {
    struct Case {
        bool ipv6;
        const char* host;
        const char* text;
    };
    const Case cases[] = {
        {false, "localhost", "127.0.0.1"},
        {false, "10.1.2.3", "10.1.2.3"},
        {true, "localhost", "::ffff:127.0.0.1"},
        {true, "192.168.7.9", "::ffff:192.168.7.9"},
        {true, "::1", "::1"},
        // IPv6 networks look up numbers only: a name gives nothing, unasked.
        {true, "name.invalid", ""},
    };
    for (const Case& c : cases) {
        UseFamily(c.ipv6);
        const SValue r = CallBuiltinNamed("network_resolve", {S(c.host)});
        // The streamed host and family name the failing case, because the same host appears under
        // both families.
        EXPECT_EQ(TextOf(r), c.text) << c.host << (c.ipv6 ? " on IPv6" : " on IPv4");
    }
    // The log opened after the loop counts only what the switches and checks below write: one IPv6
    // line and two IPv4 lines in all.
    LogLines log;
    UseFamily(true);
    EXPECT_TRUE(Net_IsIPv6());
    UseFamily(false);
    EXPECT_FALSE(Net_IsIPv6());
    // A resolver file that cannot be read leaves the network on IPv4, and that is logged as a
    // second IPv4 line.
    Net_Config().resolverFile = "/nonexistent/resolv.conf";
    EXPECT_FALSE(Net_IsIPv6());
    EXPECT_EQ(log.Count("Network is IPv6"), 1);
    EXPECT_EQ(log.Count("Network is IPv4"), 2);
}

// A closed port refuses at once, so the connect returns -1 and logs one error line. The slot keeps
// its socket, but its descriptor is reset to -1.
TEST_F(Addresses, BlockingConnectsFailOrTimeOutAndLeaveNoDescriptor) {
    LogLines log;
    const int32_t id = int32_t(Call("network_create_socket", {R(SOCKET_TCP)}));
    EXPECT_EQ(Call("network_connect_raw", {R(id), S("127.0.0.1"), R(ClosedPort())}), -1) << "refused is a failure";
    EXPECT_EQ(log.Count("socket error connecting"), 1) << log.All();
    EXPECT_EQ(Network_Slot(id)->socket->descriptor, -1);

    // A listener whose queue is full leaves the next connect unanswered.
    const int listener = Keep(Listener(0));
    // The test's own connection takes the listener's queue, so the runner's connect that follows
    // gets no answer.
    Keep(TcpConnect(PortOf(listener)));
    // The configuration is set before the connect, so the blocking wait below runs under it.
    Call("network_set_config", {R(0), R(150)});
    const double r = Call("network_connect_raw", {R(id), S("127.0.0.1"), R(PortOf(listener))});
    // Some kernels accept past a full queue, so a successful connect skips the test rather than
    // failing it.
    if (r == 0) GTEST_SKIP() << "this kernel answered the connect anyway";
    // A timeout returns 251, not the -1 of a refusal, so scripts can tell the two failures apart.
    EXPECT_EQ(r, 251);
    EXPECT_EQ(log.Count("Socket timeout connecting"), 1);
    // Both failure paths leave the slot without a descriptor.
    EXPECT_EQ(Network_Slot(id)->socket->descriptor, -1);
}

TEST_F(Addresses, DatagramsGoOutWithOrWithoutTheHeaderAndComeInFromTheirSender) {
    int peerPort = 0;
    const int peer = Keep(Udp(&peerPort));
    const int32_t id = int32_t(Call("network_create_socket_ext", {R(SOCKET_UDP), R(0)}));
    ASSERT_GE(id, 0);
    const int32_t buffer = BufferOf(B("datagram"));
    // The return counts the 12-byte header as well: 12 + 8 payload bytes give 20. The peer reads
    // the whole packet.
    EXPECT_EQ(Call("network_send_udp", {R(id), S("127.0.0.1"), R(peerPort), R(buffer), R(8)}), 20);
    EXPECT_EQ(RecvDatagram(peer), Packet(B("datagram")));
    // The raw send adds no header, and sends only the 4 bytes asked for out of the 8-byte buffer.
    // "localhost" resolves here like a number.
    EXPECT_EQ(Call("network_send_udp_raw", {R(id), S("localhost"), R(peerPort), R(buffer), R(4)}), 4);
    EXPECT_EQ(RecvDatagram(peer), B("data"));

    // The runner's bound port is read from its descriptor so the peer can send back to it.
    const int runnerPort = PortOf(Network_Slot(id)->socket->descriptor);
    // One datagram carries a header and one does not. Both reach scripts as payload only, in the
    // order they were sent.
    SendDatagram(peer, runnerPort, Packet(B("answer")));
    SendDatagram(peer, runnerPort, B("raw"));
    ASSERT_TRUE(StepUntilEvents(2));
    EXPECT_EQ(NetEvents()[0].data, B("answer"));
    EXPECT_EQ(NetEvents()[1].data, B("raw"));
    EXPECT_EQ(NetEvents()[0].text.at("ip"), "127.0.0.1");
    // On a datagram socket, the event's port is the sender's port, not the runner's own.
    EXPECT_EQ(NetEvents()[0].Get("port"), peerPort) << "after a datagram the port names its sender";
}

TEST_F(Addresses, BroadcastsReachTheLocalNetworkOnOneKeptDescriptor) {
    // A loopback broadcast address keeps the test's traffic on this machine.
    Net_Config().broadcastAddress = "127.255.255.255";
    int port = 0;
    const int listener = Keep(Udp(&port));
    const int32_t id = int32_t(Call("network_create_socket", {R(SOCKET_UDP)}));
    const int32_t buffer = BufferOf(B("to everyone"));
    const double first = Call("network_send_broadcast", {R(id), R(port), R(buffer), R(11)});
    // -2 is a failed send. Here it is taken as the loopback having no broadcast route.
    if (first == -2) GTEST_SKIP() << "no broadcast route on this machine's loopback";
    EXPECT_EQ(first, 11);
    EXPECT_EQ(RecvDatagram(listener), B("to everyone"));
    // The descriptor opened by the first broadcast is noted so the second send can be checked
    // against it.
    const int descriptor = Network_Slot(id)->socket->broadcastDescriptor;
    // Only the first 2 bytes of the 11-byte buffer go out.
    EXPECT_EQ(Call("network_send_broadcast", {R(id), R(port), R(buffer), R(2)}), 2);
    EXPECT_EQ(RecvDatagram(listener), B("to"));
    EXPECT_EQ(Network_Slot(id)->socket->broadcastDescriptor, descriptor);
}

TEST_F(Addresses, AnIPv6BroadcastIsAMulticastOnTheConfiguredInterface) {
    if (!MachineHasIPv6()) GTEST_SKIP() << "no IPv6 on this machine";
    UseFamily(true);
    int port = 0;
    Keep(Udp(&port));
    const int32_t id = int32_t(Call("network_create_socket", {R(SOCKET_UDP)}));
    const int32_t buffer = BufferOf(B("all nodes"));
    LogLines log;
    // The loopback interface of most machines takes no multicast: the send
    // then fails as a send, and nothing goes anywhere else.
    const double first = Call("network_send_broadcast", {R(id), R(port), R(buffer), R(9)});
    // Either a full send or the send failure -2 is accepted. The checks below hold in both cases.
    EXPECT_TRUE(first == 9 || first == -2) << first;
    const int descriptor = Network_Slot(id)->socket->broadcastDescriptor;
    // The broadcast descriptor exists even when the send failed.
    ASSERT_GE(descriptor, 0);
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length);
    // The descriptor belongs to the IPv6 family, not to an IPv4 fallback.
    EXPECT_EQ(local.ss_family, AF_INET6);
    unsigned interfaceIndex = 0;
    socklen_t indexLength = sizeof interfaceIndex;
    getsockopt(descriptor, IPPROTO_IPV6, IPV6_MULTICAST_IF, &interfaceIndex, &indexLength);
    // Outgoing multicast must be bound to the interface the system numbers as "lo".
    EXPECT_EQ(interfaceIndex, if_nametoindex("lo"));
    // The second send must end the same way as the first, with 3 bytes or -2.
    EXPECT_EQ(Call("network_send_broadcast", {R(id), R(port), R(buffer), R(3)}), first == 9 ? 3 : -2);
    EXPECT_EQ(Network_Slot(id)->socket->broadcastDescriptor, descriptor) << "one descriptor for every broadcast";
    EXPECT_EQ(log.Count("Error setting IPV6_MULTICAST_IF"), 0) << log.All();
}

TEST_F(Addresses, AnIPv6NetworkServesItsClientsOverTheLoopback) {
    if (!MachineHasIPv6()) GTEST_SKIP() << "no IPv6 on this machine";
    UseFamily(true);
    const int32_t server = int32_t(Call("network_create_server", {R(SOCKET_TCP), R(0), R(4)}));
    const int port = ServerPort(server);
    ASSERT_GE(server, 0);
    for (const char* host : {"::1", "localhost"}) {
        // Events are cleared for each host, so the counts below cover only this round.
        NetEvents().clear();
        const int32_t client = int32_t(Call("network_create_socket", {R(SOCKET_TCP)}));
        ASSERT_EQ(Call("network_connect", {R(client), S(host), R(port)}), 0) << host;
        const auto connects = OfType(NETWORK_EVENT_CONNECT);
        ASSERT_EQ(connects.size(), 1u) << host;
        EXPECT_EQ(connects[0].text.at("ip"), std::string(host) == "::1" ? "::1" : "::ffff:127.0.0.1");
        const int32_t buffer = BufferOf(B("six"));
        Call("network_send_packet", {R(client), R(buffer), R(3)});
        ASSERT_TRUE(StepUntil([] { return !OfType(NETWORK_EVENT_DATA).empty(); })) << host;
        EXPECT_EQ(OfType(NETWORK_EVENT_DATA)[0].data, B("six"));
        Call("network_destroy", {R(client)});
        // The server must see the disconnect before the next host's round starts, so its events
        // stay apart.
        ASSERT_TRUE(StepUntil([] { return !OfType(NETWORK_EVENT_DISCONNECT).empty(); })) << host;
    }
    // Datagrams too.
    const int32_t a = int32_t(Call("network_create_socket_ext", {R(SOCKET_UDP), R(0)}));
    const int32_t b = int32_t(Call("network_create_socket", {R(SOCKET_UDP)}));
    const int aPort = PortOf(Network_Slot(a)->socket->descriptor);
    NetEvents().clear();
    const int32_t buffer = BufferOf(B("v6 datagram"));
    // 12 header bytes + 11 payload bytes give 23.
    EXPECT_EQ(Call("network_send_udp", {R(b), S("::1"), R(aPort), R(buffer), R(11)}), 23);
    ASSERT_TRUE(StepUntilEvents(1));
    EXPECT_EQ(NetEvents()[0].data, B("v6 datagram"));
    EXPECT_EQ(NetEvents()[0].text.at("ip"), "::1");
}

}  // namespace
