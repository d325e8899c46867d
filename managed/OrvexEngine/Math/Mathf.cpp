/*
 * Implements the scalar maths: trigonometry, powers, rounding, angle wrapping and damped motion,
 * with one function forwarded through a binding slot. The ToInt functions round in floating point
 * first and then share TruncateToInt32 for the range check. The short smoothing overloads add an
 * infinite speed limit and the frame's delta time, then call the full ones. Smoothing keeps its
 * state in the caller's currentVelocity, so the same variable has to be passed in again on the
 * next step.
 */
#include "managed/OrvexEngine/Math/Mathf.h"

#include "managed/OrvexEngine/Math/MathBindingSignatures.h"
#include "managed/OrvexEngine/Time.h"

#include <cmath>
#include <limits>

namespace OrvexEngine
{
int32_t TruncateToInt32(double value)
{
    // Both limits are exclusive and lie one beyond the int range, so -2147483648.5 still truncates
    // to the minimum. The test is negated so that NaN, which fails every comparison, is caught
    // too; casting such values would be undefined.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

float Mathf::Sin(float f)
{
    return static_cast<float>(std::sin(static_cast<double>(f)));
}
float Mathf::Cos(float f)
{
    return static_cast<float>(std::cos(static_cast<double>(f)));
}
float Mathf::Tan(float f)
{
    return static_cast<float>(std::tan(static_cast<double>(f)));
}
float Mathf::Acos(float f)
{
    return static_cast<float>(std::acos(static_cast<double>(f)));
}
float Mathf::Atan2(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
float Mathf::Sqrt(float f)
{
    return std::sqrt(f);
}
// Negation is done on unsigned values, where wrapping is defined; negating the smallest int
// directly would overflow.
int32_t Mathf::Abs(int32_t value)
{
    // The smallest value has no positive twin and stays itself.
    return value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
}

float Mathf::Pow(float f, float p)
{
    return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p)));
}

float Mathf::Log(float f, float p)
{
    // Change of base: Log(8, 2) is ln 8 / ln 2 = 3.
    double result = std::log(static_cast<double>(f)) / std::log(static_cast<double>(p));
    // Negative zero compares equal to zero, so it is replaced here. Log(1, 0.5) gets there by
    // dividing 0 by a negative logarithm.
    if (result == 0.0)
        result = 0.0; // no negative zero
    return static_cast<float>(result);
}

float Mathf::Ceil(float f)
{
    return std::ceil(f);
}
float Mathf::Floor(float f)
{
    return std::floor(f);
}

namespace
{
// Round half to even, in double precision.
double RoundHalfEven(float f)
{
    const double d = static_cast<double>(f);
    double integer = 0.0;
    // modf gives both parts the sign of the input: -2.5 splits into -2 and -0.5.
    const double fraction = std::modf(d, &integer);
    if (f >= 0.0f)
    {
        // Only an exact tie looks at parity: 2.5 gives 2 and 3.5 gives 4. A float with a fraction
        // of one half is below 2^23 in size, so the int64 cast cannot overflow.
        if (fraction == 0.5)
            return (static_cast<int64_t>(integer) % 2 == 0) ? integer : integer + 1.0;
        // The sum is made in double because in float the largest value below 0.5 would round up to
        // 1 when 0.5 is added.
        return std::floor(d + 0.5);
    }
    // Mirror of the positive case: -2.5 gives -2 and -3.5 gives -4. NaN also comes this way and
    // stays NaN through the ceil.
    if (fraction == -0.5)
        return (static_cast<int64_t>(integer) % 2 == 0) ? integer : integer - 1.0;
    return std::ceil(d - 0.5);
}
} // namespace

float Mathf::Round(float f)
{
    return static_cast<float>(RoundHalfEven(f));
}
int32_t Mathf::CeilToInt(float f)
{
    return TruncateToInt32(std::ceil(f));
}
int32_t Mathf::FloorToInt(float f)
{
    return TruncateToInt32(std::floor(f));
}
int32_t Mathf::RoundToInt(float f)
{
    return TruncateToInt32(RoundHalfEven(f));
}

float Mathf::InverseLerp(float a, float b, float value)
{
    // Equal ends would divide by zero below.
    if (a == b)
        return 0.0f;
    // Works with reversed ends too: InverseLerp(20, 10, 15) is -5 / -10 = 0.5.
    return Clamp01((value - a) / (b - a));
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime)
{
    return SmoothDamp(current, target, currentVelocity, smoothTime, std::numeric_limits<float>::infinity(),
                      Time::get_deltaTime());
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime)
{
    // Keeps the divisor in the next step above zero.
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (((x + 1.0f) + x * (x * 0.48f)) + x * (x * (x * 0.235f)));
    float change = current - target;
    // The real goal is kept because target is moved below.
    const float goal = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limits the gap to be closed, which caps the speed; an infinite maxSpeed leaves it as it is.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    float newVelocity = (currentVelocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // True when the step has reached or passed the goal, from either side; the output then lands
    // exactly on the goal instead of swinging past it.
    if ((goal - current > 0.0f) == (output > goal))
    {
        output = goal;
        newVelocity = (output - goal) / deltaTime;
    }
    currentVelocity = newVelocity;
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime)
{
    return SmoothDampAngle(current, target, currentVelocity, smoothTime,
                           std::numeric_limits<float>::infinity(), Time::get_deltaTime());
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime)
{
    // Moves the target to the equivalent angle nearest to current: from 350 to 10 the target
    // becomes 370, so the motion goes 20 forward and not 340 back. The result can therefore lie
    // outside 0..360.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float Mathf::Repeat(float t, float length)
{
    // Floor, unlike truncation, also wraps negatives upwards: Repeat(-30, 360) is -30 + 360 = 330.
    return t - std::floor(t / length) * length;
}

float Mathf::DeltaAngle(float current, float target)
{
    const float d = Repeat(target - current, 360.0f);
    // Takes the shorter way round: 10 to 350 gives 340, returned as -20. Exactly 180 stays
    // positive.
    return d > 180.0f ? d + -360.0f : d;
}

int32_t Mathf::NextPowerOfTwo(int32_t value)
{
    // One slot shared by all calls and constant-initialised, so no start-up order matters; the
    // string names the managed method with its parameter types.
    static constinit zembla::BindingSlot<Mathf_NextPowerOfTwo::Function> s_Binding{
        "OrvexEngine.Mathf::NextPowerOfTwo(System.Int32)"};
    return s_Binding(value);
}

void ZemblaDescribe(zembla::ClassBuilder<FloatLimits>& c)
{
    c.Name("OrvexEngine", "FloatLimits").Image("OrvexEngine");
    c.StaticField("MinNormal", &FloatLimits::MinNormal, zembla::kFieldAttrPublic);
    c.StaticField("MinDenormal", &FloatLimits::MinDenormal, zembla::kFieldAttrPublic);
    c.StaticField("FlushToZero", &FloatLimits::FlushToZero, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(FloatLimits);

void ZemblaDescribe(zembla::ClassBuilder<Mathf>& c)
{
    c.Name("OrvexEngine", "Mathf").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.StaticField("Epsilon", &Mathf::Epsilon, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(Mathf);
} // namespace OrvexEngine
