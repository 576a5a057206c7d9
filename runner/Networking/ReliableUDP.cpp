// The reliable-datagram layer: checksum, sequence numbers, per-peer rings of
// received numbers, acknowledgements and resends.
#include "Networking/ReliableUDP.h"

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "Buffer/Buffer_Manager.h"
#include "Networking/Network_Functions.h"
#include "Networking/klSocket.h"
#include "Platform/DebugConsole.h"
#include "Platform/Timing.h"
#include "Support/Support_Digest.h"

namespace {

// Bytes 0 to 3 hold the checksum, bytes 4 to 7 the type and bytes 8 to 11 the sequence. An
// unsequenced datagram needs only the first 8 bytes.
constexpr int kHeader = 12;

struct SPeer {
    std::string addressText;
    int32_t port;
    int32_t socket;
    // The last `RELIABLE_RING` sequence numbers received from this peer. `readIndex` to
    // `writeIndex` is the part not yet acknowledged, and both indices stay below 255, so they fit
    // in `uint8_t`.
    uint32_t received[RELIABLE_RING] = {};
    uint8_t readIndex = 0;
    uint8_t writeIndex = 0;
    int64_t lastAck = 0;
};

// A sent datagram waiting for its acknowledgement. The entry owns `buffer`, which is freed on
// acknowledgement, on a failed resend or at reset.
struct SResend {
    uint32_t sequence;
    int32_t buffer;
    std::string host;
    int32_t port;
    int32_t socket;
    int64_t sentAt;
};

// One counter for every socket of the runner, from 1.
uint32_t s_nextSequence = 1;
std::list<SPeer> s_peers;      // creation order
std::list<SResend> s_resends;  // oldest first

// Frees the buffer only if its id still names a buffer.
void FreeEntry(const SResend& entry) {
    if (Buffer_Get(entry.buffer)) Buffer_Free(entry.buffer);
}

// A new fast buffer holding {checksum, type, sequence} and the payload; its id.
int32_t BuildDatagram(uint32_t type, uint32_t sequence, const uint8_t* payload, int length) {
    const int32_t buffer = Buffer_Create(length + kHeader, BUFFER_KIND_FAST, 1);
    IBuffer* made = Buffer_Get(buffer);
    if (!made) return -1;
    uint8_t* p = made->Data();
    Net_WriteU32(p + 4, type);
    Net_WriteU32(p + 8, sequence);
    if (length > 0) memcpy(p + kHeader, payload, size_t(length));
    // The checksum is written last, so it covers the final type, sequence and payload bytes
    // (everything from byte 4 on).
    Net_WriteU32(p, CRC32_Calc(p + 4, length + kHeader - 4));
    made->SetUsedSize(length + kHeader);
    return buffer;
}

// Sends a built datagram and keeps it until it is acknowledged; the send's result.
int SendKept(int32_t socketId, const char* host, int32_t port, uint32_t sequence, int32_t buffer) {
    IBuffer* made = Buffer_Get(buffer);
    const int sent = made ? Network_SendUDPRaw(socketId, host, port, buffer, made->Size()) : -1;
    // The entry is kept even when this send fails, so `ReliableUDP_Tick` tries again after the
    // resend interval.
    s_resends.push_back({sequence, buffer, host, port, socketId, Timing_Time()});
    return sent;
}

SPeer* FindPeer(int32_t socketId, const char* addressText, int32_t port) {
    for (SPeer& peer : s_peers)
        if (peer.port == port && peer.socket == socketId && peer.addressText == addressText) return &peer;
    return nullptr;
}

// Sends every number from `readIndex` up to `writeIndex` as one acknowledgement datagram, wrapping
// past the ring's end. With `readIndex` 250 and `writeIndex` 3, the indices 250 to 254 and then 0
// to 2 are sent: 8 numbers, 32 payload bytes. The acknowledgement is itself kept for resends. The
// range is then marked acknowledged, and the timer is restarted.
void Acknowledge(SPeer& peer) {
    std::vector<uint8_t> payload;
    auto add = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            uint8_t word[4];
            Net_WriteU32(word, peer.received[i]);
            payload.insert(payload.end(), word, word + 4);
        }
    };
    if (peer.writeIndex < peer.readIndex) {
        add(peer.readIndex, RELIABLE_RING);
        add(0, peer.writeIndex);
    } else {
        add(peer.readIndex, peer.writeIndex);
    }
    const uint32_t sequence = s_nextSequence++;
    const int32_t buffer = BuildDatagram(RELIABLE_ACK, sequence, payload.data(), int(payload.size()));
    if (buffer >= 0) SendKept(peer.socket, peer.addressText.c_str(), peer.port, sequence, buffer);
    peer.readIndex = peer.writeIndex;
    peer.lastAck = Timing_Time();
}

}  // namespace

int ReliableUDP_Send(int32_t socketId, const char* host, int32_t port, const uint8_t* bytes, int length) {
    if (length < 0) length = 0;
    const uint32_t sequence = s_nextSequence++;
    const int32_t buffer = BuildDatagram(RELIABLE_DATA, sequence, bytes, length);
    if (buffer < 0) return -4;
    const int sent = SendKept(socketId, host, port, sequence, buffer);
    // Reports payload bytes only. For a 100-byte payload, 112 bytes are sent and 100 is returned;
    // a short or failed send gives -4.
    return sent > kHeader ? sent - kHeader : -4;
}

bool ReliableUDP_Receive(int32_t socketId, const uint8_t* datagram, int length, const char* addressText, int32_t port,
                         int* payloadOffset) {
    auto malformed = [&]() {
        g_pDebugConsole->Output("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", addressText, port);
        return false;
    };
    // Nothing shorter than the unsequenced header is read at all.
    if (length < 8) return malformed();
    // The checksum is checked before anything else is read.
    if (CRC32_Calc(datagram + 4, length - 4) != Net_ReadU32(datagram)) {
        g_pDebugConsole->Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", addressText, port);
        return false;
    }
    const uint32_t type = datagram[4];
    if (type == RELIABLE_UNSEQUENCED) {
        *payloadOffset = 8;
        return true;
    }
    if ((type != RELIABLE_DATA && type != RELIABLE_ACK) || length < kHeader) return malformed();
    const uint32_t sequence = Net_ReadU32(datagram + 8);
    // The sequence is registered for both data and acknowledgements, so a repeated datagram of
    // either type is dropped and returns false.
    if (!ReliableUDP_Register(socketId, addressText, port, sequence)) return false;
    if (type == RELIABLE_DATA) {
        *payloadOffset = kHeader;
        return true;
    }
    // Each 4-byte word after the header is one acknowledged number. A 20-byte datagram gives 20/4
    // - 3 = 2 numbers. Each number removes at most one matching resend entry and frees its buffer.
    for (int i = 0; i < length / 4 - 3; ++i) {
        const uint32_t acknowledged = Net_ReadU32(datagram + kHeader + 4 * i);
        for (auto it = s_resends.begin(); it != s_resends.end(); ++it)
            if (it->sequence == acknowledged) {
                FreeEntry(*it);
                s_resends.erase(it);
                break;
            }
    }
    return false;
}

// Repeats are found by scanning the whole ring, so only the last 255 numbers from a peer are
// remembered. A new peer starts its acknowledgement timer now, so its first acknowledgement goes
// out only after `RELIABLE_ACK_INTERVAL` has passed.
int ReliableUDP_Register(int32_t socketId, const char* addressText, int32_t port, uint32_t sequence) {
    SPeer* peer = FindPeer(socketId, addressText, port);
    if (peer) {
        for (uint32_t seen : peer->received)
            if (seen == sequence) {
                g_pDebugConsole->Output("Already received packet %d from %s:%d\n", int(sequence), addressText, port);
                return 0;
            }
    } else {
        s_peers.push_back(SPeer{addressText, port, socketId});
        peer = &s_peers.back();
        peer->lastAck = Timing_Time();
    }
    peer->received[peer->writeIndex] = sequence;
    // The write index wraps at 255 and overwrites the oldest number without moving `readIndex`.
    peer->writeIndex = uint8_t((peer->writeIndex + 1) % RELIABLE_RING);
    return 1;
}

// Acknowledges every peer with numbers pending once a second. It then resends at most one datagram
// per call: the oldest one, if it is more than 3,000,000 µs old. A resent entry goes to the back
// with a new time stamp. An entry whose buffer is gone or whose send fails is freed, and the loop
// moves on to the next oldest.
void ReliableUDP_Tick() {
    const int64_t now = Timing_Time();
    for (SPeer& peer : s_peers)
        if (now - peer.lastAck > RELIABLE_ACK_INTERVAL && peer.writeIndex != peer.readIndex) Acknowledge(peer);
    while (!s_resends.empty()) {
        SResend& oldest = s_resends.front();
        if (now - oldest.sentAt <= RELIABLE_RESEND_INTERVAL) break;
        SResend entry = oldest;
        s_resends.pop_front();
        IBuffer* buffer = Buffer_Get(entry.buffer);
        const int sent =
            buffer ? Network_SendUDPRaw(entry.socket, entry.host.c_str(), entry.port, entry.buffer, buffer->Size()) : -1;
        if (sent < 0) {
            FreeEntry(entry);
            continue;
        }
        entry.sentAt = Timing_Time();
        s_resends.push_back(entry);
        break;
    }
}

void ReliableUDP_Reset() {
    for (const SResend& entry : s_resends) FreeEntry(entry);
    s_resends.clear();
    // Peers are dropped without being acknowledged, so any numbers still pending are never sent.
    s_peers.clear();
}

int32_t ReliableUDP_PendingCount() { return int32_t(s_resends.size()); }
