/*
 * Measures one round trip on a thread of its own and hands the result back through a request
 * object with two owners. The thread entry resets the request, sends an echo packet on an ICMP
 * socket and waits for an answer. Each way out passes through Finish exactly once, after which the
 * thread must not touch the request again. The time is final once the done flag is set, and -1
 * then means failure.
 */
#include "Runtime/Network/Ping.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Platform/NetKit/SystemAddress.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
constexpr size_t kEchoSize = 64;

// Prints the text with the current system error.
void PrintSystemError(const char* text)
{
    PrintConsole("%s: %s\n", text, std::strerror(errno));
}

// The measurement has ended: the time, then done.
void Finish(Ping& ping, int32_t time)
{
    // The two setters lock separately, so the time goes first: whoever sees the done flag finds
    // the final time. The release comes last because it may destroy the request.
    ping.SetTime(time);
    ping.SetIsDone(true);
    ping.Release();
}

// The complement of the 16-bit big-endian word sum with carries added back in; an odd last byte
// counts as the high half of a word. For the echo request the sum is 0x0800 + 28 * 0x5858 =
// 0x9B1A0, folded 0xB1A9, and the result 0x4E56.
uint16_t InternetChecksum(const uint8_t* data, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    if (length % 2 != 0)
        sum += static_cast<uint32_t>(data[length - 1] << 8);
    // One fold can carry again: 0x1FFFF becomes 0x10000 and only then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}
} // namespace

Ping::Ping(std::string address) : m_IPAddress(std::move(address)) {}

void Ping::Release()
{
    // fetch_sub answers the count before the subtraction, so 1 marks the last owner. The
    // acquire-release order makes the other owner's writes visible before the delete.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

int32_t Ping::GetTime()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Time;
}

void Ping::SetTime(int32_t time)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Time = time;
}

bool Ping::GetIsDone()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_IsDone != 0;
}

void Ping::SetIsDone(bool done)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_IsDone = done ? 1 : 0;
}

std::string Ping::GetAddress()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_IPAddress;
}

void BuildEchoRequest(uint8_t (&packet)[64])
{
    std::memset(packet, 0, sizeof(packet));
    packet[0] = 8;
    packet[1] = 0;
    std::memset(packet + 8, 'X', sizeof(packet) - 8);
    // The checksum covers its own field, which must still be zero here.
    const uint16_t checksum = InternetChecksum(packet, sizeof(packet));
    packet[2] = static_cast<uint8_t>(checksum >> 8);
    packet[3] = static_cast<uint8_t>(checksum & 0xFF);
}

void* PingThreadMain(void* userData)
{
    Ping& ping = *static_cast<Ping*>(userData);
    ping.SetTime(-1);
    ping.SetIsDone(false);

    const std::string address = ping.GetAddress();
    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (address.empty() || inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1)
    {
        // A waiter must not wait for ever: the measurement ends as failed.
        ErrorString(address.empty() ? "No IP present in PingTime structure." : "Ping: Error during connect");
        Finish(ping, -1);
        return nullptr;
    }
    // A datagram ICMP socket does not need the raw-socket privilege; where the system refuses it,
    // the ping ends with -1.
    const int handle = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (handle < 0)
    {
        PrintSystemError("Ping: Error creating socket");
        Finish(ping, -1);
        return nullptr;
    }
    timeval timeout{};
    // Bounds the wait in recv to one second, after which it fails and the time stays -1.
    timeout.tv_sec = 1;
    if (setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
    {
        // Printed before the close, which may overwrite errno.
        PrintSystemError("Ping: Error setting socket options");
        close(handle);
        Finish(ping, -1);
        return nullptr;
    }
    // Connecting sets the peer, so send and recv below need no address.
    if (connect(handle, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0)
    {
        PrintSystemError("Ping: Error during connect");
        close(handle);
        Finish(ping, -1);
        return nullptr;
    }
    uint8_t request[kEchoSize];
    BuildEchoRequest(request);
    // Taken right before the send, so that the socket setup does not count towards the round trip.
    const uint64_t sentAt = netkit::GetTimeMs();
    if (send(handle, request, sizeof(request), 0) != static_cast<ssize_t>(sizeof(request)))
    {
        PrintSystemError("Ping: Error sending ICMP packet");
        close(handle);
        Finish(ping, -1);
        return nullptr;
    }
    uint8_t reply[kEchoSize];
    const ssize_t received = recv(handle, reply, sizeof(reply), 0);
    int32_t time = -1;
    if (received < 0)
        PrintSystemError("Ping: Error receiving ICMP packet response. Possibly a timeout.");
    else if (received == 0)
        PrintConsole("Ping: Nothing to receive\n");
    else
        time = static_cast<int32_t>(netkit::GetTimeMs() - sentAt);
    // A failed close is only logged; a time already measured stands.
    if (close(handle) != 0)
        PrintSystemError("Ping: Error closing socket");
    Finish(ping, time);
    return nullptr;
}
