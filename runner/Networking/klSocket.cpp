// The socket object, its buffers and the layers that turn received bytes into
// messages: WebSocket frames, the packet header, delivery as a data event.
#include "Networking/klSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Buffer/Buffer_Manager.h"
#include "Networking/Network_Functions.h"
#include "Networking/ReliableUDP.h"
#include "Networking/klServer.h"
#include "Networking/klSocketM.h"
#include "Platform/DebugConsole.h"
#include "Platform/Timing.h"

// When set, WritePacket, WriteWebSocketFrame and DeliverData hex-dump their bytes to the console.
bool Network_DebugFlag = false;

namespace {

// Each constructed socket takes the next serial, so a new socket allocated at a freed address
// still gets a different serial. PollStream compares serials for this reason.
uint64_t s_nextSerial = 1;

// Outcomes of the WebSocket layer.
enum class EDecode { Done, Stopped, Close };

// Most significant byte first. For example, {0x01, 0x2C} gives 300.
uint64_t ReadBigEndian(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

// Whether the bytes could be the start of a packet header or a debugger
// request that the next read completes.
bool IsHeaderPrefix(const uint8_t* p, int length) {
    uint8_t packet[8], request[8];
    Net_WriteU32(packet, NET_PACKET_MAGIC);
    Net_WriteU32(packet + 4, NET_PACKET_HEADER_SIZE);
    Net_WriteU32(request, NET_DEBUG_MAGIC);
    Net_WriteU32(request + 4, 44);
    // Only the first min(length, 8) bytes are compared. For example, with 5 bytes the magic word
    // and the first byte of the size word must match.
    const int n = std::min(length, 8);
    return memcmp(p, packet, size_t(n)) == 0 || memcmp(p, request, size_t(n)) == 0;
}

// The whole length of the packet starting at p (left bytes there, at least
// 12), or -1 when it is no packet the layer knows (raw data).
int64_t PacketLength(const uint8_t* p) {
    // Two forms are accepted. In data packets the third word is the payload length, so the total
    // is the header size plus that length, capped at the header size plus NET_MAX_MESSAGE. In
    // debugger requests the third word is already the whole length and must lie between the header
    // size and NET_MAX_MESSAGE.
    const uint32_t magic = Net_ReadU32(p), size = Net_ReadU32(p + 4), length = Net_ReadU32(p + 8);
    if (magic == NET_PACKET_MAGIC && size == uint32_t(NET_PACKET_HEADER_SIZE)) {
        const int64_t total = int64_t(NET_PACKET_HEADER_SIZE) + int64_t(length);
        return total <= NET_PACKET_HEADER_SIZE + NET_MAX_MESSAGE ? total : -1;
    }
    if (magic == NET_DEBUG_MAGIC && size == 44) {
        const int64_t total = int64_t(length);
        return total >= NET_PACKET_HEADER_SIZE && total <= NET_MAX_MESSAGE ? total : -1;
    }
    return -1;
}

}  // namespace

// Writes a final binary frame header (0x82). The length takes 1, 3 or 9 bytes in total for
// payloads under 126, under 65536, or larger, and a mask adds 4 more. The header is therefore at
// most 14 bytes, the room callers add. For example, n = 300 gives 0x82 0x7E 0x01 0x2C.
int WebSocket_WriteHeader(uint8_t* out, uint64_t n, bool masked, uint32_t key) {
    int at = 0;
    out[at++] = 0x82;
    const uint8_t mask = masked ? 0x80 : 0x00;
    if (n < 126) {
        out[at++] = uint8_t(mask | n);
    } else if (n < 65536) {
        out[at++] = uint8_t(mask | 126);
        out[at++] = uint8_t(n >> 8);
        out[at++] = uint8_t(n);
    } else {
        out[at++] = uint8_t(mask | 127);
        for (int shift = 56; shift >= 0; shift -= 8) out[at++] = uint8_t(n >> shift);
    }
    if (masked)
        for (int i = 0; i < 4; ++i) out[at++] = uint8_t(key >> (8 * i));
    return at;
}

// ---- life ------------------------------------------------------------------------------

klSocket::klSocket(int32_t socketType) : type(socketType), ipv6(Net_IsIPv6()), serial(s_nextSerial++) {}

klSocket::klSocket(int fd, int32_t socketType, bool smallReceiveBuffer)
    : descriptor(fd), type(socketType), ipv6(Net_IsIPv6()), serial(s_nextSerial++) {
    // Accepted sockets get SOCKET_ACCEPTED_RECEIVE_SIZE. Other sockets have no receive buffer
    // until AllocReceiveBuffer is called.
    if (smallReceiveBuffer) AllocReceiveBuffer(SOCKET_ACCEPTED_RECEIVE_SIZE);
}

klSocket::~klSocket() {
    Close();
    // The broadcast descriptor is separate from descriptor, so Close does not reach it.
    if (broadcastDescriptor >= 0) close(broadcastDescriptor);
    broadcastDescriptor = -1;
}

void Net_ReleaseSocket(klSocket* socket) {
    if (!socket) return;
    if (socket->uses > 0) {
        // Delivery is still walking this socket's bytes; the last use deletes it.
        socket->doomed = true;
        socket->Close();
        return;
    }
    delete socket;
}

// At least one byte is allocated, so an empty receive buffer in ReceiveStream means it was never
// allocated.
void klSocket::AllocReceiveBuffer(int32_t size) { receive.assign(size_t(std::max(size, 1)), 0); }

// ---- system calls ----------------------------------------------------------------------

int klSocket::CreateSocket() {
    const bool stream = Socket_IsStream(type);
    // Stream sockets use TCP and datagram sockets use UDP, in the family the ipv6 flag picks.
    descriptor = socket(ipv6 ? AF_INET6 : AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM, stream ? 0 : IPPROTO_UDP);
    if (descriptor < 0) {
        g_pDebugConsole->Output("Error: Can't create socket\n");
        return -1;
    }
    int r;
    if (stream) {
        const int on = 1;
        if ((r = setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on)) != 0) return r;
        // Debugger sockets linger with zero time, so closing them resets the connection at once.
        // Other sockets keep the default close.
        const linger lingerOption{debugger ? 1 : 0, 0};
        if ((r = setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &lingerOption, sizeof lingerOption)) != 0) return r;
    }
    // Servers rebind their port at once after a game restart.
    const int reuse = 1;
    setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    if (ipv6) {
        const int off = 0;
        // V6ONLY off lets the IPv6 socket take IPv4-mapped peers too.
        if ((r = setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off)) != 0) return r;
        if (!stream) {
            // The group only matters for broadcasts: a machine without a
            // multicast route still gets its server.
            ipv6_mreq group{};
            inet_pton(AF_INET6, "FF02::1", &group.ipv6mr_multiaddr);
            group.ipv6mr_interface = Net_InterfaceIndex();
            if (setsockopt(descriptor, IPPROTO_IPV6, IPV6_JOIN_GROUP, &group, sizeof group) != 0)
                g_pDebugConsole->Output("Error: Could not set socket option f\n");
        }
    }
    int nonBlocking = 1;
    if (ioctl(descriptor, FIONBIO, &nonBlocking) != 0) g_pDebugConsole->Output("Error: Can't put socket into ASYNC mode\n");
    // A failure to set the time-outs fails the whole creation.
    return ApplyTimeouts();
}

int klSocket::MakeDescriptor(bool stream) {
    // Creates a descriptor only if there is none yet, and returns it, negative on failure. Unlike
    // CreateSocket, stream sockets stay blocking here and get no options beyond dual-stack.
    if (descriptor >= 0) return descriptor;
    descriptor = socket(ipv6 ? AF_INET6 : AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM, stream ? IPPROTO_TCP : IPPROTO_UDP);
    if (descriptor >= 0 && ipv6) {
        const int off = 0;
        setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    }
    if (descriptor >= 0 && !stream) {
        int nonBlocking = 1;
        ioctl(descriptor, FIONBIO, &nonBlocking);
    }
    return descriptor;
}

int klSocket::ApplyTimeouts() {
    if (descriptor < 0) return -1;
    // Milliseconds are split into seconds and microseconds. For example, 2500 becomes {2, 500000}.
    const timeval readTime{readTimeout / 1000, (readTimeout % 1000) * 1000};
    const timeval writeTime{writeTimeout / 1000, (writeTimeout % 1000) * 1000};
    const int r = setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &readTime, sizeof readTime);
    if (r != 0) return r;
    return setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &writeTime, sizeof writeTime);
}

int klSocket::Bind(const void* address, int length) {
    const int r = bind(descriptor, static_cast<const sockaddr*>(address), socklen_t(length));
    if (r != 0) {
        // sin_port sits at the same offset in IPv4 and IPv6 addresses, so the port reads correctly
        // for either family.
        const int bindPort = ntohs(static_cast<const sockaddr_in*>(address)->sin_port);
        g_pDebugConsole->Output("Error: Socket %d Can't bind port %d -- %d\n", descriptor, bindPort, errno);
    }
    return r;
}

int klSocket::Listen(int backlog) {
    const int r = listen(descriptor, backlog);
    if (r != 0) g_pDebugConsole->Output("Error: Can't listen to socket\n");
    return r;
}

int klSocket::Accept() {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    // Accepted descriptors do not take the listening socket's non-blocking
    // mode here: without it a peer that stops reading would hold a send, and
    // the frame, for ever.
    return accept4(descriptor, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK);
}

// Partial sends continue and EINTR retries. A full send queue is waited on for up to writeTimeout
// milliseconds (at least 1) each time. Any other failure returns the bytes sent so far, or -1 if
// none were sent.
int klSocket::Send(const void* bytes, int length) {
    if (descriptor < 0) return -1;
    // A stream must never carry half a packet: a full send queue is waited on
    // for at most the write time-out.
    const auto* p = static_cast<const uint8_t*>(bytes);
    int sent = 0;
    while (sent < length) {
        const ssize_t r = send(descriptor, p + sent, size_t(length - sent), MSG_NOSIGNAL);
        if (r > 0) {
            sent += int(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd out{descriptor, POLLOUT, 0};
            if (poll(&out, 1, std::max(writeTimeout, 1)) > 0) continue;
        }
        return sent > 0 ? sent : -1;
    }
    return sent;
}

int klSocket::Recv(void* buffer, int length, int flags) {
    if (descriptor < 0) return -1;
    return int(recv(descriptor, buffer, size_t(length), flags));
}

int klSocket::RecvFrom(void* buffer, int length, int flags, std::string* text, int32_t* fromPort) {
    if (descriptor < 0) return -1;
    SNetAddress from;
    from.length = sizeof from.storage;
    const int r = int(recvfrom(descriptor, buffer, size_t(length), flags, reinterpret_cast<sockaddr*>(&from.storage),
                               &from.length));
    if (r >= 0) {
        if (text) *text = Net_AddressText(from);
        if (fromPort) {
            const auto* a = reinterpret_cast<const sockaddr_in*>(&from.storage);
            *fromPort = ntohs(a->sin_port);  // the same place in both families
        }
    }
    return r;
}

int klSocket::BytesAvailable() const {
    if (descriptor < 0) return 0;
    int n = 0;
    if (ioctl(descriptor, FIONREAD, &n) != 0) return 0;
    return n;
}

void klSocket::GetPeerName() {
    SNetAddress peer;
    peer.length = sizeof peer.storage;
    if (descriptor < 0 || getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer.storage), &peer.length) != 0) return;
    addressText = Net_AddressText(peer);
    // The peer's port goes to otherPort. addressText keeps its old value if getpeername fails.
    otherPort = ntohs(reinterpret_cast<const sockaddr_in*>(&peer.storage)->sin_port);
}

void klSocket::Close() {
    // A second call does nothing, since descriptor is already -1.
    if (descriptor < 0) return;
    shutdown(descriptor, SHUT_RDWR);
    close(descriptor);
    descriptor = -1;
}

// ---- writing ---------------------------------------------------------------------------

int klSocket::WritePacket(const void* bytes, int length) {
    if (Network_DebugFlag) {
        g_pDebugConsole->Output("WRI : ");
        Net_HexDump(g_pDebugConsole, static_cast<const uint8_t*>(bytes), length);
    }
    // The buffer holds the three header words (magic, header size, payload length) followed by the
    // payload. It goes out in one Send, so the payload length decides how much the receiver's
    // PacketLength expects.
    sendBuffer.resize(size_t(length) + NET_PACKET_HEADER_SIZE);
    Net_WriteU32(sendBuffer.data(), NET_PACKET_MAGIC);
    Net_WriteU32(sendBuffer.data() + 4, NET_PACKET_HEADER_SIZE);
    Net_WriteU32(sendBuffer.data() + 8, uint32_t(length));
    if (length > 0) memcpy(sendBuffer.data() + NET_PACKET_HEADER_SIZE, bytes, size_t(length));
    return Send(sendBuffer.data(), int(sendBuffer.size()));
}

int klSocket::WriteWebSocketFrame(const void* bytes, int length, bool withHeader) {
    if (Network_DebugFlag) {
        g_pDebugConsole->Output("WRI : ");
        Net_HexDump(g_pDebugConsole, static_cast<const uint8_t*>(bytes), length);
    }
    // The client end masks every frame it writes; the server end never does.
    const bool masked = !serverEnd;
    // The clock reading serves as the mask key.
    const uint32_t key = uint32_t(Timing_Time());
    // n includes the packet header when withHeader is set. For example, 100 bytes with the header
    // make a payload of NET_PACKET_HEADER_SIZE + 100.
    const uint64_t n = uint64_t(length) + (withHeader ? NET_PACKET_HEADER_SIZE : 0);
    // 14 bytes leave room for the longest frame header.
    sendBuffer.resize(size_t(n) + 14);
    const int headerLength = WebSocket_WriteHeader(sendBuffer.data(), n, masked, key);
    uint8_t* payload = sendBuffer.data() + headerLength;
    if (withHeader) {
        Net_WriteU32(payload, NET_PACKET_MAGIC);
        Net_WriteU32(payload + 4, NET_PACKET_HEADER_SIZE);
        Net_WriteU32(payload + 8, uint32_t(length));
    }
    if (length > 0) memcpy(payload + (withHeader ? NET_PACKET_HEADER_SIZE : 0), bytes, size_t(length));
    if (masked)
        for (uint64_t i = 0; i < n; ++i) payload[i] ^= uint8_t(key >> (8 * (i & 3)));
    return Send(sendBuffer.data(), headerLength + int(n));
}

// ---- the layers ------------------------------------------------------------------------

template <class Emit>
bool klSocket::DecodeWebSocket(const uint8_t* bytes, int length, Emit&& emit) {
    // Joins the tail left over from the last call with the new bytes, emits whole messages, and
    // keeps an incomplete frame in webSocketPending. It returns false only for a length above
    // NET_MAX_MESSAGE. An emit that refuses, a close frame or an unknown opcode return true with
    // the rest of this block unkept.
    std::vector<uint8_t> data;
    data.reserve(webSocketPending.size() + size_t(length));
    data.insert(data.end(), webSocketPending.begin(), webSocketPending.end());
    data.insert(data.end(), bytes, bytes + length);
    webSocketPending.clear();
    size_t at = 0;
    while (at < data.size()) {
        const size_t left = data.size() - at;
        uint8_t* frame = data.data() + at;
        const int opcode = frame[0] & 0x0F;
        const bool fin = (frame[0] & 0x80) != 0;
        // The opcode is checked before the length, so even a lone byte is checked.
        if (opcode > 2 && opcode != 8 && opcode != 9 && opcode != 10) {
            g_pDebugConsole->Output("Socket(%d): Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n", id, opcode,
                                    frame[0], int(left));
            return true;
        }
        if (left < 2) break;
        const bool masked = (frame[1] & 0x80) != 0;
        uint64_t n = frame[1] & 0x7F;
        size_t headerLength = 2;
        // 126 and 127 mean that a 16-bit or 64-bit length follows. For example, 0x7E 0x01 0x2C
        // means 300 bytes.
        if (n == 126) {
            if (left < 4) break;
            n = ReadBigEndian(frame + 2, 2);
            headerLength = 4;
        } else if (n == 127) {
            if (left < 10) break;
            n = ReadBigEndian(frame + 2, 8);
            headerLength = 10;
        }
        if (n > uint64_t(NET_MAX_MESSAGE)) return false;
        if (masked) headerLength += 4;
        // headerLength is compared before it is subtracted, so left - headerLength cannot wrap.
        if (left < headerLength || left - headerLength < n) break;
        uint8_t* payload = frame + headerLength;
        // The payload is unmasked in place inside the joined copy, using mask byte i & 3.
        if (masked)
            for (uint64_t i = 0; i < n; ++i) payload[i] ^= frame[headerLength - 4 + (i & 3)];
        at += headerLength + size_t(n);
        switch (opcode) {
            case 1:
            case 2:
                // A final text or binary frame is a whole message and discards any half-built
                // fragment. A non-final one starts a new fragment.
                if (fin) {
                    fragment.clear();
                    if (!emit(payload, int(n))) return true;
                } else {
                    fragment.assign(payload, payload + n);
                }
                break;
            case 0: {
                // Continuation frames extend the fragment, capped at NET_MAX_MESSAGE in total. The
                // final one emits the fragment and leaves it empty.
                if (fragment.size() + n > uint64_t(NET_MAX_MESSAGE)) return false;
                fragment.insert(fragment.end(), payload, payload + n);
                if (fin) {
                    std::vector<uint8_t> message;
                    message.swap(fragment);
                    if (!emit(message.data(), int(message.size()))) return true;
                }
                break;
            }
            case 8:
                if (n >= 2)
                    g_pDebugConsole->Output("Socket(%d): Connection closed, error code %d.\n", id,
                                            int(ReadBigEndian(payload, 2)));
                else
                    g_pDebugConsole->Output("Socket(%d): Connection closed, no error.\n", id);
                // A close frame ends decoding for this block.
                return true;
            case 9: {
                // The pong carries the ping's payload back, framed as this end frames.
                const bool maskPong = !serverEnd;
                const uint32_t key = uint32_t(Timing_Time());
                std::vector<uint8_t> pong(size_t(n) + 14);
                const int h = WebSocket_WriteHeader(pong.data(), n, maskPong, key);
                // The first byte keeps the ping's flag bits and sets opcode 10. The payload is
                // copied and masked only when this is the client end.
                pong[0] = uint8_t((frame[0] & 0xF0) | 0x0A);
                for (uint64_t i = 0; i < n; ++i)
                    pong[size_t(h) + i] = payload[i] ^ (maskPong ? uint8_t(key >> (8 * (i & 3))) : 0);
                Send(pong.data(), h + int(n));
                break;
            }
            default:  // pong
                break;
        }
    }
    // Bytes from the first incomplete frame onward wait for the next call.
    webSocketPending.assign(data.begin() + std::ptrdiff_t(at), data.end());
    return true;
}

// Joins any held header bytes with the new bytes. A remainder shorter than a header is held if it
// could begin a header or request, and otherwise delivered raw. An unknown start sends all
// remaining bytes out as one raw message. A known packet is emitted whole, with total bytes, or
// held until complete.
template <class Emit>
void klSocket::SplitPackets(const uint8_t* bytes, int length, Emit&& emit) {
    std::vector<uint8_t> data;
    data.reserve(headerPending.size() + size_t(length));
    data.insert(data.end(), headerPending.begin(), headerPending.end());
    data.insert(data.end(), bytes, bytes + length);
    headerPending.clear();
    size_t at = 0;
    while (at < data.size()) {
        const uint8_t* p = data.data() + at;
        const size_t left = data.size() - at;
        if (left < size_t(NET_PACKET_HEADER_SIZE)) {
            // A short message is delivered as it is; the start of a header
            // whose rest is still on its way waits for it.
            if (IsHeaderPrefix(p, int(left))) {
                headerPending.assign(p, p + left);
                return;
            }
            emit(p, int(left));
            return;
        }
        const int64_t total = PacketLength(p);
        if (total < 0) {
            emit(p, int(left));
            return;
        }
        if (int64_t(left) < total) {
            headerPending.assign(p, p + left);
            return;
        }
        if (!emit(p, int(total))) return;
        at += size_t(total);
    }
}

// A non-template entry point taking std::function, for callers such as ReadWebSocketUpgrade.
bool klSocket::DecodeFrames(const uint8_t* bytes, int length, const std::function<bool(const uint8_t*, int)>& emit) {
    return DecodeWebSocket(bytes, length, emit);
}

// With a server owner, messages go through its state machine; without one they go straight to a
// data event. False stops further splitting.
bool klSocket::HandPacket(const uint8_t* bytes, int length, klServer* owner) {
    if (owner) return owner->HandleMessage(this, bytes, length) && !doomed;
    DeliverData(length, bytes);
    return !doomed;
}

// After the upgrade, a WebSocket socket decodes frames first, and each message is then split into
// packets. While the upgrade is awaited, raw bytes such as the HTTP request go straight to the
// splitter. Returns false only for an oversize frame.
bool klSocket::ProcessStreamBytes(const uint8_t* bytes, int length, klServer* owner) {
    SSocketUse use(this);
    auto toPackets = [&](const uint8_t* message, int messageLength) {
        bool alive = true;
        SplitPackets(message, messageLength, [&](const uint8_t* packet, int packetLength) {
            alive = HandPacket(packet, packetLength, owner);
            return alive;
        });
        return alive;
    };
    if (type == SOCKET_WEBSOCKET && serverState != CLIENT_WAITING_UPGRADE) return DecodeWebSocket(bytes, length, toPackets);
    toPackets(bytes, length);
    return true;
}

int klSocket::ReceiveStream(klServer* owner) {
    const int n = BytesAvailable();
    if (n <= 0 || receive.empty()) return 0;
    int used = 0;
    for (;;) {
        const int available = BytesAvailable();
        if (available <= 0) break;
        int room = int(receive.size()) - used;
        if (available > room) {
            receive.resize(receive.size() + size_t(available - room + 16384));
            room = int(receive.size()) - used;
        }
        // Each read asks for at most the count seen on entry. Reading stops once a single read
        // returns that whole count.
        const int got = Recv(receive.data() + used, std::min(n, room), 0);
        if (got <= 0) break;
        used += got;
        if (got == n) break;
    }
    if (used == 0) return 0;
    // The layers may run scripts that read other sockets: they work on a copy.
    const std::vector<uint8_t> block(receive.begin(), receive.begin() + used);
    if (!ProcessStreamBytes(block.data(), used, owner)) {
        g_pDebugConsole->Output("Socket(%d): WebSocket frame above %d bytes, closing.\n", id, int(NET_MAX_MESSAGE));
        // With an owner, 0 makes PollStream disconnect the client. Without one, the socket is
        // closed here.
        if (owner) return 0;
        Close();
    }
    return 1;
}

void klSocket::ReceiveDatagrams() {
    SSocketUse use(this);
    for (;;) {
        const int available = BytesAvailable();
        if (int(receive.size()) < available) receive.resize(receive.size() + 32768);
        std::string from;
        int32_t fromPort = 0;
        const int got = RecvFrom(receive.data(), int(receive.size()), MSG_DONTWAIT, &from, &fromPort);
        if (got < 1) break;
        addressText = from;
        port = fromPort;
        const std::vector<uint8_t> datagram(receive.begin(), receive.begin() + got);
        int offset = 0;
        // For reliable sockets, ReliableUDP_Receive decides per datagram. False skips it;
        // otherwise delivery starts at offset.
        if (reliable && !ReliableUDP_Receive(id, datagram.data(), got, from.c_str(), fromPort, &offset)) continue;
        DeliverData(got - offset, datagram.data() + offset);
        if (doomed) break;
    }
}

void klSocket::DeliverData(int length, const uint8_t* bytes) {
    if (Network_DebugFlag) {
        g_pDebugConsole->Output("RCV : ");
        Net_HexDump(g_pDebugConsole, bytes, length);
    }
    // eventCopy is this socket's own buffer, which the data event refers to while handlers run.
    eventCopy.assign(bytes, bytes + length);
    const uint8_t* payload = eventCopy.data();
    int size = length;
    if (length >= NET_PACKET_HEADER_SIZE && Net_ReadU32(payload) == NET_PACKET_MAGIC &&
        Net_ReadU32(payload + 4) == uint32_t(NET_PACKET_HEADER_SIZE)) {
        // The declared length is clamped to the bytes present. For example, a header declaring 50
        // bytes with only 40 following delivers 40.
        size = int(std::min<int64_t>(Net_ReadU32(payload + 8), length - NET_PACKET_HEADER_SIZE));
        payload += NET_PACKET_HEADER_SIZE;
    }
    const int buffer = Buffer_Create(size, BUFFER_KIND_FIXED, 1);
    IBuffer* made = Buffer_Get(buffer);
    if (!made) return;
    if (size > 0) memcpy(made->Data(), payload, size_t(size));
    made->SetUsedSize(size);
    Network_PostDataEvent(id, buffer, size);
    // The handler may have deleted the buffer (and another may have its id).
    if (Buffer_Get(buffer) == made) Buffer_Free(buffer);
}

// Returns the number of bytes placed in out. Plain reads accumulate until wanted bytes arrive.
// Frame reads return the first whole message and deliver any later ones as data. A timeoutMs of 0
// makes one pass.
int klSocket::ReadSync(int timeoutMs, int wanted, std::vector<uint8_t>& out) {
    out.clear();
    const int64_t start = Timing_Time();
    for (;;) {
        const bool frames = type == SOCKET_WEBSOCKET && serverState != CLIENT_WAITING_UPGRADE;
        const int available = BytesAvailable();
        if (available > 0) {
            // wanted + 14 leaves room for the largest frame header around a payload of the wanted
            // size.
            const int ask = std::min(available, frames ? wanted + 14 : wanted - int(out.size()));
            std::vector<uint8_t> block(size_t(std::max(ask, 1)));
            const int got = Recv(block.data(), ask, 0);
            if (got > 0) {
                if (!frames) {
                    out.insert(out.end(), block.begin(), block.begin() + got);
                    if (int(out.size()) >= wanted) return int(out.size());
                } else {
                    bool have = false;
                    SSocketUse use(this);
                    DecodeWebSocket(block.data(), got, [&](const uint8_t* message, int messageLength) {
                        if (!have) {
                            out.assign(message, message + messageLength);
                            have = true;
                        } else {
                            DeliverData(messageLength, message);
                        }
                        return !doomed;
                    });
                    if (have) return int(out.size());
                }
            }
        } else if (descriptor >= 0 && !out.empty()) {
            // The peer closed with less than asked: give what came.
            pollfd in{descriptor, POLLIN, 0};
            if (poll(&in, 1, 0) > 0 && (in.revents & (POLLIN | POLLHUP | POLLERR))) return int(out.size());
        }
        if (timeoutMs <= 0 || descriptor < 0 || Timing_Time() - start > int64_t(timeoutMs) * 1000) break;
        // Servers keep being polled while this read waits.
        Network_PollServers();
        pollfd in{descriptor, POLLIN, 0};
        poll(&in, 1, 1);
    }
    if (timeoutMs > 0) g_pDebugConsole->Output("Socket(%d): Synchronous read timed out.\n", id);
    return int(out.size());
}

void Net_HexDump(DebugConsole* console, const uint8_t* bytes, int length) {
    // Prints 16 bytes per line: an 8-digit offset, the hex bytes, a tab, then characters, with
    // non-printables shown as '.'. The 112-byte buffer fits the at most 93 characters a line
    // needs.
    for (int line = 0; line < length; line += 16) {
        char text[16 * 5 + 32];
        int at = snprintf(text, sizeof text, "%08x :: ", line);
        const int end = std::min(length, line + 16);
        for (int i = line; i < end; ++i) at += snprintf(text + at, sizeof text - size_t(at), " %02x", bytes[i]);
        at += snprintf(text + at, sizeof text - size_t(at), "\t");
        for (int i = line; i < end; ++i)
            at += snprintf(text + at, sizeof text - size_t(at), " %c", (bytes[i] >= 0x20 && bytes[i] < 0x7F) ? bytes[i] : '.');
        console->Output("%s\n", text);
    }
}
