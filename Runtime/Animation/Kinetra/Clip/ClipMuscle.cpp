/*
 * Counts a clip's curves over its three stores and vets clip data as it is read. Reading a clip
 * first drops a bad key-frame stream or dense store, leaving the curve counts alone; the muscle
 * clip then checks its index entries against the total of those counts, so m_Clip has to be read
 * before that check. Failures are logged and repaired in place, not returned.
 */
#include "Runtime/Animation/Kinetra/Clip/ClipMuscle.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"

namespace kinetra
{
ClipMuscleConstant::ClipMuscleConstant()
{
    // Zero would be a real curve number, so unbound entries need -1.
    for (int32_t& index : m_IndexArray)
        index = -1;
}

uint32_t CountStreamedCurves(const Clip& clip)
{
    return clip.m_StreamedClip.curveCount;
}

uint32_t CountClipCurves(const Clip& clip)
{
    // With 10 streamed, 4 dense and 3 constant curves this is 17, and the constants are curves 14
    // .. 16.
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.dataSize;
}

uint32_t CountClipCurves(const ClipMuscleConstant& muscleClip)
{
    const Clip* clip = muscleClip.m_Clip.Get();
    return clip != nullptr ? CountClipCurves(*clip) : 0;
}

bool IsStreamedClipConsistent(const StreamedClip& streamed)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(streamed.data.Get());
    // Widened before multiplying: 0x40000000 words would wrap to 0 bytes in 32 bits.
    const uint64_t size = static_cast<uint64_t>(streamed.dataSize) * 4;
    uint64_t offset = 0;
    float previous = -INFINITY;
    while (offset < size)
    {
        if (size - offset < 8)
            return false;
        float time;
        uint32_t keyCount;
        std::memcpy(&time, bytes + offset, 4);
        std::memcpy(&keyCount, bytes + offset + 4, 4);
        // Negated so that a NaN time fails too; equal times pass.
        if (!(time >= previous))
            return false;
        // Dividing avoids overflow from a huge key count. In 44 bytes, (44 - 8) / 20 leaves room
        // for one key, so a count of 2 fails.
        if (keyCount > (size - offset - 8) / 20)
            return false;
        for (uint32_t k = 0; k < keyCount; ++k)
        {
            int32_t curve;
            std::memcpy(&curve, bytes + offset + 8 + 20 * static_cast<uint64_t>(k), 4);
            if (curve < 0 || static_cast<uint32_t>(curve) >= streamed.curveCount)
                return false;
        }
        previous = time;
        // Advances at least 8 bytes, so a frame without keys cannot stall the loop.
        offset += 8 + 20 * static_cast<uint64_t>(keyCount);
    }
    return true;
}

bool IsDenseClipConsistent(const DenseClip& dense)
{
    if (dense.m_CurveCount == 0)
        return true;
    // Also stops a negative count from becoming huge in the unsigned cast below.
    if (dense.m_FrameCount < 1)
        return false;
    return static_cast<uint64_t>(dense.m_FrameCount) * dense.m_CurveCount == dense.m_SampleArraySize;
}

void Clip::RejectInconsistentStores()
{
    if (!IsStreamedClipConsistent(m_StreamedClip))
    {
        char message[160];
        std::snprintf(
            message, sizeof(message),
            "Clip rejected its key-frame stream of %u words for %u curves: a frame leaves the data, "
            "names another curve or goes back in time.",
            m_StreamedClip.dataSize, m_StreamedClip.curveCount);
        ErrorString(message);
        // The words belong to the blob being read; they are only cut off.
        m_StreamedClip.dataSize = 0;
        m_StreamedClip.data.Set(nullptr);
    }
    if (!IsDenseClipConsistent(m_DenseClip))
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "Clip rejected its sampled curves: %d frames of %u curves with %u samples.",
                      m_DenseClip.m_FrameCount, m_DenseClip.m_CurveCount, m_DenseClip.m_SampleArraySize);
        ErrorString(message);
        m_DenseClip.m_FrameCount = 0;
        m_DenseClip.m_SampleArraySize = 0;
        m_DenseClip.m_SampleArray.Set(nullptr);
    }
}

void ClipMuscleConstant::RejectInconsistentIndices()
{
    // Signed, so that -1 compares below the total. Without a clip the total is 0 and any entry
    // other than -1 is reset.
    const int64_t total = static_cast<int64_t>(CountClipCurves(*this));
    for (uint32_t i = 0; i < kHumanCurveCount; ++i)
    {
        const int32_t index = m_IndexArray[i];
        if (index < -1 || index >= total)
        {
            char message[128];
            std::snprintf(
                message, sizeof(message),
                "Muscle clip curve %u names curve %d of a clip with %lld curves; it is left unanimated.", i,
                index, static_cast<long long>(total));
            ErrorString(message);
            m_IndexArray[i] = -1;
        }
    }
}
} // namespace kinetra
