// The scene's force zones acting on particles: the records are taken from
// the zones on the main thread before a system's update job, and the job
// applies them reading nothing but the state.
#include <cmath>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Utility/RuntimeStaticList.h"
#include "Runtime/Particles/Modules/LifetimeModules.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticlePlayback.h"
#include "Runtime/Player/Settings/TimeManager.h"

namespace
{
// Walks a circular list whose head is a sentinel and not a zone: reaching the head again ends the
// walk. The next link is read after the call, so the function must not unlink the entry it is
// given.
template <class Function> void ForEachZone(Function&& function)
{
    const RuntimeStaticListNode* head = ForceZoneList::GetHead();
    if (head == nullptr)
        return;
    for (const RuntimeStaticListNode* entry = head->next; entry != nullptr && entry != head;
         entry = entry->next)
        function(GetForceZone(*entry));
}

// velocity += u × scale × (1 − h²) towards the centre c, h = distance / radius up to 1.
void PullTowards(const Vector3f c, const float scale, const float inverseRadius,
                 const Vector3f* __restrict position, Vector3f* __restrict velocity, size_t first, size_t end)
{
    for (size_t i = first; i < end; ++i)
    {
        const Vector3f v = c - position[i];
        const float distance = Magnitude(v);
        // Too close to the centre there is no usable direction, so the particle gets no pull
        // instead of a division by almost zero.
        const Vector3f u = distance > 1e-5f ? v / distance : Vector3f(0.0f, 0.0f, 0.0f);
        // With radius 10, a particle at distance 5 has h = 0.5 and gets 0.75 of the scale; from
        // distance 10 outwards h is 1 and the pull is 0. fmin also returns 1 when the product is
        // NaN, as for 0 times infinity.
        const float h = std::fmin(distance * inverseRadius, 1.0f);
        velocity[i] = velocity[i] + u * (scale * (1.0f - h * h));
    }
}

const Transform* ZoneTransform(const ForceZoneListNode& zone)
{
    const GameObject* gameObject = zone.zone != nullptr ? zone.zone->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
}
} // namespace

// A factor around 1 made of three cosines of different speeds, so that the pulse does not look
// like a plain wave. It stays within about magnitude of 1: at time 0 all cosines are 1 and the
// result is 1 + 0.999 × magnitude. A magnitude of 0 gives exactly 1.
float ForceZonePulse(float magnitude, float frequency, float timeSinceSceneLoad)
{
    const float a = timeSinceSceneLoad * 3.1415927f * frequency;
    return 1.0f + magnitude * (std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a)) * 0.333f;
}

// First pass: only sizes the array. The records are uninitialised until FillZones has run, so
// Update must not read them before that.
void ExternalForcesModule::PrepareZones(const ParticlePlaybackSettings&, ParticlePlaybackState& state)
{
    size_t count = 0;
    ForEachZone([&](const ForceZoneListNode&) { ++count; });
    state.m_ForceZones.resize_uninitialized(count);
}

void ExternalForcesModule::FillZones(const ParticlePlaybackSettings&, ParticlePlaybackState& state)
{
    const TimeManager* time = GetTimeManagerPtr();
    const float sinceLoad = time != nullptr ? static_cast<float>(time->GetTimeSinceLevelLoad()) : 0.0f;
    size_t k = 0;
    ForEachZone(
        [&](const ForceZoneListNode& zone)
        {
            // Zones that appeared since PrepareZones counted them have no room and are left out.
            if (k >= state.m_ForceZones.size())
                return;
            ForceZoneRecord& record = state.m_ForceZones[k++];
            const Transform* transform = ZoneTransform(zone);
            if (transform != nullptr)
            {
                const Matrix4x4f matrix = transform->GetLocalToWorldMatrix();
                record.position = matrix.GetPosition();
                // The third column is the zone's local z axis in world space. It is not
                // normalised, so its length scales a directional zone's force.
                record.direction = Vector3f(matrix.Get(0, 2), matrix.Get(1, 2), matrix.Get(2, 2));
                record.mode = zone.mode;
            }
            else
            {
                // A zone without a transform acts on nothing.
                record.position = record.direction = Vector3f(0.0f, 0.0f, 0.0f);
                // Update handles modes 0 and 1 only, so -1 makes it pass over the record.
                record.mode = -1;
            }
            record.radius = zone.radius;
            // The pulse is worked out here, once per zone, so the job needs neither the time
            // manager nor the zone.
            record.strength =
                zone.windMain * ForceZonePulse(zone.windPulseMagnitude, zone.windPulseFrequency, sinceLoad);
        });
    // Zones that went away between the two passes leave no record.
    state.m_ForceZones.resize_uninitialized(k);
}

void ExternalForcesModule::ReleaseZones(ParticlePlaybackState& state)
{
    // The swap leaves the state with an empty array; the local one takes over the records and
    // releases them on return.
    dynamic_array<ForceZoneRecord> none(kMemTempJobAlloc);
    state.m_ForceZones.swap(none);
}

void ExternalForcesModule::Update(const ParticlePlaybackSettings& settings,
                                  const ParticlePlaybackState& state, ParticleArrays& particles, size_t first,
                                  size_t end, float deltaTime) const
{
    // Records are in world space. Systems that move with their transform simulate in local space,
    // so directions and centres are converted; for the others the matrix is the identity.
    const Matrix4x4f zoneMatrix = settings.moveWithTransform ? state.m_WorldToLocal : Matrix4x4f();
    const AABB bounds((state.m_BoundsMin + state.m_BoundsMax) * 0.5f,
                      (state.m_BoundsMax - state.m_BoundsMin) * 0.5f);
    Vector3f* __restrict velocity = particles.m_Velocity.data();
    const Vector3f* __restrict position = particles.m_Position.data();
    for (const ForceZoneRecord& record : state.m_ForceZones)
    {
        const float s = record.strength * multiplier;
        if (record.mode == 0)
        {
            // A directional zone adds the same change to every particle, wherever it is, so it is
            // computed once outside the loop.
            const Vector3f dv = zoneMatrix.MultiplyVector3(record.direction) * (s * deltaTime);
            for (size_t i = first; i < end; ++i)
                velocity[i] = velocity[i] + dv;
        }
        else if (record.mode == 1)
        {
            const Vector3f c = zoneMatrix.MultiplyPoint3(record.position);
            // Beyond its radius a zone pulls with 0, so one that does not reach the particles'
            // bounds can be skipped whole. This relies on the bounds enclosing the particles and
            // being in simulation space, like c.
            if (!TestAABBAgainstSphere(bounds, Vector4f(c.x, c.y, c.z, record.radius)))
                continue;
            // A radius of 0 gives an infinite inverse, which PullTowards turns into h = 1 and thus
            // no pull.
            const float inverseRadius = record.radius != 0.0f ? 1.0f / record.radius : INFINITY;
            PullTowards(c, s * deltaTime, inverseRadius, position, velocity, first, end);
        }
    }
}
