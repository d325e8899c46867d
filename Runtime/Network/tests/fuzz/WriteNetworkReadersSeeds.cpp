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
#include "Runtime/Network/tests/fuzz/NetworkFuzzSeeds.h"

namespace
{
using network_fuzz::WriteSeed;

bool Seed(uint8_t reader, const netkit::BitStream& body)
{
    return WriteSeed(reader, body);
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
    if (!network_fuzz::OpenSeedFolder(argc, argv))
        return 1;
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
        netkit::BitStream arguments;
        arguments.Write(true);
        arguments.WriteString("text");
        arguments.Write(int32_t(5));
        ok = Seed(5, network_fuzz::Call("Call", arguments)) && ok;
    }
    {
        netkit::BitStream punch;
        netkit::WriteNatConnectAt(punch, netkit::PeerGUID{99, 0}, netkit::SystemAddress("127.0.0.1", 9000),
                                  true);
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
        const netkit::BitStream update = network_fuzz::StateUpdate(127, NetworkViewID{0, 5, 1});
        ok = Seed(reader, update) && ok;
        ok = Seed(reader, network_fuzz::Timestamped(update)) && ok;
        ok = Seed(reader, network_fuzz::PlayerInit()) && ok;
        netkit::BitStream clientInit;
        clientInit.Write(uint8_t(131));
        clientInit.Write(uint32_t(1));
        ok = Seed(reader, network_fuzz::Relayed(netkit::SystemAddress("127.0.0.1", 7002), clientInit)) && ok;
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
