// Weighted accumulation, completion, layer blending and additive differences
// of value arrays. Every loop runs over the values that all arrays taking
// part hold, so arrays of a smaller shape are never overrun.
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"

#include <cstring>
#include <type_traits>

namespace kinetra
{
namespace
{
// The rotation that changes nothing, used where a quaternion has no length to normalise by.
const float4 kIdentityQuat = {0, 0, 0, 1};

uint32_t Min(uint32_t a, uint32_t b)
{
    return a < b ? a : b;
}
uint32_t Min(uint32_t a, uint32_t b, uint32_t c)
{
    return Min(Min(a, b), c);
}
// The loops below take part in up to five arrays; they nest one call inside another to get the
// smallest of five counts.
uint32_t Min(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return Min(Min(a, b), Min(c, d));
}

// A zero quaternion normalises to the identity (it has no direction). The
// squared length serves the test and the normalisation both.
inline float4 NormalizeOrIdentity(float4 q)
{
    using Ops = math::DefaultOps;
    // The result is used as a whole vector in the multiplication below, while the test needs just
    // one lane of it.
    const float4 length2 = Ops::Dot(q, q);
    // Without this test the reciprocal square root of zero would spoil all four components. Only
    // an exact zero is caught; a tiny length still goes on to be normalised.
    if (length2.x == 0.0f)
        return kIdentityQuat;
    return Ops::Mul(q, math::RsqrtT<Ops>(length2));
}

// normalise(w x, w y, w z, q.w): the rotation scaled towards the identity.
float4 ScaleRotation(float4 q, float w)
{
    return NormalizeOrIdentity(float4{w * q.x, w * q.y, w * q.z, q.w});
}

#if KINETRA_HAS_SSE
// Four 0/1 mask bytes as four all-ones or all-zero lanes.
inline __m128 MaskLanes(const uint8_t* bytes)
{
    // Copying through memcpy allows any alignment of the mask bytes and reads exactly four of
    // them.
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    const __m128i zero = _mm_setzero_si128();
    // Interleaving with zero twice widens each byte to a 32-bit lane of the same value, 0 to 255,
    // so the signed comparison below is right for all of them. The bytes 1, 0, 0, 1 become
    // all-ones, zero, zero, all-ones.
    __m128i lanes =
        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(word)), zero), zero);
    return _mm_castsi128_ps(_mm_cmpgt_epi32(lanes, zero));
}

// A bitwise choice per lane. The mask lanes must be all ones or all zeros, as MaskLanes makes
// them; a plain 1.0f would mix the bits of both operands.
inline __m128 Select(__m128 mask, __m128 chosen, __m128 other)
{
    return _mm_or_ps(_mm_and_ps(mask, chosen), _mm_andnot_ps(mask, other));
}

// Four float values: one the input does not mask in keeps its sum, one the
// accumulator has not seen yet starts from zero weight and value.
inline void AccumulateFourFloats(float* __restrict accumulator, float* __restrict weights,
                                 uint8_t* __restrict accumulatorMask, const float* __restrict input,
                                 const uint8_t* __restrict inputMask, __m128 weight)
{
    // Both masks are read before anything is stored, because the flags decide which old sums
    // count.
    const __m128 in = MaskLanes(inputMask);
    const __m128 seen = MaskLanes(accumulatorMask);
    const __m128 oldWeight = _mm_loadu_ps(weights);
    const __m128 oldValue = _mm_loadu_ps(accumulator);
    // The AND turns the old weight of an unseen lane into 0, so whatever an earlier use left there
    // does not enter the sum.
    const __m128 newWeight = _mm_add_ps(_mm_and_ps(seen, oldWeight), weight);
    const __m128 newValue = _mm_add_ps(_mm_and_ps(seen, oldValue), _mm_mul_ps(weight, _mm_loadu_ps(input)));
    // Lanes the input leaves out get back their old contents, seen or not, so that they match what
    // the scalar loop does.
    _mm_storeu_ps(weights, Select(in, newWeight, oldWeight));
    _mm_storeu_ps(accumulator, Select(in, newValue, oldValue));
    uint32_t seenWord, inWord;
    std::memcpy(&seenWord, accumulatorMask, 4);
    std::memcpy(&inWord, inputMask, 4);
    // ORs four flags in one step: a value is seen from now on if it was before or if this input
    // masks it in.
    seenWord |= inWord;
    std::memcpy(accumulatorMask, &seenWord, 4);
}

// The float slot sixteen values at a time, then four at a time; answers how
// many were done. Sixteen values that the input masks in and the
// accumulator has seen, all of them (every input after the first under a
// full mask), are a plain multiply-add without the lane selects.
uint32_t AccumulateFloatLanes(float* __restrict accumulator, float* __restrict weights,
                              uint8_t* __restrict accumulatorMask, const float* __restrict input,
                              const uint8_t* __restrict inputMask, uint32_t count, float w)
{
    const __m128 weight = _mm_set1_ps(w);
    const __m128i zero = _mm_setzero_si128();
    uint32_t i = 0;
    // For a count of 23 this loop does 16 values and the next one 4, so 20 is returned and the
    // caller's scalar loop does the last 3.
    for (; i + 16 <= count; i += 16)
    {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(inputMask + i));
        const __m128i seen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(accumulatorMask + i));
        // The smaller of the two flags is zero when either is zero, so one zero byte among the
        // sixteen sends the whole block through the version with lane selects.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(in, seen), zero)) != 0)
        {
            for (uint32_t j = i; j < i + 16; j += 4)
                AccumulateFourFloats(accumulator + j, weights + j, accumulatorMask + j, input + j,
                                     inputMask + j, weight);
            continue;
        }
        for (uint32_t j = i; j < i + 16; j += 4)
        {
            _mm_storeu_ps(weights + j, _mm_add_ps(_mm_loadu_ps(weights + j), weight));
            _mm_storeu_ps(accumulator + j, _mm_add_ps(_mm_loadu_ps(accumulator + j),
                                                      _mm_mul_ps(weight, _mm_loadu_ps(input + j))));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(accumulatorMask + i), _mm_or_si128(in, seen));
    }
    for (; i + 4 <= count; i += 4)
        AccumulateFourFloats(accumulator + i, weights + i, accumulatorMask + i, input + i, inputMask + i,
                             weight);
    return i;
}

// Adds the missing share of the defaults, four floats at a time, and returns how many values were
// done, the largest multiple of four within count. For a count of 10 that is 8, and CompleteLinear
// finishes the last 2.
uint32_t CompleteFloatLanes(float* __restrict accumulator, const uint8_t* __restrict mask,
                            const float* __restrict weights, const float* __restrict defaults, uint32_t count)
{
    const __m128 one = _mm_set1_ps(1.0f);
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128 weight = _mm_loadu_ps(weights + i);
        // Only lanes that are masked in and have a weight below 1 are filled up; the others,
        // stored back by the Select below, keep their value.
        const __m128 partial = _mm_and_ps(MaskLanes(mask + i), _mm_cmplt_ps(weight, one));
        const __m128 value = _mm_loadu_ps(accumulator + i);
        const __m128 filled =
            _mm_add_ps(value, _mm_mul_ps(_mm_sub_ps(one, weight), _mm_loadu_ps(defaults + i)));
        _mm_storeu_ps(accumulator + i, Select(partial, filled, value));
    }
    return i;
}
#else
// Without SSE no value is done here, so the scalar loop of the caller starts at 0 and covers the
// whole range.
uint32_t AccumulateFloatLanes(float*, float*, uint8_t*, const float*, const uint8_t*, uint32_t, float)
{
    return 0;
}
uint32_t CompleteFloatLanes(float*, const uint8_t*, const float*, const float*, uint32_t)
{
    return 0;
}
#endif

// Branch-free so that the loop runs in vector lanes: a value the input does
// not mask in keeps its sum; one the accumulator has not seen yet starts
// from zero weight and value.
template <class T>
void AccumulateLinear(T* __restrict accumulator, float* __restrict weights,
                      uint8_t* __restrict accumulatorMask, const T* __restrict input,
                      const uint8_t* __restrict inputMask, uint32_t count, float w)
{
    // Only floats have a lane version. For vectors first stays 0 and the loop below handles each
    // element.
    uint32_t first = 0;
    if constexpr (std::is_same_v<T, float>)
        first = AccumulateFloatLanes(accumulator, weights, accumulatorMask, input, inputMask, count, w);
    for (uint32_t i = first; i < count; ++i)
    {
        const bool in = inputMask[i] != 0;
        const bool seen = accumulatorMask[i] != 0;
        // Old weight and value count only if the accumulator has seen this value. Clearing the
        // accumulator's mask is therefore enough to start a new sum; weights and values need no
        // reset.
        const float startWeight = seen ? weights[i] : 0.0f;
        const T startValue = seen ? accumulator[i] : T{};
        // Inputs of 10 at weight 0.25 and 20 at weight 0.75 lead to a weight of 0.25 and a sum of
        // 2.5, then to 1 and 17.5.
        weights[i] = in ? startWeight + w : weights[i];
        accumulator[i] = in ? startValue + w * input[i] : accumulator[i];
        // The flag is written last; seen was taken before, so the first input is still recognised
        // as the first.
        accumulatorMask[i] = static_cast<uint8_t>(seen | in);
    }
}
} // namespace

// Adds one input to the running sums; call it once per input, starting with a cleared
// accumulatorMask, and then CompleteValueArray. The sums are not divided by the total weight.
// Booleans are not touched. The pointers passed on are declared as not overlapping, so the input
// must not share storage with the accumulator, nor its mask with accumulatorMask.
void AccumulateValueArray(ValueArray& accumulator, ValueArrayWeight& weights, ValueArrayMask& accumulatorMask,
                          const ValueArray& input, const ValueArrayMask& inputMask, float w)
{
    AccumulateLinear(accumulator.m_FloatValues.Get(), weights.m_FloatValues.Get(),
                     accumulatorMask.m_FloatValues.Get(), input.m_FloatValues.Get(),
                     inputMask.m_FloatValues.Get(),
                     Min(accumulator.m_FloatCount, weights.m_FloatCount, accumulatorMask.m_FloatCount,
                         Min(input.m_FloatCount, inputMask.m_FloatCount)),
                     w);
    AccumulateLinear(accumulator.m_PositionValues.Get(), weights.m_PositionValues.Get(),
                     accumulatorMask.m_PositionValues.Get(), input.m_PositionValues.Get(),
                     inputMask.m_PositionValues.Get(),
                     Min(accumulator.m_PositionCount, weights.m_PositionCount,
                         accumulatorMask.m_PositionCount,
                         Min(input.m_PositionCount, inputMask.m_PositionCount)),
                     w);
    AccumulateLinear(accumulator.m_ScaleValues.Get(), weights.m_ScaleValues.Get(),
                     accumulatorMask.m_ScaleValues.Get(), input.m_ScaleValues.Get(),
                     inputMask.m_ScaleValues.Get(),
                     Min(accumulator.m_ScaleCount, weights.m_ScaleCount, accumulatorMask.m_ScaleCount,
                         Min(input.m_ScaleCount, inputMask.m_ScaleCount)),
                     w);

    {
        float4* acc = accumulator.m_QuaternionValues.Get();
        float* weight = weights.m_QuaternionValues.Get();
        uint8_t* mask = accumulatorMask.m_QuaternionValues.Get();
        const float4* in = input.m_QuaternionValues.Get();
        const uint8_t* inMask = inputMask.m_QuaternionValues.Get();
        const uint32_t count =
            Min(accumulator.m_QuaternionCount, weights.m_QuaternionCount, accumulatorMask.m_QuaternionCount,
                Min(input.m_QuaternionCount, inputMask.m_QuaternionCount));
        for (uint32_t i = 0; i < count; ++i)
        {
            // A rotation that is masked out changes neither the sum, the weight nor the flag.
            if (!inMask[i])
                continue;
            if (!mask[i])
            {
                weight[i] = 0;
                // The sum is zeroed before the hemisphere is chosen below, so a rotation left from
                // earlier use cannot influence the sign of the first input.
                acc[i] = float4{0, 0, 0, 0};
                mask[i] = 1;
            }
            // All inputs in the accumulated quaternion's hemisphere.
            const float4 q = AlignHemisphere(in[i], acc[i]);
            weight[i] += w;
            // q and -q describe the same rotation, but summed with opposite signs they would
            // cancel out. The sum is not of unit length; CompleteValueArray normalises it once at
            // the end.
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
                // Starting below zero lets a first input of weight 0 still win over the empty
                // slot, since 0 > -1.
                weight[i] = -1;
                acc[i] = 0;
                mask[i] = 1;
            }
            // The heaviest input wins; at equal weights the earlier stays.
            if (w > weight[i])
            {
                // For integers the weight slot holds the largest weight so far, not a sum. Inputs
                // weighted 0.3, 0.5 and 0.5 leave the value of the second.
                weight[i] = w;
                acc[i] = in[i];
            }
        }
    }
}

namespace
{
// Fills a partly weighted sum up to a total weight of 1 with the default value. A sum of 2.5 at
// weight 0.25 with a default of 4 becomes 2.5 + 0.75 * 4 = 5.5. Values not masked in, or with a
// weight of 1 or more, stay as they are.
template <class T>
void CompleteLinear(T* __restrict accumulator, const uint8_t* __restrict mask,
                    const float* __restrict weights, const T* __restrict defaults, uint32_t count)
{
    uint32_t first = 0;
    if constexpr (std::is_same_v<T, float>)
        first = CompleteFloatLanes(accumulator, mask, weights, defaults, count);
    for (uint32_t i = first; i < count; ++i)
    {
        const bool partial = mask[i] != 0 && weights[i] < 1.0f;
        // Computed for every element, even where it is then dropped, so that the loop has no
        // branch. The defaults must therefore hold count elements regardless of the mask.
        const T filled = accumulator[i] + (1.0f - weights[i]) * defaults[i];
        accumulator[i] = partial ? filled : accumulator[i];
    }
}
} // namespace

// Ends a round of AccumulateValueArray calls. It must run once per round: the weights are not
// updated here, so a second call would add the default share again. Integers need no completion,
// because accumulation already picked one input's value.
void CompleteValueArray(ValueArray& accumulator, const ValueArrayMask& accumulatorMask,
                        const ValueArrayWeight& weights, const ValueArray* defaults)
{
    // Without defaults the linear sums stay as accumulated, and only the rotations are normalised
    // below.
    if (defaults != nullptr)
    {
        CompleteLinear(accumulator.m_FloatValues.Get(), accumulatorMask.m_FloatValues.Get(),
                       weights.m_FloatValues.Get(), defaults->m_FloatValues.Get(),
                       Min(accumulator.m_FloatCount, accumulatorMask.m_FloatCount, weights.m_FloatCount,
                           defaults->m_FloatCount));
        CompleteLinear(accumulator.m_PositionValues.Get(), accumulatorMask.m_PositionValues.Get(),
                       weights.m_PositionValues.Get(), defaults->m_PositionValues.Get(),
                       Min(accumulator.m_PositionCount, accumulatorMask.m_PositionCount,
                           weights.m_PositionCount, defaults->m_PositionCount));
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
            // Written as a negated comparison so that a weight that is not a number also skips the
            // fill, just as it does in CompleteLinear.
            if (!mask[i] || !(weight[i] < 1.0f))
                continue;
            // The default is brought to the side of the sum, so that it adds to the rotation
            // instead of cancelling part of it.
            const float4 d = AlignHemisphere(def[i], acc[i]);
            acc[i] = acc[i] + (1.0f - weight[i]) * d;
        }
    }
    // Normalising comes after the fill, as the sum's length still carries its share against the
    // default; done earlier, the default would get too much or too little influence. Rotations
    // with full weight need it too, since a weighted sum of differing unit quaternions is shorter
    // than one.
    float4* acc = accumulator.m_QuaternionValues.Get();
    const uint8_t* mask = accumulatorMask.m_QuaternionValues.Get();
    const uint32_t count = Min(accumulator.m_QuaternionCount, accumulatorMask.m_QuaternionCount);
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i])
            acc[i] = NormalizeOrIdentity(acc[i]);
}

// Applies one layer on top of the output. The unwritten mask tells which outputs no layer has
// reached: those blend with the defaults, the others with the result so far, so layers must be
// applied in order with the same mask, all ones before the first. Default 2 with a layer of 10 at
// weight 0.25 gives 4; an additive layer of 3 at weight 0.5 then gives 5.5. Masked-out values keep
// both output and flag.
void BlendValueArrayLayer(const ValueArray& defaults, const ValueArray& layer,
                          const ValueArrayMask& layerMask, bool additive, ValueArray& output,
                          ValueArrayMask& unwritten, float w)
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
            // The flag picks the array first and the element is read after, so an output not yet
            // written is never used as a base.
            const float base = (fresh[i] ? def : out)[i];
            // An additive layer is scaled by any weight, also above 1. An overriding layer of
            // weight 1 or more replaces the base exactly, without rounding from a multiplication.
            if (additive)
                out[i] = w * in[i] + base;
            else if (w < 1.0f)
                out[i] = w * in[i] + (1.0f - w) * base;
            else
                out[i] = in[i];
            // Cleared only after base was read; from here on, later layers build on the output.
            fresh[i] = 0;
        }
    }
    // Positions and scales share this code; an additive scale is thus added like a position, not
    // multiplied.
    auto blendVectors = [&](const float4* def, const float4* in, const uint8_t* mask, float4* out,
                            uint8_t* fresh, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!mask[i])
                continue;
            const float4 base = (fresh[i] ? def : out)[i];
            if (additive)
                out[i] = w * in[i] + base;
            else if (w < 1.0f)
                out[i] = base + w * (in[i] - base);
            else
                out[i] = in[i];
            fresh[i] = 0;
        }
    };
    blendVectors(defaults.m_PositionValues.Get(), layer.m_PositionValues.Get(),
                 layerMask.m_PositionValues.Get(), output.m_PositionValues.Get(),
                 unwritten.m_PositionValues.Get(),
                 Min(Min(defaults.m_PositionCount, layer.m_PositionCount, layerMask.m_PositionCount),
                     output.m_PositionCount, unwritten.m_PositionCount));
    blendVectors(defaults.m_ScaleValues.Get(), layer.m_ScaleValues.Get(), layerMask.m_ScaleValues.Get(),
                 output.m_ScaleValues.Get(), unwritten.m_ScaleValues.Get(),
                 Min(Min(defaults.m_ScaleCount, layer.m_ScaleCount, layerMask.m_ScaleCount),
                     output.m_ScaleCount, unwritten.m_ScaleCount));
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
            const float4 base = (fresh[i] ? def : out)[i];
            // The scaled difference is multiplied on the right of the base, matching
            // SubtractValueArray, which forms its differences as conjugate(reference) * value. On
            // the reference itself, weight 1 therefore brings back the original rotation.
            if (additive)
                out[i] = MultiplyQuat(base, ScaleRotation(in[i], w));
            else if (w < 1.0f)
            {
                // Interpolating towards the opposite sign of the same rotation would take the long
                // way round and could pass through zero length, so the layer's rotation is first
                // put on the side of the base.
                const float4 q = AlignHemisphere(in[i], base);
                // A point on the straight line between two unit quaternions is shorter than one,
                // hence the normalisation.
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
            // Integers cannot be mixed, so the layer wins only above half weight, additive or not.
            // At exactly 0.5 the base stays.
            if (w > 0.5f)
                out[i] = in[i];
            else if (fresh[i])
                out[i] = def[i];
            fresh[i] = 0;
        }
    }
}

// Turns values into their difference from the reference, in place, ready to be applied as an
// additive layer. Integers and booleans are not changed, and neither are values the mask leaves
// out.
void SubtractValueArray(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask)
{
    {
        const uint32_t count = Min(reference.m_FloatCount, values.m_FloatCount, mask.m_FloatCount);
        for (uint32_t i = 0; i < count; ++i)
            if (mask.m_FloatValues[i])
                values.m_FloatValues[i] -= reference.m_FloatValues[i];
    }
    // Scales are subtracted as well, which fits the way blendVectors adds them back.
    auto subtractVectors = [](const float4* ref, float4* val, const uint8_t* m, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (m[i])
                val[i] = val[i] - ref[i];
    };
    subtractVectors(reference.m_PositionValues.Get(), values.m_PositionValues.Get(),
                    mask.m_PositionValues.Get(),
                    Min(reference.m_PositionCount, values.m_PositionCount, mask.m_PositionCount));
    subtractVectors(reference.m_ScaleValues.Get(), values.m_ScaleValues.Get(), mask.m_ScaleValues.Get(),
                    Min(reference.m_ScaleCount, values.m_ScaleCount, mask.m_ScaleCount));
    const uint32_t count = Min(reference.m_QuaternionCount, values.m_QuaternionCount, mask.m_QuaternionCount);
    // For unit quaternions the conjugate is the inverse, so the product is the rotation that leads
    // from the reference to the value. Equal rotations give the identity. The order of the factors
    // matters and has to stay in step with the additive branch of BlendValueArrayLayer.
    for (uint32_t i = 0; i < count; ++i)
        if (mask.m_QuaternionValues[i])
            values.m_QuaternionValues[i] = NormalizeOrIdentity(
                MultiplyQuat(ConjugateQuat(reference.m_QuaternionValues[i]), values.m_QuaternionValues[i]));
}

// Adds the weighted step from b to a onto the output: with a = 5, b = 3, w = 0.5 and an output of
// 10, the result is 11. The output must hold meaningful values beforehand, as there is no mask of
// unwritten ones here. Integers and booleans are left alone.
void AddValueArrayDifference(const ValueArray& a, const ValueArray& b, ValueArray& output,
                             const ValueArrayMask& mask, float w)
{
    {
        const uint32_t count =
            Min(Min(a.m_FloatCount, b.m_FloatCount), output.m_FloatCount, mask.m_FloatCount);
        for (uint32_t i = 0; i < count; ++i)
            if (mask.m_FloatValues[i])
                output.m_FloatValues[i] += w * (a.m_FloatValues[i] - b.m_FloatValues[i]);
    }
    // Serves positions and scales; both differences are plain component-wise ones.
    auto addVectors = [w](const float4* va, const float4* vb, float4* out, const uint8_t* m, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (m[i])
                out[i] = out[i] + w * (va[i] - vb[i]);
    };
    addVectors(a.m_PositionValues.Get(), b.m_PositionValues.Get(), output.m_PositionValues.Get(),
               mask.m_PositionValues.Get(),
               Min(Min(a.m_PositionCount, b.m_PositionCount), output.m_PositionCount, mask.m_PositionCount));
    addVectors(a.m_ScaleValues.Get(), b.m_ScaleValues.Get(), output.m_ScaleValues.Get(),
               mask.m_ScaleValues.Get(),
               Min(Min(a.m_ScaleCount, b.m_ScaleCount), output.m_ScaleCount, mask.m_ScaleCount));
    const uint32_t count =
        Min(Min(a.m_QuaternionCount, b.m_QuaternionCount), output.m_QuaternionCount, mask.m_QuaternionCount);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!mask.m_QuaternionValues[i])
            continue;
        // The rotation from b to a, for unit quaternions: b * d gives a again.
        const float4 d = MultiplyQuat(ConjugateQuat(b.m_QuaternionValues[i]), a.m_QuaternionValues[i]);
        // With an output equal to b and a weight of 1 the result is a; with a weight of 0 the
        // output keeps its rotation. Normalising each time stops rounding errors from building up
        // over repeated calls.
        output.m_QuaternionValues[i] =
            NormalizeOrIdentity(MultiplyQuat(output.m_QuaternionValues[i], ScaleRotation(d, w)));
    }
}
} // namespace kinetra
