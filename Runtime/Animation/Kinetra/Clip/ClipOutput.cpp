#include "Runtime/Animation/Kinetra/Clip/ClipOutput.h"

#include <cstring>
#include <new>

namespace kinetra
{
namespace
{
constexpr uint32_t kDefaultEulerOrder = 4;

// Per rotation order, the signs of the two products of half-angle terms
// below, lane by lane (x, y, z, w).
const float4 kEulerSigns[6][2] = {
    {{1, 1, 1, 1}, {-1, 1, -1, 1}}, {{1, 1, 1, 1}, {1, 1, -1, -1}}, {{1, -1, 1, 1}, {-1, 1, 1, 1}},
    {{1, 1, 1, 1}, {-1, 1, 1, -1}}, {{1, -1, 1, 1}, {1, 1, -1, 1}}, {{1, -1, 1, 1}, {1, 1, 1, -1}},
};

template <class T> T* AllocateFilled(memory::Allocator& allocator, uint32_t count, T value, bool& failed)
{
    if (count == 0)
        return nullptr;
    T* entries = memory::AllocateArray<T>(allocator, count);
    if (entries == nullptr)
    {
        failed = true;
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i)
        entries[i] = value;
    return entries;
}

inline uint32_t Smallest(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    const uint32_t ab = a < b ? a : b;
    const uint32_t cd = c < d ? c : d;
    return ab < cd ? ab : cd;
}

// The map entry when the width floats from it lie inside count floats, else -1.
inline int32_t Fed(const int16_t* entries, uint32_t slot, uint32_t width, uint32_t count)
{
    if (entries == nullptr)
        return -1;
    const int32_t index = entries[slot];
    return index >= 0 && static_cast<uint32_t>(index) + width <= count ? index : -1;
}

// written[slot] = 1 where entries[slot] lies in 0 .. bound - 1, else
// defaultMask, eight slots at a time where the instruction set allows; true
// when every slot is fed.
bool WriteFedMask(const int16_t* entries, uint32_t n, uint32_t bound, uint8_t defaultMask, uint8_t* written)
{
    uint32_t slot = 0;
    bool allFed = true;
#if KINETRA_HAS_SSE
    // Entries are 16-bit: a bound past their range only asks for entry >= 0.
    const __m128i below =
        _mm_set1_epi16(static_cast<int16_t>(bound > 32767u ? 32767u : bound - (bound != 0 ? 1u : 0u)));
    const __m128i none = _mm_set1_epi16(-1);
    const __m128i one = _mm_set1_epi8(1);
    const __m128i fallback = _mm_set1_epi8(static_cast<char>(defaultMask));
    __m128i fedEverywhere = _mm_set1_epi16(-1);
    if (bound != 0)
        for (; slot + 8 <= n; slot += 8)
        {
            const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries + slot));
            // e > -1 and not e > top.
            const __m128i fed = _mm_andnot_si128(_mm_cmpgt_epi16(e, below), _mm_cmpgt_epi16(e, none));
            fedEverywhere = _mm_and_si128(fedEverywhere, fed);
            const __m128i bytes = _mm_packs_epi16(fed, fed);
            const __m128i result = _mm_or_si128(_mm_and_si128(bytes, one), _mm_andnot_si128(bytes, fallback));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(written + slot), result);
        }
    allFed = _mm_movemask_epi8(fedEverywhere) == 0xFFFF;
#endif
    for (; slot < n; ++slot)
    {
        const bool fed = static_cast<uint32_t>(static_cast<int32_t>(entries[slot])) < bound;
        written[slot] = fed ? uint8_t(1) : defaultMask;
        allFed = allFed && fed;
    }
    return allFed;
}

// Slots fed by Width floats (1: a float; 3: x, y, z and the given w) from
// the sampled floats, the others from the defaults; then the mask.
template <uint32_t Width, class Value>
void CopyFedValues(Value* out, const Value* fallback, uint8_t* written, const int16_t* entries, uint32_t n,
                   const float* f, uint32_t bound, uint8_t defaultMask, float w = 0.0f)
{
    if (entries == nullptr || bound == 0)
    {
        for (uint32_t slot = 0; slot < n; ++slot)
        {
            out[slot] = fallback[slot];
            written[slot] = defaultMask;
        }
        return;
    }
    if (WriteFedMask(entries, n, bound, defaultMask, written))
    {
        // Every entry checked: the plain copy.
        for (uint32_t slot = 0; slot < n; ++slot)
        {
            const uint32_t i = static_cast<uint32_t>(static_cast<int32_t>(entries[slot]));
            if constexpr (Width == 1)
                out[slot] = f[i];
            else
                out[slot] = MakeFloat4(f[i], f[i + 1], f[i + 2], w);
        }
        return;
    }
    for (uint32_t slot = 0; slot < n; ++slot)
    {
        const uint32_t i = static_cast<uint32_t>(static_cast<int32_t>(entries[slot]));
        if constexpr (Width == 1)
            out[slot] = i < bound ? f[i] : fallback[slot];
        else
            out[slot] = i < bound ? MakeFloat4(f[i], f[i + 1], f[i + 2], w) : fallback[slot];
    }
}

inline uint32_t EulerOrder(const ClipValueIndexMap& map, uint32_t slot)
{
    const uint32_t order = map.m_EulerOrder != nullptr ? map.m_EulerOrder[slot] : kDefaultEulerOrder;
    return order < 6 ? order : kDefaultEulerOrder;
}
} // namespace

ClipValueIndexMap* CreateClipValueIndexMap(const ValueCounts& counts, uint32_t intTableSize,
                                           memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(ClipValueIndexMap), alignof(ClipValueIndexMap));
    if (storage == nullptr)
        return nullptr;
    ClipValueIndexMap* map = new (storage) ClipValueIndexMap();
    bool failed = false;
    const int16_t none = -1;
    map->m_PositionIndex = AllocateFilled(allocator, counts.positionCount, none, failed);
    map->m_QuaternionIndex = AllocateFilled(allocator, counts.quaternionCount, none, failed);
    map->m_EulerIndex = AllocateFilled(allocator, counts.quaternionCount, none, failed);
    map->m_EulerOrder =
        AllocateFilled(allocator, counts.quaternionCount, static_cast<uint8_t>(kDefaultEulerOrder), failed);
    map->m_ScaleIndex = AllocateFilled(allocator, counts.scaleCount, none, failed);
    map->m_FloatIndex = AllocateFilled(allocator, counts.floatCount, none, failed);
    map->m_IntIndex = AllocateFilled(allocator, counts.intCount, none, failed);
    map->m_IntTable = AllocateFilled(allocator, intTableSize, static_cast<uint8_t>(0), failed);
    if (failed)
    {
        DestroyClipValueIndexMap(map, allocator);
        return nullptr;
    }
    map->m_PositionCount = counts.positionCount;
    map->m_QuaternionCount = counts.quaternionCount;
    map->m_ScaleCount = counts.scaleCount;
    map->m_FloatCount = counts.floatCount;
    map->m_IntCount = counts.intCount;
    map->m_IntTableSize = intTableSize;
    return map;
}

void DestroyClipValueIndexMap(ClipValueIndexMap* map, memory::Allocator& allocator)
{
    if (map == nullptr)
        return;
    allocator.Deallocate(map->m_IntTable);
    allocator.Deallocate(map->m_IntIndex);
    allocator.Deallocate(map->m_FloatIndex);
    allocator.Deallocate(map->m_ScaleIndex);
    allocator.Deallocate(map->m_EulerOrder);
    allocator.Deallocate(map->m_EulerIndex);
    allocator.Deallocate(map->m_QuaternionIndex);
    allocator.Deallocate(map->m_PositionIndex);
    allocator.Deallocate(map);
}

// With half angles a, b, c about x, y and z (sines s, cosines c), the
// rotation applied in an order is q = S1 * P + S2 * Q lane by lane, where
//   P = (sa cb cc, sa cb sc, ca cb sc, ca cb cc),
//   Q = (ca sb sc, ca sb cc, sa sb cc, sa sb sc)
// and S1, S2 are the order's two sign vectors: expanding the product of the
// three axis quaternions of every order gives these eight terms, and the
// orders differ only in their signs. The half angles are taken in turns for
// FastSinCos; its approximation leaves the result a hair off unit length,
// so it is normalised.
float4 EulerDegreesToQuaternion(float x, float y, float z, uint32_t order)
{
    if (order >= 6)
        order = kDefaultEulerOrder;
    const float4 turns = MakeFloat4(x * kDegreesToRadians * 0.5f * kRadiansToTurns,
                                    y * kDegreesToRadians * 0.5f * kRadiansToTurns,
                                    z * kDegreesToRadians * 0.5f * kRadiansToTurns, 0.0f);
    float4 s, c;
    FastSinCos(turns, s, c);
    const float4 cy = MakeFloat4(c.y, c.y, c.y, c.y);
    const float4 sy = MakeFloat4(s.y, s.y, s.y, s.y);
    const float4 p = MakeFloat4(s.x, s.x, c.x, c.x) * cy * MakeFloat4(c.z, s.z, s.z, c.z);
    const float4 q = MakeFloat4(c.x, c.x, s.x, s.x) * sy * MakeFloat4(s.z, c.z, c.z, s.z);
    return NormalizeQuat(kEulerSigns[order][0] * p + kEulerSigns[order][1] * q);
}

void ValuesFromClipOutput(const ValueArray& defaults, const ClipMuscleConstant& clip,
                          const ClipSampleBuffer& samples, const ClipValueIndexMap& map,
                          uint32_t intTableStride, ValueArray& values, ValueArrayMask& mask,
                          uint8_t defaultMask)
{
    const float* f = samples.m_Values;
    const uint32_t total = CountClipCurves(clip);
    const uint32_t sampled = f == nullptr ? 0 : (samples.m_Count < total ? samples.m_Count : total);
    // A map entry i feeds width floats when i < sampled - width + 1, compared
    // unsigned so that -1 (and any other negative entry) does not.
    auto limit = [sampled](uint32_t width) { return sampled >= width ? sampled - width + 1 : 0u; };

    CopyFedValues<3>(
        values.m_PositionValues.Get(), defaults.m_PositionValues.Get(), mask.m_PositionValues.Get(),
        map.m_PositionIndex,
        Smallest(values.m_PositionCount, defaults.m_PositionCount, map.m_PositionCount, mask.m_PositionCount),
        f, limit(3), defaultMask, 0.0f);
    {
        const uint32_t n = Smallest(values.m_QuaternionCount, defaults.m_QuaternionCount,
                                    map.m_QuaternionCount, mask.m_QuaternionCount);
        float4* out = values.m_QuaternionValues.Get();
        uint8_t* written = mask.m_QuaternionValues.Get();
        const float4* fallback = defaults.m_QuaternionValues.Get();
        const int16_t* entries = map.m_QuaternionIndex;
        const int16_t* euler = map.m_EulerIndex;
        const uint32_t bound = entries != nullptr ? limit(4) : 0;
        const uint32_t eulerBound = euler != nullptr ? limit(3) : 0;
        for (uint32_t slot = 0; slot < n; ++slot)
        {
            const uint32_t i = bound != 0 ? static_cast<uint32_t>(static_cast<int32_t>(entries[slot])) : ~0u;
            if (i < bound)
            {
                out[slot] = MakeFloat4(f[i], f[i + 1], f[i + 2], f[i + 3]);
                written[slot] = 1;
                continue;
            }
            const uint32_t e =
                eulerBound != 0 ? static_cast<uint32_t>(static_cast<int32_t>(euler[slot])) : ~0u;
            if (e < eulerBound)
            {
                out[slot] = EulerDegreesToQuaternion(f[e], f[e + 1], f[e + 2], EulerOrder(map, slot));
                written[slot] = 1;
            }
            else
            {
                out[slot] = fallback[slot];
                written[slot] = defaultMask;
            }
        }
    }
    CopyFedValues<3>(
        values.m_ScaleValues.Get(), defaults.m_ScaleValues.Get(), mask.m_ScaleValues.Get(), map.m_ScaleIndex,
        Smallest(values.m_ScaleCount, defaults.m_ScaleCount, map.m_ScaleCount, mask.m_ScaleCount), f,
        limit(3), defaultMask, 1.0f);
    CopyFedValues<1>(
        values.m_FloatValues.Get(), defaults.m_FloatValues.Get(), mask.m_FloatValues.Get(), map.m_FloatIndex,
        Smallest(values.m_FloatCount, defaults.m_FloatCount, map.m_FloatCount, mask.m_FloatCount), f,
        limit(1), defaultMask);
    {
        const uint32_t n = Smallest(values.m_IntCount, defaults.m_IntCount, map.m_IntCount, mask.m_IntCount);
        int32_t* out = values.m_IntValues.Get();
        uint8_t* written = mask.m_IntValues.Get();
        const int32_t* fallback = defaults.m_IntValues.Get();
        const int16_t* entries = map.m_IntIndex;
        const uint32_t bound = entries != nullptr && map.m_IntTable != nullptr ? limit(1) : 0;
        for (uint32_t slot = 0; slot < n; ++slot)
        {
            const uint32_t i = bound != 0 ? static_cast<uint32_t>(static_cast<int32_t>(entries[slot])) : ~0u;
            // The sample selects a table entry: only a whole number of entries
            // inside the table does (negative, NaN and huge samples do not).
            bool found = false;
            if (i < bound && f[i] >= 0.0f && f[i] < 4294967296.0f)
            {
                const uint64_t offset = static_cast<uint64_t>(static_cast<uint32_t>(f[i])) * intTableStride;
                if (offset + 4 <= map.m_IntTableSize)
                {
                    std::memcpy(&out[slot], map.m_IntTable + offset, 4);
                    found = true;
                }
            }
            if (found)
                written[slot] = 1;
            else
            {
                out[slot] = fallback[slot];
                written[slot] = defaultMask;
            }
        }
    }
}

void ValuesFromClipDeltas(const ClipMuscleConstant& clip, const ClipValueIndexMap& map,
                          const ValueArrayMask& mask, ValueArray& start, ValueArray& stop,
                          ValueArray& reference)
{
    const ValueDelta* d = clip.m_ValueArrayDelta.Get();
    const uint32_t deltas = d == nullptr ? 0 : clip.m_ValueArrayDeltaCount;
    const float* r = clip.m_ValueArrayReferencePose.Get();
    const uint32_t references = r == nullptr ? 0 : clip.m_ValueArrayReferencePoseCount;

    // Three or four floats from i as one value: from the stored starts, the
    // stops and the reference pose (the starts when it lacks them).
    struct Triple
    {
        float4 start, stop, reference;
    };
    auto gather = [&](int32_t i, uint32_t width, float w) -> Triple
    {
        Triple v;
        float a[4] = {0, 0, 0, w}, b[4] = {0, 0, 0, w}, c[4] = {0, 0, 0, w};
        const bool hasReference = static_cast<uint32_t>(i) + width <= references;
        for (uint32_t k = 0; k < width; ++k)
        {
            a[k] = d[i + k].m_Start;
            b[k] = d[i + k].m_Stop;
            c[k] = hasReference ? r[i + k] : a[k];
        }
        v.start = MakeFloat4(a[0], a[1], a[2], a[3]);
        v.stop = MakeFloat4(b[0], b[1], b[2], b[3]);
        v.reference = MakeFloat4(c[0], c[1], c[2], c[3]);
        return v;
    };

    {
        const uint32_t n = Smallest(mask.m_PositionCount, map.m_PositionCount, start.m_PositionCount,
                                    Smallest(stop.m_PositionCount, reference.m_PositionCount, ~0u, ~0u));
        for (uint32_t slot = 0; slot < n; ++slot)
        {
            const int32_t i = Fed(map.m_PositionIndex, slot, 3, deltas);
            if (mask.m_PositionValues[slot] == 0 || i < 0)
                continue;
            const Triple v = gather(i, 3, 0.0f);
            start.m_PositionValues[slot] = v.start;
            stop.m_PositionValues[slot] = v.stop;
            reference.m_PositionValues[slot] = v.reference;
        }
    }
    {
        const uint32_t n = Smallest(mask.m_QuaternionCount, map.m_QuaternionCount, start.m_QuaternionCount,
                                    Smallest(stop.m_QuaternionCount, reference.m_QuaternionCount, ~0u, ~0u));
        for (uint32_t slot = 0; slot < n; ++slot)
        {
            if (mask.m_QuaternionValues[slot] == 0)
                continue;
            const int32_t i = Fed(map.m_QuaternionIndex, slot, 4, deltas);
            if (i >= 0)
            {
                const Triple v = gather(i, 4, 0.0f);
                start.m_QuaternionValues[slot] = v.start;
                stop.m_QuaternionValues[slot] = v.stop;
                reference.m_QuaternionValues[slot] = v.reference;
                continue;
            }
            // Euler-fed: the three stored angles of each value turned into a
            // rotation, as the sampled path does.
            const int32_t e = Fed(map.m_EulerIndex, slot, 3, deltas);
            if (e < 0)
                continue;
            const uint32_t order = EulerOrder(map, slot);
            const Triple v = gather(e, 3, 0.0f);
            start.m_QuaternionValues[slot] = EulerDegreesToQuaternion(v.start.x, v.start.y, v.start.z, order);
            stop.m_QuaternionValues[slot] = EulerDegreesToQuaternion(v.stop.x, v.stop.y, v.stop.z, order);
            reference.m_QuaternionValues[slot] =
                EulerDegreesToQuaternion(v.reference.x, v.reference.y, v.reference.z, order);
        }
    }
    {
        const uint32_t n = Smallest(mask.m_ScaleCount, map.m_ScaleCount, start.m_ScaleCount,
                                    Smallest(stop.m_ScaleCount, reference.m_ScaleCount, ~0u, ~0u));
        for (uint32_t slot = 0; slot < n; ++slot)
        {
            const int32_t i = Fed(map.m_ScaleIndex, slot, 3, deltas);
            if (mask.m_ScaleValues[slot] == 0 || i < 0)
                continue;
            const Triple v = gather(i, 3, 1.0f);
            start.m_ScaleValues[slot] = v.start;
            stop.m_ScaleValues[slot] = v.stop;
            reference.m_ScaleValues[slot] = v.reference;
        }
    }
    {
        const uint32_t n = Smallest(mask.m_FloatCount, map.m_FloatCount, start.m_FloatCount,
                                    Smallest(stop.m_FloatCount, reference.m_FloatCount, ~0u, ~0u));
        for (uint32_t slot = 0; slot < n; ++slot)
        {
            const int32_t i = Fed(map.m_FloatIndex, slot, 1, deltas);
            if (mask.m_FloatValues[slot] == 0 || i < 0)
                continue;
            start.m_FloatValues[slot] = d[i].m_Start;
            stop.m_FloatValues[slot] = d[i].m_Stop;
            reference.m_FloatValues[slot] = static_cast<uint32_t>(i) < references ? r[i] : d[i].m_Start;
        }
    }
}
} // namespace kinetra
