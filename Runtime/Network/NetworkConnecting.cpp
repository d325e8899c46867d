// Connecting by address, through the proxy and by GUID with punch-through,
// the facilitator's redirect, and the connection test.

#include <cmath>

#include "Platform/NetKit/MessageIdentifiers.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"

namespace
{
constexpr unsigned kConnectAttempts = 12;
constexpr unsigned kConnectAttemptIntervalMs = 500;
constexpr const char* kConnectRefused =
    "Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.";

void LogAlways(uint32_t mode, const EngineString& text)
{
    ReportLogMessage(text.c_str(), 0, "", 0, mode, 0);
}

bool ConnectTo(netkit::Peer& peer, const netkit::SystemAddress& address, const std::string& password)
{
    const std::string host = address.ToString(false);
    return peer.Connect(host.c_str(), address.port, password.c_str(), static_cast<int>(password.size()),
                        kConnectAttempts, kConnectAttemptIntervalMs);
}
} // namespace

void NetworkManager::ResolveAddress(netkit::SystemAddress& address, const std::string& hostName,
                                    const char* errorText)
{
    if (address.binaryAddress != 0)
        return;
    std::string dotted;
    if (netkit::ResolveHostName(hostName.c_str(), dotted))
        address.SetBinaryAddress(dotted.c_str());
    else
        LogAlways(kLogModeError, errorText);
}

int32_t NetworkManager::ConnectToGUID(netkit::PeerGUID guid, int32_t localPort, const std::string& password)
{
    if (!m_UseNAT)
    {
        m_UseNAT = true;
        m_Peer->AttachPlugin(&m_NatPunchthrough);
    }
    Disconnect(200, true);
    netkit::SocketDescriptor descriptor;
    descriptor.port = static_cast<uint16_t>(localPort);
    if (!m_Peer->Startup(2, 1, &descriptor, 1))
    {
        LogAlways(kLogModeError, "Failed to initialize network connection before connecting.");
        return -2;
    }
    ResolveAddress(
        m_FacilitatorAddress, m_FacilitatorHostName,
        "Cannot resolve facilitator address, make sure you are connected to the internet before connecting "
        "to a server with NAT punchthrough enabled");
    if (!ConnectTo(*m_Peer, m_FacilitatorAddress, std::string()))
    {
        LogAlways(kLogModeError, FormatString("Failed to connect to NAT facilitator at %s\n",
                                              m_FacilitatorAddress.ToString().c_str()));
        return -2;
    }
    NetworkInfo(0, "Sent connect request to facilitator at %s\n", m_FacilitatorAddress.ToString().c_str());
    if (!password.empty())
        m_ServerPassword = password;
    m_ConnectTargetGUID = guid;
    return 0;
}

int32_t NetworkManager::ConnectToAddress(const std::string& host, uint16_t port, const std::string& password)
{
    DetachNAT();
    if (m_UseProxy)
    {
        ResolveAddress(
            m_ProxyAddress, m_ProxyHostName,
            "Cannot resolve proxy address, make sure you are connected to the internet before connecting to "
            "a server.");
        if (!ConnectTo(*m_Peer, m_ProxyAddress, m_ProxyPassword))
        {
            LogAlways(kLogModeError, FormatString("Failed to connect to proxy server at %s\n",
                                                  m_ProxyAddress.ToString().c_str()));
            return -2;
        }
        NetworkInfo(0, "Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
        // A dotted address, optionally with ":port" (the given port wins), or "localhost".
        std::string name = host;
        const size_t colon = name.find(':');
        if (colon != std::string::npos)
            name.resize(colon);
        m_ServerAddress = netkit::SystemAddress(name.c_str(), port);
        if (!password.empty())
            m_ServerPassword = password;
    }
    else if (!m_Peer->Connect(host.c_str(), port, password.c_str(), static_cast<int>(password.size()),
                              kConnectAttempts, kConnectAttemptIntervalMs))
    {
        LogAlways(kLogModeError, kConnectRefused);
        return -3;
    }
    NetworkInfo(0, "Running as client. No player ID set yet.");
    return 0;
}

void NetworkManager::SwitchFacilitator(const netkit::SystemAddress& address)
{
    // Whether we were connected is asked before closing: once closed, the
    // kit no longer counts the connection.
    const netkit::SystemAddress old = m_FacilitatorAddress;
    const bool wasConnected = m_Peer->IsConnected(old);
    m_Peer->CloseConnection(old, true, 0, 3);
    m_OldFacilitatorAddress = old;
    m_FacilitatorAddress = address;
    if (wasConnected && !ConnectTo(*m_Peer, m_FacilitatorAddress, std::string()))
        LogAlways(kLogModeError, "Internal problem connecting to new facilitator address");
}

void NetworkManager::NatResult(uint8_t messageID)
{
    const netkit::SystemAddress sender = m_Packet->systemAddress;
    netkit::BitStream stream(m_Packet->data, m_Packet->length);
    stream.IgnoreBytes(1);
    switch (messageID)
    {
    case netkit::kMessageNatTargetNotConnected:
    case netkit::kMessageNatTargetConnectionLost:
    {
        netkit::PeerGUID target = netkit::kUnassignedPeerGUID;
        stream.Read(target.value);
        if (messageID == netkit::kMessageNatTargetNotConnected)
            LogAlways(kLogModeError,
                      FormatString("NAT target %s not connected to NAT facilitator %s\n",
                                   target.ToString().c_str(), m_FacilitatorAddress.ToString().c_str()));
        else
            LogAlways(kLogModeError,
                      FormatString("Connection to target %s lost\n", target.ToString().c_str()));
        SendNetworkMessage(kOnFailedToConnect, messageID);
        break;
    }
    case netkit::kMessageNatPunchthroughFailed:
    {
        bool initiated = false;
        stream.Read(initiated);
        const std::string target = m_Packet->guid.ToString();
        if (initiated)
        {
            LogAlways(kLogModeError, FormatString("Initiating NAT punchthrough attempt to target %s failed\n",
                                                  target.c_str()));
            SendNetworkMessage(kOnFailedToConnect, messageID);
        }
        else
        {
            LogAlways(
                kLogModeError,
                FormatString("Receiving NAT punchthrough attempt from target %s failed\n", target.c_str()));
        }
        break;
    }
    default:
    {
        if (m_Packet->length > 1 && m_Packet->data[1] != 0)
        {
            NetworkInfo(0, "Successfully performed NAT punchthrough to %s\n", sender.ToString().c_str());
            m_ServerAddress = sender;
            if (!ConnectTo(*m_Peer, sender, m_ServerPassword))
                LogAlways(kLogModeError, kConnectRefused);
        }
        else
        {
            NetworkInfo(0, "Successfully accepted NAT punchthrough connection from %s\n",
                        sender.ToString().c_str());
        }
        break;
    }
    }
}

int32_t NetworkManager::TestConnection(int32_t testType)
{
    if (m_ConnTester != nullptr && m_ConnTester->GetTestType() > 0)
        return m_ConnTesterStatus;
    ResolveAddress(
        m_ConnTesterAddress, m_ConnTesterHostName,
        "Cannot resolve connection tester address, make sure you are connected to the internet before "
        "testing the connection.");
    m_ConnTester = std::make_unique<ConnectionTester>(*this, m_ConnTesterAddress, testType,
                                                      static_cast<int64_t>(std::floor(Realtime())));
    m_ConnTesterStatus = m_ConnTester->Start() ? ConnectionTester::kStatusRunning : m_ConnTester->GetStatus();
    return m_ConnTesterStatus;
}

int32_t NetworkManager::PollConnectionTest()
{
    if (m_ConnTester == nullptr)
        return m_ConnTesterStatus;
    return m_ConnTester->Poll(static_cast<int64_t>(std::floor(Realtime())));
}
