/*
 * Forwards the creation and release of a gradient to the native side, passing the managed object
 * itself rather than its m_Ptr handle.
 */
#include "managed/OrvexEngine/Gradient.h"

#include "managed/OrvexEngine/Math/MathBindingSignatures.h"

namespace OrvexEngine
{
void Gradient::Init()
{
    static constinit zembla::BindingSlot<Gradient_Init::Function> s_Binding{"OrvexEngine.Gradient::Init()"};
    s_Binding(this);
}

void Gradient::Cleanup()
{
    static constinit zembla::BindingSlot<Gradient_Cleanup::Function> s_Binding{
        "OrvexEngine.Gradient::Cleanup()"};
    s_Binding(this);
}

void ZemblaDescribe(zembla::ClassBuilder<Gradient>& c)
{
    c.Name("OrvexEngine", "Gradient")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    // Registered as private, so the native handle is a described field but not part of the public
    // surface.
    ZEMBLA_FIELD(c, Gradient, m_Ptr, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(Gradient);
} // namespace OrvexEngine
