#pragma once

// The kit's lightweight database: tables of typed cells kept by a database
// server, the client plugin that asks one to update, remove or list rows,
// and the table's wire form with its decoder.
//
// Wire form (after the message ID; strings in the bit stream's string coding):
// - a cell: a presence byte (0 empty, 1 set), then for a set cell by its
//   type: numeric, the float64's bits as a 64-bit number; text and binary, a
//   32-bit byte count and the bytes.
// - a table: a 16-bit column count, each column's type byte and name; a
//   32-bit row count, each row's 32-bit ID and one cell per column.
// - the update-row request (75): the request prefix, table name, password,
//   update mode byte, row-ID flag byte, 32-bit row ID, cell count byte, each
//   cell's column type byte, column name and typed cell.
// - the query request (76): the request prefix, table name, password, then
//   the counts of the column subset (byte), filters (byte) and row IDs (32
//   bits), each followed by its entries (names, filters are not sent by this
//   client, 32-bit row IDs).
// - the remove-row request (77): table name, password, 32-bit row ID.
// - the server's answers: 78 with the table, 79 for an unknown table, 80
//   for a wrong password.
//
// Decoding never trusts the stream: every count is checked against the bits
// that remain before anything is allocated for it.
//
// Threading: the owner's thread of the peer the client is attached to.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/Peer.h"
#include "Platform/NetKit/SystemAddress.h"

namespace netkit
{
enum DatabaseMessageID : uint8_t
{
    kMessageDatabaseUpdateRow = 75,
    kMessageDatabaseQueryRequest = 76,
    kMessageDatabaseRemoveRow = 77,
    kMessageDatabaseQueryReply = 78,
    kMessageDatabaseUnknownTable = 79,
    kMessageDatabaseIncorrectPassword = 80,
};

enum DatabaseColumnType : uint8_t
{
    kNumericColumn = 0,
    kTextColumn = 1,
    kBinaryColumn = 2,
};

// How an update-row request treats the row: 0 changes an existing row only,
// 1 changes it or adds it when it is missing, 2 adds a new row only.
enum RowUpdateMode : uint8_t
{
    kUpdateExistingRow = 0,
    kUpdateOrAddRow = 1,
    kAddNewRow = 2,
};

constexpr size_t kMaxColumnNameLength = 64;
// The most bytes a text or binary cell carries.
constexpr uint32_t kMaxCellBytes = 65536;

struct DatabaseCell
{
    bool isEmpty = true;
    DatabaseColumnType type = kNumericColumn;
    double number = 0.0;
    // The text, or the bytes of a binary value.
    std::string bytes;

    void Set(double value)
    {
        isEmpty = false;
        type = kNumericColumn;
        number = value;
        bytes.clear();
    }
    void Set(const std::string& text)
    {
        isEmpty = false;
        type = kTextColumn;
        number = 0.0;
        bytes = text;
    }
    void SetBinary(const void* data, size_t size)
    {
        isEmpty = false;
        type = kBinaryColumn;
        number = 0.0;
        bytes.assign(static_cast<const char*>(data), size);
    }
    bool HoldsText() const { return !isEmpty && type == kTextColumn; }
    bool HoldsNumber() const { return !isEmpty && type == kNumericColumn; }
    bool HoldsBinary() const { return !isEmpty && type == kBinaryColumn; }
};

// One cell of an update-row request: the value, its column's type and name.
struct DatabaseCellUpdate
{
    DatabaseCell cell;
    DatabaseColumnType columnType = kNumericColumn;
    std::string columnName;
};

struct DatabaseRow
{
    uint32_t rowID = 0;
    std::vector<DatabaseCell> cells;
};

struct DatabaseColumn
{
    DatabaseColumnType type = kNumericColumn;
    std::string name;
};

struct DatabaseTable
{
    std::vector<DatabaseColumn> columns;
    std::vector<DatabaseRow> rows;
};

// A cell of the given type; false on a short stream, a bad presence byte or
// a byte count over kMaxCellBytes or over what remains.
void WriteDatabaseCell(BitStream& stream, const DatabaseCell& cell);
bool ReadDatabaseCell(BitStream& stream, DatabaseColumnType type, DatabaseCell& cell);

void SerializeDatabaseTable(const DatabaseTable& table, BitStream& stream);
// The table deserializer: false, and the table empty, on any malformed part
// (unknown column type, counts beyond the remaining bits, short cells).
bool DeserializeDatabaseTable(BitStream& stream, DatabaseTable& table);

// The requests as a database server reads them.
struct DatabaseUpdateRequest
{
    std::vector<uint8_t> prefix;
    std::string tableName;
    std::string password;
    RowUpdateMode mode = kUpdateOrAddRow;
    bool hasRowID = false;
    uint32_t rowID = 0;
    std::vector<DatabaseCellUpdate> cells;
};
struct DatabaseQueryRequest
{
    std::vector<uint8_t> prefix;
    std::string tableName;
    std::string password;
    std::vector<std::string> columnSubset;
    std::vector<uint32_t> rowIDs;
};
struct DatabaseRemoveRequest
{
    std::string tableName;
    std::string password;
    uint32_t rowID = 0;
};
// Each reads the request after its message ID, with the prefix length the
// client and the server agree on; false on a malformed request.
bool ReadDatabaseUpdateRequest(BitStream& stream, size_t prefixLength, DatabaseUpdateRequest& request);
bool ReadDatabaseQueryRequest(BitStream& stream, size_t prefixLength, DatabaseQueryRequest& request);
bool ReadDatabaseRemoveRequest(BitStream& stream, DatabaseRemoveRequest& request);

// The client side, a plugin of the peer that talks to the database server.
// Answers (78 to 80) reach the peer's owner as ordinary packets.
class LightweightDatabaseClient : public Plugin
{
public:
    // Each sends reliable and ordered on channel 0; false while not attached
    // or when the peer refuses the send. Prefixes are written after the
    // message ID; a null password sends an empty one.
    bool UpdateRow(const uint8_t* prefix, size_t prefixLength, const char* tableName, const char* password,
                   RowUpdateMode mode, bool hasRowID, uint32_t rowID, const DatabaseCellUpdate* cells,
                   uint8_t cellCount, const SystemAddress& target, bool broadcast);
    // No column subset, filter or row-ID list: the whole table.
    bool QueryTable(const uint8_t* prefix, size_t prefixLength, const char* tableName, const char* password,
                    const SystemAddress& target, bool broadcast);
    bool RemoveRow(const char* tableName, const char* password, uint32_t rowID, const SystemAddress& target,
                   bool broadcast);

    bool OnReceive(Peer&, Packet&) override { return false; }

private:
    bool SendRequest(const BitStream& stream, const SystemAddress& target, bool broadcast);
};
} // namespace netkit
