/*
 * Answers database requests from an in-memory map of tables and keeps counters that tests can
 * inspect. Handle dispatches on a packet's first byte: connection messages maintain the list of
 * peers, while update, query and remove requests work on m_Tables. A table comes into being with
 * the first update that names it, so a query before that gets the unknown-table answer. m_Lock
 * guards all of this state; the getters return copies, and replies are sent after the lock is
 * released.
 */
#include "Testing/Network/FakeMasterServer.h"

#include <algorithm>

#include "Platform/NetKit/MessageIdentifiers.h"

namespace
{
constexpr uint8_t kRowIdentifier = 200;
// Cells the server fills itself ahead of the host's. Host column i sits in cell kOwnColumns + i,
// so "Port" (i = 6) is cell 10.
constexpr size_t kOwnColumns = 4;
constexpr const char* kHostColumns[] = {
    "NAT",  "Game name", "Connected players", "Player limit", "Password protected", "IP address",
    "Port", "Comment"};
// Parallel to kHostColumns: both arrays must keep the same length and order, since MakeTable and
// UpdateRow index them together.
constexpr netkit::DatabaseColumnType kHostColumnTypes[] = {
    netkit::kNumericColumn, netkit::kTextColumn,   netkit::kNumericColumn, netkit::kNumericColumn,
    netkit::kNumericColumn, netkit::kBinaryColumn, netkit::kNumericColumn, netkit::kTextColumn};
constexpr size_t kHostColumnCount = sizeof(kHostColumns) / sizeof(kHostColumns[0]);

// Column order is relied on by UpdateRow, which writes cells 0 to 3 and the last one by position:
// 4 own + 8 host + 1 identifier = 13 columns.
netkit::DatabaseTable MakeTable()
{
    netkit::DatabaseTable table;
    table.columns = {{netkit::kNumericColumn, "Row"},
                     {netkit::kTextColumn, "Sender address"},
                     {netkit::kNumericColumn, "Sender port"},
                     {netkit::kNumericColumn, "Updates"}};
    for (size_t i = 0; i < kHostColumnCount; ++i)
        table.columns.push_back({kHostColumnTypes[i], kHostColumns[i]});
    table.columns.push_back({netkit::kTextColumn, "Server identifier"});
    return table;
}
} // namespace

std::vector<netkit::DatabaseRow> FakeMasterServer::GetRows(const std::string& table) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    auto found = m_Tables.find(table);
    return found != m_Tables.end() ? found->second.rows : std::vector<netkit::DatabaseRow>();
}

int FakeMasterServer::GetUpdateCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_UpdateCount;
}

std::vector<uint8_t> FakeMasterServer::GetLastPrefix() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_LastPrefix;
}

int FakeMasterServer::GetRemoveCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_RemoveCount;
}

int FakeMasterServer::GetQueryCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_QueryCount;
}

std::vector<netkit::SystemAddress> FakeMasterServer::GetConnected() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Connected;
}

void FakeMasterServer::Handle(netkit::Packet& packet)
{
    netkit::BitStream in(packet.data, packet.length);
    // Skips the message identifier, which the switch reads straight from the packet data.
    in.IgnoreBytes(1);
    switch (packet.data[0])
    {
    case netkit::kMessageNewIncomingConnection:
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Connected.push_back(packet.systemAddress);
        break;
    }
    case netkit::kMessageDisconnectionNotification:
    case netkit::kMessageConnectionLost:
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Removes every entry equal to the address, and does nothing when the peer isn't listed.
        m_Connected.erase(std::remove(m_Connected.begin(), m_Connected.end(), packet.systemAddress),
                          m_Connected.end());
        break;
    }
    case netkit::kMessageDatabaseUpdateRow:
    {
        netkit::DatabaseUpdateRequest request;
        // UpdateRow takes m_Lock itself, and std::mutex is not recursive, so the lock must not be
        // held here.
        if (netkit::ReadDatabaseUpdateRequest(in, kRequestPrefixLength, request))
            UpdateRow(request, packet);
        break;
    }
    case netkit::kMessageDatabaseQueryRequest:
    {
        netkit::DatabaseQueryRequest request;
        if (!netkit::ReadDatabaseQueryRequest(in, kRequestPrefixLength, request))
            break;
        netkit::BitStream answer;
        {
            // The table is serialized under the lock so that the answer shows one consistent
            // state; only the sending happens outside it.
            std::lock_guard<std::mutex> lock(m_Lock);
            ++m_QueryCount;
            auto found = m_Tables.find(request.tableName);
            if (found == m_Tables.end())
            {
                answer.Write(static_cast<uint8_t>(netkit::kMessageDatabaseUnknownTable));
            }
            else
            {
                answer.Write(static_cast<uint8_t>(netkit::kMessageDatabaseQueryReply));
                netkit::SerializeDatabaseTable(found->second, answer);
            }
        }
        Reply(answer, packet.systemAddress);
        break;
    }
    case netkit::kMessageDatabaseRemoveRow:
    {
        netkit::DatabaseRemoveRequest request;
        if (!netkit::ReadDatabaseRemoveRequest(in, request))
            break;
        std::lock_guard<std::mutex> lock(m_Lock);
        // Counts each request that could be read, even when the table or row doesn't exist. No
        // answer is sent in any case.
        ++m_RemoveCount;
        auto found = m_Tables.find(request.tableName);
        if (found == m_Tables.end())
            break;
        auto& rows = found->second.rows;
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const netkit::DatabaseRow& row) { return row.rowID == request.rowID; }),
                   rows.end());
        break;
    }
    default:
        break;
    }
}

void FakeMasterServer::UpdateRow(const netkit::DatabaseUpdateRequest& request, const netkit::Packet& packet)
{
    bool added = false;
    uint32_t rowID = 0;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_UpdateCount;
        m_LastPrefix = request.prefix;
        auto tableEntry = m_Tables.find(request.tableName);
        // The table is created before the mode is looked at, so even an update that ends up
        // changing no row leaves an empty table behind.
        if (tableEntry == m_Tables.end())
            tableEntry = m_Tables.emplace(request.tableName, MakeTable()).first;
        netkit::DatabaseTable& table = tableEntry->second;
        netkit::DatabaseRow* row = nullptr;
        // An existing row is looked for only when the client names an ID and doesn't ask for a new
        // row; otherwise row stays null and the code below adds one.
        if (request.hasRowID && request.mode != netkit::kAddNewRow)
        {
            for (netkit::DatabaseRow& candidate : table.rows)
                row = candidate.rowID == request.rowID ? &candidate : row;
        }
        if (row == nullptr)
        {
            // Nothing to update and adding isn't permitted: the request ends without a reply,
            // though it has already been counted.
            if (request.mode == netkit::kUpdateExistingRow)
                return;
            // The pointer stays valid for the rest of the block because no further row is added to
            // the vector.
            row = &table.rows.emplace_back();
            row->rowID = request.hasRowID ? request.rowID : m_NextRowID++;
            row->cells.resize(table.columns.size());
            row->cells[0].Set(static_cast<double>(row->rowID));
            // Only an ID chosen here is news to the client. A row added under the client's own ID
            // gets no reply.
            added = !request.hasRowID;
        }
        row->cells[1].Set(packet.systemAddress.ToString(false));
        row->cells[2].Set(static_cast<double>(packet.systemAddress.port));
        // Goes up on each accepted update of the row, the one that created it included.
        row->cells[3].Set(row->cells[3].number + 1.0);
        row->cells.back().Set(packet.guid.ToString());
        for (const netkit::DatabaseCellUpdate& update : request.cells)
        {
            for (size_t i = 0; i < kHostColumnCount; ++i)
            {
                // Both name and type must match. An update for an unknown column, or for "Port"
                // sent as text, is skipped without affecting the others.
                if (update.columnName == kHostColumns[i] && update.columnType == kHostColumnTypes[i])
                    row->cells[kOwnColumns + i] = update.cell;
            }
        }
        // Copied out because the row may change or vanish once the lock is released.
        rowID = row->rowID;
    }
    if (!added)
        return;
    netkit::BitStream answer;
    // Reply layout: one identifier byte, then the 32-bit row ID.
    answer.Write(kRowIdentifier);
    answer.Write(rowID);
    Reply(answer, packet.systemAddress);
}
