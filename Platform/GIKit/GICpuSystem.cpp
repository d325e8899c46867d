/*
 * Lights a grid of texels row by row, keeps the results as RGBM bytes, and copies them to the
 * output textures on request. SolveRow writes the irradiance and direct buffers and marks the
 * solution as changed when an encoded texel differs. PublishOutputs takes that mark and uploads if
 * it was set or if a texture has not been published yet. The updated flags then tell the consumer
 * which textures were written, until FinishOutputUpdate clears them.
 */
#include "Platform/GIKit/GICpuSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/GIKit/GIGpuTexture.h"
#include "Platform/GIKit/GeoMemory.h"

namespace gikit::Enlighten
{
void EncodeRGBM(const float colour[3], uint8_t out[4])
{
    float r = std::max(colour[0], 0.0f);
    float g = std::max(colour[1], 0.0f);
    float b = std::max(colour[2], 0.0f);
    float m = std::max(std::max(r, g), b) / kRGBMRange;
    // The floor of one byte step keeps m above zero for black, where the scale below would
    // otherwise divide by zero. The upper limit caps the range: channels brighter than 8 saturate.
    m = std::min(std::max(m, 1.0f / 255.0f), 1.0f);
    // Rounding m up, not to nearest, keeps the brightest channel at or below 1 after scaling. For
    // (2, 1, 0), m is 0.25, or 63.75 steps, and becomes 64 / 255; the bytes are 254, 127, 0, 64
    // and decode to about (2, 1, 0).
    m = std::ceil(m * 255.0f) / 255.0f;
    float scale = 1.0f / (m * kRGBMRange);
    auto toByte = [](float v)
    { return static_cast<uint8_t>(std::lround(std::min(std::max(v, 0.0f), 1.0f) * 255.0f)); };
    out[0] = toByte(r * scale);
    out[1] = toByte(g * scale);
    out[2] = toByte(b * scale);
    out[3] = static_cast<uint8_t>(std::lround(m * 255.0f));
}

void DecodeRGBM(const uint8_t in[4], float colour[3])
{
    float m = static_cast<float>(in[3]) / 255.0f * kRGBMRange;
    for (int i = 0; i < 3; ++i)
        colour[i] = static_cast<float>(in[i]) / 255.0f * m;
}

CpuSystem::CpuSystem(const RadSystemCore* core, const InputWorkspace* workspace, const void* visibility)
    : m_Core(core), m_Workspace(workspace), m_Visibility(visibility)
{
    for (int i = 0; i < kOutputCount; ++i)
    {
        m_OutputTextures[i] = nullptr;
        m_OutputUpdated[i].store(false, std::memory_order_relaxed);
    }
    // An unknown size becomes 0 x 0: the buffers are empty, SolveRow rejects every row and
    // PublishOutputs returns false.
    if (!GetTextureSize(core, kOutputIrradiance, &m_Width, &m_Height))
        m_Width = m_Height = 0;
    size_t bytes = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * 4;
    // The zero fill differs from any encoded texel, whose fourth byte is at least 1. The first
    // solve therefore counts as a change even where the result is black.
    m_Irradiance.assign(bytes, 0);
    m_Direct.assign(bytes, 0);
}

CpuSystem::~CpuSystem()
{
    for (int i = 0; i < kOutputCount; ++i)
    {
        // The system releases the textures in its slots, so whatever is stored there must be its
        // to give up.
        if (m_OutputTextures[i] != nullptr)
            m_OutputTextures[i]->Release();
        m_OutputTextures[i] = nullptr;
    }
}

void CpuSystem::Release()
{
    // The destructor is virtual, so a derived system is fully destroyed before its memory goes
    // back to the allocator.
    this->~CpuSystem();
    Geo::GeoAlignedFree(this);
}

IGpuTexture* CpuSystem::CreateOutputTexture(int, int)
{
    // The base makes no textures; a derived class overrides this to supply them.
    return nullptr;
}

void CpuSystem::FinishOutputUpdate()
{
    for (int i = 0; i < kOutputCount; ++i)
        m_OutputUpdated[i].store(false, std::memory_order_release);
}

Guid CpuSystem::GetGuid() const
{
    return m_Core != nullptr ? gikit::GetGuid(*m_Core) : Guid{{~0ull, ~0ull}};
}

IGpuTexture* CpuSystem::GetOutputTexture(int index) const
{
    return index >= 0 && index < kOutputCount ? m_OutputTextures[index] : nullptr;
}

bool CpuSystem::IsOutputUpdated(int index) const
{
    return index >= 0 && index < kOutputCount && m_OutputUpdated[index].load(std::memory_order_acquire);
}

void CpuSystem::SetOutputUpdated(int index, bool updated)
{
    if (index >= 0 && index < kOutputCount)
        m_OutputUpdated[index].store(updated, std::memory_order_release);
}

void CpuSystem::SolveRow(int row, const float ambient[3], float bounceScale,
                         const std::vector<SolverLight>& lights)
{
    if (row < 0 || row >= m_Height)
        return;
    // Texel i of the output takes the normal of input texel i when the
    // workspace has one; without a normal only the ambient part is lit.
    const InputTexel* normals = nullptr;
    size_t normalCount = 0;
    if (m_Workspace != nullptr)
    {
        const DataBlock& block = m_Workspace->m_Blocks[1];
        if (block.m_Type == kDataInputTexels && block.m_Data != nullptr)
        {
            normals = static_cast<const InputTexel*>(block.m_Data);
            // Only whole input texels count, and an output texel past the last one gets no direct
            // light.
            normalCount = block.m_Length / sizeof(InputTexel);
        }
    }
    bool changed = false;
    for (int x = 0; x < m_Width; ++x)
    {
        size_t texel = static_cast<size_t>(row) * static_cast<size_t>(m_Width) + static_cast<size_t>(x);
        float direct[3] = {0.0f, 0.0f, 0.0f};
        if (texel < normalCount)
        {
            const float* n = normals[texel].m_Normal;
            for (const SolverLight& light : lights)
            {
                float nDotL =
                    n[0] * light.m_Direction[0] + n[1] * light.m_Direction[1] + n[2] * light.m_Direction[2];
                // A light behind or edge-on to the surface is skipped, as a negative product would
                // subtract light.
                if (nDotL <= 0.0f)
                    continue;
                for (int c = 0; c < 3; ++c)
                    direct[c] += nDotL * light.m_Colour[c];
            }
        }
        float irradiance[3];
        // Emission is used only if all three floats of the texel are present: 6 floats cover
        // texels 0 and 1, and texel 2 gets none.
        for (int c = 0; c < 3; ++c)
            irradiance[c] = ambient[c] * bounceScale + direct[c] +
                            (texel * 3 + 2 < m_Emission.size() ? m_Emission[texel * 3 + size_t(c)] : 0.0f);
        uint8_t encoded[8];
        EncodeRGBM(irradiance, encoded);
        EncodeRGBM(direct, encoded + 4);
        // The comparison is on encoded bytes, so a change too small to move any byte causes no
        // upload. Each row touches only its own texels, which keeps rows solved on different
        // threads from writing the same bytes.
        if (std::memcmp(&m_Irradiance[texel * 4], encoded, 4) != 0 ||
            std::memcmp(&m_Direct[texel * 4], encoded + 4, 4) != 0)
        {
            std::memcpy(&m_Irradiance[texel * 4], encoded, 4);
            std::memcpy(&m_Direct[texel * 4], encoded + 4, 4);
            changed = true;
        }
    }
    // Rows only ever set this mark, so one unchanged row cannot hide a change found by another.
    // The relaxed store does not order the texel writes; the rows must be finished by other means
    // before publishing.
    if (changed)
        m_SolutionChanged.store(true, std::memory_order_relaxed);
}

void CpuSystem::WriteOutput(int index, const std::vector<uint8_t>& texels)
{
    IGpuTextureUpdater* updater = m_OutputTextures[index]->GetTextureUpdater();
    if (updater == nullptr)
        return;
    uint8_t* data = static_cast<uint8_t*>(updater->GetData());
    int pitch = updater->GetRowPitch();
    size_t rowBytes = static_cast<size_t>(m_Width) * 4;
    // The pitch may exceed the row size, in which case the padding is skipped, but a shorter one
    // would make rows overlap.
    if (data == nullptr || pitch < static_cast<int>(rowBytes))
        return;
    updater->BeginUpdate();
    for (int y = 0; y < m_Height; ++y)
        std::memcpy(data + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                    &texels[static_cast<size_t>(y) * rowBytes], rowBytes);
    updater->EndUpdate();
    // Raised only after EndUpdate, so a reader that sees the flag finds the update already closed.
    m_OutputUpdated[index].store(true, std::memory_order_release);
}

bool CpuSystem::PublishOutputs()
{
    if (m_Width <= 0 || m_Height <= 0)
        return false;
    // An update that changed no texel leaves the textures as they are, so
    // nothing is uploaded again (a new output texture is always written).
    const bool changed = m_SolutionChanged.exchange(false, std::memory_order_acq_rel);
    bool fresh = false;
    for (int i = 0; i < kOutputCount; ++i)
    {
        // One texture still unpublished is enough to write both outputs again, even when the
        // solution did not change.
        fresh = fresh || (m_OutputTextures[i] != nullptr && !m_Published[i]);
    }
    if (!changed && !fresh)
        return false;
    bool wrote = false;
    if (m_OutputTextures[kIrradianceOutput] != nullptr)
    {
        WriteOutput(kIrradianceOutput, m_Irradiance);
        m_Published[kIrradianceOutput] = true;
        wrote = true;
    }
    if (m_OutputTextures[kDirectOutput] != nullptr)
    {
        WriteOutput(kDirectOutput, m_Direct);
        m_Published[kDirectOutput] = true;
        wrote = true;
    }
    return wrote;
}
} // namespace gikit::Enlighten
