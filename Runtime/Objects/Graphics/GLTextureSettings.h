#pragma once

#include <cstdint>

// The sampling settings every texture carries: filter mode (0 to 2),
// requested anisotropy, mip bias and wrap mode (0 or 1).
//
// The global anisotropy limits are set and read on the main thread.
struct GLTextureSettings
{
    int32_t m_FilterMode;
    int32_t m_Aniso;
    float m_MipBias;
    int32_t m_WrapMode;

    GLTextureSettings() { Reset(); }

    void Reset();
    // Brings loaded values into range: filter mode 0 to 2, wrap mode 0 to 1.
    void Clamp();
    // 1 without anisotropy or without filtering; otherwise the requested
    // level held within the global limits.
    int GetEffectiveAniso() const;

    // Hands the settings to a graphics device's SetTextureParams together
    // with the texture, its dimension and the caller's three further values.
    template <class Device, class TextureID, class... Extra>
    void Apply(Device& device, TextureID textureID, int dimension, Extra... extra) const
    {
        static_assert(sizeof...(Extra) == 3, "the device takes three further values");
        device.SetTextureParams(textureID, dimension, m_FilterMode, m_WrapMode, GetEffectiveAniso(), m_MipBias,
                                extra...);
    }

    // "m_FilterMode", "m_Aniso", "m_MipBias", "m_WrapMode": 16 bytes, no alignment.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }

    // Stores both limits, then reports a minimum below 1 or a maximum above
    // 16; the values stay as set.
    static void SetAnisoLimits(int minimum, int maximum);
    static void GetAnisoLimits(int& minimum, int& maximum);
};
