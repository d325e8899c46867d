#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Camera/BitFieldTransfer.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Foundation/Runtime/ParticleCollisionVoxelCache.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Serialize/PPtrTransfer.h"

class ConvertingRead;
class ParticleArrays;
struct ParticlePlaybackSettings;
struct ParticlePlaybackState;

// The input of a world query: the particle's index within the cast window
// in the first word, start and end points, and the radius's bits in the last.
using ParticleCollisionSegment = RaycastSegment;
// The output of a 3D world query: the segment index, hit point and normal,
// the collider and its body (the collider itself without one).
using ParticleCollisionHit = RaycastSegmentHit;

// The plane a particle touches in a step: normal and distance (the largest
// float when none), the collider ID shifted left by one over the exact flag
// in bit 0 (a cached plane is not exact), and the body ID.
struct ParticleCollisionContact
{
    Vector3f normal;
    float distance;
    uint32_t colliderAndExact;
    int32_t bodyID;

    int32_t GetColliderID() const { return static_cast<int32_t>(colliderAndExact) >> 1; }
    bool IsExact() const { return (colliderAndExact & 1u) != 0; }
    void Set(const Vector3f& n, float d, int32_t colliderID, int32_t body, bool exact)
    {
        normal = n;
        distance = d;
        colliderAndExact = (static_cast<uint32_t>(colliderID) << 1) | (exact ? 1u : 0u);
        bodyID = body;
    }
};

// Particle collisions with up to six planes or with the world's colliders.
// The module keeps its whole stored form; the collision work lives with the
// module's update.
class CollisionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxPlanes = 6;

    CollisionModule();
    // Copied, never moved: a moved module would still copy the voxel cache's
    // table, which allocates.
    CollisionModule(const CollisionModule&) = default;
    CollisionModule& operator=(const CollisionModule&) = default;
    static const char* GetTypeString() { return "CollisionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // Dampen and energy loss to [0, 1], bounce to [0, 2] (fast forms
    // rebuilt); "radiusScale" at least 0.01.
    void CheckConsistency();
    // From the system's seed, or from the process-wide counter when it is 0.
    void SetRandomSeed(uint32_t randomSeed);

    // Main thread, before an update (plane type): the resolving plane
    // transforms as world planes (unit normal, distance) in the state.
    void BuildPlanes(ParticlePlaybackState& state) const;
    // Local simulation: the planes carried into the system's space.
    static void PlanesToLocal(ParticlePlaybackState& state);
    static void FreePlanes(ParticlePlaybackState& state);
    // After a step has aged and moved the particles from `first` on: each
    // particle touching or crossing a plane is put back on it with its
    // velocity reflected, bounced and damped, aged by the energy loss, and
    // killed when it dies or is slower than "minKillSpeed". World collisions
    // cast each particle's step through the registered 3D or 2D query
    // interface (from the update job's thread); without one they do nothing.
    void Update(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                ParticleArrays& particles, size_t first, float step);

    const ParticleCollisionVoxelCache& GetVoxelCache() const { return m_VoxelCache; }

    int32_t type;
    int32_t collisionMode;
    PPtr<Transform> m_Planes[kMaxPlanes];
    MinMaxCurve m_Dampen;
    MinMaxCurve m_Bounce;
    MinMaxCurve m_EnergyLossOnCollision;
    float minKillSpeed;
    float radiusScale;
    uint32_t collidesWith;
    int32_t maxCollisionShapes;
    int32_t quality;
    float voxelSize;
    bool collisionMessages;
    bool collidesWithDynamic;
    bool interiorCollisions;
    Rand m_Random;

private:
    void UpdatePlanes(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                      ParticleArrays& particles, size_t first);
    void UpdateWorld(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                     ParticleArrays& particles, size_t first, float step);
    // Contacts of the cast window's particles from one batched query; false
    // when no query interface is registered or nothing was cast.
    bool CastWorldSegments(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                           const ParticleArrays& particles, size_t first, float step,
                           ParticleCollisionContact* contacts, size_t& windowBegin, size_t& windowEnd);
    // Cached planes for the particles of [from, to); true when any was found.
    bool LookupCachedContacts(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                              const ParticleArrays& particles, size_t first, size_t from, size_t to,
                              float step, ParticleCollisionContact* contacts) const;
    void ApplyCollisions(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                         ParticleArrays& particles, size_t first, float step,
                         ParticleCollisionContact* contacts);
    // The response at hit point h on the plane with normal n; true when the
    // particle dies (the caller kills it).
    bool Respond(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                 ParticleArrays& particles, size_t i, const Vector3f& n, const Vector3f& h,
                 int32_t colliderID, int32_t bodyID);

    // Planes found by world casts, by cell and direction; kept across frames.
    ParticleCollisionVoxelCache m_VoxelCache;
};

template <class TransferFunction> void CollisionModule::Transfer(TransferFunction& transfer)
{
    static const char* const kPlaneNames[kMaxPlanes] = {"plane0", "plane1", "plane2",
                                                        "plane3", "plane4", "plane5"};
    transfer.SetVersion(2);
    bool legacy = false;
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
        legacy = transfer.IsVersionSmallerOrEqual(1);
    ParticleSystemModule::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
    {
        for (int i = 0; i < kMaxPlanes; ++i)
            transfer.Transfer(m_Planes[i], kPlaneNames[i]);
    }
    else
    {
        transfer.Transfer(type, "type");
        transfer.Transfer(collisionMode, "collisionMode");
        for (int i = 0; i < kMaxPlanes; ++i)
            transfer.Transfer(m_Planes[i], kPlaneNames[i]);
        transfer.Transfer(m_Dampen, "m_Dampen");
        transfer.Transfer(m_Bounce, "m_Bounce");
        transfer.Transfer(m_EnergyLossOnCollision, "m_EnergyLossOnCollision");
        transfer.Transfer(minKillSpeed, "minKillSpeed");
        transfer.Transfer(radiusScale, "radiusScale");
        BitFieldTransfer mask{&collidesWith};
        transfer.Transfer(mask, "collidesWith");
        transfer.Transfer(maxCollisionShapes, "maxCollisionShapes");
        transfer.Transfer(quality, "quality");
        transfer.Transfer(voxelSize, "voxelSize");
        transfer.Transfer(collisionMessages, "collisionMessages");
        transfer.Transfer(collidesWithDynamic, "collidesWithDynamic");
        transfer.Transfer(interiorCollisions, "interiorCollisions");
        transfer.Align();
        // Older data kept the three collision factors as plain numbers.
        if (legacy)
        {
            {
                MinMaxCurve* curves[3] = {&m_Dampen, &m_Bounce, &m_EnergyLossOnCollision};
                static const char* const kLegacyNames[3] = {"dampen", "bounce", "energyLossOnCollision"};
                for (int i = 0; i < 3; ++i)
                {
                    float value = curves[i]->scalar;
                    transfer.Transfer(value, kLegacyNames[i]);
                    curves[i]->minMaxState = kMinMaxCurveScalar;
                    curves[i]->scalar = value;
                }
            }
        }
        if constexpr (TransferFunction::kIsReading)
            CheckConsistency();
    }
}
