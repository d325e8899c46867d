// Fuzz target over what the network layer reads from peers. The first byte
// picks the reader, the rest is its input:
//   0 a database table, 1-3 the database's update, query and remove
//   requests, 4 the master server's host list, 5 a remote procedure call
//   through the named-call dispatcher of a client's peer into the engine's
//   receiver (its view, audience and target read, the call relayed or
//   refused; the view holds no script, so NetworkScriptRPCFuzzer decodes
//   the parameters into one), 6 the
//   punch-through client's packet, 7 a state packer reading every kind of
//   value plain and against a snapshot, 8 and 9 a packet into the message
//   loop of a client (with a synchronised view) and of an unconnected
//   manager, from the server's address (8) or another (9).
// No peer is started: nothing read here can send anything anywhere.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/LightweightDatabase.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/NatClients.h"
#include "Platform/NetKit/Peer.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScriptRPC.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Network/tests/fuzz/NetworkFuzzWorld.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"

namespace
{
const netkit::SystemAddress kServer("127.0.0.1", 7000);
const netkit::SystemAddress kOther("127.0.0.1", 7001);

netkit::Peer* gPeer = nullptr;

void Packer(netkit::BitStream& stream)
{
    const std::vector<uint8_t> previous(stream.GetData().begin(),
                                        stream.GetData().begin() + stream.GetNumberOfBytesUsed() / 2);
    for (int pass = 0; pass < 2; ++pass)
    {
        stream.SetReadOffset(0);
        std::vector<uint8_t> snapshot;
        StatePacker packer(&stream, pass == 0 ? nullptr : &snapshot, previous.data(),
                           static_cast<int32_t>(previous.size()), true);
        bool flag = false;
        char c = 0;
        int16_t s = 0;
        int32_t i = 0;
        float f = 0;
        Vector3f v;
        Quaternionf q;
        NetworkViewID id;
        std::string text;
        uint8_t block[16];
        packer.Serialize(flag);
        packer.Serialize(c);
        packer.Serialize(s);
        packer.Serialize(i);
        packer.Serialize(f, 0.01f);
        packer.Serialize(v, 0.01f);
        packer.Serialize(q, 0.01f);
        packer.Serialize(id);
        packer.Serialize(text);
        if (pass == 0)
            packer.Serialize(block, sizeof(block));
    }
}

using network_fuzz::Handle;
using network_fuzz::NewManager;

// A client of kServer as far as its packet loop knows (player 3, batches 6
// and 7), the current manager, with a view on a transform; answers the
// viewed object's instance ID.
int32_t BecomeClientWithView(NetworkManager*& client)
{
    client = NewManager();
    SetNetworkManager(client);
    const uint8_t accepted[] = {netkit::kMessageConnectionRequestAccepted};
    Handle(*client, accepted, sizeof(accepted), kServer);
    netkit::BitStream init;
    init.Write(uint8_t(129));
    init.Write(uint32_t(1));
    init.Write(int32_t(0));
    init.Write(int32_t(3));
    init.Write(uint32_t(50));
    init.Write(uint32_t(2));
    init.Write(uint32_t(6));
    init.Write(uint32_t(7));
    Handle(*client, init.GetData().data(), init.GetNumberOfBytesUsed(), kServer);
    GameObject& viewed = CreateGameObject("viewed", "Transform", "NetworkView", nullptr);
    for (int i = 0; i < viewed.GetComponentCount(); ++i)
    {
        if (viewed.GetComponentClassIDAtIndex(i) == NetworkView::kClassID)
        {
            NetworkView& view = static_cast<NetworkView&>(viewed.GetComponentAtIndex(i));
            view.SetStateSynchronization(kNetworkSyncReliableDeltaCompressed);
            view.SetViewID(NetworkViewID{0, 5, 1});
        }
    }
    return viewed.GetInstanceID();
}

// The bytes as the body of a named call "Call" from the server, which the
// client's manager has registered with the engine's receiver.
void IntoRemoteCall(const uint8_t* data, size_t size)
{
    NetworkManager* client = nullptr;
    const int32_t viewedID = BecomeClientWithView(client);
    client->RegisterRPC("Call", &ReceiveRPC);
    client->GetPeer()->HandleRPCPacket(data, size, kServer);
    network_fuzz::EndFrame();
    network_fuzz::DestroyIfAlive(viewedID);
    SetNetworkManager(nullptr);
    DestroyObjectImmediate(client, 0);
}

// The client with its view, then the packet; then the same packet into an
// unconnected manager.
void IntoMessageLoops(const uint8_t* data, size_t size, const netkit::SystemAddress& from)
{
    NetworkManager* client = nullptr;
    const int32_t viewedID = BecomeClientWithView(client);
    Handle(*client, data, size, from);
    NetworkManager* idle = NewManager();
    SetNetworkManager(idle);
    Handle(*idle, data, size, from);
    // A remote destroy takes the viewed object at the end of the frame.
    network_fuzz::EndFrame();
    network_fuzz::DestroyIfAlive(viewedID);
    SetNetworkManager(nullptr);
    DestroyObjectImmediate(client, 0);
    DestroyObjectImmediate(idle, 0);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    network_fuzz::StartWorld();
    gPeer = new netkit::Peer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t reader = data[0] % 10;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    netkit::BitStream stream(body, length);
    switch (reader)
    {
    case 0:
    {
        netkit::DatabaseTable table;
        netkit::DeserializeDatabaseTable(stream, table);
        break;
    }
    case 1:
    {
        netkit::DatabaseUpdateRequest request;
        netkit::ReadDatabaseUpdateRequest(stream, data[0] / 10 % 4, request);
        break;
    }
    case 2:
    {
        netkit::DatabaseQueryRequest request;
        netkit::ReadDatabaseQueryRequest(stream, data[0] / 10 % 4, request);
        break;
    }
    case 3:
    {
        netkit::DatabaseRemoveRequest request;
        netkit::ReadDatabaseRemoveRequest(stream, request);
        break;
    }
    case 4:
    {
        std::vector<HostRecord> hosts;
        MasterServerInterface::DecodeHostList(stream, "game", hosts);
        break;
    }
    case 5:
        IntoRemoteCall(body, length);
        break;
    case 6:
    {
        netkit::NatPunchthroughClient client;
        netkit::Packet packet;
        packet.systemAddress = kOther;
        packet.bytes.assign(body, body + length);
        packet.data = packet.bytes.data();
        packet.length = static_cast<uint32_t>(length);
        if (length > 0)
            client.OnReceive(*gPeer, packet);
        break;
    }
    case 7:
        Packer(stream);
        break;
    default:
        if (length > 0)
            IntoMessageLoops(body, length, reader == 8 ? kServer : kOther);
        break;
    }
    return 0;
}
