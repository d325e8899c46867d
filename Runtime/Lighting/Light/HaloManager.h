#pragma once

#include <cstdint>

#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Gfx/GeometryJobs/GeometryJobTable.h"

class Light;

// One light's halo: set by the light, the view-space position written while
// rendering.
struct HaloEntry
{
    Vector3f position;
    Vector3f viewPosition;
    ColorRGBA32 color; // gamma space, light intensity and halo strength applied
    float size = 1.0f; // world units: halo strength x light range
    int32_t handle = 0;
    uint32_t layerMask = 1;
};

// Camera-space position, colour, texture coordinate.
struct HaloVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(HaloVertex) == 24, "a halo vertex is 24 bytes");

// The vertices of up to 64 halos, filled on a job thread. Made with
// kMemTempJobAlloc; the job frees it when it has run.
struct HaloJob
{
    static constexpr int kCapacity = 64;
    GeometryJobOutput output;
    int count = 0;
    bool linear = false;
    HaloEntry halos[kCapacity];
};

// Draws the glowing discs of the lights that ask for a halo, all of one
// camera in one material pass and one dynamic-VBO strip, after the opaque
// queue. Lights hold handles to their entries; the manager never reads the
// lights. Entries are changed on the main thread; the strip is written by
// geometry jobs on copies.
class HaloManager : public Renderable
{
public:
    static constexpr int32_t kRenderQueue = 3000;
    static constexpr int kVerticesPerHalo = 21;

    // A new entry at the origin, opaque black, size 1, layer mask 1; its
    // handle is one above the last entry's (1 for the first).
    int32_t AddHalo();
    // Unknown handles change nothing; the light is not kept.
    void UpdateHalo(int32_t handle, const Vector3f& position, const ColorRGBA32& color, uint32_t layerMask,
                    const Light* light, float size);
    void DeleteHalo(int32_t handle, const Light* light);

    size_t GetHaloCount() const { return m_Halos.size(); }
    const HaloEntry& GetHalo(size_t index) const { return m_Halos[index]; }

    void AddRenderNodes(RenderNodeQueue& queue, int sourceListIndex) override;
    void Render(Camera& camera) override;

    // Job function: the strip of one HaloJob.
    static void FillQuads(void* jobData);

private:
    dynamic_array<HaloEntry> m_Halos;
};

// The 21 strip vertices of one halo around its camera-space centre: faded
// near the camera and converted to linear colour when asked.
void WriteHaloStrip(const HaloEntry& halo, bool linear, HaloVertex* out);

// The one manager, registered with the camera render registry at queue 3000;
// null before start-up and after clean-up.
void InitializeHaloManager(CameraRenderRegistry& registry);
void CleanupHaloManager(CameraRenderRegistry* registry);
HaloManager* GetHaloManager();
