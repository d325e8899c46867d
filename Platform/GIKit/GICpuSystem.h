#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "Platform/GIKit/GIKitObjects.h"

// One GI system of the kit: made from its radiosity core, input workspace and
// visibility data (none of them owned), it solves its output texels and
// publishes outputs 0 and 1 into the textures the engine gave it.
//
// Threading contract: made, given its output textures and released by the
// update manager's owner; once added, solved and published on the kit's
// worker (the solve of its rows on the thread group's threads). The
// per-output updated flags are atomic: the worker sets them, the engine may
// read and clear them from another thread.
namespace gikit::Enlighten
{
class IGpuTexture;

// A light as the solver uses it: the direction towards the light and its
// linear colour.
struct SolverLight
{
    Guid m_Guid;
    float m_Direction[3];
    float m_Colour[3];
};

// RGBM: colour = rgb x m x kRGBMRange, each of r, g, b, m a byte.
constexpr float kRGBMRange = 8.0f;
void EncodeRGBM(const float colour[3], uint8_t out[4]);
void DecodeRGBM(const uint8_t in[4], float colour[3]);

class CpuSystem
{
public:
    static constexpr int kOutputCount = 5;
    // The outputs the solver writes: the irradiance, and the part of it
    // that comes straight from the lights.
    static constexpr int kIrradianceOutput = 0;
    static constexpr int kDirectOutput = 1;

    CpuSystem(const RadSystemCore* core, const InputWorkspace* workspace, const void* visibility);
    virtual ~CpuSystem();
    CpuSystem(const CpuSystem&) = delete;
    CpuSystem& operator=(const CpuSystem&) = delete;

    // Destroys the system and frees it through the kit allocator (the
    // update manager takes its memory there).
    void Release();

    // Makes the texture output `index` is written to, or null for none;
    // the system keeps it in its output slot.
    virtual IGpuTexture* CreateOutputTexture(int index, int format);
    // After outputs were published: the base clears the updated flags.
    virtual void FinishOutputUpdate();

    Guid GetGuid() const;
    const RadSystemCore* GetRadSystemCore() const { return m_Core; }
    const InputWorkspace* GetInputWorkspace() const { return m_Workspace; }
    int GetOutputWidth() const { return m_Width; }
    int GetOutputHeight() const { return m_Height; }
    IGpuTexture* GetOutputTexture(int index) const;
    bool IsOutputUpdated(int index) const;
    void SetOutputUpdated(int index, bool updated);

    // Updates still asked of the system: -1 without limit, 0 none.
    int32_t GetRequestedUpdateCount() const { return m_RequestedUpdateCount.load(std::memory_order_acquire); }
    void SetRequestedUpdateCount(int32_t count)
    {
        m_RequestedUpdateCount.store(count, std::memory_order_release);
    }
    const Guid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    // The emission of every texel (3 floats each, linear), added to the
    // irradiance by the solve; on the worker. Fewer colours than texels
    // leave the rest unlit by emission.
    void SetEmission(std::vector<float> emission) { m_Emission = std::move(emission); }
    const std::vector<float>& GetEmission() const { return m_Emission; }
    void SetEnvironmentGuid(const Guid& guid) { m_EnvironmentGuid = guid; }

    // Solves one row of texels: the ambient colour times the bounce scale,
    // plus N.L times the colour of every light the texel faces.
    void SolveRow(int row, const float ambient[3], float bounceScale, const std::vector<SolverLight>& lights);
    // Copies the solved outputs into their textures (between the updater's
    // begin and end) and sets their updated flags; true when any was written.
    // Outputs are written when the solve changed a texel since the last
    // publication, or when they were never written.
    bool PublishOutputs();

protected:
    IGpuTexture* m_OutputTextures[kOutputCount];
    std::atomic<bool> m_OutputUpdated[kOutputCount];

private:
    void WriteOutput(int index, const std::vector<uint8_t>& texels);

    const RadSystemCore* m_Core;
    const InputWorkspace* m_Workspace;
    [[maybe_unused]] const void* m_Visibility;
    int m_Width = 0;
    int m_Height = 0;
    Guid m_EnvironmentGuid{};
    std::atomic<int32_t> m_RequestedUpdateCount{0};
    // Set by any row of a solve that changed a texel; taken by the publication.
    std::atomic<bool> m_SolutionChanged{false};
    bool m_Published[kOutputCount] = {};
    // RGBM texels of outputs 0 and 1, written row by row by the solve.
    std::vector<uint8_t> m_Irradiance;
    std::vector<uint8_t> m_Direct;
    std::vector<float> m_Emission;
};
} // namespace gikit::Enlighten
