/*
 * Runs a simulated cloth on a skinned mesh: skinned vertices go in as targets for the solver, and
 * solved particles come back out over the same vertices. Setup builds particles, fabric and the
 * kit cloth from the renderer's mesh, then applies colliders and settings. After that,
 * UpdateFromSkin supplies pose, constraints and collision spheres before a step, and FinishStep
 * writes the result back through ReadBack. The vertex map links the two sides, since several mesh
 * vertices may share one particle. Particles live in the root's frame without its scale, so scale
 * is multiplied into positions and distances instead.
 */
#include "Runtime/Physics/ClothSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshClothHooks.h"
#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Colliders/CapsuleCollider.h"
#include "Runtime/Physics/Colliders/CollisionMeshData.h"
#include "Runtime/Physics/Colliders/SphereCollider.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
const char kAtLeastZero[] = "value must be greater than or equal to 0";
const char kAboveZero[] = "value must be greater than 0";
const char kAtMostOne[] = "value must be smaller than or equal to 1";
const char kAtLeastOne[] = "value must be greater than or equal to 1";
constexpr float kThird = 0.33333334f;

// Between 0 and 1 inclusive.
float UnitRange(float value)
{
    if (value < 0.0f)
    {
        ErrorString(kAtLeastZero);
        return 0.0f;
    }
    if (value > 1.0f)
    {
        ErrorString(kAtMostOne);
        return 1.0f;
    }
    return value;
}

// Like UnitRange but with no upper limit: a negative value is logged and becomes 0, and larger
// ones pass unchanged.
float AtLeastZero(float value)
{
    if (value < 0.0f)
    {
        ErrorString(kAtLeastZero);
        return 0.0f;
    }
    return value;
}

// Spreads one setting over the three axes, for kit calls that take a coefficient per axis.
physicskit::Vec3 Uniform(float value)
{
    return physicskit::Vec3{value, value, value};
}
} // namespace

// Pushes the settings to the kit cloth, correcting out-of-range values on the way while leaving
// m_Settings as it was. Without a kit cloth it does nothing; Setup calls it once the cloth exists,
// so settings changed earlier are picked up then.
void Cloth::ApplySettings()
{
    physicskit::Cloth* cloth = m_KitCloth;
    if (cloth == nullptr)
        return;
    const ClothSettings& settings = m_Settings;

    // The config is read, changed and written back so that its fields other than stiffness keep
    // their present values.
    physicskit::ClothStretchConfig bending = cloth->getStretchConfig(physicskit::ClothPhase::kBending);
    bending.stiffness = UnitRange(settings.bendingStiffness);
    cloth->setStretchConfig(physicskit::ClothPhase::kBending, bending);

    // The lower bound differs from UnitRange: 0 itself is logged here too, though the value passed
    // on is still 0.
    float stretching = settings.stretchingStiffness;
    if (stretching <= 0.0f)
    {
        ErrorString(kAboveZero);
        stretching = 0.0f;
    }
    else if (stretching > 1.0f)
    {
        ErrorString(kAtMostOne);
        stretching = 1.0f;
    }
    // Both stretch directions get the same stiffness, while bending keeps its own.
    for (const physicskit::ClothPhase phase :
         {physicskit::ClothPhase::kVertical, physicskit::ClothPhase::kHorizontal})
    {
        physicskit::ClothStretchConfig config = cloth->getStretchConfig(phase);
        config.stiffness = stretching;
        cloth->setStretchConfig(phase, config);
    }

    physicskit::ClothTetherConfig tether;
    // Tethers hold free particles to fixed ones, so with no fixed particle the stiffness is 0
    // whatever the setting says. m_HasFixedParticles comes from the particle loop in Setup, which
    // has to run before this.
    tether.stiffness = settings.useTethers && m_HasFixedParticles ? 1.0f : 0.0f;
    tether.stretchLimit = 1.0f;
    cloth->setTetherConfig(tether);

    cloth->setActorFlag(physicskit::kActorDisableGravity, !settings.useGravity);
    cloth->setDampingCoefficient(Uniform(UnitRange(settings.damping)));
    cloth->setLinearInertiaScale(Uniform(settings.inertiaScale));
    cloth->setAngularInertiaScale(Uniform(settings.inertiaScale));
    cloth->setFrictionCoefficient(UnitRange(settings.friction));
    cloth->setCollisionMassScale(AtLeastZero(settings.collisionMassScale));
    cloth->setClothFlag(physicskit::kClothSweptContact, settings.useContinuousCollision);

    // One extra contact point is placed at the centre of each triangle, so colliders can meet the
    // cloth between its particles.
    if (settings.useVirtualParticles)
    {
        const uint32_t triangleCount = static_cast<uint32_t>(m_Triangles.size() / 3);
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        // Each virtual particle takes four numbers: three corner particles and a row in the weight
        // table. Triangle 5 reads m_Triangles 15 to 17 and fills indices 20 to 23.
        indices.resize_uninitialized(static_cast<size_t>(triangleCount) * 4);
        for (uint32_t t = 0; t < triangleCount; ++t)
        {
            indices[4 * t + 0] = m_Triangles[3 * t + 0];
            indices[4 * t + 1] = m_Triangles[3 * t + 1];
            indices[4 * t + 2] = m_Triangles[3 * t + 2];
            // The table has a single row, so the row index is 0 for each triangle.
            indices[4 * t + 3] = 0;
        }
        const physicskit::Vec3 weights{kThird, kThird, kThird};
        cloth->setVirtualParticles(triangleCount, indices.data(), 1, &weights);
    }
    else
        cloth->setVirtualParticles(0, nullptr, 0, nullptr);

    float frequency = settings.solverFrequency;
    if (frequency < 1.0f)
    {
        ErrorString(kAtLeastOne);
        frequency = 1.0f;
    }
    cloth->setSolverFrequency(frequency);
    cloth->setSleepLinearVelocity(AtLeastZero(settings.sleepThreshold));
}

namespace
{
// Where a world point is in the cloth's frame (the root's world position
// and rotation, without its scale).
Vector3f InClothFrame(const Transform* root, const Vector3f& world)
{
    // With no root the cloth's frame is the world, which matches the identity pose RootPose gives
    // in that case.
    if (root == nullptr)
        return world;
    return RotateVectorByQuat(Inverse(root->GetRotation()), world - root->GetPosition());
}

physicskit::ClothCollisionSphere KitSphere(const Vector3f& position, float radius)
{
    physicskit::ClothCollisionSphere sphere;
    sphere.pos = physicskit::Vec3{position.x, position.y, position.z};
    sphere.radius = radius;
    return sphere;
}

// A linear search that returns the position in the list, or -1 when the sphere is not there. The
// position doubles as the kit's sphere index.
int IndexOf(const dynamic_array<SphereCollider*>& list, const SphereCollider* sphere)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == sphere)
            return static_cast<int>(i);
    return -1;
}
} // namespace

// Rebuilds the collider lists and the capsules that join spheres. It is needed when the set of
// colliders changes; for colliders that only moved, UpdateSphereBuffer is enough. The lists are
// rebuilt even without a kit cloth.
void Cloth::UpdateCollisionShapes()
{
    m_UniqueSpheres.clear();
    m_UsedCapsules.clear();
    dynamic_array<uint32_t> pairs(kMemTempAlloc);
    for (const ClothSphereColliderPair& pair : m_SphereColliders)
    {
        SphereCollider* first = pair.first;
        SphereCollider* second = pair.second;
        // A sphere used in several pairs is stored once, and those pairs share its index. A pair
        // with only one sphere set still adds that sphere.
        if (first != nullptr && IndexOf(m_UniqueSpheres, first) < 0)
            m_UniqueSpheres.push_back(first);
        if (second != nullptr && IndexOf(m_UniqueSpheres, second) < 0)
            m_UniqueSpheres.push_back(second);
        // Two different spheres are joined into a tapered capsule. The same sphere given twice
        // stays a plain sphere.
        if (first != nullptr && second != nullptr && first != second)
        {
            pairs.push_back(static_cast<uint32_t>(IndexOf(m_UniqueSpheres, first)));
            pairs.push_back(static_cast<uint32_t>(IndexOf(m_UniqueSpheres, second)));
        }
    }
    // This must follow the sphere loop, because the indices below count on m_UniqueSpheres having
    // its final size.
    for (const PPtr<CapsuleCollider>& reference : m_CapsuleColliders)
    {
        CapsuleCollider* capsule = reference;
        if (capsule == nullptr)
            continue;
        // A capsule collider becomes two end spheres stored after the unique ones. With 3 unique
        // spheres and one capsule already taken, the index is 3 + 2 * 1 = 5, so this capsule joins
        // spheres 5 and 6.
        const uint32_t index = static_cast<uint32_t>(m_UniqueSpheres.size() + 2 * m_UsedCapsules.size());
        pairs.push_back(index);
        pairs.push_back(index + 1);
        m_UsedCapsules.push_back(capsule);
    }
    if (m_KitCloth == nullptr)
        return;
    // The spheres first, so the capsules name spheres that exist.
    m_KitCloth->setCollisionSpheres(nullptr, 0);
    UpdateSphereBuffer();
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        m_KitCloth->addCollisionCapsule(pairs[i], pairs[i + 1]);
}

// Recomputes sphere positions and radii in the cloth's frame and uploads them. The order, unique
// spheres and then two per capsule, must match the indices worked out in UpdateCollisionShapes, or
// capsules would join the wrong spheres.
void Cloth::UpdateSphereBuffer()
{
    m_SphereBuffer.clear();
    // These are plain pointers gathered by UpdateCollisionShapes, so the colliders must still
    // exist when this runs.
    for (SphereCollider* sphere : m_UniqueSpheres)
    {
        const Transform& transform = sphere->GetGameObject().GetTransform();
        m_SphereBuffer.push_back(
            KitSphere(InClothFrame(m_Root, transform.TransformPoint(sphere->GetCenter())),
                      SphereCollider::ScaledRadius(sphere->GetRadius(), transform.GetLossyScale())));
    }
    for (CapsuleCollider* capsule : m_UsedCapsules)
    {
        float radius = 0.0f, height = 0.0f;
        capsule->GetScaledDimensions(radius, height);
        Vector3f centre;
        Quaternionf rotation;
        capsule->GetWorldPose(centre, rotation);
        Vector3f axis(0.0f, 0.0f, 0.0f);
        // The end spheres sit half the height from the centre along the collider's own axis.
        // Height 2 and direction 1 give (0, 1, 0), which is then rotated into the world and both
        // added to and subtracted from the centre.
        axis[capsule->GetDirection()] = 0.5f * height;
        const Vector3f half = RotateVectorByQuat(capsule->GetGameObject().GetTransform().GetRotation(), axis);
        m_SphereBuffer.push_back(KitSphere(InClothFrame(m_Root, centre + half), radius));
        m_SphereBuffer.push_back(KitSphere(InClothFrame(m_Root, centre - half), radius));
    }
    if (m_KitCloth != nullptr)
        m_KitCloth->setCollisionSpheres(m_SphereBuffer.data(), static_cast<uint32_t>(m_SphereBuffer.size()));
}

namespace
{
// The largest finite float. Distances below it count as limits; this value and infinity mean no
// limit.
constexpr float kUnbounded = 3.4028235e38f;

// Copies bytes instead of casting the pointer, so the vertex data may have any stride and
// alignment.
Vector3f ReadVector(const uint8_t* buffer, size_t index, uint32_t stride)
{
    Vector3f v;
    std::memcpy(&v, buffer + index * stride, sizeof(v));
    return v;
}
void WriteVector(uint8_t* buffer, size_t index, uint32_t stride, const Vector3f& v)
{
    std::memcpy(buffer + index * stride, &v, sizeof(v));
}
physicskit::Vec3 ToKit(const Vector3f& v)
{
    return physicskit::Vec3{v.x, v.y, v.z};
}
Vector3f FromKit(const physicskit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// The root's pose as the kit takes it: rotation and position only, with scale left out.
physicskit::Transform RootPose(const Transform* root)
{
    if (root == nullptr)
        return physicskit::Transform();
    const Quaternionf q = root->GetRotation();
    return physicskit::Transform{physicskit::Quat{q.x, q.y, q.z, q.w}, ToKit(root->GetPosition())};
}

// Each triangle's face normal added to its corners, each sum normalised
// (zero when too short to say).
void ParticleNormals(const dynamic_array<uint16_t>& triangles, const Vector3f* positions, size_t count,
                     dynamic_array<Vector3f>& normals)
{
    // Emptying first makes the fill reach each entry. Resizing alone would leave old normals in
    // place to be added to.
    normals.resize_uninitialized(0);
    normals.resize_fill(count, Vector3f(0, 0, 0));
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const uint16_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a >= count || b >= count || c >= count)
            continue;
        // The cross product is left at its full length, twice the triangle's area, so large
        // triangles count for more in the sum.
        const Vector3f face = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vector3f& normal : normals)
    {
        const float length = Magnitude(normal);
        normal = length > 1e-5f ? normal / length : Vector3f(0, 0, 0);
    }
}
// Constraint radii describe spheres and can take only one scale, so the three axes are averaged:
// (1, 2, 3) gives 2.
float AverageScale(const Transform* root)
{
    if (root == nullptr)
        return 1.0f;
    const Vector3f s = root->GetLossyScale();
    return (s.x + s.y + s.z) / 3.0f;
}
} // namespace

// Prepares the cloth for a step from freshly skinned vertices. Positions and normals share one
// stride and are used unconverted, so they must already be in the cloth's frame. Both buffers must
// stay valid until FinishStep, which writes the result into them.
void Cloth::UpdateFromSkin(void* positions, void* normals, uint32_t stride)
{
    // Comes first because Setup may replace or drop the kit cloth, which is read only afterwards.
    if (MeshChanged())
        Setup();
    const SkinnedMeshClothHooks& hooks = GetSkinnedMeshClothHooks();
    if (Component* renderer = m_Renderer; renderer != nullptr && hooks.getRoot != nullptr)
        m_Root = hooks.getRoot(*renderer);
    physicskit::Cloth* cloth = m_KitCloth;
    if (cloth == nullptr || positions == nullptr || m_Particles.size() != cloth->getNbParticles())
        return;
    const uint8_t* skinned = static_cast<const uint8_t*>(positions);
    const uint8_t* skinnedNormals = static_cast<const uint8_t*>(normals);
    const size_t particleCount = m_Particles.size();
    // Coefficients are indexed by particle below, so the array must be as long as m_Particles.
    m_Coefficients.resize_initialized(particleCount);
    // A mesh vertex whose map entry names no particle is passed over.
    auto particleOf = [&](size_t vertex) { return static_cast<size_t>(m_VertexMap[vertex]); };
    const size_t vertexCount = m_VertexMap.size();

    const physicskit::Transform rootPose = RootPose(m_Root);
    // In normal play only the target pose is set, leaving the cloth to react to the root's
    // movement.
    cloth->setTargetPose(rootPose);
    // Here the cloth is placed instead of moved: particles jump to the skinned shape and the pose
    // is set at once, so the jump adds no motion. Only positions are replaced; the inverse weights
    // from Setup remain. The teleport request lasts for one update.
    if (m_Teleport || !IsApplicationPlaying())
    {
        for (size_t v = 0; v < vertexCount; ++v)
            if (particleOf(v) < particleCount)
                m_Particles[particleOf(v)].pos = ToKit(ReadVector(skinned, v, stride));
        cloth->setParticles(m_Particles.data());
        cloth->setGlobalPose(rootPose);
        m_Teleport = false;
    }

    const float scale = AverageScale(m_Root);
    // A particle no vertex names is left free by both kinds of constraint.
    dynamic_array<physicskit::ClothParticleConstraint> constraints(
        particleCount, physicskit::ClothParticleConstraint{physicskit::Vec3{0, 0, 0}, kUnbounded},
        kMemTempAlloc);
    bool anyBounded = false;
    for (size_t v = 0; v < vertexCount; ++v)
    {
        const size_t p = particleOf(v);
        if (p >= particleCount)
            continue;
        // When several vertices name one particle, the last of them decides its constraint.
        const float maxDistance = m_Coefficients[p].maxDistance;
        constraints[p].pos = ToKit(ReadVector(skinned, v, stride));
        // The limit is scaled to match the particles: 0.5 under an average scale of 2 allows 1.0.
        // An unlimited distance is kept as it is, since scaling it could overflow.
        constraints[p].radius = maxDistance < kUnbounded ? maxDistance * scale : kUnbounded;
        anyBounded = anyBounded || maxDistance < kUnbounded;
    }
    // A blend factor other than 1 needs the constraints even when none is limited, because
    // ReadBack takes the skinned positions from them. Otherwise constraints from an earlier update
    // are removed.
    if (anyBounded || m_BlendFactor != 1.0f)
        cloth->setMotionConstraints(constraints.data());
    else if (cloth->getNbMotionConstraints() > 0)
        cloth->setMotionConstraints(nullptr);

    if (skinnedNormals != nullptr)
    {
        const float extents = Magnitude(m_MeshExtents);
        constraints.resize_uninitialized(0);
        constraints.resize_fill(particleCount,
                                physicskit::ClothParticleConstraint{physicskit::Vec3{0, 0, 0}, 0.0f});
        anyBounded = false;
        for (size_t v = 0; v < vertexCount; ++v)
        {
            const size_t p = particleOf(v);
            if (p >= particleCount)
                continue;
            const Coefficients& c = m_Coefficients[p];
            const Vector3f position = ReadVector(skinned, v, stride);
            // An unbounded sphere distance keeps the particle nowhere: a
            // constraint of radius 0 at the skinned position.
            if (!(c.collisionSphereDistance < kUnbounded))
            {
                constraints[p] = physicskit::ClothParticleConstraint{ToKit(position), 0.0f};
                continue;
            }
            // Sizes a sphere behind the surface that the particle must stay out of. Distance 0.1,
            // maxDistance 0.25 and extents 2 give a reach of 0.5; at scale 1 the centre lies 0.6
            // behind the skinned position with radius 0.5, so its near side is 0.1 behind. An
            // unlimited maxDistance falls back to the mesh extents.
            const float reach = std::min(extents, 2.0f * c.maxDistance);
            const Vector3f normal = ReadVector(skinnedNormals, v, stride);
            constraints[p].pos = ToKit(position - normal * (c.collisionSphereDistance + reach));
            constraints[p].radius = reach * scale;
            anyBounded = true;
        }
        if (anyBounded)
            cloth->setSeparationConstraints(constraints.data());
        else if (cloth->getNbSeparationConstraints() > 0)
            cloth->setSeparationConstraints(nullptr);
    }

    m_SkinPositions = static_cast<uint8_t*>(positions);
    m_SkinNormals = static_cast<uint8_t*>(normals);
    m_SkinStride = stride;
    // Done after m_Root is refreshed, so the colliders are placed relative to the same root pose
    // the cloth was given.
    UpdateSphereBuffer();
}

// Copies solved particles into m_Particles and on to the skinned vertices. It needs the buffers
// recorded by UpdateFromSkin and does nothing without them.
void Cloth::ReadBack()
{
    physicskit::Cloth* cloth = m_KitCloth;
    if (cloth == nullptr || m_SkinPositions == nullptr || m_Particles.size() != cloth->getNbParticles())
        return;
    const size_t particleCount = m_Particles.size();
    physicskit::ClothParticle* simulated = cloth->lockParticleData();
    dynamic_array<physicskit::ClothParticleConstraint> targets(kMemTempAlloc);
    // Blending needs one motion constraint per particle, as their centres hold the skinned
    // positions. If the counts differ, the simulated positions are used unblended.
    const bool blend = m_BlendFactor != 1.0f && cloth->getNbMotionConstraints() == particleCount;
    if (blend)
    {
        targets.resize_uninitialized(particleCount);
        cloth->getMotionConstraints(targets.data());
    }
    for (size_t p = 0; p < particleCount; ++p)
    {
        Vector3f position = FromKit(simulated[p].pos);
        // A factor of 0.25 gives a quarter of the simulated position and three quarters of the
        // skinned one. The result goes to m_Particles and the mesh, not back into the solver.
        if (blend)
            position = position * m_BlendFactor + FromKit(targets[p].pos) * (1.0f - m_BlendFactor);
        m_Particles[p].pos = ToKit(position);
    }
    const size_t vertexCount = m_VertexMap.size();
    for (size_t v = 0; v < vertexCount; ++v)
        if (m_VertexMap[v] < particleCount)
            WriteVector(m_SkinPositions, v, m_SkinStride, FromKit(m_Particles[m_VertexMap[v]].pos));
    if (m_SkinNormals != nullptr)
    {
        dynamic_array<Vector3f> positions(particleCount, kMemTempAlloc);
        for (size_t p = 0; p < particleCount; ++p)
            positions[p] = FromKit(m_Particles[p].pos);
        // Normals are rebuilt from the blended positions, so they fit what is drawn. Vertices that
        // share a particle get the same normal.
        ParticleNormals(m_Triangles, positions.data(), particleCount, m_Normals);
        for (size_t v = 0; v < vertexCount; ++v)
            if (m_VertexMap[v] < particleCount)
                WriteVector(m_SkinNormals, v, m_SkinStride, m_Normals[m_VertexMap[v]]);
    }
    cloth->unlockParticleData();
    const physicskit::Bounds3 bounds = cloth->getWorldBounds();
    // The kit gives two corners, kept here as centre and half size: (0, 0, 0) and (2, 4, 2) become
    // (1, 2, 1) and (1, 2, 1).
    m_BoundsCenter = (FromKit(bounds.minimum) + FromKit(bounds.maximum)) * 0.5f;
    m_BoundsExtents = (FromKit(bounds.maximum) - FromKit(bounds.minimum)) * 0.5f;
    m_HasBounds = true;
}

// Returns false and leaves both outputs untouched when there is no cloth. The cloth test matters
// after Release, which does not reset m_HasBounds.
bool Cloth::GetBounds(Vector3f& center, Vector3f& extents) const
{
    if (m_KitCloth == nullptr || !m_HasBounds)
        return false;
    center = m_BoundsCenter;
    extents = m_BoundsExtents;
    return true;
}

namespace
{
constexpr int kSkinnedMeshRendererClassID = 137;
} // namespace

// Only records the owner. Setup searches this object for the renderer and reports a missing one
// under this instance ID.
void Cloth::SetOwner(GameObject* gameObject, int32_t instanceID)
{
    m_GameObject = PPtr<GameObject>(gameObject);
    m_InstanceID = instanceID;
}

Mesh* Cloth::GetMesh() const
{
    return m_Mesh;
}

// Drops the kit objects and unhooks from the renderer. The mesh, its vertex count and the
// coefficients are kept, so Setup can tell whether the same mesh is coming back. Pointers are
// cleared, so a repeated call finds nothing to release.
void Cloth::Release()
{
    // A cloth that is not owned is merely forgotten. An owned one leaves its scene before it is
    // released, and the fabric it was built from goes after it.
    if (m_KitCloth != nullptr && m_OwnsKitCloth)
    {
        if (physicskit::Scene* scene = m_KitCloth->getScene())
            scene->removeActor(*m_KitCloth);
        m_KitCloth->release();
    }
    m_KitCloth = nullptr;
    m_OwnsKitCloth = false;
    if (m_Fabric != nullptr)
        m_Fabric->release();
    m_Fabric = nullptr;
    m_SkinPositions = nullptr;
    m_SkinNormals = nullptr;
    const SkinnedMeshClothHooks& hooks = GetSkinnedMeshClothHooks();
    Component* renderer = m_Renderer;
    // Tells the renderer to let go of this object, which Setup had registered with it.
    if (renderer != nullptr && hooks.setCloth != nullptr)
        hooks.setCloth(*renderer, nullptr);
    m_Renderer = PPtr<Component>();
}

// The vertex count is compared as well, to notice a mesh that was edited in place. Without a
// renderer there is nothing to compare, and the answer is false.
bool Cloth::MeshChanged() const
{
    const SkinnedMeshClothHooks& hooks = GetSkinnedMeshClothHooks();
    Component* renderer = m_Renderer;
    if (renderer == nullptr || hooks.getMesh == nullptr)
        return false;
    Mesh* mesh = hooks.getMesh(*renderer);
    return mesh != static_cast<Mesh*>(m_Mesh) ||
           (mesh != nullptr && mesh->GetVertexCount() != m_MeshVertexCount);
}

// Builds everything again from the renderer's current mesh. Each early return leaves m_KitCloth
// null, which the other methods take as having no cloth.
void Cloth::Setup()
{
    Release();
    const SkinnedMeshClothHooks& hooks = GetSkinnedMeshClothHooks();
    GameObject* gameObject = m_GameObject;
    Component* renderer = gameObject != nullptr
                              ? gameObject->FindComponentByExactClassID(kSkinnedMeshRendererClassID)
                              : nullptr;
    if (renderer == nullptr || hooks.getMesh == nullptr || hooks.setCloth == nullptr ||
        hooks.getRoot == nullptr)
    {
        ErrorStringObject("Cannot initialize Cloth: Missing SkinnedMeshRenderer component", m_InstanceID);
        return;
    }
    m_Renderer = PPtr<Component>(renderer);
    hooks.setCloth(*renderer, this);
    Mesh* mesh = hooks.getMesh(*renderer);
    if (mesh == nullptr)
        return;
    // Coefficients belong to particles of one particular mesh, so they are discarded for another
    // mesh but survive a rebuild on the same one.
    if (mesh != static_cast<Mesh*>(m_Mesh) || mesh->GetVertexCount() != m_MeshVertexCount)
        m_Coefficients.clear();
    // Recorded before the steps that can fail, so that MeshChanged does not ask for a new Setup on
    // each update when this mesh cannot be used.
    m_Mesh = PPtr<Mesh>(mesh);
    m_MeshVertexCount = mesh->GetVertexCount();
    m_Root = hooks.getRoot(*renderer);

    dynamic_array<Vector3f> positions(kMemTempAlloc);
    if (!ExtractCollisionMeshData(*mesh, positions, m_Triangles, m_VertexMap))
    {
        ErrorString("Cannot initialize Cloth: Unable to extract collision mesh");
        return;
    }
    // A triangle with two equal corners gives way to the last one.
    for (size_t t = 0; t + 2 < m_Triangles.size();)
    {
        const uint16_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        if (a != b && b != c && a != c)
        {
            t += 3;
            continue;
        }
        // The index t stays put so that the triangle moved in is tested too. With 12 indices and a
        // bad triangle at 3, indices 9 to 11 move to 3 to 5, the size becomes 9 and t is still 3.
        // A bad last triangle is copied onto itself and cut off.
        const size_t last = m_Triangles.size() - 3;
        for (int k = 0; k < 3; ++k)
            m_Triangles[t + k] = m_Triangles[last + k];
        m_Triangles.resize_uninitialized(last);
    }
    const size_t particleCount = positions.size();
    ParticleNormals(m_Triangles, positions.data(), particleCount, m_Normals);
    m_MeshExtents = mesh->GetBounds().GetExtent();

    PhysicsManager* manager = GetPhysicsManagerPtr();
    physicskit::Scene* scene = manager != nullptr ? manager->CreateClothScene() : nullptr;
    physicskit::Physics* physics = GetPhysicsObject();
    if (scene == nullptr || physics == nullptr)
        return;
    m_Coefficients.resize_initialized(particleCount);

    // The cloth's pose has no scale, so the root's world scale is built into the particle
    // positions.
    const Matrix3x3f scale = m_Root != nullptr ? m_Root->GetWorldScaleMatrix() : Matrix3x3f::identity;
    m_Particles.resize_uninitialized(particleCount);
    m_HasFixedParticles = false;
    bool anyFree = false;
    for (size_t p = 0; p < particleCount; ++p)
    {
        // A maxDistance of 0 pins the particle: its inverse weight of 0 acts as infinite mass. Any
        // larger distance gives it weight 1 and lets it move.
        const bool free = m_Coefficients[p].maxDistance > 0.0f;
        m_Particles[p].pos = ToKit(scale.MultiplyVector3(positions[p]));
        m_Particles[p].invWeight = free ? 1.0f : 0.0f;
        anyFree = anyFree || free;
        m_HasFixedParticles = m_HasFixedParticles || !free;
    }
    // This also covers a mesh that yields no particles at all.
    if (!anyFree)
    {
        LogString("All cloth particles are fixed so the Cloth component is not initialized");
        return;
    }

    static_assert(sizeof(physicskit::ClothParticle) == 16, "a position and the inverse mass");
    physicskit::ClothMeshDesc desc;
    // The descriptor points straight into m_Particles; the stride steps over the inverse weight to
    // reach the next position.
    desc.points.count = static_cast<uint32_t>(particleCount);
    desc.points.stride = sizeof(physicskit::ClothParticle);
    desc.points.data = m_Particles.data();
    desc.triangles.count = static_cast<uint32_t>(m_Triangles.size() / 3);
    desc.triangles.stride = 3 * sizeof(uint16_t);
    desc.triangles.data = m_Triangles.data();
    Vector3f gravity = FromKit(scene->getGravity());
    // The points are in the root's frame, so gravity is turned into that frame as well. It is a
    // direction, so the root's position plays no part.
    if (m_Root != nullptr)
        gravity = RotateVectorByQuat(Inverse(m_Root->GetRotation()), gravity);
    m_Fabric = physicskit::CreateClothFabric(*physics, desc, ToKit(gravity));
    if (m_Fabric == nullptr)
    {
        ErrorString("Cannot initialize Cloth: Could not create PhysX PxClothFabric");
        return;
    }

    // Created at the identity pose; UpdateFromSkin supplies the root's pose later.
    m_KitCloth = physicskit::CreateCloth(physicskit::Transform(), *m_Fabric, m_Particles.data());
    if (m_KitCloth == nullptr)
    {
        m_Fabric->release();
        m_Fabric = nullptr;
        return;
    }
    m_OwnsKitCloth = true;
    // Needs m_KitCloth to be set, since otherwise only the lists would be rebuilt and no shapes
    // would reach the kit.
    UpdateCollisionShapes();
    m_KitCloth->userData = this;
    scene->addActor(*m_KitCloth);
    m_SkinPositions = nullptr;
    m_SkinNormals = nullptr;
    const physicskit::Bounds3 bounds = m_KitCloth->getWorldBounds();
    m_BoundsCenter = (FromKit(bounds.minimum) + FromKit(bounds.maximum)) * 0.5f;
    m_BoundsExtents = (FromKit(bounds.maximum) - FromKit(bounds.minimum)) * 0.5f;
    m_HasBounds = true;
    ApplySettings();
}

// Ends a step. With the buffer pointers dropped, another ReadBack before the next UpdateFromSkin
// does nothing and cannot write to old vertex memory.
void Cloth::FinishStep()
{
    ReadBack();
    m_SkinPositions = nullptr;
    m_SkinNormals = nullptr;
}
