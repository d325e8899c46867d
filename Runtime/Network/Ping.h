#pragma once

// A round-trip measurement to a dotted IPv4 address with one ICMP echo
// request, made on the network manager's ping thread. The request is shared
// by its creator and the thread: each holds a reference, and the last
// release destroys it.
//
// Threading: the fields are read and written under the request's lock; the
// reference count is atomic.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class Ping
{
public:
    // One reference, the creator's.
    explicit Ping(std::string address);
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    // Drops one reference; the request is gone with the last.
    void Release();

    // Round-trip time in milliseconds; -1 until measured or after a failure.
    int32_t GetTime();
    void SetTime(int32_t time);
    bool GetIsDone();
    void SetIsDone(bool done);
    std::string GetAddress();

private:
    ~Ping() = default;

    std::mutex m_Lock;
    int32_t m_Time = -1;
    int32_t m_IsDone = 0;
    std::string m_IPAddress;
    std::atomic<int32_t> m_RefCount{1};
};

// The ping thread's entry: one measurement of the request (a Ping*), whose
// reference it releases at the end; answers null.
void* PingThreadMain(void* ping);

// The 64-byte echo request: type 8, code 0, the Internet checksum, identifier
// and sequence 0, then 56 bytes of 'X'.
void BuildEchoRequest(uint8_t (&packet)[64]);
