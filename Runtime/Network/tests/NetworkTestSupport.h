#pragma once

// A fixture for the network manager's tests: a fake realtime clock behind a
// time manager of its own, managers made and destroyed with the test, the
// notifications they broadcast recorded, and packets to hand them.

#include <gtest/gtest.h>

#include <chrono>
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
                manager->NetworkUpdate();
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

    std::vector<NetworkManager*> m_Managers;
    TimeManager* m_Time = nullptr;
    GameManager* m_PreviousTime = nullptr;
};
