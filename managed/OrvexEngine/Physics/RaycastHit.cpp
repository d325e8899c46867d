/*
 * Works out what a 3D ray hit doesn't store: the body behind the collider, the transform scripts
 * should act on, and texture coordinates computed on the native side. The body is looked up
 * through the collider on each call and the transform lookup builds on it, so both answers reflect
 * what is alive now, not at the time of the cast. The rest registers the struct's fields and
 * accessors under their script names.
 */
#include "managed/OrvexEngine/Physics/RaycastHit.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "managed/OrvexEngine/Physics/ContactSides.h"

namespace OrvexEngine
{
ORVEX_NATIVE_BINDING(RaycastHit_INTERNAL_CALL_CalculateRaycastTexCoord,
                     void (*)(Vector2*, Component*, Vector2*, Vector3*, int32_t, int32_t));

Vector2 RaycastHit::CalculateRaycastTexCoord(Component* collider, Vector2 barycentric, Vector3 point,
                                             int32_t face, int32_t textureChannel)
{
    static constinit zembla::BindingSlot<RaycastHit_INTERNAL_CALL_CalculateRaycastTexCoord::Function> s_Binding{
        "OrvexEngine.RaycastHit::INTERNAL_CALL_CalculateRaycastTexCoord(OrvexEngine.Vector2&,OrvexEngine.Collider,"
        "OrvexEngine.Vector2&,OrvexEngine.Vector3&,System.Int32,System.Int32)"};
    // Starting from (0, 0) gives the caller a defined answer even when the binding leaves the
    // result unwritten.
    Vector2 result(0.0f, 0.0f);
    s_Binding(&result, collider, &barycentric, &point, face, textureChannel);
    return result;
}

zembla::Ref<Rigidbody> RaycastHit::get_rigidbody() const
{
    // This test has to come first, since the call below goes through the collider.
    if (!Object::op_Implicit(m_Collider.Get()))
        return {};
    // The field is typed as Component and static_cast checks nothing at run time, so m_Collider
    // must only ever hold a Collider.
    return static_cast<Collider*>(m_Collider.Get())->get_attachedRigidbody();
}

zembla::Ref<Transform> RaycastHit::get_transform() const
{
    zembla::Ref<Rigidbody> body = get_rigidbody();
    // With a dead collider the body is already null here, so the result is null as well.
    return TransformOfSide(body.Get(), m_Collider.Get());
}

void ZemblaDescribe(zembla::ClassBuilder<RaycastHit>& c)
{
    c.Name("OrvexEngine", "RaycastHit").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, RaycastHit, m_Point, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit, m_Normal, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit, m_FaceID, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit, m_Distance, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit, m_UV, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RaycastHit, m_Collider, zembla::kFieldAttrPrivate);
    c.Method<&RaycastHit::get_point>("get_point", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit::get_normal>("get_normal", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit::get_distance>("get_distance", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit::get_triangleIndex>("get_triangleIndex", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit::get_barycentricCoordinate>("get_barycentricCoordinate", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit::get_collider>("get_collider", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit::get_rigidbody>("get_rigidbody", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit::get_transform>("get_transform", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit::get_textureCoord>("get_textureCoord", zembla::kMethodAttrPublic);
    c.Method<&RaycastHit::get_textureCoord2>("get_textureCoord2", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(RaycastHit);
} // namespace OrvexEngine
