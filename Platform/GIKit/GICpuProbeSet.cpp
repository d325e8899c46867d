/*
 * Computes one set of lighting coefficients from the ambient colour and the lights, and copies it
 * to every probe of a set. The probe count is read from the core once, at construction, and bounds
 * both the position lookup and the output writes. A solve builds its result on the stack, copies
 * it out under the optional lock, then raises a flag for the consumer to take.
 */
#include "Platform/GIKit/GICpuProbeSet.h"

#include <cstring>

#include "Platform/GIKit/GeoMemory.h"

namespace gikit::Enlighten
{
uint32_t GetProbeCount(const RadProbeSetCore* core)
{
    if (core == nullptr)
        return 0;
    for (const DataBlock& block : core->m_Blocks)
    {
        // The first solve block with data decides, and a partial probe at its end is dropped: 100
        // bytes give 2 probes of 48.
        if (block.m_Type == kDataProbeSetSolve && block.m_Data != nullptr)
            return block.m_Length / (CpuProbeSet::kFloatsPerProbe * sizeof(float));
    }
    return 0;
}

// A stride below 3 is raised to 3 so that neighbouring positions never share a coordinate.
CpuProbeSet::CpuProbeSet(const RadProbeSetCore* core, const float* positions, int stride, float* output)
    : m_Core(core), m_Positions(positions), m_Stride(stride < 3 ? 3 : stride), m_Output(output),
      m_ProbeCount(Enlighten::GetProbeCount(core))
{
}

void CpuProbeSet::Release()
{
    // The destructor is private, so this is the way out for an owner. The object must have been
    // placed in memory from the matching allocator and is gone after the call.
    this->~CpuProbeSet();
    Geo::GeoAlignedFree(this);
}

Guid CpuProbeSet::GetGuid() const
{
    return m_Core != nullptr ? gikit::GetGuid(*m_Core) : Guid{{~0ull, ~0ull}};
}

const float* CpuProbeSet::GetPosition(uint32_t probe) const
{
    if (m_Positions == nullptr || probe >= m_ProbeCount)
        return nullptr;
    return m_Positions + static_cast<size_t>(probe) * static_cast<size_t>(m_Stride);
}

void CpuProbeSet::Solve(const float ambient[3], float bounceScale, const std::vector<SolverLight>& lights)
{
    float coefficients[kFloatsPerProbe];
    for (int c = 0; c < 3; ++c)
    {
        float* channel = coefficients + c * 4;
        channel[0] = ambient[c] * bounceScale;
        channel[1] = channel[2] = channel[3] = 0.0f;
        for (const SolverLight& light : lights)
        {
            // Example for one channel: ambient 0.2 at bounce scale 1 and a light of 0.5 along (0,
            // 1, 0) give 0.7, 0, 0.5, 0.
            channel[0] += light.m_Colour[c];
            for (int axis = 0; axis < 3; ++axis)
                channel[1 + axis] += light.m_Colour[c] * light.m_Direction[axis];
        }
    }
    // Without an output or probes the solve ends before the flag is raised, so TakeNewOutput keeps
    // reporting only real writes.
    if (m_Output == nullptr || m_ProbeCount == 0)
        return;
    // The stand-in's solve does not depend on the position: every probe of
    // the set gets the same coefficients.
    if (m_OutputLock != nullptr)
        m_OutputLock->lock();
    for (uint32_t probe = 0; probe < m_ProbeCount; ++probe)
        std::memcpy(m_Output + static_cast<size_t>(probe) * kFloatsPerProbe, coefficients,
                    sizeof(coefficients));
    if (m_OutputLock != nullptr)
        m_OutputLock->unlock();
    // Stored after the copy with release order, so a thread that takes the flag also sees the
    // coefficients written before it.
    m_NewOutput.store(true, std::memory_order_release);
}
} // namespace gikit::Enlighten
