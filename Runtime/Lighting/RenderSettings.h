#pragma once

class Texture;

// The scene's render settings as the render loops read them. Least form:
// the scene has no settings object yet, so the values are set directly.
class RenderSettings
{
public:
    // The cookie of spot lights that have none of their own.
    Texture* m_SpotCookie = nullptr;
    // The halo size factor, and the brightness and fade speed lights give
    // their flares.
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
};

inline RenderSettings& GetRenderSettings()
{
    static RenderSettings settings;
    return settings;
}
