/*
 * Keeps texture sampling settings in range and works out the anisotropy to use from a texture's
 * request and two limits shared by all textures.
 */
#include "Runtime/Objects/Graphics/GLTextureSettings.h"

#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
int32_t gUserMinAniso = 1;
int32_t gUserMaxAniso = 16;
} // namespace

void GLTextureSettings::Reset()
{
    m_FilterMode = 1;
    m_Aniso = 1;
    m_MipBias = 0.0f;
    m_WrapMode = 0;
}

void GLTextureSettings::Clamp()
{
    m_FilterMode = m_FilterMode < 0 ? 0 : (m_FilterMode > 2 ? 2 : m_FilterMode);
    m_WrapMode = m_WrapMode < 0 ? 0 : (m_WrapMode > 1 ? 1 : m_WrapMode);
}

int GLTextureSettings::GetEffectiveAniso() const
{
    // This case comes before the limits, so a raised minimum does not apply to it. With limits 4
    // and 8, requests of 0, 2 and 16 give 1, 4 and 8.
    if (m_Aniso == 0 || m_FilterMode == 0)
        return 1;
    if (m_Aniso < gUserMinAniso)
        return gUserMinAniso;
    if (m_Aniso > gUserMaxAniso)
        return gUserMaxAniso;
    return m_Aniso;
}

void GLTextureSettings::SetAnisoLimits(int minimum, int maximum)
{
    gUserMinAniso = minimum;
    gUserMaxAniso = maximum;
    if (minimum <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
}

void GLTextureSettings::GetAnisoLimits(int& minimum, int& maximum)
{
    minimum = gUserMinAniso;
    maximum = gUserMaxAniso;
}
