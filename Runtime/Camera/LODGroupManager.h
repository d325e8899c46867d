#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class Camera;

// One LOD group as the manager evaluates it (26 words).
struct LODGroupRecord
{
    float referencePosition[3];
    // Lower bound of level 0 for percentage fading.
    float baseDistance;
    // Beyond it the group is culled.
    float maximumDistance;
    int32_t lodCount;
    // Level i is visible while the metric is below thresholds[i].
    float thresholds[8];
    // Read as a float or as bits: a positive float is a fade width,
    // kPercentageFade selects percentage fading, kCrossFade and
    // kCrossFadeFromPrevious animated cross-fading; anything else no fading.
    uint32_t fadeParameters[8];
    uint32_t reserved0[2];
    // When not 0 the visible mask is this value.
    int32_t forcedMask;
    uint32_t reserved1;

    static constexpr uint32_t kPercentageFade = 0x80000000u;
    static constexpr uint32_t kCrossFade = 0x80000001u;
    static constexpr uint32_t kCrossFadeFromPrevious = 0x80000003u;
};
static_assert(sizeof(LODGroupRecord) == 104);

// The LOD state one camera saw at its last evaluation: one mask and one fade
// per group record (as many as there were records when it was made).
struct CameraLODData
{
    const Camera* camera = nullptr;
    double lastEvaluation = 0.0;
    uint8_t* masks = nullptr;
    float* fades = nullptr;
    uint32_t count = 0;
};

// What a camera hands the evaluation.
struct LODCameraInput
{
    uint8_t orthographic = 0;
    Vector3f position = Vector3f(0, 0, 0);
    // Vertical field of view in degrees.
    float fieldOfView = 60.0f;
    float orthoSize = 5.0f;
};

// The manager of the scene's LOD groups: one record per group (record 0 is
// empty and never evaluated), evaluated for each culling camera into a mask
// of visible levels and a fade value per group. The quality settings set the
// bias and the most detailed level allowed. Main thread only.
class LODGroupManager
{
public:
    LODGroupManager();
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    // Finds or makes the camera's record; evaluates every group when more
    // than a millisecond passed since its last evaluation. Returns the
    // record's masks, fades and count.
    void UpdateForCamera(const LODCameraInput& input, const Camera* camera, float timeStep,
                         const uint8_t*& masks, const float*& fades, uint32_t& count);
    // Drops the records of cameras not evaluated within the cross-fade time.
    void ExpireCameras();
    void RemoveCamera(const Camera* camera);

    dynamic_array<LODGroupRecord>& GetRecords() { return m_Records; }
    dynamic_array<CameraLODData*>& GetCameraRecords() { return m_Cameras; }
    uint32_t GetHandle() const { return m_Handle; }

    float lodBias = 1.0f;
    int32_t maximumLOD = 0;
    float crossFadeAnimationDuration = 0.5f;

private:
    void RemoveCameraAt(size_t index);

    uint32_t m_Handle;
    dynamic_array<LODGroupRecord> m_Records;
    dynamic_array<CameraLODData*> m_Cameras;
};

// The live manager, or null while none exists (it is made by the engine's
// start-up callbacks). Main thread.
LODGroupManager*& LODGroupManagerInstance();
inline LODGroupManager* GetLODGroupManager()
{
    return LODGroupManagerInstance();
}
inline LODGroupManager* GetLODGroupManagerPtr()
{
    return LODGroupManagerInstance();
}

// Level selection of one group for a metric, starting at level `level` whose
// mask bit is `bit`; `step` is the time step over the cross-fade duration.
void SelectLOD(const LODGroupRecord& record, int level, uint32_t bit, uint8_t& mask, float& fade,
               float metric, float step);
// Animated cross-fade from the mask and fade of the last evaluation; false
// when the state is none of the cross-fade's (or step is not positive).
bool AdvanceCrossFade(uint32_t parameter, uint32_t bit, uint8_t& mask, float& fade, float step);
// The fade value of a renderer that belongs to the levels of rendererMask.
float ComputeLODFade(uint32_t groupIndex, uint32_t rendererMask, const uint8_t* masks, const float* fades);
// The managers a camera evaluates, one slot per registered manager handle:
// slot 0 is the scene's manager (null when none); unless skipExtra is set, a
// registered terrain module fills its managers' slots for the camera.
void CollectLODGroupManagers(const Camera* camera, dynamic_array<LODGroupManager*>& out, bool skipExtra);

// The least of a LOD group: its record index and, per level, the instance
// IDs of the renderers it shows.
struct LODGroup
{
    struct LOD
    {
        explicit LOD(MemoryLabel label = kMemRenderer) : renderers(label) {}
        dynamic_array<int32_t> renderers;
    };

    uint32_t lodGroupIndex = 0;
    dynamic_array<LOD> lods{kMemRenderer};

    // The group's record index and the levels whose lists hold the renderer.
    static uint32_t GetRendererLODMask(const LODGroup& group, int32_t rendererInstanceID,
                                       uint32_t& groupIndex);
    // Takes the renderer out of every level's list (the last entry moves in).
    static void RemoveRenderer(LODGroup& group, int32_t rendererInstanceID);
};
