// A host list of 1,000 rows arriving from the master server (message 78),
// handled by the master-server interface as the product does: the table
// decoded, every row checked and turned into a host record, the event sent.
// Baseline: the kit's table deserializer alone on the same bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/LightweightDatabase.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"

namespace
{
constexpr int kRowCount = 1000;

std::vector<uint8_t> HostListReply()
{
    const netkit::DatabaseColumnType types[] = {
        netkit::kNumericColumn, netkit::kTextColumn,   netkit::kNumericColumn, netkit::kNumericColumn,
        netkit::kNumericColumn, netkit::kTextColumn,   netkit::kNumericColumn, netkit::kNumericColumn,
        netkit::kNumericColumn, netkit::kBinaryColumn, netkit::kNumericColumn, netkit::kTextColumn,
        netkit::kTextColumn};
    netkit::DatabaseTable table;
    for (netkit::DatabaseColumnType type : types)
        table.columns.push_back({type, "Column " + std::to_string(table.columns.size())});
    for (int i = 0; i < kRowCount; ++i)
    {
        netkit::DatabaseRow& row = table.rows.emplace_back();
        row.rowID = static_cast<uint32_t>(i);
        row.cells.resize(table.columns.size());
        row.cells[0].Set(static_cast<double>(i));
        row.cells[1].Set(std::string("192.0.2.") + std::to_string(i % 250));
        row.cells[2].Set(40000.0 + i);
        row.cells[3].Set(1.0);
        row.cells[4].Set(static_cast<double>(i & 1));
        row.cells[5].Set("Game number " + std::to_string(i));
        row.cells[6].Set(static_cast<double>(i % 16));
        row.cells[7].Set(16.0);
        row.cells[8].Set(0.0);
        std::string ip(32, '\0');
        const std::string first = "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250);
        std::memcpy(ip.data(), first.data(), first.size());
        std::memcpy(ip.data() + 16, "192.168.1.20", 12);
        row.cells[9].SetBinary(ip.data(), ip.size());
        row.cells[10].Set(25000.0 + i);
        row.cells[11].Set(std::string("A comment of some length for the row"));
        row.cells[12].Set(std::to_string(1234567890123ull + static_cast<uint64_t>(i)));
    }
    netkit::BitStream stream;
    stream.Write(static_cast<uint8_t>(netkit::kMessageDatabaseQueryReply));
    netkit::SerializeDatabaseTable(table, stream);
    return stream.GetData();
}

const std::vector<uint8_t>& Reply()
{
    static const std::vector<uint8_t> reply = HostListReply();
    return reply;
}

void BM_TableDeserializerAlone(benchmark::State& state)
{
    const std::vector<uint8_t>& reply = Reply();
    for (auto _ : state)
    {
        netkit::BitStream stream(reply.data(), reply.size());
        stream.IgnoreBytes(1);
        netkit::DatabaseTable table;
        if (!netkit::DeserializeDatabaseTable(stream, table) || table.rows.size() != kRowCount)
            state.SkipWithError("the table did not decode");
        benchmark::DoNotOptimize(table.rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRowCount);
}
BENCHMARK(BM_TableDeserializerAlone)->Unit(benchmark::kMicrosecond);

void BM_HostListOfThousandRows(benchmark::State& state)
{
    auto* master = static_cast<MasterServerInterface*>(AllocateInstanceID(
        ProduceObjectOfClass<MasterServerInterface>(kMemBaseObject, kCreationModeRegister)));
    SetMasterServerInterface(master);
    const std::vector<uint8_t>& reply = Reply();
    netkit::Packet packet;
    packet.bytes = reply;
    packet.data = packet.bytes.data();
    packet.length = static_cast<uint32_t>(packet.bytes.size());
    packet.systemAddress = master->GetMasterServerAddress();
    for (auto _ : state)
    {
        master->HandleMasterServerPacket(packet);
        if (master->GetHostList().size() != kRowCount)
            state.SkipWithError("the host list did not decode");
        benchmark::DoNotOptimize(master->GetHostList().data());
    }
    state.SetItemsProcessed(state.iterations() * kRowCount);
    SetMasterServerInterface(nullptr);
    DestroyObjectImmediate(master, 0);
}
BENCHMARK(BM_HostListOfThousandRows)->Unit(benchmark::kMicrosecond);

bool SetUpBenchmarks()
{
    StartBenchmarkObjectModelWithMessages();
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
