#include "Runtime/Network/tests/NetworkTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Platform/NetKit/LightweightDatabase.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Testing/Network/FakeMasterServer.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"
#include "Testing/PollUntil.h"

namespace
{
constexpr const char* kGameType = "orvex-test";
constexpr const char* kMalformedRow = "Received malformed data in the host list from the master server\n";

// Sixteen-byte address slots, as a server registers them.
std::string AddressCell(std::initializer_list<const char*> addresses)
{
    std::string bytes;
    for (const char* address : addresses)
    {
        std::string slot(16, '\0');
        std::memcpy(slot.data(), address, std::strlen(address));
        bytes += slot;
    }
    return bytes;
}

// A host-list row as the master server sends it: its four cells, the eight
// host cells, the server identifier.
netkit::DatabaseRow HostRow(const std::string& name, const std::string& ip, double port)
{
    netkit::DatabaseRow row;
    row.cells.resize(MasterServerInterface::kHostListColumnCount);
    row.cells[0].Set(1.0);
    row.cells[4].Set(1.0);
    row.cells[5].Set(name);
    row.cells[6].Set(3.0);
    row.cells[7].Set(9.0);
    row.cells[8].Set(0.0);
    row.cells[9].SetBinary(ip.data(), ip.size());
    row.cells[10].Set(port);
    row.cells[11].Set(std::string("comment"));
    row.cells[12].Set(std::string("1234"));
    return row;
}

netkit::DatabaseTable HostTable(std::vector<netkit::DatabaseRow> rows)
{
    netkit::DatabaseTable table;
    const netkit::DatabaseColumnType types[] = {
        netkit::kNumericColumn, netkit::kTextColumn,   netkit::kNumericColumn, netkit::kNumericColumn,
        netkit::kNumericColumn, netkit::kTextColumn,   netkit::kNumericColumn, netkit::kNumericColumn,
        netkit::kNumericColumn, netkit::kBinaryColumn, netkit::kNumericColumn, netkit::kTextColumn,
        netkit::kTextColumn};
    for (netkit::DatabaseColumnType type : types)
        table.columns.push_back({type, "c" + std::to_string(table.columns.size())});
    table.rows = std::move(rows);
    return table;
}

std::vector<uint8_t> HostListReply(const netkit::DatabaseTable& table)
{
    netkit::BitStream stream;
    stream.Write(static_cast<uint8_t>(netkit::kMessageDatabaseQueryReply));
    netkit::SerializeDatabaseTable(table, stream);
    return stream.GetData();
}

class MasterServerTest : public NetworkManagerTest
{
protected:
    void SetUp() override
    {
        NetworkManagerTest::SetUp();
        m_Master = static_cast<MasterServerInterface*>(AllocateInstanceID(
            ProduceObjectOfClass<MasterServerInterface>(kMemBaseObject, kCreationModeRegister)));
        SetMasterServerInterface(m_Master);
    }
    void TearDown() override
    {
        DestroyObjectImmediate(m_Master, 0);
        SetMasterServerInterface(nullptr);
        if (m_AddedInterface)
        {
            EXPECT_EQ(std::system("ip link del orvexms0"), 0);
        }
        NetworkManagerTest::TearDown();
    }

    void HandleMaster(std::vector<uint8_t> bytes)
    {
        netkit::Packet packet = MakePacket(std::move(bytes), m_Master->GetMasterServerAddress());
        m_Master->HandleMasterServerPacket(packet);
    }

    // An interface address, so that registrations carry one (isolated runs only).
    bool AddInterfaceAddress()
    {
        if (!InOwnNetworkNamespace())
            return false;
        m_AddedInterface = std::system("ip link add orvexms0 type veth peer name orvexms1 && "
                                       "ip link set orvexms0 up && ip link set orvexms1 up && "
                                       "ip addr add 10.78.0.5/24 dev orvexms0") == 0;
        return m_AddedInterface;
    }

    // Players as the server's packet loop admits them (their init goes nowhere).
    void AddPlayers(NetworkManager& server, int count)
    {
        LogCapture log;
        log.Expect("Failed to send initialization message to new client", count);
        for (int i = 0; i < count; ++i)
            Handle(server, {131, 0, 0, 0, 1},
                   netkit::SystemAddress("127.0.0.1", static_cast<uint16_t>(7100 + i)));
    }

    // Frames of the server's manager and of this interface until the condition holds.
    template <class Condition> bool PumpMaster(NetworkManager& server, Condition condition)
    {
        return PumpUntil({&server},
                         [&]
                         {
                             m_Master->MasterServerUpdate();
                             return condition();
                         });
    }

    // A server registered at the fake master server, its identifier received.
    NetworkManager& RegisteredServer(FakeMasterServer& fake, const char* gameName)
    {
        NetworkManager& server = StartedServer();
        SetNetworkManager(&server);
        server.SetDebugLevel(1);
        m_Master->SetMasterServerHost("127.0.0.1", fake.GetPort());
        m_Master->RegisterHost(kGameType, gameName, "hello");
        EXPECT_TRUE(PumpMaster(server, [&] { return m_Master->GetRowID() != -1; }));
        return server;
    }

    MasterServerInterface* m_Master = nullptr;
    bool m_AddedInterface = false;
};

TEST(LightweightDatabase, TablesRoundTripAndEveryTruncationFails)
{
    netkit::DatabaseTable table = HostTable({HostRow("first", AddressCell({"10.0.0.1"}), 7000),
                                             HostRow("second", AddressCell({"10.0.0.2", "10.0.0.3"}), 7001)});
    table.rows[1].rowID = 77;
    table.rows[1].cells[11] = netkit::DatabaseCell();
    netkit::BitStream stream;
    netkit::SerializeDatabaseTable(table, stream);
    netkit::DatabaseTable decoded;
    ASSERT_TRUE(netkit::DeserializeDatabaseTable(stream, decoded));
    ASSERT_EQ(decoded.columns.size(), 13u);
    ASSERT_EQ(decoded.rows.size(), 2u);
    EXPECT_EQ(decoded.columns[9].type, netkit::kBinaryColumn);
    EXPECT_EQ(decoded.rows[1].rowID, 77u);
    EXPECT_EQ(decoded.rows[1].cells[5].bytes, "second");
    EXPECT_EQ(decoded.rows[1].cells[9].bytes, AddressCell({"10.0.0.2", "10.0.0.3"}));
    EXPECT_EQ(decoded.rows[0].cells[10].number, 7000.0);
    EXPECT_TRUE(decoded.rows[1].cells[11].isEmpty);

    const std::vector<uint8_t>& bytes = stream.GetData();
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        netkit::BitStream truncated(bytes.data(), length);
        netkit::DatabaseTable partial;
        EXPECT_FALSE(netkit::DeserializeDatabaseTable(truncated, partial)) << length;
        EXPECT_TRUE(partial.columns.empty() && partial.rows.empty()) << length;
    }
}

TEST(LightweightDatabase, CountsBeyondTheStreamAreRefusedBeforeAllocating)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"65535 columns in 3 bytes", {0xFF, 0xFF, 0}},
        {"no columns, 2^32 - 1 rows", {0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"unknown column type", {0, 1, 3, 0, 0, 0, 0, 0, 0}},
        {"binary cell of 4 GiB", {0, 1, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0}},
        {"presence byte 2", {0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2}},
    };
    for (const Case& c : cases)
    {
        netkit::BitStream stream(c.bytes.data(), c.bytes.size());
        netkit::DatabaseTable table;
        EXPECT_FALSE(netkit::DeserializeDatabaseTable(stream, table)) << c.what;
        EXPECT_TRUE(table.rows.empty()) << c.what;
    }
}

TEST_F(MasterServerTest, TheClassIsRegisteredForItsSlot)
{
    const ClassInfo* info = FindClassInfo(MasterServerInterface::kClassID);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->name, "MasterServerInterface");
    EXPECT_TRUE(IsDerivedFrom(MasterServerInterface::kClassID, GlobalGameManager::kClassID));
    EXPECT_NE(info->factory, nullptr);
    EXPECT_STREQ(GetGameManagerSlotClassName(kMasterServerInterfaceSlot), "MasterServerInterface");
    EXPECT_EQ(GetMasterServerInterfacePtr(), m_Master);
    // At construction every host cell holds the number 0.
    EXPECT_EQ(m_Master->GetHostCell(kHostCellIPAddress).columnName, "IP address");
    EXPECT_TRUE(m_Master->GetHostCell(kHostCellComment).cell.HoldsNumber());
    EXPECT_EQ(m_Master->GetMasterServerAddress().port, kMasterServerPort);
    // Nothing of it is stored.
    EXPECT_TRUE(WriteObjectTransfer(*m_Master).empty());
}

TEST_F(MasterServerTest, RegistrationsWithoutTypeNameOrServerAreRefused)
{
    NetworkManager& manager = MakeManager();
    SetNetworkManager(&manager);
    struct Case
    {
        const char* type;
        const char* name;
        const char* error;
        int32_t event;
    };
    const Case cases[] = {
        {"", "game", "Empty game type given during host registration, aborting", 0},
        {kGameType, "", "Empty game name given during host registration, aborting", 1},
        {kGameType, "game", "It's not possible to register a host until it is running.", 2},
    };
    for (const Case& c : cases)
    {
        s_Notifications.clear();
        LogCapture log;
        log.Expect(c.error);
        m_Master->RegisterHost(c.type, c.name, "");
        EXPECT_EQ(s_Notifications,
                  (std::vector<RecordedNotification>{{"OnMasterServerEvent", c.event, true}}));
        EXPECT_FALSE(m_Master->IsRegistered());
        EXPECT_FALSE(m_Master->IsRegistrationPending());
    }
    LogCapture log;
    log.Expect("Empty game type given in QueryHostList(), aborting query.");
    m_Master->QueryHostList("");
    EXPECT_FALSE(m_Master->IsQueryPending());
}

TEST_F(MasterServerTest, AServerRegistersUpdatesIsListedAndUnregisters)
{
    if (!AddInterfaceAddress())
        GTEST_SKIP() << kNotIsolated;
    FakeMasterServer fake;
    ASSERT_TRUE(fake.Start());
    NetworkManager& server = StartedServer();
    SetNetworkManager(&server);
    server.SetDebugLevel(1);
    m_Master->SetMasterServerHost("127.0.0.1", fake.GetPort());

    // Not connected: the first call only connects; the acceptance (14) sends it.
    {
        LogCapture log;
        const std::string connecting =
            "Attempting to connect to master server at 127.0.0.1:" + std::to_string(fake.GetPort());
        log.Expect(connecting.c_str());
        m_Master->RegisterHost(kGameType, "Orvex game", "hello");
        EXPECT_TRUE(m_Master->IsRegistrationPending());
        EXPECT_FALSE(m_Master->IsRegistered());
        EXPECT_EQ(fake.GetUpdateCount(), 0);
        ASSERT_TRUE(PumpMaster(server, [&] { return m_Master->GetRowID() != -1; }));
        EXPECT_EQ(log.Count("Connected to master server at 127.0.0.1:"), 1);
        EXPECT_EQ(log.Count("Received identifier 1 from master server"), 1);
    }
    EXPECT_TRUE(Notified("OnMasterServerEvent", kRegistrationSucceeded));
    EXPECT_TRUE(m_Master->IsRegistered());
    EXPECT_EQ(fake.GetUpdateCount(), 1);
    EXPECT_EQ(fake.GetLastPrefix(), (std::vector<uint8_t>{2, 0, 0}));
    std::vector<netkit::DatabaseRow> rows = fake.GetRows(kGameType);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells[5].bytes, "Orvex game");
    EXPECT_EQ(rows[0].cells[6].number, 1.0); // the server itself
    EXPECT_EQ(rows[0].cells[7].number, 9.0); // 8 connections and the server
    EXPECT_EQ(rows[0].cells[9].bytes, AddressCell({"10.78.0.5"}));
    EXPECT_EQ(rows[0].cells[10].number, server.GetLocalPort());

    // Again within two seconds: nothing. Unchanged values: no periodic update.
    Advance(1.0);
    m_Master->RegisterHost(kGameType, "Other", "");
    EXPECT_EQ(m_Master->GetGameName(), "Orvex game");
    Advance(11.0);
    m_Master->MasterServerUpdate();
    EXPECT_EQ(fake.GetUpdateCount(), 1);

    // Three players with limit 8 announce 4 and 9, under the row's identifier.
    AddPlayers(server, 3);
    Advance(11.0);
    {
        LogCapture log;
        log.Expect("Sent host update to master server with identifier 1");
        m_Master->MasterServerUpdate();
    }
    ASSERT_TRUE(BecomesTrue([&] { return fake.GetUpdateCount() == 2; }));
    rows = fake.GetRows(kGameType);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells[6].number, 4.0);
    EXPECT_EQ(rows[0].cells[7].number, 9.0);

    // The host list through the query peer.
    {
        LogCapture log;
        m_Master->QueryHostList(kGameType);
        EXPECT_TRUE(m_Master->IsQueryPending());
        ASSERT_TRUE(PumpMaster(server, [&] { return !m_Master->GetHostList().empty(); }));
    }
    EXPECT_TRUE(Notified("OnMasterServerEvent", kHostListReceived));
    const HostRecord& host = m_Master->GetHostList()[0];
    EXPECT_EQ(host.m_GameType, kGameType);
    EXPECT_EQ(host.m_GameName, "Orvex game");
    EXPECT_EQ(host.m_ConnectedPlayers, 4);
    EXPECT_EQ(host.m_PlayerLimit, 9);
    EXPECT_EQ(host.m_IP, (std::vector<std::string>{"10.78.0.5"}));
    EXPECT_EQ(host.m_Port, server.GetLocalPort());
    EXPECT_FALSE(host.m_PasswordProtected);
    EXPECT_EQ(host.m_Comment, "hello");
    EXPECT_EQ(host.m_ServerIdentifier, server.GetPeer()->GetMyGUID().ToString());

    // The network manager's disconnect removes the row and forgets the
    // registration. The peer is given time to send the removal before it
    // shuts down, also on a loaded machine.
    server.Disconnect(2000, false);
    EXPECT_EQ(m_Master->GetRowID(), -1);
    EXPECT_TRUE(m_Master->GetGameType().empty());
    EXPECT_FALSE(m_Master->IsRegistered());
    EXPECT_FALSE(m_Master->GetQueryPeer()->IsActive());
    EXPECT_TRUE(BecomesTrue([&] { return fake.GetRemoveCount() == 1 && fake.GetRows(kGameType).empty(); }));
}

TEST_F(MasterServerTest, PeriodicUpdatesNeedAGameNameOfTwoCharacters)
{
    if (!AddInterfaceAddress())
        GTEST_SKIP() << kNotIsolated;
    FakeMasterServer fake;
    ASSERT_TRUE(fake.Start());
    struct Case
    {
        const char* name;
        int updates;
    };
    int updates = 0;
    for (const Case& c : {Case{"G", 1}, Case{"Go", 2}})
    {
        NetworkManager& server = RegisteredServer(fake, c.name);
        ASSERT_TRUE(BecomesTrue([&] { return fake.GetUpdateCount() == updates + 1; })) << c.name;
        AddPlayers(server, 1);
        Advance(11.0);
        {
            LogCapture log;
            m_Master->MasterServerUpdate();
            EXPECT_EQ(log.Count("Sent host update to master server with identifier"), c.updates - 1)
                << c.name;
        }
        updates += c.updates;
        EXPECT_TRUE(BecomesTrue([&] { return fake.GetUpdateCount() == updates; })) << c.name;
        server.Disconnect(100, false);
        Advance(3.0);
    }
}

TEST_F(MasterServerTest, ARedirectMovesTheRegistrationToTheNewMasterServerAtOnce)
{
    if (!AddInterfaceAddress())
        GTEST_SKIP() << kNotIsolated;
    FakeMasterServer first;
    FakeMasterServer second;
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    NetworkManager& server = RegisteredServer(first, "Orvex game");
    ASSERT_EQ(first.GetConnected().size(), 1u);
    // Right after the registration, the first master server sends its server to the second.
    netkit::BitStream redirect;
    redirect.Write(uint8_t(201));
    netkit::WriteSystemAddress(redirect, second.GetAddress());
    netkit::WriteSystemAddress(redirect, netkit::SystemAddress("127.0.0.1", 51000));
    ASSERT_TRUE(first.SendTo(redirect, first.GetConnected()[0]));
    ASSERT_TRUE(PumpMaster(server, [&] { return second.GetUpdateCount() == 1; }));
    EXPECT_EQ(m_Master->GetMasterServerAddress(), second.GetAddress());
    EXPECT_TRUE(m_Master->IsRegistered());
    const std::vector<netkit::DatabaseRow> rows = second.GetRows(kGameType);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells[5].bytes, "Orvex game");
    EXPECT_EQ(server.GetFacilitatorAddress(), netkit::SystemAddress("127.0.0.1", 51000));
    // The connection to the old master server is closed.
    EXPECT_TRUE(BecomesTrue([&] { return first.GetConnected().empty(); }));
}

TEST_F(MasterServerTest, HostListRowsAreCheckedBeforeUse)
{
    MakeManager();
    SetNetworkManager(m_Managers.back());
    netkit::DatabaseRow notText = HostRow("x", AddressCell({"10.0.0.9"}), 7009);
    notText.cells[5].Set(5.0);
    netkit::DatabaseRow noIdentifier = HostRow("x", AddressCell({"10.0.0.9"}), 7009);
    noIdentifier.cells[12] = netkit::DatabaseCell();
    netkit::DatabaseRow wild = HostRow("wild", AddressCell({"10.0.0.4", "", "10.0.0.5"}), 7004);
    wild.cells[6].Set(std::nan(""));
    wild.cells[7].Set(1e300);
    wild.cells[4].Set(-1e300);
    const netkit::DatabaseTable table = HostTable(
        {HostRow("good", AddressCell({"10.0.0.1", "10.0.0.2"}), 7000),
         HostRow("ip20", std::string(20, 'a'), 7001), HostRow("port0", AddressCell({"10.0.0.3"}), 0),
         HostRow("noip", "", 7002), notText, noIdentifier, wild});
    {
        LogCapture log;
        // The size goes out as a floating-point value, as its format asks.
        log.Expect("Malformed data inside IP information packet. Size was 20.000000");
        log.Expect(kMalformedRow, 4);
        HandleMaster(HostListReply(table));
    }
    EXPECT_EQ(s_Notifications.back(), (RecordedNotification{"OnMasterServerEvent", kHostListReceived, true}));
    const std::vector<HostRecord>& hosts = m_Master->GetHostList();
    ASSERT_EQ(hosts.size(), 3u);
    EXPECT_EQ(hosts[0].m_GameName, "good");
    EXPECT_EQ(hosts[0].m_IP, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    EXPECT_EQ(hosts[0].m_NAT, 1);
    EXPECT_EQ(hosts[0].m_ServerIdentifier, "1234");
    EXPECT_EQ(hosts[1].m_GameName, "ip20");
    EXPECT_TRUE(hosts[1].m_IP.empty());
    EXPECT_EQ(hosts[1].m_Port, 7001);
    // Numbers beyond an int32 are clamped, not-a-number is 0; the addresses stop at the first empty slot.
    EXPECT_EQ(hosts[2].m_ConnectedPlayers, 0);
    EXPECT_EQ(hosts[2].m_PlayerLimit, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(hosts[2].m_NAT, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(hosts[2].m_IP, (std::vector<std::string>{"10.0.0.4"}));

    // A shorter list replaces the records whole (no field of the last list stays).
    netkit::DatabaseRow plain = HostRow("plain", AddressCell({"10.0.0.8"}), 7008);
    plain.cells[11] = netkit::DatabaseCell();
    plain.cells[8].Set(1.0);
    HandleMaster(HostListReply(HostTable({plain})));
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(hosts[0].m_GameName, "plain");
    EXPECT_TRUE(hosts[0].m_Comment.empty());
    EXPECT_TRUE(hosts[0].m_PasswordProtected);
    EXPECT_EQ(hosts[0].m_IP, (std::vector<std::string>{"10.0.0.8"}));
    EXPECT_EQ(hosts[0].m_Port, 7008);

    // A truncated reply: an empty list, and the event all the same.
    std::vector<uint8_t> truncated = HostListReply(table);
    truncated.resize(truncated.size() / 2);
    s_Notifications.clear();
    HandleMaster(truncated);
    EXPECT_TRUE(m_Master->GetHostList().empty());
    EXPECT_EQ(s_Notifications,
              (std::vector<RecordedNotification>{{"OnMasterServerEvent", kHostListReceived, true}}));
}

TEST_F(MasterServerTest, MasterServerMessagesAreCheckedAndHandled)
{
    MakeManager();
    SetNetworkManager(m_Managers.back());
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* log; // null: nothing logged
        std::vector<RecordedNotification> notes;
    };
    const Case cases[] = {
        {"text of length 0", {202, 0, 0, 0, 0}, nullptr, {}},
        {"text", {202, 0, 0, 0, 2, 'h', 'i'}, "Message from master server: hi", {}},
        {"text longer than the packet",
         {202, 0, 0, 0, 5, 'h', 'i'},
         "Malformed message 202 from master server",
         {}},
        {"negative text length",
         {202, 0xFF, 0xFF, 0xFF, 0xFF},
         "Malformed message 202 from master server",
         {}},
        {"short text length", {202, 0, 0}, "Malformed message 202 from master server", {}},
        {"short identifier", {200, 0, 0, 7}, "Malformed message 200 from master server", {}},
        {"short redirect", {201, 1, 2, 3, 4, 5, 6, 7}, "Malformed message 201 from master server", {}},
        {"unknown table", {79}, "Unkown game type", {}},
        {"wrong password", {80}, "Incorrect master server password", {}},
        {"unknown message", {99}, "Unknown message from master server (", {}},
        {"failed",
         {15},
         "Failed to connect to master server at ",
         {{"OnFailedToConnectToMasterServer", 15, true}}},
        {"banned",
         {22},
         "Temporarily banned from the master server",
         {{"OnFailedToConnectToMasterServer", 22, true}}},
        {"already connected",
         {16},
         "Already connected to the master server",
         {{"OnFailedToConnectToMasterServer", 16, true}}},
        {"disconnected", {19}, nullptr, {{"OnDisconnectedFromMasterServer", 19, true}}},
        {"lost on a client",
         {20},
         "Connection with master server lost",
         {{"OnDisconnectedFromMasterServer", 20, true}}},
    };
    const netkit::SystemAddress address = m_Master->GetMasterServerAddress();
    for (const Case& c : cases)
    {
        s_Notifications.clear();
        LogCapture log;
        if (c.log != nullptr)
            log.Expect(c.log);
        HandleMaster(c.bytes);
        EXPECT_EQ(log.Messages().size(), c.log != nullptr ? 1u : 0u) << c.what;
        EXPECT_EQ(s_Notifications, c.notes) << c.what;
        EXPECT_EQ(m_Master->GetRowID(), -1) << c.what;
        EXPECT_EQ(m_Master->GetMasterServerAddress(), address) << c.what;
    }

    HandleMaster({200, 0, 0, 0, 7});
    EXPECT_EQ(m_Master->GetRowID(), 7);
    EXPECT_EQ(s_Notifications.back(),
              (RecordedNotification{"OnMasterServerEvent", kRegistrationSucceeded, true}));

    // A redirect on a client moves the master server and the facilitator and asks again.
    netkit::BitStream redirect;
    redirect.Write(uint8_t(201));
    netkit::WriteSystemAddress(redirect, netkit::SystemAddress("127.0.0.1", 24000));
    netkit::WriteSystemAddress(redirect, netkit::SystemAddress("127.0.0.1", 51000));
    {
        LogCapture log;
        log.Expect("Empty game type given in QueryHostList(), aborting query.");
        HandleMaster(redirect.GetData());
    }
    EXPECT_EQ(m_Master->GetMasterServerAddress(), netkit::SystemAddress("127.0.0.1", 24000));
    EXPECT_EQ(m_Managers.back()->GetFacilitatorAddress(), netkit::SystemAddress("127.0.0.1", 51000));

    // The quit notice restores the defaults.
    m_Master->SetUpdateRate(3);
    m_Master->SetDedicatedServer(true);
    m_Master->MasterServerOnApplicationQuit();
    EXPECT_EQ(m_Master->GetMasterServerAddress(), netkit::SystemAddress(0u, kMasterServerPort));
    EXPECT_EQ(m_Master->GetRowID(), -1);
    EXPECT_EQ(m_Master->GetUpdateRate(), 10);
    EXPECT_FALSE(m_Master->IsDedicatedServer());
}

TEST_F(MasterServerTest, AFailedQueryConnectionLetsTheNextQueryConnect)
{
    NetworkManager& manager = MakeManager();
    SetNetworkManager(&manager);
    // Nothing listens there; the attempt is still under way when the failure is handed in.
    m_Master->SetMasterServerHost("127.0.0.1", 9);
    m_Master->QueryHostList(kGameType);
    ASSERT_TRUE(m_Master->IsQueryPending());
    {
        LogCapture log;
        log.Expect("Failed to connect to master server at 127.0.0.1:9");
        HandleMaster({15});
    }
    // While the query peer still tries, the failure was the registration's.
    EXPECT_TRUE(m_Master->IsQueryPending());
    m_Master->ShutdownQueryPeer();
    {
        LogCapture log;
        log.Expect("Failed to connect to master server at 127.0.0.1:9");
        HandleMaster({15});
    }
    EXPECT_FALSE(m_Master->IsQueryPending());
    m_Master->QueryHostList(kGameType);
    EXPECT_TRUE(m_Master->IsQueryPending());
    EXPECT_TRUE(m_Master->GetQueryPeer()->IsActive());
    // Unregistered, the query peer stops 20 seconds after the last query.
    Advance(19.0);
    m_Master->MasterServerUpdate();
    EXPECT_TRUE(m_Master->GetQueryPeer()->IsActive());
    Advance(2.0);
    m_Master->MasterServerUpdate();
    EXPECT_FALSE(m_Master->GetQueryPeer()->IsActive());
}

TEST_F(MasterServerTest, PacketsFromTheMasterServerReachTheInterface)
{
    NetworkManager& manager = MakeManager();
    SetNetworkManager(&manager);
    FakeMasterServer fake;
    ASSERT_TRUE(fake.Start());
    netkit::SocketDescriptor any;
    ASSERT_TRUE(manager.GetPeer()->Startup(2, 1, &any, 1));
    m_Master->SetMasterServerHost("127.0.0.1", fake.GetPort());
    m_Master->QueryHostList(kGameType); // resolves the address; the query peer connects
    ASSERT_TRUE(manager.GetPeer()->Connect("127.0.0.1", fake.GetPort(), nullptr, 0));
    ASSERT_TRUE(BecomesTrue([&] { return fake.GetConnected().size() == 2; }));
    // The manager's peer gets the text message; its packet loop hands it over.
    netkit::BitStream text;
    text.Write(uint8_t(202));
    text.Write(int32_t(3));
    text.WriteBytes(reinterpret_cast<const uint8_t*>("abc"), 3);
    const netkit::SystemAddress managerAddress("127.0.0.1", manager.GetLocalPort());
    LogCapture log;
    log.Expect("Message from master server: abc");
    ASSERT_TRUE(fake.SendTo(text, managerAddress));
    EXPECT_TRUE(PumpUntil({&manager}, [&] { return log.Count("Message from master server: abc") == 1; }));
}
} // namespace
