/*
 * Gives scripts the device generation: the getter asks the native function bound to its managed
 * signature on each call and keeps no copy, and the description registers it as a property
 * accessor.
 */
#include "managed/OrvexEngine/iOS/Device.h"

#include "Platform/Zembla/BindingSlot.h"
#include "managed/OrvexEngine/iOS/iOSBindingSignatures.h"

namespace OrvexEngine::iOS
{
int32_t Device::get_generation()
{
    static constinit zembla::BindingSlot<Device_get_generation::Function> s_Binding{
        "OrvexEngine.iOS.Device::get_generation()"};
    return s_Binding();
}

void ZemblaDescribe(zembla::ClassBuilder<Device>& c)
{
    c.Name("OrvexEngine.iOS", "Device")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&Device::get_generation>("get_generation",
                                      zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(Device);
} // namespace OrvexEngine::iOS
