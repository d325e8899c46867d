// The collision step: planes from transforms, the contacts of a step and the
// response of each colliding particle.
#include "Runtime/Particles/Modules/CollisionModule.h"

#include <cmath>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticlePlayback.h"

namespace
{
Vector4f NormalizedPlane(const Vector3f& normal, float distance)
{
    const float length = Magnitude(normal);
    if (!(length > 0.0f))
        return Vector4f(normal.x, normal.y, normal.z, distance);
    return Vector4f(normal.x / length, normal.y / length, normal.z / length, distance / length);
}

Vector3f NormalOf(const Vector4f& plane) { return Vector3f(plane.x, plane.y, plane.z); }
} // namespace

void CollisionModule::BuildPlanes(ParticlePlaybackState& state) const
{
    state.m_CollisionPlanes.clear();
    state.m_CollisionPlanesLocal = false;
    if (type != 0)
        return;
    for (const PPtr<Transform>& reference : m_Planes)
    {
        const Transform* transform = reference;
        if (transform == nullptr)
            continue;
        const Vector3f normal = RotateVectorByQuat(transform->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f));
        state.m_CollisionPlanes.push_back(NormalizedPlane(normal, -Dot(normal, transform->GetPosition())));
    }
}

void CollisionModule::PlanesToLocal(ParticlePlaybackState& state)
{
    // Once per update, however often the step runs.
    if (state.m_CollisionPlanesLocal)
        return;
    state.m_CollisionPlanesLocal = true;
    const Matrix4x4f& toLocal = state.m_WorldToLocal;
    for (Vector4f& plane : state.m_CollisionPlanes)
    {
        const Vector3f n = NormalOf(plane);
        const Vector3f point = n * -plane.w;
        const Vector3f turned = toLocal.MultiplyVector3(n);
        plane = NormalizedPlane(turned, -Dot(turned, toLocal.MultiplyPoint3(point)));
    }
}

void CollisionModule::FreePlanes(ParticlePlaybackState& state)
{
    state.m_CollisionPlanes = dynamic_array<Vector4f>(kMemTempJobAlloc);
}

void CollisionModule::Update(const ParticlePlaybackSettings&, ParticlePlaybackState& state, ParticleArrays& particles,
                             size_t first, float)
{
    particles.SetUsesCollisionEvents(collisionMessages);
    // World collisions go through the physics query interfaces; without
    // them there is nothing to collide with.
    if (type != 0 || state.m_CollisionPlanes.empty())
        return;
    const Vector4f* planes = state.m_CollisionPlanes.data();
    const size_t planeCount = state.m_CollisionPlanes.size();
    const float minKillSpeed2 = minKillSpeed * minKillSpeed;
    size_t count = particles.array_size();
    for (size_t i = first; i < count;)
    {
        const Vector3f p = particles.m_Position[i];
        const float r = particles.m_Size[i] * 0.5f * radiusScale;
        // The first plane in order the particle touches or lies behind.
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
        const Vector3f v = particles.m_Velocity[i] + particles.m_AnimatedVelocity[i];
        const float s = Dot(n, p) + contact->w;
        const float nv = Dot(n, v);
        if (s > r || nv == 0.0f)
        {
            ++i;
            continue;
        }
        const float tau = (r - s) / nv;
        const Vector3f h = p + v * tau;

        const float bounce = m_Bounce.Evaluate(0.0f, m_Random.GetFloat());
        const float energyLoss = m_EnergyLossOnCollision.Evaluate(0.0f, m_Random.GetFloat());
        const float dampen = m_Dampen.Evaluate(0.0f, m_Random.GetFloat());
        const Vector3f q = p - h;
        const Vector3f qr = (q - n * (2.0f * Dot(q, n))) * (1.0f - dampen);
        particles.m_Position[i] = h + qr - n * ((1.0f - bounce) * Dot(qr, n));
        const Vector3f vr = (v - n * (2.0f * nv)) * (1.0f - dampen);
        particles.m_Velocity[i] = vr - n * ((1.0f - bounce) * Dot(vr, n)) - particles.m_AnimatedVelocity[i];
        particles.m_LifetimePercent[i] += energyLoss * 100.0f;
        // Plane contacts carry collider 0: they record no events.

        const Vector3f total = particles.m_Velocity[i] + particles.m_AnimatedVelocity[i];
        if (particles.m_LifetimePercent[i] > 100.0f || SqrMagnitude(total) < minKillSpeed2)
            particles.KillParticle(i, count);
        else
            ++i;
    }
    particles.Resize(count);
}
