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
