#include "Runtime/Network/tests/NetworkTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "Runtime/Network/Ping.h"

namespace
{
// The tests run in a network namespace of their own, whose settings and
// interfaces they may change; each puts back what it changed.
std::string ReadSetting(const char* path)
{
    std::ifstream in(path);
    std::string value;
    std::getline(in, value);
    return value;
}

bool WriteSetting(const char* path, const std::string& value)
{
    std::ofstream out(path);
    out << value << "\n";
    return static_cast<bool>(out.flush());
}

constexpr const char* kPingGroups = "/proc/sys/net/ipv4/ping_group_range";
constexpr const char* kIgnoreEchoes = "/proc/sys/net/ipv4/icmp_echo_ignore_all";

class NetworkPingTest : public NetworkManagerTest
{
protected:
    void SetUp() override
    {
        NetworkManagerTest::SetUp();
        if (!InOwnNetworkNamespace())
            GTEST_SKIP() << kNotIsolated;
        m_Isolated = true;
        m_PingGroups = ReadSetting(kPingGroups);
        m_IgnoreEchoes = ReadSetting(kIgnoreEchoes);
        // Datagram echo sockets for every group.
        ASSERT_TRUE(WriteSetting(kPingGroups, "0 2147483647"));
    }
    void TearDown() override
    {
        if (m_Isolated)
        {
            WriteSetting(kPingGroups, m_PingGroups);
            WriteSetting(kIgnoreEchoes, m_IgnoreEchoes);
        }
        NetworkManagerTest::TearDown();
    }

    // Runs the manager's frames until the measurement has ended (ten seconds at most).
    bool Measure(NetworkManager& manager, Ping& ping)
    {
        manager.QueuePing(ping);
        return PumpUntil({&manager}, [&] { return ping.GetIsDone(); });
    }

    bool m_Isolated = false;
    std::string m_PingGroups;
    std::string m_IgnoreEchoes;
};

TEST(NetworkPing, TheEchoRequestCarriesItsChecksum)
{
    uint8_t packet[64];
    BuildEchoRequest(packet);
    EXPECT_EQ(packet[0], 8);
    EXPECT_EQ(packet[1], 0);
    EXPECT_EQ(packet[4] | packet[5] | packet[6] | packet[7], 0);
    EXPECT_EQ(packet[8], 'X');
    EXPECT_EQ(packet[63], 'X');
    // The sum of all 16-bit words, checksum included, folds to 0xFFFF.
    uint32_t sum = 0;
    for (int i = 0; i < 64; i += 2)
        sum += static_cast<uint32_t>(packet[i] << 8 | packet[i + 1]);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    EXPECT_EQ(sum, 0xFFFFu);
}

TEST_F(NetworkPingTest, AnEchoFromLoopbackIsTimed)
{
    NetworkManager& manager = MakeManager();
    Ping* ping = new Ping("127.0.0.1");
    ASSERT_TRUE(Measure(manager, *ping));
    EXPECT_GE(ping->GetTime(), 0);
    ping->Release();
}

TEST_F(NetworkPingTest, AnAddressThatDoesNotAnswerEndsAfterASecond)
{
    ASSERT_TRUE(WriteSetting(kIgnoreEchoes, "1"));
    NetworkManager& manager = MakeManager();
    Ping* ping = new Ping("127.0.0.1");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Measure(manager, *ping));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(ping->GetTime(), -1);
    ping->Release();
}

TEST_F(NetworkPingTest, AnEmptyAddressEndsAsFailedAtOnce)
{
    NetworkManager& manager = MakeManager();
    Ping* ping = new Ping("");
    LogCapture capture;
    capture.Expect("No IP present in PingTime structure.");
    ASSERT_TRUE(Measure(manager, *ping));
    EXPECT_EQ(ping->GetTime(), -1);
    ping->Release();
}

TEST_F(NetworkPingTest, RequestsRunOneAfterAnotherAndTheCreatorMayLetGoFirst)
{
    NetworkManager& manager = MakeManager();
    Ping* first = new Ping("127.0.0.1");
    Ping* second = new Ping("127.0.0.1");
    manager.QueuePing(*first);
    first->Release(); // the queue's reference keeps it
    manager.QueuePing(*second);
    EXPECT_TRUE(PumpUntil({&manager}, [&] { return second->GetIsDone(); }));
    EXPECT_GE(second->GetTime(), 0);
    EXPECT_EQ(manager.GetQueuedPingCount(), 0u);
    second->Release();
}

TEST_F(NetworkManagerTest, OnlyLoopbackGivesNoLocalAddress)
{
    if (!InOwnNetworkNamespace())
        GTEST_SKIP() << kNotIsolated;
    NetworkManager& manager = MakeManager();
    char addresses[kMaxInterfaceAddresses][16];
    EXPECT_EQ(GetInterfaceAddresses(addresses), 0);
    EXPECT_EQ(manager.GetLocalIP(), "0.0.0.0");
}

TEST_F(NetworkManagerTest, AtMostTenInterfaceAddressesAreCollected)
{
    if (!InOwnNetworkNamespace())
        GTEST_SKIP() << kNotIsolated;
    ASSERT_EQ(std::system("ip link add orvex0 type veth peer name orvex1 && ip link set orvex0 up && "
                          "ip link set orvex1 up"),
              0);
    for (int i = 1; i <= 11; ++i)
    {
        const std::string command = "ip addr add 10.77.0." + std::to_string(i) + "/24 dev orvex0";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    char addresses[kMaxInterfaceAddresses][16];
    EXPECT_EQ(GetInterfaceAddresses(addresses), 10);
    EXPECT_STREQ(addresses[0], "10.77.0.1");
    EXPECT_STREQ(addresses[9], "10.77.0.10");
    // No route reaches the probe address: the first interface address answers.
    NetworkManager& manager = MakeManager();
    EXPECT_EQ(manager.GetLocalIP(), "10.77.0.1");
    // A route towards the probe: the address it starts from answers.
    manager.SetLocalAddressProbeHost("10.77.0.200");
    EXPECT_EQ(manager.GetLocalIP(), "10.77.0.1");
    EXPECT_EQ(std::system("ip link del orvex0"), 0);
}
} // namespace
