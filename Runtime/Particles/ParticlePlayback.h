#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/SubEmitterRecords.h"

// How the emitter's transform scales a system.
enum ParticleScalingMode
{
    // The full local-to-world matrix: the lossy scale scales the particles.
    kParticleScalingHierarchy = 0,
    // World position and rotation times the transform's own local scale.
    kParticleScalingLocal = 1,
    // World position and rotation; the lossy scale applies to the shape only.
    kParticleScalingShape = 2,
};

// The serialized playback settings of one system. Validate clamps them and
// rebuilds the start delay's fast form; construction builds that form
// without clamping.
struct ParticlePlaybackSettings
{
    MinMaxCurve startDelay;
    // The cycle duration in seconds.
    float lengthInSec;
    // Simulation speed multiplier.
    float speed;
    // 0: every generator takes its seed from the process-wide counter.
    uint32_t randomSeed;
    bool looping;
    bool prewarm;
    bool playOnAwake;
    // True: particles live in the emitter's local space; false: in world space.
    bool moveWithTransform;
    int32_t scalingMode;

    ParticlePlaybackSettings();

    // lengthInSec to [0.1, 100000], speed and the start delay's constant at
    // least 0 (NaN as the lower bound), then the start delay's fast form.
    void Validate();
};

// A batch of a fast-forward's emission, made into particles in closed form
// once the whole span is known.
struct ParticleSystemEmitRequest
{
    // Cycle time at which the batch was emitted.
    float time;
    // Time simulated since then.
    float age;
    float carry;
    // Seconds between the rate-emitted particles.
    float spacing;
    int32_t count;
    // How many of the batch come from the continuous rate; the rest are bursts.
    int64_t rateCount;
};

// The renderer settings the simulation step reads (bounds, optional arrays).
struct ParticleRendererSnapshot
{
    // -1 without a renderer.
    int32_t mode = -1;
    float velocityScale = 0.0f;
    float lengthScale = 0.0f;
    float maxMeshExtent = 0.0f;
    Vector3f pivot = Vector3f(0.0f, 0.0f, 0.0f);
};

// The run-time playback record of one system (not serialized).
// One force zone prepared for a system update: world position, direction
// (the zone's z axis, scale included), mode (0 directional, 1 spherical,
// others ignored), radius and strength with the pulse applied.
struct alignas(16) ForceZoneRecord
{
    Vector3f position;
    Vector3f direction;
    int32_t mode;
    float radius;
    float strength;
};

struct ParticlePlaybackState
{
    // Scaled time not yet simulated.
    float m_AccumulatedTime = 0.0f;
    float m_StartDelayRemaining = 0.0f;
    bool m_Playing = false;
    // The next Play starts a new cycle.
    bool m_Stopped = true;
    bool m_StopEmitting = false;
    int64_t m_RaycastBudget = 0;
    int64_t m_CollisionCounter = 0;
    bool m_IsSubEmitter = false;
    bool m_BufferEvents = false;
    bool m_SupportsProcedural = true;
    // Procedural shortcuts are refused until the next restart.
    bool m_ProceduralInvalid = false;
    // The transform is told of a change in the post-update.
    bool m_TransformChanged = false;
    bool m_Culled = false;
    // What the step needs of the renderer, taken on the main thread by the
    // preparation: an update job does not look at the game object.
    ParticleRendererSnapshot m_Renderer;
    // The next update re-bases the emitter position and re-takes the start delay.
    bool m_RestartPending = true;
    double m_CullTime = 0.0;
    int32_t m_LoopCount = 0;
    Matrix4x4f m_LocalToWorld;
    Matrix4x4f m_WorldToLocal;
    Vector3f m_PreviousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    // World-space emitter velocity; 0 when simulating in local space.
    Vector3f m_EmitterVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_ShapeScale = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f m_EmitterScale = Vector3f(1.0f, 1.0f, 1.0f);
    // Bounding box in simulation space.
    Vector3f m_BoundsMin = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_BoundsMax = Vector3f(0.0f, 0.0f, 0.0f);
    // The force zones of this update, filled on the main thread before the
    // update job and released after it; the job only reads them.
    dynamic_array<ForceZoneRecord> m_ForceZones = dynamic_array<ForceZoneRecord>(kMemTempJobAlloc);
    // The collision planes of this update (normal x, y, z, distance), in the
    // simulation space once the update has begun.
    dynamic_array<Vector4f> m_CollisionPlanes = dynamic_array<Vector4f>(kMemTempJobAlloc);
    bool m_CollisionPlanesLocal = false;
    // Playback time within the cycle, in [0, lengthInSec].
    float m_CycleTime = 0.0f;
    dynamic_array<ParticleSystemEmitRequest> m_EmitRequests;
    // The children of this update by kind (birth, collision, death), taken
    // by the preparation and freed by the post-update.
    dynamic_array<SubEmitterInfo> m_BirthSubEmitters = dynamic_array<SubEmitterInfo>(kMemTempAlloc);
    dynamic_array<SubEmitterInfo> m_CollisionSubEmitters = dynamic_array<SubEmitterInfo>(kMemTempAlloc);
    dynamic_array<SubEmitterInfo> m_DeathSubEmitters = dynamic_array<SubEmitterInfo>(kMemTempAlloc);
    // The sub-emissions of a batched update; events past the capacity are dropped.
    dynamic_array<SubEmitterEvent> m_Events = dynamic_array<SubEmitterEvent>(kMemTempAlloc);
    size_t m_EventCapacity = 0;
    // Prepared and not yet post-updated.
    bool m_UpdatePending = false;
    // The emission state: spacing of the rate particles as a fraction of a
    // step, and the fraction of a particle carried to the next step.
    float m_EmitSpacing = 0.0f;
    float m_ToEmitFraction = 0.0f;
};
