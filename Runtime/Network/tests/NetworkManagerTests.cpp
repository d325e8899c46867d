#include "Runtime/Network/tests/NetworkTestSupport.h"
#include "Runtime/Network/ViewIDBatchAllocator.h"

#include "Platform/NetKit/MessageIdentifiers.h"
#include "Testing/LogCapture.h"

namespace
{
const netkit::SystemAddress kSomeone("127.0.0.1", 9);

// A server and a client connected directly on loopback.
struct ConnectedPair
{
    NetworkManager* server;
    NetworkManager* client;
};

class NetworkManagerConnectionTest : public NetworkManagerTest
{
protected:
    ConnectedPair Connect(const std::string& password = std::string(), const char* serverPassword = nullptr)
    {
        NetworkManager& server = MakeManager();
        NetworkManager& client = MakeManager();
        EXPECT_TRUE(server.StartServer(0, 4));
        if (serverPassword != nullptr)
            server.GetPeer()->SetIncomingPassword(serverPassword,
                                                  static_cast<int>(std::string(serverPassword).size()));
        netkit::SocketDescriptor any;
        EXPECT_TRUE(client.GetPeer()->Startup(2, 1, &any, 1));
        EXPECT_EQ(client.ConnectToAddress("127.0.0.1", server.GetLocalPort(), password), 0);
        return {&server, &client};
    }
};

TEST_F(NetworkManagerConnectionTest, ADirectClientIsAdmittedAndTheExternalAddressOutlivesDisconnect)
{
    NetworkManager& fresh = MakeManager();
    EXPECT_EQ(fresh.GetExternalIP(), "UNASSIGNED_SYSTEM_ADDRESS");
    EXPECT_EQ(fresh.GetExternalPort(), 65535);
    EXPECT_EQ(fresh.GetLocalPort(), 0);

    ConnectedPair pair = Connect();
    ASSERT_TRUE(PumpUntil({pair.server, pair.client}, [&] { return pair.client->IsClient(); }));
    EXPECT_EQ(pair.client->GetPlayerID(), 1);
    EXPECT_TRUE(Notified("OnServerInitialized", 0));
    EXPECT_TRUE(Notified("OnPlayerConnected", 1));
    EXPECT_EQ(CountNotifications("OnConnectedToServer"), 1);
    EXPECT_EQ(pair.client->GetExternalIP(), "127.0.0.1");
    EXPECT_EQ(pair.client->GetExternalPort(), pair.client->GetLocalPort());
    EXPECT_EQ(pair.server->GetIPAddress(1), "127.0.0.1");
    EXPECT_EQ(pair.server->GetPort(1), pair.client->GetLocalPort());
    EXPECT_EQ(pair.server->GetGUID(1), pair.client->GetLocalGUID());
    // The server's record on the client, and the batches: 0 and 1 are the client's.
    EXPECT_EQ(pair.client->GetIPAddress(0), "127.0.0.1");
    EXPECT_EQ(pair.client->GetViewOwner({0, 60, 0}), 1);
    EXPECT_TRUE(pair.client->IsViewMine({0, 99, 0}));
    EXPECT_EQ(pair.client->GetViewOwner({0, 100, 0}), 0);
    EXPECT_EQ(pair.server->GetViewOwner({0, 60, 0}), 1);
    EXPECT_EQ(pair.server->GetViewOwner({0, 100, 0}), -1);
    EXPECT_EQ(pair.client->GetViewOwner({0, 60, 1}), 0);

    pair.client->Disconnect(200, true);
    EXPECT_TRUE(Notified("OnDisconnectedFromServer", netkit::kMessageDisconnectionNotification));
    EXPECT_EQ(pair.client->GetPlayerID(), -1);
    EXPECT_EQ(pair.client->GetExternalIP(), "127.0.0.1");
    ASSERT_TRUE(PumpUntil({pair.server}, [&] { return pair.server->GetPlayerCount() == 0; }));
    EXPECT_TRUE(Notified("OnPlayerDisconnected", 1));
}

TEST_F(NetworkManagerConnectionTest, AWrongPasswordFailsWith23AndABatchSizeOfZeroStillTellsOneBatch)
{
    {
        LogCapture log;
        log.Expect(
            "The remote system is using a password and has refused our connection because we did not set the "
            "correct password.");
        ConnectedPair refused = Connect("guess", "right");
        ASSERT_TRUE(
            PumpUntil({refused.server, refused.client}, [&] { return Notified("OnFailedToConnect", 23); }));
    }
    NetworkManager& server = MakeManager();
    ASSERT_TRUE(server.StartServer(0, 4));
    server.GetViewIDAllocator().ResetBatches(0, 100, 0, 0);
    NetworkManager& client = MakeManager();
    netkit::SocketDescriptor any;
    ASSERT_TRUE(client.GetPeer()->Startup(2, 1, &any, 1));
    ASSERT_EQ(client.ConnectToAddress("127.0.0.1", server.GetLocalPort(), ""), 0);
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return client.IsClient(); }));
    EXPECT_EQ(client.GetViewIDAllocator().GetOwnBatches().size(), 1u);
}

TEST_F(NetworkManagerTest, QueriesAboutAbsentPlayersAnswerTheNeutralValues)
{
    NetworkManager& manager = MakeManager();
    EXPECT_EQ(manager.GetIPAddress(7), "");
    EXPECT_EQ(manager.GetPort(7), 0);
    EXPECT_EQ(manager.GetGUID(7), "0");
    EXPECT_EQ(manager.GetPlayerID(), -1);
    EXPECT_EQ(manager.GetPlayerIndexForAddress(kSomeone), -1);
    EXPECT_TRUE(manager.GetAddressForPlayer(7).IsUnassigned());
    EXPECT_FALSE(manager.MayReceiveFrom(kSomeone, 0));
    EXPECT_FALSE(manager.IsPasswordProtected());
    EXPECT_NE(manager.GetLocalGUID(), "0");
    EXPECT_FALSE(manager.GetLocalIP().empty());
}

TEST_F(NetworkManagerTest, DisconnectWhileDisconnectedTellsNoOne)
{
    NetworkManager& manager = MakeManager();
    manager.Disconnect(0, true);
    EXPECT_TRUE(s_Notifications.empty());
    ASSERT_TRUE(manager.StartServer(0, 2));
    s_Notifications.clear();
    manager.Disconnect(0, true);
    ASSERT_EQ(s_Notifications.size(), 1u);
    EXPECT_EQ(s_Notifications[0], (RecordedNotification{"OnDisconnectedFromServer", 19, true}));
}

TEST_F(NetworkManagerTest, StatePassesFollowTheSendRateOnlyWhilePlayersAreConnected)
{
    NetworkManager& manager = MakeManager();
    ASSERT_TRUE(manager.StartServer(0, 4));
    manager.NetworkUpdate();
    EXPECT_EQ(manager.GetLastSendTime(), -1.0f);

    LogCapture log;
    log.Expect("Failed to send initialization message to new client");
    netkit::Packet init = MakePacket({131, 0, 0, 0, 1}, kSomeone);
    manager.HandlePacket(init);
    ASSERT_EQ(manager.GetPlayerCount(), 1u);
    manager.NetworkUpdate();
    EXPECT_EQ(manager.GetLastSendTime(), 0.0f);
    Advance(0.05);
    manager.NetworkUpdate();
    EXPECT_EQ(manager.GetLastSendTime(), 0.0f);
    Advance(0.02);
    manager.NetworkUpdate();
    EXPECT_FLOAT_EQ(manager.GetLastSendTime(), 0.07f);
}

TEST_F(NetworkManagerTest, ATimestampedPacketIsDispatchedByTheIDAfterTheTime)
{
    NetworkManager& manager = MakeManager();
    LogCapture log;
    log.Expect("Unhandled message 27 from 127.0.0.1:9");
    netkit::Packet shortPacket = MakePacket({27, 0, 0, 0, 0, 0, 0, 0, 1}, kSomeone);
    manager.HandlePacket(shortPacket);
    log.Expect("A packet has been tampered with in transit.");
    netkit::Packet longPacket = MakePacket({27, 0, 0, 0, 0, 0, 0, 0, 1, 26}, kSomeone);
    manager.HandlePacket(longPacket);
}

TEST_F(NetworkManagerTest, LoggingFollowsTheDebugLevelExceptForUnconditionalMessages)
{
    NetworkManager& manager = MakeManager();
    const NetworkViewID missing{0, 12, 0};
    for (int level : {-1, 0, 1, 2})
    {
        manager.SetDebugLevel(level);
        LogCapture log;
        log.Expect("View ID AllocatedID: 12 not found during lookup. Strange behaviour may occur");
        EXPECT_EQ(manager.ViewIDLookup(missing), nullptr);
        EXPECT_FALSE(manager.MaySendTo(kSomeone, 0));
        EXPECT_EQ(
            log.Count("NetworkPlayer instance not found for address 127.0.0.1:9, probably not connected"),
            level >= 1 ? 1 : 0)
            << level;
        manager.NetworkTrace(0, "trace %d", level);
        EXPECT_EQ(log.Count("trace"), level >= 2 ? 1 : 0) << level;
    }
}

TEST_F(NetworkManagerTest, ResetRestoresTheSettingsAndSlot13HoldsTheManager)
{
    NetworkManager& manager = MakeManager();
    manager.SetDebugLevel(2);
    manager.SetSendrate(30.0f);
    manager.Reset();
    EXPECT_EQ(manager.GetDebugLevel(), 0);
    EXPECT_EQ(manager.GetSendrate(), 15.0f);
    SetNetworkManager(&manager);
    EXPECT_EQ(GetNetworkManagerPtr(), &manager);
    SetNetworkManager(nullptr);
    EXPECT_EQ(GetNetworkManagerPtr(), nullptr);
}
} // namespace

#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"

namespace
{
TEST_F(NetworkManagerTest, TheSettingsAndPrefabMapRoundTripThroughTheTransfer)
{
    NetworkManager& source = MakeManager();
    source.SetDebugLevel(1);
    source.SetSendrate(20.0f);
    GUID first;
    first.data[0] = 2;
    GUID second;
    second.data[0] = 1;
    second.data[3] = 9;
    source.GetAssetToPrefab()[first] = PPtr<GameObject>();
    source.GetAssetToPrefab()[second] = PPtr<GameObject>();
    const std::vector<uint8_t> bytes = WriteObjectTransfer(source);

    NetworkManager& read = MakeManager();
    read.GetAssetToPrefab()[GUID()] = PPtr<GameObject>();
    EXPECT_EQ(ReadObjectTransfer(read, bytes), bytes.size());
    read.AwakeAfterLoad(0);
    EXPECT_EQ(read.GetDebugLevel(), 1);
    EXPECT_EQ(read.GetSendrate(), 20.0f);
    ASSERT_EQ(read.GetAssetToPrefab().size(), 2u);
    // Ordered by the words, first word first.
    EXPECT_TRUE(read.GetAssetToPrefab().begin()->first == second);
    EXPECT_EQ(read.GetPrefabToAsset().size(), 1u); // both prefabs are the null reference

    TypeTree tree;
    GenerateTypeTree(source, tree, 0);
    std::vector<std::string> names;
    for (TypeTreeCursor child = tree.Root().FirstChild(); child.IsValid(); child = child.NextSibling())
        names.push_back(child.Name());
    EXPECT_EQ(names, (std::vector<std::string>{"m_DebugLevel", "m_Sendrate", "m_AssetToPrefab"}));
}
} // namespace

namespace
{
TEST(ViewIDBatchAllocator, OwnersOnTheServerAndOnAClient)
{
    ViewIDBatchAllocator server;
    server.AllocateBatch(1);
    server.AllocateBatch(1);
    server.AllocateBatch(2);
    EXPECT_EQ(server.FindOwner({0, 120, 0}), 2);
    EXPECT_EQ(server.FindOwner({0, 160, 0}), -1);
    EXPECT_EQ(server.FindOwner({0, 160, 1}), 0);

    ViewIDBatchAllocator client;
    client.ResetBatches(50, 100, 4, 7);
    client.FeedAvailableBatch(2);
    client.FeedAvailableBatch(3);
    EXPECT_EQ(client.FindOwner({0, 110, 0}), 7);
    EXPECT_EQ(client.FindOwner({0, 10, 0}), 4);

    // A batch size of 0 puts no ID in a batch, and divides nothing by it.
    ViewIDBatchAllocator empty;
    empty.ResetBatches(0, 100, 4, 7);
    EXPECT_EQ(empty.FindOwner({0, 10, 0}), -1);
    empty.FeedAvailableBatch(0);
    EXPECT_EQ(empty.FindOwner({0, 10, 0}), 4);
}
} // namespace
