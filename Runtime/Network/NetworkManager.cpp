/*
 * Runs the network peer for the engine: it starts and ends a server, takes in packets, sends the
 * state of synchronized views at a set rate and answers questions about players and views.
 * NetworkUpdate drives the work of a frame, handing packets either to the master-server interface
 * or to HandlePacket. The static RPC handlers get the manager back as user data and work on the
 * same player list, view lists and view-ID allocator. Disconnect is the common reset used by the
 * constructor, StartServer and application quit, so connection state has to be set after it.
 */
#include "Runtime/Network/NetworkManager.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "Platform/NetKit/MessageIdentifiers.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkScriptRPC.h"
#include "Runtime/Network/Ping.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/SerializeTypeName.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

// A prefab's asset GUID in the manager's map: "data[0]" to "data[3]".
template <> struct SerializeTraits<GUID>
{
    template <class TransferFunction> static void Transfer(GUID& data, TransferFunction& transfer)
    {
        // The four names are the keys of the stored data, so renaming one changes the serialized
        // format.
        transfer.Transfer(data.data[0], "data[0]");
        transfer.Transfer(data.data[1], "data[1]");
        transfer.Transfer(data.data[2], "data[2]");
        transfer.Transfer(data.data[3], "data[3]");
    }
};
ORVEX_SERIALIZE_TYPE_NAME(GUID, "GUID");

namespace
{
// Shared by the whole process rather than held per manager; null means that nobody listens.
NetworkManager::NotificationObserver s_NotificationObserver = nullptr;
constexpr uint16_t kLocalAddressProbePort = 80;

void LogV(uint32_t mode, int32_t instanceID, const char* format, va_list args)
{
    char buffer[kFormatStringBufferSize];
    // A longer message is cut to the buffer size, with the terminating zero kept.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    ReportLogMessage(buffer, 0, "", 0, mode, instanceID);
}

std::string FirstInterfaceAddress()
{
    char addresses[kMaxInterfaceAddresses][16];
    return GetInterfaceAddresses(addresses) > 0 ? std::string(addresses[0]) : std::string("0.0.0.0");
}
} // namespace

int GetInterfaceAddresses(char (&addresses)[kMaxInterfaceAddresses][16])
{
    std::memset(addresses, 0, sizeof(addresses));
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        PrintConsole("Error getting interface addresses: %s\n", std::strerror(errno));
        // With a null list the loop and the release below are skipped, so a failure returns 0.
        list = nullptr;
    }
    int count = 0;
    for (ifaddrs* entry = list; entry != nullptr && count < kMaxInterfaceAddresses; entry = entry->ifa_next)
    {
        // getifaddrs may list an interface without an address, so the pointer is tested before its
        // family is read.
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0 ||
            entry->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, addresses[count], 16) == nullptr)
        {
            PrintConsole("%s: inet_ntop failed!\n", entry->ifa_name);
            continue;
        }
        if (std::strcmp(addresses[count], "127.0.0.1") != 0)
            ++count;
    }
    if (list != nullptr)
        freeifaddrs(list);
    return count;
}

NetworkManager* GetNetworkManagerPtr()
{
    GameManager* manager = GetGameManagerPtrFromSlot(kNetworkManagerSlot);
    // The slot holds a general GameManager, so the class ID is compared before the cast; an empty
    // slot or another class gives null.
    return manager != nullptr && manager->GetClassID() == NetworkManager::kClassID
               ? static_cast<NetworkManager*>(manager)
               : nullptr;
}

void SetNetworkManager(NetworkManager* manager)
{
    SetGameManagerInSlot(kNetworkManagerSlot, manager);
}

NetworkManager::NetworkManager(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_Peer(std::make_unique<netkit::Peer>())
{
    // Must be set before the Disconnect call below, which reads it to decide whether to broadcast
    // a disconnection message.
    m_PeerType = kNetworkDisconnected;
    m_ProcessIncoming = true;
    // The remote side calls these handlers by name, so the strings must match those used for
    // sending. The manager goes along as user data because the handlers are static.
    m_Peer->RegisterRPC("__RPCNetworkInstantiate", &NetworkManager::RPCNetworkInstantiate, this);
    m_Peer->RegisterRPC("__RPCReceiveViewIDBatch", &NetworkManager::RPCReceiveViewIDBatch, this);
    m_Peer->RegisterRPC("__RPCRequestViewIDBatch", &NetworkManager::RPCRequestViewIDBatch, this);
    m_Peer->RegisterRPC("__RPCNetworkDestroy", &NetworkManager::RPCNetworkDestroy, this);
    RegisterKnownRPCNames(*this);
    m_Peer->SetOccasionalPing(true);
    m_UseNAT = false;
    m_MinimumAllocatableViewIDs = 100;
    Disconnect(0, true);
    m_ConnTester.reset();
    m_ServerAddress = netkit::kUnassignedSystemAddress;
    m_ServerPassword.clear();
    ResetEndpoints();
    // The batch size is 50, the minimum of allocatable IDs 100, and the player is -1 because there
    // is no connection yet. StartServer repeats the call with the real player.
    m_ViewIDAllocator.ResetBatches(50, 100, 0, -1);
}

NetworkManager::~NetworkManager() = default;

// Ends the users of shared data before the data itself: tester and ping thread first, then the
// queued pings, then the peer. Afterwards m_Peer is null, and methods such as NetworkUpdate and
// GetLocalPort use it unchecked, so they must not be called any more.
void NetworkManager::CleanupBeforeDestroy()
{
    m_ConnTester.reset();
    // A running measurement ends within its one-second time-out.
    m_PingThread.WaitForExit(false);
    // Gives back the reference QueuePing took for each entry. A ping whose measurement has started
    // is no longer in the queue and is not released here.
    for (Ping* ping : m_PingQueue)
        ping->Release();
    m_PingQueue.clear();
    if (m_Peer != nullptr)
    {
        // The plugin is a member of the manager, so the peer has to let go of it before shutting
        // down.
        m_Peer->DetachPlugin(&m_NatPunchthrough);
        m_Peer->Shutdown(0);
        m_Peer.reset();
    }
    m_SyncedViews.clear();
    m_UnsyncedViews.clear();
    m_AllViews.clear();
    GlobalGameManager::CleanupBeforeDestroy();
}

// Clears the numeric addresses and sets the default ports, but keeps the host names. StartServer
// passes name and address together to ResolveAddress when it needs them.
void NetworkManager::ResetEndpoints()
{
    m_FacilitatorAddress = netkit::SystemAddress(0u, kFacilitatorPort);
    m_ConnTesterAddress = netkit::SystemAddress(0u, kConnectionTesterPort);
    m_ConnTesterStatus = -1;
    m_MaxConnections = 0;
    m_ProxyAddress = netkit::SystemAddress(0u, kProxyPort);
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

void NetworkManager::Reset()
{
    GlobalGameManager::Reset();
    m_DebugLevel = 0;
    // Sends per second: 15 gives about 0.067 seconds between two rounds of view state in
    // NetworkUpdate.
    m_Sendrate = 15.0f;
    m_AssetToPrefab.clear();
}

void NetworkManager::AwakeAfterLoad(int awakeMode)
{
    GlobalGameManager::AwakeAfterLoad(awakeMode);
    // The reverse map is not serialized, so it is rebuilt from m_AssetToPrefab after each load.
    // Clearing first drops entries of an earlier load.
    m_PrefabToAsset.clear();
    for (const auto& entry : m_AssetToPrefab)
        m_PrefabToAsset.emplace(entry.second.GetInstanceID(), entry.first);
}

// One body serves reading, writing, remapping and the type tree, which keeps them in step. Names
// and order belong to the stored format.
template <class TransferFunction> void NetworkManager::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab");
}

void NetworkManager::TransferWrite(StreamWrite& transfer)
{
    Transfer(transfer);
}
void NetworkManager::TransferRead(StreamRead& transfer)
{
    Transfer(transfer);
}
void NetworkManager::TransferRemap(PPtrRemap& transfer)
{
    Transfer(transfer);
}
void NetworkManager::TransferTypeTree(TypeTreeBuild& transfer)
{
    Transfer(transfer);
}
void NetworkManager::TransferSwappedRead(SwappedStreamRead& transfer)
{
    Transfer(transfer);
}
void NetworkManager::TransferConvertingRead(ConvertingRead& transfer)
{
    Transfer(transfer);
}

void NetworkManager::RegisterClass()
{
    // The base class has to be known before a class that names it as parent is registered.
    RegisterBaseClassIfNeeded(GlobalGameManager::kClassID);
    RegisterObjectClass(kClassID, GlobalGameManager::kClassID, "NetworkManager", sizeof(NetworkManager),
                        &ProduceObjectOfClass<NetworkManager>, false);
}

// Logging and notifications

#define NETWORK_LOG_AT(minimumLevel, mode)                                                                   \
    if (m_DebugLevel < (minimumLevel))                                                                       \
        return;                                                                                              \
    va_list args;                                                                                            \
    va_start(args, format);                                                                                  \
    LogV((mode), instanceID, format, args);                                                                  \
    va_end(args)

// At level 0, which Reset sets, errors are logged while NetworkInfo needs level 1 and NetworkTrace
// level 2.
void NetworkManager::NetworkError(int32_t instanceID, const char* format, ...) const
{
    // The macro uses the parameter names format and instanceID and may return from the function,
    // so both names must stay and nothing should follow it.
    NETWORK_LOG_AT(0, kLogModeError);
}

void NetworkManager::NetworkInfo(int32_t instanceID, const char* format, ...) const
{
    NETWORK_LOG_AT(1, kLogModeLog);
}

void NetworkManager::NetworkTrace(int32_t instanceID, const char* format, ...) const
{
    NETWORK_LOG_AT(2, kLogModeLog);
}
#undef NETWORK_LOG_AT

void NetworkManager::SetNotificationObserver(NotificationObserver observer)
{
    s_NotificationObserver = observer;
}

// The observer hears the message before the game objects do. Its last argument tells a real
// argument, even 0, from the form without one.
void NetworkManager::SendNetworkMessage(const MessageIdentifier& message, int32_t argument)
{
    if (s_NotificationObserver != nullptr)
        s_NotificationObserver(message, argument, true);
    MessageData data;
    data.kind = kMessageParameterInt;
    data.value = argument;
    BroadcastMessageToActiveGameObjects(message, data);
}

void NetworkManager::SendNetworkMessageNoArgument(const MessageIdentifier& message)
{
    if (s_NotificationObserver != nullptr)
        s_NotificationObserver(message, 0, false);
    MessageData data;
    BroadcastMessageToActiveGameObjects(message, data);
}

double NetworkManager::Realtime() const
{
    // The time manager may not exist yet or any more, in which case the plain clock is used.
    if (const TimeManager* time = GetTimeManagerPtr())
        return time->GetRealtimeSinceStartup();
    return GetTimeSinceStartup();
}

// Queries

std::string NetworkManager::GetIPAddress(int32_t player)
{
    // Index -2 gets the proxy's address only on a server that uses the proxy. GetPort and GetGUID
    // make the same exception, so the three answers describe one endpoint; otherwise -2 is looked
    // up like any other index.
    if (player == -2 && IsServer() && m_UseProxy)
        return m_ProxyAddress.ToString(false);
    const netkit::SystemAddress address = GetAddressForPlayer(player);
    // An unknown player gives an empty string here, while GetPort gives 0 and GetGUID gives "0".
    return address.IsUnassigned() ? std::string() : address.ToString(false);
}

uint16_t NetworkManager::GetPort(int32_t player)
{
    if (player == -2 && IsServer() && m_UseProxy)
        return m_RelayPort;
    for (const PlayerRecord& record : m_Players)
    {
        if (record.m_PlayerIndex == player)
            return record.m_Address.port;
    }
    return 0;
}

std::string NetworkManager::GetExternalIP()
{
    return m_Peer->GetExternalID(netkit::kUnassignedSystemAddress).ToString(false);
}

uint16_t NetworkManager::GetExternalPort()
{
    return m_Peer->GetExternalID(netkit::kUnassignedSystemAddress).port;
}

// Finds the address this machine would use for outgoing traffic. Connecting a UDP socket sends no
// packet; it makes the system choose a route and bind a local address, which getsockname then
// reads. If either step fails, the first interface address is the answer.
std::string NetworkManager::GetLocalIP()
{
    // Descriptor 0 is a valid one: only a negative result fails.
    const int socketHandle = socket(AF_INET, SOCK_DGRAM, 0);
    if (socketHandle < 0)
    {
        PrintConsole("GetLocalIP: Error setting socket: %s\n", std::strerror(errno));
        return "0.0.0.0";
    }
    sockaddr_in probe{};
    probe.sin_family = AF_INET;
    probe.sin_port = htons(kLocalAddressProbePort);
    inet_pton(AF_INET, m_LocalAddressProbeHost.c_str(), &probe.sin_addr);
    if (connect(socketHandle, reinterpret_cast<const sockaddr*>(&probe), sizeof(probe)) != 0)
    {
        // The error text is taken before close, which may itself change errno.
        PrintConsole("GetLocalIP: Error during connect: %s\n", std::strerror(errno));
        close(socketHandle);
        return FirstInterfaceAddress();
    }
    sockaddr_in own{};
    socklen_t length = sizeof(own);
    if (getsockname(socketHandle, reinterpret_cast<sockaddr*>(&own), &length) != 0)
    {
        PrintConsole("GetLocalIP: Error using getsockname: %s\n", std::strerror(errno));
        close(socketHandle);
        return FirstInterfaceAddress();
    }
    close(socketHandle);
    // This text remains the answer if the conversion below fails.
    char text[INET_ADDRSTRLEN] = "0.0.0.0";
    inet_ntop(AF_INET, &own.sin_addr, text, sizeof(text));
    return text;
}

uint16_t NetworkManager::GetLocalPort()
{
    if (!m_Peer->IsActive())
        return 0;
    return m_Peer->GetInternalID().port;
}

std::string NetworkManager::GetGUID(int32_t player)
{
    if (player == -2 && IsServer() && m_UseProxy)
        return m_Peer->GetGuidFromSystemAddress(m_ProxyAddress).ToString();
    for (const PlayerRecord& record : m_Players)
    {
        if (record.m_PlayerIndex == player)
            return record.m_GUID;
    }
    return "0";
}

std::string NetworkManager::GetLocalGUID()
{
    return m_Peer->GetMyGUID().ToString();
}

bool NetworkManager::IsViewMine(const NetworkViewID& viewID)
{
    return GetViewOwner(viewID) == m_PlayerID;
}

int32_t NetworkManager::GetViewOwner(const NetworkViewID& viewID)
{
    return m_ViewIDAllocator.FindOwner(viewID);
}

// Walks the synchronized and then the unsynchronized views, so the cost grows with their number. A
// miss returns null, which callers must check.
NetworkView* NetworkManager::ViewIDLookup(const NetworkViewID& viewID)
{
    for (const NetworkViewList* list : {&m_SyncedViews, &m_UnsyncedViews})
    {
        for (NetworkViewNode* node = list->begin(); node != list->end(); node = node->GetNext())
        {
            if (node->GetData()->GetViewID() == viewID)
                return node->GetData();
        }
    }
    const std::string text = viewID.ToString();
    const EngineString message =
        FormatString("View ID %s not found during lookup. Strange behaviour may occur", text.c_str());
    // Reported directly rather than through NetworkError, so m_DebugLevel has no say in it.
    ReportLogMessage(message.c_str(), 0, "", 0, kLogModeError, 0);
    return nullptr;
}

int32_t NetworkManager::GetPlayerIndexForAddress(const netkit::SystemAddress& address) const
{
    for (const PlayerRecord& record : m_Players)
    {
        if (record.m_Address == address)
            return record.m_PlayerIndex;
    }
    // Stands for an address outside the player list; the view-ID handler tests for it before using
    // the index.
    return -1;
}

netkit::SystemAddress NetworkManager::GetAddressForPlayer(int32_t player) const
{
    for (const PlayerRecord& record : m_Players)
    {
        if (record.m_PlayerIndex == player)
            return record.m_Address;
    }
    return netkit::kUnassignedSystemAddress;
}

// The pointer leads into m_Players, so it must not be kept across a change of that list, such as
// the clearing in Disconnect.
PlayerRecord* NetworkManager::FindPlayer(const netkit::SystemAddress& address)
{
    for (PlayerRecord& record : m_Players)
    {
        if (record.m_Address == address)
            return &record;
    }
    return nullptr;
}

// Groups share 32 mask bits by remainder: group 33 tests bit 1, just as group 1 does. The cast to
// unsigned keeps the shift in range for a negative group too, so -1 tests bit 31. An address that
// is not in the player list is refused.
bool NetworkManager::MayReceiveFrom(const netkit::SystemAddress& address, int32_t group) const
{
    for (const PlayerRecord& record : m_Players)
    {
        if (record.m_Address == address)
            return (record.m_ReceiveGroupMask >> (static_cast<uint32_t>(group) % 32)) & 1;
    }
    return false;
}

bool NetworkManager::MaySendTo(const netkit::SystemAddress& address, int32_t group)
{
    if (const PlayerRecord* record = FindPlayer(address))
        return MaySendTo(*record, group);
    NetworkInfo(0, "NetworkPlayer instance not found for address %s, probably not connected",
                address.ToString().c_str());
    return false;
}

bool NetworkManager::IsPasswordProtected() const
{
    return !m_Peer->GetIncomingPassword().empty();
}

netkit::SystemAddress NetworkManager::GetOwnAddress() const
{
    return m_Peer->GetInternalID();
}

void NetworkManager::SetFacilitatorHost(const std::string& host, uint16_t port)
{
    m_FacilitatorHostName = host;
    // A new name makes the old numeric address stale, so it goes back to 0 and just the port is
    // kept. The proxy and the connection tester are treated alike.
    m_FacilitatorAddress = netkit::SystemAddress(0u, port);
}

void NetworkManager::SetProxyHost(const std::string& host, uint16_t port)
{
    m_ProxyHostName = host;
    m_ProxyAddress = netkit::SystemAddress(0u, port);
}

void NetworkManager::SetConnectionTesterHost(const std::string& host, uint16_t port)
{
    m_ConnTesterHostName = host;
    m_ConnTesterAddress = netkit::SystemAddress(0u, port);
}

// The frame

void NetworkManager::QueuePing(Ping& ping)
{
    // The queue holds its own reference, so the ping outlives a caller that drops it before its
    // turn comes.
    ping.Retain();
    m_PingQueue.push_back(&ping);
}

// The order is pings, packets, then outgoing state. Packets come first so that the state sent this
// frame already reflects what they changed, and sending is skipped if handling them left the peer
// inactive.
void NetworkManager::NetworkUpdate()
{
    // One measurement at a time on the ping thread.
    if (!m_PingQueue.empty() && !m_PingThread.IsRunning())
    {
        m_PingThread.WaitForExit(false); // joins the one that ended
        Ping* ping = m_PingQueue.front();
        // Taken out without a release, so the reference from QueuePing is still held when the
        // thread starts with this ping.
        m_PingQueue.pop_front();
        constexpr int kPingProcessor = 2;
        m_PingThread.Run(&PingThreadMain, ping, 0, kPingProcessor);
    }
    m_Packet = nullptr;
    // While incoming processing is off, packets stay with the peer and the loop below does not
    // run.
    if (m_ProcessIncoming)
        m_Packet = m_Peer->Receive();
    if (m_ConnTester != nullptr)
        m_ConnTesterStatus = PollConnectionTest();
    while (m_Packet != nullptr)
    {
        // A local copy is needed because HandlePacket sets m_Packet to null, and the packet must
        // still be given back afterwards.
        netkit::Packet* packet = m_Packet;
        // The master server's packets are the master-server interface's.
        MasterServerInterface* masterServer = GetMasterServerInterfacePtr();
        if (masterServer != nullptr && packet->systemAddress == masterServer->GetMasterServerAddress())
            masterServer->HandleMasterServerPacket(*packet);
        else
            HandlePacket(*packet);
        m_Peer->DeallocatePacket(packet);
        // Handling a packet may switch incoming processing off. The loop then stops at once, and
        // the remaining packets wait for a later update.
        if (!m_ProcessIncoming)
            break;
        m_Packet = m_Peer->Receive();
    }
    m_Packet = nullptr;
    EndUnansweredProbe();
    if (!m_Peer->IsActive())
        return;
    const float now = static_cast<float>(Realtime());
    // With a rate of 15 and a last send at 10.0, the next round goes out once the time passes
    // about 10.067. Without players there is nobody to send to, and the last send time is left
    // alone.
    if (now > m_LastSendTime + 1.0f / m_Sendrate && !m_Players.empty())
    {
        const netkit::SystemAddress own = GetOwnAddress();
        for (NetworkViewNode* node = m_SyncedViews.begin(); node != m_SyncedViews.end();)
        {
            // A script's serialization may take its own view out of the list.
            NetworkView& view = *node->GetData();
            node = node->GetNext();
            // A view goes out only if the bit of its group, taken modulo 32, is set in the send
            // mask.
            if (((m_SendGroupMask >> (static_cast<uint32_t>(view.GetGroup()) % 32)) & 1) == 0)
                continue;
            // The server passes state on to everyone but the view's owner, who is its source. A
            // client sends just the views it owns, and only to the server.
            if (IsServer())
                view.SendToAllButOwner();
            else if (IsClient() && view.GetOwnerAddress() == own)
                view.SendState(m_ServerAddress, false);
        }
        // Set to the current time rather than advanced by one interval, so a long frame is
        // followed by one round and not by a burst to catch up.
        m_LastSendTime = now;
    }
    netkit::SleepMs(0);
}

void NetworkManager::HandlePacket(netkit::Packet& packet)
{
    // ProcessPacket gets only the message ID, so the packet itself is reachable through m_Packet
    // while it runs.
    m_Packet = &packet;
    if (packet.length > 0)
    {
        uint8_t messageID = packet.data[0];
        // A timestamped message carries its ID after the 8-byte time.
        if (messageID == netkit::kMessageTimestamp && packet.length >= 10)
            messageID = packet.data[9];
        ProcessPacket(messageID);
    }
    m_Packet = nullptr;
}

// Returns the manager to the unconnected state, and can be called when there is no connection.
// With resetSecurity false the password and security settings stay, which lets StartServer use
// those made before it.
void NetworkManager::Disconnect(int32_t timeoutMs, bool resetSecurity)
{
    if (MasterServerInterface* masterServer = GetMasterServerInterfacePtr())
    {
        masterServer->UnregisterHost();
        masterServer->ShutdownQueryPeer();
    }
    m_Peer->Shutdown(timeoutMs > 0 ? static_cast<unsigned>(timeoutMs) : 0, 0, 3);
    // Sent before the player list and peer type are cleared, so receivers can still look them up.
    // The test keeps a manager that was not connected from announcing a disconnection.
    if (m_PeerType == kNetworkServer || m_PeerType == kNetworkClient)
        SendNetworkMessage(kOnDisconnectedFromServer, netkit::kMessageDisconnectionNotification);
    if (resetSecurity)
    {
        m_Peer->DisableSecurity();
        m_Peer->SetIncomingPassword(nullptr, 0);
    }
    m_Players.clear();
    m_PeerType = kNetworkDisconnected;
    m_ProcessIncoming = true;
    // No group may send until a connection sets the mask again; StartServer sets all 32 bits.
    m_SendGroupMask = 0;
    m_LevelPrefix = 0;
    m_ServerAddress = netkit::kUnassignedSystemAddress;
    m_ServerPassword.clear();
    m_PlayerID = -1;
    m_HighestPlayerID = 0;
    // Lies before any running time, so the first round of view state need not wait for an earlier
    // one.
    m_LastSendTime = -1.0f;
    m_ProbePending = false;
    m_UsedInitIndices.clear();
    m_RPCBuffer.clear();
    // The views outlive the connection, so each is told to drop what it remembers of it.
    for (NetworkViewNode* node = m_AllViews.begin(); node != m_AllViews.end(); node = node->GetNext())
        node->GetData()->ClearConnectionState();
}

// Acts only once the input manager confirms the quit; otherwise a running connection is left as it
// is.
void NetworkManager::NetworkOnApplicationQuit()
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr || !input->ShouldQuit())
        return;
    Disconnect(100, true);
    m_MinimumAllocatableViewIDs = 100;
    DetachNAT();
    m_ConnTester.reset();
    ResetEndpoints();
}

// m_UseNAT records whether the plugin is attached, so the two must change together. Disconnect
// touches neither, which is why this is a separate step.
void NetworkManager::DetachNAT()
{
    if (!m_UseNAT)
        return;
    m_UseNAT = false;
    m_Peer->DetachPlugin(&m_NatPunchthrough);
}

// Ends any earlier connection, then opens the port and sets up the state of a server. False means
// that the port could not be opened, and the manager is then left disconnected. Trouble in
// reaching the facilitator or the proxy is logged, but the server still starts and the result is
// true.
bool NetworkManager::StartServer(uint16_t port, int32_t maxConnections, int32_t playerID, bool useNAT)
{
    Disconnect(0, false);
    netkit::SocketDescriptor descriptor;
    descriptor.port = port;
    if (!m_Peer->Startup(static_cast<unsigned>(maxConnections), 1, &descriptor, 1))
    {
        ReportLogMessage("Failed to initialize network interface. Is the listen port already in use?", 0, "",
                         0, kLogModeError, 0);
        return false;
    }
    // These fields must follow Disconnect, which would reset them, and Startup, so that a failed
    // start does not look like a server.
    m_PeerType = kNetworkServer;
    m_PlayerID = playerID;
    m_MaxConnections = maxConnections;
    m_SendGroupMask = 0xFFFFFFFFu;
    if (useNAT)
    {
        // Reachable by GUID: the facilitator knows the server while it is connected.
        if (!m_UseNAT)
            m_Peer->AttachPlugin(&m_NatPunchthrough);
        // The flag may still be true from an earlier server, and the test above then prevents a
        // second attachment.
        m_UseNAT = true;
        ResolveAddress(
            m_FacilitatorAddress, m_FacilitatorHostName,
            "Cannot resolve facilitator address, make sure you are connected to the internet before "
            "connecting to a server with NAT punchthrough enabled");
        const std::string host = m_FacilitatorAddress.ToString(false);
        if (!m_Peer->Connect(host.c_str(), m_FacilitatorAddress.port, nullptr, 0, 12, 500))
            ReportLogMessage(FormatString("Failed to connect to NAT facilitator at %s\n",
                                          m_FacilitatorAddress.ToString().c_str())
                                 .c_str(),
                             0, "", 0, kLogModeError, 0);
    }
    else
    {
        // An earlier server may have left the plugin attached, so it is taken off when this one
        // does without it.
        DetachNAT();
    }
    if (m_UseProxy)
    {
        // Relayed clients reach the server through the proxy's relay service,
        // asked for once the proxy accepts the server.
        ResolveAddress(
            m_ProxyAddress, m_ProxyHostName,
            "Cannot resolve proxy address, make sure you are connected to the internet before connecting to "
            "a server.");
        const std::string host = m_ProxyAddress.ToString(false);
        if (!m_Peer->Connect(host.c_str(), m_ProxyAddress.port, m_ProxyPassword.c_str(),
                             static_cast<int>(m_ProxyPassword.size()), 12, 500))
            ReportLogMessage(
                FormatString("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str())
                    .c_str(),
                0, "", 0, kLogModeError, 0);
    }
    // Starts the IDs afresh for the server's own player while keeping the configured batch size.
    m_ViewIDAllocator.ResetBatches(m_ViewIDAllocator.GetBatchSize(), m_MinimumAllocatableViewIDs, playerID,
                                   playerID);
    // Comes last, so scripts that react to it find the player ID, the send mask and the view-ID
    // allocator ready.
    SendNetworkMessage(kOnServerInitialized, playerID);
    return true;
}

bool NetworkManager::SendToPeer(const netkit::BitStream& stream, const netkit::SystemAddress& target)
{
    return m_Peer->Send(stream, 1, netkit::kReliableOrdered, 0, target, false);
}

// The built-in remote procedures of the view-ID batches

void NetworkManager::RPCRequestViewIDBatch(netkit::RPCParameters* parameters, void* userData)
{
    auto& manager = *static_cast<NetworkManager*>(userData);
    const int32_t player = manager.GetPlayerIndexForAddress(parameters->sender);
    // Checked before allocating, since a batch needs an owner and -1 is not a player.
    if (player == -1)
    {
        manager.NetworkError(0, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    const uint32_t batch = manager.m_ViewIDAllocator.AllocateBatch(player);
    netkit::BitStream stream;
    stream.Write(batch);
    if (manager.m_Peer->RPC("__RPCReceiveViewIDBatch", &stream, 1, netkit::kReliableOrdered, 0,
                            parameters->sender, false, nullptr))
        manager.NetworkTrace(0, "Sent batch %d of size %d to %d\n", batch,
                             manager.m_ViewIDAllocator.GetBatchSize(), player);
    else
        manager.NetworkError(0, "Failed to send RPC batch to client!");
}

// The client's half of the exchange: it feeds the received batch to the allocator and counts one
// request as answered.
void NetworkManager::RPCReceiveViewIDBatch(netkit::RPCParameters* parameters, void* userData)
{
    auto& manager = *static_cast<NetworkManager*>(userData);
    netkit::BitStream stream;
    // Bits are rounded up to whole bytes: 32 bits take 4 bytes, 33 take 5. The exact bit count
    // goes along, so the padding is not read as data.
    stream.SetData(parameters->input, (parameters->numberOfBitsOfData + 7) / 8,
                   parameters->numberOfBitsOfData);
    int32_t batch = 0;
    // Only the server hands out batches, so one from any other sender is refused, as is a message
    // too short for the number.
    if (!stream.Read(batch) || parameters->sender != manager.m_ServerAddress)
    {
        manager.NetworkError(0, "Failed receiving RPC batch index");
        return;
    }
    manager.m_ViewIDAllocator.FeedAvailableBatch(static_cast<uint32_t>(batch));
    manager.m_ViewIDAllocator.DecrementOutstandingRequests();
}

// Clones the object here and then passes the call on. The group is read first, so a sender that
// may not use it, or is not a listed player, is turned away before anything is created.
void NetworkManager::RPCNetworkInstantiate(netkit::RPCParameters* parameters, void* userData)
{
    auto& manager = *static_cast<NetworkManager*>(userData);
    netkit::BitStream stream;
    stream.SetData(parameters->input, (parameters->numberOfBitsOfData + 7) / 8,
                   parameters->numberOfBitsOfData);
    int32_t group = 0;
    if (!stream.Read(group) || !manager.MayReceiveFrom(parameters->sender, group))
    {
        manager.NetworkInfo(
            0, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    // NetworkInstantiate reads the group itself, so it has to start from the first bit again.
    stream.ResetReadPointer();
    manager.NetworkInstantiate(stream, parameters->sender, parameters->remoteTimestamp);
    // The relay takes the message from the start as well, and gets the original sender and
    // timestamp with it.
    stream.ResetReadPointer();
    constexpr int32_t kRelayAndBuffer = 6;
    manager.PerformRPCRelay(parameters->functionName, kRelayAndBuffer, NetworkViewID(), group,
                            parameters->remoteTimestamp, parameters->sender, &stream);
}

// Destroys the game object that carries the sent view and, on a server, passes the call on. An
// unreadable ID ends the call, but a view that is merely absent here does not stop the server from
// passing it on.
void NetworkManager::RPCNetworkDestroy(netkit::RPCParameters* parameters, void* userData)
{
    auto& manager = *static_cast<NetworkManager*>(userData);
    netkit::BitStream stream;
    stream.SetData(parameters->input, (parameters->numberOfBitsOfData + 7) / 8,
                   parameters->numberOfBitsOfData);
    NetworkViewID viewID;
    if (!ReadViewID(viewID, stream))
    {
        manager.NetworkError(
            0,
            "Couldn't perform remote Network.Destroy because the network view '%s' could not be "
            "located.",
            viewID.ToString().c_str());
        return;
    }
    manager.NetworkInfo(0, "Network destroying view ID '%s'", viewID.ToString().c_str());
    // Remains 0 for the broadcast below when the view is not found.
    int32_t group = 0;
    if (NetworkView* view = manager.ViewIDLookup(viewID))
    {
        // Read before the destruction is requested, because the view goes with its game object.
        group = view->GetGroup();
        DestroyObjectDelayedChecked(view->GetGameObject().GetInstanceID(), -1.0f);
    }
    else
    {
        manager.NetworkError(
            0,
            "Couldn't perform remote Network.Destroy because the network view '%s' could not be "
            "located.",
            viewID.ToString().c_str());
    }
    // Clients stop here, so the server alone spreads the call.
    if (!manager.IsServer())
        return;
    // Reading the view ID moved the read position, and the broadcast needs the whole message.
    stream.ResetReadPointer();
    manager.BroadcastRPC("__RPCNetworkDestroy", &stream, 1, parameters->sender, nullptr, group);
}

namespace
{
void InstallNetworkManager(void*)
{
    // Registration of the class is the one callback this module supplies; the other slots stay
    // empty.
    InstallPlayerClassCallbacks(NetworkManager::kClassID, &NetworkManager::RegisterClass, nullptr, nullptr,
                                nullptr);
}

// Installed before the class registration list runs (engine start-up runs the
// init table first).
InitAndCleanupRegistration s_NetworkManagerRegistration(&InstallNetworkManager, nullptr, 0);
} // namespace
