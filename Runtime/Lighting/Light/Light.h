#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Objects/BaseClasses/Behaviour.h"

// The component that makes a game object a light source. Almost all of its
// state lives in a SharedLightData that render jobs and the render thread
// keep references to while they draw: every change first makes the light's
// reference the only one (UnshareLightData), so a reader holding the old
// record keeps seeing stable values. While it is enabled on an active game
// object the light is listed in the light manager and owns a flare slot when
// it has a flare.
//
// Main thread only.
class Light : public Behaviour
{
public:
    static constexpr int kClassID = 108;

    Light(MemoryLabel label, CreationMode mode);
    ~Light() override;

    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int awakeMode) override;
    // Releases the light-event command buffers and the light's reference to
    // its shared data; a second call does nothing.
    void CleanupBeforeDestroy() override;

    static void RegisterClass();
    // The "OnTransformChanged" handler, the field rename and the animation
    // binding.
    static void InitializeClass();
    static void CleanupClass();

    // The current record; a reader that keeps it past the current call takes
    // its own reference. Null after CleanupBeforeDestroy.
    const SharedLightData* GetSharedLightData() const { return m_LightData; }
    // The record for writing: the light's reference is made the only one
    // first. The caller runs Precalc (or the record's CheckConsistency) after
    // changing fields the derived values depend on.
    SharedLightData& GetWritableLightData()
    {
        UnshareLightData();
        return *m_LightData;
    }

    // When another reference to the record exists, the light gets a private
    // copy of it (command buffers shared by reference) and drops its
    // reference to the old one.
    void UnshareLightData();

    void SetColor(const ColorRGBA& color);
    ColorRGBA GetColor() const;
    // Clamped to 0..8.
    void SetIntensity(float intensity);
    float GetIntensity() const { return m_LightData->m_Intensity; }
    float GetBounceIntensity() const { return m_BounceIntensity; }
    void SetBounceIntensity(float value) { m_BounceIntensity = value; }

    // Refreshes the derived values of the record, then the halo and flare.
    void Precalc();
    // The halo entry follows m_DrawHalo while the light is enabled on an
    // active game object: colour x intensity x the scene's halo strength
    // (gamma), size = strength x range, the game object's layer.
    void SetupHalo();
    // The flare slot follows the flare reference while the light is enabled
    // on an active game object.
    void SetupFlare();

    // Refreshes the matrices when the light is listed (a disabled light keeps
    // its old matrices until it is added again).
    void OnTransformChanged();

    int32_t GetHaloHandle() const { return m_HaloHandle; }
    int32_t GetFlareHandle() const { return m_FlareHandle; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    bool IsLitInScene() const;
    void RefreshTransform();

    SharedLightData* m_LightData;
    // The light's place in the light manager's list while it is enabled on
    // an active game object.
    ListElement m_ListNode;
    float m_BounceIntensity = 1.0f;
    // 0: no halo.
    int32_t m_HaloHandle = 0;
    // -1: no flare.
    int32_t m_FlareHandle = -1;
};
