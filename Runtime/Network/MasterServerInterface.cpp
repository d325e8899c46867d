/*
 * Registers this game as a host with a master server and fetches lists of other hosts. The two
 * jobs use different peers: registration goes through a database client attached to the network
 * manager's peer, queries through a peer owned here. A request made without a connection starts
 * one, sets a pending flag and returns; when HandleMasterServerPacket sees the connection
 * accepted, it repeats the request. MasterServerUpdate runs the periodic host updates and drains
 * the query peer. Both jobs share the master server address and m_GameType.
 */
#include "Runtime/Network/MasterServerInterface.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "Platform/NetKit/MessageIdentifiers.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Player/Settings/TimeManager.h"

namespace
{
// Indexed by the kHostCell constants, like the type table below and the value array in
// UpdateHostCells. A new column has to go into the same position in each of them.
constexpr const char* kHostCellNames[kHostCellCount] = {
    "NAT",        "Game name", "Connected players", "Player limit", "Password protected",
    "IP address", "Port",      "Comment",
};
constexpr netkit::DatabaseColumnType kHostCellTypes[kHostCellCount] = {
    netkit::kNumericColumn, netkit::kTextColumn,   netkit::kNumericColumn, netkit::kNumericColumn,
    netkit::kNumericColumn, netkit::kBinaryColumn, netkit::kNumericColumn, netkit::kTextColumn,
};
constexpr size_t kAddressSlotSize = 16;
// Twelve attempts at 500 ms intervals make about 6 seconds of trying, for registrations and
// queries alike.
constexpr unsigned kConnectAttempts = 12;
constexpr unsigned kConnectAttemptIntervalMs = 500;
constexpr const char* kResolveError =
    "Cannot resolve master server address, you must be connected to the internet "
    "before using it or set the address to something accessible to you.";

void LogAlways(uint32_t mode, const char* text)
{
    ReportLogMessage(text, 0, "", 0, mode, 0);
}

void LogAlways(uint32_t mode, const EngineString& text)
{
    LogAlways(mode, text.c_str());
}

void Notify(const MessageIdentifier& message, int32_t argument)
{
    NetworkManager::SendNetworkMessage(message, argument);
}

// A numeric cell as an int32, truncated; 0 for an empty or non-numeric
// cell or a value that is not a number, the nearest bound beyond the range.
int32_t CellToInt32(const netkit::DatabaseCell& cell)
{
    // The range tests below are false for a NaN, which would then reach the cast, and converting a
    // NaN to an integer is undefined behaviour.
    if (!cell.HoldsNumber() || std::isnan(cell.number))
        return 0;
    // Bounds are applied before the cast because an out-of-range conversion is undefined too. 3.9
    // gives 3, and 1e10 gives 2147483647.
    if (cell.number <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (cell.number >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(cell.number);
}

// The zero-terminated texts of the 16-byte slots, up to the first empty one.
bool DecodeAddresses(const std::string& bytes, std::vector<std::string>& addresses)
{
    // 40 bytes leave a remainder of 8 and are refused with nothing added; 32 bytes are two slots.
    // An empty string passes and adds no address.
    if (bytes.size() % kAddressSlotSize != 0)
    {
        LogAlways(kLogModeError, FormatString("Malformed data inside IP information packet. Size was %f",
                                              static_cast<double>(bytes.size())));
        return false;
    }
    addresses.reserve(bytes.size() / kAddressSlotSize);
    for (size_t offset = 0; offset < bytes.size(); offset += kAddressSlotSize)
    {
        const char* slot = bytes.data() + offset;
        // The limit of 16 matters for a slot without a terminator: it is taken as 16 characters
        // instead of being read on into the next slot.
        const size_t length = strnlen(slot, kAddressSlotSize);
        if (length == 0)
            break;
        addresses.emplace_back(slot, length);
    }
    return true;
}

// Packs the addresses in the form that DecodeAddresses takes apart: two addresses give 32 bytes,
// with the second starting at offset 16. A count of 0 gives an empty string.
std::string AddressSlots(const char (&addresses)[kMaxInterfaceAddresses][16], int count)
{
    std::string bytes(static_cast<size_t>(count) * kAddressSlotSize, '\0');
    for (int i = 0; i < count; ++i)
        std::memcpy(bytes.data() + static_cast<size_t>(i) * kAddressSlotSize, addresses[i], kAddressSlotSize);
    return bytes;
}

// A decoded text into a record's field: copied when the field's storage
// holds it, else moved (the table the text comes from is thrown away).
void TakeText(std::string& field, std::string& text)
{
    // Copying into storage that is large enough avoids an allocation when a list is refreshed.
    // After the move the source text must not be read again, so a caller takes each cell's text
    // once.
    if (field.capacity() >= text.size())
        field.assign(text);
    else
        field = std::move(text);
}

bool SameNumber(const netkit::DatabaseCell& cell, double value)
{
    // A cell that holds no number differs from every value, even 0, so a cell that has not been
    // filled as a number counts as changed. Exact comparison is fine, as the cells were set from
    // the same kind of values.
    return cell.HoldsNumber() && cell.number == value;
}

bool SameText(const netkit::DatabaseCell& cell, const std::string& text)
{
    return cell.HoldsText() && cell.bytes == text;
}

void LogMalformedMessage(uint8_t messageID, const netkit::Packet& packet)
{
    LogAlways(kLogModeError, FormatString("Malformed message %d from master server (%s), %u bytes", messageID,
                                          packet.systemAddress.ToString().c_str(), packet.length));
}
} // namespace

MasterServerInterface* GetMasterServerInterfacePtr()
{
    // The slot holds a general manager pointer, so the class ID is compared before the downcast;
    // an empty slot or a manager of another class gives null.
    GameManager* manager = GetGameManagerPtrFromSlot(kMasterServerInterfaceSlot);
    return manager != nullptr && manager->GetClassID() == MasterServerInterface::kClassID
               ? static_cast<MasterServerInterface*>(manager)
               : nullptr;
}

void SetMasterServerInterface(MasterServerInterface* masterServer)
{
    SetGameManagerInSlot(kMasterServerInterfaceSlot, masterServer);
}

MasterServerInterface::MasterServerInterface(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_QueryPeer(std::make_unique<netkit::Peer>()),
      m_RegistrationClient(std::make_unique<netkit::LightweightDatabaseClient>())
{
    // The cells start as the number 0, even in the text and binary columns. The first
    // UpdateHostCells therefore finds that they hold no text and reports a change, whatever the
    // game is called.
    for (int i = 0; i < kHostCellCount; ++i)
    {
        m_HostCells[i].columnName = kHostCellNames[i];
        m_HostCells[i].columnType = kHostCellTypes[i];
        m_HostCells[i].cell.Set(0.0);
    }
    // Starts the idle time of the query peer at construction, so MasterServerUpdate does not
    // measure it from zero.
    m_LastQueryTime = Now();
}

MasterServerInterface::~MasterServerInterface()
{
    // The query peer would detach the database client, a member destroyed before it.
    ReleasePeers();
}

void MasterServerInterface::CleanupBeforeDestroy()
{
    // The peers go before the base class cleans up. The destructor calls ReleasePeers again, and
    // the null test on the query peer skips its part the second time. Later calls on this object
    // find no query peer and return early.
    ReleasePeers();
    GlobalGameManager::CleanupBeforeDestroy();
}

void MasterServerInterface::ReleasePeers()
{
    // The peer the registration client is attached to, if it still lives
    // (a peer detaches its plugins when it goes).
    if (netkit::Peer* peer = m_RegistrationClient->GetPeer())
        peer->DetachPlugin(m_RegistrationClient.get());
    if (m_QueryPeer != nullptr)
    {
        // Detached first, so that the peer no longer refers to the database client while it shuts
        // down and is destroyed.
        m_QueryPeer->DetachPlugin(&m_DatabaseClient);
        m_QueryPeer->Shutdown(0);
        m_QueryPeer.reset();
    }
}

void MasterServerInterface::RegisterClass()
{
    // The base class must be known before a class that names it as its parent is registered.
    RegisterBaseClassIfNeeded(GlobalGameManager::kClassID);
    RegisterObjectClass(kClassID, GlobalGameManager::kClassID, "MasterServerInterface",
                        sizeof(MasterServerInterface), &ProduceObjectOfClass<MasterServerInterface>, false);
}

// The clock behind the spacing of registrations, host updates and idle queries. The time manager's
// clock is preferred; the engine's start-up clock serves while there is none.
double MasterServerInterface::Now() const
{
    if (const TimeManager* time = GetTimeManagerPtr())
        return time->GetRealtimeSinceStartup();
    return GetTimeSinceStartup();
}

void MasterServerInterface::SetMasterServerHost(const std::string& host, uint16_t port)
{
    m_MasterServerHostName = host;
    // A binary address of 0 marks the host as not resolved yet. The name is looked up at the next
    // request, not here, so setting a host does not wait for the network.
    m_MasterServerAddress = netkit::SystemAddress(0u, port);
}

void MasterServerInterface::ResolveMasterServerAddress()
{
    if (NetworkManager* network = GetNetworkManagerPtr())
    {
        network->ResolveAddress(m_MasterServerAddress, m_MasterServerHostName, kResolveError);
        return;
    }
    // Already resolved; the name is looked up again only after SetMasterServerHost or ResetMembers
    // has put the address back to 0.
    if (m_MasterServerAddress.binaryAddress != 0)
        return;
    std::string dotted;
    if (netkit::ResolveHostName(m_MasterServerHostName.c_str(), dotted))
        m_MasterServerAddress.SetBinaryAddress(dotted.c_str());
    else
        LogAlways(kLogModeError, kResolveError);
}

// Registration

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    // The spacing holds back repeats; the first registration always goes.
    if (m_PendingRegistration || (m_HostUpdateSent && Now() - m_LastHostUpdateTime < 2.0))
        return;
    // Reached when no registration waits for its connection and the last request is at least 2
    // seconds old: after one at 10.0, a call at 11.5 is dropped without a message and one at 12.0
    // goes through.
    SendRegistration(gameType, gameName, comment);
}

void MasterServerInterface::SendRegistration(const std::string& gameType, const std::string& gameName,
                                             const std::string& comment)
{
    NetworkManager* network = GetNetworkManagerPtr();
    // The checks run before anything is stored, so a refused call leaves the game type, name and
    // comment of an earlier registration in place. Each refusal sends its own event code, and the
    // first problem found is the one reported.
    if (gameType.empty())
    {
        LogAlways(kLogModeError, "Empty game type given during host registration, aborting");
        Notify(kOnMasterServerEvent, kRegistrationFailedGameType);
        return;
    }
    if (gameName.empty())
    {
        LogAlways(kLogModeError, "Empty game name given during host registration, aborting");
        Notify(kOnMasterServerEvent, kRegistrationFailedGameName);
        return;
    }
    // A local port of 0 is taken as "no server running", as there would be nothing for other
    // players to connect to.
    if (network == nullptr || network->GetLocalPort() == 0)
    {
        LogAlways(kLogModeError, "It's not possible to register a host until it is running.");
        Notify(kOnMasterServerEvent, kRegistrationFailedNoServer);
        return;
    }
    // The arguments may be this manager's own strings (a pending registration's).
    std::string type = gameType;
    std::string name = gameName;
    std::string text = comment;
    // Stored before the connection is checked: if it has to be opened first, the accepted message
    // repeats the registration from these three fields.
    m_GameType = std::move(type);
    m_GameName = std::move(name);
    m_Comment = std::move(text);
    // The registration client sends through the game's own peer and not the query peer, so it must
    // be attached there before a row can be sent.
    network->GetPeer()->AttachPlugin(m_RegistrationClient.get());
    // No connection yet means that the request now waits as pending, and nothing is marked as
    // sent.
    if (!EnsureMasterServerConnection())
        return;
    // The result is ignored on purpose of a full registration: it goes out even when no cell has
    // changed, whereas SendHostUpdate stops in that case.
    UpdateHostCells();
    m_LastHostUpdateTime = Now();
    m_HostUpdateSent = true;
    SendRegistrationRequest(false);
    const bool nat = SameNumber(m_HostCells[kHostCellNAT].cell, 1.0);
    const EngineString trace = FormatString(
        "Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, %s, \"%s\"",
        nat ? "" : "non-", m_GameName.c_str(), CellToInt32(m_HostCells[kHostCellConnectedPlayers].cell),
        CellToInt32(m_HostCells[kHostCellPlayerLimit].cell),
        SameNumber(m_HostCells[kHostCellPasswordProtected].cell, 1.0) ? "password protected"
                                                                      : "not password protected",
        m_Comment.c_str());
    network->NetworkTrace(0, "%s", trace.c_str());
    m_Registered = true;
}

void MasterServerInterface::SendHostUpdate()
{
    NetworkManager* network = GetNetworkManagerPtr();
    // The order matters. UpdateHostCells stores the new values as it compares them, so running it
    // before the connection is known to be up would record a change that was not sent, and the
    // next update would find nothing to do.
    if (network == nullptr || !EnsureMasterServerConnection() || !UpdateHostCells())
        return;
    m_LastHostUpdateTime = Now();
    m_HostUpdateSent = true;
    // -1 means that the master server has not sent a row identifier, so the update goes out as a
    // new row. With an identifier, the existing row is named.
    if (m_RowID != -1)
    {
        SendRegistrationRequest(true);
        network->NetworkInfo(0, "Sent host update to master server with identifier %d", m_RowID);
    }
    else
    {
        SendRegistrationRequest(false);
        network->NetworkInfo(0, "Sent new host update to master server");
    }
    m_Registered = true;
}

void MasterServerInterface::SendRegistrationRequest(bool withRowID)
{
    // Both forms use the same add-or-update mode and differ in whether a row identifier goes
    // along; without one, 0 fills the place.
    m_RegistrationClient->UpdateRow(m_RequestPrefix, sizeof(m_RequestPrefix), m_GameType.c_str(), nullptr,
                                    netkit::kUpdateOrAddRow, withRowID,
                                    withRowID ? static_cast<uint32_t>(m_RowID) : 0, m_HostCells,
                                    kHostCellCount, m_MasterServerAddress, false);
}

// Answers true only when a message can be sent at once. Otherwise it begins connecting and leaves
// the registration pending, and the caller must stop. Without a network manager it answers false
// and leaves the pending flag as it was.
bool MasterServerInterface::EnsureMasterServerConnection()
{
    NetworkManager* network = GetNetworkManagerPtr();
    if (network == nullptr)
        return false;
    ResolveMasterServerAddress();
    netkit::Peer& peer = *network->GetPeer();
    if (peer.IsConnected(m_MasterServerAddress) && peer.IsActive())
        return true;
    const std::string host = m_MasterServerAddress.ToString(false);
    if (!peer.Connect(host.c_str(), m_MasterServerAddress.port, nullptr, 0, kConnectAttempts,
                      kConnectAttemptIntervalMs, 0))
    {
        LogAlways(kLogModeError, "Internal error while attempting to connect to master server\n");
        // Codes such as -5 come from failures noticed on this side; failures reported by a packet
        // pass the packet's message number to the same event.
        Notify(kOnFailedToConnectToMasterServer, -5);
    }
    network->NetworkInfo(0, "Attempting to connect to master server at %s:%d", host.c_str(),
                         m_MasterServerAddress.port);
    m_PendingRegistration = true;
    return false;
}

// Compares the current state of the game with the cells last stored and rewrites them if something
// differs. The answer tells SendHostUpdate whether there is news to send.
bool MasterServerInterface::UpdateHostCells()
{
    NetworkManager* network = GetNetworkManagerPtr();
    if (network == nullptr)
        return false;
    char addresses[kMaxInterfaceAddresses][16];
    const int addressCount = GetInterfaceAddresses(addresses);
    if (addressCount == 0)
        LogAlways(kLogModeError, "Could not retrieve internal IP address. Host registration failed.");
    const std::string ipBytes = AddressSlots(addresses, addressCount);

    // A host that also plays counts itself. With 3 connected players and a limit of 8, it is
    // listed as 4 of 9; a dedicated server is listed as 3 of 8. The sums are made in 64 bits, so a
    // limit at the top of the int32 range does not overflow.
    const int32_t self = m_IsDedicatedServer ? 0 : 1;
    // In column order. The zeros for the game name, address and comment are place holders that the
    // numeric test in the loop below keeps out of the cells.
    const double values[kHostCellCount] = {
        network->GetUseNAT() ? 1.0 : 0.0,
        0.0,
        static_cast<double>(static_cast<int64_t>(network->GetPlayerCount()) + self),
        static_cast<double>(static_cast<int64_t>(network->GetMaxConnections()) + self),
        network->IsPasswordProtected() ? 1.0 : 0.0,
        0.0,
        static_cast<double>(network->GetLocalPort()),
        0.0,
    };
    const netkit::DatabaseCell& ip = m_HostCells[kHostCellIPAddress].cell;
    // An empty address cell counts as changed even when the new address data is empty too, so a
    // host whose address could not be found keeps reporting a change.
    const bool changed =
        !SameNumber(m_HostCells[kHostCellNAT].cell, values[kHostCellNAT]) ||
        !SameText(m_HostCells[kHostCellGameName].cell, m_GameName) ||
        !SameNumber(m_HostCells[kHostCellConnectedPlayers].cell, values[kHostCellConnectedPlayers]) ||
        !SameNumber(m_HostCells[kHostCellPlayerLimit].cell, values[kHostCellPlayerLimit]) ||
        !SameNumber(m_HostCells[kHostCellPasswordProtected].cell, values[kHostCellPasswordProtected]) ||
        !SameNumber(m_HostCells[kHostCellPort].cell, values[kHostCellPort]) || !ip.HoldsBinary() ||
        ip.bytes.empty() || ip.bytes != ipBytes || !SameText(m_HostCells[kHostCellComment].cell, m_Comment);
    if (!changed)
        return false;
    for (int i = 0; i < kHostCellCount; ++i)
    {
        m_HostCells[i].columnType = kHostCellTypes[i];
        // Text and binary columns are skipped here and set by name below.
        if (kHostCellTypes[i] == netkit::kNumericColumn)
            m_HostCells[i].cell.Set(values[i]);
    }
    m_HostCells[kHostCellGameName].cell.Set(m_GameName);
    m_HostCells[kHostCellIPAddress].cell.SetBinary(ipBytes.data(), ipBytes.size());
    m_HostCells[kHostCellComment].cell.Set(m_Comment);
    return true;
}

// Takes the host off the list and forgets the registration. The fields are reset even when no
// message can be sent, so the periodic update stops in either case.
void MasterServerInterface::UnregisterHost()
{
    if (NetworkManager* network = GetNetworkManagerPtr())
    {
        netkit::Peer& peer = *network->GetPeer();
        // Must come before the fields are cleared, since the game type and the row identifier say
        // which row to remove.
        if (peer.IsConnected(m_MasterServerAddress))
            m_RegistrationClient->RemoveRow(m_GameType.c_str(), nullptr, static_cast<uint32_t>(m_RowID),
                                            m_MasterServerAddress, false);
        if (network->IsServer())
            peer.DetachPlugin(m_RegistrationClient.get());
    }
    m_RowID = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

// Host-list queries

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Set ahead of the early returns, so even a query that is dropped postpones the idle shutdown
    // in MasterServerUpdate.
    m_LastQueryTime = Now();
    // One query at a time waits for a connection. A second call is dropped without a message, and
    // the waiting one goes out with the game type it was given.
    if (m_PendingQuery || m_QueryPeer == nullptr)
        return;
    if (gameType.empty())
    {
        LogAlways(kLogModeError, "Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    // Kept for the repeat after connecting and for DecodeHostList, which stamps it on the received
    // records. Registrations store their type in the same field.
    m_GameType = std::string(gameType);
    ResolveMasterServerAddress();
    // With a connection the question goes out at once. Without one, the code below opens it, and
    // the accepted message calls this method again, which then takes this branch.
    if (m_QueryPeer->IsActive() && m_QueryPeer->IsConnected(m_MasterServerAddress))
    {
        m_DatabaseClient.QueryTable(m_RequestPrefix, sizeof(m_RequestPrefix), m_GameType.c_str(), nullptr,
                                    m_MasterServerAddress, false);
        return;
    }
    netkit::SocketDescriptor anyPort;
    if (!m_QueryPeer->IsActive() && !m_QueryPeer->Startup(1, 30, &anyPort, 1, -99999))
        Notify(kOnFailedToConnectToMasterServer, -2);
    // Attached here, since ShutdownQueryPeer may have detached the client from the peer.
    m_QueryPeer->AttachPlugin(&m_DatabaseClient);
    const std::string host = m_MasterServerAddress.ToString(false);
    if (!m_QueryPeer->Connect(host.c_str(), m_MasterServerAddress.port, nullptr, 0, kConnectAttempts,
                              kConnectAttemptIntervalMs, 0))
    {
        // Tells two refusals apart: with a connection slot still free, the script gets an event
        // with -3; with the slots used up, the failure is just logged.
        if (m_QueryPeer->GetConnectionCount() < m_QueryPeer->GetMaximumConnections())
        {
            LogAlways(kLogModeError, "Internal error while attempting to connect to master server.");
            Notify(kOnFailedToConnectToMasterServer, -3);
        }
        else
        {
            LogAlways(kLogModeError,
                      "Internal error while connecting to master server. Too many connected peers.");
        }
    }
    // HandleMasterServerPacket clears this again when the connection is accepted, fails or ends.
    m_PendingQuery = true;
}

void MasterServerInterface::ShutdownQueryPeer()
{
    if (m_QueryPeer == nullptr)
        return;
    // Used when a redirect makes the current connection useless. The peer object itself stays, so
    // QueryHostList can start it again.
    m_QueryPeer->Shutdown(200, 0, 3);
    m_QueryPeer->DetachPlugin(&m_DatabaseClient);
}

bool MasterServerInterface::DecodeHostList(netkit::BitStream& stream, const std::string& gameType,
                                           std::vector<HostRecord>& hosts)
{
    netkit::DatabaseTable table;
    // A table that cannot be read empties the list, so hosts from an earlier reply are not shown
    // as the answer to this one. A single bad row, by contrast, is skipped further down and the
    // others are kept.
    if (!netkit::DeserializeDatabaseTable(stream, table))
    {
        hosts.clear();
        return false;
    }
    // The records of the last list are overwritten in place (their storage
    // serves again); every field of each is assigned.
    size_t count = 0;
    for (netkit::DatabaseRow& row : table.rows)
    {
        std::vector<netkit::DatabaseCell>& cells = row.cells;
        const size_t first = kFirstHostCellColumn;
        // The size test stands first so that the cell accesses after it are not reached for a
        // short row. The port test also catches a port cell that holds no number, because
        // CellToInt32 gives 0 for that.
        if (cells.size() < kHostListColumnCount || !cells[first + kHostCellGameName].HoldsText() ||
            !cells[first + kHostCellIPAddress].HoldsBinary() ||
            cells[first + kHostCellIPAddress].bytes.empty() ||
            CellToInt32(cells[first + kHostCellPort]) == 0 || !cells[kServerIdentifierColumn].HoldsText())
        {
            LogAlways(kLogModeError, "Received malformed data in the host list from the master server\n");
            continue;
        }
        // The list grows only when the good rows outnumber the records already there. count goes
        // up for accepted rows alone, so a skipped row leaves no gap.
        if (count == hosts.size())
            hosts.emplace_back();
        HostRecord& host = hosts[count++];
        host.m_NAT = CellToInt32(cells[first + kHostCellNAT]);
        host.m_GameType = gameType;
        TakeText(host.m_GameName, cells[first + kHostCellGameName].bytes);
        host.m_ConnectedPlayers = CellToInt32(cells[first + kHostCellConnectedPlayers]);
        host.m_PlayerLimit = CellToInt32(cells[first + kHostCellPlayerLimit]);
        host.m_PasswordProtected = CellToInt32(cells[first + kHostCellPasswordProtected]) != 0;
        // DecodeAddresses appends, so addresses from the previous list must go first. If the data
        // has a bad length, the record stays in the list with no addresses.
        host.m_IP.clear();
        DecodeAddresses(cells[first + kHostCellIPAddress].bytes, host.m_IP);
        host.m_Port = CellToInt32(cells[first + kHostCellPort]);
        // A missing comment does not reject the row, but it has to be cleared, or the reused
        // record would show the comment of a host from the last list.
        if (cells[first + kHostCellComment].HoldsText())
            TakeText(host.m_Comment, cells[first + kHostCellComment].bytes);
        else
            host.m_Comment.clear();
        TakeText(host.m_ServerIdentifier, cells[kServerIdentifierColumn].bytes);
    }
    // Drops what is left of a longer earlier list: with 5 old records and 3 good rows, the first 3
    // are overwritten and the last 2 removed.
    hosts.resize(count);
    return true;
}

// The frame and the master server's messages

void MasterServerInterface::MasterServerUpdate()
{
    if (m_QueryPeer == nullptr)
        return;
    const double now = Now();
    // A rate of 0 or less turns the periodic updates off. At a rate of 10 with the last update at
    // 100, nothing goes at 110.0 but an update is tried just after. If no cell has changed,
    // SendHostUpdate leaves the time as it was, so the comparison is repeated on each following
    // call until something differs.
    if (m_UpdateRate > 0 && m_Registered && now - m_LastHostUpdateTime > m_UpdateRate &&
        m_GameName.size() >= 2 && !m_PendingRegistration)
        SendHostUpdate();
    if (!m_QueryPeer->IsActive())
        return;
    // Closes a query connection after more than 20 seconds without a QueryHostList call, unless a
    // host is registered or waiting to be.
    if (!m_Registered && !m_PendingRegistration && now - m_LastQueryTime > 20.0)
        m_QueryPeer->Shutdown(50, 0, 3);
    while (m_QueryPeer != nullptr)
    {
        netkit::Packet* packet = m_QueryPeer->Receive();
        if (packet == nullptr)
            break;
        // The packet belongs to the peer and is given back right after this call, so the handler
        // must copy what it wants to keep.
        HandleMasterServerPacket(*packet);
        m_QueryPeer->DeallocatePacket(packet);
    }
}

void MasterServerInterface::MasterServerOnApplicationQuit()
{
    // The peer is stopped but not destroyed, so it can be started again by a later query.
    if (m_QueryPeer != nullptr)
        m_QueryPeer->Shutdown(100, 0, 3);
    m_HostList.clear();
    ResetMembers();
}

void MasterServerInterface::ResetMembers()
{
    // Sets the address back to unresolved with the default port. The host name is kept, so the
    // next request looks up the same name again.
    m_MasterServerAddress = netkit::SystemAddress(0u, kMasterServerPort);
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_PendingRegistration = false;
    m_PendingQuery = false;
    // Without this, a new registration's updates would name a row that belonged to the old one.
    m_RowID = -1;
    m_Registered = false;
    m_UpdateRate = 10;
    m_IsDedicatedServer = false;
}

void MasterServerInterface::HandleMasterServerPacket(const netkit::Packet& packet)
{
    // The first byte is the message number, so a packet without data has nothing to dispatch on.
    if (packet.length == 0 || packet.data == nullptr)
        return;
    NetworkManager* network = GetNetworkManagerPtr();
    const uint8_t messageID = packet.data[0];
    const std::string sender = packet.systemAddress.ToString();
    netkit::BitStream stream(packet.data, packet.length);
    // Skips the message number, so that the readers below start at the message's own content.
    stream.IgnoreBytes(1);
    switch (messageID)
    {
    case netkit::kMessageConnectionRequestAccepted:
        if (network != nullptr)
            network->NetworkInfo(0, "Connected to master server at %s", sender.c_str());
        if (m_PendingRegistration)
        {
            // The registration the connection was made for goes now, however
            // soon after the last one (a redirect or a lost connection may
            // follow it closely).
            m_PendingRegistration = false;
            // Takes the full registration path with its checks, so if the server was stopped while
            // connecting, the script gets the failure event instead of a row being sent.
            SendRegistration(std::string(m_GameType), std::string(m_GameName), std::string(m_Comment));
        }
        if (m_PendingQuery)
        {
            // Has to be cleared before the call, because QueryHostList returns at once while a
            // query is pending.
            m_PendingQuery = false;
            QueryHostList(std::string(m_GameType));
        }
        break;
    case netkit::kMessageConnectionAttemptFailed:
        LogAlways(kLogModeError, FormatString("Failed to connect to master server at %s", sender.c_str()));
        // The event carries the packet's message number as its argument, as the other
        // packet-driven failure events here do.
        Notify(kOnFailedToConnectToMasterServer, messageID);
        m_PendingRegistration = false;
        m_Registered = false;
        // A query whose connection failed is no longer pending, or no query
        // could ever be asked again.
        if (m_PendingQuery && (m_QueryPeer == nullptr || !m_QueryPeer->IsConnected(m_MasterServerAddress)))
            m_PendingQuery = false;
        break;
    case netkit::kMessageAlreadyConnected:
        if (network != nullptr)
            network->NetworkError(
                0, "Already connected to the master server, the server probably hasn't cleaned up "
                   "because of an abrupt disconnection.");
        Notify(kOnFailedToConnectToMasterServer, messageID);
        m_PendingQuery = false;
        break;
    case netkit::kMessageDisconnectionNotification:
        if (network != nullptr)
            network->NetworkInfo(0, "Disconnected from master server");
        Notify(kOnDisconnectedFromMasterServer, messageID);
        m_PendingQuery = false;
        break;
    case netkit::kMessageConnectionLost:
        // A server recovers by itself: with the flags cleared, SendHostUpdate finds no connection,
        // opens one and leaves the registration pending, and the accepted message then registers
        // the host again. A client is told through an event instead.
        if (network != nullptr && network->IsServer())
        {
            network->NetworkInfo(0, "Lost connection to master server, reconnecting and resending host info");
            m_PendingRegistration = false;
            m_Registered = false;
            SendHostUpdate();
        }
        else
        {
            LogAlways(kLogModeError, "Connection with master server lost");
            Notify(kOnDisconnectedFromMasterServer, messageID);
            m_PendingQuery = false;
        }
        break;
    case netkit::kMessageConnectionBanned:
        LogAlways(kLogModeError, "Temporarily banned from the master server");
        Notify(kOnFailedToConnectToMasterServer, messageID);
        break;
    case netkit::kMessageDatabaseQueryReply:
        if (network != nullptr)
            network->NetworkInfo(0, "Incoming host list query response from master server.");
        // The result is not looked at: after a failed read the list is empty, and the event still
        // goes out, so a script waiting for the answer is not left hanging.
        DecodeHostList(stream, m_GameType, m_HostList);
        Notify(kOnMasterServerEvent, kHostListReceived);
        break;
    case netkit::kMessageDatabaseUnknownTable:
        LogAlways(kLogModeError, "Unkown game type");
        break;
    case netkit::kMessageDatabaseIncorrectPassword:
        LogAlways(kLogModeError, "Incorrect master server password");
        break;
    case kMasterServerRowIdentifier:
    {
        uint32_t rowID = 0;
        // A message too short for the identifier is logged and changes nothing, so no success
        // event is sent for it.
        if (!stream.Read(rowID))
        {
            LogMalformedMessage(messageID, packet);
            break;
        }
        if (network != nullptr)
            network->NetworkInfo(0, "Received identifier %u from master server", rowID);
        Notify(kOnMasterServerEvent, kRegistrationSucceeded);
        // From here on SendHostUpdate names this row instead of sending a new one, and
        // UnregisterHost can remove it.
        m_RowID = static_cast<int32_t>(rowID);
        break;
    }
    case kMasterServerRedirect:
        if (!ReceiveRedirect(stream))
            LogMalformedMessage(messageID, packet);
        break;
    case kMasterServerTextMessage:
    {
        int32_t length = 0;
        // The length comes from the message, so it is checked before memory is set aside for it.
        // The sign test precedes the conversion to unsigned, and the division rounds down, so a
        // partial last byte does not count. A length of 100 with 40 bytes left is refused.
        if (!stream.Read(length) || length < 0 ||
            stream.GetNumberOfUnreadBits() / 8 < static_cast<uint32_t>(length))
        {
            LogMalformedMessage(messageID, packet);
            break;
        }
        if (length == 0)
            break;
        std::string text(static_cast<size_t>(length), '\0');
        stream.ReadBytes(reinterpret_cast<uint8_t*>(text.data()), text.size());
        const std::string message = "Message from master server: " + text;
        LogAlways(kLogModeLog, message.c_str());
        break;
    }
    default:
        if (network != nullptr)
            network->NetworkError(0, "Unknown message from master server (%s) %d", sender.c_str(), messageID);
        break;
    }
}

// Reads both addresses before anything changes: a short message changes nothing.
bool MasterServerInterface::ReceiveRedirect(netkit::BitStream& stream)
{
    netkit::SystemAddress masterServer;
    netkit::SystemAddress facilitator;
    // The master server's address comes first in the message, then the facilitator's.
    if (!netkit::ReadSystemAddress(stream, masterServer) || !netkit::ReadSystemAddress(stream, facilitator))
        return false;
    NetworkManager* network = GetNetworkManagerPtr();
    if (network != nullptr)
    {
        network->SwitchFacilitator(facilitator);
        // Has to run before the member is overwritten below, since it passes on the address being
        // left.
        network->SetOldMasterServerAddress(m_MasterServerAddress);
    }
    // Kept because the server branch closes the old connection after the member already holds the
    // new address.
    const netkit::SystemAddress old = m_MasterServerAddress;
    m_MasterServerAddress = masterServer;
    // The flags described the old master server. SendHostUpdate sets them again as it connects to
    // the new one.
    m_PendingRegistration = false;
    m_Registered = false;
    if (network != nullptr && network->IsServer())
    {
        network->GetPeer()->CloseConnection(old, true, 0, 3);
        network->NetworkInfo(0, "Redirecting master server host updates to %s",
                             masterServer.ToString().c_str());
        network->NetworkInfo(0, "Changing facilitator location to %s", facilitator.ToString().c_str());
        // The new address is normally not connected yet, so this opens the connection, and the
        // accepted message completes the registration there.
        SendHostUpdate();
        return true;
    }
    if (network != nullptr)
    {
        network->NetworkInfo(0, "Redirecting master server host list queries to %s",
                             masterServer.ToString().c_str());
        network->NetworkInfo(0, "Changing facilitator location to %s", facilitator.ToString().c_str());
    }
    // The query peer is still tied to the old master server, so it is stopped first; QueryHostList
    // then starts it again and connects to the new address.
    ShutdownQueryPeer();
    QueryHostList(std::string(m_GameType));
    return true;
}

namespace
{
void InstallMasterServerInterface(void*)
{
    // Just the registration callback is supplied; the remaining callbacks are left null.
    InstallPlayerClassCallbacks(MasterServerInterface::kClassID, &MasterServerInterface::RegisterClass,
                                nullptr, nullptr, nullptr);
}

// Installed before the class registration list runs (engine start-up runs the
// init table first).
InitAndCleanupRegistration s_MasterServerInterfaceRegistration(&InstallMasterServerInterface, nullptr, 0);
} // namespace
