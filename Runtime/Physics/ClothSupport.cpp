#include "Runtime/Physics/ClothSupport.h"

#include "Runtime/Foundation/Logging/LogAssert.h"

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

float AtLeastZero(float value)
{
    if (value < 0.0f)
    {
        ErrorString(kAtLeastZero);
        return 0.0f;
    }
    return value;
}

physicskit::Vec3 Uniform(float value) { return physicskit::Vec3{value, value, value}; }
} // namespace

void Cloth::ApplySettings()
{
    physicskit::Cloth* cloth = m_KitCloth;
    if (cloth == nullptr)
        return;
    const ClothSettings& settings = m_Settings;

    physicskit::ClothStretchConfig bending = cloth->getStretchConfig(physicskit::ClothPhase::kBending);
    bending.stiffness = UnitRange(settings.bendingStiffness);
    cloth->setStretchConfig(physicskit::ClothPhase::kBending, bending);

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
    for (const physicskit::ClothPhase phase : {physicskit::ClothPhase::kVertical, physicskit::ClothPhase::kHorizontal})
    {
        physicskit::ClothStretchConfig config = cloth->getStretchConfig(phase);
        config.stiffness = stretching;
        cloth->setStretchConfig(phase, config);
    }

    physicskit::ClothTetherConfig tether;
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

    if (settings.useVirtualParticles)
    {
        const uint32_t triangleCount = static_cast<uint32_t>(m_Triangles.size() / 3);
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        indices.resize_uninitialized(static_cast<size_t>(triangleCount) * 4);
        for (uint32_t t = 0; t < triangleCount; ++t)
        {
            indices[4 * t + 0] = m_Triangles[3 * t + 0];
            indices[4 * t + 1] = m_Triangles[3 * t + 1];
            indices[4 * t + 2] = m_Triangles[3 * t + 2];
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
