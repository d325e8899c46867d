/*
 * Passes debug-shape calls from managed code to the native side. The draw calls carry no colour or
 * matrix; those are set through separate calls and kept natively, so they have to be set before
 * the shapes they are meant for. The vectors, colour and matrix cross by address, as the & in the
 * signature strings shows.
 */
#include "managed/OrvexEngine/Gizmos.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"

namespace OrvexEngine
{
using zembla::BindingSlot;

void Gizmos::DrawLine(Vector3 from, Vector3 to)
{
    static constinit BindingSlot<Gizmos_TwoVectors::Function> s_Binding{
        "OrvexEngine.Gizmos::INTERNAL_CALL_DrawLine(OrvexEngine.Vector3&,OrvexEngine.Vector3&)"};
    // The parameters are by-value copies, so these addresses hold only until the call returns. The
    // three shape calls share this function type, and the string tells them apart.
    s_Binding(&from, &to);
}

void Gizmos::DrawWireCube(Vector3 center, Vector3 size)
{
    static constinit BindingSlot<Gizmos_TwoVectors::Function> s_Binding{
        "OrvexEngine.Gizmos::INTERNAL_CALL_DrawWireCube(OrvexEngine.Vector3&,OrvexEngine.Vector3&)"};
    s_Binding(&center, &size);
}

void Gizmos::DrawCube(Vector3 center, Vector3 size)
{
    static constinit BindingSlot<Gizmos_TwoVectors::Function> s_Binding{
        "OrvexEngine.Gizmos::INTERNAL_CALL_DrawCube(OrvexEngine.Vector3&,OrvexEngine.Vector3&)"};
    s_Binding(&center, &size);
}

void Gizmos::set_color(Color value)
{
    static constinit BindingSlot<Gizmos_set_color::Function> s_Binding{
        "OrvexEngine.Gizmos::INTERNAL_set_color(OrvexEngine.Color&)"};
    s_Binding(&value);
}

void Gizmos::set_matrix(Matrix4x4 value)
{
    static constinit BindingSlot<Gizmos_set_matrix::Function> s_Binding{
        "OrvexEngine.Gizmos::INTERNAL_set_matrix(OrvexEngine.Matrix4x4&)"};
    s_Binding(&value);
}

void ZemblaDescribe(zembla::ClassBuilder<Gizmos>& c)
{
    c.Name("OrvexEngine", "Gizmos")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&Gizmos::DrawLine>("DrawLine", zembla::kMethodAttrPublic);
    c.Method<&Gizmos::DrawWireCube>("DrawWireCube", zembla::kMethodAttrPublic);
    c.Method<&Gizmos::DrawCube>("DrawCube", zembla::kMethodAttrPublic);
    // SpecialName marks the setters as property accessors; the draw methods go without it.
    c.Method<&Gizmos::set_color>("set_color", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&Gizmos::set_matrix>("set_matrix", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(Gizmos);
} // namespace OrvexEngine
