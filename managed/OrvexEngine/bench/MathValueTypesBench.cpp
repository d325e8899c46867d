// The scripting API's maths value types against the core's own maths on the
// same inputs: rotating a point by a quaternion and one damped-spring step.
// Each pair runs over the same array of inputs, so the ratio of the medians
// is the cost of going through the managed types.

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "managed/OrvexEngine/Math/NativeTwins.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace OrvexEngine;

namespace
{
constexpr int kCount = 1024;

struct Inputs
{
    std::vector<Quaternion> rotations;
    std::vector<Vector3> points;
    std::vector<Vector3> targets;
};

const Inputs& GetInputs()
{
    // Built on the first call and shared from then on, so the managed and native loops see
    // identical values. Each benchmark calls this before its timed loop, which keeps the
    // construction out of the measurement.
    static const Inputs inputs = []
    {
        Inputs result;
        for (int i = 0; i < kCount; ++i)
        {
            const float a = static_cast<float>(i) * 0.37f;
            // The fixed 1.5 in the last component keeps the length at 1.5 or more before
            // normalizing, so there is no division by zero for any i.
            Quaternionf q = Normalize(Quaternionf(std::sin(a), std::cos(a * 1.3f), std::sin(a * 0.7f), 1.5f));
            result.rotations.push_back(FromNative<Quaternion>(q));
            result.points.emplace_back(std::cos(a) * 3.0f, a, -a * 0.5f);
            result.targets.emplace_back(a * 2.0f, 1.0f - a, std::sin(a) * 10.0f);
        }
        return result;
    }();
    return inputs;
}

void BM_ManagedQuaternionTimesVector3(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            Vector3 r = in.rotations[i] * in.points[i];
            // Marks the result as used; without it the compiler could drop the whole rotation.
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ManagedQuaternionTimesVector3);

void BM_NativeRotateVectorByQuat(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    // The inputs are converted to the core's types before timing, so the native loop does not pay
    // for the conversion.
    std::vector<Quaternionf> rotations;
    std::vector<Vector3f> points;
    for (int i = 0; i < kCount; ++i)
    {
        rotations.push_back(ToNative(in.rotations[i]));
        points.push_back(ToNative(in.points[i]));
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            Vector3f r = RotateVectorByQuat(rotations[i], points[i]);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_NativeRotateVectorByQuat);

// The same spring step over the core's Vector3f.
Vector3f NativeSmoothDamp(Vector3f current, Vector3f target, Vector3f& velocity, float smoothTime,
                          float maxSpeed, float deltaTime)
{
    // The floor keeps omega finite: a smoothTime of 0 becomes 0.0001, which gives an omega of
    // 20000.
    smoothTime = smoothTime > 0.0001f ? smoothTime : 0.0001f;
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (((x + 1.0f) + x * (x * 0.48f)) + x * (x * (x * 0.235f)));
    Vector3f change = current - target;
    // The real target is kept because the variable is overwritten below once the change has been
    // clamped, and the overshoot test needs the unclamped one.
    const Vector3f goal = target;
    const float maxLength = maxSpeed * smoothTime;
    // Compared as squares to avoid a square root when no clamp is needed. The limit is 20 * 0.3 =
    // 6, so 36 squared: input 0 has a change of (3, -1, 0), squared length 10, and is left alone,
    // while input 10 has about 152 and is cut to length 6.
    if (SqrMagnitude(change) > maxLength * maxLength)
        change = NormalizeSafe(change) * maxLength;
    target = current - change;
    const Vector3f temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    Vector3f output = target + (change + temp) * exp;
    // Positive when the step has gone past the goal as seen from the start; the result then snaps
    // to the goal and the velocity becomes zero.
    if (Dot(goal - current, output - goal) > 0.0f)
    {
        output = goal;
        velocity = (output - goal) / deltaTime;
    }
    return output;
}

// Parameters the compiler cannot fold into either loop; the speed limit
// clamps some of the steps.
struct StepParameters
{
    float smoothTime = 0.3f;
    float maxSpeed = 20.0f;
    float deltaTime = 0.016f;
};

StepParameters OpaqueParameters()
{
    StepParameters parameters;
    // Passed as a modifiable object, so the compiler must assume that the three values may have
    // changed here.
    benchmark::DoNotOptimize(parameters);
    return parameters;
}

void BM_ManagedVector3SmoothDamp(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    const StepParameters p = OpaqueParameters();
    // One velocity per input, carried over from pass to pass while the points stay the same. Both
    // spring benchmarks start from zero, so their velocities develop from the same state.
    std::vector<Vector3> velocities(kCount, Vector3(0.0f, 0.0f, 0.0f));
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            Vector3 r = Vector3::SmoothDamp(in.points[i], in.targets[i], velocities[i], p.smoothTime,
                                            p.maxSpeed, p.deltaTime);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ManagedVector3SmoothDamp);

void BM_NativeVector3fSmoothDamp(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::vector<Vector3f> points;
    std::vector<Vector3f> targets;
    for (int i = 0; i < kCount; ++i)
    {
        points.push_back(ToNative(in.points[i]));
        targets.push_back(ToNative(in.targets[i]));
    }
    const StepParameters p = OpaqueParameters();
    std::vector<Vector3f> velocities(kCount, Vector3f(0.0f, 0.0f, 0.0f));
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            Vector3f r =
                NativeSmoothDamp(points[i], targets[i], velocities[i], p.smoothTime, p.maxSpeed, p.deltaTime);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_NativeVector3fSmoothDamp);
} // namespace
