// Addresses, connections and datagram sending: the family chosen once per
// socket, host texts resolved in that family, client streams connected with a
// time-out or in the background, datagrams sent to a host or to every host of
// the local network.
#include "Networking/klSocketM.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Networking/Network_Functions.h"
#include "Networking/klSocket.h"
#include "Platform/DebugConsole.h"
#include "Platform/Timing.h"

namespace {

// Holds the code of the last getaddrinfo call made through Lookup, or EAI_ADDRFAMILY when an IPv4
// lookup found no IPv4 result; Net_LastResolverError reports it.
int s_lastResolverError = 0;

// Owns the list getaddrinfo returns and frees it when the holder leaves scope, so every early
// return in Net_ResolveAddress releases its lists.
struct SAddrInfo {
    addrinfo* list = nullptr;
    ~SAddrInfo() {
        if (list) freeaddrinfo(list);
    }
};

// getaddrinfo's codes are negative here; a failure is never reported as 0.
int Lookup(const char* host, const addrinfo* hints, SAddrInfo* out) {
    // Every result is stored, so a successful lookup clears the code of an earlier failure.
    const int r = getaddrinfo(host, nullptr, hints, &out->list);
    s_lastResolverError = r;
    return r;
}

// Zeroes the whole storage first, so bytes past a shorter sockaddr_in read as zero; callers pass
// only sockaddr_in or sockaddr_in6 sizes, which fit the storage.
void CopyAddress(const sockaddr* from, socklen_t length, SNetAddress* out) {
    memset(&out->storage, 0, sizeof out->storage);
    memcpy(&out->storage, from, length);
    out->length = length;
}

}  // namespace

// A single configuration shared by every caller, built on first use.
SNetConfig& Net_Config() {
    static SNetConfig config;
    return config;
}

// Reopens the resolver file and prints a line on every call. A nameserver line whose address
// parses as neither family is counted toward the three but decides nothing, so a later line can
// still decide.
bool Net_IsIPv6() {
    // The first of up to three name servers decides; none means IPv4.
    std::ifstream file(Net_Config().resolverFile);
    std::string line;
    int servers = 0;
    bool isIPv6 = false;
    while (servers < 3 && std::getline(file, line)) {
        std::istringstream fields(line);
        std::string word, address;
        // Lines with fewer than two words, or another first word, are skipped without being
        // counted.
        if (!(fields >> word >> address) || word != "nameserver") continue;
        ++servers;
        // Strips the zone suffix, e.g. "fe80::1%eth0" becomes "fe80::1", which inet_pton accepts.
        const size_t percent = address.find('%');  // a scoped link-local server
        if (percent != std::string::npos) address.resize(percent);
        in_addr v4;
        in6_addr v6;
        if (inet_pton(AF_INET, address.c_str(), &v4) == 1) break;
        if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
            isIPv6 = true;
            break;
        }
    }
    g_pDebugConsole->Output(isIPv6 ? "Network is IPv6\n" : "Network is IPv4\n");
    return isIPv6;
}

// A stored code of 0 is reported as EAI_FAIL, so the caller never sees success from a failed
// resolve.
int Net_LastResolverError() { return s_lastResolverError != 0 ? s_lastResolverError : EAI_FAIL; }

bool Net_ResolveAddress(const char* text, bool isIPv6, SNetAddress* out) {
    if (!text) return false;
    const char* host = strcmp(text, "localhost") == 0 ? "127.0.0.1" : text;
    if (isIPv6) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        if (!strstr(host, "://")) hints.ai_flags = AI_NUMERICHOST;
        SAddrInfo found;
        if (Lookup(host, &hints, &found) != 0) return false;
        const addrinfo *last6 = nullptr, *last4 = nullptr;
        for (const addrinfo* a = found.list; a; a = a->ai_next) {
            if (a->ai_family == AF_INET6) last6 = a;
            if (a->ai_family == AF_INET) last4 = a;
        }
        if (last6) {
            CopyAddress(last6->ai_addr, sizeof(sockaddr_in6), out);
            return true;
        }
        if (!last4) return false;
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in*>(last4->ai_addr)->sin_addr);
        char mapped[64];
        snprintf(mapped, sizeof mapped, "0000:0000:0000:0000:0000:FFFF:%04x:%04x", b[0] * 256 + b[1], b[2] * 256 + b[3]);
        addrinfo hints6{};
        hints6.ai_family = AF_INET6;
        hints6.ai_flags = AI_NUMERICHOST;
        SAddrInfo again;
        if (Lookup(mapped, &hints6, &again) != 0 || !again.list) return false;
        CopyAddress(again.list->ai_addr, sizeof(sockaddr_in6), out);
        return true;
    }
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    // Dotted IPv4 text is taken directly, without a lookup, so s_lastResolverError is left as it
    // was.
    if (inet_aton(host, &v4.sin_addr) != 0) {
        CopyAddress(reinterpret_cast<const sockaddr*>(&v4), sizeof v4, out);
        return true;
    }
    SAddrInfo found;
    if (Lookup(host, nullptr, &found) != 0) return false;
    // The address block holds an IPv4 address: the first IPv4 result.
    for (const addrinfo* a = found.list; a; a = a->ai_next)
        if (a->ai_family == AF_INET) {
            CopyAddress(a->ai_addr, sizeof(sockaddr_in), out);
            return true;
        }
    s_lastResolverError = EAI_ADDRFAMILY;
    return false;
}

// The port is cut to 16 bits, so 70000 is stored as 4464.
void Net_SetPort(SNetAddress* address, int32_t port) {
    // sin_port and sin6_port share their place.
    reinterpret_cast<sockaddr_in*>(&address->storage)->sin_port = htons(uint16_t(port));
}

// Any family other than these two, such as a zeroed address, gives an empty string.
std::string Net_AddressText(const SNetAddress& address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.storage.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&address.storage)->sin6_addr, text, sizeof text);
    else if (address.storage.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address.storage)->sin_addr, text, sizeof text);
    return text;
}

// Gives 0 when there is no descriptor or getsockname fails. For a socket bound to port 0, it gives
// the port the system picked.
int32_t Net_BoundPort(int descriptor) {
    SNetAddress local;
    local.length = sizeof local.storage;
    if (descriptor < 0 || getsockname(descriptor, reinterpret_cast<sockaddr*>(&local.storage), &local.length) != 0) return 0;
    // sin_port and sin6_port share their place.
    return ntohs(reinterpret_cast<const sockaddr_in*>(&local.storage)->sin_port);
}

// A configured name wins, and an unknown name gives 0. Otherwise the first non-loopback interface
// that if_nametoindex resolves is used. The result is 0 when there is none or getifaddrs fails.
unsigned Net_InterfaceIndex() {
    const std::string& name = Net_Config().interfaceName;
    if (!name.empty()) return if_nametoindex(name.c_str());
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    unsigned index = 0;
    for (const ifaddrs* a = list; a && index == 0; a = a->ifa_next)
        if (!(a->ifa_flags & IFF_LOOPBACK)) index = if_nametoindex(a->ifa_name);
    freeifaddrs(list);
    return index;
}

// Resolves in the family read from the resolver file on each call, and returns the numeric text
// cut to 64 characters, or an empty string when resolving fails.
std::string klSocketM_AddressText(const char* text) {
    SNetAddress address;
    if (!Net_ResolveAddress(text, Net_IsIPv6(), &address)) return std::string();
    return Net_AddressText(address).substr(0, 64);
}

// ---- klSocket: connections and datagrams ---------------------------------------------

int klSocket::Connect(const char* host, int32_t connectPort) {
    // The port is stored before resolving, so it remains set even when the connect fails.
    port = connectPort;
    SNetAddress address;
    if (!Net_ResolveAddress(host, ipv6, &address)) return Net_LastResolverError();
    Net_SetPort(&address, connectPort);
    addressText = Net_AddressText(address);
    if (ipv6) {
        // A scope id is needed to reach link-local IPv6 peers.
        reinterpret_cast<sockaddr_in6*>(&address.storage)->sin6_scope_id = Net_InterfaceIndex();
        g_pDebugConsole->Output("Client address is %s\n", addressText.c_str());
    }
    if (MakeDescriptor(true) < 0) return -1;
    // Non-blocking mode makes connect return at once with EINPROGRESS. The old flags are kept so
    // the synchronous path can restore them once connected.
    const int flags = fcntl(descriptor, F_GETFL, 0);
    fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
    if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0 &&
        errno != EINPROGRESS) {
        g_pDebugConsole->Output("socket error connecting %d\n", errno);
        Close();
        return -1;
    }
    // Background mode returns 0 at once. The descriptor stays non-blocking, and the pending
    // connect and its start time are recorded.
    if (Network_NonBlocking()) {
        connectPending = true;
        connectStart = Timing_Time();
        return 0;
    }
    pollfd out{descriptor, POLLOUT, 0};
    // Writability within Network_ConnectTimeout() milliseconds ends the wait. A time-out returns
    // 251, and a poll failure returns 250.
    const int ready = poll(&out, 1, Network_ConnectTimeout());
    if (ready == 0) {
        g_pDebugConsole->Output("Socket timeout connecting\n");
        Close();
        return 251;
    }
    if (ready < 0) {
        g_pDebugConsole->Output("Socket error selecting %d\n", errno);
        Close();
        return 250;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // Poll reports a failed connect as writable too, so SO_ERROR holds the real result.
    getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) {
        // A refused or unreachable peer is a failed connect, not a success.
        g_pDebugConsole->Output("socket error connecting %d\n", error);
        Close();
        return -1;
    }
    // The synchronous path leaves the connected socket in its original blocking mode.
    fcntl(descriptor, F_SETFL, flags);
    return 0;
}

// Resolves the host on every call, before checking the descriptor. Returns the resolver code on a
// failed lookup, -2 with no descriptor or a failed send, -3 on a partial send, and 0 when all
// bytes went.
int klSocket::SendTo(const char* host, int32_t toPort, const void* bytes, int length) {
    SNetAddress address;
    if (!Net_ResolveAddress(host, ipv6, &address)) return Net_LastResolverError();
    Net_SetPort(&address, toPort);
    if (ipv6) reinterpret_cast<sockaddr_in6*>(&address.storage)->sin6_scope_id = Net_InterfaceIndex();
    if (descriptor < 0) return -2;
    const ssize_t r = sendto(descriptor, bytes, size_t(length), MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&address.storage), address.length);
    if (r < 0) return -2;
    return r < length ? -3 : 0;
}

// With a header, a 5-byte payload becomes a 17-byte datagram: magic, 12 and 5 as little-endian
// words, then the payload. On success it returns the 17 bytes sent, not SendTo's 0; error codes
// pass through.
int klSocket::SendToPacket(const char* host, int32_t toPort, const void* bytes, int length, bool withHeader) {
    const int headerSize = withHeader ? NET_PACKET_HEADER_SIZE : 0;
    sendBuffer.resize(size_t(length + headerSize));
    if (withHeader) {
        Net_WriteU32(sendBuffer.data(), NET_PACKET_MAGIC);
        Net_WriteU32(sendBuffer.data() + 4, NET_PACKET_HEADER_SIZE);
        Net_WriteU32(sendBuffer.data() + 8, uint32_t(length));
    }
    // The copy is skipped for an empty payload, which leaves only the header, or an empty datagram
    // without one.
    if (length > 0) memcpy(sendBuffer.data() + headerSize, bytes, size_t(length));
    const int r = SendTo(host, toPort, sendBuffer.data(), int(sendBuffer.size()));
    return r >= 0 ? int(sendBuffer.size()) : r;
}

int klSocket::Broadcast(int32_t toPort, const void* bytes, int length) {
    const unsigned interfaceIndex = Net_InterfaceIndex();
    // The broadcast descriptor is made on the first call and kept. Its family follows ipv6 at that
    // moment, and option failures are only logged.
    if (broadcastDescriptor < 0) {
        if (!ipv6) {
            broadcastDescriptor = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
            if (broadcastDescriptor < 0) return -1;
            const int on = 1;
            if (setsockopt(broadcastDescriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
                g_pDebugConsole->Output("Error setting SO_BROADCAST\n");
        } else {
            // IPv6 has no broadcast, so the all-nodes link-local group FF02::1 is joined on the
            // chosen interface.
            broadcastDescriptor = socket(AF_INET6, SOCK_DGRAM, IPPROTO_UDP);
            if (broadcastDescriptor < 0) return -1;
            const int off = 0;
            if (setsockopt(broadcastDescriptor, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0)
                g_pDebugConsole->Output("Error setting IPV6_V6ONLY - %d\n", errno);
            ipv6_mreq group{};
            inet_pton(AF_INET6, "FF02::1", &group.ipv6mr_multiaddr);
            if (setsockopt(broadcastDescriptor, IPPROTO_IPV6, IPV6_JOIN_GROUP, &group, sizeof group) != 0)
                g_pDebugConsole->Output("Error setting IPV6_JOIN_GROUP - %d\n", errno);
            if (setsockopt(broadcastDescriptor, IPPROTO_IPV6, IPV6_MULTICAST_IF, &interfaceIndex, sizeof interfaceIndex) != 0)
                g_pDebugConsole->Output("Error setting IPV6_MULTICAST_IF - %d\n", errno);
        }
    }
    SNetAddress to;
    if (!ipv6) {
        sockaddr_in v4{};
        v4.sin_family = AF_INET;
        v4.sin_port = htons(uint16_t(toPort));
        // A configured text that does not parse as IPv4 falls back to 255.255.255.255.
        if (inet_pton(AF_INET, Net_Config().broadcastAddress.c_str(), &v4.sin_addr) != 1) v4.sin_addr.s_addr = INADDR_BROADCAST;
        CopyAddress(reinterpret_cast<const sockaddr*>(&v4), sizeof v4, &to);
    } else {
        sockaddr_in6 v6{};
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(uint16_t(toPort));
        inet_pton(AF_INET6, "FF02::1", &v6.sin6_addr);
        // A link-local multicast destination needs its interface as the scope id.
        v6.sin6_scope_id = interfaceIndex;
        CopyAddress(reinterpret_cast<const sockaddr*>(&v6), sizeof v6, &to);
    }
    const ssize_t r = sendto(broadcastDescriptor, bytes, size_t(length), MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&to.storage), to.length);
    // Returns the same codes as SendTo: -2 on a failed send, -3 on a partial one, 0 otherwise.
    if (r < 0) return -2;
    return r < length ? -3 : 0;
}
