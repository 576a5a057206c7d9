// Addresses of the socket's network family, resolving host texts, and the
// settings that take the place of the phone's fixed names: the resolver file
// that tells the family, the interface of IPv6 link scope and multicast, and
// the IPv4 broadcast address.
#pragma once
#include <cstdint>
#include <string>

#include <sys/socket.h>

struct SNetConfig {
    std::string resolverFile = "/etc/resolv.conf";
    std::string interfaceName;  // empty: the first non-loopback interface
    std::string broadcastAddress = "255.255.255.255";
};
SNetConfig& Net_Config();

struct SNetAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

// True when the first name server of the resolver file is an IPv6 address
// (logs "Network is IPv6" or "Network is IPv4").
bool Net_IsIPv6();
// A socket address of the family for a host text; false on failure with the
// resolver's code kept (Net_LastResolverError).
bool Net_ResolveAddress(const char* text, bool ipv6, SNetAddress* out);
int Net_LastResolverError();
void Net_SetPort(SNetAddress* address, int32_t port);
// Dotted or colon text of the address.
std::string Net_AddressText(const SNetAddress& address);
// The local port a descriptor is bound to, 0 when it is bound to none.
int32_t Net_BoundPort(int descriptor);
// The index of the configured interface, 0 when there is none.
unsigned Net_InterfaceIndex();
// network_resolve: the address text of a host, empty when it does not resolve.
std::string klSocketM_AddressText(const char* text);
