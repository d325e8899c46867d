// Weighted accumulation, completion, layer blending and additive differences
// of value arrays. Every loop runs over the values that all arrays taking
// part hold, so arrays of a smaller shape are never overrun.
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"

namespace kinetra
{
namespace
{
const float4 kIdentityQuat = {0, 0, 0, 1};

uint32_t Min(uint32_t a, uint32_t b)
{
    return a < b ? a : b;
}
uint32_t Min(uint32_t a, uint32_t b, uint32_t c)
{
    return Min(Min(a, b), c);
}
uint32_t Min(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return Min(Min(a, b), Min(c, d));
}

float4 Negate(float4 q)
{
    return {-q.x, -q.y, -q.z, -q.w};
}

// A zero quaternion normalises to the identity (it has no direction).
float4 NormalizeOrIdentity(float4 q)
{
    if (Dot(q, q) == 0.0f)
        return kIdentityQuat;
    return NormalizeQuat(q);
}

// normalise(w x, w y, w z, q.w): the rotation scaled towards the identity.
float4 ScaleRotation(float4 q, float w)
{
    return NormalizeOrIdentity(float4{w * q.x, w * q.y, w * q.z, q.w});
}

template <class T>
void AccumulateLinear(T* accumulator, float* weights, uint8_t* accumulatorMask, const T* input,
                      const uint8_t* inputMask, uint32_t count, float w)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!inputMask[i])
            continue;
        if (!accumulatorMask[i])
        {
            weights[i] = 0;
            accumulator[i] = T{};
            accumulatorMask[i] = 1;
        }
        weights[i] += w;
        accumulator[i] = accumulator[i] + w * input[i];
    }
}
} // namespace

void AccumulateValueArray(ValueArray& accumulator, ValueArrayWeight& weights, ValueArrayMask& accumulatorMask,
                          const ValueArray& input, const ValueArrayMask& inputMask, float w)
{
    AccumulateLinear(accumulator.m_FloatValues.Get(), weights.m_FloatValues.Get(), accumulatorMask.m_FloatValues.Get(),
                     input.m_FloatValues.Get(), inputMask.m_FloatValues.Get(),
                     Min(accumulator.m_FloatCount, weights.m_FloatCount, accumulatorMask.m_FloatCount,
                         Min(input.m_FloatCount, inputMask.m_FloatCount)),
                     w);
    AccumulateLinear(accumulator.m_PositionValues.Get(), weights.m_PositionValues.Get(),
                     accumulatorMask.m_PositionValues.Get(), input.m_PositionValues.Get(),
                     inputMask.m_PositionValues.Get(),
                     Min(accumulator.m_PositionCount, weights.m_PositionCount, accumulatorMask.m_PositionCount,
                         Min(input.m_PositionCount, inputMask.m_PositionCount)),
                     w);
    AccumulateLinear(accumulator.m_ScaleValues.Get(), weights.m_ScaleValues.Get(), accumulatorMask.m_ScaleValues.Get(),
                     input.m_ScaleValues.Get(), inputMask.m_ScaleValues.Get(),
                     Min(accumulator.m_ScaleCount, weights.m_ScaleCount, accumulatorMask.m_ScaleCount,
                         Min(input.m_ScaleCount, inputMask.m_ScaleCount)),
                     w);

    {
        float4* acc = accumulator.m_QuaternionValues.Get();
        float* weight = weights.m_QuaternionValues.Get();
        uint8_t* mask = accumulatorMask.m_QuaternionValues.Get();
        const float4* in = input.m_QuaternionValues.Get();
        const uint8_t* inMask = inputMask.m_QuaternionValues.Get();
        const uint32_t count = Min(accumulator.m_QuaternionCount, weights.m_QuaternionCount,
                                   accumulatorMask.m_QuaternionCount,
                                   Min(input.m_QuaternionCount, inputMask.m_QuaternionCount));
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!inMask[i])
                continue;
            if (!mask[i])
            {
                weight[i] = 0;
                acc[i] = float4{0, 0, 0, 0};
                mask[i] = 1;
            }
            // All inputs in the accumulated quaternion's hemisphere.
            const float4 q = Dot(in[i], acc[i]) < 0.0f ? Negate(in[i]) : in[i];
            weight[i] += w;
            acc[i] = acc[i] + w * q;
        }
    }

    {
        int32_t* acc = accumulator.m_IntValues.Get();
        float* weight = weights.m_IntValues.Get();
        uint8_t* mask = accumulatorMask.m_IntValues.Get();
        const int32_t* in = input.m_IntValues.Get();
        const uint8_t* inMask = inputMask.m_IntValues.Get();
        const uint32_t count = Min(accumulator.m_IntCount, weights.m_IntCount, accumulatorMask.m_IntCount,
                                   Min(input.m_IntCount, inputMask.m_IntCount));
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!inMask[i])
                continue;
            if (!mask[i])
            {
                weight[i] = -1;
                acc[i] = 0;
                mask[i] = 1;
            }
            // The heaviest input wins; at equal weights the earlier stays.
            if (w > weight[i])
            {
                weight[i] = w;
                acc[i] = in[i];
            }
        }
    }
}

namespace
{
template <class T>
void CompleteLinear(T* accumulator, const uint8_t* mask, const float* weights, const T* defaults, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i] && weights[i] < 1.0f)
            accumulator[i] = accumulator[i] + (1.0f - weights[i]) * defaults[i];
}
} // namespace

void CompleteValueArray(ValueArray& accumulator, const ValueArrayMask& accumulatorMask,
                        const ValueArrayWeight& weights, const ValueArray* defaults)
{
    if (defaults != nullptr)
    {
        CompleteLinear(accumulator.m_FloatValues.Get(), accumulatorMask.m_FloatValues.Get(),
                       weights.m_FloatValues.Get(), defaults->m_FloatValues.Get(),
                       Min(accumulator.m_FloatCount, accumulatorMask.m_FloatCount, weights.m_FloatCount,
                           defaults->m_FloatCount));
        CompleteLinear(accumulator.m_PositionValues.Get(), accumulatorMask.m_PositionValues.Get(),
                       weights.m_PositionValues.Get(), defaults->m_PositionValues.Get(),
                       Min(accumulator.m_PositionCount, accumulatorMask.m_PositionCount, weights.m_PositionCount,
                           defaults->m_PositionCount));
        CompleteLinear(accumulator.m_ScaleValues.Get(), accumulatorMask.m_ScaleValues.Get(),
                       weights.m_ScaleValues.Get(), defaults->m_ScaleValues.Get(),
                       Min(accumulator.m_ScaleCount, accumulatorMask.m_ScaleCount, weights.m_ScaleCount,
                           defaults->m_ScaleCount));
        float4* acc = accumulator.m_QuaternionValues.Get();
        const uint8_t* mask = accumulatorMask.m_QuaternionValues.Get();
        const float* weight = weights.m_QuaternionValues.Get();
        const float4* def = defaults->m_QuaternionValues.Get();
        const uint32_t count = Min(accumulator.m_QuaternionCount, accumulatorMask.m_QuaternionCount,
                                   weights.m_QuaternionCount, defaults->m_QuaternionCount);
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!mask[i] || !(weight[i] < 1.0f))
                continue;
            const float4 d = Dot(def[i], acc[i]) < 0.0f ? Negate(def[i]) : def[i];
            acc[i] = acc[i] + (1.0f - weight[i]) * d;
        }
    }
    float4* acc = accumulator.m_QuaternionValues.Get();
    const uint8_t* mask = accumulatorMask.m_QuaternionValues.Get();
    const uint32_t count = Min(accumulator.m_QuaternionCount, accumulatorMask.m_QuaternionCount);
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i])
            acc[i] = NormalizeOrIdentity(acc[i]);
}

void BlendValueArrayLayer(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask,
                          bool additive, ValueArray& output, ValueArrayMask& unwritten, float w)
{
    {
        const uint32_t count = Min(Min(defaults.m_FloatCount, layer.m_FloatCount, layerMask.m_FloatCount),
                                   output.m_FloatCount, unwritten.m_FloatCount);
        const float* def = defaults.m_FloatValues.Get();
        const float* in = layer.m_FloatValues.Get();
        const uint8_t* mask = layerMask.m_FloatValues.Get();
        float* out = output.m_FloatValues.Get();
        uint8_t* fresh = unwritten.m_FloatValues.Get();
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!mask[i])
                continue;
            const float base = fresh[i] ? def[i] : out[i];
            if (additive)
                out[i] = w * in[i] + base;
            else if (w < 1.0f)
                out[i] = w * in[i] + (1.0f - w) * base;
            else
                out[i] = in[i];
            fresh[i] = 0;
        }
    }
    auto blendVectors = [&](const float4* def, const float4* in, const uint8_t* mask, float4* out, uint8_t* fresh,
                            uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!mask[i])
                continue;
            const float4 base = fresh[i] ? def[i] : out[i];
            if (additive)
                out[i] = w * in[i] + base;
            else if (w < 1.0f)
                out[i] = base + w * (in[i] - base);
            else
                out[i] = in[i];
            fresh[i] = 0;
        }
    };
    blendVectors(defaults.m_PositionValues.Get(), layer.m_PositionValues.Get(), layerMask.m_PositionValues.Get(),
                 output.m_PositionValues.Get(), unwritten.m_PositionValues.Get(),
                 Min(Min(defaults.m_PositionCount, layer.m_PositionCount, layerMask.m_PositionCount),
                     output.m_PositionCount, unwritten.m_PositionCount));
    blendVectors(defaults.m_ScaleValues.Get(), layer.m_ScaleValues.Get(), layerMask.m_ScaleValues.Get(),
                 output.m_ScaleValues.Get(), unwritten.m_ScaleValues.Get(),
                 Min(Min(defaults.m_ScaleCount, layer.m_ScaleCount, layerMask.m_ScaleCount), output.m_ScaleCount,
                     unwritten.m_ScaleCount));
    {
        const uint32_t count =
            Min(Min(defaults.m_QuaternionCount, layer.m_QuaternionCount, layerMask.m_QuaternionCount),
                output.m_QuaternionCount, unwritten.m_QuaternionCount);
        const float4* def = defaults.m_QuaternionValues.Get();
        const float4* in = layer.m_QuaternionValues.Get();
        const uint8_t* mask = layerMask.m_QuaternionValues.Get();
        float4* out = output.m_QuaternionValues.Get();
        uint8_t* fresh = unwritten.m_QuaternionValues.Get();
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!mask[i])
                continue;
            const float4 base = fresh[i] ? def[i] : out[i];
            if (additive)
                out[i] = MultiplyQuat(base, ScaleRotation(in[i], w));
            else if (w < 1.0f)
            {
                const float4 q = Dot(in[i], base) < 0.0f ? Negate(in[i]) : in[i];
                out[i] = NormalizeOrIdentity(base + w * (q - base));
            }
            else
                out[i] = in[i];
            fresh[i] = 0;
        }
    }
    {
        const uint32_t count = Min(Min(defaults.m_IntCount, layer.m_IntCount, layerMask.m_IntCount),
                                   output.m_IntCount, unwritten.m_IntCount);
        const int32_t* def = defaults.m_IntValues.Get();
        const int32_t* in = layer.m_IntValues.Get();
        const uint8_t* mask = layerMask.m_IntValues.Get();
        int32_t* out = output.m_IntValues.Get();
        uint8_t* fresh = unwritten.m_IntValues.Get();
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!mask[i])
                continue;
            if (w > 0.5f)
                out[i] = in[i];
            else if (fresh[i])
                out[i] = def[i];
            fresh[i] = 0;
        }
    }
}

void SubtractValueArray(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask)
{
    {
        const uint32_t count = Min(reference.m_FloatCount, values.m_FloatCount, mask.m_FloatCount);
        for (uint32_t i = 0; i < count; ++i)
            if (mask.m_FloatValues[i])
                values.m_FloatValues[i] -= reference.m_FloatValues[i];
    }
    auto subtractVectors = [](const float4* ref, float4* val, const uint8_t* m, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            if (m[i])
                val[i] = val[i] - ref[i];
    };
    subtractVectors(reference.m_PositionValues.Get(), values.m_PositionValues.Get(), mask.m_PositionValues.Get(),
                    Min(reference.m_PositionCount, values.m_PositionCount, mask.m_PositionCount));
    subtractVectors(reference.m_ScaleValues.Get(), values.m_ScaleValues.Get(), mask.m_ScaleValues.Get(),
                    Min(reference.m_ScaleCount, values.m_ScaleCount, mask.m_ScaleCount));
    const uint32_t count = Min(reference.m_QuaternionCount, values.m_QuaternionCount, mask.m_QuaternionCount);
    for (uint32_t i = 0; i < count; ++i)
        if (mask.m_QuaternionValues[i])
            values.m_QuaternionValues[i] = NormalizeOrIdentity(
                MultiplyQuat(ConjugateQuat(reference.m_QuaternionValues[i]), values.m_QuaternionValues[i]));
}

void AddValueArrayDifference(const ValueArray& a, const ValueArray& b, ValueArray& output,
                             const ValueArrayMask& mask, float w)
{
    {
        const uint32_t count = Min(Min(a.m_FloatCount, b.m_FloatCount), output.m_FloatCount, mask.m_FloatCount);
        for (uint32_t i = 0; i < count; ++i)
            if (mask.m_FloatValues[i])
                output.m_FloatValues[i] += w * (a.m_FloatValues[i] - b.m_FloatValues[i]);
    }
    auto addVectors = [w](const float4* va, const float4* vb, float4* out, const uint8_t* m, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            if (m[i])
                out[i] = out[i] + w * (va[i] - vb[i]);
    };
    addVectors(a.m_PositionValues.Get(), b.m_PositionValues.Get(), output.m_PositionValues.Get(),
               mask.m_PositionValues.Get(),
               Min(Min(a.m_PositionCount, b.m_PositionCount), output.m_PositionCount, mask.m_PositionCount));
    addVectors(a.m_ScaleValues.Get(), b.m_ScaleValues.Get(), output.m_ScaleValues.Get(), mask.m_ScaleValues.Get(),
               Min(Min(a.m_ScaleCount, b.m_ScaleCount), output.m_ScaleCount, mask.m_ScaleCount));
    const uint32_t count =
        Min(Min(a.m_QuaternionCount, b.m_QuaternionCount), output.m_QuaternionCount, mask.m_QuaternionCount);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!mask.m_QuaternionValues[i])
            continue;
        const float4 d = MultiplyQuat(ConjugateQuat(b.m_QuaternionValues[i]), a.m_QuaternionValues[i]);
        output.m_QuaternionValues[i] = NormalizeOrIdentity(MultiplyQuat(output.m_QuaternionValues[i], ScaleRotation(d, w)));
    }
}
} // namespace kinetra
