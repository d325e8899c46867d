#include "Runtime/Network/tests/NetworkTestSupport.h"

#include "Platform/NetKit/MessageIdentifiers.h"
#include "Testing/LogCapture.h"
#include "Testing/Network/NetworkFakeServers.h"
#include "Testing/PollUntil.h"

#include <algorithm>

namespace
{
const netkit::SystemAddress kOther("127.0.0.1", 7001);

class NetworkConnectingTest : public NetworkManagerTest
{
protected:
    void Handle(NetworkManager& manager, std::vector<uint8_t> bytes, const netkit::SystemAddress& from)
    {
        netkit::Packet packet = MakePacket(std::move(bytes), from);
        manager.HandlePacket(packet);
    }

    // A server reachable by GUID through the facilitator.
    NetworkManager& MakeServerAtFacilitator(FakeFacilitator& facilitator)
    {
        NetworkManager& server = MakeManager();
        server.SetFacilitatorHost("127.0.0.1", facilitator.GetPort());
        EXPECT_TRUE(server.StartServer(0, 4, 0, true));
        const uint64_t guid = server.GetPeer()->GetMyGUID().value;
        EXPECT_TRUE(PumpUntil({&server}, [&] { return facilitator.Knows(guid); }));
        // The facilitator's acceptance was queued before its side completed.
        server.NetworkUpdate();
        return server;
    }
};

TEST_F(NetworkConnectingTest, ConnectingByGUIDEndsAClientOfTheServer)
{
    FakeFacilitator facilitator;
    ASSERT_TRUE(facilitator.Start());
    NetworkManager& server = MakeServerAtFacilitator(facilitator);
    NetworkManager& client = MakeManager();
    client.SetFacilitatorHost("127.0.0.1", facilitator.GetPort());
    s_Notifications.clear();

    // The application's road: connect, read the player and the address in the same frame.
    EXPECT_EQ(client.GetExternalIP(), "UNASSIGNED_SYSTEM_ADDRESS");
    ASSERT_EQ(client.ConnectToGUID(server.GetPeer()->GetMyGUID(), 0, ""), 0);
    EXPECT_EQ(client.GetPlayerID(), -1);
    // The peer's own thread learns the address from the facilitator's answer,
    // which on loopback may already be in by now.
    const std::string sameFrame = client.GetExternalIP();
    EXPECT_TRUE(sameFrame == "UNASSIGNED_SYSTEM_ADDRESS" || sameFrame == "127.0.0.1") << sameFrame;
    EXPECT_TRUE(client.GetUseNAT());
    // facilitator (14), punch (74), server (14), client init (131), player init (129).
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return client.IsClient(); }));
    EXPECT_EQ(s_Notifications.back(), (RecordedNotification{"OnConnectedToServer", 0, false}));
    EXPECT_TRUE(Notified("OnPlayerConnected", 1));
    EXPECT_EQ(client.GetPlayerID(), 1);
    EXPECT_EQ(client.GetServerAddress(), server.GetOwnAddress());
    EXPECT_EQ(client.GetExternalIP(), "127.0.0.1");

    // Again while a client: the old connection is ended first, and the
    // punch-through client stays attached once.
    const size_t plugins = client.GetPeer()->GetPluginCount();
    s_Notifications.clear();
    ASSERT_EQ(client.ConnectToGUID(server.GetPeer()->GetMyGUID(), 0, ""), 0);
    ASSERT_FALSE(s_Notifications.empty());
    EXPECT_EQ(s_Notifications.front(), (RecordedNotification{"OnDisconnectedFromServer", 19, true}));
    EXPECT_EQ(client.GetPeer()->GetPluginCount(), plugins);
    EXPECT_EQ(plugins, 1u);
    client.Disconnect(200, true);
    EXPECT_EQ(client.GetExternalIP(), "127.0.0.1");
}

TEST_F(NetworkConnectingTest, AnUnknownTargetFailsWith69)
{
    FakeFacilitator facilitator;
    ASSERT_TRUE(facilitator.Start());
    NetworkManager& client = MakeManager();
    client.SetFacilitatorHost("127.0.0.1", facilitator.GetPort());
    LogCapture log;
    log.Expect("NAT target 12345 not connected to NAT facilitator 127.0.0.1:");
    ASSERT_EQ(client.ConnectToGUID(netkit::PeerGUID{12345, 65535}, 0, "pw"), 0);
    ASSERT_TRUE(PumpUntil({&client}, [&] { return Notified("OnFailedToConnect", 69); }));
}

TEST_F(NetworkConnectingTest, PunchThroughResults)
{
    NetworkManager& manager = MakeManager();
    {
        LogCapture log;
        log.Expect("Receiving NAT punchthrough attempt from target 42 failed\n", 2);
        Handle(manager, {73, 0x00}, kOther);
        Handle(manager, {73}, kOther);
        EXPECT_TRUE(s_Notifications.empty());
    }
    LogCapture log;
    log.Expect("Initiating NAT punchthrough attempt to target 42 failed\n");
    Handle(manager, {73, 0x80}, kOther);
    EXPECT_TRUE(Notified("OnFailedToConnect", 73));
    log.Expect("Connection to target 99 lost\n");
    Handle(manager, {71, 0, 0, 0, 0, 0, 0, 0, 99}, kOther);
    EXPECT_TRUE(Notified("OnFailedToConnect", 71));
    // The punched side only logs.
    Handle(manager, {74, 0}, kOther);
    EXPECT_TRUE(manager.GetServerAddress().IsUnassigned());
}

TEST_F(NetworkConnectingTest, DirectAndProxiedConnectErrors)
{
    NetworkManager& manager = MakeManager();
    LogCapture log;
    log.Expect(
        "Failed to connect. This is caused by an incorrect parameters, internal error or too many existing "
        "connections.");
    EXPECT_EQ(manager.ConnectToAddress("127.0.0.1", 7000, ""), -3); // the peer does not run
    manager.SetUseProxy(true);
    log.Expect("Failed to connect to proxy server at 127.0.0.1:10746\n");
    EXPECT_EQ(manager.ConnectToAddress("127.0.0.1", 7000, ""), -2);
}

TEST_F(NetworkConnectingTest, AClientReachesAServerThroughTheProxy)
{
    FakeProxy proxy;
    ASSERT_TRUE(proxy.Start());
    NetworkManager& server = MakeManager();
    server.SetUseProxy(true);
    server.SetProxyHost("127.0.0.1", proxy.GetPort());
    ASSERT_TRUE(server.StartServer(0, 4));
    ASSERT_TRUE(PumpUntil({&server}, [&] { return Notified("OnServerInitialized", -2); }));
    EXPECT_EQ(server.GetRelayPort(), proxy.GetPort());
    EXPECT_EQ(server.GetPort(-2), proxy.GetPort());

    NetworkManager& client = MakeManager();
    netkit::SocketDescriptor any;
    ASSERT_TRUE(client.GetPeer()->Startup(2, 1, &any, 1));
    client.SetUseProxy(true);
    client.SetProxyHost("127.0.0.1", proxy.GetPort());
    ASSERT_EQ(client.ConnectToAddress("localhost:1234", server.GetLocalPort(), ""), 0);
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return client.IsClient(); }));
    EXPECT_EQ(client.GetServerAddress(), proxy.GetAddress());
    ASSERT_EQ(server.GetPlayerCount(), 1u);
    EXPECT_TRUE(server.GetPlayers()[0].m_Relayed);

    client.Disconnect(200, true);
    ASSERT_TRUE(PumpUntil({&server}, [&] { return server.GetPlayerCount() == 0; }));
}

TEST_F(NetworkConnectingTest, TheNATTypeTestGivesItsStatus)
{
    struct Case
    {
        uint8_t natType;
        int32_t status;
    };
    const Case cases[] = {{0, 2}, {1, 7}, {2, 8}, {3, 5}, {4, 6}, {9, -2}};
    for (const Case& c : cases)
    {
        FakeConnectionTester tester;
        tester.SetNatType(c.natType);
        ASSERT_TRUE(tester.Start());
        NetworkManager& manager = MakeManager();
        manager.SetConnectionTesterHost("127.0.0.1", tester.GetPort());
        LogCapture log;
        if (c.status == -2)
            log.Expect("Connection Tester returned invalid NAT type.");
        EXPECT_EQ(manager.TestConnection(1), -1);
        ASSERT_TRUE(PumpUntil({&manager}, [&] { return manager.GetConnectionTesterStatus() != -1; }))
            << int(c.natType);
        EXPECT_EQ(manager.GetConnectionTesterStatus(), c.status) << int(c.natType);
    }
}

TEST_F(NetworkConnectingTest, ThePortTestEndsByTheTestersConnectionOrAnswer)
{
    for (bool answer : {false, true})
    {
        FakeConnectionTester tester;
        tester.SetAnswerPortTest(answer);
        ASSERT_TRUE(tester.Start());
        NetworkManager& manager = MakeManager();
        ASSERT_TRUE(manager.StartServer(0, 4));
        manager.SetConnectionTesterHost("127.0.0.1", tester.GetPort());
        manager.TestConnection(2);
        ASSERT_TRUE(PumpUntil({&manager}, [&] { return manager.GetConnectionTesterStatus() != -1; }));
        EXPECT_EQ(manager.GetConnectionTesterStatus(), answer ? 3 : 2);
    }
}

TEST_F(NetworkConnectingTest, ATestTimesOutAfter61Seconds)
{
    NetworkManager& manager = MakeManager();
    // Nothing listens there.
    uint16_t silentPort = 0;
    {
        FakeConnectionTester gone;
        ASSERT_TRUE(gone.Start());
        silentPort = gone.GetPort();
    }
    manager.SetConnectionTesterHost("127.0.0.1", silentPort);
    EXPECT_EQ(manager.TestConnection(2), -1);
    Advance(60.0);
    EXPECT_EQ(manager.PollConnectionTest(), -1);
    LogCapture log;
    log.Expect("Timeout during connection test");
    Advance(1.0);
    EXPECT_EQ(manager.PollConnectionTest(), -2);
    manager.NetworkUpdate();
    EXPECT_EQ(manager.GetConnectionTesterStatus(), -2);
}
} // namespace

namespace
{
TEST_F(NetworkConnectingTest, ARedirectMovesTheServerToTheNewFacilitator)
{
    FakeFacilitator first;
    FakeFacilitator second;
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    NetworkManager& server = MakeServerAtFacilitator(first);
    const uint64_t guid = server.GetPeer()->GetMyGUID().value;
    server.SwitchFacilitator(second.GetAddress());
    EXPECT_EQ(server.GetFacilitatorAddress(), second.GetAddress());
    ASSERT_TRUE(PumpUntil({&server}, [&] { return second.Knows(guid) && !first.Knows(guid); }));
    // The old facilitator's goodbye is not a loss to reconnect from.
    EXPECT_FALSE(server.GetPeer()->IsConnected(first.GetAddress()));
}
} // namespace

namespace
{
const std::vector<uint8_t> kPong = {28, 0, 0, 0, 0, 0, 0, 0, 0};

TEST_F(NetworkConnectingTest, APongWhileTheProbeIsPendingConnectsToItsSenderOnce)
{
    NetworkManager& server = MakeManager();
    ASSERT_TRUE(server.StartServer(0, 4));
    const netkit::SystemAddress serverAddress("127.0.0.1", server.GetLocalPort());
    NetworkManager& client = MakeManager();
    netkit::SocketDescriptor any;
    ASSERT_TRUE(client.GetPeer()->Startup(2, 1, &any, 1));
    client.SetProbePending(true);
    Handle(client, kPong, serverAddress);
    EXPECT_FALSE(client.IsProbePending());
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return client.IsClient(); }));
    EXPECT_EQ(client.GetServerAddress(), serverAddress);
    ASSERT_EQ(server.GetPlayerCount(), 1u);

    // Answered: a later pong is only logged.
    LogCapture log;
    log.Expect("Received pong from 127.0.0.1:");
    Handle(client, kPong, serverAddress);
    for (int frame = 0; frame < 5; ++frame)
    {
        server.NetworkUpdate();
        client.NetworkUpdate();
    }
    EXPECT_EQ(server.GetPlayerCount(), 1u);
    EXPECT_FALSE(Notified("OnFailedToConnect", -5));
}

TEST_F(NetworkConnectingTest, AnUnansweredProbeFailsWithMinusFiveAtSixSeconds)
{
    NetworkManager& manager = MakeManager();
    const double start = s_Now;
    manager.SetProbePending(true);
    Advance(5.9);
    manager.NetworkUpdate();
    EXPECT_TRUE(manager.IsProbePending());
    EXPECT_TRUE(s_Notifications.empty());
    {
        LogCapture log;
        log.Expect("Unable to connect internally to NAT target(s), no response.");
        s_Now = start + 6.0;
        manager.NetworkUpdate();
        manager.NetworkUpdate();
    }
    EXPECT_FALSE(manager.IsProbePending());
    EXPECT_EQ(s_Notifications, (std::vector<RecordedNotification>{{"OnFailedToConnect", -5, true}}));
}

TEST_F(NetworkConnectingTest, WithoutAPendingProbeAPongIsOnlyLoggedAndDisconnectClearsOne)
{
    NetworkManager& server = MakeManager();
    ASSERT_TRUE(server.StartServer(0, 4));
    NetworkManager& manager = MakeManager();
    s_Notifications.clear();
    {
        LogCapture log;
        log.Expect("Received pong from 127.0.0.1:");
        Handle(manager, kPong, netkit::SystemAddress("127.0.0.1", server.GetLocalPort()));
    }
    EXPECT_FALSE(manager.IsClient());
    EXPECT_EQ(server.GetPlayerCount(), 0u);

    manager.SetProbePending(true);
    manager.Disconnect(0, true);
    EXPECT_FALSE(manager.IsProbePending());
    Advance(7.0);
    manager.NetworkUpdate();
    EXPECT_TRUE(s_Notifications.empty());
}
} // namespace

TEST_F(NetworkConnectingTest, AFloodOfConnectionsPastTheServersSlotsIsRefusedAndTheAdmittedClientStays)
{
    NetworkManager& server = MakeManager();
    ASSERT_TRUE(server.StartServer(0, 2));
    NetworkManager& admitted = ConnectedClient(server);
    const char* const kFull = "The system we attempted to connect to is not accepting new connections.";
    std::vector<NetworkManager*> all = {&server, &admitted};
    std::vector<NetworkManager*> flood;
    LogCapture log;
    for (int i = 0; i < 6; ++i)
    {
        NetworkManager& peer = MakeManager();
        netkit::SocketDescriptor any;
        ASSERT_TRUE(peer.GetPeer()->Startup(2, 1, &any, 1));
        ASSERT_EQ(peer.ConnectToAddress("127.0.0.1", server.GetLocalPort(), ""), 0);
        flood.push_back(&peer);
        all.push_back(&peer);
    }
    // One peer of the flood takes the free slot; each other one is refused as the server is full.
    const auto clients = [&] {
        return std::count_if(flood.begin(), flood.end(),
                             [](NetworkManager* peer) { return peer->IsClient(); });
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((clients() != 1 || log.Count(kFull) != 5) && std::chrono::steady_clock::now() < deadline)
    {
        for (NetworkManager* manager : all)
        {
            SetNetworkManager(manager);
            manager->NetworkUpdate();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(clients(), 1);
    log.Expect(kFull, 5);
    EXPECT_EQ(std::count_if(s_Notifications.begin(), s_Notifications.end(),
                            [](const RecordedNotification& note)
                            {
                                return note.message == "OnFailedToConnect" &&
                                       note.argument == netkit::kMessageNoFreeIncomingConnections;
                            }),
              5);
    EXPECT_TRUE(server.IsServer());
    EXPECT_EQ(server.GetPlayerCount(), 2u);
    EXPECT_TRUE(admitted.IsClient());
}
