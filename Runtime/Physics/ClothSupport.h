#pragma once

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class CapsuleCollider;
class Component;
class GameObject;
class Mesh;
class SphereCollider;
class Transform;

// Two sphere colliders the cloth collides with; when both are there and
// differ, also the capsule between them.
struct ClothSphereColliderPair
{
    PPtr<SphereCollider> first;
    PPtr<SphereCollider> second;
};

// The settings part of a cloth: the values a cloth component keeps and how
// they reach its kit cloth. The cloth component kind is not part of this
// build; a provided one keeps a Cloth and its kit cloth here.
struct ClothSettings
{
    float bendingStiffness = 1.0f;
    float stretchingStiffness = 1.0f;
    bool useTethers = true;
    bool useGravity = true;
    float damping = 0.0f;
    float inertiaScale = 1.0f;
    float friction = 0.5f;
    float collisionMassScale = 0.0f;
    bool useContinuousCollision = false;
    bool useVirtualParticles = false;
    float solverFrequency = 120.0f;
    float sleepThreshold = 0.1f;
};

class Cloth
{
public:
    Cloth() = default;
    Cloth(const Cloth&) = delete;
    Cloth& operator=(const Cloth&) = delete;
    ~Cloth() { Release(); }

    // The game object whose skinned mesh renderer drives the cloth, and the
    // instance ID of the component that keeps this cloth (for messages).
    void SetOwner(GameObject* gameObject, int32_t instanceID);

    // Builds the kit cloth from the renderer's mesh: the welded vertices
    // become particles (fixed where their max distance is 0), cooked into a
    // fabric, in the cloth scene with this cloth as its user data. Logs and
    // leaves the cloth without a kit cloth when that cannot be done.
    void Setup();
    // Takes the kit cloth out of its scene and releases it and its fabric,
    // and unlinks the renderer. A kit cloth given by SetKitCloth is only
    // forgotten.
    void Release();

    // A kit cloth the settings go to (not owned); null while there is none.
    void SetKitCloth(physicskit::Cloth* cloth) { m_KitCloth = cloth; }
    physicskit::Cloth* GetKitCloth() const { return m_KitCloth; }
    // The cooked triangles (three 16-bit indices each) virtual particles and
    // the read-back's normals are made of.
    void SetTriangles(const dynamic_array<uint16_t>& triangles) { m_Triangles = triangles; }
    void SetHasFixedParticles(bool fixed) { m_HasFixedParticles = fixed; }
    bool HasFixedParticles() const { return m_HasFixedParticles; }

    // The skinned renderer's root: its world position and rotation are the
    // cloth's frame. Given by the renderer side, which owns it.
    void SetRoot(Transform* root) { m_Root = root; }
    Transform* GetRoot() const { return m_Root; }
    dynamic_array<ClothSphereColliderPair>& GetSphereColliders() { return m_SphereColliders; }
    dynamic_array<PPtr<CapsuleCollider>>& GetCapsuleColliders() { return m_CapsuleColliders; }

    // The distinct sphere colliders of the pairs, the capsules among them
    // and the capsule colliders, to the kit cloth (spheres and capsules).
    void UpdateCollisionShapes();
    // The collision spheres where their colliders are now: a sphere
    // collider's world centre in the cloth's frame with its scaled radius; a
    // capsule collider as two spheres half its scaled cylinder length either
    // side of its centre along its axis.
    void UpdateSphereBuffer();

    // Each particle's max distance from its skinned position and its
    // collision-sphere distance; new entries are unbounded.
    struct Coefficients
    {
        float maxDistance = 3.4028235e38f;
        float collisionSphereDistance = 3.4028235e38f;
    };
    // What the cloth was built from: the particles (the cloth's copy), each
    // mesh vertex's particle and the extents of the mesh's bounds.
    void SetParticles(const dynamic_array<physicskit::ClothParticle>& particles) { m_Particles = particles; }
    const dynamic_array<physicskit::ClothParticle>& GetParticles() const { return m_Particles; }
    void SetVertexMap(const dynamic_array<uint16_t>& vertexMap) { m_VertexMap = vertexMap; }
    void SetMeshExtents(const Vector3f& extents) { m_MeshExtents = extents; }
    dynamic_array<Coefficients>& GetCoefficients() { return m_Coefficients; }
    // The next update copies the skinned positions into the particles.
    void Teleport() { m_Teleport = true; }
    // How much of the simulated position the read-back keeps (1: all of it);
    // the rest is the skinned one.
    void SetBlendFactor(float blend) { m_BlendFactor = blend; }

    // The skinned vertices of the mesh (normals may be null), each advancing
    // by the stride: the kit cloth's target pose, its particles after a
    // teleport or while the application is not playing, its motion and
    // separation constraints and collision spheres. The buffers are kept for
    // ReadBack.
    void UpdateFromSkin(void* positions, void* normals, uint32_t stride);
    // The simulated particles, blended toward the skinned ones when the blend
    // factor is below 1, into the kept skin buffers (normals recomputed), and
    // the cloth's bounds.
    void ReadBack();
    // After a step of the cloth scene: the results into the skin buffers of
    // this frame's update, which are then forgotten (the renderer may free
    // them before the next).
    void FinishStep();
    // The renderer's mesh the cloth was built from, and its vertex count then.
    Mesh* GetMesh() const;
    const dynamic_array<Vector3f>& GetNormals() const { return m_Normals; }
    const dynamic_array<uint16_t>& GetTriangles() const { return m_Triangles; }
    const dynamic_array<uint16_t>& GetVertexMap() const { return m_VertexMap; }
    // False before the set-up or first read-back of a kit cloth.
    bool GetBounds(Vector3f& center, Vector3f& extents) const;

    ClothSettings& GetSettings() { return m_Settings; }
    const ClothSettings& GetSettings() const { return m_Settings; }

    // Every setting to the kit cloth, in a fixed order; a value outside its
    // range logs an error and the nearest allowed value is used.
    void ApplySettings();

private:
    // The renderer's mesh or its vertex count differ from the built ones.
    bool MeshChanged() const;

    PPtr<GameObject> m_GameObject;
    int32_t m_InstanceID = 0;
    PPtr<Component> m_Renderer;
    PPtr<Mesh> m_Mesh;
    uint32_t m_MeshVertexCount = 0;
    // Made by Setup: released with the cloth.
    physicskit::ClothFabric* m_Fabric = nullptr;
    bool m_OwnsKitCloth = false;
    dynamic_array<Vector3f> m_Normals = dynamic_array<Vector3f>(kMemPhysics);
    physicskit::Cloth* m_KitCloth = nullptr;
    dynamic_array<uint16_t> m_Triangles = dynamic_array<uint16_t>(kMemPhysics);
    bool m_HasFixedParticles = false;
    ClothSettings m_Settings;
    Transform* m_Root = nullptr;
    dynamic_array<ClothSphereColliderPair> m_SphereColliders =
        dynamic_array<ClothSphereColliderPair>(kMemPhysics);
    dynamic_array<PPtr<CapsuleCollider>> m_CapsuleColliders =
        dynamic_array<PPtr<CapsuleCollider>>(kMemPhysics);
    // Built by UpdateCollisionShapes: the distinct sphere colliders, then
    // the sphere list's index pairs made capsules.
    dynamic_array<SphereCollider*> m_UniqueSpheres = dynamic_array<SphereCollider*>(kMemPhysics);
    dynamic_array<CapsuleCollider*> m_UsedCapsules = dynamic_array<CapsuleCollider*>(kMemPhysics);
    dynamic_array<physicskit::ClothCollisionSphere> m_SphereBuffer =
        dynamic_array<physicskit::ClothCollisionSphere>(kMemPhysics);
    dynamic_array<physicskit::ClothParticle> m_Particles =
        dynamic_array<physicskit::ClothParticle>(kMemPhysics);
    dynamic_array<uint16_t> m_VertexMap = dynamic_array<uint16_t>(kMemPhysics);
    dynamic_array<Coefficients> m_Coefficients = dynamic_array<Coefficients>(kMemPhysics);
    Vector3f m_MeshExtents = Vector3f(0, 0, 0);
    bool m_Teleport = false;
    float m_BlendFactor = 1.0f;
    uint8_t* m_SkinPositions = nullptr;
    uint8_t* m_SkinNormals = nullptr;
    uint32_t m_SkinStride = 0;
    bool m_HasBounds = false;
    Vector3f m_BoundsCenter = Vector3f(0, 0, 0);
    Vector3f m_BoundsExtents = Vector3f(0, 0, 0);
};
