/*
 * Gives new particles their start values and begins each update step with gravity. Start fills
 * slots that the caller has already added, while StartAged adds its own and keeps only particles
 * that would still be alive. Both take their random numbers through DrawStart from the module's
 * generator and finish through the same helper, so the order of the draws decides what a given
 * seed produces. Update then runs before the other per-particle modules, because it clears the
 * values they build up. The only state shared between systems is the atomic flag of the gravity
 * warning.
 */
#include "Runtime/Particles/Modules/InitialModule.h"

#include <atomic>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticlePlayback.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
// Update jobs of several systems ask for gravity at once: one exchange
// decides which of them warns.
std::atomic<bool> s_GravityWarningShown{false};

// Added to a particle's seed with unsigned wrap-around, which equals subtracting 13913692. The
// sign thus gets its own random number without another draw from the module's generator.
const uint32_t kRotationSignSalt = static_cast<uint32_t>(-13913692);

float Clamped(float x, float lo, float hi)
{
    // NaN goes to the lower bound.
    return x >= lo ? (x <= hi ? x : hi) : lo;
}

size_t RoundUpTo64(size_t count)
{
    // Works because 64 is a power of two: 1 and 64 give 64, 65 gives 128, and 0 stays 0.
    return (count + 63u) & ~static_cast<size_t>(63u);
}

// The random numbers of one start: the colour byte and three floats.
struct StartDraws
{
    uint8_t colorByte;
    float size;
    float lifetime;
    float rotation;
};

// Advances the generator four times in a fixed order. Reordering, adding or removing a draw
// changes every later start value of a seeded system.
StartDraws DrawStart(Rand& random)
{
    StartDraws draws;
    // Takes bits 15 to 22 of the number, a value from 0 to 255.
    draws.colorByte = static_cast<uint8_t>((random.Get() >> 15) & 0xFFu);
    draws.size = random.GetFloat();
    draws.lifetime = random.GetFloat();
    draws.rotation = random.GetFloat();
    return draws;
}
} // namespace

bool GetParticleGravityWarningShown()
{
    return s_GravityWarningShown.load();
}

bool SetParticleGravityWarningShown(bool shown)
{
    return s_GravityWarningShown.exchange(shown);
}

InitialModule::InitialModule()
    : ParticleSystemModule(true), randomizeRotationDirection(0.0f), gravityModifier(0.0f),
      inheritVelocity(0.0f), maxNumParticles(1000), rotation3D(false), m_Random(0)
{
    // Makes the fast forms match the default curves, so a module that was never read from data can
    // be evaluated too.
    for (MinMaxCurve* curve :
         {&startLifetime, &startSpeed, &startSize, &startRotationX, &startRotationY, &startRotation})
        curve->RebuildOptimizedCurves();
}

void InitialModule::Validate()
{
    // This bounds the constant only. A curve multiplied by it can still come out near 0, which is
    // why both start paths guard the evaluated lifetime again.
    startLifetime.scalar = Clamped(startLifetime.scalar, 0.05f, 100000.0f);
    startLifetime.RebuildOptimizedCurves();
    startSize.scalar = startSize.scalar > 0.0f ? startSize.scalar : 0.0f;
    startSize.RebuildOptimizedCurves();
    if (maxNumParticles < 0)
        maxNumParticles = 0;
    randomizeRotationDirection = Clamped(randomizeRotationDirection, 0.0f, 1.0f);
}

void InitialModule::InitRandom(uint32_t randomSeed)
{
    m_Random.SetSeed(randomSeed != 0 ? randomSeed : NextAutoRandomSeed());
}

namespace
{
// Steps 6 to 9 of a start, shared by both start paths: the rotations with
// their sign, the optional arrays, colour and seed.
void WriteStartRotationsAndExtras(InitialModule& module, const ParticlePlaybackState& state,
                                  ParticleArrays& particles, size_t i, float t, float r4, uint32_t seed,
                                  ColorRGBA32 color)
{
    // One sign serves all three axes, so a flipped particle turns by the exact opposite rotation.
    // With a probability of 0.25 about one particle in four is flipped.
    const float sign = Random01(seed + kRotationSignSalt) > module.randomizeRotationDirection ? 1.0f : -1.0f;
    particles.m_Rotation[i] = sign * module.startRotation.Evaluate(t, r4);
    if (particles.m_Uses3DRotation)
    {
        // The storage can have x and y rotations while this module does not use them; they are
        // then set to 0, so the new slots hold defined values.
        if (module.rotation3D)
        {
            particles.m_RotationX[i] = sign * module.startRotationX.Evaluate(t, r4);
            particles.m_RotationY[i] = sign * module.startRotationY.Evaluate(t, r4);
        }
        else
        {
            particles.m_RotationX[i] = 0.0f;
            particles.m_RotationY[i] = 0.0f;
        }
    }
    if (particles.m_UsesRotationalSpeed)
    {
        particles.m_RotationalSpeed[i] = 0.0f;
        if (particles.m_Uses3DRotation)
        {
            particles.m_RotationalSpeedX[i] = 0.0f;
            particles.m_RotationalSpeedY[i] = 0.0f;
        }
    }
    if (particles.m_UsesInitialEmitterVelocity)
        particles.m_InitialEmitterVelocity[i] = state.m_EmitterVelocity;
    particles.m_Color[i] = color;
    particles.m_RandomSeed[i] = seed;
    if (particles.m_UsesAxisOfRotation)
        particles.m_AxisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
    // A new particle has not emitted anything yet, so each of its accumulators starts at 0.
    for (int k = 0; k < particles.m_EmitAccumulatorCount; ++k)
        particles.m_EmitAccumulators[k][i] = 0.0f;
}
} // namespace

void InitialModule::Start(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                          ParticleArrays& particles, const Matrix4x4f& matrix, size_t first, float cycleTime)
{
    // Curves are read at the normalised cycle time: second 2 of a 5 second system reads them at
    // 0.4.
    const float t = cycleTime / settings.lengthInSec;
    const Vector3f axis = matrix.GetAxisZ();
    const float axisLength = Magnitude(axis);
    // A matrix whose z axis has collapsed, for example through a scale of 0, gives no direction;
    // the particle then starts at rest instead of with NaN.
    const Vector3f direction = axisLength > 1e-5f ? axis / axisLength : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f position = matrix.GetPosition();
    // The arrays must already have been resized: the slots from first up to the current size are
    // the new particles.
    const size_t end = particles.array_size();
    for (size_t i = first; i < end; ++i)
    {
        const StartDraws draws = DrawStart(m_Random);
        const ColorRGBA32 color = startColor.Evaluate(t, draws.colorByte);
        const float size = startSize.Evaluate(t, draws.size);
        const float lifetime = startLifetime.Evaluate(t, draws.lifetime);
        // The fifth draw for each particle, taken after the four of DrawStart.
        const uint32_t seed = m_Random.Get();
        particles.m_Position[i] = position;
        particles.m_Velocity[i] = direction;
        particles.m_AnimatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        particles.m_LifetimePercent[i] = 0.0f;
        // A lifetime of 0.5 is stored as 2. One of 1e-5 or less, or NaN, is stored as 100000,
        // which avoids dividing by 0 and makes the particle expire almost at once.
        particles.m_InvStartLifetime[i] = lifetime > 1e-5f ? 1.0f / lifetime : 100000.0f;
        particles.m_Size[i] = size > 0.0f ? size : 0.0f;
        WriteStartRotationsAndExtras(*this, state, particles, i, t, draws.rotation, seed, color);
    }
}

void InitialModule::StartAged(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                              ParticleArrays& particles, const ParticleSystemEmitRequest& request)
{
    const size_t count = particles.array_size();
    const size_t candidates = request.count > 0 ? static_cast<size_t>(request.count) : 0u;
    // Makes room for every candidate first; the survivors are packed from the old end, and the
    // last Resize cuts off what the dropped ones left.
    particles.Reserve(RoundUpTo64(count + candidates));
    particles.Resize(count + candidates);

    const float t = request.time / settings.lengthInSec;
    Matrix4x4f identity;
    const Matrix4x4f& matrix = settings.moveWithTransform ? identity : state.m_LocalToWorld;
    const Vector3f position = matrix.GetPosition();
    const Vector3f velocity = matrix.GetAxisZ();

    size_t at = count;
    for (size_t k = 0; k < candidates; ++k)
    {
        const StartDraws draws = DrawStart(m_Random);
        const ColorRGBA32 color = startColor.Evaluate(t, draws.colorByte);
        const float size = startSize.Evaluate(t, draws.size);
        float lifetime = startLifetime.Evaluate(t, draws.lifetime);
        lifetime = lifetime > 0.0f ? lifetime : 0.0f;
        // Rate particles were spread over the step, so each is older than the one before by one
        // spacing. With lifetime 5, age 2, carry 0.5 and spacing 0.1, candidate 3 loses 0.35 more
        // and has 2.65 left, stored below as 47 percent. Candidates from rateCount on, the bursts,
        // share the same age.
        float remaining = lifetime - request.age;
        if (static_cast<int64_t>(k) < request.rateCount)
            remaining -= (static_cast<float>(k) + request.carry) * request.spacing;
        // Written as a negation so that NaN is dropped as well. A dropped candidate has used its
        // four draws but takes no seed. For ages and offsets not below 0, passing also means a
        // lifetime above 0, so the divisions below are defined.
        if (!(remaining > 0.0f))
            continue;
        const uint32_t seed = m_Random.Get();
        particles.m_Position[at] = position;
        particles.m_Velocity[at] = velocity;
        particles.m_AnimatedVelocity[at] = Vector3f(0.0f, 0.0f, 0.0f);
        particles.m_LifetimePercent[at] = (1.0f - remaining / lifetime) * 100.0f;
        particles.m_InvStartLifetime[at] = 1.0f / lifetime;
        particles.m_Size[at] = size > 0.0f ? size : 0.0f;
        WriteStartRotationsAndExtras(*this, state, particles, at, t, draws.rotation, seed, color);
        ++at;
    }
    particles.Resize(at);
}

void InitialModule::Update(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                           ParticleArrays& particles, size_t first, size_t end, bool rotationModulesEnabled,
                           float deltaTime) const
{
    const Vector3f gravity = GetGravity(settings, state) * deltaTime;
    // The limit applies to the squared length, so a velocity change of up to 0.0001 in this step
    // is ignored.
    if (SqrMagnitude(gravity) > 1e-8f)
        for (size_t i = first; i < end; ++i)
            particles.m_Velocity[i] = particles.m_Velocity[i] + gravity;
    for (size_t i = first; i < end; ++i)
        particles.m_AnimatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    // With no rotation module enabled nothing would rebuild these speeds, so they are left as they
    // are.
    if (particles.m_UsesRotationalSpeed && rotationModulesEnabled)
    {
        for (size_t i = first; i < end; ++i)
            particles.m_RotationalSpeed[i] = 0.0f;
        if (particles.m_Uses3DRotation)
            for (size_t i = first; i < end; ++i)
            {
                particles.m_RotationalSpeedX[i] = 0.0f;
                particles.m_RotationalSpeedY[i] = 0.0f;
            }
    }
}

Vector3f InitialModule::GetGravity(const ParticlePlaybackSettings& settings,
                                   const ParticlePlaybackState& state) const
{
    // Leaving here also keeps systems that use no gravity from triggering the warning.
    if (gravityModifier == 0.0f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f gravity;
    if (IPhysics* physics = GetIPhysics())
        gravity = physics->GetGravity();
    else
    {
        gravity = Vector3f(0.0f, -9.81f, 0.0f);
        // exchange returns the old value, so of several jobs arriving together just one sees false
        // and warns.
        if (!s_GravityWarningShown.exchange(true))
            WarningString(
                "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a "
                "default value for gravity. Disable stripping in Player Settings to fix this.");
    }
    gravity = gravity * gravityModifier;
    // Gravity is a world-space vector; a system simulated in local space needs it turned into its
    // own axes before it is added to velocities.
    if (settings.moveWithTransform)
        gravity = state.m_WorldToLocal.MultiplyVector3(gravity);
    return gravity;
}

ORVEX_INSTANTIATE_TRANSFER(InitialModule);
