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

    static const char* GetTypeString() { return "GLTextureSettings"; }

    void Reset();
    // Brings loaded values into range: filter mode 0 to 2, wrap mode 0 to 1.
    void Clamp();
    void CheckConsistency() { Clamp(); }
    // 1 without anisotropy or without filtering; otherwise the requested
    // level held within the global limits.
    int GetEffectiveAniso() const;

    // Hands the settings to a graphics device's SetTextureParams, in the
    // device's argument order, together with the texture, its dimension,
    // whether it has mip maps, its colour space and its compare mode.
    template <class Device, class TextureID>
    void Apply(Device& device, TextureID textureID, int dimension, bool hasMipMap, int colorSpace,
               int compareMode) const
    {
        device.SetTextureParams(textureID, dimension, m_FilterMode, m_WrapMode, GetEffectiveAniso(),
                                hasMipMap, m_MipBias, colorSpace, compareMode);
    }

    // "m_FilterMode", "m_Aniso", "m_MipBias", "m_WrapMode": 16 bytes, no alignment.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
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
