#pragma once

// A fixture for the network manager's tests: a fake realtime clock behind a
// time manager of its own, managers made and destroyed with the test, the
// notifications they broadcast recorded, and packets to hand them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/NetKit/Peer.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/LogCapture.h"

struct RecordedNotification
{
    std::string message;
    int32_t argument;
    bool hasArgument;
    bool operator==(const RecordedNotification& other) const
    {
        return message == other.message && argument == other.argument && hasArgument == other.hasArgument;
    }
};

inline std::ostream& operator<<(std::ostream& out, const RecordedNotification& note)
{
    return out << note.message << "(" << (note.hasArgument ? std::to_string(note.argument) : "") << ")";
}

// True inside the network namespace the test wrapper made for this program
// (RunInIsolatedNetwork.sh names it in ORVEX_ISOLATED_NETWORK), where
// settings and interfaces may change without touching the machine's.
inline bool InOwnNetworkNamespace()
{
    const char* made = std::getenv("ORVEX_ISOLATED_NETWORK");
    char self[64] = {};
    return made != nullptr && readlink("/proc/self/ns/net", self, sizeof(self) - 1) > 0 &&
           std::strcmp(self, made) == 0;
}

inline constexpr const char* kNotIsolated = "needs a network namespace of its own (RunInIsolatedNetwork.sh)";

class NetworkManagerTest : public testing::Test
{
protected:
    static inline double s_Now = 0.0;
    static inline std::vector<RecordedNotification> s_Notifications;

    static double FakeNow() { return s_Now; }
    static void Record(const MessageIdentifier& message, int32_t argument, bool hasArgument)
    {
        s_Notifications.push_back({message.name, argument, hasArgument});
    }

    void SetUp() override
    {
        s_Now = 1000.0;
        s_Notifications.clear();
        TimeManager::SetRealtimeSource(&FakeNow);
        m_PreviousTime = GetGameManagerPtrFromSlot(kTimeManagerSlot);
        m_Time = static_cast<TimeManager*>(
            AllocateInstanceID(ProduceObjectOfClass<TimeManager>(kMemBaseObject, kCreationModeRegister)));
        SetGameManagerInSlot(kTimeManagerSlot, m_Time);
        NetworkManager::SetNotificationObserver(&Record);
    }

    void TearDown() override
    {
        for (NetworkManager* manager : m_Managers)
            DestroyObjectImmediate(manager, 0);
        SetNetworkManager(nullptr);
        DestroyObjectImmediate(m_Time, 0);
        SetGameManagerInSlot(kTimeManagerSlot, m_PreviousTime);
        TimeManager::SetRealtimeSource(nullptr);
        NetworkManager::SetNotificationObserver(nullptr);
    }

    NetworkManager& MakeManager()
    {
        auto* manager = static_cast<NetworkManager*>(
            AllocateInstanceID(ProduceObjectOfClass<NetworkManager>(kMemBaseObject, kCreationModeRegister)));
        m_Managers.push_back(manager);
        return *manager;
    }

    // The realtime clock moves by seconds.
    static void Advance(double seconds) { s_Now += seconds; }

    static netkit::Packet MakePacket(std::vector<uint8_t> bytes, const netkit::SystemAddress& from,
                                     uint64_t guid = 42)
    {
        netkit::Packet packet;
        packet.systemAddress = from;
        packet.guid.value = guid;
        packet.bytes = std::move(bytes);
        packet.data = packet.bytes.data();
        packet.length = static_cast<uint32_t>(packet.bytes.size());
        return packet;
    }

    // Runs the managers' frames until the condition holds (ten seconds at most).
    template <class Condition>
    bool PumpUntil(std::initializer_list<NetworkManager*> managers, Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            for (NetworkManager* manager : managers)
            {
                // Each manager updates as the loaded one, so that its views reach it.
                SetNetworkManager(manager);
                manager->NetworkUpdate();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    static bool Notified(const char* message, int32_t argument)
    {
        for (const RecordedNotification& note : s_Notifications)
        {
            if (note.message == message && note.argument == argument)
                return true;
        }
        return false;
    }
    static int CountNotifications(const char* message)
    {
        int count = 0;
        for (const RecordedNotification& note : s_Notifications)
            count += note.message == message ? 1 : 0;
        return count;
    }

    // A running server on an ephemeral port (through the proxy at proxyPort when given).
    NetworkManager& StartedServer(uint16_t proxyPort = 0)
    {
        NetworkManager& server = MakeManager();
        if (proxyPort != 0)
        {
            server.SetUseProxy(true);
            server.SetProxyHost("127.0.0.1", proxyPort);
        }
        EXPECT_TRUE(server.StartServer(0, 8));
        return server;
    }

    // A client admitted by the server over loopback (through the proxy at
    // proxyPort when given); setUp runs on it before it connects.
    NetworkManager& ConnectedClient(NetworkManager& server, uint16_t proxyPort = 0,
                                    void (*setUp)(NetworkManager& client) = nullptr)
    {
        NetworkManager& client = MakeManager();
        if (setUp != nullptr)
            setUp(client);
        netkit::SocketDescriptor any;
        EXPECT_TRUE(client.GetPeer()->Startup(2, 1, &any, 1));
        if (proxyPort != 0)
        {
            client.SetUseProxy(true);
            client.SetProxyHost("127.0.0.1", proxyPort);
        }
        const size_t players = server.GetPlayerCount();
        EXPECT_EQ(client.ConnectToAddress("127.0.0.1", server.GetLocalPort(), ""), 0);
        EXPECT_TRUE(PumpUntil({&server, &client},
                              [&] { return client.IsClient() && server.GetPlayerCount() > players; }));
        return client;
    }

    static void Handle(NetworkManager& manager, std::vector<uint8_t> bytes, const netkit::SystemAddress& from)
    {
        netkit::Packet packet = MakePacket(std::move(bytes), from);
        manager.HandlePacket(packet);
    }

    // A client of the server at serverAddress as far as its packet loop
    // knows, made so by the server's player initialisation; no peer runs.
    NetworkManager& FakeClient(const netkit::SystemAddress& serverAddress)
    {
        NetworkManager& client = MakeManager();
        {
            LogCapture log;
            log.Expect("Failed to send client init to server.");
            Handle(client, {14}, serverAddress);
        }
        Handle(client, PlayerInitMessage(3, {6, 7}), serverAddress);
        return client;
    }

    // A player initialisation (129) as the server sends it: server index 0,
    // the new player's index, batches of 50, the batch count (the list's size
    // unless another is claimed) and the batches.
    static std::vector<uint8_t> PlayerInitMessage(int32_t playerIndex, const std::vector<uint32_t>& batches,
                                                  int64_t claimedCount = -1)
    {
        netkit::BitStream init;
        init.Write(uint8_t(129));
        init.Write(uint32_t(1));
        init.Write(int32_t(0));
        init.Write(playerIndex);
        init.Write(uint32_t(50));
        init.Write(
            static_cast<uint32_t>(claimedCount >= 0 ? claimedCount : static_cast<int64_t>(batches.size())));
        for (uint32_t batch : batches)
            init.Write(batch);
        return init.GetData();
    }

    std::vector<NetworkManager*> m_Managers;
    TimeManager* m_Time = nullptr;
    GameManager* m_PreviousTime = nullptr;
};
