/*
 * Turns addresses between text, memory and wire form, and supplies the clock and sleep. Text goes
 * through ResolveHostName first, which settles "localhost" without any lookup, and then through
 * inet_pton; the result is stored only once both succeed.
 */
#include "Platform/NetKit/SystemAddress.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "Platform/NetKit/BitStream.h"

namespace netkit
{
SystemAddress::SystemAddress(const char* host, uint16_t addressPort) : port(addressPort)
{
    if (host != nullptr)
        SetBinaryAddress(host);
}

bool SystemAddress::SetBinaryAddress(const char* host)
{
    std::string dotted;
    if (!ResolveHostName(host, dotted))
        return false;
    in_addr address{};
    if (inet_pton(AF_INET, dotted.c_str(), &address) != 1)
        return false;
    binaryAddress = address.s_addr;
    return true;
}

std::string SystemAddress::ToString(bool withPort) const
{
    if (IsUnassigned())
        return "UNASSIGNED_SYSTEM_ADDRESS";
    in_addr address{};
    address.s_addr = binaryAddress;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof(text));
    std::string result = text;
    if (withPort)
        result += ":" + std::to_string(port);
    return result;
}

void WriteSystemAddress(BitStream& stream, const SystemAddress& address)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &address.binaryAddress, 4);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(~byte);
    stream.WriteBytes(bytes, 4);
    stream.Write(address.port);
}

bool ReadSystemAddress(BitStream& stream, SystemAddress& address)
{
    // 32 address bits and 16 port bits. Checking both at once leaves the address untouched when
    // the data is short.
    if (stream.GetNumberOfUnreadBits() < 48)
        return false;
    uint8_t bytes[4];
    stream.ReadBytes(bytes, 4);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(~byte);
    std::memcpy(&address.binaryAddress, bytes, 4);
    stream.Read(address.port);
    return true;
}

bool ResolveHostName(const char* host, std::string& dotted)
{
    if (host == nullptr)
        return false;
    if (std::strcmp(host, "localhost") == 0)
    {
        dotted = "127.0.0.1";
        return true;
    }
    in_addr address{};
    if (inet_pton(AF_INET, host, &address) != 1)
        return false;
    dotted = host;
    return true;
}

uint64_t GetTimeMs()
{
    using namespace std::chrono;
    // steady_clock's epoch is arbitrary, so only differences between two readings on the same
    // machine mean anything.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SleepMs(unsigned milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
} // namespace netkit
