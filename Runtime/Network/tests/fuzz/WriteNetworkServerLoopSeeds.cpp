// Writes seeds for NetworkServerLoopFuzzer into the folder given: the
// messages a client sends a server (and the ones it may not send), written
// with the kit's and the layer's own writers, behind their sender byte (0 the
// client that owns view 1 of the allocated IDs, 1 another admitted client,
// 2 a peer never admitted).
#include <bit>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/SystemAddress.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/tests/fuzz/NetworkFuzzSeeds.h"

namespace
{
using network_fuzz::Call;
using network_fuzz::Relayed;
using network_fuzz::StateUpdate;
using network_fuzz::Timestamped;

// The views the fuzzed server holds: its own scene view and the first ID of
// the first client's batches.
const NetworkViewID kServerView{0, 5, 1};
const NetworkViewID kClientView{0, 1, 0};
// A client the server hears of through a relay only.
const netkit::SystemAddress kRelayedClient("10.0.0.7", 5000);

bool SeedFromEach(const netkit::BitStream& body)
{
    bool ok = true;
    // The first client, the second, a stranger and the relay proxy.
    for (uint8_t sender : {0, 1, 2, 3})
        ok = network_fuzz::WriteSeed(sender, body) && ok;
    return ok;
}

netkit::BitStream Id(uint8_t id)
{
    netkit::BitStream stream;
    stream.Write(id);
    return stream;
}

} // namespace

int main(int argc, char** argv)
{
    if (!network_fuzz::OpenSeedFolder(argc, argv))
        return 1;
    bool ok = true;
    netkit::BitStream clientInit = Id(131);
    clientInit.Write(uint32_t(1));
    for (uint8_t id : {uint8_t(127), uint8_t(128)})
    {
        ok = SeedFromEach(StateUpdate(id, kClientView)) && ok;
        ok = SeedFromEach(StateUpdate(id, kServerView)) && ok;
        ok = SeedFromEach(Timestamped(StateUpdate(id, kClientView))) && ok;
        ok = SeedFromEach(Relayed(kRelayedClient, StateUpdate(id, kClientView))) && ok;
    }
    ok = SeedFromEach(clientInit) && ok;
    ok = SeedFromEach(Relayed(kRelayedClient, clientInit)) && ok;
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
            ok = SeedFromEach(Relayed(kRelayedClient, Call("__RPCNetworkDestroy", destroyed))) && ok;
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
    // The server's own player initialisation, which only a server sends.
    ok = SeedFromEach(network_fuzz::PlayerInit()) && ok;
    {
        netkit::BitStream proxy = Id(136);
        proxy.Write(uint32_t(1));
        proxy.Write(uint16_t(10746));
        ok = SeedFromEach(proxy) && ok;
    }
    const uint8_t bare[] = {netkit::kMessageInternalPing,
                            netkit::kMessageConnectionRequestAccepted,
                            netkit::kMessageNewIncomingConnection,
                            netkit::kMessageDisconnectionNotification,
                            netkit::kMessageConnectionLost,
                            netkit::kMessageModifiedPacket,
                            netkit::kMessagePong,
                            netkit::kMessageNatPunchthroughSucceeded,
                            132,
                            200};
    for (uint8_t id : bare)
        ok = SeedFromEach(Id(id)) && ok;
    ok = SeedFromEach(Relayed(kRelayedClient, Id(netkit::kMessageDisconnectionNotification))) && ok;
    return ok ? 0 : 1;
}
