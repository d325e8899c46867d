/*
 * Sets up a quiet object runtime with a fixed clock and passes raw bytes to a NetworkManager as
 * packets. StartWorld comes first, as the other functions rely on the runtime and the managers it
 * installs. A caller then gets a manager from NewManager, feeds it through Handle and runs delayed
 * calls with EndFrame.
 */
#include "Runtime/Network/tests/fuzz/NetworkFuzzWorld.h"

#include <cstdarg>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"
#include "Testing/TestSupport.h"

namespace network_fuzz
{
namespace
{
int DiscardConsole(int, const char*, va_list)
{
    return 0;
}
// A constant clock keeps real time out of the results, so the same input meets the same time on
// each run.
double FixedNow()
{
    return 1000.0;
}
void IgnoreNotification(const MessageIdentifier&, int32_t, bool) {}
} // namespace

void StartWorld()
{
    OrvexTestRuntimeInitialize();
    RemoveTestLogListener();
    SetConsoleCallback(DiscardConsole);
    ObjectModelTestEnvironment().SetUp();
    // Set before the TimeManager is made, so that it cannot pick up the real clock first.
    TimeManager::SetRealtimeSource(&FixedNow);
    auto* time = static_cast<TimeManager*>(
        AllocateInstanceID(ProduceObjectOfClass<TimeManager>(kMemBaseObject, kCreationModeRegister)));
    SetGameManagerInSlot(kTimeManagerSlot, time);
    auto* calls = static_cast<DelayedCallManager*>(
        AllocateInstanceID(ProduceObjectOfClass<DelayedCallManager>(kMemBaseObject, kCreationModeRegister)));
    SetGameManagerInSlot(kDelayedCallManagerSlot, calls);
    NetworkManager::SetNotificationObserver(&IgnoreNotification);
}

NetworkManager* NewManager()
{
    // Registered under an instance ID but, unlike the managers in StartWorld, not put in a slot
    // here; the caller passes the pointer on to Handle.
    return static_cast<NetworkManager*>(
        AllocateInstanceID(ProduceObjectOfClass<NetworkManager>(kMemBaseObject, kCreationModeRegister)));
}

void EndFrame()
{
    GetDelayedCallManager().UpdateAfterScripts();
}

void DestroyIfAlive(int32_t gameObjectInstanceID)
{
    // Takes an ID because the object may already be gone, in which case nothing happens. The cast
    // is unchecked, so the ID must belong to a GameObject.
    if (Object* object = DereferenceInstanceID(gameObjectInstanceID))
        DestroyGameObjectHierarchy(static_cast<GameObject&>(*object));
}

void Handle(NetworkManager& manager, const uint8_t* data, size_t size, const netkit::SystemAddress& from)
{
    netkit::Packet packet;
    packet.systemAddress = from;
    // Every packet carries the same guid, whatever its address.
    packet.guid.value = 42;
    packet.bytes.assign(data, data + size);
    // Points into the packet's own copy, so it is set after the bytes are assigned; resizing them
    // later could leave it dangling.
    packet.data = packet.bytes.data();
    packet.length = static_cast<uint32_t>(packet.bytes.size());
    manager.HandlePacket(packet);
}
} // namespace network_fuzz
