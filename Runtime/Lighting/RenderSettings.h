#pragma once

class Texture;

// The scene's render settings as the render loops read them. Least form:
// the scene has no settings object yet, so the values are set directly.
class RenderSettings
{
public:
    // The cookie of spot lights that have none of their own.
    Texture* m_SpotCookie = nullptr;
};

inline RenderSettings& GetRenderSettings()
{
    static RenderSettings settings;
    return settings;
}
