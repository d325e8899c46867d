#include "Platform/NetKit/LightweightDatabase.h"

#include <cstring>

#include "Platform/NetKit/MessageIdentifiers.h"

namespace netkit
{
namespace
{
// The fewest bits a row can take: its ID and one presence byte per column.
size_t MinimumRowBits(size_t columnCount)
{
    return 32 + columnCount * 8;
}

bool IsColumnType(uint8_t type)
{
    return type <= kBinaryColumn;
}

bool ReadBoundedString(BitStream& stream, std::string& text, size_t maxLength)
{
    return stream.ReadString(text) && text.size() <= maxLength;
}

void WritePassword(BitStream& stream, const char* password)
{
    stream.WriteString(password != nullptr ? std::string(password) : std::string());
}

bool ReadPrefix(BitStream& stream, size_t prefixLength, std::vector<uint8_t>& prefix)
{
    prefix.resize(prefixLength);
    return prefixLength == 0 || stream.ReadBytes(prefix.data(), prefixLength);
}
} // namespace

void WriteDatabaseCell(BitStream& stream, const DatabaseCell& cell)
{
    stream.Write(static_cast<uint8_t>(cell.isEmpty ? 0 : 1));
    if (cell.isEmpty)
        return;
    if (cell.type == kNumericColumn)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &cell.number, sizeof(bits));
        stream.Write(bits);
        return;
    }
    const uint32_t size =
        cell.bytes.size() < kMaxCellBytes ? static_cast<uint32_t>(cell.bytes.size()) : kMaxCellBytes;
    stream.Write(size);
    stream.WriteBytes(reinterpret_cast<const uint8_t*>(cell.bytes.data()), size);
}

bool ReadDatabaseCell(BitStream& stream, DatabaseColumnType type, DatabaseCell& cell)
{
    uint8_t present = 0;
    if (!stream.Read(present) || present > 1)
        return false;
    cell = DatabaseCell();
    cell.type = type;
    if (present == 0)
        return true;
    if (type == kNumericColumn)
    {
        uint64_t bits = 0;
        if (!stream.Read(bits))
            return false;
        std::memcpy(&cell.number, &bits, sizeof(bits));
        cell.isEmpty = false;
        return true;
    }
    uint32_t size = 0;
    if (!stream.Read(size) || size > kMaxCellBytes || stream.GetNumberOfUnreadBits() / 8 < size)
        return false;
    cell.bytes.resize(size);
    if (size != 0)
        stream.ReadBytes(reinterpret_cast<uint8_t*>(cell.bytes.data()), size);
    cell.isEmpty = false;
    return true;
}

void SerializeDatabaseTable(const DatabaseTable& table, BitStream& stream)
{
    stream.Write(static_cast<uint16_t>(table.columns.size()));
    for (const DatabaseColumn& column : table.columns)
    {
        stream.Write(static_cast<uint8_t>(column.type));
        stream.WriteString(column.name);
    }
    stream.Write(static_cast<uint32_t>(table.rows.size()));
    for (const DatabaseRow& row : table.rows)
    {
        stream.Write(row.rowID);
        for (size_t i = 0; i < table.columns.size(); ++i)
        {
            DatabaseCell cell = i < row.cells.size() ? row.cells[i] : DatabaseCell();
            // A cell of another type than its column's goes as an empty one.
            if (!cell.isEmpty && cell.type != table.columns[i].type)
                cell = DatabaseCell();
            WriteDatabaseCell(stream, cell);
        }
    }
}

bool DeserializeDatabaseTable(BitStream& stream, DatabaseTable& table)
{
    table = DatabaseTable();
    uint16_t columnCount = 0;
    if (!stream.Read(columnCount))
        return false;
    // A column is at least its type byte and a 16-bit name length.
    if (stream.GetNumberOfUnreadBits() / 24 < columnCount)
        return false;
    table.columns.resize(columnCount);
    for (DatabaseColumn& column : table.columns)
    {
        uint8_t type = 0;
        if (!stream.Read(type) || !IsColumnType(type) ||
            !ReadBoundedString(stream, column.name, kMaxColumnNameLength))
        {
            table = DatabaseTable();
            return false;
        }
        column.type = static_cast<DatabaseColumnType>(type);
    }
    uint32_t rowCount = 0;
    if (!stream.Read(rowCount) || stream.GetNumberOfUnreadBits() / MinimumRowBits(columnCount) < rowCount)
    {
        table = DatabaseTable();
        return false;
    }
    table.rows.resize(rowCount);
    for (DatabaseRow& row : table.rows)
    {
        if (!stream.Read(row.rowID))
        {
            table = DatabaseTable();
            return false;
        }
        row.cells.resize(columnCount);
        for (size_t i = 0; i < columnCount; ++i)
        {
            if (!ReadDatabaseCell(stream, table.columns[i].type, row.cells[i]))
            {
                table = DatabaseTable();
                return false;
            }
        }
    }
    return true;
}

bool ReadDatabaseUpdateRequest(BitStream& stream, size_t prefixLength, DatabaseUpdateRequest& request)
{
    request = DatabaseUpdateRequest();
    uint8_t mode = 0;
    uint8_t hasRowID = 0;
    uint8_t cellCount = 0;
    if (!ReadPrefix(stream, prefixLength, request.prefix) || !stream.ReadString(request.tableName) ||
        !stream.ReadString(request.password) || !stream.Read(mode) || mode > kAddNewRow ||
        !stream.Read(hasRowID) || hasRowID > 1 || !stream.Read(request.rowID) || !stream.Read(cellCount))
        return false;
    request.mode = static_cast<RowUpdateMode>(mode);
    request.hasRowID = hasRowID != 0;
    request.cells.resize(cellCount);
    for (DatabaseCellUpdate& update : request.cells)
    {
        uint8_t type = 0;
        if (!stream.Read(type) || !IsColumnType(type) ||
            !ReadBoundedString(stream, update.columnName, kMaxColumnNameLength))
            return false;
        update.columnType = static_cast<DatabaseColumnType>(type);
        if (!ReadDatabaseCell(stream, update.columnType, update.cell))
            return false;
    }
    return true;
}

bool ReadDatabaseQueryRequest(BitStream& stream, size_t prefixLength, DatabaseQueryRequest& request)
{
    request = DatabaseQueryRequest();
    uint8_t subsetCount = 0;
    uint8_t filterCount = 0;
    uint32_t rowIDCount = 0;
    if (!ReadPrefix(stream, prefixLength, request.prefix) || !stream.ReadString(request.tableName) ||
        !stream.ReadString(request.password) || !stream.Read(subsetCount))
        return false;
    request.columnSubset.resize(subsetCount);
    for (std::string& name : request.columnSubset)
    {
        if (!ReadBoundedString(stream, name, kMaxColumnNameLength))
            return false;
    }
    // Filters have no wire form here: a request that carries some is not ours.
    if (!stream.Read(filterCount) || filterCount != 0 || !stream.Read(rowIDCount) ||
        stream.GetNumberOfUnreadBits() / 32 < rowIDCount)
        return false;
    request.rowIDs.resize(rowIDCount);
    for (uint32_t& rowID : request.rowIDs)
        stream.Read(rowID);
    return true;
}

bool ReadDatabaseRemoveRequest(BitStream& stream, DatabaseRemoveRequest& request)
{
    request = DatabaseRemoveRequest();
    return stream.ReadString(request.tableName) && stream.ReadString(request.password) &&
           stream.Read(request.rowID);
}

bool LightweightDatabaseClient::UpdateRow(const uint8_t* prefix, size_t prefixLength, const char* tableName,
                                          const char* password, RowUpdateMode mode, bool hasRowID,
                                          uint32_t rowID, const DatabaseCellUpdate* cells, uint8_t cellCount,
                                          const SystemAddress& target, bool broadcast)
{
    BitStream stream;
    stream.Write(static_cast<uint8_t>(kMessageDatabaseUpdateRow));
    stream.WriteBytes(prefix, prefix != nullptr ? prefixLength : 0);
    stream.WriteString(tableName != nullptr ? tableName : "");
    WritePassword(stream, password);
    stream.Write(static_cast<uint8_t>(mode));
    stream.Write(static_cast<uint8_t>(hasRowID ? 1 : 0));
    stream.Write(hasRowID ? rowID : 0u);
    stream.Write(cellCount);
    for (uint8_t i = 0; i < cellCount; ++i)
    {
        const DatabaseCellUpdate& update = cells[i];
        stream.Write(static_cast<uint8_t>(update.columnType));
        stream.WriteString(update.columnName.substr(0, kMaxColumnNameLength));
        DatabaseCell cell = update.cell;
        if (!cell.isEmpty && cell.type != update.columnType)
            cell = DatabaseCell();
        WriteDatabaseCell(stream, cell);
    }
    return SendRequest(stream, target, broadcast);
}

bool LightweightDatabaseClient::QueryTable(const uint8_t* prefix, size_t prefixLength, const char* tableName,
                                           const char* password, const SystemAddress& target, bool broadcast)
{
    BitStream stream;
    stream.Write(static_cast<uint8_t>(kMessageDatabaseQueryRequest));
    stream.WriteBytes(prefix, prefix != nullptr ? prefixLength : 0);
    stream.WriteString(tableName != nullptr ? tableName : "");
    WritePassword(stream, password);
    stream.Write(uint8_t(0));
    stream.Write(uint8_t(0));
    stream.Write(uint32_t(0));
    return SendRequest(stream, target, broadcast);
}

bool LightweightDatabaseClient::RemoveRow(const char* tableName, const char* password, uint32_t rowID,
                                          const SystemAddress& target, bool broadcast)
{
    BitStream stream;
    stream.Write(static_cast<uint8_t>(kMessageDatabaseRemoveRow));
    stream.WriteString(tableName != nullptr ? tableName : "");
    WritePassword(stream, password);
    stream.Write(rowID);
    return SendRequest(stream, target, broadcast);
}

bool LightweightDatabaseClient::SendRequest(const BitStream& stream, const SystemAddress& target,
                                            bool broadcast)
{
    if (m_Peer == nullptr)
        return false;
    return m_Peer->Send(stream, 1, kReliableOrdered, 0, target, broadcast);
}
} // namespace netkit
