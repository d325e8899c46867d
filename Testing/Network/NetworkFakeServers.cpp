#include "Testing/Network/NetworkFakeServers.h"

#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/NatClients.h"

namespace
{
uint64_t AddressKey(const netkit::SystemAddress& address)
{
    return (uint64_t(address.binaryAddress) << 16) | address.port;
}

constexpr uint8_t kProxiedClientInit = 132;
constexpr uint8_t kRelay = 134;
constexpr uint8_t kRelayed = 135;
constexpr uint8_t kRelayService = 136;
constexpr uint8_t kClientInit = 131;
constexpr uint8_t kPortTestRequest = 253;
constexpr uint8_t kPortTestResult = 254;

// A message relayed to a server: 135, the client's address, then the inner message.
netkit::BitStream Relayed(const netkit::SystemAddress& client, const uint8_t* inner, size_t length)
{
    netkit::BitStream relayed;
    relayed.Write(kRelayed);
    netkit::WriteSystemAddress(relayed, client);
    relayed.WriteBytes(inner, length);
    return relayed;
}
} // namespace

FakeNetworkServer::~FakeNetworkServer() = default;

bool FakeNetworkServer::Start(const char* password)
{
    netkit::SocketDescriptor descriptor;
    descriptor.hostAddress = "127.0.0.1";
    if (!m_Peer.Startup(32, 1, &descriptor, 1))
        return false;
    if (password != nullptr)
        m_Peer.SetIncomingPassword(password, static_cast<int>(std::char_traits<char>::length(password)));
    m_Port = m_Peer.GetInternalID().port;
    m_Stop = false;
    m_Thread = std::thread(&FakeNetworkServer::Run, this);
    return true;
}

void FakeNetworkServer::Stop()
{
    m_Stop = true;
    if (m_Thread.joinable())
        m_Thread.join();
    m_Peer.Shutdown(0);
}

void FakeNetworkServer::Run()
{
    while (!m_Stop)
    {
        netkit::Packet* packet = m_Peer.Receive();
        if (packet == nullptr)
        {
            netkit::SleepMs(1);
            continue;
        }
        if (packet->length > 0)
            Handle(*packet);
        m_Peer.DeallocatePacket(packet);
    }
}

bool FakeNetworkServer::Reply(const netkit::BitStream& stream, const netkit::SystemAddress& to)
{
    return m_Peer.Send(stream, 1, netkit::kReliableOrdered, 0, to, false);
}

bool FakeFacilitator::Knows(uint64_t guid) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Connected.count(guid) != 0;
}

void FakeFacilitator::Handle(netkit::Packet& packet)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    switch (packet.data[0])
    {
    case netkit::kMessageNewIncomingConnection:
        m_Connected[packet.guid.value] = packet.systemAddress;
        break;
    case netkit::kMessageDisconnectionNotification:
    case netkit::kMessageConnectionLost:
        m_Connected.erase(packet.guid.value);
        break;
    case netkit::kMessageNatPunchthroughRequest:
    {
        netkit::BitStream in(packet.data, packet.length);
        in.IgnoreBytes(1);
        netkit::PeerGUID target;
        if (!in.Read(target.value))
            break;
        auto found = m_Connected.find(target.value);
        if (found == m_Connected.end())
        {
            netkit::BitStream answer;
            answer.Write(static_cast<uint8_t>(netkit::kMessageNatTargetNotConnected));
            answer.Write(target.value);
            Reply(answer, packet.systemAddress);
            break;
        }
        netkit::BitStream toRequester;
        netkit::WriteNatConnectAt(toRequester, target, found->second, true);
        Reply(toRequester, packet.systemAddress);
        netkit::BitStream toTarget;
        netkit::WriteNatConnectAt(toTarget, packet.guid, packet.systemAddress, false);
        Reply(toTarget, found->second);
        break;
    }
    default:
        break;
    }
}

void FakeProxy::Handle(netkit::Packet& packet)
{
    netkit::BitStream in(packet.data, packet.length);
    in.IgnoreBytes(1);
    switch (packet.data[0])
    {
    case kRelayService:
    {
        netkit::BitStream answer;
        answer.Write(kRelayService);
        answer.Write(uint32_t(1));
        answer.Write(static_cast<uint16_t>(m_RelayPortSet ? m_RelayPort.load() : GetPort()));
        Reply(answer, packet.systemAddress);
        break;
    }
    case kProxiedClientInit:
    {
        uint32_t version = 0;
        netkit::SystemAddress server;
        if (!in.Read(version) || !netkit::ReadSystemAddress(in, server))
            break;
        m_ServerOfClient[AddressKey(packet.systemAddress)] = server;
        const uint8_t init[] = {kClientInit, 0, 0, 0, 1};
        Reply(Relayed(packet.systemAddress, init, sizeof(init)), server);
        break;
    }
    case kRelay:
    {
        netkit::SystemAddress client;
        if (!netkit::ReadSystemAddress(in, client) || packet.length <= 7)
            break;
        m_Peer.Send(packet.data + 7, packet.length - 7, 1, netkit::kReliableOrdered, 0, client, false);
        break;
    }
    case netkit::kMessageDisconnectionNotification:
    case netkit::kMessageConnectionLost:
    {
        auto found = m_ServerOfClient.find(AddressKey(packet.systemAddress));
        if (found == m_ServerOfClient.end())
            break;
        const uint8_t notice = netkit::kMessageDisconnectionNotification;
        Reply(Relayed(packet.systemAddress, &notice, 1), found->second);
        m_ServerOfClient.erase(found);
        break;
    }
    default:
    {
        // Anything else from a relayed client goes to its server.
        auto found = m_ServerOfClient.find(AddressKey(packet.systemAddress));
        if (found == m_ServerOfClient.end())
            break;
        Reply(Relayed(packet.systemAddress, packet.data, packet.length), found->second);
        break;
    }
    }
}

void FakeConnectionTester::Handle(netkit::Packet& packet)
{
    netkit::BitStream in(packet.data, packet.length);
    in.IgnoreBytes(1);
    switch (packet.data[0])
    {
    case kPortTestRequest:
    {
        uint32_t port = 0;
        if (!in.Read(port))
            break;
        if (m_AnswerPortTest)
        {
            netkit::BitStream answer;
            answer.Write(kPortTestResult);
            Reply(answer, packet.systemAddress);
        }
        else
        {
            m_Peer.Connect("127.0.0.1", static_cast<uint16_t>(port), nullptr, 0, 4, 250);
        }
        break;
    }
    case netkit::kMessageNatTypeDetectionRequest:
    {
        netkit::BitStream answer;
        answer.Write(static_cast<uint8_t>(netkit::kMessageNatTypeDetectionResult));
        answer.Write(m_NatType.load());
        m_Peer.Send(answer, 1, netkit::kReliable, 0, packet.systemAddress, false);
        break;
    }
    default:
        break;
    }
}
