#pragma once

// A stand-in for the master server: a kit peer on 127.0.0.1 at a free port
// (see FakeNetworkServer) keeping one database table per game type. It
// takes the database client's update-row, query and remove-row requests:
// a new row is answered with its identifier (200), a query with the table
// (78) or "no such table" (79). Rows have thirteen cells: the row ID, the
// sender's address and port and the update count (the server's own), the
// eight host cells by column name, and the sender's GUID text as the server
// identifier. Tests may also send any message to a connected peer.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/NetKit/LightweightDatabase.h"
#include "Testing/Network/NetworkFakeServers.h"

class FakeMasterServer : public FakeNetworkServer
{
public:
    // The length of the request prefix the clients write after the message ID.
    static constexpr size_t kRequestPrefixLength = 3;

    ~FakeMasterServer() override { Stop(); }

    // Copies of the table's rows (none when it does not exist).
    std::vector<netkit::DatabaseRow> GetRows(const std::string& table) const;
    // Update-row requests taken so far (all tables), and the last one's prefix.
    int GetUpdateCount() const;
    std::vector<uint8_t> GetLastPrefix() const;
    int GetRemoveCount() const;
    int GetQueryCount() const;
    bool SendTo(const netkit::BitStream& stream, const netkit::SystemAddress& to)
    {
        return Reply(stream, to);
    }
    // The peers connected now.
    std::vector<netkit::SystemAddress> GetConnected() const;

protected:
    void Handle(netkit::Packet& packet) override;

private:
    void UpdateRow(const netkit::DatabaseUpdateRequest& request, const netkit::Packet& packet);

    mutable std::mutex m_Lock;
    std::map<std::string, netkit::DatabaseTable> m_Tables;
    std::vector<netkit::SystemAddress> m_Connected;
    std::vector<uint8_t> m_LastPrefix;
    uint32_t m_NextRowID = 1;
    int m_UpdateCount = 0;
    int m_RemoveCount = 0;
    int m_QueryCount = 0;
};
