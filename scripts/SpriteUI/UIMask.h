#pragma once

// zorpUIMask: a flat rectangular quad at z = -depth in its object's space,
// sized and anchored by its settings, with an optional thin box collider over
// it; layouts reshape it as they reshape sprites. It owns the mesh it makes
// and rebuilds on awake and on reshape. Needs a MeshFilter and a
// MeshRenderer. Main thread only.

#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/Physics/Colliders.h"

namespace sprite_ui
{
// Which point of the rectangle sits at the object's origin.
enum class zorpUIMaskAnchor : int32_t
{
    LowerLeft = 0,
    LowerCenter = 1,
    LowerRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    UpperLeft = 6,
    UpperCenter = 7,
    UpperRight = 8,
};
ZEMBLA_ENUM(zorpUIMaskAnchor);

class zorpUIMask : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpUIMask, OrvexEngine::MonoBehaviour)
public:
    using Vector2 = OrvexEngine::Vector2;
    using Vector3 = OrvexEngine::Vector3;

    // The thickness of the collider over the quad.
    static constexpr float kColliderThickness = 0.0002f;

    void Ctor();

    void Build();
    // Moves the rectangle's corners by dMin and dMax (local space) while the
    // anchor keeps its place on the rectangle.
    void ReshapeBounds(Vector3 dMin, Vector3 dMax);
    // The anchor as fractions of the size; (0, 0) for values out of range.
    static Vector2 AnchorFractions(zorpUIMaskAnchor anchor);

    // ---- engine entry points ----
    void Awake();
    void OnDestroy();
    // The quad's box, solid and then wired, in the object's space.
    void OnDrawGizmos();

    // ---- serialized ----
    zorpUIMaskAnchor m_anchor;
    Vector2 m_size;
    float m_depth;
    bool m_addBoxCollider;

    zembla::Ref<OrvexEngine::MeshFilter> meshFilterCache;
    zembla::Ref<OrvexEngine::BoxCollider> boxColliderCache;

    // The corners' texture coordinates and the quad's triangles, made once.
    static zembla::Ref<zembla::Array<Vector2>> quadUVs;
    static zembla::Ref<zembla::Array<int32_t>> quadTriangles;

private:
    void FillMesh(OrvexEngine::Mesh& mesh);
};
} // namespace sprite_ui
