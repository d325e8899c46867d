// Writes seeds for NetworkReadersFuzzer into the folder given: for each
// reader a well-formed input written with the kit's and the layer's own
// writers, behind its selector byte.
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/LightweightDatabase.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/NatClients.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkViewID.h"

namespace
{
std::filesystem::path gFolder;
int gWritten = 0;

bool Seed(uint8_t reader, const netkit::BitStream& body)
{
    std::ofstream out(gFolder / ("seed-" + std::to_string(reader) + "-" + std::to_string(gWritten++)),
                      std::ios::binary);
    out.put(static_cast<char>(reader));
    out.write(reinterpret_cast<const char*>(body.GetData().data()),
              static_cast<std::streamsize>(body.GetNumberOfBytesUsed()));
    return static_cast<bool>(out);
}

netkit::DatabaseTable HostTable()
{
    netkit::DatabaseTable table;
    const netkit::DatabaseColumnType types[] = {
        netkit::kNumericColumn, netkit::kTextColumn,   netkit::kNumericColumn, netkit::kNumericColumn,
        netkit::kNumericColumn, netkit::kTextColumn,   netkit::kNumericColumn, netkit::kNumericColumn,
        netkit::kNumericColumn, netkit::kBinaryColumn, netkit::kNumericColumn, netkit::kTextColumn,
        netkit::kTextColumn};
    for (netkit::DatabaseColumnType type : types)
        table.columns.push_back({type, "c" + std::to_string(table.columns.size())});
    for (int i = 0; i < 2; ++i)
    {
        netkit::DatabaseRow row;
        row.rowID = static_cast<uint32_t>(i + 1);
        row.cells.resize(MasterServerInterface::kHostListColumnCount);
        row.cells[0].Set(1.0);
        row.cells[4].Set(1.0);
        row.cells[5].Set(std::string("host"));
        row.cells[6].Set(3.0);
        row.cells[7].Set(9.0);
        row.cells[8].Set(0.0);
        std::string ip(32, '\0');
        ip.replace(0, 9, "127.0.0.1");
        ip.replace(16, 9, "127.0.0.2");
        row.cells[9].SetBinary(ip.data(), ip.size());
        row.cells[10].Set(25000.0);
        row.cells[11].Set(std::string("comment"));
        row.cells[12].Set(std::string("1234"));
        table.rows.push_back(row);
    }
    return table;
}

void WriteRequestHead(netkit::BitStream& out)
{
    out.WriteBytes(reinterpret_cast<const uint8_t*>("ab"), 2);
    out.WriteString("hosts");
    out.WriteString("secret");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 1;
    }
    gFolder = argv[1];
    std::filesystem::create_directories(gFolder);
    bool ok = true;
    const netkit::DatabaseTable hosts = HostTable();
    {
        netkit::BitStream table;
        netkit::SerializeDatabaseTable(hosts, table);
        ok = Seed(0, table) && ok;
        ok = Seed(4, table) && ok;
    }
    {
        // Update request, prefix of 2 bytes (selector 21 -> reader 1, prefix 2).
        netkit::BitStream update;
        WriteRequestHead(update);
        update.Write(uint8_t(netkit::kUpdateOrAddRow));
        update.Write(uint8_t(1));
        update.Write(uint32_t(7));
        update.Write(uint8_t(2));
        update.Write(uint8_t(netkit::kTextColumn));
        update.WriteString("name");
        netkit::DatabaseCell text;
        text.Set(std::string("value"));
        netkit::WriteDatabaseCell(update, text);
        update.Write(uint8_t(netkit::kNumericColumn));
        update.WriteString("port");
        netkit::DatabaseCell number;
        number.Set(25000.0);
        netkit::WriteDatabaseCell(update, number);
        ok = Seed(21, update) && ok;
    }
    {
        netkit::BitStream query;
        WriteRequestHead(query);
        query.Write(uint8_t(1));
        query.WriteString("name");
        query.Write(uint8_t(0));
        query.Write(uint32_t(2));
        query.Write(uint32_t(1));
        query.Write(uint32_t(2));
        ok = Seed(22, query) && ok;
    }
    {
        netkit::BitStream remove;
        remove.WriteString("hosts");
        remove.WriteString("secret");
        remove.Write(uint32_t(3));
        ok = Seed(3, remove) && ok;
    }
    {
        netkit::BitStream call;
        call.Write(uint8_t(netkit::kMessageRemoteProcedureCall));
        call.WriteString("Call");
        call.Write(true);
        call.Write(uint64_t(1234));
        netkit::BitStream arguments;
        arguments.Write(true);
        arguments.WriteString("text");
        arguments.Write(int32_t(5));
        call.Write(static_cast<uint32_t>(arguments.GetNumberOfBitsUsed()));
        call.WriteBits(arguments.GetData().data(), arguments.GetNumberOfBitsUsed(), false);
        ok = Seed(5, call) && ok;
    }
    {
        netkit::BitStream punch;
        netkit::WriteNatConnectAt(punch, netkit::PeerGUID{99, 0}, netkit::SystemAddress("127.0.0.1", 9000), true);
        ok = Seed(6, punch) && ok;
    }
    {
        netkit::BitStream state;
        state.Write(true);
        state.Write(uint8_t('c'));
        state.Write(int16_t(-3));
        state.Write(int32_t(70000));
        for (int i = 0; i < 8; ++i)
            state.Write(std::bit_cast<uint32_t>(0.5f * static_cast<float>(i)));
        WriteViewID(NetworkViewID{0, 5, 1}, state);
        state.WriteString("state");
        ok = Seed(7, state) && ok;
    }
    // Packets into the message loops: a state update of the client's view
    // (from the server and from another), a player initialisation, a relayed
    // message, a removal of buffered calls, a proxy answer, a failure.
    for (uint8_t reader : {8, 9})
    {
        netkit::BitStream update;
        update.Write(uint8_t(127));
        WriteViewID(NetworkViewID{0, 5, 1}, update);
        for (int i = 0; i < 10; ++i)
        {
            update.Write(true);
            update.Write(std::bit_cast<uint32_t>(0.25f * static_cast<float>(i)));
        }
        ok = Seed(reader, update) && ok;
        netkit::BitStream timestamped;
        timestamped.Write(uint8_t(netkit::kMessageTimestamp));
        timestamped.Write(uint64_t(5000));
        timestamped.WriteBits(update.GetData().data(), update.GetNumberOfBitsUsed(), false);
        ok = Seed(reader, timestamped) && ok;
        netkit::BitStream init;
        init.Write(uint8_t(129));
        init.Write(uint32_t(1));
        init.Write(int32_t(0));
        init.Write(int32_t(4));
        init.Write(uint32_t(50));
        init.Write(uint32_t(1));
        init.Write(uint32_t(8));
        ok = Seed(reader, init) && ok;
        netkit::BitStream relayed;
        relayed.Write(uint8_t(135));
        netkit::WriteSystemAddress(relayed, netkit::SystemAddress("127.0.0.1", 7002));
        relayed.Write(uint8_t(131));
        relayed.Write(uint32_t(1));
        ok = Seed(reader, relayed) && ok;
        netkit::BitStream remove;
        remove.Write(uint8_t(130));
        remove.Write(int32_t(-1));
        WriteViewID(NetworkViewID{0, 5, 1}, remove);
        remove.Write(uint32_t(0xffffffff));
        ok = Seed(reader, remove) && ok;
        netkit::BitStream proxy;
        proxy.Write(uint8_t(136));
        proxy.Write(uint32_t(1));
        proxy.Write(uint16_t(10746));
        ok = Seed(reader, proxy) && ok;
        netkit::BitStream failed;
        failed.Write(uint8_t(netkit::kMessageConnectionAttemptFailed));
        ok = Seed(reader, failed) && ok;
        netkit::BitStream reply;
        reply.Write(uint8_t(netkit::kMessageDatabaseQueryReply));
        netkit::SerializeDatabaseTable(hosts, reply);
        ok = Seed(reader, reply) && ok;
    }
    return ok ? 0 : 1;
}
