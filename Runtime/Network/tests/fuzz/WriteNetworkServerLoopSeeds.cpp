// Writes seeds for NetworkServerLoopFuzzer into the folder given: the
// messages a client sends a server (and the ones it may not send), written
// with the kit's and the layer's own writers, behind their sender byte (0 the
// client that owns view 1 of the allocated IDs, 1 another admitted client,
// 2 a peer never admitted).
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/SystemAddress.h"
#include "Runtime/Network/NetworkViewID.h"

namespace
{
std::filesystem::path gFolder;
int gWritten = 0;

// The views the fuzzed server holds: its own scene view and the first ID of
// the first client's batches.
const NetworkViewID kServerView{0, 5, 1};
const NetworkViewID kClientView{0, 1, 0};

bool Seed(uint8_t sender, const netkit::BitStream& body)
{
    std::ofstream out(gFolder / ("seed-" + std::to_string(sender) + "-" + std::to_string(gWritten++)),
                      std::ios::binary);
    out.put(static_cast<char>(sender));
    out.write(reinterpret_cast<const char*>(body.GetData().data()),
              static_cast<std::streamsize>(body.GetNumberOfBytesUsed()));
    return static_cast<bool>(out);
}

bool SeedFromEach(const netkit::BitStream& body)
{
    bool ok = true;
    for (uint8_t sender : {0, 1, 2})
        ok = Seed(sender, body) && ok;
    return ok;
}

netkit::BitStream Id(uint8_t id)
{
    netkit::BitStream stream;
    stream.Write(id);
    return stream;
}

// A remote procedure call of the name with a timestamp and the arguments.
netkit::BitStream Call(const char* name, const netkit::BitStream& arguments)
{
    netkit::BitStream call = Id(netkit::kMessageRemoteProcedureCall);
    call.WriteString(name);
    call.Write(true);
    call.Write(uint64_t(1234));
    call.Write(static_cast<uint32_t>(arguments.GetNumberOfBitsUsed()));
    call.WriteBits(arguments.GetData().data(), arguments.GetNumberOfBitsUsed(), false);
    return call;
}

netkit::BitStream StateUpdate(uint8_t id, const NetworkViewID& view)
{
    netkit::BitStream update = Id(id);
    WriteViewID(view, update);
    for (int i = 0; i < 10; ++i)
    {
        update.Write(true);
        update.Write(std::bit_cast<uint32_t>(0.25f * static_cast<float>(i)));
    }
    return update;
}

netkit::BitStream Timestamped(const netkit::BitStream& message)
{
    netkit::BitStream stream = Id(netkit::kMessageTimestamp);
    stream.Write(uint64_t(5000));
    stream.WriteBits(message.GetData().data(), message.GetNumberOfBitsUsed(), false);
    return stream;
}

netkit::BitStream Relayed(const netkit::BitStream& inner)
{
    netkit::BitStream relayed = Id(135);
    netkit::WriteSystemAddress(relayed, netkit::SystemAddress("10.0.0.7", 5000));
    relayed.WriteBits(inner.GetData().data(), inner.GetNumberOfBitsUsed(), false);
    return relayed;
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
    netkit::BitStream clientInit = Id(131);
    clientInit.Write(uint32_t(1));
    for (uint8_t id : {uint8_t(127), uint8_t(128)})
    {
        ok = SeedFromEach(StateUpdate(id, kClientView)) && ok;
        ok = SeedFromEach(StateUpdate(id, kServerView)) && ok;
        ok = SeedFromEach(Timestamped(StateUpdate(id, kClientView))) && ok;
        ok = SeedFromEach(Relayed(StateUpdate(id, kClientView))) && ok;
    }
    ok = SeedFromEach(clientInit) && ok;
    ok = SeedFromEach(Relayed(clientInit)) && ok;
    {
        netkit::BitStream batch;
        ok = SeedFromEach(Call("__RPCRequestViewIDBatch", batch)) && ok;
        netkit::BitStream received;
        received.Write(int32_t(4));
        ok = SeedFromEach(Call("__RPCReceiveViewIDBatch", received)) && ok;
        for (const NetworkViewID& view : {kClientView, kServerView})
        {
            netkit::BitStream destroyed;
            WriteViewID(view, destroyed);
            ok = SeedFromEach(Call("__RPCNetworkDestroy", destroyed)) && ok;
            ok = SeedFromEach(Relayed(Call("__RPCNetworkDestroy", destroyed))) && ok;
        }
        netkit::BitStream instantiated;
        instantiated.Write(int32_t(0));
        instantiated.Write(int32_t(12345));
        WriteViewID(kClientView, instantiated);
        for (int i = 0; i < 7; ++i)
            instantiated.Write(std::bit_cast<uint32_t>(0.5f * static_cast<float>(i)));
        ok = SeedFromEach(Call("__RPCNetworkInstantiate", instantiated)) && ok;
        netkit::BitStream script;
        WriteViewID(kServerView, script);
        ok = SeedFromEach(Call("OnScriptCall", script)) && ok;
    }
    {
        netkit::BitStream remove = Id(130);
        remove.Write(int32_t(1));
        WriteViewID(kClientView, remove);
        remove.Write(uint32_t(0xffffffff));
        ok = SeedFromEach(remove) && ok;
    }
    {
        // The server's own player initialisation, which only a server sends.
        netkit::BitStream init = Id(129);
        init.Write(uint32_t(1));
        init.Write(int32_t(0));
        init.Write(int32_t(4));
        init.Write(uint32_t(50));
        init.Write(uint32_t(1));
        init.Write(uint32_t(8));
        ok = SeedFromEach(init) && ok;
    }
    {
        netkit::BitStream proxy = Id(136);
        proxy.Write(uint32_t(1));
        proxy.Write(uint16_t(10746));
        ok = SeedFromEach(proxy) && ok;
    }
    const uint8_t bare[] = {netkit::kMessageInternalPing,       netkit::kMessageConnectionRequestAccepted,
                            netkit::kMessageNewIncomingConnection, netkit::kMessageDisconnectionNotification,
                            netkit::kMessageConnectionLost,        netkit::kMessageModifiedPacket,
                            netkit::kMessagePong,                  netkit::kMessageNatPunchthroughSucceeded,
                            132,                                   200};
    for (uint8_t id : bare)
        ok = SeedFromEach(Id(id)) && ok;
    ok = SeedFromEach(Relayed(Id(netkit::kMessageDisconnectionNotification))) && ok;
    return ok ? 0 : 1;
}
