/*
 * Lets a test decide what the current scene's light probes look like, without loading a scene. The
 * constructor builds a settings object and a probe object, links them by instance id and swaps the
 * settings into the global slot; the destructor undoes this in reverse. Scopes may be nested as
 * long as they end in reverse order.
 */
#pragma once

#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"

// Puts lightmap settings with a light-probe set into the current scene's
// slot for the life of the scope: with one probe position or none, and with
// one probe's baked coefficients (each of them `coefficient`) or none.
// Restores the previous settings.
class ScopedSceneLightProbes
{
public:
    ScopedSceneLightProbes(bool hasProbes, bool hasCoefficients, float coefficient = 0.0f)
    {
        m_Previous = GetGameManagerPtrFromSlot(kLightmapSettingsSlot);
        // The instance id is required here, since the settings refer to the probes by id and not
        // by pointer.
        m_Settings = static_cast<LightmapSettings*>(AllocateInstanceID(
            ProduceObjectOfClass<LightmapSettings>(kMemBaseObject, kCreationModeRegister)));
        m_Settings->Reset();
        m_Probes = static_cast<LightProbes*>(
            AllocateInstanceID(ProduceObjectOfClass<LightProbes>(kMemBaseObject, kCreationModeRegister)));
        dynamic_array<Vector3f> positions;
        if (hasProbes)
            positions.push_back(Vector3f(0, 0, 0));
        dynamic_array<SphericalHarmonicsL2> baked;
        if (hasCoefficients)
        {
            baked.push_back(SphericalHarmonicsL2());
            for (float& value : baked.back().sh)
                value = coefficient;
        }
        // The cell list is empty, so interpolation by position yields zero; the coefficients can
        // be read only by probe index.
        m_Probes->SetProbeData(dynamic_array<ProbeTetrahedron>(), dynamic_array<Vector3f>(),
                               dynamic_array<ProbeSetEntry>(), std::move(positions), std::move(baked));
        m_Settings->m_LightProbes = PPtr<LightProbes>(m_Probes->GetInstanceID());
        SetGameManagerInSlot(kLightmapSettingsSlot, m_Settings);
    }
    ~ScopedSceneLightProbes()
    {
        // The slot is switched back before the objects go, so it never points at destroyed
        // settings.
        SetGameManagerInSlot(kLightmapSettingsSlot, m_Previous);
        DestroyObjectImmediate(m_Settings, 0);
        DestroyObjectImmediate(m_Probes, 0);
    }
    // A copy would destroy both objects a second time.
    ScopedSceneLightProbes(const ScopedSceneLightProbes&) = delete;
    ScopedSceneLightProbes& operator=(const ScopedSceneLightProbes&) = delete;

private:
    GameManager* m_Previous = nullptr;
    LightmapSettings* m_Settings = nullptr;
    LightProbes* m_Probes = nullptr;
};
