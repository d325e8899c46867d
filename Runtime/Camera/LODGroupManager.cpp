/*
 * Decides for each camera which levels of each LOD group are visible and how far they have faded.
 * UpdateForCamera keeps one mask and one fade per group in a camera record and runs SelectLOD over
 * the groups; timed fades go on to AdvanceCrossFade, which continues from the values of the
 * previous evaluation. ComputeLODFade later combines a group's result with the level mask from
 * GetRendererLODMask into the fade of one renderer. A start-up callback makes the scene's manager,
 * and a quality settings listener writes its bias and level floor.
 */
#include "Runtime/Camera/LODGroupManager.h"

#include "Runtime/Player/Settings/QualitySettings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Containers/HandleAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/QualitySettings.h"

namespace
{
// The registry of LOD group managers: a slot per live manager.
HandleAllocator& ManagerRegistry()
{
    // A local static is built on first use, so a manager can be made without regard to the order
    // of static initializers.
    static HandleAllocator registry(kMemRenderer);
    return registry;
}
// Counts the live managers; CollectLODGroupManagers sizes its slot array by it.
uint32_t s_RegisteredManagers = 0;

// The manager the start-up callbacks made (deleted by the clean-up even when
// something else was installed in the slot meanwhile).
LODGroupManager* s_CreatedManager = nullptr;

void CreateLODGroupManager(void*)
{
    if (s_CreatedManager != nullptr)
        return;
    s_CreatedManager = ORVEX_NEW(LODGroupManager, kMemRenderer)();
    LODGroupManagerInstance() = s_CreatedManager;
}

void DestroyLODGroupManager(void*)
{
    // The slot is cleared only while it still holds this manager, so one installed by other code
    // stays in place.
    if (LODGroupManagerInstance() == s_CreatedManager)
        LODGroupManagerInstance() = nullptr;
    ORVEX_DELETE(s_CreatedManager, kMemRenderer);
    s_CreatedManager = nullptr;
}

InitAndCleanupRegistration s_LODGroupManagerRegistration(&CreateLODGroupManager, &DestroyLODGroupManager);

// The quality level's LOD bias and floor reach the live manager, when there is one.
void ApplyLODQuality(float lodBias, int32_t maximumLODLevel)
{
    if (LODGroupManager* lods = LODGroupManagerInstance())
    {
        lods->lodBias = lodBias;
        lods->maximumLOD = maximumLODLevel;
    }
}

struct LODQualityListenerRegistration
{
    LODQualityListenerRegistration() { SetLODQualityListener(&ApplyLODQuality); }
} s_LODQualityListenerRegistration;

bool IsAnimatedCrossFade(uint32_t parameter)
{
    return parameter == LODGroupRecord::kCrossFade || parameter == LODGroupRecord::kCrossFadeFromPrevious;
}

float AsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
} // namespace

LODGroupManager*& LODGroupManagerInstance()
{
    static LODGroupManager* instance = nullptr;
    return instance;
}

// The handle is the registry index less one, and the destructor adds the one back when it frees
// the index. The zeroed record 0 is a placeholder, so evaluated groups start at index 1.
LODGroupManager::LODGroupManager()
    : m_Handle(HandleAllocator::GetIndex(ManagerRegistry().Allocate()) - 1), m_Records(kMemRenderer),
      m_Cameras(kMemRenderer)
{
    ++s_RegisteredManagers;
    LODGroupRecord empty;
    std::memset(&empty, 0, sizeof(empty));
    m_Records.push_back(empty);
}

LODGroupManager::~LODGroupManager()
{
    while (!m_Cameras.empty())
        RemoveCameraAt(m_Cameras.size() - 1);
    ManagerRegistry().FreeIndex(m_Handle + 1);
    --s_RegisteredManagers;
}

void LODGroupManager::UpdateForCamera(const LODCameraInput& input, const Camera* camera, float timeStep,
                                      const uint8_t*& masks, const float*& fades, uint32_t& count)
{
    CameraLODData* data = nullptr;
    for (CameraLODData* record : m_Cameras)
    {
        if (record->camera == camera)
        {
            data = record;
            break;
        }
    }
    if (data == nullptr)
    {
        data = ORVEX_NEW(CameraLODData, kMemRenderer)();
        data->camera = camera;
        // The arrays keep this size for the life of the camera record, so a group index must be
        // checked against the returned count before it is used.
        data->count = static_cast<uint32_t>(m_Records.size());
        data->masks = static_cast<uint8_t*>(ORVEX_MALLOC(kMemRenderer, data->count));
        data->fades = static_cast<float*>(ORVEX_MALLOC(kMemRenderer, sizeof(float) * data->count));
        // SelectLOD reads these as the previous state. A zero mask lets a kCrossFade group on
        // level 2 (bit 4) appear at once, since it matches neither 8 nor 12, the masks a fade
        // could continue from.
        std::memset(data->masks, 0, data->count);
        std::memset(data->fades, 0, sizeof(float) * data->count);
        // Never evaluated: the first cull evaluates whatever the clock says.
        data->lastEvaluation = -1.0;
        m_Cameras.push_back(data);
    }

    const double now = GetTimeSinceStartup();
    // Further calls for the same camera within a millisecond get the stored result, so a running
    // cross-fade does not advance again for them.
    if (now - data->lastEvaluation > 0.001)
    {
        data->lastEvaluation = now;
        data->fades[0] = 0.0f;
        const float size = input.orthographic != 0 ? input.orthoSize
                                                   : std::tan(input.fieldOfView * 3.14159265358979f / 360.0f);
        // The metric grows with distance and field of view and shrinks with the bias. At 60
        // degrees and bias 1 the scale is 2 * tan(30 degrees), about 1.155, so a group 10 units
        // away gets 11.55; bias 2 halves that and keeps detailed levels longer. An orthographic
        // camera of size 5 gives 10 at any distance.
        const float scale = 2.0f * size / lodBias;
        const int startLevel = maximumLOD;
        // From level 8 on the bit has no effect: SelectLOD clamps the level count to 8 and never
        // reaches its level search with such a start.
        const uint32_t startBit = startLevel >= 8 ? 128u : (1u << startLevel);
        // The share of a whole fade covered by this evaluation: 0.1 seconds of a 0.5 second fade
        // is 0.2.
        const float step = timeStep / crossFadeAnimationDuration;
        // Records added after the camera's record was made have no entry yet.
        const uint32_t evaluated = std::min<uint32_t>(data->count, static_cast<uint32_t>(m_Records.size()));
        for (uint32_t i = 1; i < evaluated; ++i)
        {
            const LODGroupRecord& record = m_Records[i];
            float metric = scale;
            if (input.orthographic == 0)
            {
                const Vector3f delta(record.referencePosition[0] - input.position.x,
                                     record.referencePosition[1] - input.position.y,
                                     record.referencePosition[2] - input.position.z);
                const float squared = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
                metric = std::sqrt(scale * scale * squared);
            }
            // The mask and fade are passed by reference as both the last state and the result, so
            // they must not be reset between evaluations.
            SelectLOD(record, startLevel, startBit, data->masks[i], data->fades[i], metric, step);
        }
    }
    masks = data->masks;
    fades = data->fades;
    count = data->count;
}

void LODGroupManager::ExpireCameras()
{
    const double now = GetTimeSinceStartup();
    // Runs from the end because RemoveCameraAt moves the last record into the gap; going
    // backwards, that record has already been checked.
    for (size_t i = m_Cameras.size(); i-- > 0;)
    {
        if (now - m_Cameras[i]->lastEvaluation > crossFadeAnimationDuration)
            RemoveCameraAt(i);
    }
}

void LODGroupManager::RemoveCamera(const Camera* camera)
{
    for (size_t i = 0; i < m_Cameras.size(); ++i)
    {
        if (m_Cameras[i]->camera == camera)
        {
            RemoveCameraAt(i);
            return;
        }
    }
}

// Does not keep the order of the records, and ends the life of the mask and fade arrays that
// UpdateForCamera returned for this camera.
void LODGroupManager::RemoveCameraAt(size_t index)
{
    CameraLODData* data = m_Cameras[index];
    ORVEX_FREE(kMemRenderer, data->masks);
    ORVEX_FREE(kMemRenderer, data->fades);
    ORVEX_DELETE(data, kMemRenderer);
    m_Cameras[index] = m_Cameras[m_Cameras.size() - 1];
    m_Cameras.resize_uninitialized(m_Cameras.size() - 1);
}

// Two neighbouring bits in the mask mean a fade is running, and fade is the share of the finer
// level. For bit 4 with kCrossFadeFromPrevious, mask 2 becomes 6 with fade 1, which falls to 0 and
// leaves 4. Coming back from the coarser level, mask 8 becomes 12 with fade 0, which rises to 1
// and leaves 4.
bool AdvanceCrossFade(uint32_t parameter, uint32_t bit, uint8_t& mask, float& fade, float step)
{
    // Written as a negation so that a NaN step, as from 0 / 0, is refused too.
    if (!(step > 0.0f))
        return false;
    // Bit 1 is what sets kCrossFadeFromPrevious (ending in 3) apart from kCrossFade (ending in 1).
    if ((parameter & 2u) != 0)
    {
        // Fading in from the previous level.
        const uint8_t previous = static_cast<uint8_t>(bit >> 1);
        const uint8_t both = static_cast<uint8_t>(bit | (bit >> 1));
        if (mask == previous)
        {
            mask = both;
            fade = 1.0f;
            return true;
        }
        if (mask == both)
        {
            fade -= step;
            if (fade <= 0.0f)
            {
                mask = static_cast<uint8_t>(bit);
                fade = 0.0f;
            }
            return true;
        }
    }
    const uint32_t next = (bit << 1) & 0xFEu;
    if (mask == next)
    {
        mask = static_cast<uint8_t>(bit | next);
        fade = 0.0f;
        return true;
    }
    if (mask == static_cast<uint8_t>(bit | next))
    {
        fade += step;
        if (fade >= 1.0f)
        {
            mask = static_cast<uint8_t>(bit);
            fade = 0.0f;
        }
        return true;
    }
    // Either the level is already shown alone or the change skips a level, such as mask 16 to bit
    // 4. SelectLOD then shows the level without a fade.
    return false;
}

void SelectLOD(const LODGroupRecord& record, int level, uint32_t bit, uint8_t& mask, float& fade,
               float metric, float step)
{
    if (record.forcedMask != 0)
    {
        mask = static_cast<uint8_t>(record.forcedMask);
        fade = 0.0f;
        return;
    }
    // The record's arrays hold 8 levels, so a larger or negative count must not reach the indexing
    // below.
    const int count = std::clamp(record.lodCount, 0, 8);
    if (level >= count || metric > record.maximumDistance)
    {
        if (count > 0 && IsAnimatedCrossFade(record.fadeParameters[count - 1]))
        {
            // Fading the last level out into the culled state.
            const uint32_t culled = 1u << count;
            // The culled state is the bit just past the last level. With 3 levels it is 8: mask 4
            // becomes 12 with fade 1, which falls to 0 and leaves 8, a bit that none of the 3
            // levels uses.
            const uint8_t last = static_cast<uint8_t>(culled >> 1);
            const uint8_t both = static_cast<uint8_t>((culled | (culled >> 1)) & 0xFFu);
            if (step > 0.0f && mask == last)
            {
                mask = static_cast<uint8_t>(culled | (culled >> 1));
                fade = 1.0f;
            }
            else if (step > 0.0f && mask == both)
            {
                fade -= step;
                if (fade <= 0.0f)
                {
                    mask = static_cast<uint8_t>(culled);
                    fade = 0.0f;
                }
            }
            else
            {
                // Already culled, or coming from a level other than the last: nothing to fade
                // from.
                mask = static_cast<uint8_t>(culled);
                fade = 0.0f;
            }
        }
        else
        {
            mask = 0;
            fade = 0.0f;
        }
        return;
    }
    // The first threshold above the metric wins, so thresholds have to rise with the level. With
    // 10, 25 and 60, a metric of 11.55 picks level 1. The bit is shifted along with i to stay that
    // level's mask bit.
    for (int i = std::max(level, 0); i < count; ++i, bit = (bit << 1) & 0xFFu)
    {
        if (!(record.thresholds[i] > metric))
            continue;
        const uint32_t parameter = record.fadeParameters[i];
        // The special codes have the sign bit set, so as floats they are negative or minus zero
        // and fail the width test below.
        const float width = AsFloat(parameter);
        if (width > 0.0f)
        {
            // Fades by distance, with no state: for threshold 25, width 5 and metric 22 on level
            // 1, the mask is 6 and the fade 3 / 5 = 0.6, reaching 0 at the threshold.
            const float distance = record.thresholds[i] - metric;
            if (distance < width)
            {
                mask = static_cast<uint8_t>(bit | (bit << 1));
                fade = distance / width;
            }
            else
            {
                mask = static_cast<uint8_t>(bit);
                fade = 0.0f;
            }
        }
        else if (parameter == LODGroupRecord::kPercentageFade)
        {
            // Between bounds 10 and 25, metric 16 gives 0.4. If maximumLOD skipped finer levels
            // the metric may lie below the lower bound; the fade is then negative and
            // ComputeLODFade turns it into 0.
            const float lower = i == 0 ? record.baseDistance : record.thresholds[i - 1];
            mask = static_cast<uint8_t>(bit);
            fade = (metric - lower) / (record.thresholds[i] - lower);
        }
        else if (IsAnimatedCrossFade(parameter))
        {
            if (!AdvanceCrossFade(parameter, bit, mask, fade, step))
            {
                mask = static_cast<uint8_t>(bit);
                fade = 0.0f;
            }
        }
        else
        {
            mask = static_cast<uint8_t>(bit);
            fade = 0.0f;
        }
        return;
    }
    // The metric is past the last threshold but still within maximumDistance: no level is shown.
    mask = 0;
    fade = 0.0f;
}

float ComputeLODFade(uint32_t groupIndex, uint32_t rendererMask, const uint8_t* masks, const float* fades)
{
    if (rendererMask == 0)
        return 0.0f;
    const uint32_t visible = masks[groupIndex];
    const int bits = std::popcount(visible);
    if (bits == 1)
    {
        const float value = fades[groupIndex];
        // Percentage fades reach the shader negated.
        return value < 0.0f ? 0.0f : -value;
    }
    // Three or more bits are no cross-fade, and a renderer present in both fading levels must stay
    // solid. An empty mask also ends here.
    if (bits >= 3 || (rendererMask & visible) == visible)
        return 0.0f;
    // Cross-fading between two neighbouring levels.
    const uint32_t lower = std::bit_ceil(visible + 1) / 4;
    // For mask 6, lower is bit_ceil(7) / 4 = 2, the bit of the finer level, whose share the stored
    // fade is.
    float value = fades[groupIndex];
    // The coarser level takes the rest, so a fade of 0.3 gives the two levels 0.3 and 0.7.
    if ((rendererMask & lower) == 0)
        value = 1.0f - value;
    // A result of 0 means no fade, so a running one is kept off it: 0 becomes 0.0001, 0.5 becomes
    // 0.4999 and 1 becomes 0.9999.
    if (value <= 0.5f)
        return std::clamp(value, 0.0001f, 0.4999f);
    return std::clamp(value, 0.5001f, 0.9999f);
}

void CollectLODGroupManagers(const Camera* camera, dynamic_array<LODGroupManager*>& out, bool skipExtra)
{
    // At least one slot, so that out[0] exists even when no manager is registered.
    out.resize_fill(std::max<uint32_t>(s_RegisteredManagers, 1), nullptr);
    for (LODGroupManager*& slot : out)
        slot = nullptr;
    out[0] = GetLODGroupManager();
    if (skipExtra)
        return;
    if (ITerrainManager* terrain = GetTerrainManagerInterface())
        terrain->AddLODGroupManagers(camera, out.data(), static_cast<uint32_t>(out.size()));
}

uint32_t LODGroup::GetRendererLODMask(const LODGroup& group, int32_t rendererInstanceID, uint32_t& groupIndex)
{
    groupIndex = group.lodGroupIndex;
    uint32_t mask = 0;
    // Masks have 8 level bits, so later levels are ignored. A renderer listed in levels 0 and 2
    // gets 1 | 4 = 5.
    for (size_t i = 0; i < group.lods.size() && i < 8; ++i)
    {
        for (int32_t id : group.lods[i].renderers)
        {
            if (id == rendererInstanceID)
            {
                mask |= 1u << i;
                break;
            }
        }
    }
    return mask;
}

void LODGroup::RemoveRenderer(LODGroup& group, int32_t rendererInstanceID)
{
    for (LOD& lod : group.lods)
    {
        for (size_t i = 0; i < lod.renderers.size(); ++i)
        {
            if (lod.renderers[i] == rendererInstanceID)
            {
                // The last entry now sits at i, so the order within the level changes; the search
                // ends at the first match and goes on with the next level.
                lod.renderers.erase_swap_back(lod.renderers.data() + i);
                break;
            }
        }
    }
}
