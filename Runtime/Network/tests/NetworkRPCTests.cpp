/*
 * Exercises remote calls between network managers that all live in one process: relaying by mode,
 * buffering for late joiners, removal from the buffer, oversized calls and delivery through a
 * proxy. Clients register a handler that appends what it receives to a static list, tagged with
 * the receiving manager. The tests pump the managers until a payload sent last turns up in that
 * list. As calls arrive in order, this marker shows that a missing earlier payload was not sent to
 * that receiver, rather than being late. The list is emptied before each test.
 */
#include "Runtime/Network/tests/NetworkTestSupport.h"

#include <algorithm>

#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/Peer.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Network/NetworkScriptRPC.h"
#include "Testing/LogCapture.h"
#include "Testing/Network/NetworkFakeServers.h"

namespace
{
// One invocation of the probe. The receiver tells the managers apart, because they share one
// process and one list.
struct ReceivedCall
{
    NetworkManager* receiver;
    int32_t payload;
    bool hasTimestamp;
    uint64_t timestamp;
};

class NetworkRPCTest : public NetworkManagerTest
{
protected:
    static inline std::vector<ReceivedCall> s_Received;
    static inline NetworkManager* s_BroadcastOnDisconnect = nullptr;

    static void Probe(netkit::RPCParameters* parameters, void* manager)
    {
        // The bit count is rounded up to whole bytes: a 32-bit payload gives (32 + 7) / 8 = 4.
        netkit::BitStream stream(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
        // Stays -1 in the record if the arguments are too short to hold a payload.
        int32_t payload = -1;
        stream.Read(payload);
        s_Received.push_back({static_cast<NetworkManager*>(manager), payload, parameters->hasTimestamp,
                              parameters->remoteTimestamp});
    }

    // Broadcasts payload 77 from inside the disconnection notice.
    static void BroadcastWhileDisconnecting(const MessageIdentifier& message, int32_t argument,
                                            bool hasArgument)
    {
        // This observer takes the place of Record, so it has to record the notification itself or
        // Notified would miss it.
        Record(message, argument, hasArgument);
        if (std::string(message.name) == "OnPlayerDisconnected" && s_BroadcastOnDisconnect != nullptr)
            s_BroadcastOnDisconnect->BroadcastRPC("Probe", Payload(77).get(), 1,
                                                  netkit::kUnassignedSystemAddress, nullptr, 0);
    }

    void SetUp() override
    {
        // The statics outlive a test, and their manager pointers would refer to managers the last
        // TearDown destroyed, so they are cleared here.
        NetworkManagerTest::SetUp();
        s_Received.clear();
        s_BroadcastOnDisconnect = nullptr;
    }

    // The caller owns the stream. In a call written as Payload(x).get() the temporary lives until
    // the end of that full expression, so the pointer must not be used later.
    static std::unique_ptr<netkit::BitStream> Payload(int32_t value)
    {
        auto stream = std::make_unique<netkit::BitStream>();
        stream->Write(value);
        return stream;
    }

    // Passed on as the setUp callback, which runs before the client connects, so calls buffered on
    // the server find their handler when they arrive during the join.
    static void RegisterProbe(NetworkManager& client) { client.RegisterRPC("Probe", &Probe); }
    NetworkManager& Client(NetworkManager& server, uint16_t proxyPort = 0)
    {
        return ConnectedClient(server, proxyPort, &RegisterProbe);
    }

    std::vector<int32_t> PayloadsOf(NetworkManager& receiver) const
    {
        std::vector<int32_t> payloads;
        for (const ReceivedCall& call : s_Received)
        {
            if (call.receiver == &receiver)
                payloads.push_back(call.payload);
        }
        return payloads;
    }

    // Waits until the receiver has the payload: calls are reliable and
    // ordered, so every call sent to it before has arrived too.
    bool Arrived(std::initializer_list<NetworkManager*> managers, NetworkManager& receiver, int32_t payload)
    {
        return PumpUntil(managers,
                         [&]
                         {
                             const std::vector<int32_t> payloads = PayloadsOf(receiver);
                             return std::find(payloads.begin(), payloads.end(), payload) != payloads.end();
                         });
    }

    // The bits of the last call named "Forwarded".
    static inline netkit::BitStream s_Forwarded;
    static void KeepForwarded(netkit::RPCParameters* parameters, void*)
    {
        // Keeps the exact bit count along with the bytes, so a call that ends inside a byte can be
        // compared bit for bit.
        s_Forwarded.SetData(parameters->input, (parameters->numberOfBitsOfData + 7) / 8,
                            parameters->numberOfBitsOfData);
    }
    static void RegisterForwarded(NetworkManager& client) { client.RegisterRPC("Forwarded", &KeepForwarded); }

    static netkit::SystemAddress AddressOf(NetworkManager& server, int32_t player)
    {
        return server.GetAddressForPlayer(player);
    }
};

TEST_F(NetworkRPCTest, RelayedModesReachTheOthersAndBufferedModesAreKept)
{
    NetworkManager& server = StartedServer();
    NetworkManager& a = Client(server);
    NetworkManager& b = Client(server);
    const netkit::SystemAddress senderA = AddressOf(server, 1);
    const NetworkViewID view{0, 51, 0};
    // The payload equals the mode, so the lists below show what each mode did. Bit 4 buffers the
    // call and the low two bits choose the relay: 5 = 4 | 1 is both relayed and kept, 4 is kept
    // without being relayed, and 0 is neither. Mode 3, the call for one player, has its own test.
    for (int32_t mode : {0, 1, 2, 4, 5, 6})
        server.PerformRPCRelay("Probe", mode, view, 0, 1234, senderA, Payload(mode).get());
    // The marker for both clients. It excludes nobody, so the sender gets it too, and any relayed
    // call sent back to the sender would show up ahead of it.
    server.BroadcastRPC("Probe", Payload(100).get(), 1, netkit::kUnassignedSystemAddress, nullptr, 0);
    ASSERT_TRUE(Arrived({&server, &a, &b}, b, 100));
    ASSERT_TRUE(Arrived({&server, &a, &b}, a, 100));
    EXPECT_EQ(PayloadsOf(b), (std::vector<int32_t>{1, 2, 5, 6, 100}));
    // The sender does not get its own call back.
    EXPECT_EQ(PayloadsOf(a), (std::vector<int32_t>{100}));
    for (const ReceivedCall& call : s_Received)
    {
        // The marker was not given the time 1234, so it is left out of this check.
        if (call.payload != 100)
        {
            EXPECT_TRUE(call.hasTimestamp);
            EXPECT_EQ(call.timestamp, 1234u);
        }
    }
    std::vector<int32_t> buffered;
    for (const BufferedCall& call : server.GetRPCBuffer())
    {
        EXPECT_EQ(call.m_PlayerIndex, 1);
        EXPECT_TRUE(call.m_ViewID == view);
        // Reading moves a stream's read position, so the payload is read from a copy and the
        // buffered call stays as it was.
        netkit::BitStream copy = *call.m_Data;
        int32_t payload = -1;
        copy.Read(payload);
        buffered.push_back(payload);
    }
    EXPECT_EQ(buffered, (std::vector<int32_t>{4, 5, 6}));

    // A client relays nothing and buffers nothing.
    a.PerformRPCRelay("Probe", 6, view, 0, 0, AddressOf(server, 2), Payload(9).get());
    EXPECT_TRUE(a.GetRPCBuffer().empty());
}

TEST_F(NetworkRPCTest, ACallForOnePlayerGoesOnWithoutItsTargetAndIsNotInvokedHere)
{
    NetworkManager& server = StartedServer();
    // The wait below ends as soon as this stream holds bits, so bits left from an earlier call
    // would end it at once.
    s_Forwarded.Reset();
    NetworkManager& client = ConnectedClient(server, 0, &RegisterForwarded);
    server.RegisterRPC("Forwarded", &ReceiveRPC);
    const int32_t target = server.GetPlayers()[0].m_PlayerIndex;
    const NetworkViewID view{0, 51, 0};
    // Mode 3 names one player and 4 asks for buffering: together 7, which fills the three mode
    // bits of the header.
    const uint8_t mode = 3 | 4;
    const auto header = [&](netkit::BitStream& stream)
    {
        WriteViewID(view, stream);
        stream.WriteBits(&mode, 3);
    };
    netkit::BitStream call;
    header(call);
    // A one bit announces that the target's index follows. The forwarded call has a zero bit here
    // and no index.
    call.Write1();
    call.Write(target);
    call.Write(int32_t(99));
    call.Write1(); // arguments need not end on a byte
    netkit::RPCParameters parameters;
    parameters.input = call.GetData().data();
    // The length is in bits: 16 for the view ID, 3 for the mode, 1 for the flag, 32 for the
    // target, 32 for the argument and 1 at the end, 85 in all.
    parameters.numberOfBitsOfData = static_cast<uint32_t>(call.GetNumberOfBitsUsed());
    parameters.sender = netkit::SystemAddress("127.0.0.1", 4000);
    parameters.functionName = "Forwarded";
    // No view has the ID here: invoking it would log the failed lookup.
    ReceiveRPC(&parameters, &server);
    ASSERT_TRUE(PumpUntil({&server, &client}, [] { return s_Forwarded.GetNumberOfBitsUsed() != 0; }));

    // What the target should get: the 85 bits less the 32 of the index, so 53.
    netkit::BitStream expected;
    header(expected);
    expected.Write0();
    expected.Write(int32_t(99));
    expected.Write1();
    // Lengths are compared first, because 53 bits occupy seven bytes and the bytes alone would not
    // show where the call ends.
    ASSERT_EQ(s_Forwarded.GetNumberOfBitsUsed(), expected.GetNumberOfBitsUsed());
    EXPECT_EQ(s_Forwarded.GetData(), expected.GetData());
    // The buffer bit was set, yet a call meant for one player is not kept for later joiners.
    EXPECT_TRUE(server.GetRPCBuffer().empty());
}

TEST_F(NetworkRPCTest, ALateJoinerGetsTheBufferInOrderWithTimestamps)
{
    NetworkManager& server = StartedServer();
    for (int32_t payload : {10, 11, 12})
        server.AddRPCToBuffer("Probe", -1, NetworkViewID(), 0, *Payload(payload));
    // Taken after the calls were buffered and before the client joins, so the stamps checked below
    // must be no older than the start of the join.
    const uint64_t before = netkit::GetTimeMs();
    NetworkManager& late = Client(server);
    ASSERT_TRUE(Arrived({&server, &late}, late, 12));
    EXPECT_EQ(PayloadsOf(late), (std::vector<int32_t>{10, 11, 12}));
    for (const ReceivedCall& call : s_Received)
    {
        EXPECT_TRUE(call.hasTimestamp);
        EXPECT_GE(call.timestamp, before);
    }
    // A disconnect deletes the buffer.
    server.Disconnect(0, false);
    EXPECT_TRUE(server.GetRPCBuffer().empty());
}

TEST_F(NetworkRPCTest, RemovingBufferedCallsBySenderViewAndGroup)
{
    NetworkManager& server = StartedServer();
    // At this level the server logs each call it buffers or removes, and the expected line counts
    // below depend on that.
    server.SetDebugLevel(1);
    const NetworkViewID view{0, 7, 0};
    const NetworkViewID otherView{0, 8, 0};
    auto fill = [&]
    {
        LogCapture quiet;
        quiet.Expect("to buffer.", 4);
        server.AddRPCToBuffer("One", 1, view, 0, *Payload(1));
        server.AddRPCToBuffer("Two", 1, view, 3, *Payload(2));
        server.AddRPCToBuffer("Three", 2, otherView, 0, *Payload(3));
        server.AddRPCToBuffer("Four", 2, view, 0, *Payload(4));
    };
    auto names = [&]
    {
        std::vector<std::string> left;
        for (const BufferedCall& call : server.GetRPCBuffer())
            left.push_back(call.m_Name);
        return left;
    };
    // Arguments for one removal, and the names that should remain in buffer order.
    struct Case
    {
        int32_t player;
        NetworkViewID view;
        uint32_t mask;
        std::vector<std::string> left;
    };
    // Player -1 matches any sender, a default view ID matches any view, and a call's group is
    // tested as bit 1 << group of the mask. "Two" is in group 3, bit 8, which the mask 1 lacks.
    // Player 5 sent nothing, so that row removes nothing.
    const Case cases[] = {
        {-1, NetworkViewID(), 0xFFFFFFFFu, {}},
        // The group bit outside the mask protects "Two" although player and view match.
        {1, view, 1u, {"Two", "Three", "Four"}},
        {-1, view, 0xFFFFFFFFu, {"Three"}},
        {2, NetworkViewID(), 1u, {"One", "Two"}},
        {5, NetworkViewID(), 0xFFFFFFFFu, {"One", "Two", "Three", "Four"}},
    };
    for (const Case& c : cases)
    {
        fill();
        // Derived from the expected rest: with three names left, 4 - 3 = 1 line must report a
        // removal.
        const int removed = 4 - static_cast<int>(c.left.size());
        {
            LogCapture log;
            log.Expect("removed from RPC buffer.", removed);
            log.Expect(FormatString("%d RPC function were removed with RemoveRPC", removed).c_str());
            server.RemoveRPCs(c.player, c.view, c.mask);
            EXPECT_EQ(names(), c.left) << c.player << " " << c.mask;
        }
        // Empties the buffer between cases, so the next fill starts from nothing. These removals
        // log too and get a capture of their own, apart from the counts checked above.
        LogCapture emptying;
        server.RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
        EXPECT_TRUE(server.GetRPCBuffer().empty());
    }
}

TEST_F(NetworkRPCTest, AClientAsksTheServerToRemove)
{
    NetworkManager& server = StartedServer();
    NetworkManager& client = Client(server);
    // The two calls differ in their group, 0 and 1, so the mask 1 sent below selects the first of
    // them.
    server.AddRPCToBuffer("Probe", 1, NetworkViewID(), 0, *Payload(1));
    server.AddRPCToBuffer("Probe", 1, NetworkViewID(), 1, *Payload(2));
    client.SetDebugLevel(1);
    {
        LogCapture log;
        log.Expect("Sent remove RPCs player command to server");
        client.RemoveRPCs(1, NetworkViewID(), 1u);
    }
    EXPECT_TRUE(client.GetRPCBuffer().empty());
    // The removal takes place when the server handles the client's request, so both must be pumped
    // before the buffer shrinks.
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return server.GetRPCBuffer().size() == 1; }));
    EXPECT_EQ(server.GetRPCBuffer().front().m_Group, 1);
}

TEST_F(NetworkRPCTest, APlayerBeingDisconnectedIsSkipped)
{
    NetworkManager& server = StartedServer();
    NetworkManager& a = Client(server);
    NetworkManager& b = Client(server);
    // Armed after both clients have joined. From here on the observer broadcasts from inside the
    // server's own handling of the disconnect.
    s_BroadcastOnDisconnect = &server;
    NetworkManager::SetNotificationObserver(&BroadcastWhileDisconnecting);
    // The server's packet loop learns that player 1 has gone (its kit
    // connection still stands, so a send would reach it).
    netkit::Packet gone = MakePacket({netkit::kMessageDisconnectionNotification}, AddressOf(server, 1));
    server.HandlePacket(gone);
    server.BroadcastRPC("Probe", Payload(100).get(), 1, netkit::kUnassignedSystemAddress, nullptr, 0);
    ASSERT_TRUE(Arrived({&server, &a, &b}, b, 100));
    // 77 comes first because it is sent during HandlePacket, before the broadcast of 100.
    EXPECT_EQ(PayloadsOf(b), (std::vector<int32_t>{77, 100}));
    EXPECT_TRUE(PayloadsOf(a).empty());
}

TEST_F(NetworkRPCTest, ACallPastTheMessageLimitIsRefusedWithItsLineAndTheNextCallGoes)
{
    NetworkManager& server = StartedServer();
    NetworkManager& a = Client(server);
    NetworkManager& b = Client(server);
    // Arguments that make the call one message longer than the kit takes.
    netkit::BitStream oversized;
    oversized.Write(int32_t(55));
    // The filler alone has the size of the limit, so the four bytes written before it already take
    // the arguments past it. Had the call been delivered, the probe would have recorded 55.
    const std::vector<uint8_t> filler(netkit::Peer::kMaxMessageBytes, 0);
    oversized.WriteBytes(filler.data(), filler.size());
    {
        LogCapture log;
        // One line for each of the two clients.
        log.Expect("Couldn't send RPC function 'Probe'", 2);
        server.BroadcastRPC("Probe", &oversized, 1, netkit::kUnassignedSystemAddress, nullptr, 0);
    }
    // Shows that the refusal left both connections usable: the next call arrives, and both players
    // are still counted below.
    server.BroadcastRPC("Probe", Payload(100).get(), 1, netkit::kUnassignedSystemAddress, nullptr, 0);
    ASSERT_TRUE(Arrived({&server, &a, &b}, a, 100));
    ASSERT_TRUE(Arrived({&server, &a, &b}, b, 100));
    EXPECT_EQ(PayloadsOf(a), (std::vector<int32_t>{100}));
    EXPECT_EQ(PayloadsOf(b), (std::vector<int32_t>{100}));
    EXPECT_EQ(server.GetPlayerCount(), 2u);
}

TEST_F(NetworkRPCTest, ARelayedPlayerIsReachedThroughTheProxy)
{
    FakeProxy proxy;
    ASSERT_TRUE(proxy.Start());
    NetworkManager& server = StartedServer(proxy.GetPort());
    // The client joins after the server's start has been announced, since it has to reach the
    // server through the proxy.
    ASSERT_TRUE(PumpUntil({&server}, [&] { return Notified("OnServerInitialized", -2); }));
    server.AddRPCToBuffer("Probe", -1, NetworkViewID(), 0, *Payload(5));
    NetworkManager& relayed = Client(server, proxy.GetPort());
    // Without this the test could pass over a direct connection and say nothing about the proxy.
    ASSERT_TRUE(server.GetPlayers()[0].m_Relayed);
    const int32_t player = server.GetPlayers()[0].m_PlayerIndex;
    // With the buffered 5, the targeted 6 and the broadcast 7, each way of sending a call crosses
    // the proxy once, and the order must hold across them.
    server.PerformRPCSpecificTarget("Probe", Payload(6).get(), player);
    server.BroadcastRPC("Probe", Payload(7).get(), 1, netkit::kUnassignedSystemAddress, nullptr, 0);
    ASSERT_TRUE(Arrived({&server, &relayed}, relayed, 7));
    EXPECT_EQ(PayloadsOf(relayed), (std::vector<int32_t>{5, 6, 7}));

    LogCapture log;
    log.Expect("Couldn't relay RPC call 'Probe' because the player 9 is not connected");
    // No player has index 9, so the call is dropped with a log line.
    server.PerformRPCSpecificTarget("Probe", Payload(8).get(), 9);
}
} // namespace
