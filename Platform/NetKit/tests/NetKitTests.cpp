#include <enet/enet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/NatClients.h"
#include "Platform/NetKit/Peer.h"
#include "Platform/NetKit/SystemAddress.h"
#include "Testing/Network/NetworkFakeServers.h"
#include "Testing/PollUntil.h"

namespace
{
// Bit by bit, most significant first: what the stream's packed writes must equal.
struct ReferenceBits
{
    std::vector<uint8_t> bytes;
    size_t count = 0;
    void Bit(bool bit)
    {
        if (count % 8 == 0)
            bytes.push_back(0);
        if (bit)
            bytes.back() |= static_cast<uint8_t>(0x80 >> (count % 8));
        ++count;
    }
    void Value(uint64_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
            Bit((value >> i) & 1);
    }
};

TEST(NetKitBitStream, MixedFieldsMatchTheBitByBitFormAndReadBack)
{
    std::mt19937 random(7);
    netkit::BitStream stream;
    ReferenceBits reference;
    struct Field
    {
        int kind;
        uint64_t value;
    };
    std::vector<Field> fields;
    for (int i = 0; i < 2000; ++i)
    {
        const int kind = static_cast<int>(random() % 5);
        const uint64_t value = (uint64_t(random()) << 32) | random();
        fields.push_back({kind, value});
        switch (kind)
        {
        case 0:
            stream.Write((value & 1) != 0);
            reference.Value(value & 1, 1);
            break;
        case 1:
            stream.Write(static_cast<uint8_t>(value));
            reference.Value(value & 0xFF, 8);
            break;
        case 2:
            stream.Write(static_cast<uint16_t>(value));
            reference.Value(value & 0xFFFF, 16);
            break;
        case 3:
            stream.Write(static_cast<uint32_t>(value));
            reference.Value(value & 0xFFFFFFFF, 32);
            break;
        default:
            stream.Write(value);
            reference.Value(value, 64);
            break;
        }
    }
    ASSERT_EQ(stream.GetNumberOfBitsUsed(), reference.count);
    EXPECT_EQ(stream.GetData(), reference.bytes);
    for (const Field& field : fields)
    {
        uint64_t read = 0;
        switch (field.kind)
        {
        case 0:
        {
            bool bit = false;
            ASSERT_TRUE(stream.Read(bit));
            read = bit;
            EXPECT_EQ(read, field.value & 1);
            break;
        }
        case 1:
        {
            uint8_t v = 0;
            ASSERT_TRUE(stream.Read(v));
            EXPECT_EQ(v, field.value & 0xFF);
            break;
        }
        case 2:
        {
            uint16_t v = 0;
            ASSERT_TRUE(stream.Read(v));
            EXPECT_EQ(v, field.value & 0xFFFF);
            break;
        }
        case 3:
        {
            uint32_t v = 0;
            ASSERT_TRUE(stream.Read(v));
            EXPECT_EQ(v, field.value & 0xFFFFFFFF);
            break;
        }
        default:
        {
            uint64_t v = 0;
            ASSERT_TRUE(stream.Read(v));
            EXPECT_EQ(v, field.value);
            break;
        }
        }
    }
    uint8_t past = 9;
    EXPECT_FALSE(stream.Read(past));
    EXPECT_EQ(past, 9);
}

TEST(NetKitBitStream, PartialBytesAndStrings)
{
    netkit::BitStream stream;
    stream.Write1();
    const uint8_t tenBits[2] = {0xAB, 0x02}; // right-aligned: 10101011 then 10
    stream.WriteBits(tenBits, 10);
    stream.WriteString("héllo");
    bool bit = false;
    ASSERT_TRUE(stream.ReadBit(bit));
    EXPECT_TRUE(bit);
    uint8_t read[2] = {0, 0};
    ASSERT_TRUE(stream.ReadBits(read, 10));
    EXPECT_EQ(read[0], 0xAB);
    EXPECT_EQ(read[1], 0x02);
    std::string text;
    ASSERT_TRUE(stream.ReadString(text));
    EXPECT_EQ(text, "héllo");

    // A length over the limit, or more bytes than the stream holds, is refused
    // and leaves the reader where it was.
    for (uint16_t length : {uint16_t(4097), uint16_t(10)})
    {
        netkit::BitStream bad;
        bad.Write(length);
        bad.Write(uint32_t(0x41424344));
        std::string unchanged = "keep";
        EXPECT_FALSE(bad.ReadString(unchanged)) << length;
        EXPECT_EQ(unchanged, "keep");
        EXPECT_EQ(bad.GetReadOffset(), 0u);
    }
    netkit::BitStream longText;
    longText.WriteString(std::string(5000, 'x'));
    std::string cut;
    ASSERT_TRUE(longText.ReadString(cut));
    EXPECT_EQ(cut.size(), netkit::BitStream::kMaxStringLength);
}

TEST(NetKitSystemAddress, TextWireFormAndLookup)
{
    netkit::SystemAddress address("10.1.2.3", 5000);
    EXPECT_EQ(address.ToString(), "10.1.2.3:5000");
    EXPECT_EQ(address.ToString(false), "10.1.2.3");
    EXPECT_EQ(netkit::kUnassignedSystemAddress.ToString(), "UNASSIGNED_SYSTEM_ADDRESS");
    netkit::BitStream stream;
    netkit::WriteSystemAddress(stream, address);
    const std::vector<uint8_t> expected = {0xF5, 0xFE, 0xFD, 0xFC, 0x13, 0x88};
    EXPECT_EQ(stream.GetData(), expected);
    netkit::SystemAddress read;
    ASSERT_TRUE(netkit::ReadSystemAddress(stream, read));
    EXPECT_EQ(read, address);

    std::string dotted;
    EXPECT_TRUE(netkit::ResolveHostName("localhost", dotted));
    EXPECT_EQ(dotted, "127.0.0.1");
    EXPECT_FALSE(netkit::ResolveHostName("example.invalid", dotted));
    netkit::SystemAddress named("example.invalid", 1);
    EXPECT_TRUE(named.binaryAddress == 0xFFFFFFFFu);
    EXPECT_EQ((netkit::PeerGUID{12345, 0}.ToString()), "12345");
    EXPECT_EQ(netkit::kUnassignedPeerGUID.ToString(), "UNASSIGNED_PEER_GUID");
}

struct PeerPair
{
    netkit::Peer server;
    netkit::Peer client;
    uint16_t serverPort = 0;

    bool Start(unsigned serverConnections = 4, const char* password = nullptr)
    {
        netkit::SocketDescriptor local;
        local.hostAddress = "127.0.0.1";
        if (!server.Startup(serverConnections, 1, &local, 1) || !client.Startup(2, 1, &local, 1))
            return false;
        if (password != nullptr)
            server.SetIncomingPassword(password, static_cast<int>(std::string(password).size()));
        serverPort = server.GetInternalID().port;
        return true;
    }
};

// Waits for the next packet of the peer.
netkit::Packet* Next(netkit::Peer& peer)
{
    netkit::Packet* packet = nullptr;
    BecomesTrue([&] { return (packet = peer.Receive()) != nullptr; });
    return packet;
}

uint8_t NextID(netkit::Peer& peer)
{
    netkit::Packet* packet = Next(peer);
    if (packet == nullptr)
        return 0;
    const uint8_t id = packet->data[0];
    peer.DeallocatePacket(packet);
    return id;
}

// Starts the pair and connects the client: true once both ends have reported
// the connection.
bool StartConnected(PeerPair& pair)
{
    return pair.Start() && pair.client.Connect("127.0.0.1", pair.serverPort, nullptr, 0) &&
           NextID(pair.client) == netkit::kMessageConnectionRequestAccepted &&
           NextID(pair.server) == netkit::kMessageNewIncomingConnection;
}

TEST(NetKitPeer, HandshakeReportsGUIDsAndExternalAddresses)
{
    PeerPair pair;
    ASSERT_TRUE(pair.Start(4, "secret"));
    EXPECT_TRUE(pair.client.GetExternalID(netkit::kUnassignedSystemAddress).IsUnassigned());
    ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.serverPort, "secret", 6));
    netkit::Packet* accepted = Next(pair.client);
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->data[0], netkit::kMessageConnectionRequestAccepted);
    EXPECT_EQ(accepted->guid, pair.server.GetMyGUID());
    pair.client.DeallocatePacket(accepted);
    netkit::Packet* incoming = Next(pair.server);
    ASSERT_NE(incoming, nullptr);
    EXPECT_EQ(incoming->data[0], netkit::kMessageNewIncomingConnection);
    EXPECT_EQ(incoming->guid, pair.client.GetMyGUID());
    EXPECT_EQ(incoming->systemAddress, pair.client.GetInternalID());
    pair.server.DeallocatePacket(incoming);
    EXPECT_EQ(pair.client.GetExternalID(netkit::kUnassignedSystemAddress), pair.client.GetInternalID());
    EXPECT_EQ(pair.server.GetExternalID(netkit::kUnassignedSystemAddress), pair.server.GetInternalID());
    EXPECT_EQ(pair.server.GetGuidFromSystemAddress(pair.client.GetInternalID()), pair.client.GetMyGUID());

    // Reliable ordered sends arrive whole and in order.
    for (uint32_t i = 0; i < 50; ++i)
    {
        netkit::BitStream message;
        message.Write(uint8_t(200));
        message.Write(i);
        ASSERT_TRUE(
            pair.client.Send(message, 1, netkit::kReliableOrdered, 3, pair.server.GetInternalID(), false));
    }
    for (uint32_t i = 0; i < 50; ++i)
    {
        netkit::Packet* packet = Next(pair.server);
        ASSERT_NE(packet, nullptr);
        netkit::BitStream in(packet->data, packet->length);
        uint8_t id = 0;
        uint32_t value = 0;
        in.Read(id);
        in.Read(value);
        EXPECT_EQ(id, 200);
        EXPECT_EQ(value, i);
        pair.server.DeallocatePacket(packet);
    }

    // The external address stays after shutting down.
    pair.client.Shutdown(100);
    EXPECT_FALSE(pair.client.GetExternalID(netkit::kUnassignedSystemAddress).IsUnassigned());
    EXPECT_EQ(NextID(pair.server), netkit::kMessageDisconnectionNotification);
}

TEST(NetKitPeer, RefusalsAreAcceptedThenClosedWithTheirCode)
{
    struct Case
    {
        const char* name;
        unsigned slots;
        const char* password;
        bool ban;
        uint8_t expected;
    };
    const Case cases[] = {
        {"wrong password", 4, "other", false, netkit::kMessageInvalidPassword},
        {"full", 0, "secret", false, netkit::kMessageNoFreeIncomingConnections},
        {"banned", 4, "secret", true, netkit::kMessageConnectionBanned},
    };
    for (const Case& c : cases)
    {
        PeerPair pair;
        ASSERT_TRUE(pair.Start(c.slots, "secret")) << c.name;
        if (c.ban)
            pair.server.AddToBanList("127.0.0.1");
        ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.serverPort, c.password, 5)) << c.name;
        EXPECT_EQ(NextID(pair.client), c.expected) << c.name;
        EXPECT_EQ(pair.server.Receive(), nullptr) << c.name;
    }
}

void Echo(netkit::RPCParameters* parameters, void* userData)
{
    auto* received = static_cast<std::vector<std::string>*>(userData);
    netkit::BitStream in;
    in.SetData(parameters->input, (parameters->numberOfBitsOfData + 7) / 8, parameters->numberOfBitsOfData);
    bool leading = false;
    std::string text;
    if (!in.ReadBit(leading) || !leading || !in.ReadString(text))
        text = "<bad arguments>";
    received->push_back(text +
                        (parameters->hasTimestamp ? "@" + std::to_string(parameters->remoteTimestamp) : ""));
}

TEST(NetKitPeer, NamedCallsRunTheirHandlerAndBadCallsAreRefused)
{
    PeerPair pair;
    ASSERT_TRUE(pair.Start());
    std::vector<std::string> received;
    pair.server.RegisterRPC("Echo", &Echo, &received);
    ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.serverPort, nullptr, 0));
    ASSERT_EQ(NextID(pair.client), netkit::kMessageConnectionRequestAccepted);
    ASSERT_EQ(NextID(pair.server), netkit::kMessageNewIncomingConnection);
    netkit::BitStream arguments;
    arguments.Write1(); // an odd bit count
    arguments.WriteString("hi");
    const uint64_t timestamp = 77;
    ASSERT_TRUE(pair.client.RPC("Echo", &arguments, 1, netkit::kReliableOrdered, 0,
                                pair.server.GetInternalID(), false, &timestamp));
    netkit::Packet* call = Next(pair.server);
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->data[0], netkit::kMessageRemoteProcedureCall);
    EXPECT_EQ(pair.server.HandleRPCPacket(call->data, call->length, call->systemAddress), nullptr);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "hi@77");

    // Every truncation of the call, and random bytes, are refused without a read past the end.
    for (uint32_t length = 0; length < call->length; ++length)
        EXPECT_NE(pair.server.HandleRPCPacket(call->data, length, call->systemAddress), nullptr) << length;
    std::mt19937 random(3);
    for (int i = 0; i < 200; ++i)
    {
        std::vector<uint8_t> noise(1 + random() % 40);
        for (uint8_t& byte : noise)
            byte = static_cast<uint8_t>(random());
        noise[0] = netkit::kMessageRemoteProcedureCall;
        pair.server.HandleRPCPacket(noise.data(), noise.size(), call->systemAddress);
    }
    pair.server.DeallocatePacket(call);
    EXPECT_EQ(received.size(), 1u);
    netkit::BitStream unknown;
    ASSERT_TRUE(pair.client.RPC("Missing", &unknown, 1, netkit::kReliableOrdered, 0,
                                pair.server.GetInternalID(), false, nullptr));
    netkit::Packet* missing = Next(pair.server);
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(pair.server.HandleRPCPacket(missing->data, missing->length, missing->systemAddress),
                 "Remote procedure 'Missing' is not registered");
    pair.server.DeallocatePacket(missing);
}

TEST(NetKitPeer, UnconnectedPingIsAnsweredWithAPong)
{
    PeerPair pair;
    ASSERT_TRUE(pair.Start());
    ASSERT_TRUE(pair.client.Ping("127.0.0.1", pair.serverPort));
    netkit::Packet* pong = Next(pair.client);
    ASSERT_NE(pong, nullptr);
    EXPECT_EQ(pong->data[0], netkit::kMessagePong);
    EXPECT_EQ(pong->systemAddress, pair.server.GetInternalID());
    pair.client.DeallocatePacket(pong);
}

TEST(NetKitPeer, PunchThroughMeetsAtTheFacilitator)
{
    FakeFacilitator facilitator;
    ASSERT_TRUE(facilitator.Start());
    PeerPair pair;
    ASSERT_TRUE(pair.Start());
    netkit::NatPunchthroughClient serverNat;
    netkit::NatPunchthroughClient clientNat;
    pair.server.AttachPlugin(&serverNat);
    pair.client.AttachPlugin(&clientNat);
    ASSERT_TRUE(pair.server.Connect("127.0.0.1", facilitator.GetPort(), nullptr, 0));
    ASSERT_TRUE(pair.client.Connect("127.0.0.1", facilitator.GetPort(), nullptr, 0));
    ASSERT_EQ(NextID(pair.server), netkit::kMessageConnectionRequestAccepted);
    ASSERT_EQ(NextID(pair.client), netkit::kMessageConnectionRequestAccepted);
    EXPECT_FALSE(clientNat.OpenNAT(pair.server.GetMyGUID(), netkit::SystemAddress("127.0.0.1", 1)));

    netkit::PeerGUID nobody{12345, 65535};
    ASSERT_TRUE(clientNat.OpenNAT(nobody, facilitator.GetAddress()));
    EXPECT_EQ(NextID(pair.client), netkit::kMessageNatTargetNotConnected);

    ASSERT_TRUE(clientNat.OpenNAT(pair.server.GetMyGUID(), facilitator.GetAddress()));
    netkit::Packet* punched = Next(pair.client);
    ASSERT_NE(punched, nullptr);
    EXPECT_EQ(punched->data[0], netkit::kMessageNatPunchthroughSucceeded);
    EXPECT_EQ(punched->data[1], 1);
    EXPECT_EQ(punched->systemAddress, pair.server.GetInternalID());
    pair.client.DeallocatePacket(punched);
    netkit::Packet* accepted = Next(pair.server);
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->data[0], netkit::kMessageNatPunchthroughSucceeded);
    EXPECT_EQ(accepted->data[1], 0);
    pair.server.DeallocatePacket(accepted);
    pair.server.DetachPlugin(&serverNat);
    pair.client.DetachPlugin(&clientNat);
}
} // namespace

// A peer written straight on the transport: it does the kit's handshake by
// hand and can then send what the kit itself would never send.
struct HandMadePeer
{
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;

    ~HandMadePeer()
    {
        if (host != nullptr)
            enet_host_destroy(host);
    }

    void Service(int rounds)
    {
        ENetEvent event;
        for (int i = 0; i < rounds; ++i)
        {
            while (enet_host_service(host, &event, 1) > 0)
            {
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    OnReceive(event);
            }
        }
    }

    bool Join(uint16_t port)
    {
        host = enet_host_create(nullptr, 1, 1 + 2 * netkit::kOrderingChannelCount, 0, 0);
        if (host == nullptr)
            return false;
        ENetAddress address;
        enet_address_set_host(&address, "127.0.0.1");
        address.port = port;
        peer = enet_host_connect(host, &address, 1 + 2 * netkit::kOrderingChannelCount, 0);
        if (peer == nullptr)
            return false;
        netkit::BitStream request;
        request.Write(static_cast<uint8_t>(netkit::kMessageHandshakeRequest));
        request.Write(uint64_t(0x5eed));
        request.WriteString("");
        Service(200);
        if (peer->state != ENET_PEER_STATE_CONNECTED)
            return false;
        Send(0, request.GetData().data(), request.GetNumberOfBytesUsed());
        for (int i = 0; i < 200 && !confirmed; ++i)
            Service(5);
        return confirmed;
    }

    void Send(uint8_t channel, const uint8_t* data, size_t length)
    {
        ENetPacket* packet = enet_packet_create(data, length, ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(peer, channel, packet) != 0)
            enet_packet_destroy(packet);
        enet_host_flush(host);
    }

private:
    bool confirmed = false;

    void OnReceive(const ENetEvent& event)
    {
        netkit::BitStream in(event.packet->data, event.packet->dataLength);
        uint8_t id = 0;
        uint64_t guid = 0;
        netkit::SystemAddress seenAs;
        if (event.channelID == 0 && in.Read(id) && id == netkit::kMessageHandshakeReply && in.Read(guid) &&
            netkit::ReadSystemAddress(in, seenAs))
        {
            netkit::BitStream confirm;
            confirm.Write(static_cast<uint8_t>(netkit::kMessageHandshakeConfirm));
            netkit::WriteSystemAddress(confirm, seenAs);
            Send(0, confirm.GetData().data(), confirm.GetNumberOfBytesUsed());
            confirmed = true;
        }
        enet_packet_destroy(event.packet);
    }
};

TEST(NetKitPeer, AMessagePastTheLimitIsNeitherSentNorTakenAndTheOthersGoOn)
{
    PeerPair pair;
    ASSERT_TRUE(StartConnected(pair));
    const netkit::SystemAddress server = pair.server.GetInternalID();

    // Sending: one byte past the limit is refused; the limit itself arrives whole.
    std::vector<uint8_t> message(netkit::Peer::kMaxMessageBytes + 1, 0x5a);
    message[0] = 200;
    EXPECT_FALSE(
        pair.client.Send(message.data(), message.size(), 1, netkit::kReliableOrdered, 0, server, false));
    ASSERT_TRUE(
        pair.client.Send(message.data(), message.size() - 1, 1, netkit::kReliableOrdered, 0, server, false));
    netkit::Packet* whole = Next(pair.server);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->length, netkit::Peer::kMaxMessageBytes);
    pair.server.DeallocatePacket(whole);

    // Taking: a peer that sends past the limit anyway gets nothing delivered,
    // and a well-behaved client's message after it arrives.
    HandMadePeer hostile;
    ASSERT_TRUE(hostile.Join(pair.serverPort));
    ASSERT_EQ(NextID(pair.server), netkit::kMessageNewIncomingConnection);
    message[0] = 201;
    hostile.Send(1, message.data(), message.size());
    hostile.Service(300);
    const uint8_t after[] = {202, 1, 2, 3};
    ASSERT_TRUE(pair.client.Send(after, sizeof(after), 1, netkit::kReliableOrdered, 0, server, false));
    bool arrived = false;
    for (int round = 0; round < 100; ++round)
    {
        hostile.Service(1);
        while (netkit::Packet* packet = pair.server.Receive())
        {
            EXPECT_LE(packet->length, netkit::Peer::kMaxMessageBytes);
            EXPECT_NE(packet->data[0], 201);
            arrived = arrived || packet->data[0] == 202;
            pair.server.DeallocatePacket(packet);
        }
    }
    EXPECT_TRUE(arrived);
    EXPECT_TRUE(pair.server.IsActive());
}

// Packets given back are kept for later deliveries: in the second and third
// rounds every packet lands in a block an earlier one used, and each arrives
// whole, at the sizes around the kept blocks' room and past it.
TEST(NetKitPeer, PacketsArriveWholeInTheBlocksOfPacketsGivenBack)
{
    PeerPair pair;
    ASSERT_TRUE(StartConnected(pair));
    const netkit::SystemAddress server = pair.server.GetInternalID();
    const size_t lengths[] = {1, 2, 100, 255, 256, 257, 600, 256, 1};
    for (int round = 0; round < 3; ++round)
    {
        for (size_t i = 0; i < std::size(lengths); ++i)
        {
            std::vector<uint8_t> message(lengths[i], static_cast<uint8_t>(round * 16 + i));
            message[0] = 200;
            ASSERT_TRUE(pair.client.Send(message.data(), message.size(), 1, netkit::kReliableOrdered, 0,
                                         server, false));
        }
        // All of a round is held before any goes back.
        std::vector<netkit::Packet*> held;
        for (size_t i = 0; i < std::size(lengths); ++i)
        {
            netkit::Packet* packet = Next(pair.server);
            ASSERT_NE(packet, nullptr);
            SCOPED_TRACE(lengths[i]);
            ASSERT_EQ(packet->length, lengths[i]);
            EXPECT_EQ(packet->data[0], 200);
            for (size_t b = 1; b < packet->length; ++b)
                ASSERT_EQ(packet->data[b], static_cast<uint8_t>(round * 16 + i));
            held.push_back(packet);
        }
        for (netkit::Packet* packet : held)
            pair.server.DeallocatePacket(packet);
    }
}

namespace
{
// A message that names its sender, its ordering channel and its place in
// that sender's sequence on the channel; its length varies with the place.
std::vector<uint8_t> TaggedMessage(uint8_t sender, uint8_t channel, uint32_t sequence)
{
    std::vector<uint8_t> message(7 + sequence % 180, static_cast<uint8_t>(sequence));
    message[0] = 200;
    message[1] = sender;
    message[2] = channel;
    for (int b = 0; b < 4; ++b)
        message[3 + b] = static_cast<uint8_t>(sequence >> (8 * b));
    return message;
}

// Takes count tagged messages: each must be whole and the next of its sender
// on its channel. Fills next with each (sender, channel)'s count.
void ExpectTaggedInOrder(netkit::Peer& peer, size_t count, std::map<std::pair<int, int>, uint32_t>& next)
{
    for (size_t i = 0; i < count; ++i)
    {
        netkit::Packet* packet = Next(peer);
        ASSERT_NE(packet, nullptr) << "after " << i << " messages";
        ASSERT_GE(packet->length, 7u);
        uint32_t sequence = 0;
        for (int b = 0; b < 4; ++b)
            sequence |= uint32_t(packet->data[3 + b]) << (8 * b);
        uint32_t& expected = next[{packet->data[1], packet->data[2]}];
        EXPECT_EQ(sequence, expected)
            << "sender " << int(packet->data[1]) << " channel " << int(packet->data[2]);
        expected = sequence + 1;
        const std::vector<uint8_t> sent = TaggedMessage(packet->data[1], packet->data[2], sequence);
        EXPECT_EQ(std::vector<uint8_t>(packet->data, packet->data + packet->length), sent);
        peer.DeallocatePacket(packet);
    }
    EXPECT_EQ(peer.Receive(), nullptr);
}

TEST(NetKitPeer, QueuedSendsKeepTheirOrderOnEachChannel)
{
    const uint8_t channelCounts[] = {1, 5};
    for (const uint8_t channels : channelCounts)
    {
        SCOPED_TRACE(int(channels));
        PeerPair pair;
        ASSERT_TRUE(StartConnected(pair));
        const netkit::SystemAddress server = pair.server.GetInternalID();
        constexpr uint32_t kPerChannel = 600;
        // Round robin over the channels, the reliable channel of each.
        for (uint32_t sequence = 0; sequence < kPerChannel; ++sequence)
        {
            for (uint8_t channel = 0; channel < channels; ++channel)
            {
                const std::vector<uint8_t> message = TaggedMessage(0, channel, sequence);
                ASSERT_TRUE(pair.client.Send(message.data(), message.size(), 1, netkit::kReliableOrdered,
                                             channel, server, false));
            }
        }
        std::map<std::pair<int, int>, uint32_t> next;
        ExpectTaggedInOrder(pair.server, size_t(kPerChannel) * channels, next);
        for (uint8_t channel = 0; channel < channels; ++channel)
            EXPECT_EQ((next[{0, channel}]), kPerChannel);
    }
}

TEST(NetKitPeer, SendsFromTwoThreadsAllArriveInEachThreadsOrder)
{
    PeerPair pair;
    ASSERT_TRUE(StartConnected(pair));
    const netkit::SystemAddress server = pair.server.GetInternalID();
    constexpr uint32_t kPerThread = 800;
    std::atomic<int> refused{0};
    auto sendAll = [&](uint8_t sender)
    {
        for (uint32_t sequence = 0; sequence < kPerThread; ++sequence)
        {
            const std::vector<uint8_t> message = TaggedMessage(sender, 2, sequence);
            if (!pair.client.Send(message.data(), message.size(), 1, netkit::kReliableOrdered, 2, server,
                                  false))
                ++refused;
        }
    };
    std::thread first(sendAll, uint8_t(1));
    std::thread second(sendAll, uint8_t(2));
    std::map<std::pair<int, int>, uint32_t> next;
    ExpectTaggedInOrder(pair.server, 2 * kPerThread, next);
    first.join();
    second.join();
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ((next[{1, 2}]), kPerThread);
    EXPECT_EQ((next[{2, 2}]), kPerThread);
}

// Send answers at the call whether a completed connection takes the
// message, though the message goes out later from the service thread.
TEST(NetKitPeer, SendAnswersFalseWithoutACompletedConnectionToTake)
{
    enum Before
    {
        kNothing,
        kNoConnect,
        kClose,
        kShutdown,
        kNeverStarted,
    };
    struct Case
    {
        const char* name;
        Before before;
        bool broadcast;
        bool toServer; // else an address no connection has
        bool empty;
        bool answer;
    };
    const Case cases[] = {
        {"connected target", kNothing, false, true, false, true},
        {"broadcast past an address not connected", kNothing, true, false, false, true},
        {"broadcast past the only connection", kNothing, true, true, false, false},
        {"an address not connected", kNothing, false, false, false, false},
        {"an empty message", kNothing, false, true, true, false},
        {"not connected", kNoConnect, false, true, false, false},
        {"connection closed", kClose, false, true, false, false},
        {"peer shut down", kShutdown, false, true, false, false},
        {"peer never started", kNeverStarted, true, false, false, false},
    };
    const uint8_t message[] = {200, 7, 7};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PeerPair pair;
        if (c.before == kNoConnect)
        {
            ASSERT_TRUE(pair.Start());
        }
        else if (c.before != kNeverStarted)
        {
            ASSERT_TRUE(StartConnected(pair));
        }
        const netkit::SystemAddress server(0x0100007Fu, pair.serverPort);
        if (c.before == kClose)
            pair.client.CloseConnection(server, true);
        if (c.before == kShutdown)
            pair.client.Shutdown(0);
        const netkit::SystemAddress target = c.toServer ? server : netkit::SystemAddress(0x0100007Fu, 1);
        EXPECT_EQ(pair.client.Send(message, c.empty ? 0 : sizeof(message), 1, netkit::kReliableOrdered, 0,
                                   target, c.broadcast),
                  c.answer);
        if (c.answer)
        {
            EXPECT_EQ(NextID(pair.server), 200);
        }
    }
}

// A shut-down with time to spare lets every message sent before it out
// ahead of the notice, also those still queued for the service thread: a
// second thread sends until Send answers false, and each message it was
// told went out arrives, in order, before the notice.
TEST(NetKitPeer, MessagesSentBeforeAShutDownWithTimeArriveBeforeItsNotice)
{
    PeerPair pair;
    ASSERT_TRUE(StartConnected(pair));
    const netkit::SystemAddress server = pair.server.GetInternalID();
    std::atomic<uint32_t> accepted{0};
    std::thread sender(
        [&]
        {
            for (uint32_t sequence = 0;; ++sequence)
            {
                const std::vector<uint8_t> message = TaggedMessage(0, 0, sequence);
                if (!pair.client.Send(message.data(), message.size(), 1, netkit::kReliableOrdered, 0, server,
                                      false))
                    break;
                accepted.store(sequence + 1);
            }
        });
    ASSERT_TRUE(BecomesTrue([&] { return accepted.load() >= 2000; }));
    pair.client.Shutdown(5000);
    sender.join();
    const uint32_t count = accepted.load();
    for (uint32_t sequence = 0; sequence < count; ++sequence)
    {
        netkit::Packet* packet = Next(pair.server);
        ASSERT_NE(packet, nullptr) << "after " << sequence << " of " << count << " messages";
        ASSERT_EQ(packet->data[0], 200) << "after " << sequence << " of " << count << " messages";
        EXPECT_EQ(packet->data[3] | packet->data[4] << 8, static_cast<int>(sequence & 0xFFFF));
        pair.server.DeallocatePacket(packet);
    }
    EXPECT_EQ(NextID(pair.server), netkit::kMessageDisconnectionNotification);
}
} // namespace
