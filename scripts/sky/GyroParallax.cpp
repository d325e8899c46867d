/*
 * Turns the gyroscope's rotation rate into a damped tilt of the target's transform. Begin switches
 * the sensor on and sets the gain, Update accumulates and smooths the angles while active is set,
 * and End removes the gain, lets the motion settle and then switches off. The three share active,
 * gain and smoothTime, so changing one of these alters what Update does from its next call.
 */
#include "scripts/sky/GyroParallax.h"

#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/YieldInstructions.h"

namespace app_scripts
{
using OrvexEngine::Input;
using OrvexEngine::Mathf;
using OrvexEngine::Vector3;

namespace
{
constexpr float kRunningGain = 10.0f;
constexpr float kBeginSmoothTime = 1.0f;
constexpr float kEndSmoothTime = 0.1f;
constexpr float kEndSettleSeconds = 0.5f;
} // namespace

// Only decay lasts beyond Begin, which replaces axisScale and smoothTime. limit is not set here; a
// zero component clears that axis's carried offset in each Update.
void GyroParallax::Ctor()
{
    axisScale = Vector3(1.0f, 1.0f, 1.0f);
    decay = 0.99f;
    smoothTime = 0.5f;
}

void GyroParallax::Begin()
{
    if (active)
        return;
    active = true;
    gain = kRunningGain;
    gyro = Input::get_gyroscope();
    gyro->set_enabled(true);
    axisScale = Vector3(2.0f, -2.0f, 2.0f);
    smoothTime = kBeginSmoothTime;
}

// With gain at 0 new rotation adds nothing, while Update keeps decaying the offsets and following
// them.
zembla::Ref<zembla::IEnumerator> GyroParallax::End()
{
    gain = 0.0f;
    smoothTime = kEndSmoothTime;
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(kEndSettleSeconds);
    // Must come after the wait: Update returns at once when this is false, leaving the transform
    // at its last angles.
    active = false;
    if (!gyro.IsNull())
        gyro->set_enabled(false);
}

void GyroParallax::Update()
{
    if (!active || gyro.IsNull())
        return;
    // Decay is per call: at 0.99 an offset halves in about 69 frames. The clamp precedes the new
    // push, so the followed offset can pass the limit by one frame's push.
    offset.x = Mathf::Clamp(offset.x * decay, -limit.x, limit.x);
    offset.y = Mathf::Clamp(offset.y * decay, -limit.y, limit.y);
    offset.z = Mathf::Clamp(offset.z * decay, -limit.z, limit.z);
    const Vector3 rate = gyro->get_rotationRateUnbiased();
    // The rate is added per frame, not scaled by the frame time.
    offset.x -= rate.x * (gain * axisScale.x);
    offset.y -= rate.y * (gain * axisScale.y);
    offset.z -= rate.z * (gain * axisScale.z);
    // The target is negated for x and y but not z. With Begin's settings, a rate of 1 on each axis
    // from zero offsets gives targets of 20, -20 and -20 degrees. velocity carries the damping
    // state between frames.
    angles.x = Mathf::SmoothDampAngle(angles.x, -offset.x, velocity.x, smoothTime);
    angles.y = Mathf::SmoothDampAngle(angles.y, -offset.y, velocity.y, smoothTime);
    angles.z = Mathf::SmoothDampAngle(angles.z, offset.z, velocity.z, smoothTime);
    target->get_transform()->set_localEulerAngles(angles);
}

void ZemblaDescribe(zembla::ClassBuilder<GyroParallax>& c)
{
    constexpr uint32_t kField = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "GyroParallax").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, GyroParallax, gyro, kField);
    ZEMBLA_FIELD(c, GyroParallax, active, kField);
    ZEMBLA_FIELD(c, GyroParallax, offset, kField);
    ZEMBLA_FIELD(c, GyroParallax, gain, kField);
    ZEMBLA_FIELD(c, GyroParallax, axisScale, kField);
    ZEMBLA_FIELD(c, GyroParallax, limit, kField);
    ZEMBLA_FIELD(c, GyroParallax, decay, kField);
    ZEMBLA_FIELD(c, GyroParallax, smoothTime, kField);
    ZEMBLA_FIELD(c, GyroParallax, velocity, kField);
    ZEMBLA_FIELD(c, GyroParallax, angles, kField);
    ZEMBLA_FIELD(c, GyroParallax, target, kField);
    c.Method<&GyroParallax::Begin>("Begin", kVirtual);
    c.Method<&GyroParallax::End>("End", kVirtual);
    c.Method<&GyroParallax::Update>("Update", kVirtual);
}
ZEMBLA_REGISTER(GyroParallax);
} // namespace app_scripts
