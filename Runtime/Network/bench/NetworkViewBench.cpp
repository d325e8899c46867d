// State synchronisation against its baselines:
// - delta-writing 1,000 unchanged transforms (position, rotation, scale)
//   with the state packer against plain writes of the same values without
//   snapshots (time and bytes on the wire);
// - one state pass of 1,000 synchronised views (moving transforms) to 8
//   players on loopback against sending the same 1,000 packed streams to
//   them directly through the kit's peer, and against packing each view's
//   state inside the loop as the pass does, then the same sends.

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/Peer.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"

namespace
{
constexpr int kTransformCount = 1000;
constexpr int kPlayerCount = 8;

struct TransformState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
    void Serialize(StatePacker& packer)
    {
        packer.Serialize(position, 0.00001f);
        packer.Serialize(rotation, 0.0001f);
        packer.Serialize(scale, 0.00001f);
    }
};

std::vector<TransformState> MakeTransforms()
{
    std::vector<TransformState> states(kTransformCount);
    for (int i = 0; i < kTransformCount; ++i)
        states[static_cast<size_t>(i)] = {Vector3f(i * 0.5f, 1.0f, -i * 0.25f),
                                          Quaternionf(0.0f, 0.6f, 0.0f, 0.8f), Vector3f(1.0f, 2.0f, 1.0f)};
    return states;
}

// One pass writes the 1,000 transforms on one stream, as one state would.
void BM_PlainTransformWrites(benchmark::State& state)
{
    std::vector<TransformState> transforms = MakeTransforms();
    netkit::BitStream stream;
    for (auto _ : state)
    {
        stream.Reset();
        StatePacker packer(&stream, false);
        for (TransformState& transform : transforms)
            transform.Serialize(packer);
        benchmark::DoNotOptimize(stream.GetData().data());
    }
    state.counters["wire_bytes"] = static_cast<double>(stream.GetNumberOfBytesUsed());
    state.SetItemsProcessed(state.iterations() * kTransformCount);
}
BENCHMARK(BM_PlainTransformWrites)->Unit(benchmark::kMicrosecond);

// The same values against the snapshot of the previous pass: nothing changed.
void BM_DeltaUnchangedTransformWrites(benchmark::State& state)
{
    std::vector<TransformState> transforms = MakeTransforms();
    netkit::BitStream stream;
    std::vector<uint8_t> previous;
    {
        StatePacker packer(&stream, &previous, nullptr, 0, false);
        for (TransformState& transform : transforms)
            transform.Serialize(packer);
    }
    std::vector<uint8_t> next;
    for (auto _ : state)
    {
        stream.Reset();
        next.clear();
        StatePacker packer(&stream, &next, previous.data(), static_cast<int32_t>(previous.size()), false);
        for (TransformState& transform : transforms)
            transform.Serialize(packer);
        previous.swap(next);
        benchmark::DoNotOptimize(stream.GetData().data());
    }
    state.counters["wire_bytes"] = static_cast<double>(stream.GetNumberOfBytesUsed());
    state.SetItemsProcessed(state.iterations() * kTransformCount);
}
BENCHMARK(BM_DeltaUnchangedTransformWrites)->Unit(benchmark::kMicrosecond);

// A server manager with 1,000 synchronised views and 8 connected client
// managers on loopback.
struct SyncScene
{
    NetworkManager* server = nullptr;
    std::vector<NetworkManager*> clients;
    std::vector<GameObject*> objects;
    std::vector<NetworkView*> views;

    static NetworkManager* NewManager()
    {
        return static_cast<NetworkManager*>(
            AllocateInstanceID(ProduceObjectOfClass<NetworkManager>(kMemBaseObject, kCreationModeRegister)));
    }

    bool Pump(bool (*done)(const SyncScene&))
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done(*this))
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Every client takes what has arrived; its views are not in this
    // program's lookup (only the server's are), so only the kit's side runs.
    void Drain()
    {
        SetNetworkManager(server);
        server->NetworkUpdate();
        for (NetworkManager* client : clients)
        {
            netkit::Peer& peer = *client->GetPeer();
            while (netkit::Packet* packet = peer.Receive())
            {
                const uint8_t id = packet->length > 0 ? packet->data[0] : 0;
                if (id != netkit::kMessageTimestamp)
                {
                    SetNetworkManager(client);
                    client->HandlePacket(*packet);
                }
                peer.DeallocatePacket(packet);
            }
        }
        SetNetworkManager(server);
    }

    bool Start()
    {
        server = NewManager();
        if (!server->StartServer(0, kPlayerCount + 1))
            return false;
        for (int i = 0; i < kPlayerCount; ++i)
        {
            NetworkManager* client = NewManager();
            clients.push_back(client);
            netkit::SocketDescriptor any;
            if (!client->GetPeer()->Startup(2, 1, &any, 1) ||
                client->ConnectToAddress("127.0.0.1", server->GetLocalPort(), "") != 0)
                return false;
        }
        if (!Pump(
                [](const SyncScene& scene)
                {
                    if (scene.server->GetPlayerCount() != kPlayerCount)
                        return false;
                    for (NetworkManager* client : scene.clients)
                    {
                        if (!client->IsClient())
                            return false;
                    }
                    return true;
                }))
            return false;
        SetNetworkManager(server);
        for (int i = 0; i < kTransformCount; ++i)
        {
            GameObject& object = CreateGameObject("synced", "Transform", "NetworkView", nullptr);
            objects.push_back(&object);
            for (int c = 0; c < object.GetComponentCount(); ++c)
            {
                if (object.GetComponentClassIDAtIndex(c) == NetworkView::kClassID)
                    views.push_back(static_cast<NetworkView*>(&object.GetComponentAtIndex(c)));
            }
            views.back()->SetViewID({0, static_cast<uint32_t>(i + 1), 1});
        }
        // Every player has the initial states.
        for (NetworkView* view : views)
            view->SendToAllButOwner();
        Drain();
        return true;
    }

    void Move(int step)
    {
        for (size_t i = 0; i < objects.size(); ++i)
            objects[i]->GetTransform().SetLocalPosition(
                Vector3f(static_cast<float>(step), static_cast<float>(i), 0.5f));
    }

    ~SyncScene()
    {
        for (GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
        for (NetworkManager* client : clients)
            DestroyObjectImmediate(client, 0);
        if (server != nullptr)
            DestroyObjectImmediate(server, 0);
        SetNetworkManager(nullptr);
    }
};

void BM_ViewStatePass(benchmark::State& state)
{
    SyncScene scene;
    if (!scene.Start())
    {
        state.SkipWithError("the peers do not connect");
        return;
    }
    int step = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Move(++step);
        state.ResumeTiming();
        for (NetworkView* view : scene.views)
            view->SendToAllButOwner();
        state.PauseTiming();
        scene.Drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTransformCount * kPlayerCount);
}
BENCHMARK(BM_ViewStatePass)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirectSendsOfPackedStreams(benchmark::State& state)
{
    SyncScene scene;
    if (!scene.Start())
    {
        state.SkipWithError("the peers do not connect");
        return;
    }
    scene.Move(1);
    std::vector<netkit::BitStream> packed(scene.views.size());
    for (size_t i = 0; i < scene.views.size(); ++i)
    {
        std::vector<uint8_t> next;
        scene.views[i]->PackState(packed[i], &next, nullptr, 0, NetworkView::kStateUpdate);
    }
    std::vector<netkit::SystemAddress> players;
    for (const PlayerRecord& player : scene.server->GetPlayers())
        players.push_back(player.m_Address);
    netkit::Peer& peer = *scene.server->GetPeer();
    for (auto _ : state)
    {
        for (const netkit::BitStream& stream : packed)
        {
            for (const netkit::SystemAddress& player : players)
                peer.Send(stream, 1, netkit::kReliableOrdered, 0, player, false);
        }
        state.PauseTiming();
        scene.Drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTransformCount * kPlayerCount);
}
BENCHMARK(BM_DirectSendsOfPackedStreams)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pass's own work done by hand: after the same moves, each view's state
// packed inside the timing as the pass packs it (a delta against the state
// last sent, once for all its players), then the same sends to the 8 players.
void BM_PackAndSendDirectly(benchmark::State& state)
{
    SyncScene scene;
    if (!scene.Start())
    {
        state.SkipWithError("the peers do not connect");
        return;
    }
    std::vector<netkit::SystemAddress> players;
    for (const PlayerRecord& player : scene.server->GetPlayers())
        players.push_back(player.m_Address);
    netkit::Peer& peer = *scene.server->GetPeer();
    std::vector<std::vector<uint8_t>> lastSent(scene.views.size());
    std::vector<uint8_t> next;
    netkit::BitStream stream;
    int step = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Move(++step);
        state.ResumeTiming();
        for (size_t i = 0; i < scene.views.size(); ++i)
        {
            next.clear();
            std::vector<uint8_t>& last = lastSent[i];
            if (!scene.views[i]->PackState(stream, &next, last.data(), static_cast<int32_t>(last.size()),
                                           NetworkView::kStateUpdate))
                continue;
            for (const netkit::SystemAddress& player : players)
                peer.Send(stream, 1, netkit::kReliableOrdered, 0, player, false);
            last.swap(next);
        }
        state.PauseTiming();
        scene.Drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTransformCount * kPlayerCount);
}
BENCHMARK(BM_PackAndSendDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();

bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    return true;
}
ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
} // namespace
