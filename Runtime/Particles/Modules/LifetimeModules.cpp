/*
 * Sets the starting values of the particle modules, corrects their settings, and looks up
 * sub-emitters. Constructors that own curves leave the optimized forms built, so the update code
 * can read them at once. For the velocity clamp, speed-range and texture-sheet modules, Transfer
 * runs the correction after reading; code that writes the public fields directly has to call
 * Validate or CheckConsistency itself.
 */
#include "Runtime/Particles/Modules/LifetimeModules.h"

#include <cmath>

#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/SubModule.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleRandom.h"

namespace
{
// NaN goes to the lower bound.
float ClampedSetting(float x, float lo, float hi)
{
    // The first compare is written so that NaN fails it; testing x < lo instead would let NaN
    // through.
    return x >= lo ? (x <= hi ? x : hi) : lo;
}

// Limits the scalar alone and leaves the rest of the curve as it is. The rebuild has to follow the
// write, or the optimized forms would be made from the earlier scalar.
void ClampScalar(MinMaxCurve& curve, float lo, float hi)
{
    curve.scalar = ClampedSetting(curve.scalar, lo, hi);
    curve.RebuildOptimizedCurves();
}

// Replaces whatever mode the curve had with one constant.
void SetConstant(MinMaxCurve& curve, float value)
{
    curve.minMaxState = kMinMaxCurveScalar;
    curve.scalar = value;
    curve.RebuildOptimizedCurves();
}

// Smallest width kept between the ends of a speed range, so that mapping a speed across it has no
// zero width to divide by.
constexpr float kRangeGap = 0.001f;
} // namespace

ClampVelocityModule::ClampVelocityModule()
    : ParticleSystemModule(false), inWorldSpace(false), separateAxis(false), dampen(1.0f)
{
    for (MinMaxCurve* curve : {&x, &y, &z, &magnitude})
        curve->RebuildOptimizedCurves();
}

void ClampVelocityModule::Validate()
{
    dampen = ClampedSetting(dampen, 0.0f, 1.0f);
    for (MinMaxCurve* curve : {&x, &y, &z, &magnitude})
        ClampScalar(*curve, 0.0f, INFINITY);
}

InheritVelocityModule::InheritVelocityModule() : ParticleSystemModule(false), m_Mode(0)
{
    m_Curve.RebuildOptimizedCurves();
}

VelocityModule::VelocityModule() : ParticleSystemModule(false), inWorldSpace(false)
{
    for (MinMaxCurve* curve : {&x, &y, &z})
        curve->RebuildOptimizedCurves();
}

ForceModule::ForceModule()
    : ParticleSystemModule(false), inWorldSpace(false), randomizePerFrame(false), m_Random(0)
{
    for (MinMaxCurve* curve : {&x, &y, &z})
        curve->RebuildOptimizedCurves();
}

ExternalForcesModule::ExternalForcesModule() : ParticleSystemModule(false), multiplier(1.0f) {}

ColorModule::ColorModule() : ParticleSystemModule(false) {}

ColorBySpeedModule::ColorBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f) {}

void ColorBySpeedModule::Validate()
{
    // The upper end wins: (5, 3) becomes (2.999, 3). With a NaN lower end fmin returns the other
    // argument, so that is replaced too.
    range.x = std::fmin(range.x, range.y - kRangeGap);
}

SizeModule::SizeModule() : ParticleSystemModule(false)
{
    curve.RebuildOptimizedCurves();
}

SizeBySpeedModule::SizeBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f)
{
    curve.RebuildOptimizedCurves();
}

void SizeBySpeedModule::CheckConsistency()
{
    if (range.x > range.y - kRangeGap)
        range.x = range.y - kRangeGap;
}

RotationModule::RotationModule() : ParticleSystemModule(false), separateAxes(false)
{
    for (MinMaxCurve* c : {&x, &y, &curve})
        c->RebuildOptimizedCurves();
}

RotationBySpeedModule::RotationBySpeedModule()
    : ParticleSystemModule(false), separateAxes(false), range(0.0f, 1.0f)
{
    for (MinMaxCurve* c : {&x, &y, &curve})
        c->RebuildOptimizedCurves();
}

void RotationBySpeedModule::CheckConsistency()
{
    // Here the lower end wins, unlike the size and colour ranges: (5, 3) becomes (5, 5.001). The
    // negated compare also catches a NaN upper end.
    if (!(range.y > range.x + kRangeGap))
        range.y = range.x + kRangeGap;
}

UVModule::UVModule()
    : ParticleSystemModule(false), tilesX(1), tilesY(1), animationType(0), rowIndex(0), cycles(1.0f),
      randomRow(true)
{
    frameOverTime.RebuildOptimizedCurves();
}

void UVModule::CheckConsistency()
{
    ClampScalar(frameOverTime, 0.0f, 1.0f);
    tilesX = tilesX < 2 ? 1 : tilesX;
    tilesY = tilesY < 2 ? 1 : tilesY;
    animationType = animationType < 0 ? 0 : (animationType > 1 ? 1 : animationType);
    // Runs after tilesY is corrected, which makes tilesY - 1 at least 0: with 4 rows, row 9
    // becomes 3.
    rowIndex = rowIndex < 0 ? 0 : (rowIndex > tilesY - 1 ? tilesY - 1 : rowIndex);
    // Truncation comes first, so 2.9 gives 2 and 1.9 gives 1; NaN fails the compare and gives 1.
    const float whole = std::trunc(cycles);
    cycles = whole >= 2.0f ? whole : 1.0f;
}

CollisionModule::CollisionModule()
    : ParticleSystemModule(false), type(0), collisionMode(0), minKillSpeed(0.0f), radiusScale(1.0f),
      collidesWith(0xFFFFFFFFu), maxCollisionShapes(256), quality(0), voxelSize(0.5f),
      collisionMessages(false), collidesWithDynamic(true), interiorCollisions(true), m_Random(0)
{
    SetConstant(m_Dampen, 0.0f);
    SetConstant(m_Bounce, 1.0f);
    SetConstant(m_EnergyLossOnCollision, 0.0f);
}

void CollisionModule::CheckConsistency()
{
    ClampScalar(m_Dampen, 0.0f, 1.0f);
    ClampScalar(m_Bounce, 0.0f, 2.0f);
    ClampScalar(m_EnergyLossOnCollision, 0.0f, 1.0f);
    // The lower bound keeps the radius scale above zero.
    radiusScale = ClampedSetting(radiusScale, 0.01f, INFINITY);
}

// Each kind owns two neighbouring slots, so kind 1 reads slots 2 and 3. Systems found are packed
// to the front: with only the second slot set, it lands in out[0] and the result is 1. Entries
// past the returned count are not written.
int SubModule::GetSubEmitters(int kind, ParticleSystem* out[2]) const
{
    if (kind < kBirth || kind > kDeath)
        return 0;
    int count = 0;
    for (int k = 0; k < 2; ++k)
        if (ParticleSystem* system = m_SubEmitters[2 * kind + k])
            out[count++] = system;
    return count;
}

int SubModule::CountSubEmitters(int kind) const
{
    ParticleSystem* systems[2];
    return GetSubEmitters(kind, systems);
}

int SubModule::GetAllSubEmitters(ParticleSystem* out[kSlotCount]) const
{
    int count = 0;
    // Walks the slots in order, so results stay grouped by kind; out needs room for kSlotCount
    // entries.
    for (const PPtr<ParticleSystem>& reference : m_SubEmitters)
        if (ParticleSystem* system = reference)
            out[count++] = system;
    return count;
}

void CollisionModule::SetRandomSeed(uint32_t randomSeed)
{
    // Zero means "pick a seed", so a caller cannot ask for seed 0 itself.
    m_Random.SetSeed(randomSeed != 0 ? randomSeed : NextAutoRandomSeed());
}
