/*
 * Checks how levels of detail are chosen for each camera, faded, applied to renderers and gathered
 * from several managers. UpdateForCamera turns the camera input into a distance metric, picks a
 * level against the thresholds of each group and returns arrays of level masks and fades that stay
 * with the camera's record. SelectLOD does the choice for one group, and ComputeLODFade turns a
 * group's mask and fade into the value for a renderer. Entry 0 of the arrays belongs to no group,
 * so the first group is at 1.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

namespace
{
// Makes a pointer that serves only as the identity of a camera. There is no object behind it, so
// it must not be dereferenced.
const Camera* CameraAt(uintptr_t address)
{
    return reinterpret_cast<const Camera*>(address);
}

// A zeroed group with thresholds 10, 20, 30 and so on. Level 0 therefore covers metrics below 10
// and level 1 those from there to 20, as far as lodCount allows.
LODGroupRecord NewRecord(int lodCount)
{
    LODGroupRecord record;
    std::memset(&record, 0, sizeof(record));
    record.lodCount = lodCount;
    record.maximumDistance = 1000.0f;
    for (int i = 0; i < 8; ++i)
        record.thresholds[i] = 10.0f * float(i + 1);
    return record;
}

// A fade parameter is an integer field that holds either a special kind or the bits of a float
// width, so a width has to be copied in bit by bit.
uint32_t WidthBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
} // namespace

TEST(LODGroupManager, CullsWithinAMillisecondEvaluateOnce)
{
    LODGroupManager manager;
    manager.GetRecords().push_back(NewRecord(2));
    LODCameraInput input;
    input.orthographic = 1;
    input.orthoSize = 2.0f; // metric 4: level 0
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    uint32_t count = 0;
    manager.UpdateForCamera(input, CameraAt(0x10), 0.0f, masks, fades, count);
    // One group gives a count of 2, because entry 0 is reserved.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(masks[1], 1);
    const double stamp = manager.GetCameraRecords()[0]->lastEvaluation;
    // Another cull now would pick level 1; within 1 ms the record stays.
    input.orthoSize = 7.0f;
    const uint8_t* again = nullptr;
    manager.UpdateForCamera(input, CameraAt(0x10), 0.0f, again, fades, count);
    // On a slow run more than a millisecond may pass between the two culls. The record is then
    // evaluated again, so the old mask is expected only if the stamp is unchanged.
    if (manager.GetCameraRecords()[0]->lastEvaluation == stamp)
    {
        EXPECT_EQ(again[1], 1);
    }
    EXPECT_EQ(again, masks);
    // Moves the stamp 2 ms back instead of waiting, which forces the next cull to evaluate.
    manager.GetCameraRecords()[0]->lastEvaluation -= 0.002;
    manager.UpdateForCamera(input, CameraAt(0x10), 0.0f, again, fades, count);
    EXPECT_EQ(again[1], 2);
    EXPECT_EQ(manager.GetCameraRecords().size(), 1u);
}

TEST(LODGroupManager, CamerasNotCulledForTheFadeTimeLoseTheirRecords)
{
    LODGroupManager manager;
    manager.GetRecords().push_back(NewRecord(1));
    LODCameraInput input;
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    uint32_t count = 0;
    manager.UpdateForCamera(input, CameraAt(0x10), 0.0f, masks, fades, count);
    manager.UpdateForCamera(input, CameraAt(0x20), 0.0f, masks, fades, count);
    // Ages only the first camera, by 0.6 s, past the fade time. The second was culled just now and
    // has to survive ExpireCameras.
    manager.GetCameraRecords()[0]->lastEvaluation -= 0.6;
    manager.ExpireCameras();
    ASSERT_EQ(manager.GetCameraRecords().size(), 1u);
    EXPECT_EQ(manager.GetCameraRecords()[0]->camera, CameraAt(0x20));
    manager.RemoveCamera(CameraAt(0x20));
    EXPECT_TRUE(manager.GetCameraRecords().empty());
}

TEST(LODGroupManager, MaximumLevelTwoStartsAtLevelTwo)
{
    LODGroupManager manager;
    // The metric of 2 would choose level 0, but the limit makes level 2 the finest one allowed,
    // hence bit 2 in the mask.
    manager.maximumLOD = 2;
    manager.GetRecords().push_back(NewRecord(4));
    LODCameraInput input;
    input.orthographic = 1;
    input.orthoSize = 1.0f; // metric 2: level 0 without the limit
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    uint32_t count = 0;
    manager.UpdateForCamera(input, CameraAt(0x10), 0.0f, masks, fades, count);
    EXPECT_EQ(masks[1], 0b100);
    // Perspective: metric = 2 tan(fov/2) / bias x distance.
    LODGroupManager perspective;
    perspective.GetRecords().push_back(NewRecord(4));
    LODCameraInput camera;
    // With 90 degrees, 2 tan 45° is 2, and 2 x 7.5 gives the metric 15.
    camera.fieldOfView = 90.0f;
    camera.position = Vector3f(0, 0, -7.5f); // metric 15: level 1
    perspective.UpdateForCamera(camera, CameraAt(0x10), 0.0f, masks, fades, count);
    EXPECT_EQ(masks[1], 0b10);
}

// Level 0 ends at 10. With a fade width of 2, metric 9 is 1 short of it, so the fade is 1 / 2 =
// 0.5 and level 1 joins the mask; metric 7 is 3 short and doesn't fade. The percentage kind gives
// 2.5 / 10 = 0.25. A cross-fade adds the step of 0.25 per call: 0.5 becomes 0.75, while 0.8 passes
// 1 and ends with level 0 alone.
TEST(LODGroupManager, SelectLODByFadeKind)
{
    struct Case
    {
        const char* name;
        uint32_t parameter;
        int forced;
        float metric;
        uint8_t mask;
        float fade;
        uint8_t expectedMask;
        float expectedFade;
    };
    const Case cases[] = {
        {"fade width 2 at 9 of 10", WidthBits(2.0f), 0, 9.0f, 0, 0.0f, 0b11, 0.5f},
        {"fade width 2 at 7 of 10", WidthBits(2.0f), 0, 7.0f, 0, 0.0f, 0b1, 0.0f},
        {"percentage from the base", LODGroupRecord::kPercentageFade, 0, 2.5f, 0, 0.0f, 0b1, 0.25f},
        {"no fading", 7u, 0, 5.0f, 0, 0.0f, 0b1, 0.0f},
        {"forced mask", 0u, 0b110, 5.0f, 0, 0.3f, 0b110, 0.0f},
        {"beyond every threshold", 0u, 0, 500.0f, 0b1, 0.0f, 0, 0.0f},
        {"cross-fade from the next level starts", LODGroupRecord::kCrossFade, 0, 5.0f, 0b10, 0.0f, 0b11,
         0.0f},
        {"cross-fade advances", LODGroupRecord::kCrossFade, 0, 5.0f, 0b11, 0.5f, 0b11, 0.75f},
        {"cross-fade ends", LODGroupRecord::kCrossFade, 0, 5.0f, 0b11, 0.8f, 0b1, 0.0f},
    };
    for (const Case& c : cases)
    {
        LODGroupRecord record = NewRecord(2);
        record.fadeParameters[0] = c.parameter;
        record.forcedMask = c.forced;
        // Mask and fade go in as the previous state and come out as the new one, so each row works
        // on copies.
        uint8_t mask = c.mask;
        float fade = c.fade;
        SelectLOD(record, 0, 1, mask, fade, c.metric, 0.25f);
        EXPECT_EQ(mask, c.expectedMask) << c.name;
        EXPECT_FLOAT_EQ(fade, c.expectedFade) << c.name;
    }
}

// The group has levels 0 and 1, and bit 2, one past the last, stands for culled. The fade starts
// at 1 with both bits set and falls by 0.5 per call; at 0 only the culled bit is left.
TEST(LODGroupManager, CulledGroupFadesOutItsLastAnimatedLevel)
{
    LODGroupRecord record = NewRecord(2);
    record.fadeParameters[1] = LODGroupRecord::kCrossFade;
    uint8_t mask = 0b10;
    float fade = 0.0f;
    SelectLOD(record, 0, 1, mask, fade, 5000.0f, 0.5f);
    EXPECT_EQ(mask, 0b110);
    EXPECT_EQ(fade, 1.0f);
    SelectLOD(record, 0, 1, mask, fade, 5000.0f, 0.5f);
    EXPECT_EQ(fade, 0.5f);
    SelectLOD(record, 0, 1, mask, fade, 5000.0f, 0.5f);
    EXPECT_EQ(mask, 0b100);
    EXPECT_EQ(fade, 0.0f);
}

// Group 1 is between levels 0 and 1 at 0.3. A renderer in level 1 alone gets 1 - 0.3 = 0.7, while
// one in both levels or in neither gets 0. A group with a single level gives the negated fade.
TEST(LODGroupManager, ComputeLODFadeOfARenderer)
{
    const uint8_t masks[] = {0, 0b11, 0b1, 0b111};
    const float fades[] = {0, 0.3f, 0.4f, 0.5f};
    EXPECT_FLOAT_EQ(ComputeLODFade(1, 0b10, masks, fades), 0.7f);
    EXPECT_FLOAT_EQ(ComputeLODFade(1, 0b11, masks, fades), 0.0f);
    EXPECT_FLOAT_EQ(ComputeLODFade(1, 0, masks, fades), 0.0f);
    EXPECT_FLOAT_EQ(ComputeLODFade(2, 0b1, masks, fades), -0.4f);
    EXPECT_FLOAT_EQ(ComputeLODFade(3, 0b1, masks, fades), 0.0f);
    const float atZero[] = {0, 0.0f};
    // 0 is the result for no fading, so a renderer that is fading gets a small value instead of
    // it.
    EXPECT_FLOAT_EQ(ComputeLODFade(1, 0b1, masks, atZero), 0.0001f);
    const float atHalf[] = {0, 0.5f};
    EXPECT_FLOAT_EQ(ComputeLODFade(1, 0b1, masks, atHalf), 0.4999f);
}

TEST(LODGroupManager, RendererMasksAndCollectedManagers)
{
    LODGroup group;
    group.lodGroupIndex = 3;
    group.lods.resize_initialized(3);
    group.lods[0].renderers.push_back(11);
    group.lods[2].renderers.push_back(11);
    group.lods[2].renderers.push_back(12);
    uint32_t index = 0;
    // Renderer 11 is in levels 0 and 2, which sets bits 0 and 2. The group's index comes back
    // through the last argument.
    EXPECT_EQ(LODGroup::GetRendererLODMask(group, 11, index), 0b101u);
    EXPECT_EQ(index, 3u);
    // Takes the renderer out of each level that lists it, and leaves renderer 12 in level 2.
    LODGroup::RemoveRenderer(group, 11);
    EXPECT_EQ(LODGroup::GetRendererLODMask(group, 11, index), 0u);
    EXPECT_EQ(LODGroup::GetRendererLODMask(group, 12, index), 0b100u);

    LODGroupManager manager;
    LODGroupManager* saved = LODGroupManagerInstance();
    LODGroupManagerInstance() = &manager;
    dynamic_array<LODGroupManager*> managers(kMemTempAlloc);
    CollectLODGroupManagers(nullptr, managers, false);
    ASSERT_GE(managers.size(), 1u);
    EXPECT_EQ(managers[0], &manager);
    // The global must not keep pointing at the local manager once the test returns.
    LODGroupManagerInstance() = saved;
}

namespace
{
// A terrain module with one manager of its own, which it puts into its
// handle's slot for every camera it is asked about.
class TerrainWithOneManager : public ITerrainManager
{
public:
    void AddLODGroupManagers(const Camera* camera, LODGroupManager** managers, uint32_t count) override
    {
        askedFor = camera;
        // The handle is the slot in the caller's array, and count is the array's length, so a
        // handle beyond it must not be written.
        if (manager.GetHandle() < count)
            managers[manager.GetHandle()] = &manager;
    }
    LODGroupManager manager;
    const Camera* askedFor = nullptr;
};
} // namespace

TEST(LODGroupManager, CollectingAsksARegisteredTerrainModuleUnlessExtrasAreSkipped)
{
    LODGroupManager scene;
    LODGroupManager* savedScene = LODGroupManagerInstance();
    LODGroupManagerInstance() = &scene;
    ITerrainManager* savedTerrain = GetTerrainManagerInterface();
    TerrainWithOneManager terrain;
    const uint32_t terrainSlot = terrain.manager.GetHandle();

    const struct
    {
        bool registered;
        bool skipExtra;
        bool terrainCollected;
    } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "registered " << c.registered << ", skip " << c.skipExtra);
        SetTerrainManagerInterface(c.registered ? &terrain : nullptr);
        // Cleared for each row, so that a camera seen in an earlier row can't pass for one asked
        // about now.
        terrain.askedFor = nullptr;
        dynamic_array<LODGroupManager*> managers(kMemTempAlloc);
        CollectLODGroupManagers(CameraAt(0x40), managers, c.skipExtra);
        // The list has room for the terrain's slot even when the module isn't asked; the slot then
        // holds null, so users of the list must expect null entries.
        ASSERT_GT(managers.size(), terrainSlot);
        EXPECT_EQ(managers[0], &scene);
        EXPECT_EQ(managers[terrainSlot], c.terrainCollected ? &terrain.manager : nullptr);
        EXPECT_EQ(terrain.askedFor, c.terrainCollected ? CameraAt(0x40) : nullptr);
    }
    SetTerrainManagerInterface(savedTerrain);
    LODGroupManagerInstance() = savedScene;
}
