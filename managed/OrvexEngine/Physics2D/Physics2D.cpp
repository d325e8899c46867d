/*
 * Runs 2D ray and point queries by handing each one to the physics core through a binding slot.
 * Vectors go by address, while the layer mask and depth range go by value. A single cast fills a
 * record owned by the caller, whereas the other two queries return a managed object that is
 * wrapped in a reference.
 */
#include "managed/OrvexEngine/Physics2D/Physics2D.h"

#include "Platform/Zembla/BindingSlot.h"

namespace OrvexEngine
{
RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                float minDepth, float maxDepth)
{
    static constinit zembla::BindingSlot<Physics2D_INTERNAL_CALL_Internal_Raycast::Function> s_Binding{
        "OrvexEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(OrvexEngine.Vector2&,OrvexEngine.Vector2&,"
        "System.Single,System.Int32,System.Single,System.Single,OrvexEngine.RaycastHit2D&)"};
    // Zeroed first, so the collider reads as null when the core writes no hit.
    RaycastHit2D hit{};
    // The integer the binding returns is dropped; callers tell a hit from a miss by the collider.
    s_Binding(&origin, &direction, distance, layerMask, minDepth, maxDepth, &hit);
    return hit;
}

zembla::Ref<zembla::Array<RaycastHit2D>> Physics2D::RaycastAll(Vector2 origin, Vector2 direction,
                                                               float distance, int32_t layerMask,
                                                               float minDepth, float maxDepth)
{
    static constinit zembla::BindingSlot<Physics2D_INTERNAL_CALL_RaycastAll::Function> s_Binding{
        "OrvexEngine.Physics2D::INTERNAL_CALL_RaycastAll(OrvexEngine.Vector2&,OrvexEngine.Vector2&,System."
        "Single,"
        "System.Int32,System.Single,System.Single)"};
    return zembla::Ref<zembla::Array<RaycastHit2D>>(
        s_Binding(&origin, &direction, distance, layerMask, minDepth, maxDepth));
}

zembla::Ref<Component> Physics2D::OverlapPoint(Vector2 point, int32_t layerMask, float minDepth,
                                               float maxDepth)
{
    // This name carries no parameter list, unlike the two above, so it has to stay unique without
    // one.
    static constinit zembla::BindingSlot<Physics2D_INTERNAL_CALL_OverlapPoint::Function> s_Binding{
        "OrvexEngine.Physics2D::INTERNAL_CALL_OverlapPoint"};
    return zembla::Ref<Component>(s_Binding(&point, layerMask, minDepth, maxDepth));
}

void ZemblaDescribe(zembla::ClassBuilder<Physics2D>& c)
{
    c.Name("OrvexEngine", "Physics2D")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // A member pointer carries no C++ default arguments, so callers through the registered method
    // pass all six values. The default mask ~(1 << 2), for example, arrives as -5, with every bit
    // but bit 2 set.
    c.Method<&Physics2D::Raycast>("Raycast", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
    c.Method<&Physics2D::RaycastAll>("RaycastAll", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
    c.Method<&Physics2D::OverlapPoint>("OverlapPoint", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(Physics2D);
} // namespace OrvexEngine
