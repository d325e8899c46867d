/*
 * Runs one reachability test as a small state machine on a peer of its own. Start opens the peer
 * and connects, then the owner calls Poll repeatedly, which hands packets to HandlePacket until an
 * answer, a failure or the time-out ends the test. An accepted connection triggers the actual
 * request. m_TestType doubles as the running flag: it is positive during the test, and zero stops
 * both the time-out check and the packet loop, while m_Status keeps the result for later polls.
 */
#include "Runtime/Network/ConnectionTester.h"

#include "Platform/NetKit/MessageIdentifiers.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Network/NetworkManager.h"

namespace
{
// Message numbers of the port test: the request carries the first as its leading byte, and the
// tester's answer arrives with the second.
constexpr uint8_t kPortTestRequest = 253;
constexpr uint8_t kPortTestResult = 254;
// Indexed by the type byte of the NAT result: type 0 gives 2 and type 3 gives 5. HandlePacket's
// bound of 5 must stay equal to the number of entries.
constexpr int32_t kNatTypeStatus[] = {2, 7, 8, 5, 6};
} // namespace

// Nothing is sent yet; the time-out already counts from the start time passed in, not from Start.
ConnectionTester::ConnectionTester(NetworkManager& manager, const netkit::SystemAddress& address,
                                   int32_t testType, int64_t startTimeSeconds)
    : m_Manager(manager), m_TestType(testType), m_Peer(std::make_unique<netkit::Peer>()),
      m_NatTypeDetection(std::make_unique<netkit::NatTypeDetectionClient>()), m_Address(address),
      m_StartTime(startTimeSeconds)
{
    m_Peer->AttachPlugin(m_NatTypeDetection.get());
}

ConnectionTester::~ConnectionTester()
{
    // The peer was given a raw pointer to the detection plugin, so the plugin has to be detached
    // before it is destroyed.
    m_Peer->DetachPlugin(m_NatTypeDetection.get());
    m_NatTypeDetection.reset();
    m_Peer->Shutdown(0);
    m_Peer->DetachPlugin(&m_NatPunchthrough);
}

bool ConnectionTester::Start()
{
    netkit::SocketDescriptor descriptor;
    const std::string host = m_Address.ToString(false);
    // Connect is tried only after a successful Startup; a refusal of either ends the test in the
    // same way.
    if (!m_Peer->Startup(1, 1, &descriptor, 1) || !m_Peer->Connect(host.c_str(), m_Address.port, nullptr, 0))
    {
        m_Manager.NetworkError(0, "Failed to connect to connection tester at %s",
                               m_Address.ToString().c_str());
        Finish(kStatusFailed);
        return false;
    }
    return true;
}

void ConnectionTester::Finish(int32_t status)
{
    m_Status = status;
    // Zero marks the test as ended, which makes Poll leave its packet loop and keeps the time-out
    // from replacing this status.
    m_TestType = 0;
    m_Peer->Shutdown(200, 0, 3);
}

int32_t ConnectionTester::Poll(int64_t nowSeconds)
{
    // A test started at second 100 still runs at 160 and times out at 161. A finished test has
    // type 0 and skips this.
    if (m_TestType > 0 && nowSeconds - m_StartTime >= kTimeoutSeconds)
    {
        ReportLogMessage("Timeout during connection test", 0, "", 0, kLogModeLog, 0);
        m_TestType = 0;
        // The time-out is the test's result from now on.
        m_Status = kStatusFailed;
        m_Peer->Shutdown(200, 0, 3);
        return kStatusFailed;
    }
    // The type is tested again for each packet because handling one may finish the test; packets
    // behind it are then left alone.
    while (m_TestType > 0 && m_Peer->IsActive())
    {
        netkit::Packet* packet = m_Peer->Receive();
        if (packet == nullptr)
            break;
        HandlePacket(*packet);
        m_Peer->DeallocatePacket(packet);
    }
    return m_Status;
}

void ConnectionTester::HandlePacket(const netkit::Packet& packet)
{
    // An empty packet is read as id 0, so its data is not touched.
    const uint8_t id = packet.length > 0 ? packet.data[0] : 0;
    switch (id)
    {
    case netkit::kMessageAlreadyConnected:
        m_Manager.NetworkInfo(0, "Already connected to connection tester, attempting to trigger new test.");
        RequestConnectionTest();
        break;
    case netkit::kMessageConnectionRequestAccepted:
        RequestConnectionTest();
        break;
    case netkit::kMessageConnectionAttemptFailed:
        m_Manager.NetworkInfo(0, "Failed to connect to connection tester at %s",
                              packet.systemAddress.ToString().c_str());
        Finish(kStatusFailed);
        break;
    case netkit::kMessageNoFreeIncomingConnections:
        m_Manager.NetworkError(0, "The connection tester is not accepting new connections, test finished.");
        Finish(kStatusFailed);
        break;
    case netkit::kMessageDisconnectionNotification:
        m_Manager.NetworkInfo(0, "Disconnected from connection tester.");
        Finish(kStatusFailed);
        break;
    case netkit::kMessageConnectionLost:
        m_Manager.NetworkError(0, "Lost connection to connection tester.");
        Finish(kStatusFailed);
        break;
    case netkit::kMessageConnectionBanned:
        m_Manager.NetworkInfo(0, "The connection tester has banned this connection.");
        Finish(kStatusFailed);
        break;
    case netkit::kMessageNatTypeDetectionResult:
    {
        // A message without the type byte becomes -1 and takes the invalid-type branch, like a
        // type of 5 or more.
        const int type = packet.length > 1 ? packet.data[1] : -1;
        if (type >= 0 && type < 5)
        {
            Finish(kNatTypeStatus[type]);
        }
        else
        {
            m_Manager.NetworkError(0, "Connection Tester returned invalid NAT type.");
            Finish(kStatusFailed);
        }
        break;
    }
    case kPortTestResult:
        Finish(kStatusPortTestAnswered);
        break;
    // An unknown message is logged but does not end the test.
    default:
        m_Manager.NetworkInfo(0, "Received invalid message type %d from connection tester at %s", id,
                              packet.systemAddress.ToString().c_str());
        break;
    }
}

void ConnectionTester::RequestConnectionTest()
{
    if (m_TestType == 1)
    {
        m_Manager.NetworkInfo(0, "Starting NAT connection test.");
        m_NatTypeDetection->DetectNATType(m_Address);
        return;
    }
    netkit::BitStream request;
    request.Write(kPortTestRequest);
    // The port follows the id byte as 32 bits; both the order and the width are part of the
    // message.
    const uint32_t port = m_Manager.GetLocalPort();
    request.Write(port);
    m_Peer->Send(request, 1, netkit::kReliable, 0, m_Address, false);
    m_Manager.NetworkInfo(0, "Connection Tester requesting test on external IP and port %d",
                          static_cast<int>(port));
}
