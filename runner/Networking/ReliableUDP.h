// Reliable datagrams: a 12-byte header {CRC-32 of the rest, type, sequence}
// on every datagram of network_send_udp on a socket in reliable mode. The
// receiver drops damaged and repeated datagrams and acknowledges the rest
// (acknowledgements are reliable datagrams too); the sender keeps each
// datagram until it is acknowledged and sends it again every 3 seconds.
#pragma once
#include <cstdint>

constexpr uint32_t RELIABLE_UNSEQUENCED = 0;
constexpr uint32_t RELIABLE_DATA = 1;
constexpr uint32_t RELIABLE_ACK = 2;
constexpr int32_t RELIABLE_RING = 255;
constexpr int64_t RELIABLE_ACK_INTERVAL = 1000000;    // microseconds
constexpr int64_t RELIABLE_RESEND_INTERVAL = 3000000;

// The payload bytes sent, or -4.
int ReliableUDP_Send(int32_t socketId, const char* host, int32_t port, const uint8_t* bytes, int length);
// Checks a received datagram: true with the payload to deliver, false when it
// is dropped (damaged, repeated, an acknowledgement, malformed).
bool ReliableUDP_Receive(int32_t socketId, const uint8_t* datagram, int length, const char* addressText, int32_t port,
                         int* payloadOffset);
// 0 when the number was received already, else 1.
int ReliableUDP_Register(int32_t socketId, const char* addressText, int32_t port, uint32_t sequence);
void ReliableUDP_Tick();
// Forgets every peer and pending resend (game end: socket and buffer ids are
// about to be reused).
void ReliableUDP_Reset();
// Resend entries waiting for an acknowledgement.
int32_t ReliableUDP_PendingCount();
