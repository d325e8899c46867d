#pragma once

// The project-wide manager (class 155, game-manager slot 14) through which a
// game server announces itself to the master server and any peer asks it
// for the servers of one game type. Registrations, updates and removal go
// through the network manager's peer (so the master server sees the game
// server's public address) with the registration client; host-list queries
// go through a peer of this manager's own with the database client.
//
// The master server keeps one table per game type; a row has thirteen
// cells: four of the master server's own, the eight host cells below in
// order, and a server identifier text.
//
// Everything arriving from the master server is outside input: every reply
// is checked for size and bounds before it is used; a malformed message is
// logged and changes nothing, a malformed host-list row is skipped.
//
// Threading: main thread. The query peer runs its service thread behind the kit.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/NetKit/LightweightDatabase.h"
#include "Platform/NetKit/Peer.h"
#include "Platform/NetKit/SystemAddress.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"

struct HostRecord
{
    int32_t m_NAT = 0;
    std::string m_GameType;
    std::string m_GameName;
    int32_t m_ConnectedPlayers = 0;
    int32_t m_PlayerLimit = 0;
    std::vector<std::string> m_IP;
    int32_t m_Port = 0;
    bool m_PasswordProtected = false;
    std::string m_Comment;
    std::string m_ServerIdentifier;
};

// The master server's default port.
constexpr uint16_t kMasterServerPort = 23466;

// The master server's own messages (the kit's are 14 to 22 and 78 to 80).
enum MasterServerMessageID : uint8_t
{
    kMasterServerRowIdentifier = 200,
    kMasterServerRedirect = 201,
    kMasterServerTextMessage = 202,
};

// The host cells, in the row's column order.
enum HostCell
{
    kHostCellNAT = 0,
    kHostCellGameName,
    kHostCellConnectedPlayers,
    kHostCellPlayerLimit,
    kHostCellPasswordProtected,
    kHostCellIPAddress,
    kHostCellPort,
    kHostCellComment,
    kHostCellCount
};

// "OnMasterServerEvent" values.
enum MasterServerEvent : int32_t
{
    kRegistrationFailedGameType = 0,
    kRegistrationFailedGameName = 1,
    kRegistrationFailedNoServer = 2,
    kRegistrationSucceeded = 3,
    kHostListReceived = 4,
};

class MasterServerInterface : public GlobalGameManager
{
public:
    static constexpr int kClassID = 155;
    // Cells 0 to 3 of a host-list row are the master server's; 4 to 11 the
    // host cells; 12 the server identifier text.
    static constexpr size_t kFirstHostCellColumn = 4;
    static constexpr size_t kServerIdentifierColumn = 12;
    static constexpr size_t kHostListColumnCount = 13;

    MasterServerInterface(MemoryLabel label, CreationMode mode);
    ~MasterServerInterface() override;

    void CleanupBeforeDestroy() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetTypeString() { return "MasterServerInterface"; }
    static void RegisterClass();

    // The player loop's per-frame update and quit notice.
    void FrameUpdate() override { MasterServerUpdate(); }
    void QuitNotice() override { MasterServerOnApplicationQuit(); }
    void MasterServerUpdate();
    void MasterServerOnApplicationQuit();

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void SendHostUpdate();
    void QueryHostList(const std::string& gameType);
    void UnregisterHost();
    void ShutdownQueryPeer();
    void HandleMasterServerPacket(const netkit::Packet& packet);

    // The master server's endpoint; its host name is a setting
    // ("127.0.0.1" by default). Setting it forgets the resolved address.
    void SetMasterServerHost(const std::string& host, uint16_t port);
    const netkit::SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
    void SetUpdateRate(int32_t seconds) { m_UpdateRate = seconds; }
    int32_t GetUpdateRate() const { return m_UpdateRate; }
    void SetDedicatedServer(bool dedicated) { m_IsDedicatedServer = dedicated; }
    bool IsDedicatedServer() const { return m_IsDedicatedServer; }

    const std::vector<HostRecord>& GetHostList() const { return m_HostList; }
    void ClearHostList() { m_HostList.clear(); }
    int32_t GetRowID() const { return m_RowID; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegistrationPending() const { return m_PendingRegistration; }
    bool IsQueryPending() const { return m_PendingQuery; }
    const std::string& GetGameType() const { return m_GameType; }
    const std::string& GetGameName() const { return m_GameName; }
    const std::string& GetComment() const { return m_Comment; }
    const netkit::DatabaseCellUpdate& GetHostCell(int cell) const { return m_HostCells[cell]; }
    netkit::Peer* GetQueryPeer() { return m_QueryPeer.get(); }

    // Decodes a host-list reply (the table after message 78) into records of
    // the game type, as the packet handler does; false when the table
    // itself is malformed (the list is then empty).
    static bool DecodeHostList(netkit::BitStream& stream, const std::string& gameType,
                               std::vector<HostRecord>& hosts);

private:
    // RegisterHost without the pending and spacing checks.
    void SendRegistration(const std::string& gameType, const std::string& gameName,
                          const std::string& comment);
    bool EnsureMasterServerConnection();
    bool UpdateHostCells();
    void SendRegistrationRequest(bool withRowID);
    void ResolveMasterServerAddress();
    bool ReceiveRedirect(netkit::BitStream& stream);
    void ResetMembers();
    // Detaches both clients and shuts the query peer down for good.
    void ReleasePeers();
    double Now() const;

    std::unique_ptr<netkit::Peer> m_QueryPeer;
    netkit::LightweightDatabaseClient m_DatabaseClient;
    std::unique_ptr<netkit::LightweightDatabaseClient> m_RegistrationClient;
    bool m_PendingRegistration = false;
    bool m_PendingQuery = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostRecord> m_HostList;
    int32_t m_RowID = -1;
    bool m_Registered = false;
    double m_LastHostUpdateTime = 0.0;
    netkit::SystemAddress m_MasterServerAddress{0u, kMasterServerPort};
    uint8_t m_RequestPrefix[3] = {2, 0, 0};
    int32_t m_UpdateRate = 10;
    netkit::DatabaseCellUpdate m_HostCells[kHostCellCount];
    bool m_IsDedicatedServer = false;
    double m_LastQueryTime = 0.0;
    // Whether a registration or update has been sent at all (the first one
    // is not held back by the two-second spacing).
    bool m_HostUpdateSent = false;

    std::string m_MasterServerHostName = "127.0.0.1";
};

// The loaded interface (slot 14), or null.
MasterServerInterface* GetMasterServerInterfacePtr();
// Puts an interface into slot 14 (null empties it).
void SetMasterServerInterface(MasterServerInterface* masterServer);
