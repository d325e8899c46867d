#pragma once

// The project-wide manager of the legacy multiplayer layer (class 149, game-
// manager slot 13): it owns the kit's peer and the table of connected
// players, runs the packet loop once per frame, connects by address, through
// the proxy or by GUID with punch-through, and answers the scripts' queries.
// The bindings reach it through GetNetworkManagerPtr; while none is loaded
// they answer the unassigned forms.
//
// Failures are logged (gated by m_DebugLevel: errors at 0 and up, information
// at 1, tracing at 2; some messages always) and told to scripts through
// built-in messages broadcast to the active game objects.
//
// Threading: main thread. The peer runs a service thread of its own; the only
// value read here that it changes is the recorded external address (behind
// the peer's lock), besides the packets it hands over.

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/NatClients.h"
#include "Platform/NetKit/Peer.h"
#include "Platform/NetKit/SystemAddress.h"
#include "Runtime/Foundation/Runtime/GUID.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/ViewIDBatchAllocator.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class ConnectionTester;
class Ping;
class GameObject;
struct MessageIdentifier;

struct PlayerRecord
{
    int32_t m_PlayerIndex = -1;
    int32_t m_InitIndex = 0;
    netkit::SystemAddress m_Address;
    uint32_t m_ReceiveGroupMask = 0xFFFFFFFFu;
    uint32_t m_SendGroupMask = 0xFFFFFFFFu;
    bool m_IsDisconnected = false;
    bool m_Relayed = false;
    std::string m_GUID;
};

// A remote call kept on the server for players who join later.
struct BufferedCall
{
    std::string m_Name;
    NetworkViewID m_ViewID; // all zero for calls without a view
    int32_t m_PlayerIndex = -1;
    int32_t m_Group = 0;
    std::unique_ptr<netkit::BitStream> m_Data;
};

// Orders prefab GUIDs by their four words, first word first.
struct NetworkGUIDLess
{
    bool operator()(const GUID& a, const GUID& b) const
    {
        for (int i = 0; i < 4; ++i)
        {
            if (a.data[i] != b.data[i])
                return a.data[i] < b.data[i];
        }
        return false;
    }
};

enum NetworkPeerType : int32_t
{
    kNetworkDisconnected = 0,
    kNetworkServer = 1,
    kNetworkClient = 2,
};

// Ports of the built-in endpoints.
constexpr uint16_t kFacilitatorPort = 50005;
constexpr uint16_t kProxyPort = 10746;
constexpr uint16_t kConnectionTesterPort = 10737;

class NetworkManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 149;
    // What a script is told with, and a test may watch: every notification
    // the manager broadcasts (hasArgument false for the argument-less one).
    using NotificationObserver = void (*)(const MessageIdentifier& message, int32_t argument,
                                          bool hasArgument);

    NetworkManager(MemoryLabel label, CreationMode mode);
    ~NetworkManager() override;

    void CleanupBeforeDestroy() override;
    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;
    int GetClassID() const override { return kClassID; }
    static const char* GetTypeString() { return "NetworkManager"; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    static void RegisterClass();

    // The player loop's per-frame update and quit notice.
    void FrameUpdate() override { NetworkUpdate(); }
    void QuitNotice() override { NetworkOnApplicationQuit(); }
    void NetworkUpdate();
    void NetworkOnApplicationQuit();

    // Connections (Part of connecting): 0 on success, -2 when the peer cannot
    // start or the facilitator or proxy refuses, -3 when the kit refuses a
    // direct connection.
    int32_t ConnectToAddress(const std::string& host, uint16_t port, const std::string& password);
    // The probe of internal addresses: while it is pending, an unconnected
    // pong connects to its sender with the server password, and the frame
    // update gives it up after 6 s. No operation of the system starts one;
    // tests do, through the setter.
    void SetProbePending(bool pending);
    bool IsProbePending() const { return m_ProbePending; }
    int32_t ConnectToGUID(netkit::PeerGUID guid, int32_t localPort, const std::string& password);
    void Disconnect(int32_t timeoutMs, bool resetSecurity);
    // Fills an endpoint whose host part is 0 from its host name (a setting).
    void ResolveAddress(netkit::SystemAddress& address, const std::string& hostName, const char* errorText);
    void SwitchFacilitator(const netkit::SystemAddress& address);
    void SetOldMasterServerAddress(const netkit::SystemAddress& address)
    {
        m_OldMasterServerAddress = address;
    }
    // Starts a connection test (1 NAT type, another positive value a port
    // test) against the tester endpoint; the last status.
    int32_t TestConnection(int32_t testType);
    int32_t PollConnectionTest();
    int32_t GetConnectionTesterStatus() const { return m_ConnTesterStatus; }

    // Queries; player index -2 on a proxied server is the proxy.
    std::string GetIPAddress(int32_t player);
    uint16_t GetPort(int32_t player);
    std::string GetExternalIP();
    uint16_t GetExternalPort();
    // The address this device's route towards the probe host starts from,
    // else the first interface address, else "0.0.0.0".
    std::string GetLocalIP();
    // The public IPv4 address the local-address probe routes towards (a
    // setting; nothing is sent to it).
    void SetLocalAddressProbeHost(const std::string& host) { m_LocalAddressProbeHost = host; }
    // Queues a measurement; the queue takes a reference, which the ping
    // thread releases when the measurement ends.
    void QueuePing(Ping& ping);
    size_t GetQueuedPingCount() const { return m_PingQueue.size(); }
    uint16_t GetLocalPort();
    int32_t GetPlayerID() const { return m_PlayerID; }
    std::string GetGUID(int32_t player);
    std::string GetLocalGUID();
    bool IsServer() const { return m_PeerType == kNetworkServer; }
    bool IsClient() const { return m_PeerType == kNetworkClient; }
    int32_t GetPeerType() const { return m_PeerType; }
    bool IsViewMine(const NetworkViewID& viewID);
    int32_t GetViewOwner(const NetworkViewID& viewID);
    // The enabled network view with the ID (synced views first), or null
    // with a logged error.
    NetworkView* ViewIDLookup(const NetworkViewID& viewID);
    // Moves the view's link to the front of the list (out of any other).
    void AddView(NetworkView& view) { m_AllViews.push_front(view.GetAllViewsNode()); }
    void AddSyncedView(NetworkView& view) { m_SyncedViews.push_front(view.GetSyncListNode()); }
    void AddUnsyncedView(NetworkView& view) { m_UnsyncedViews.push_front(view.GetSyncListNode()); }
    const NetworkViewList& GetAllViews() const { return m_AllViews; }
    // The prefix scene view IDs take when their scene loads; only a disconnect sets it (to 0).
    int32_t GetLevelPrefix() const { return m_LevelPrefix; }
    size_t GetUsedInitIndexCount() const { return m_UsedInitIndices.size(); }
    bool GetUseProxy() const { return m_UseProxy; }

    int32_t GetPlayerIndexForAddress(const netkit::SystemAddress& address) const;
    netkit::SystemAddress GetAddressForPlayer(int32_t player) const;
    PlayerRecord* FindPlayer(const netkit::SystemAddress& address);
    bool MayReceiveFrom(const netkit::SystemAddress& address, int32_t group) const;
    bool MaySendTo(const netkit::SystemAddress& address, int32_t group);
    // The same test for a record of the table, found already.
    static bool MaySendTo(const PlayerRecord& record, int32_t group)
    {
        return (record.m_SendGroupMask >> (static_cast<uint32_t>(group) % 32)) & 1;
    }
    size_t GetPlayerCount() const { return m_Players.size(); }
    std::vector<PlayerRecord> GetPlayers() const { return m_Players; }
    // The table itself, for walks that change nothing in it.
    const std::vector<PlayerRecord>& GetPlayerRecords() const { return m_Players; }
    bool GetUseNAT() const { return m_UseNAT; }
    int32_t GetMaxConnections() const { return m_MaxConnections; }
    bool IsPasswordProtected() const;
    int32_t GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int32_t level) { m_DebugLevel = level; }
    float GetSendrate() const { return m_Sendrate; }
    void SetSendrate(float rate) { m_Sendrate = rate; }
    netkit::Peer* GetPeer() { return m_Peer.get(); }
    netkit::SystemAddress GetOwnAddress() const;
    uint64_t GetTimestamp() const { return netkit::GetTimeMs(); }
    ViewIDBatchAllocator& GetViewIDAllocator() { return m_ViewIDAllocator; }
    // Prefabs that may be network-instantiated, by asset GUID, and the
    // reverse map rebuilt after load.
    std::map<GUID, PPtr<GameObject>, NetworkGUIDLess>& GetAssetToPrefab() { return m_AssetToPrefab; }
    const std::map<int32_t, GUID>& GetPrefabToAsset() const { return m_PrefabToAsset; }
    // Realtime of the last state-synchronisation pass; -1 after a disconnect.
    float GetLastSendTime() const { return m_LastSendTime; }
    uint32_t GetSendGroupMask() const { return m_SendGroupMask; }

    // Endpoints and their host names (settings; "127.0.0.1" by default).
    void SetFacilitatorHost(const std::string& host, uint16_t port);
    void SetProxyHost(const std::string& host, uint16_t port);
    void SetConnectionTesterHost(const std::string& host, uint16_t port);
    void SetUseProxy(bool useProxy) { m_UseProxy = useProxy; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    netkit::SystemAddress GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    netkit::SystemAddress GetProxyAddress() const { return m_ProxyAddress; }
    netkit::SystemAddress GetServerAddress() const { return m_ServerAddress; }
    uint16_t GetRelayPort() const { return m_RelayPort; }

    // One received packet: its message ID (the one after a timestamp when
    // the packet holds it), then the packet loop.
    void HandlePacket(netkit::Packet& packet);
    // The packet loop of one packet (in m_Packet) by its message ID.
    void ProcessPacket(uint8_t messageID);

    // Logging gated by m_DebugLevel; printf-style.
    void NetworkError(int32_t instanceID, const char* format, ...) const
        __attribute__((format(printf, 3, 4)));
    void NetworkInfo(int32_t instanceID, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    void NetworkTrace(int32_t instanceID, const char* format, ...) const
        __attribute__((format(printf, 3, 4)));

    static void SetNotificationObserver(NotificationObserver observer);

    // Remote calls on the server (all reliable and ordered on channel 0, no
    // reply). A relayed player is reached through the proxy with message 134.
    // Every player but the excluded address that may receive the group and
    // is not being disconnected; failures are logged and the walk goes on.
    void BroadcastRPC(const char* name, const netkit::BitStream* parameters, int priority,
                      const netkit::SystemAddress& excluded, const uint64_t* timestamp, int32_t group);
    // A received call: relayed to the others for audiences 1 and 2 (the low
    // two bits of mode), buffered for mode bit 2; only on a server.
    void PerformRPCRelay(const char* name, int32_t mode, const NetworkViewID& viewID, int32_t group,
                         uint64_t timestamp, const netkit::SystemAddress& sender,
                         const netkit::BitStream* parameters);
    // Forwards a call to one player, stamped with the current kit time.
    void PerformRPCSpecificTarget(const char* name, const netkit::BitStream* parameters,
                                  int32_t targetPlayer);
    void AddRPCToBuffer(const char* name, int32_t playerIndex, const NetworkViewID& viewID, int32_t group,
                        const netkit::BitStream& parameters);
    // Replays the buffer, oldest first, to a new player.
    void SendBufferedRPCs(const PlayerRecord& player);
    // Removes the buffered calls of the player (-1 any) and view (all zero
    // any) whose group bit is in the mask; a client asks the server to.
    void RemoveRPCs(int32_t playerIndex, const NetworkViewID& viewID, uint32_t groupMask);
    const std::list<BufferedCall>& GetRPCBuffer() const { return m_RPCBuffer; }
    // A named call handled on this peer; the handler gets the manager as its user data.
    void RegisterRPC(const char* name, netkit::RPCFunction handler);

    // The receiving side of "__RPCNetworkInstantiate": the clone of the
    // prefab (or of its component), or null with the failure logged.
    Object* NetworkInstantiate(netkit::BitStream& stream, const netkit::SystemAddress& sender,
                               uint64_t timestamp);

    // The server start the layer leaves to its host: the peer listens on
    // the port and the server fields are set; with useNAT it also connects
    // to the facilitator, so that clients can reach it by GUID, and with the
    // proxy in use it asks the proxy for a relay port. False when
    // the peer cannot start.
    bool StartServer(uint16_t port, int32_t maxConnections, int32_t playerID = 0, bool useNAT = false);

    // Broadcasts a built-in message with one argument to every active game
    // object (the observer sees it first).
    static void SendNetworkMessage(const MessageIdentifier& message, int32_t argument);

private:
    friend class ConnectionTester;

    void SendNetworkMessageNoArgument(const MessageIdentifier& message);
    double Realtime() const;

    // Packet loop handlers.
    void ConnectionAccepted();
    void ConnectionFailed(uint8_t messageID);
    void IncomingConnection();
    void ConnectionEnded(uint8_t messageID);
    void NewConnection(const netkit::SystemAddress& relayedClient);
    void PlayerInit();
    void StateUpdate(const netkit::SystemAddress& sender);
    void RemoveBufferedCalls();
    void RelayedMessage();
    void ProxyAnswer();
    void NatResult(uint8_t messageID);
    void ClientDisconnected(const netkit::SystemAddress& address);
    void ServerDisconnected(int32_t reason);
    int32_t AllocateInitIndex();
    bool SendToPeer(const netkit::BitStream& stream, const netkit::SystemAddress& target);
    void DetachNAT();
    void ResetEndpoints();
    void ProbeAnswered(const netkit::SystemAddress& sender);
    void EndUnansweredProbe();

    static void RPCRequestViewIDBatch(netkit::RPCParameters* parameters, void* manager);
    static void RPCReceiveViewIDBatch(netkit::RPCParameters* parameters, void* manager);
    static void RPCNetworkInstantiate(netkit::RPCParameters* parameters, void* manager);
    static void RPCNetworkDestroy(netkit::RPCParameters* parameters, void* manager);

    bool m_ProcessIncoming = true;
    float m_Sendrate = 15.0f;
    float m_LastSendTime = -1.0f;
    int32_t m_PeerType = kNetworkDisconnected;
    int32_t m_PlayerID = -1;
    int32_t m_HighestPlayerID = 0;
    int32_t m_MinimumAllocatableViewIDs = 100;
    std::unique_ptr<netkit::Peer> m_Peer;
    netkit::Packet* m_Packet = nullptr;
    int32_t m_LevelPrefix = 0;
    netkit::BitStream m_BitStream;
    netkit::SystemAddress m_ServerAddress;
    std::string m_ServerPassword;
    netkit::PeerGUID m_ConnectTargetGUID;
    std::vector<PlayerRecord> m_Players;
    int32_t m_DebugLevel = 0;
    ViewIDBatchAllocator m_ViewIDAllocator;
    uint32_t m_SendGroupMask = 0;
    bool m_UseNAT = false;
    netkit::NatPunchthroughClient m_NatPunchthrough;
    netkit::SystemAddress m_FacilitatorAddress;
    netkit::SystemAddress m_OldMasterServerAddress;
    netkit::SystemAddress m_OldFacilitatorAddress;
    std::vector<bool> m_UsedInitIndices;
    std::unique_ptr<ConnectionTester> m_ConnTester;
    int32_t m_ConnTesterStatus = -1;
    netkit::SystemAddress m_ConnTesterAddress;
    int32_t m_MaxConnections = 0;
    netkit::SystemAddress m_ProxyAddress;
    bool m_UseProxy = false;
    std::string m_ProxyPassword;
    bool m_ProbePending = false;
    // Realtime seconds at which the probe started.
    double m_ProbeStartTime = 0.0;
    uint16_t m_RelayPort = 0;
    std::map<GUID, PPtr<GameObject>, NetworkGUIDLess> m_AssetToPrefab;
    std::map<int32_t, GUID> m_PrefabToAsset;
    std::list<BufferedCall> m_RPCBuffer;
    NetworkViewList m_SyncedViews;
    NetworkViewList m_UnsyncedViews;
    NetworkViewList m_AllViews;

    std::deque<Ping*> m_PingQueue;
    Thread m_PingThread;
    std::string m_LocalAddressProbeHost = "198.51.100.1";

    std::string m_FacilitatorHostName = "127.0.0.1";
    std::string m_ProxyHostName = "127.0.0.1";
    std::string m_ConnTesterHostName = "127.0.0.1";
};

// Up to ten dotted IPv4 addresses of interfaces that are up, in the system's
// order; "127.0.0.1" is left out. Answers the count.
constexpr int kMaxInterfaceAddresses = 10;
int GetInterfaceAddresses(char (&addresses)[kMaxInterfaceAddresses][16]);

// The loaded manager (slot 13), or null.
NetworkManager* GetNetworkManagerPtr();
// Puts a manager into slot 13 (null empties it).
void SetNetworkManager(NetworkManager* manager);
