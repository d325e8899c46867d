#pragma once

// A system's address as the networking kit names it: an IPv4 address in
// network byte order, a port in host order and the index of the system in
// the peer's table. The unassigned address has every address and port bit
// set. Equality compares address and port only.

#include <cstdint>
#include <string>

namespace netkit
{
class BitStream;

struct SystemAddress
{
    // The bytes in memory are the address's bytes in dotted order.
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;
    uint16_t systemIndex = 0xFFFF;

    SystemAddress() = default;
    SystemAddress(uint32_t address, uint16_t addressPort) : binaryAddress(address), port(addressPort) {}
    // From a dotted literal or "localhost"; unassigned when the text is neither.
    SystemAddress(const char* host, uint16_t addressPort);

    bool operator==(const SystemAddress& other) const
    {
        return binaryAddress == other.binaryAddress && port == other.port;
    }
    bool operator!=(const SystemAddress& other) const { return !(*this == other); }
    bool IsUnassigned() const { return binaryAddress == 0xFFFFFFFFu && port == 0xFFFF; }

    // Sets the address from a dotted literal or "localhost" (the port
    // stays); false, and nothing changed, for any other text.
    bool SetBinaryAddress(const char* host);
    // The dotted address, with ":" and the port when asked;
    // "UNASSIGNED_SYSTEM_ADDRESS" for the unassigned address.
    std::string ToString(bool withPort = true) const;
};

inline const SystemAddress kUnassignedSystemAddress{};

// The wire form: the complement of the four address bytes, then the port.
void WriteSystemAddress(BitStream& stream, const SystemAddress& address);
bool ReadSystemAddress(BitStream& stream, SystemAddress& address);

// The dotted form of a literal address or of "localhost"; false for any
// other text (the kit looks up no other names).
bool ResolveHostName(const char* host, std::string& dotted);

// The kit's millisecond clock (monotonic) and a sleep; 0 ms yields.
uint64_t GetTimeMs();
void SleepMs(unsigned milliseconds);
} // namespace netkit
