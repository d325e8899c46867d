#pragma once

#include <algorithm>
#include <vector>

#include "Runtime/Lighting/SharedLightData.h"

// The list of all lights of the scene, which the render loops read for the
// layers lights exclude. Light components add their shared data when they
// are enabled and remove it when they are disabled; tests fill the list
// directly. Main thread only.
class LightManager
{
public:
    void AddLight(const SharedLightData* light)
    {
        if (light != nullptr && std::find(m_Lights.begin(), m_Lights.end(), light) == m_Lights.end())
            m_Lights.push_back(light);
    }
    void RemoveLight(const SharedLightData* light)
    {
        m_Lights.erase(std::remove(m_Lights.begin(), m_Lights.end(), light), m_Lights.end());
    }
    // Puts a light's new record where its old one was listed (a light that
    // copied its record on write); nothing when the old one is not listed.
    void ReplaceLight(const SharedLightData* oldLight, const SharedLightData* newLight)
    {
        std::replace(m_Lights.begin(), m_Lights.end(), oldLight, newLight);
    }
    void Clear() { m_Lights.clear(); }
    const std::vector<const SharedLightData*>& GetAllLights() const { return m_Lights; }

private:
    std::vector<const SharedLightData*> m_Lights;
};

inline LightManager& GetLightManager()
{
    static LightManager manager;
    return manager;
}
