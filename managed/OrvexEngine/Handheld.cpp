/*
 * Forwards the one script call to the core through a binding slot and registers the type with its
 * metadata.
 */
#include "managed/OrvexEngine/Handheld.h"

#include "Platform/Zembla/BindingSlot.h"
#include "managed/OrvexEngine/iOS/iOSBindingSignatures.h"

namespace OrvexEngine
{
void Handheld::Vibrate()
{
    // Constant-initialised, so the static needs no guard; the call has neither arguments nor a
    // result.
    static constinit zembla::BindingSlot<Handheld_Vibrate::Function> s_Binding{
        "OrvexEngine.Handheld::Vibrate()"};
    s_Binding();
}

void ZemblaDescribe(zembla::ClassBuilder<Handheld>& c)
{
    c.Name("OrvexEngine", "Handheld")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&Handheld::Vibrate>("Vibrate", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(Handheld);
} // namespace OrvexEngine
