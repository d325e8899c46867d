#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Objects/BaseClasses/Behaviour.h"

class Camera;
class Material;

// One element of a flare asset: an image of the asset's texture placed along
// the line from the flare to the view centre.
struct FlareElement
{
    int32_t imageIndex = 0;
    float position = 0.0f;
    float size = 0.0f;
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    uint8_t useLightColor = 1;
    uint8_t rotate = 0;
    uint8_t zoom = 0;
    uint8_t fade = 1;
};

// What the flare manager reads of a flare asset.
struct FlareAssetData
{
    dynamic_array<FlareElement> elements;
    int32_t textureInstanceID = 0;
    int32_t textureLayout = 0;
    uint8_t useFog = 1;
};

// The flare asset of an instance ID, or null when it does not resolve. The
// asset type is not part of the engine: whoever provides it installs the
// look-up. Without one no flare is drawn.
typedef const FlareAssetData* (*FlareAssetLookup)(int32_t instanceID);
void SetFlareAssetLookup(FlareAssetLookup lookup);

// The share of a flare's light the fog takes at a camera-space depth (0 none,
// 1 all), for assets that use fog; installed by the render settings, whose
// fog it is. Without one flares draw unfogged.
typedef float (*FlareFogFactor)(float depth);
void SetFlareFogFactor(FlareFogFactor fogFactor);
FlareFogFactor GetFlareFogFactor();

// The process-wide lens flares: lights register flare slots, cameras with an
// enabled FlareLayer keep a brightness per slot that fades in while the flare
// is on screen and unoccluded and out otherwise, and draw the flares' quads
// with "Hidden/Internal-Flare".
//
// Main thread only; visibility and quad jobs run on the job system and are
// waited for.
class FlareManager
{
public:
    FlareManager();
    ~FlareManager();

    // A slot index: a free slot is reused (its brightness set to 0 for every
    // camera), else a new one is appended.
    int AddFlare();
    void UpdateFlare(int handle, int32_t flareAssetInstanceID, const Vector3f& position, bool directional,
                     const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreLayers, float brightness,
                     float fadeSpeed);
    void DeleteFlare(int handle);

    // A camera's brightness array: one 0 per slot (replacing an existing one).
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);

    // Fade the current camera's brightness towards each flare's visibility.
    void UpdateVisibility();
    // Update the visibility and draw the visible flares for the current camera.
    void RenderFlares();

    // Read access, for the tests and the render step.
    struct Flare
    {
        ColorRGBAf color;
        Vector3f position;
        int32_t flareAssetInstanceID;
        uint32_t layerMask;
        uint32_t ignoreLayers;
        float brightness;
        float fadeSpeed;
        uint8_t directional;
        uint8_t used;
    };
    size_t GetFlareSlotCount() const { return m_Flares.size(); }
    const Flare& GetFlare(int handle) const { return m_Flares[handle]; }
    bool HasCamera(const Camera& camera) const;
    // The camera's brightness of a slot; 0 for an unknown camera or slot.
    float GetCameraBrightness(const Camera& camera, int handle) const;

private:
    dynamic_array<Flare> m_Flares;
    std::map<const Camera*, dynamic_array<float>> m_Brightness;
};

FlareManager& GetFlareManager();
// Frees the manager (engine clean-up); the next use creates a new one.
void CleanupFlareManager();

// The camera companion that has its camera draw lens flares. No fields of its
// own; enabled, its camera is registered with the flare manager.
class FlareLayer : public Behaviour
{
public:
    static constexpr int kClassID = 124;

    FlareLayer(MemoryLabel label, CreationMode mode);
    ~FlareLayer() override;

    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    static void RegisterClass();
    // The start-up and clean-up of the camera companions' shared state: the
    // billboard names and wind, the flare manager.
    static void InitializeClass();
    static void CleanupClass();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
};

// True when the camera's game object has an enabled FlareLayer: only then
// does the camera's render step draw flares.
bool CameraHasEnabledFlareLayer(const Camera& camera);
