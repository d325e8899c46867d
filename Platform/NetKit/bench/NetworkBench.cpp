// The network layer's hot paths against their baselines:
// - one million mixed fields through the kit's bit stream, against a writer
//   that packs one bit at a time;
// - 10,000 reliable ordered 100-byte messages between two kit peers on
//   loopback, against two bare transport hosts serviced on one thread.

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <cstring>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/Peer.h"
#include "Testing/BenchmarkMain.h"

namespace
{
constexpr int kFieldCount = 1000000;
constexpr int kMessageCount = 10000;
constexpr size_t kMessageSize = 100;

// Field widths cycling through a bit, a byte, a 16-bit and a 32-bit value.
constexpr int kWidths[4] = {1, 8, 16, 32};

// Baseline that appends bits from the most significant end of each byte. Value(5, 3) on an empty
// writer stores 101 and leaves the single byte 0xA0.
struct BitAtATimeWriter
{
    std::vector<uint8_t> bytes;
    size_t count = 0;
    void Bit(bool bit)
    {
        // A multiple of eight means the last byte is full, or that there is none yet, so back()
        // below always has a byte to write to.
        if ((count & 7) == 0)
            bytes.push_back(0);
        // With 10 bits written, count & 7 is 2 and the mask is 0x20, the third bit of the second
        // byte.
        if (bit)
            bytes.back() |= static_cast<uint8_t>(0x80u >> (count & 7));
        ++count;
    }
    void Value(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
            Bit((value >> i) & 1);
    }
};

void BM_BitAtATimeReference(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Built anew in each iteration, so the growth of the buffer is part of the measured time,
        // as it is for the kit's stream. Four fields take 57 bits, so a million fill 1,781,250
        // bytes.
        BitAtATimeWriter writer;
        for (int i = 0; i < kFieldCount; ++i)
            writer.Value(static_cast<uint32_t>(i * 2654435761u), kWidths[i & 3]);
        benchmark::DoNotOptimize(writer.bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * kFieldCount);
}
BENCHMARK(BM_BitAtATimeReference)->Unit(benchmark::kMillisecond);

void BM_BitStreamMixedFields(benchmark::State& state)
{
    for (auto _ : state)
    {
        netkit::BitStream stream;
        for (int i = 0; i < kFieldCount; ++i)
        {
            const uint32_t value = static_cast<uint32_t>(i * 2654435761u);
            // The cases follow the order of kWidths, so both benchmarks write the same number of
            // bits for each field.
            switch (i & 3)
            {
            case 0:
                stream.Write((value & 1) != 0);
                break;
            case 1:
                stream.Write(static_cast<uint8_t>(value));
                break;
            case 2:
                stream.Write(static_cast<uint16_t>(value));
                break;
            default:
                stream.Write(value);
                break;
            }
        }
        benchmark::DoNotOptimize(stream.GetData().data());
    }
    state.SetItemsProcessed(state.iterations() * kFieldCount);
}
BENCHMARK(BM_BitStreamMixedFields)->Unit(benchmark::kMillisecond);

// Times a message's whole way through the kit: Send queues it, the sender's service thread
// transmits it, the receiver's service thread delivers it, and this thread takes it with Receive.
// Connecting happens before the timed loop.
void BM_AdapterReliableOrdered(benchmark::State& state)
{
    netkit::Peer receiver;
    netkit::Peer sender;
    // The port stays 0, so the system picks a free one for each peer and both can start from the
    // same descriptor. GetInternalID then tells the port to connect to.
    netkit::SocketDescriptor local;
    local.hostAddress = "127.0.0.1";
    if (!receiver.Startup(4, 1, &local, 1) || !sender.Startup(4, 1, &local, 1))
    {
        state.SkipWithError("peers do not start");
        return;
    }
    const netkit::SystemAddress target = receiver.GetInternalID();
    sender.Connect("127.0.0.1", target.port, nullptr, 0);
    // Waits for two delivered packets, one from each side's end of the handshake; Send queues
    // nothing before the connection is completed.
    for (int accepted = 0; accepted < 2;)
    {
        for (netkit::Peer* peer : {&sender, &receiver})
        {
            if (netkit::Packet* packet = peer->Receive())
            {
                ++accepted;
                peer->DeallocatePacket(packet);
            }
        }
        netkit::SleepMs(1);
    }
    uint8_t message[kMessageSize];
    std::memset(message, 0xA5, sizeof(message));
    message[0] = 200;
    for (auto _ : state)
    {
        for (int i = 0; i < kMessageCount; ++i)
            sender.Send(message, sizeof(message), 1, netkit::kReliableOrdered, 0, target, false);
        // An iteration ends only when its last message has arrived, so none spill into the next
        // one. The loop relies on reliable delivery to reach the count.
        for (int received = 0; received < kMessageCount;)
        {
            netkit::Packet* packet = receiver.Receive();
            if (packet == nullptr)
            {
                // Zero yields the processor, giving the service threads a chance to run without
                // adding a fixed wait to the result.
                netkit::SleepMs(0);
                continue;
            }
            ++received;
            receiver.DeallocatePacket(packet);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
// Wall-clock time, because much of the work runs on the service threads and this thread's CPU time
// would leave it out.
BENCHMARK(BM_AdapterReliableOrdered)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same traffic without the kit: this thread services both hosts itself, so there is no queue
// or thread switch between them.
void BM_RawENetReliableOrdered(benchmark::State& state)
{
    ENetAddress any;
    any.host = ENET_HOST_ANY;
    enet_address_set_host(&any, "127.0.0.1");
    any.port = 0;
    ENetHost* receiver = enet_host_create(&any, 4, 2, 0, 0);
    ENetHost* sender = enet_host_create(&any, 4, 2, 0, 0);
    if (receiver == nullptr || sender == nullptr)
    {
        state.SkipWithError("hosts do not start");
        return;
    }
    ENetAddress target;
    // The hosts were bound to port 0, so the port actually assigned has to be read back from the
    // socket.
    enet_socket_get_address(receiver->socket, &target);
    ENetPeer* peer = enet_host_connect(sender, &target, 2, 0);
    ENetEvent event;
    // enet_host_connect only starts the handshake. Both hosts must be serviced in turn until each
    // has reported its connect event.
    for (int connected = 0; connected < 2;)
    {
        for (ENetHost* host : {sender, receiver})
        {
            if (enet_host_service(host, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
                ++connected;
        }
    }
    uint8_t message[kMessageSize];
    std::memset(message, 0xA5, sizeof(message));
    for (auto _ : state)
    {
        // enet_peer_send only queues, and ENet takes over the packet; the datagrams leave when the
        // sender is serviced below.
        for (int i = 0; i < kMessageCount; ++i)
            enet_peer_send(peer, 1, enet_packet_create(message, sizeof(message), ENET_PACKET_FLAG_RELIABLE));
        for (int received = 0; received < kMessageCount;)
        {
            // Repeated each turn, since the sender must also process acknowledgements before it
            // can send the rest of its reliable messages.
            enet_host_service(sender, &event, 0);
            while (enet_host_service(receiver, &event, 0) > 0)
            {
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    ++received;
                    // A received packet belongs to the caller and would leak if not destroyed
                    // here.
                    enet_packet_destroy(event.packet);
                }
            }
        }
    }
    // The peer lives inside the sender host, so it is disconnected before that host is destroyed.
    enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(sender);
    enet_host_destroy(receiver);
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(BM_RawENetReliableOrdered)->Unit(benchmark::kMillisecond)->UseRealTime();

bool SetUpBenchmarks()
{
    // ENet must be initialized before any host is created; it reports success as 0, which becomes
    // true here.
    return enet_initialize() == 0;
}
ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
} // namespace
