/*
 * Applies the start-up display settings by looking the device generation up in a table of slow
 * devices. Start calls ConfigureDevice outside the editor and sets the quality level in either
 * case. ConfigureDevice takes the slow rate on the first table match, or the full rate if the loop
 * ends without one.
 */
#include "scripts/sky/DeviceSetup.h"

#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/iOS/Device.h"
#include "scripts/sky/SkyConstants.h"

#include <string_view>

namespace app_scripts
{
using OrvexEngine::Application;

namespace
{
constexpr int32_t kSlowFrameRate = 30;
constexpr int32_t kFullFrameRate = 60;
constexpr int32_t kNeverSleep = -1;

struct SlowDevice
{
    int32_t generation;
    // Empty for the generations that run slow without a line.
    std::u16string_view logLine;
};
// In the order the generations are tested.
constexpr SlowDevice kSlowDevices[] = {
    {3, kDeviceLogGen3},  {8, kDeviceLogGen8}, {4, {}}, {5, {}}, {6, {}}, {9, {}}, {7, {}},
    {10, kDeviceLogGen10}};
} // namespace

void DeviceSetup::Start()
{
    // In the editor the sleep timeout and the frame rate stay as they are.
    if (!Application::get_isEditor())
        ConfigureDevice();
    OrvexEngine::QualitySettings::SetQualityLevel(0, true);
}

void DeviceSetup::ConfigureDevice()
{
    OrvexEngine::Screen::set_sleepTimeout(kNeverSleep);
    const int32_t generation = OrvexEngine::iOS::Device::get_generation();
    for (const SlowDevice& device : kSlowDevices)
    {
        // Each generation is listed once, so one match settles it. Generation 4 has an empty line
        // and slows down without logging; generation 12 is not listed and falls through to 60.
        if (device.generation != generation)
            continue;
        if (!device.logLine.empty())
            print(zembla::String::FromUtf16(device.logLine));
        Application::set_targetFrameRate(kSlowFrameRate);
        return;
    }
    Application::set_targetFrameRate(kFullFrameRate);
}

void ZemblaDescribe(zembla::ClassBuilder<DeviceSetup>& c)
{
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "DeviceSetup").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&DeviceSetup::Start>("Start", kVirtual);
    c.Method<&DeviceSetup::ConfigureDevice>("ConfigureDevice", kVirtual);
}
ZEMBLA_REGISTER(DeviceSetup);
} // namespace app_scripts
