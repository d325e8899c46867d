// The plugin interface registry and the graphics interface as a plugin sees
// them after start-up.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Gfx/Plugins/PluginInterfaceRegistry.h"
#include "Testing/LogCapture.h"

namespace
{
void DeviceEventA(int) {}
void DeviceEventB(int) {}
void NeverRegistered(int) {}

PluginGraphicsInterface* Graphics()
{
    return static_cast<PluginGraphicsInterface*>(
        GetPluginInterfaceRegistry()->GetInterface(kPluginGraphicsInterfaceGUID));
}
} // namespace

TEST(PluginInterfaceRegistry, TheGraphicsIdentifierAnswersTheGraphicsTableAndOthersNull)
{
    PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
    ASSERT_EQ(Graphics(), GetPluginGraphicsInterface());
    EXPECT_EQ(Graphics()->GetRenderer(), 4);
    const PluginInterfaceGUID others[] = {{0x7CBA0A9CA4DDB544ULL, 0}, {0, 0x8C5AD4926EB17B11ULL}, {1, 2}};
    for (const PluginInterfaceGUID& guid : others)
        EXPECT_EQ(registry->GetInterface(guid), nullptr);
}

TEST(PluginInterfaceRegistry, ASecondRegistrationKeepsTheFirstPointer)
{
    PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
    int first = 0, second = 0;
    const PluginInterfaceGUID guid = {0x1234, 0x5678};
    registry->RegisterInterface(guid, &first);
    registry->RegisterInterface(guid, &second);
    EXPECT_EQ(registry->GetInterface(guid), &first);
    registry->RegisterInterface(kPluginGraphicsInterfaceGUID, &second);
    EXPECT_EQ(Graphics(), GetPluginGraphicsInterface());
}

TEST(PluginInterfaceRegistry, The65thDeviceEventCallbackIsRefusedAndThe64Stay)
{
    GlobalCallbacks::GfxDeviceEventList& list = GetGlobalCallbacks().gfxDeviceEvent;
    const size_t before = list.size();
    for (size_t i = before; i < 64; ++i)
        Graphics()->RegisterDeviceEventCallback(&DeviceEventA);
    ASSERT_EQ(list.size(), 64u);
    {
        LogCapture capture;
        capture.Expect("Callback registration failed. Increase kMaxCallback.");
        Graphics()->RegisterDeviceEventCallback(&DeviceEventB);
    }
    EXPECT_EQ(list.size(), 64u);
    EXPECT_FALSE(list.Contains(&DeviceEventB));
    while (list.Contains(&DeviceEventA))
        Graphics()->UnregisterDeviceEventCallback(&DeviceEventA);
    EXPECT_EQ(list.size(), before);
}

TEST(PluginInterfaceRegistry, UnregisteringTheOnlyCallbackEmptiesTheListAndAnUnknownOneChangesNothing)
{
    GlobalCallbacks::GfxDeviceEventList& list = GetGlobalCallbacks().gfxDeviceEvent;
    ASSERT_EQ(list.size(), 0u);
    Graphics()->RegisterDeviceEventCallback(&DeviceEventA);
    Graphics()->UnregisterDeviceEventCallback(&NeverRegistered);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], &DeviceEventA);
    Graphics()->UnregisterDeviceEventCallback(&DeviceEventA);
    EXPECT_EQ(list.size(), 0u);
}
