/*
 * Turns a pair of sky angles into a scene point and a scene vector back into angles, and scales a
 * radian text to degrees. The arithmetic sits in free functions that hold no state; the
 * component's two direction methods only forward to them, so both routes give the same floats.
 * Awake publishes the component through the static instance, which is unset before then.
 */
#include "scripts/sky/SkyAngleMath.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/CompositeFormat.h"
#include "Platform/Zembla/corlib/NumberText.h"

#include <cmath>

namespace app_scripts
{
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kHalfTurnDegrees = 180.0f;
// Not the float nearest -pi/2 (-1.5707964): 5.5e-7 larger, which lifts every
// point a little; the placements depend on it.
constexpr float kQuarterTurnOffset = -1.5707958f;
// One unit in the last place below the float nearest 180/pi.
constexpr float kRadiansToDegrees = 57.295776f;

float ToOffsetRadians(float degrees)
{
    // Multiplying before dividing fixes the rounding; a single pi/180 factor could give a
    // different last bit and shift placements.
    float radians = degrees * kPi;
    radians = radians / kHalfTurnDegrees;
    return radians + kQuarterTurnOffset;
}
} // namespace

zembla::Ref<SkyAngleMath> SkyAngleMath::instance;

Vector3 SkyAnglesToDirection(float elevation, float azimuth, float distance)
{
    const float a = ToOffsetRadians(elevation);
    const float b = ToOffsetRadians(azimuth);
    const float sa = std::sin(a);
    const float ca = std::cos(a);
    const float sb = std::sin(b);
    const float cb = std::cos(b);
    // With both angles 0, sa and sb are about -1, so t is -distance and z comes out as +distance;
    // at azimuth 90, cb is about 1 and x is -distance.
    const float t = sa * distance;
    return Vector3(t * cb, ca * distance, t * sb);
}

Vector2 SkyDirectionToAngles(Vector3 direction)
{
    const float squares = direction.x * direction.x + direction.z * direction.z;
    const float horizontal = std::sqrt(squares);
    // atan2 needs no division, so a vertical direction gives plus or minus pi/2 and a zero vector
    // gives angles of 0.
    return Vector2(std::atan2(direction.y, horizontal), std::atan2(direction.x, direction.z));
}

void SkyAngleMath::Awake()
{
    // A later Awake replaces the earlier instance.
    instance = this;
}

Vector3 SkyAngleMath::AnglesToDirection(float elevation, float azimuth, float distance)
{
    return SkyAnglesToDirection(elevation, azimuth, distance);
}

float SkyAngleMath::RadiansToDegrees(zembla::Ref<zembla::String> text)
{
    constexpr int32_t kStyles = zembla::kNumberStyleFloat | zembla::kNumberStyleAllowThousands;
    float radians = 0.0f;
    // The null test must come first, since View is called on the text. Separators follow the
    // current culture.
    if (text.IsNull() ||
        !zembla::TryParseSingle(text->View(), kStyles, zembla::CurrentNumberFormat(), radians))
        zembla::Raise(zembla::New<zembla::FormatException>(
            zembla::String::FromUtf8("Input string was not in a correct format.")));
    return radians * kRadiansToDegrees;
}

Vector2 SkyAngleMath::DirectionToAngles(Vector3 direction)
{
    return SkyDirectionToAngles(direction);
}

void ZemblaDescribe(zembla::ClassBuilder<SkyAngleMath>& c)
{
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "SkyAngleMath").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &SkyAngleMath::instance, zembla::kFieldAttrPublic);
    c.Method<&SkyAngleMath::Awake>("Awake", kVirtual);
    c.Method<&SkyAngleMath::AnglesToDirection>("AnglesToDirection", kVirtual);
    c.Method<&SkyAngleMath::RadiansToDegrees>("RadiansToDegrees", kVirtual);
    c.Method<&SkyAngleMath::DirectionToAngles>("DirectionToAngles", kVirtual);
}
ZEMBLA_REGISTER(SkyAngleMath);
} // namespace app_scripts
