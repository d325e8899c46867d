#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Platform/GIKit/GICpuSystem.h"

// One probe set of the kit: made from its core (not owned) and positions, it
// writes 12 floats per probe into an output the engine owns: per colour
// channel (r, g, b) the L1 coefficients L0, L1x, L1y, L1z.
//
// Threading contract: made and released by the update manager's owner (or
// released on the worker by a removal); solved on the worker. The output is
// written whole under the output lock when one is set, which readers of the
// output take too; the new-output flag is atomic.
namespace gikit::Enlighten
{
class CpuProbeSet
{
public:
    static constexpr int kFloatsPerProbe = 12;

    // `positions` holds `stride` floats per probe (x, y, z first).
    CpuProbeSet(const RadProbeSetCore* core, const float* positions, int stride, float* output);
    // Destroys the probe set and frees it through the kit allocator.
    void Release();

    Guid GetGuid() const;
    uint32_t GetProbeCount() const { return m_ProbeCount; }
    const float* GetPosition(uint32_t probe) const;
    void SetOutputLock(std::mutex* lock) { m_OutputLock = lock; }

    int32_t GetRequestedUpdateCount() const { return m_RequestedUpdateCount.load(std::memory_order_acquire); }
    void SetRequestedUpdateCount(int32_t count)
    {
        m_RequestedUpdateCount.store(count, std::memory_order_release);
    }
    const Guid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    void SetEnvironmentGuid(const Guid& guid) { m_EnvironmentGuid = guid; }

    // L0 = the ambient colour times the bounce scale plus each light's
    // colour; L1 = each light's colour times its direction.
    void Solve(const float ambient[3], float bounceScale, const std::vector<SolverLight>& lights);
    // True once after each solve that wrote the output.
    bool TakeNewOutput() { return m_NewOutput.exchange(false, std::memory_order_acq_rel); }

private:
    ~CpuProbeSet() = default;

    const RadProbeSetCore* m_Core;
    const float* m_Positions;
    int m_Stride;
    float* m_Output;
    uint32_t m_ProbeCount;
    std::mutex* m_OutputLock = nullptr;
    Guid m_EnvironmentGuid{};
    std::atomic<int32_t> m_RequestedUpdateCount{0};
    std::atomic<bool> m_NewOutput{false};
};

// The probes of a probe-set core: its solve payload holds 48 bytes a probe;
// 0 without one.
uint32_t GetProbeCount(const RadProbeSetCore* core);
} // namespace gikit::Enlighten
