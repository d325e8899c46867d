#include "Runtime/Network/tests/NetworkTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <set>

#include "Platform/NetKit/MessageIdentifiers.h"
#include "Testing/LogCapture.h"
#include "Testing/Network/NetworkFakeServers.h"

namespace
{
const netkit::SystemAddress kServer("127.0.0.1", 7000);
const netkit::SystemAddress kOther("127.0.0.1", 7001);
const netkit::SystemAddress kClientA("10.0.0.1", 5000);
const netkit::SystemAddress kClientB("10.0.0.2", 5000);
const netkit::SystemAddress kClientC("10.0.0.3", 5000);

std::vector<uint8_t> WithAddress(uint8_t id, const netkit::SystemAddress& address, std::vector<uint8_t> rest)
{
    netkit::BitStream stream;
    stream.Write(id);
    netkit::WriteSystemAddress(stream, address);
    stream.WriteBytes(rest.data(), rest.size());
    return stream.GetData();
}

class NetworkMessageLoopTest : public NetworkManagerTest
{
protected:
    NetworkManager& MakeClient() { return FakeClient(kServer); }
};

TEST_F(NetworkMessageLoopTest, ConnectionFailuresAreLoggedAndToldWithTheirID)
{
    struct Case
    {
        uint8_t id;
        const char* text;
    };
    const Case cases[] = {
        {15, "The connection request to 127.0.0.1:7000 failed. Are you sure the server can be connected to?"},
        {16,
         "Failed to connect to 127.0.0.1:7000 because this system is already connected. This can occur when the "
         "network connection is disconnected too quickly for the remote system to receive the disconnect "
         "notification, for example when using Network.Disconnect(0)."},
        {18, "The system we attempted to connect to is not accepting new connections."},
        {21, "We preset an RSA public key which does not match what the system we connected to is using."},
        {22, "We are banned from the system we attempted to connect to."},
        {23,
         "The remote system is using a password and has refused our connection because we did not set the correct "
         "password."},
    };
    NetworkManager& manager = MakeManager();
    for (const Case& c : cases)
    {
        s_Notifications.clear();
        LogCapture log;
        log.Expect(c.text);
        Handle(manager, {c.id}, kServer);
        ASSERT_EQ(s_Notifications.size(), 1u) << int(c.id);
        EXPECT_EQ(s_Notifications[0], (RecordedNotification{"OnFailedToConnect", c.id, true}));
    }
    // 16 goes through the debug level; the others are unconditional.
    manager.SetDebugLevel(-1);
    LogCapture quiet;
    quiet.Expect("We are banned");
    Handle(manager, {16}, kServer);
    Handle(manager, {22}, kServer);
}

TEST_F(NetworkMessageLoopTest, AWrongProxyPasswordGivesTheProxyText)
{
    FakeProxy proxy;
    ASSERT_TRUE(proxy.Start("proxy-secret"));
    NetworkManager& client = MakeManager();
    netkit::SocketDescriptor any;
    ASSERT_TRUE(client.GetPeer()->Startup(2, 1, &any, 1));
    client.SetUseProxy(true);
    client.SetProxyHost("127.0.0.1", proxy.GetPort());
    client.SetProxyPassword("wrong");
    LogCapture log;
    log.Expect(
        "The proxy server is using a password and has refused our connection because we did not set it "
        "correctly.");
    ASSERT_EQ(client.ConnectToAddress("127.0.0.1", 7000, ""), 0);
    ASSERT_TRUE(PumpUntil({&client}, [&] { return Notified("OnFailedToConnect", 23); }));
}

TEST_F(NetworkMessageLoopTest, ClientsGetConsecutiveBatchesAndFreedInitIndexesAreReused)
{
    NetworkManager& server = MakeManager();
    ASSERT_TRUE(server.StartServer(0, 8));
    LogCapture log;
    log.Expect("Failed to send initialization message to new client", 3);
    Handle(server, {131, 0, 0, 0, 1}, kClientA);
    Handle(server, {131, 0, 0, 0, 1}, kClientB);
    std::vector<PlayerRecord> players = server.GetPlayers();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].m_PlayerIndex, 1);
    EXPECT_EQ(players[1].m_PlayerIndex, 2);
    EXPECT_EQ(players[0].m_InitIndex, 0);
    EXPECT_EQ(players[1].m_InitIndex, 1);
    EXPECT_EQ(players[0].m_GUID, "42");
    // Batches 0 and 1 went to player 1, 2 and 3 to player 2.
    const int32_t owners[] = {1, 1, 2, 2, -1};
    for (uint32_t batch = 0; batch < 5; ++batch)
        EXPECT_EQ(server.GetViewOwner({0, batch * 50 + 7, 0}), owners[batch]) << batch;

    Handle(server, {19}, kClientA);
    EXPECT_TRUE(Notified("OnPlayerDisconnected", 1));
    Handle(server, {131, 0, 0, 0, 1}, kClientC);
    players = server.GetPlayers();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[1].m_PlayerIndex, 3);
    EXPECT_EQ(players[1].m_InitIndex, 0);
}

TEST_F(NetworkMessageLoopTest, RelayedMessagesFromTheProxy)
{
    NetworkManager& server = MakeManager();
    server.SetProxyHost("127.0.0.1", kServer.port);
    server.SetUseProxy(true);
    ASSERT_TRUE(server.StartServer(0, 8));
    LogCapture log;
    // Only the proxy the server connected to may relay: another peer would
    // speak in the client's name.
    log.Expect("Refused a relayed message from 10.0.0.3:5000: it is not this server's proxy");
    Handle(server, WithAddress(135, kClientA, {131, 0, 0, 0, 1}), kClientC);
    EXPECT_EQ(server.GetPlayerCount(), 0u);
    log.Expect("Failed to send initialization message to new client");
    Handle(server, WithAddress(135, kClientA, {131, 0, 0, 0, 1}), kServer);
    ASSERT_EQ(server.GetPlayerCount(), 1u);
    EXPECT_TRUE(server.GetPlayers()[0].m_Relayed);
    EXPECT_EQ(server.GetPlayers()[0].m_Address, kClientA);
    EXPECT_EQ(server.GetProxyAddress(), kServer);
    EXPECT_EQ(server.GetIPAddress(-2), "127.0.0.1");

    log.Expect("Unhandled relayed message 20 from 10.0.0.1:5000");
    Handle(server, WithAddress(135, kClientA, {20}), kServer);
    EXPECT_EQ(server.GetPlayerCount(), 1u);
    // Too short for the inner ID, or for the ID after a timestamp.
    log.Expect("Unhandled relayed message", 4);
    Handle(server, WithAddress(135, kClientA, {}), kServer);
    Handle(server, {135, 1, 2}, kServer);
    Handle(server, WithAddress(135, kClientA, {27, 0, 0, 0}), kServer);
    Handle(server, WithAddress(135, kClientA, {19}), kServer);
    EXPECT_EQ(server.GetPlayerCount(), 0u);
    EXPECT_TRUE(Notified("OnPlayerDisconnected", 1));
}

TEST_F(NetworkMessageLoopTest, PlayerInitReadsOnlyTheBatchesThePacketHolds)
{
    NetworkManager& client = MakeClient();
    EXPECT_TRUE(client.IsClient());
    EXPECT_EQ(client.GetPlayerID(), 3);
    EXPECT_EQ(client.GetViewIDAllocator().GetOwnBatches(), (std::vector<uint32_t>{6, 7}));
    EXPECT_EQ(client.GetSendGroupMask(), 0xFFFFFFFFu);
    EXPECT_EQ(client.GetViewOwner({0, 310, 0}), 3);
    EXPECT_EQ(client.GetViewOwner({0, 10, 0}), 0);

    NetworkManager& other = MakeManager();
    {
        LogCapture log;
        log.Expect("Failed to send client init to server.");
        Handle(other, {14}, kServer);
    }
    // It claims four billion batches.
    Handle(other, PlayerInitMessage(4, {9}, 0xFFFFFFFF), kServer);
    EXPECT_EQ(other.GetViewIDAllocator().GetOwnBatches(), (std::vector<uint32_t>{9}));
}

TEST_F(NetworkMessageLoopTest, PlayerInitFromAnyoneButTheServerConnectedToIsRefused)
{
    NetworkManager& server = MakeManager();
    ASSERT_TRUE(server.StartServer(0, 4));
    NetworkManager& client = MakeClient();
    NetworkManager& idle = MakeManager();
    struct Case
    {
        const char* name;
        NetworkManager* manager;
        netkit::SystemAddress sender;
    };
    const Case cases[] = {
        {"a server, from a client", &server, kClientA},
        {"a client, from another peer", &client, kOther},
        {"a peer that connects nowhere", &idle, kServer},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t peerType = c.manager->GetPeerType();
        const int32_t playerID = c.manager->GetPlayerID();
        const size_t players = c.manager->GetPlayerCount();
        const std::vector<uint32_t> batches = c.manager->GetViewIDAllocator().GetOwnBatches();
        s_Notifications.clear();
        LogCapture log;
        const std::string refusal = "Player initialisation from " + std::string(c.sender.ToString().c_str()) +
                                    " refused: it is not the server this peer connects to";
        log.Expect(refusal.c_str());
        Handle(*c.manager, PlayerInitMessage(9, {12}), c.sender);
        EXPECT_EQ(c.manager->GetPeerType(), peerType);
        EXPECT_EQ(c.manager->GetPlayerID(), playerID);
        EXPECT_EQ(c.manager->GetPlayerCount(), players);
        EXPECT_EQ(c.manager->GetViewIDAllocator().GetOwnBatches(), batches);
        EXPECT_TRUE(s_Notifications.empty());
    }
}

TEST_F(NetworkMessageLoopTest, AClientRefusesStateFromAnyoneButTheServer)
{
    NetworkManager& client = MakeClient();
    netkit::BitStream update;
    update.Write(uint8_t(127));
    WriteViewID({0, 310, 0}, update);
    LogCapture log;
    log.Expect("State update was received from someone else than the server. Packet was ignored. Sender was "
               "127.0.0.1:7001");
    Handle(client, update.GetData(), kOther);
    log.Expect("View ID AllocatedID: 310 not found during lookup");
    log.Expect("Received state update for view id' AllocatedID: 310' but the NetworkView doesn't exist");
    Handle(client, update.GetData(), kServer);
}

TEST_F(NetworkMessageLoopTest, ConnectionEndsAndIncomingConnections)
{
    NetworkManager& client = MakeClient();
    LogCapture log;
    log.Expect("The server has disconnected from the client. Most likely the server has shut down.");
    Handle(client, {20}, kServer);
    EXPECT_TRUE(Notified("OnDisconnectedFromServer", 20));
    EXPECT_FALSE(client.IsClient());
    EXPECT_EQ(client.GetPlayerCount(), 0u);
    log.Expect("New incoming connection but not a server.");
    Handle(client, {17}, kOther);
    log.Expect("A client which was not in the connected player list disconnected. ???");
    NetworkManager& server = MakeManager();
    ASSERT_TRUE(server.StartServer(0, 4));
    Handle(server, {19}, kOther);
    log.Expect("Received pong from 127.0.0.1:7001");
    Handle(server, {28, 0, 0, 0, 0, 0, 0, 0, 0}, kOther);
    log.Expect("Unhandled message 200 from 127.0.0.1:7001");
    Handle(server, {200}, kOther);
}

// The texts the packet loop may log for packets from a stranger: the
// loop's own, and those of the parts it hands packets to (the call
// dispatcher, the view lookup, the NAT results).
const char* const kLoopTexts[] = {
    "A client which was not in the connected player list disconnected. ???",
    "A packet has been tampered with in transit.",
    "Connection to target ",
    "Failed to connect to ",
    "Failed to connect. This is caused by an incorrect parameters",
    "Failed to send client init to server.",
    "Failed to send initialization message to new client",
    "Initiating NAT punchthrough attempt to target ",
    "Malformed remote procedure call",
    "NAT target ",
    "New incoming connection but not a server.",
    "Player initialisation from ",
    "Received a truncated ",
    "Received pong from ",
    "Received state update for view id' ",
    "Refused a relay-service answer from ",
    "Refused a relayed message from ",
    "Receiving NAT punchthrough attempt from target ",
    "The connection request to ",
    ("The remote system is using a password and has refused our connection because we did not set the "
     "correct password."),
    "The server has disconnected from the client. Most likely the server has shut down.",
    "The system we attempted to connect to is not accepting new connections.",
    "Unhandled message ",
    "Unhandled relayed message ",
    "View ID ",
    "We are banned from the system we attempted to connect to.",
    "We preset an RSA public key which does not match what the system we connected to is using.",
};

// The IDs the loop handles: none of them may be reported as unhandled.
bool IsHandledID(int id)
{
    static const std::set<int> handled = {1,  11, 14, 15, 16, 17,  18,  19,  20,  21,  22,  23, 26,
                                          28, 69, 71, 73, 74, 127, 128, 129, 130, 131, 135, 136};
    return handled.count(id) != 0;
}

TEST_F(NetworkMessageLoopTest, TruncatedAndRandomPacketsOfEveryIDAreSurvived)
{
    NetworkManager& server = MakeManager();
    ASSERT_TRUE(server.StartServer(0, 4));
    NetworkManager& client = MakeClient();
    NetworkManager& idle = MakeManager();
    struct Kept
    {
        NetworkManager* manager;
        int32_t peerType;
        size_t players;
    };
    const Kept kept[] = {{&server, server.GetPeerType(), server.GetPlayerCount()},
                         {&client, client.GetPeerType(), client.GetPlayerCount()},
                         {&idle, idle.GetPeerType(), idle.GetPlayerCount()}};
    // A connection's start and end and the player initialisation change
    // the peer type and the players by design: these IDs are stormed at
    // managers of their own below, from the peers whose packets they obey.
    const std::set<int> stateChanging = {14, 17, 19, 20, 129, 131, 135};
    std::mt19937 random(11);
    // Packets of the ID of lengths 1 to 24 (up to the bound), the rest of
    // each random.
    const auto packets = [&random](int id, size_t bound)
    {
        std::vector<std::vector<uint8_t>> made;
        for (size_t length = 1; length <= std::min<size_t>(bound, 24); length += 1 + length / 4)
        {
            std::vector<uint8_t> bytes(length);
            for (uint8_t& byte : bytes)
                byte = static_cast<uint8_t>(random());
            bytes[0] = static_cast<uint8_t>(id);
            made.push_back(std::move(bytes));
        }
        return made;
    };
    const auto expectKnownTexts = [](const LogCapture& log)
    {
        for (const CapturedLogMessage& captured : log.Messages())
        {
            const std::string& text = captured.message;
            const bool known = std::any_of(std::begin(kLoopTexts), std::end(kLoopTexts),
                                           [&](const char* prefix) { return text.rfind(prefix, 0) == 0; });
            EXPECT_TRUE(known) << text;
            if (text.rfind("Unhandled message ", 0) == 0)
            {
                EXPECT_FALSE(IsHandledID(std::atoi(text.c_str() + std::strlen("Unhandled message "))))
                    << text;
            }
        }
    };
    {
        LogCapture log;
        for (int id = 0; id < 256; ++id)
        {
            if (stateChanging.count(id) != 0)
                continue;
            for (const std::vector<uint8_t>& bytes : packets(id, 24))
                for (NetworkManager* manager : {&server, &client, &idle})
                    Handle(*manager, bytes, kOther);
        }
        expectKnownTexts(log);
        log.Expect("", log.Count(""));
    }
    for (const Kept& k : kept)
    {
        EXPECT_EQ(k.manager->GetPeerType(), k.peerType);
        EXPECT_EQ(k.manager->GetPlayerCount(), k.players);
    }

    // The seven, each at fresh managers, from the sender its handling
    // listens to; those that read fields past the ID get only packets too
    // short to hold them (a player initialisation holds five 32-bit fields,
    // a relayed message a system address and the inner ID).
    enum class Role
    {
        idle,
        server,
        proxiedServer,
        client
    };
    struct Case
    {
        int id;
        Role role;
        netkit::SystemAddress from;
        size_t bound;
        const char* text; // logged once per packet
        int32_t peerType;
        int players; // after the storm; -1: one per packet
    };
    const Case cases[] = {
        {14, Role::idle, kOther, 24, "Failed to send client init to server.", kNetworkDisconnected, 0},
        {17, Role::idle, kOther, 24, "New incoming connection but not a server.", kNetworkDisconnected, 0},
        {19, Role::server, kOther, 24,
         "A client which was not in the connected player list disconnected. ???", kNetworkServer, 0},
        {20, Role::server, kOther, 24,
         "A client which was not in the connected player list disconnected. ???", kNetworkServer, 0},
        {19, Role::client, kServer, 24,
         "The server has disconnected from the client. Most likely the server has shut down.",
         kNetworkDisconnected, 0},
        {20, Role::client, kServer, 24,
         "The server has disconnected from the client. Most likely the server has shut down.",
         kNetworkDisconnected, 0},
        {129, Role::client, kServer, 20, "Received a truncated player initialisation from 127.0.0.1:7000",
         kNetworkClient, 1},
        {129, Role::idle, kOther, 24,
         "Player initialisation from 127.0.0.1:7001 refused: it is not the server this peer connects to",
         kNetworkDisconnected, 0},
        {131, Role::server, kOther, 24, "Failed to send initialization message to new client", kNetworkServer,
         -1},
        {135, Role::server, kOther, 24,
         "Refused a relayed message from 127.0.0.1:7001: it is not this server's proxy", kNetworkServer, 0},
        {135, Role::proxiedServer, kServer, 7, "Unhandled relayed message -1 from 127.0.0.1:7000",
         kNetworkServer, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.id) + " to role " + std::to_string(static_cast<int>(c.role)));
        NetworkManager* manager = nullptr;
        if (c.role == Role::client)
            manager = &MakeClient();
        else
        {
            manager = &MakeManager();
            if (c.role == Role::proxiedServer)
            {
                manager->SetProxyHost("127.0.0.1", kServer.port);
                manager->SetUseProxy(true);
            }
            if (c.role != Role::idle)
            {
                ASSERT_TRUE(manager->StartServer(0, 4));
            }
        }
        const std::vector<std::vector<uint8_t>> stormed = packets(c.id, c.bound);
        LogCapture log;
        for (const std::vector<uint8_t>& bytes : stormed)
            Handle(*manager, bytes, c.from);
        expectKnownTexts(log);
        EXPECT_EQ(log.Count(c.text), static_cast<int>(stormed.size())) << c.text;
        log.Expect("", log.Count(""));
        EXPECT_EQ(manager->GetPeerType(), c.peerType);
        EXPECT_EQ(manager->GetPlayerCount(), c.players < 0 ? stormed.size() : static_cast<size_t>(c.players));
    }
    // Still handled: a connection failure reaches the scripts of each.
    for (const Kept& k : kept)
    {
        s_Notifications.clear();
        LogCapture log;
        log.Expect("The connection request to 127.0.0.1:7000 failed.");
        Handle(*k.manager, {15}, kServer);
        EXPECT_EQ(s_Notifications, (std::vector<RecordedNotification>{{"OnFailedToConnect", 15, true}}));
    }
}
} // namespace

namespace
{
TEST_F(NetworkMessageLoopTest, TheProxyAnswerWithoutAPortAndTheFacilitatorsLoss)
{
    NetworkManager& server = MakeManager();
    server.SetProxyHost("127.0.0.1", kServer.port);
    server.SetUseProxy(true);
    ASSERT_TRUE(server.StartServer(0, 4));
    Handle(server, {136, 0, 0, 0, 1, 0, 0}, kServer);
    EXPECT_TRUE(Notified("OnServerInitialized", -1));
    EXPECT_EQ(server.GetRelayPort(), 0);
    Handle(server, {136, 0, 0, 0, 1, 0x12, 0x34}, kServer);
    EXPECT_TRUE(Notified("OnServerInitialized", -2));
    EXPECT_EQ(server.GetRelayPort(), 0x1234);

    FakeFacilitator facilitator;
    ASSERT_TRUE(facilitator.Start());
    NetworkManager& natServer = MakeManager();
    natServer.SetFacilitatorHost("127.0.0.1", facilitator.GetPort());
    ASSERT_TRUE(natServer.StartServer(0, 4, 0, true));
    LogCapture log;
    log.Expect("Connection lost to NAT facilitator, reconnecting.\n");
    // The loss as the packet loop sees it; the kit's own connection may still be up.
    natServer.GetPeer()->CloseConnection(facilitator.GetAddress(), false);
    Handle(natServer, {20}, facilitator.GetAddress());
    EXPECT_EQ(natServer.GetPlayerCount(), 0u);
    EXPECT_TRUE(natServer.IsServer());
}

// The relay port comes only from the proxy the server connected to: a
// server without a proxy, or another peer, would set where its clients are
// told to reach it.
TEST_F(NetworkMessageLoopTest, TheRelayServiceAnswerIsTakenOnlyFromTheServersProxy)
{
    struct Case
    {
        bool useProxy;
        netkit::SystemAddress sender;
        const char* refusal;
    };
    const Case cases[] = {
        {true, kClientC, "Refused a relay-service answer from 10.0.0.3:5000: it is not this server's proxy"},
        {true, kOther, "Refused a relay-service answer from 127.0.0.1:7001: it is not this server's proxy"},
        {false, kServer, "Refused a relay-service answer from 127.0.0.1:7000: it is not this server's proxy"},
    };
    for (const Case& c : cases)
    {
        NetworkManager& server = MakeManager();
        server.SetProxyHost("127.0.0.1", kServer.port);
        server.SetUseProxy(c.useProxy);
        ASSERT_TRUE(server.StartServer(0, 4));
        s_Notifications.clear();
        {
            LogCapture log;
            log.Expect(c.refusal);
            Handle(server, {136, 0, 0, 0, 1, 0x12, 0x34}, c.sender);
        }
        EXPECT_EQ(server.GetRelayPort(), 0) << c.refusal;
        EXPECT_TRUE(s_Notifications.empty()) << c.refusal;
        if (c.useProxy)
        {
            Handle(server, {136, 0, 0, 0, 1, 0x12, 0x34}, kServer);
            EXPECT_EQ(server.GetRelayPort(), 0x1234);
            EXPECT_EQ(server.GetPort(-2), 0x1234);
        }
    }
}
} // namespace
