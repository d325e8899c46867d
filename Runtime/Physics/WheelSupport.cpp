/*
 * Gathers the usable wheels of a body into two parallel arrays, hands their centres to the kit's
 * sprung-mass solver in one call and writes the results back by index. A wheel that is disabled or
 * has no collider keeps its former offsets and mass and takes no share.
 */
#include "Runtime/Physics/WheelSupport.h"

#include <algorithm>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace WheelSupport
{
namespace
{
constexpr float kMinimumSprungMass = 1e-5f;
constexpr uint32_t kGravityAlongY = 1;
} // namespace

void UpdateSprungMasses(WheelData& data, float bodyMass)
{
    dynamic_array<Wheel*> active(kMemTempAlloc);
    dynamic_array<physicskit::Vec3> offsets(kMemTempAlloc);
    for (Wheel& wheel : data.wheels)
    {
        if (wheel.disabled || wheel.collider == nullptr)
            continue;
        wheel.suspensionForceOffset = wheel.collider->GetSuspensionForceOffset();
        wheel.tireForceOffset = wheel.collider->GetTireForceOffset();
        const Vector3f centre = wheel.collider->GetCenterOffset();
        active.push_back(&wheel);
        offsets.push_back(physicskit::Vec3{centre.x, centre.y, centre.z});
    }
    if (active.empty())
        return;
    dynamic_array<float> masses(kMemTempAlloc);
    masses.resize_fill(active.size(), 0.0f);
    physicskit::VehicleComputeSprungMasses(static_cast<uint32_t>(active.size()), offsets.data(),
                                           physicskit::Vec3{0.0f, 0.0f, 0.0f}, bodyMass, kGravityAlongY,
                                           masses.data());
    // One negative share discards the whole solution, not just that wheel's: a body of 1200 on
    // four active wheels then puts 300 on each.
    if (std::any_of(masses.begin(), masses.end(), [](float mass) { return mass < 0.0f; }))
        std::fill(masses.begin(), masses.end(), bodyMass / static_cast<float>(active.size()));
    for (size_t i = 0; i < active.size(); ++i)
        active[i]->sprungMass = std::max(masses[i], kMinimumSprungMass);
}
} // namespace WheelSupport
