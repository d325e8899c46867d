// Fuzz target over the message loop of a server. The first byte picks the
// sender (0 the first admitted client, 1 the second, 2 a peer the server
// never admitted, 3 the server's relay proxy), the rest is one packet from
// it, of any message ID. Each input gets a server of its own, started on an
// ephemeral port with a relay proxy on the loopback address that never
// answers (nothing it answers leaves the machine), that has admitted the
// two clients through its own receive path and holds a view of its own and
// a view in the first client's batch, both synchronised. After the packet
// the loop runs once more, so that the views' states go out as they would
// after a frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Platform/NetKit/BitStream.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/tests/fuzz/NetworkFuzzWorld.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"

namespace
{
const netkit::SystemAddress kSenders[] = {
    netkit::SystemAddress("10.0.0.1", 5000),
    netkit::SystemAddress("10.0.0.2", 5000),
    netkit::SystemAddress("10.0.0.9", 5000),
    netkit::SystemAddress("127.0.0.1", 9),
};
constexpr int kSenderCount = sizeof(kSenders) / sizeof(kSenders[0]);
// The view the server owns (a scene view, as the seeds write it).
const NetworkViewID kServerView{0, 5, 1};

void Admit(NetworkManager& server, const netkit::SystemAddress& client)
{
    netkit::BitStream init;
    init.Write(uint8_t(131));
    init.Write(uint32_t(1));
    network_fuzz::Handle(server, init.GetData().data(), init.GetNumberOfBytesUsed(), client);
}

// The first allocated ID in the player's batches.
NetworkViewID FirstIDOf(NetworkManager& server, int32_t player)
{
    for (uint32_t id = 1; id < 100000; ++id)
    {
        const NetworkViewID viewID{0, id, 0};
        if (server.GetViewOwner(viewID) == player)
            return viewID;
    }
    std::abort();
}

GameObject& ViewedObject(const char* name, const NetworkViewID& viewID, int32_t synchronization)
{
    GameObject& viewed = CreateGameObject(name, "Transform", "NetworkView", nullptr);
    for (int i = 0; i < viewed.GetComponentCount(); ++i)
    {
        if (viewed.GetComponentClassIDAtIndex(i) == NetworkView::kClassID)
        {
            NetworkView& view = static_cast<NetworkView&>(viewed.GetComponentAtIndex(i));
            view.SetStateSynchronization(synchronization);
            view.SetViewID(viewID);
        }
    }
    return viewed;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    network_fuzz::StartWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    NetworkManager* server = network_fuzz::NewManager();
    SetNetworkManager(server);
    server->SetProxyHost("127.0.0.1", kSenders[3].port);
    server->SetUseProxy(true);
    if (!server->StartServer(0, 4, 0, false))
        std::abort();
    Admit(*server, kSenders[0]);
    Admit(*server, kSenders[1]);
    const int32_t firstClient = server->GetPlayerIndexForAddress(kSenders[0]);
    // A packet may destroy a view's object (a remote destroy, at the end of the frame).
    const int32_t objects[] = {
        ViewedObject("own", kServerView, kNetworkSyncReliableDeltaCompressed).GetInstanceID(),
        ViewedObject("theirs", FirstIDOf(*server, firstClient), kNetworkSyncUnreliable).GetInstanceID(),
    };
    network_fuzz::Handle(*server, data + 1, size - 1, kSenders[data[0] % kSenderCount]);
    server->NetworkUpdate();
    network_fuzz::EndFrame();
    for (const int32_t object : objects)
        network_fuzz::DestroyIfAlive(object);
    server->Disconnect(0, true);
    SetNetworkManager(nullptr);
    DestroyObjectImmediate(server, 0);
    return 0;
}
