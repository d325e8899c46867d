// The collision step: planes from transforms, the contacts of a step and the
// response of each colliding particle.
#include "Runtime/Particles/Modules/CollisionModule.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/Modules/SubModule.h"
#include "Runtime/Particles/ParticlePlayback.h"

namespace
{
// Divides the distance by the same length as the normal, so the plane itself stays where it is:
// normal (0, 2, 0) with distance 6 becomes (0, 1, 0) with 3. The distance tests in this module
// rely on the unit normal.
Vector4f NormalizedPlane(const Vector3f& normal, float distance)
{
    const float length = Magnitude(normal);
    // The negated test also catches a NaN length. A zero normal goes back unchanged instead of
    // being divided by zero.
    if (!(length > 0.0f))
        return Vector4f(normal.x, normal.y, normal.z, distance);
    return Vector4f(normal.x / length, normal.y / length, normal.z / length, distance / length);
}

Vector3f NormalOf(const Vector4f& plane)
{
    return Vector3f(plane.x, plane.y, plane.z);
}

// World contacts collide at this distance in front of the surface.
constexpr float kWorldRadius = 1e-5f;
constexpr int32_t kWorldCollision3D = 0;
constexpr int32_t kWorldCollision2D = 1;

// A particle moves by the sum of its two velocities. Collision tests use this sum, while Respond
// writes its result back through m_Velocity alone.
Vector3f TotalVelocity(const ParticleArrays& particles, size_t i)
{
    return particles.m_Velocity[i] + particles.m_AnimatedVelocity[i];
}

// A distance of FLT_MAX marks the slot as empty. HasContact can test it with an exact comparison
// because the marker is stored and copied, not computed.
void ClearContact(ParticleCollisionContact& contact, bool exact)
{
    contact.Set(Vector3f(0.0f, 0.0f, 0.0f), FLT_MAX, -1, -1, exact);
}

bool HasContact(const ParticleCollisionContact& contact)
{
    return contact.distance != FLT_MAX;
}

void WritePoint(float out[3], const Vector3f& p)
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}
} // namespace

// Clearing comes before the type check, so a module set to world collisions leaves no earlier
// planes in the state. Resetting the flag lets PlanesToLocal convert the new planes.
void CollisionModule::BuildPlanes(ParticlePlaybackState& state) const
{
    state.m_CollisionPlanes.clear();
    state.m_CollisionPlanesLocal = false;
    if (type != 0)
        return;
    for (const PPtr<Transform>& reference : m_Planes)
    {
        const Transform* transform = reference;
        // An empty plane slot is skipped, so the list can be shorter than kMaxPlanes; the rest
        // keep their slot order, which decides the plane UpdatePlanes picks.
        if (transform == nullptr)
            continue;
        const Vector3f normal = RotateVectorByQuat(transform->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f));
        // The plane faces along the transform's up axis. An unturned transform at (0, 2, 0) gives
        // normal (0, 1, 0) and distance -2, so a point at height 5 measures 5 - 2 = 3 in front of
        // it.
        state.m_CollisionPlanes.push_back(NormalizedPlane(normal, -Dot(normal, transform->GetPosition())));
    }
}

void CollisionModule::PlanesToLocal(ParticlePlaybackState& state)
{
    // Once per update, however often the step runs.
    if (state.m_CollisionPlanesLocal)
        return;
    // The flag holds until BuildPlanes makes new world planes; a second pass would apply the
    // matrix to planes that are already local.
    state.m_CollisionPlanesLocal = true;
    const Matrix4x4f& toLocal = state.m_WorldToLocal;
    for (Vector4f& plane : state.m_CollisionPlanes)
    {
        const Vector3f n = NormalOf(plane);
        // With a unit normal, n * -w is a point on the plane: distance -2 and an upward normal
        // give (0, 2, 0). The plane is carried over as this point and its turned normal, then
        // normalized again because the matrix may scale.
        const Vector3f point = n * -plane.w;
        const Vector3f turned = toLocal.MultiplyVector3(n);
        plane = NormalizedPlane(turned, -Dot(turned, toLocal.MultiplyPoint3(point)));
    }
}

void CollisionModule::FreePlanes(ParticlePlaybackState& state)
{
    state.m_CollisionPlanes = dynamic_array<Vector4f>(kMemTempJobAlloc);
}

void CollisionModule::Update(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                             ParticleArrays& particles, size_t first, float step)
{
    particles.SetUsesCollisionEvents(collisionMessages);
    if (type == 0)
        UpdatePlanes(settings, state, particles, first);
    else
        UpdateWorld(settings, state, particles, first, step);
    if (collisionMessages)
    {
        // The low bit picks one of two event buffers, the same one Respond appends to.
        dynamic_array<ParticleCollisionEvent>& events =
            particles.m_CollisionEvents[particles.m_CurrentCollisionEvents & 1];
        // Puts the events of one body next to each other; the stable sort keeps them in the order
        // they were recorded. The whole buffer is sorted, including events it already held before
        // this step.
        std::stable_sort(events.begin(), events.end(),
                         [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b)
                         { return a.rigidbodyInstanceID < b.rigidbodyInstanceID; });
    }
}

void CollisionModule::UpdatePlanes(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                                   ParticleArrays& particles, size_t first)
{
    if (state.m_CollisionPlanes.empty())
        return;
    const Vector4f* planes = state.m_CollisionPlanes.data();
    const size_t planeCount = state.m_CollisionPlanes.size();
    size_t count = particles.array_size();
    for (size_t i = first; i < count;)
    {
        const Vector3f p = particles.m_Position[i];
        // The particle collides as a sphere of half its size times radiusScale: size 2 with scale
        // 0.5 gives a radius of 0.5.
        const float r = particles.m_Size[i] * 0.5f * radiusScale;
        // The first plane in order the particle touches or lies behind; a
        // particle moved into a killed one's slot is examined in its turn.
        const Vector4f* contact = nullptr;
        for (size_t k = 0; k < planeCount && contact == nullptr; ++k)
            if (Dot(NormalOf(planes[k]), p) + planes[k].w <= r)
                contact = &planes[k];
        if (contact == nullptr)
        {
            ++i;
            continue;
        }
        const Vector3f n = NormalOf(*contact);
        const Vector3f v = TotalVelocity(particles, i);
        const float s = Dot(n, p) + contact->w;
        const float nv = Dot(n, v);
        // Without movement along the normal the division below has no result, so the particle is
        // left as it is.
        if (s > r || nv == 0.0f)
        {
            ++i;
            continue;
        }
        // For a particle moving towards the plane, h is the place on its path where its centre was
        // r away. With r = 0.5, s = 0.25 and nv = -1 the factor is -0.25, so h lies a quarter of a
        // second back along v.
        const Vector3f h = p + v * ((r - s) / nv);
        // Plane contacts carry collider 0: they record no events.
        if (Respond(settings, state, particles, i, n, h, 0, 0))
            KillParticleAndTriggerDeath(settings, state, particles, i, count);
        else
            ++i;
    }
    // Kills lower count during the loop, and the array is cut to the survivors once at the end.
    particles.Resize(count);
}

// Gathers one contact per particle, then responds to them in a single pass. Slot i - first belongs
// to particle i throughout. The slots start uninitialized, and CastWorldSegments clears them all
// before any of its returns, so it has to run first.
void CollisionModule::UpdateWorld(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                                  ParticleArrays& particles, size_t first, float step)
{
    const size_t count = particles.array_size();
    if (first >= count)
        return;
    dynamic_array<ParticleCollisionContact> contacts(kMemTempAlloc);
    contacts.resize_uninitialized(count - first);
    size_t windowBegin = first;
    size_t windowEnd = first;
    bool any =
        CastWorldSegments(settings, state, particles, first, step, contacts.data(), windowBegin, windowEnd);
    if (quality > 0)
    {
        // Particles on either side of the cast window take planes from the cache. The lookups
        // follow the cast, so they can already find planes inserted in this step. The |= matters:
        // a short-circuiting || would skip a lookup once a contact was known.
        any |= LookupCachedContacts(settings, state, particles, first, first, windowBegin, step,
                                    contacts.data());
        any |=
            LookupCachedContacts(settings, state, particles, first, windowEnd, count, step, contacts.data());
    }
    if (any)
        ApplyCollisions(settings, state, particles, first, step, contacts.data());
}

bool CollisionModule::CastWorldSegments(const ParticlePlaybackSettings& settings,
                                        ParticlePlaybackState& state, const ParticleArrays& particles,
                                        size_t first, float step, ParticleCollisionContact* contacts,
                                        size_t& windowBegin, size_t& windowEnd)
{
    const size_t count = particles.array_size();
    IRaycast* raycast = collisionMode == kWorldCollision3D ? GetIRaycast() : nullptr;
    IPhysics2D* physics2D = collisionMode == kWorldCollision2D ? GetIPhysics2D() : nullptr;
    const bool useCache = quality > 0;
    // The window: every particle at high quality, else the budgeted run
    // from the cursor, which carries over between steps and frames.
    windowBegin = first;
    windowEnd = count;
    int64_t budget = 0;
    if (useCache)
    {
        // A cursor past the last particle starts again at first. With 100 particles, first 0,
        // cursor 80 and budget 50, the window is [80, 100): 20 casts, leaving a budget of 30 and a
        // cursor of 130. If the count stays the same, the next step casts [0, 30).
        const int64_t cursor = state.m_CollisionCounter;
        if (cursor >= 0 && static_cast<size_t>(cursor) < count)
            windowBegin = std::max(static_cast<size_t>(cursor), first);
        // A negative budget counts as zero, which gives an empty window and leaves the cursor at
        // windowBegin.
        budget = std::max<int64_t>(state.m_RaycastBudget, 0);
        windowEnd = std::min(count, windowBegin + static_cast<size_t>(budget));
    }
    // Every slot is cleared, also those outside the window, because ApplyCollisions reads them
    // all.
    for (size_t i = first; i < count; ++i)
        ClearContact(contacts[i - first], !useCache);
    if (raycast == nullptr && physics2D == nullptr)
    {
        // An empty window makes the caller's two lookup ranges cover every particle when the cache
        // is in use.
        windowEnd = windowBegin;
        return false;
    }
    const size_t segmentCount = windowEnd > windowBegin ? windowEnd - windowBegin : 0;
    if (useCache)
    {
        state.m_CollisionCounter = static_cast<int64_t>(windowBegin) + budget;
        state.m_RaycastBudget =
            std::max<int64_t>(state.m_RaycastBudget - static_cast<int64_t>(segmentCount), 0);
    }
    if (segmentCount == 0)
        return false;

    const bool local = settings.moveWithTransform;
    const Matrix4x4f& toWorld = state.m_LocalToWorld;
    dynamic_array<ParticleCollisionSegment> segments(kMemTempAlloc);
    segments.resize_uninitialized(segmentCount);
    // Cached casts have a fixed length of four cells, whatever the particle's speed.
    const float probe = 4.0f * voxelSize;
    const float zeroRadius = 0.0f;
    uint32_t radiusBits = 0;
    std::memcpy(&radiusBits, &zeroRadius, sizeof(radiusBits));
    for (size_t k = 0; k < segmentCount; ++k)
    {
        const size_t i = windowBegin + k;
        const Vector3f p = particles.m_Position[i];
        // The particles have already moved in this step, so the segment's start is found by going
        // back along the velocity.
        Vector3f start = p - TotalVelocity(particles, i) * step;
        Vector3f end = p;
        if (useCache)
        {
            // Long enough to find the plane ahead for the cell's later particles.
            const float length = Magnitude(p - start);
            // Keeps the start and direction but sets the length to probe: with voxelSize 0.5, a
            // path of 0.1 is scaled by 20 to 2. The hit may then lie beyond this step, so the
            // contact is stored as not exact and ApplyCollisions checks the crossing time. A
            // particle at rest keeps a segment of zero length.
            end = length > 0.0f ? start + (p - start) * (probe / length) : start;
        }
        if (local)
        {
            // The queries work in world space, so local particles are converted here and their
            // hits converted back below.
            start = toWorld.MultiplyPoint3(start);
            end = toWorld.MultiplyPoint3(end);
        }
        ParticleCollisionSegment& segment = segments[k];
        segment.userData = static_cast<uint32_t>(k);
        WritePoint(segment.start, start);
        WritePoint(segment.end, end);
        // The last word carries the bits of a float radius, here zero, copied with memcpy because
        // the field is not a float.
        segment.userTag = radiusBits;
    }

    // One record per hit segment: its index, point and normal in world
    // space, collider and body.
    struct WorldHit
    {
        size_t segment;
        Vector3f point;
        Vector3f normal;
        int32_t colliderID;
        int32_t bodyID;
    };
    // Both query interfaces fill this one form, so the conversion and caching below are written
    // once.
    dynamic_array<WorldHit> found(kMemTempAlloc);
    found.reserve(segmentCount);
    if (raycast != nullptr)
    {
        dynamic_array<ParticleCollisionHit> hits(kMemTempAlloc);
        hits.resize_uninitialized(segmentCount);
        const int written = raycast->RaycastSegments(segments.data(), segmentCount, hits.data(),
                                                     static_cast<int>(collidesWith), collidesWithDynamic,
                                                     maxCollisionShapes, 0, interiorCollisions);
        // A negative result counts as no hits, and a larger one is cut to the size of the buffer.
        const size_t hitCount = std::min(static_cast<size_t>(std::max(written, 0)), segmentCount);
        for (size_t h = 0; h < hitCount; ++h)
        {
            const ParticleCollisionHit& hit = hits[h];
            // The index selects a segment and a contact slot further down, so a record outside the
            // window is dropped.
            if (hit.segmentIndex >= 0 && static_cast<size_t>(hit.segmentIndex) < segmentCount)
                found.push_back({static_cast<size_t>(hit.segmentIndex), hit.point, hit.normal,
                                 hit.colliderInstanceID, hit.rigidbodyOrColliderInstanceID});
        }
    }
    else
    {
        dynamic_array<RaycastSegmentResult2D> results(kMemTempAlloc);
        results.resize_uninitialized(segmentCount);
        const size_t written = std::min(
            physics2D->RaycastSegments(segments.data(), segmentCount, results.data(),
                                       static_cast<int>(collidesWith), maxCollisionShapes, segmentCount),
            segmentCount);
        for (size_t h = 0; h < written; ++h)
        {
            const RaycastSegmentResult2D& result = results[h];
            if (result.index >= 0 && static_cast<size_t>(result.index) < segmentCount)
                found.push_back({static_cast<size_t>(result.index),
                                 Vector3f(result.position[0], result.position[1], result.position[2]),
                                 Vector3f(result.normal[0], result.normal[1], result.normal[2]),
                                 result.colliderInstanceID, result.bodyOrColliderInstanceID});
        }
    }

    Matrix4x4f toLocal;
    if (local)
        InvertMatrix4x4Affine(toWorld, toLocal);
    for (const WorldHit& hit : found)
    {
        Vector3f point = hit.point;
        Vector3f normal = hit.normal;
        if (local)
        {
            point = toLocal.MultiplyPoint3(point);
            // The matrix may scale, and the contact needs a unit normal for its distance to be a
            // true length.
            normal = NormalizeSafe(toLocal.MultiplyVector3(normal));
        }
        const size_t i = windowBegin + hit.segment;
        ParticleCollisionContact& contact = contacts[i - first];
        // The distance is chosen so that Dot(normal, x) + distance is zero at the hit point. A
        // segment without a hit keeps its cleared slot; if a segment is reported twice, the later
        // record stays.
        contact.Set(normal, -Dot(point, normal), hit.colliderID, hit.bodyID, !useCache);
        if (useCache)
        {
            const ParticleCollisionSegment& segment = segments[hit.segment];
            const Vector3f start(segment.start[0], segment.start[1], segment.start[2]);
            const Vector3f end(segment.end[0], segment.end[1], segment.end[2]);
            // The key is the world space segment that was cast, while the plane is stored in the
            // space the particles are simulated in.
            m_VoxelCache.Insert(start, end - start, Plane(contact.normal, contact.distance), hit.colliderID,
                                hit.bodyID, voxelSize);
        }
    }
    // True means that segments were cast, not that one of them hit; ApplyCollisions skips the
    // empty slots.
    return true;
}

bool CollisionModule::LookupCachedContacts(const ParticlePlaybackSettings& settings,
                                           const ParticlePlaybackState& state,
                                           const ParticleArrays& particles, size_t first, size_t from,
                                           size_t to, float step, ParticleCollisionContact* contacts) const
{
    bool any = false;
    const bool local = settings.moveWithTransform;
    for (size_t i = from; i < to; ++i)
    {
        Vector3f p = particles.m_Position[i];
        Vector3f start = p - TotalVelocity(particles, i) * step;
        if (local)
        {
            // Entries were inserted with world space segments, so the lookup has to use a world
            // space path too.
            start = state.m_LocalToWorld.MultiplyPoint3(start);
            p = state.m_LocalToWorld.MultiplyPoint3(p);
        }
        Plane plane;
        int32_t colliderID = 0;
        int32_t bodyID = 0;
        if (!m_VoxelCache.Lookup(start, p - start, plane, colliderID, bodyID, voxelSize))
            continue;
        // Marked as not exact, because the plane was found for another path and this particle may
        // not reach it in this step.
        contacts[i - first].Set(plane.normal, plane.distance, colliderID, bodyID, false);
        any = true;
    }
    return any;
}

// Finds where each particle's path in this step meets its contact plane and lets Respond place it.
// The contacts array must stay in step with the particles when one is killed, so both lose the
// same entry.
void CollisionModule::ApplyCollisions(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                                      ParticleArrays& particles, size_t first, float step,
                                      ParticleCollisionContact* contacts)
{
    size_t count = particles.array_size();
    for (size_t i = first; i < count;)
    {
        const ParticleCollisionContact& contact = contacts[i - first];
        if (!HasContact(contact))
        {
            ++i;
            continue;
        }
        const Vector3f n = contact.normal;
        const Vector3f p = particles.m_Position[i];
        const Vector3f v = TotalVelocity(particles, i);
        const Vector3f D = v * step;
        const float f = Dot(n, D);
        // Moving along the plane never crosses it; a cached plane must also
        // be crossed within this step, from its front.
        bool collides = f != 0.0f;
        float tau = 0.0f;
        if (collides)
        {
            // tau is the fraction of the step at which the path meets the plane. With an upward
            // normal, distance 0, p at height -1 and D falling by 4, the path starts at 3, so tau
            // = -3 / -4 = 0.75 and the height there is 3 - 3 = 0.
            tau = -(contact.distance + Dot(n, p - D)) / f;
            if (!contact.IsExact())
                collides = f < 0.0f && tau >= 0.0f && tau <= 1.0f;
        }
        if (!collides)
        {
            ++i;
            continue;
        }
        const Vector3f h = (p - D) + D * tau + n * kWorldRadius;
        if (Respond(settings, state, particles, i, n, h, contact.GetColliderID(), contact.bodyID))
        {
            // The last particle and its contact take this slot.
            contacts[i - first] = contacts[count - 1 - first];
            // The contact has to be copied before this call, which lowers count. The index stays,
            // so the particle moved here is handled next with its own contact.
            KillParticleAndTriggerDeath(settings, state, particles, i, count);
        }
        else
            ++i;
    }
    particles.Resize(count);
}

// Mirrors both the overshoot past h and the velocity at the plane, scales them by 1 - dampen, then
// scales their normal part by bounce. UpdatePlanes and ApplyCollisions share it, and both leave
// the kill to themselves because it changes their count.
bool CollisionModule::Respond(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                              ParticleArrays& particles, size_t i, const Vector3f& n, const Vector3f& h,
                              int32_t colliderID, int32_t bodyID)
{
    const Vector3f p = particles.m_Position[i];
    const Vector3f v = TotalVelocity(particles, i);
    // Three numbers are drawn for each response, in this order; changing the order or skipping a
    // draw changes the results for a given seed.
    const float bounce = m_Bounce.Evaluate(0.0f, m_Random.GetFloat());
    const float energyLoss = m_EnergyLossOnCollision.Evaluate(0.0f, m_Random.GetFloat());
    const float dampen = m_Dampen.Evaluate(0.0f, m_Random.GetFloat());
    const Vector3f q = p - h;
    const Vector3f qr = (q - n * (2.0f * Dot(q, n))) * (1.0f - dampen);
    // With no damping, a particle 0.2 behind h is mirrored to 0.2 in front. A bounce of 1 leaves
    // it there, 0.5 puts it 0.1 in front, and 0 puts it on the plane through h.
    particles.m_Position[i] = h + qr - n * ((1.0f - bounce) * Dot(qr, n));
    const Vector3f vr = (v - n * (2.0f * Dot(v, n))) * (1.0f - dampen);
    // Subtracting the animated velocity makes the particle's total velocity equal to the computed
    // response.
    particles.m_Velocity[i] = vr - n * ((1.0f - bounce) * Dot(vr, n)) - particles.m_AnimatedVelocity[i];
    // Runs after the new position and velocity are stored and before the energy loss ages the
    // particle.
    if (!state.m_CollisionSubEmitters.empty())
        TriggerCollisionSubEmitters(settings, state, particles, i);
    // Energy loss is a fraction of the whole lifetime: 0.25 adds 25 points, so a particle at 80
    // reaches 105 and dies by the test below.
    particles.m_LifetimePercent[i] += energyLoss * 100.0f;
    if (collisionMessages && colliderID != 0)
    {
        ParticleCollisionEvent event;
        event.intersection = h;
        event.normal = n;
        // The event reports the velocity from before the response, since v was read before
        // m_Velocity was overwritten.
        event.velocity = v;
        // Events are recorded in world space, so the values of a local simulation are converted
        // first.
        if (settings.moveWithTransform)
        {
            event.intersection = state.m_LocalToWorld.MultiplyPoint3(h);
            event.normal = state.m_LocalToWorld.MultiplyVector3(n);
            event.velocity = state.m_LocalToWorld.MultiplyVector3(v);
        }
        event.colliderInstanceID = colliderID;
        event.rigidbodyInstanceID = bodyID;
        particles.m_CollisionEvents[particles.m_CurrentCollisionEvents & 1].push_back(event);
    }
    const float minKillSpeed2 = minKillSpeed * minKillSpeed;
    // The speed is the one left after the response, compared as squares to spare a square root.
    // With minKillSpeed 0 no particle is slow enough to die from it.
    return particles.m_LifetimePercent[i] > 100.0f ||
           SqrMagnitude(TotalVelocity(particles, i)) < minKillSpeed2;
}
