#pragma once

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector3f.h"

// Support for wheels on a rigid body. The wheel component kind is not part
// of this build; a provided one gives its offsets through WheelSource and
// the body keeps the wheels' data.
namespace WheelSupport
{
// A wheel's offsets from its body's centre of mass, as its collider places them.
class WheelSource
{
public:
    virtual ~WheelSource() = default;
    virtual Vector3f GetCenterOffset() const = 0;
    virtual Vector3f GetSuspensionForceOffset() const = 0;
    virtual Vector3f GetTireForceOffset() const = 0;
};

struct Wheel
{
    const WheelSource* collider = nullptr;
    bool disabled = false;
    Vector3f suspensionForceOffset = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f tireForceOffset = Vector3f(0.0f, 0.0f, 0.0f);
    // The suspension's share of the body's mass.
    float sprungMass = 0.0f;
};

struct WheelData
{
    WheelData() : wheels(kMemPhysics) {}
    dynamic_array<Wheel> wheels;
};

// Refreshes the offsets of the wheels that are not disabled and shares the
// body's mass among their suspensions so that the body balances on them
// (gravity along y); when the balance needs a negative share, each gets an
// equal share instead. Every share is at least 1e-5.
void UpdateSprungMasses(WheelData& data, float bodyMass);
} // namespace WheelSupport
