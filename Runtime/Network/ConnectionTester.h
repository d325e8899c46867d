#pragma once

// A running test of this system's reachability against a connection tester:
// its own peer connects to the tester, asks for a NAT-type test (type 1) or a
// port test (another positive type), and the poll turns the tester's answer
// into a status: -2 failed or timed out, 2 reachable, 3 the tester answered
// the port test, 7, 8, 5, 6 for NAT types 1 to 4; -1 while it runs.
//
// Threading: main thread (the tester's peer runs its own service thread).

#include <cstdint>
#include <memory>

#include "Platform/NetKit/NatClients.h"
#include "Platform/NetKit/Peer.h"

class NetworkManager;

class ConnectionTester
{
public:
    static constexpr int32_t kStatusRunning = -1;
    static constexpr int32_t kStatusFailed = -2;
    static constexpr int32_t kStatusReachable = 2;
    static constexpr int32_t kStatusPortTestAnswered = 3;
    static constexpr int kTimeoutSeconds = 61;

    ConnectionTester(NetworkManager& manager, const netkit::SystemAddress& address, int32_t testType,
                     int64_t startTimeSeconds);
    ~ConnectionTester();

    // Starts the tester's peer and connects it to the tester; false (status
    // -2, test ended) when either is refused.
    bool Start();
    // Handles the tester's packets; the status (-2 once timed out).
    int32_t Poll(int64_t nowSeconds);
    void RequestConnectionTest();
    // Sets the status, ends the test and shuts the peer down.
    void Finish(int32_t status);

    int32_t GetStatus() const { return m_Status; }
    int32_t GetTestType() const { return m_TestType; }

private:
    void HandlePacket(const netkit::Packet& packet);

    NetworkManager& m_Manager;
    int32_t m_Status = kStatusRunning;
    int32_t m_TestType;
    std::unique_ptr<netkit::Peer> m_Peer;
    netkit::NatPunchthroughClient m_NatPunchthrough;
    std::unique_ptr<netkit::NatTypeDetectionClient> m_NatTypeDetection;
    netkit::SystemAddress m_Address;
    int64_t m_StartTime;
};
