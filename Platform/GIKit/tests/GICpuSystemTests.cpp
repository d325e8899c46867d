/*
 * Runs the CPU update manager end to end on small hand-built systems and probe sets and checks the
 * numbers it writes. The test manager creates test systems whose output textures are plain byte
 * vectors inside a SystemRecord, so results and call counts can be read after the system is gone.
 * Each test queues commands, flushes them, and only then looks at pixels, counts or the worker.
 * Expected values are worked out by hand from the environment value, the bounce scale and the
 * light directions.
 */
#include "Platform/GIKit/GICpuSystem.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/GIKit/GIAlbedo.h"
#include "Platform/GIKit/GIGpuTexture.h"
#include "Platform/GIKit/GIUpdateManager.h"
#include "Platform/GIKit/GeoMemory.h"
#include "Testing/GIDataFileWriter.h"

using namespace gikit;
using namespace gikit::Enlighten;

namespace
{
// The pixel blocks a test system's outputs are written to, with a row pitch
// wider than the output.
struct OutputPixels
{
    // Bytes from one row to the next; set together with `bytes` when the output texture is
    // created.
    int pitch = 0;
    std::vector<uint8_t> bytes;
    // Calls of BeginUpdate and EndUpdate, which show how many times an output was really written.
    int begins = 0;
    int ends = 0;
};

class TestUpdater final : public IGpuTextureUpdater
{
public:
    explicit TestUpdater(OutputPixels* pixels) : m_Pixels(pixels) {}
    // The destructor is private, so Release is the only way to end the object and it must have
    // been made with new.
    void Release() override { delete this; }
    // The address is asked for at each call, so it follows the vector if `bytes` is assigned
    // again.
    void* GetData() override { return m_Pixels->bytes.data(); }
    int GetRowPitch() const override { return m_Pixels->pitch; }
    int GetUpdateFlags() const override { return 0; }
    bool IsCpuAccessible() const override { return true; }
    void CommitUpdate() override {}
    void BeginUpdate() override { m_Pixels->begins++; }
    void EndUpdate() override { m_Pixels->ends++; }
    void Flush() override {}
    bool SupportsFormat(int) const override { return true; }

private:
    ~TestUpdater() override = default;
    // Not owned: the pixels belong to the test's SystemRecord, which must outlive the texture.
    OutputPixels* m_Pixels;
};

class TestTexture final : public IGpuTexture
{
public:
    explicit TestTexture(OutputPixels* pixels) : m_Updater(new TestUpdater(pixels)) {}
    void Release() override
    {
        // The updater goes first, while the pointer to it is still there to read; the texture is
        // its sole owner.
        m_Updater->Release();
        delete this;
    }
    IGpuTextureUpdater* GetTextureUpdater() override { return m_Updater; }

private:
    ~TestTexture() override = default;
    TestUpdater* m_Updater;
};

// What one test system did, kept outside the system so that it can still be checked after the
// system's destructor has run.
struct SystemRecord
{
    OutputPixels outputs[2];
    // The format asked for with each output; -1 means that the output was never created.
    int formats[2] = {-1, -1};
    int finished = 0;
    int released = 0;
};

class TestSystem final : public CpuSystem
{
public:
    TestSystem(const RadSystemCore* core, const InputWorkspace* workspace, SystemRecord* record)
        : CpuSystem(core, workspace, nullptr), m_Record(record)
    {
    }
    // Writes to the record, so a record has to be declared before the manager that may destroy the
    // system.
    ~TestSystem() override { m_Record->released++; }
    IGpuTexture* CreateOutputTexture(int index, int format) override
    {
        // The record has room for outputs 0 and 1 only; a higher index gets no texture.
        if (index > 1)
            return nullptr;
        OutputPixels& pixels = m_Record->outputs[index];
        // Eight spare bytes follow the 4-byte texels of a row: an output 7 wide has 28 bytes of
        // texels and a pitch of 36. Code that took the width for the pitch would put its second
        // row in the wrong place.
        pixels.pitch = GetOutputWidth() * 4 + 8;
        // The fill byte marks memory nobody wrote; ExpectOutput looks for it behind each row.
        pixels.bytes.assign(static_cast<size_t>(pixels.pitch) * static_cast<size_t>(GetOutputHeight()), 0xEE);
        m_Record->formats[index] = format;
        m_OutputTextures[index] = new TestTexture(&pixels);
        return m_OutputTextures[index];
    }
    void FinishOutputUpdate() override
    {
        // Checked before the base class is called, while the updated marks of this solve can still
        // be read. Both outputs are expected to be written whenever a solve finishes.
        EXPECT_TRUE(IsOutputUpdated(0));
        EXPECT_TRUE(IsOutputUpdated(1));
        m_Record->finished++;
        CpuSystem::FinishOutputUpdate();
    }

private:
    SystemRecord* m_Record;
};

class TestManager final : public MultithreadCpuUpdateManager
{
public:
    explicit TestManager(const UpdateManagerProperties& properties) : MultithreadCpuUpdateManager(properties)
    {
    }
    // Must be set before AllocateSystem, since the new system takes the pointer in its
    // constructor. Several systems may share a record, and their counts then add up.
    SystemRecord* nextRecord = nullptr;

protected:
    CpuSystem* CreateSystem(const RadSystemCore* core, const InputWorkspace* workspace, const void*) override
    {
        void* memory = Geo::GeoAlignedMalloc(sizeof(TestSystem), 16, "TestSystem");
        // Built in place in kit memory rather than with new, so the object has to go through its
        // Release and not through a plain delete.
        return new (memory) TestSystem(core, workspace, nextRecord);
    }
};

// A system of w x h output texels whose input texels all face `normal`.
struct SystemData
{
    RadSystemCore core;
    InputWorkspace workspace;
    RadSystemCoreHeader coreHeader;
    InputWorkspaceHeader workspaceHeader;
    std::vector<InputTexel> texels;

    // The blocks filled in below point at members of this same object, so it must stay where it is
    // and outlive the systems made from it. A copy's blocks would still point into the first
    // object.
    SystemData(uint64_t guid, int w, int h, const float normal[3])
    {
        InitRadSystemCore(&core);
        InitInputWorkspace(&workspace);
        // The GUID is the first 16 bytes of the head: the given value in the low word and zero in
        // the high word.
        std::memcpy(core.m_Head, &guid, sizeof(guid));
        std::memset(core.m_Head + 8, 0, 8);
        // The texel count in both headers is w * h, so every output texel has an input texel: 7 x
        // 5 gives 35.
        coreHeader = {w, h, static_cast<uint32_t>(w * h), 0};
        workspaceHeader = {static_cast<uint32_t>(w * h), w, h, 0};
        texels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (InputTexel& texel : texels)
        {
            std::memcpy(texel.m_Normal, normal, sizeof(texel.m_Normal));
            texel.m_Chart = 0;
        }
        core.m_Blocks[0] = {&coreHeader, sizeof(coreHeader), kDataSystemCoreHeader, 0};
        workspace.m_Blocks[0] = {&workspaceHeader, sizeof(workspaceHeader), kDataInputWorkspaceHeader, 0};
        // The length is in bytes and the pointer is the vector's storage, so `texels` may not be
        // resized after this.
        workspace.m_Blocks[1] = {texels.data(), static_cast<uint32_t>(texels.size() * sizeof(InputTexel)),
                                 kDataInputTexels, 0};
    }
    Guid GetSystemGuid() const { return GetGuid(core); }
};

const Guid kEnvironment{{0, 8}};
const float kUp[3] = {0.0f, 0.0f, 1.0f};

std::vector<float> FlatEnvironment(int resolution, float value)
{
    // Six faces of resolution x resolution texels with four floats each: 1536 floats for a
    // resolution of 8. The fourth float gets the same value as the colour.
    std::vector<float> buffer(static_cast<size_t>(resolution * resolution * 6 * 4), value);
    return buffer;
}

// Every texel of the output decodes to `expected` within 1/255; the bytes
// past each row stay untouched.
void ExpectOutput(const OutputPixels& pixels, int w, int h, const float expected[3])
{
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* row = pixels.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(pixels.pitch);
        for (int x = 0; x < w; ++x)
        {
            float decoded[3];
            DecodeRGBM(row + x * 4, decoded);
            // ASSERT_NEAR leaves this function at the first bad channel, which keeps a wrong image
            // from printing one failure per texel. The calling test still goes on.
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(expected[c], decoded[c], 1.0f / 255.0f) << x << "," << y << " channel " << c;
        }
        // The first byte behind the last texel of the row, for example byte 28 of a row 7 wide.
        EXPECT_EQ(0xEE, row[w * 4]);
    }
}

UpdateManagerWorkerProperties Bounce(float bounceScale)
{
    UpdateManagerWorkerProperties properties;
    // Set to 2 for all tests; only the bounce scale differs between them.
    properties.m_MaxQueuedUpdates = 2;
    properties.m_BounceScale = bounceScale;
    return properties;
}

TEST(GICpuSystem, RGBMRoundTripsWithinOneStep)
{
    const float colours[][3] = {
        {0, 0, 0}, {1, 1, 1}, {0.9f, 0.5f, 0.1f}, {3.0f, 0.2f, 7.5f}, {0.01f, 0.02f, 0.0f}};
    for (const auto& colour : colours)
    {
        uint8_t encoded[4];
        EncodeRGBM(colour, encoded);
        float decoded[3];
        DecodeRGBM(encoded, decoded);
        // The alpha byte scales the colour bytes, so one step of a colour byte is worth m / 255.
        // The allowed error grows with the brightness of the colour instead of being fixed.
        float m = static_cast<float>(encoded[3]) / 255.0f * kRGBMRange;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(colour[c], decoded[c], m / 255.0f);
    }
}

TEST(GICpuSystem, AWhiteEnvironmentWithoutLightsSolvesToTheBounceScaledColourInEveryTexel)
{
    SystemData data(0x51, 7, 5, kUp);
    SystemRecord record;
    // Declared after the data and the record, so it is destroyed before them. The worker's systems
    // die with it and still write to the record at that point.
    TestManager manager{UpdateManagerProperties()};
    manager.nextRecord = &record;
    CpuSystem* system = manager.AllocateSystem(&data.core, &data.workspace, nullptr, 1);
    ASSERT_NE(nullptr, system);
    // Both output textures exist as soon as the system is allocated, before it is added or solved.
    EXPECT_EQ(6, record.formats[0]);
    EXPECT_EQ(6, record.formats[1]);
    ASSERT_TRUE(manager.EnqueueAddSystem(system));
    manager.EnqueueSetSystemEnvironment(data.GetSystemGuid(), kEnvironment);
    std::vector<float> white = FlatEnvironment(8, 1.0f);
    manager.EnqueueUpdateEnvironment(kEnvironment, 8, white.data());
    // With an environment of 1.0 everywhere, a scale of 0.9 should give 0.9 in each channel.
    manager.EnqueueSetWorkerProperties(Bounce(0.9f));
    // A count of -1 means solve on every update; without a count the update would finish nothing.
    manager.EnqueueSetUpdateCount(-1);
    manager.EnqueueUpdate();
    // The queued steps are only sure to have run once this returns, so no output is read before
    // it.
    manager.FlushCommands();

    const float bounced[3] = {0.9f, 0.9f, 0.9f};
    ExpectOutput(record.outputs[0], 7, 5, bounced);
    // Output 1 holds the direct light alone, so it is black here although the environment is
    // white.
    const float none[3] = {0.0f, 0.0f, 0.0f};
    ExpectOutput(record.outputs[1], 7, 5, none);
    EXPECT_EQ(1, record.finished);
    EXPECT_EQ(1, record.outputs[0].begins);
    EXPECT_EQ(1, record.outputs[0].ends);
}

TEST(GICpuSystem, LightsAddNDotLOnTheTexelsThatFaceThem)
{
    SystemData facing(0x61, 4, 3, kUp);
    // Turned away from both lights below, so their N dot L is not positive and they must add
    // nothing.
    const float down[3] = {0.0f, 0.0f, -1.0f};
    SystemData away(0x62, 4, 3, down);
    SystemRecord facingRecord;
    SystemRecord awayRecord;
    TestManager manager{UpdateManagerProperties()};
    manager.EnqueueSetUpdateCount(-1);
    manager.nextRecord = &facingRecord;
    ASSERT_TRUE(
        manager.EnqueueAddSystem(manager.AllocateSystem(&facing.core, &facing.workspace, nullptr, 1)));
    // Switched between the two allocations; otherwise both systems would write into the first
    // record.
    manager.nextRecord = &awayRecord;
    ASSERT_TRUE(manager.EnqueueAddSystem(manager.AllocateSystem(&away.core, &away.workspace, nullptr, 1)));
    for (const SystemData* data : {&facing, &away})
        manager.EnqueueSetSystemEnvironment(data->GetSystemGuid(), kEnvironment);
    std::vector<float> grey = FlatEnvironment(2, 0.5f);
    manager.EnqueueUpdateEnvironment(kEnvironment, 2, grey.data());
    manager.EnqueueSetWorkerProperties(Bounce(1.0f));
    // About 0.7071. The direction (0, s, s) has unit length and its dot product with the up normal
    // is s.
    const float slanted = std::sqrt(0.5f);
    manager.EnqueueUpdateLight({{{7, 7}}, {0.0f, slanted, slanted}, {1.0f, 0.5f, 0.0f}});
    manager.EnqueueUpdateLight({{{8, 8}}, {0.0f, 0.0f, 1.0f}, {0.25f, 0.25f, 0.25f}});
    // The same GUID as the line above, so this replaces that light instead of adding a third. The
    // count of 2 and the 0.5 in `direct` both depend on it.
    manager.EnqueueUpdateLight({{{8, 8}}, {0.0f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.5f}});
    manager.EnqueueUpdate();
    manager.FlushCommands();
    EXPECT_EQ(2u, manager.GetWorker().GetLightCount());

    // The first light gives s times its colour and the second its full 0.5: about 1.207, 0.854 and
    // 0.5.
    const float direct[3] = {slanted + 0.5f, 0.5f * slanted + 0.5f, 0.5f};
    // Output 0 adds the environment at a bounce scale of 1.0, which is 0.5 per channel: about
    // 1.707, 1.354 and 1.0.
    const float lit[3] = {0.5f + direct[0], 0.5f + direct[1], 0.5f + direct[2]};
    ExpectOutput(facingRecord.outputs[0], 4, 3, lit);
    ExpectOutput(facingRecord.outputs[1], 4, 3, direct);
    // The system facing down keeps the environment's share and nothing else.
    const float ambient[3] = {0.5f, 0.5f, 0.5f};
    ExpectOutput(awayRecord.outputs[0], 4, 3, ambient);
}

TEST(GICpuSystem, RequestedCountsLimitTheSolvesAndMarkingDirtyAsksForOneMore)
{
    SystemData data(0x71, 2, 2, kUp);
    SystemRecord record;
    TestManager manager{UpdateManagerProperties()};
    manager.nextRecord = &record;
    manager.EnqueueSetWorkerProperties(Bounce(1.0f));
    ASSERT_TRUE(manager.EnqueueAddSystem(manager.AllocateSystem(&data.core, &data.workspace, nullptr, 1)));
    // No update count has been asked for yet, so this update must leave the system unsolved.
    manager.EnqueueUpdate();
    manager.FlushCommands();
    EXPECT_EQ(0, record.finished);

    // A light that changes every update, so every solve changes the texels.
    float brightness = 0.1f;
    auto update = [&]
    {
        manager.EnqueueUpdateLight({{{3, 3}}, {0.0f, 0.0f, 1.0f}, {brightness, brightness, brightness}});
        brightness += 0.1f;
        manager.EnqueueUpdate();
        manager.FlushCommands();
    };
    manager.EnqueueSetUpdateCount(2);
    // Three updates against a count of 2: the lights of 0.1 and 0.2 are solved, while the one of
    // 0.3 finds the count used up.
    for (int i = 0; i < 3; ++i)
        update();
    EXPECT_EQ(2, record.finished);
    EXPECT_EQ(0, manager.GetWorker().FindSystem(data.GetSystemGuid())->GetRequestedUpdateCount());

    // Asks for a single solve more. The first update after it is solved with a light of 0.4, the
    // second is not, which takes the total from 2 to 3.
    manager.EnqueueMarkAllDirty();
    update();
    update();
    EXPECT_EQ(3, record.finished);

    // Without limit, an update that changes no texel publishes nothing.
    manager.EnqueueSetUpdateCount(-1);
    update();
    EXPECT_EQ(4, record.finished);
    // Neither update is preceded by a light change, so the result is the same as before and the
    // total stays at 4.
    manager.EnqueueUpdate();
    manager.EnqueueUpdate();
    manager.FlushCommands();
    EXPECT_EQ(4, record.finished);
    // One begin per finished solve: the updates that published nothing did not open the output
    // either.
    EXPECT_EQ(4, record.outputs[0].begins);
}

TEST(GICpuSystem, AddingRemovingAndRefusingSystems)
{
    SystemData data(0x81, 2, 2, kUp);
    SystemRecord first;
    SystemRecord second;
    SystemRecord refused;
    {
        // The inner scope destroys the manager before the last check, which counts what its
        // destruction released.
        TestManager manager{UpdateManagerProperties()};
        EXPECT_EQ(nullptr, manager.AllocateSystem(nullptr, &data.workspace, nullptr, 1));
        EXPECT_EQ(nullptr, manager.AllocateSystem(&data.core, nullptr, nullptr, 1));
        EXPECT_FALSE(manager.EnqueueAddSystem(nullptr));

        manager.SetRefusals(MultithreadCpuUpdateManager::kRefuseAllocateSystem);
        EXPECT_EQ(nullptr, manager.AllocateSystem(&data.core, &data.workspace, nullptr, 1));
        // Replaces the earlier refusal instead of adding to it, so allocation works again and only
        // the add is refused.
        manager.SetRefusals(MultithreadCpuUpdateManager::kRefuseAddSystem);
        manager.nextRecord = &refused;
        CpuSystem* notAdded = manager.AllocateSystem(&data.core, &data.workspace, nullptr, 1);
        ASSERT_NE(nullptr, notAdded);
        EXPECT_FALSE(manager.EnqueueAddSystem(notAdded));
        // A refused add leaves the system with the caller, who has to release it. An accepted one
        // belongs to the manager from then on.
        notAdded->Release();
        EXPECT_EQ(1, refused.released);
        manager.SetRefusals(0);

        // A second system of one GUID is released rather than kept twice.
        manager.nextRecord = &first;
        ASSERT_TRUE(
            manager.EnqueueAddSystem(manager.AllocateSystem(&data.core, &data.workspace, nullptr, 1)));
        manager.nextRecord = &second;
        ASSERT_TRUE(
            manager.EnqueueAddSystem(manager.AllocateSystem(&data.core, &data.workspace, nullptr, 1)));
        // Both adds were accepted when queued; the duplicate GUID is only found when the worker
        // runs them.
        manager.FlushCommands();
        EXPECT_EQ(1u, manager.GetWorker().GetSystemCount());
        EXPECT_EQ(1, second.released);

        manager.EnqueueRemoveSystem(data.GetSystemGuid(), 0);
        manager.FlushCommands();
        EXPECT_EQ(0u, manager.GetWorker().GetSystemCount());
        // Removing a system releases it as well, so nothing is left for the caller to free.
        EXPECT_EQ(1, first.released);

        // What the worker still holds goes with the manager.
        manager.nextRecord = &first;
        ASSERT_TRUE(
            manager.EnqueueAddSystem(manager.AllocateSystem(&data.core, &data.workspace, nullptr, 1)));
    }
    // One release from the removal and one from the manager's end, since both systems were given
    // this record.
    EXPECT_EQ(2, first.released);
}
struct ProbeSetData
{
    RadProbeSetCore core;
    std::vector<uint8_t> solve;
    std::vector<float> positions;

    // The solve payload is the one block filled in and no probe count is passed to
    // AllocateProbeSet, so the count must follow from its length: 3 probes of 12 floats make 144
    // bytes. As the block points into `solve`, the object may not be copied.
    ProbeSetData(uint64_t guid, uint32_t probes)
        : solve(probes * CpuProbeSet::kFloatsPerProbe * sizeof(float)), positions(probes * 4, 1.0f)
    {
        InitRadProbeSetCore(&core);
        std::memcpy(core.m_Head, &guid, sizeof(guid));
        std::memset(core.m_Head + 8, 0, 8);
        core.m_Blocks[2] = {solve.data(), static_cast<uint32_t>(solve.size()), kDataProbeSetSolve, 0};
    }
};

TEST(GICpuProbeSet, WritesTwelveFloatsPerProbeFromTheEnvironmentAndTheLights)
{
    ProbeSetData data(0x91, 3);
    // One float more than three probes need; the -7 in it shows a write past the end.
    std::vector<float> output(3 * CpuProbeSet::kFloatsPerProbe + 1, -7.0f);
    TestManager manager{UpdateManagerProperties()};
    CpuProbeSet* probeSet = manager.AllocateProbeSet(&data.core, 0, data.positions.data(), 4, output.data());
    ASSERT_NE(nullptr, probeSet);
    EXPECT_EQ(3u, probeSet->GetProbeCount());
    ASSERT_TRUE(manager.EnqueueAddProbeSet(probeSet));
    manager.EnqueueSetSystemEnvironment(GetGuid(data.core), kEnvironment);
    std::vector<float> grey = FlatEnvironment(2, 0.5f);
    manager.EnqueueUpdateEnvironment(kEnvironment, 2, grey.data());
    manager.EnqueueSetWorkerProperties(Bounce(0.8f));
    manager.EnqueueUpdateLight({{{5, 5}}, {0.0f, 0.0f, 1.0f}, {0.25f, 0.5f, 1.0f}});
    manager.EnqueueSetUpdateCount(1);
    manager.EnqueueUpdate();
    manager.FlushCommands();

    const float colour[3] = {0.25f, 0.5f, 1.0f};
    for (size_t probe = 0; probe < 3; ++probe)
    {
        for (size_t c = 0; c < 3; ++c)
        {
            const float* channel = &output[probe * CpuProbeSet::kFloatsPerProbe + c * 4];
            // Each colour channel has four floats: a constant term, then one each for x, y and z.
            // The constant is the scaled environment, 0.8 * 0.5 = 0.4, plus the light's colour, so
            // red gives 0.65.
            EXPECT_FLOAT_EQ(0.4f + colour[c], channel[0]);
            EXPECT_FLOAT_EQ(0.0f, channel[1]);
            EXPECT_FLOAT_EQ(0.0f, channel[2]);
            // The light points along z, so its whole colour lands in the z term while x and y stay
            // 0.
            EXPECT_FLOAT_EQ(colour[c], channel[3]);
        }
    }
    EXPECT_EQ(-7.0f, output.back());
    CpuProbeSet* held = manager.GetWorker().FindProbeSet(GetGuid(data.core));
    ASSERT_EQ(probeSet, held);
    // Taking the new output clears the mark, so the second call answers false until another solve.
    EXPECT_TRUE(held->TakeNewOutput());
    EXPECT_FALSE(held->TakeNewOutput());
    EXPECT_EQ(0, held->GetRequestedUpdateCount());

    manager.EnqueueRemoveProbeSet(GetGuid(data.core), 0);
    manager.FlushCommands();
    EXPECT_EQ(0u, manager.GetWorker().GetProbeSetCount());
}

TEST(GICpuProbeSet, RefusedAndDuplicateProbeSets)
{
    ProbeSetData data(0x92, 2);
    std::vector<float> output(2 * CpuProbeSet::kFloatsPerProbe);
    TestManager manager{UpdateManagerProperties()};
    EXPECT_EQ(nullptr, manager.AllocateProbeSet(nullptr, 0, data.positions.data(), 4, output.data()));
    EXPECT_FALSE(manager.EnqueueAddProbeSet(nullptr));
    manager.SetRefusals(MultithreadCpuUpdateManager::kRefuseAllocateProbeSet);
    EXPECT_EQ(nullptr, manager.AllocateProbeSet(&data.core, 0, data.positions.data(), 4, output.data()));
    manager.SetRefusals(MultithreadCpuUpdateManager::kRefuseAddProbeSet);
    CpuProbeSet* refused = manager.AllocateProbeSet(&data.core, 0, data.positions.data(), 4, output.data());
    ASSERT_NE(nullptr, refused);
    // As with systems, the refused probe set stays with the caller and is released here.
    EXPECT_FALSE(manager.EnqueueAddProbeSet(refused));
    refused->Release();
    manager.SetRefusals(0);
    // Two probe sets of one GUID: both are accepted into the queue, but the worker keeps only one.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(manager.EnqueueAddProbeSet(
            manager.AllocateProbeSet(&data.core, 0, data.positions.data(), 4, output.data())));
    manager.FlushCommands();
    EXPECT_EQ(1u, manager.GetWorker().GetProbeSetCount());
    EXPECT_EQ(0u, GetProbeCount(nullptr));
}
} // namespace

// The albedo path over a 2 x 2 system: conversion of the two images, a
// material colour over the emission, and the set-albedo step lighting the
// output with the emission that was current when it was queued.
TEST(GICpuSystem, EmissionReachesTheOutputThroughTheSetAlbedoStep)
{
    SystemData data(0x71, 2, 2, kUp);
    gitest::Bytes materialHeader = gitest::AlbedoMaterialHeader(3);
    ClusterAlbedoWorkspaceMaterialData material;
    InitClusterAlbedoWorkspaceMaterialData(&material);
    material.m_Blocks[0] = {materialHeader.data(), 16, kDataAlbedoMaterialHeader, 5};
    // Each buffer has a 16-byte header. Three materials of 16 bytes need 64 in all, four albedo
    // texels of 4 bytes need 32, and four emissive texels of 16 bytes need 80.
    alignas(16) uint8_t dynamicMemory[128];
    alignas(16) uint8_t albedoMemory[64];
    alignas(16) uint8_t emissiveMemory[128];
    DynamicMaterialWorkspace* dynamic =
        CreateDynamicMaterialWorkspace(&material, dynamicMemory, sizeof(dynamicMemory));
    AlbedoBuffer* albedo = CreateAlbedoBuffer(&data.workspace, albedoMemory, sizeof(albedoMemory));
    EmissiveBuffer* emissive = CreateEmissiveBuffer(&data.workspace, emissiveMemory, sizeof(emissiveMemory));
    ASSERT_TRUE(dynamic != nullptr && albedo != nullptr && emissive != nullptr);

    int w = 0, h = 0;
    ASSERT_TRUE(GetAlbedoSize(&data.core, &w, &h));
    EXPECT_EQ(2, w);
    EXPECT_EQ(2, h);
    // Rows of 12 bytes: the 4 past each row are never read.
    uint8_t image[24] = {10, 20, 30, 255, 40,  50, 60, 255, 9, 9, 9, 9,
                         70, 80, 90, 255, 255, 0,  51, 255, 9, 9, 9, 9};
    InputTextureDesc texture{image, 2, 2, 12, kTextureFormatRGBA8};
    ASSERT_TRUE(ConvertAlbedoTexture(texture, dynamic, &material, albedo));
    // `albedo + 1` is the first byte behind the header. The 16 bytes are the four texels joined
    // without the 9s that pad each row.
    EXPECT_EQ(
        0, std::memcmp(albedo + 1, "\x0a\x14\x1e\xff\x28\x32\x3c\xff\x46\x50\x5a\xff\xff\x00\x33\xff", 16));
    // The albedo format is not emission, a short row or image is refused.
    EXPECT_FALSE(ConvertEmissionTexture(texture, dynamic, &material, emissive));
    texture.m_Format = kTextureFormatEmissionRGBA8;
    // Two texels need 8 bytes, so a row of 7 is too short; the other image has one row where the
    // system has two.
    InputTextureDesc shortRows{image, 2, 2, 7, kTextureFormatEmissionRGBA8};
    InputTextureDesc oneRow{image, 2, 1, 12, kTextureFormatEmissionRGBA8};
    EXPECT_FALSE(ConvertEmissionTexture(shortRows, dynamic, &material, emissive));
    EXPECT_FALSE(ConvertEmissionTexture(oneRow, dynamic, &material, emissive));
    ASSERT_TRUE(ConvertEmissionTexture(texture, dynamic, &material, emissive));
    const float* colours = reinterpret_cast<const float*>(emissive + 1);
    // Emission is kept as four floats per texel, so index 12 is the red of the fourth texel, 255 /
    // 255, and index 14 its blue, 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(1.0f, colours[12]);
    EXPECT_FLOAT_EQ(0.2f, colours[14]);

    // A material colour: looked up first, then set; it is every texel's emission.
    const Guid allOnes{{~0ull, ~0ull}};
    alignas(16) uint8_t lookup[64];
    const size_t lookupSize = CalcMaterialGuidsLookupSize(&material);
    ASSERT_GT(lookupSize, 0u);
    ASSERT_LE(lookupSize, sizeof(lookup));
    const float red[4] = {0.5f, 0.0f, 0.0f, 1.0f};
    EXPECT_FALSE(SetMaterialEmissiveColour(dynamic, &material, Guid{{0, 0}}, allOnes, allOnes, lookup,
                                           lookupSize, red));
    EXPECT_FALSE(
        SetMaterialEmissiveColour(dynamic, &material, Guid{{5, 6}}, allOnes, allOnes, lookup, 0, red));
    // A null colour is accepted but sets nothing, as the next check shows.
    EXPECT_TRUE(SetMaterialEmissiveColour(dynamic, &material, Guid{{5, 6}}, allOnes, allOnes, lookup,
                                          lookupSize, nullptr));
    EXPECT_FALSE(HasMaterialColour(dynamic));
    EXPECT_TRUE(SetMaterialEmissiveColour(dynamic, &material, Guid{{5, 6}}, allOnes, allOnes, lookup,
                                          lookupSize, red));
    // Converted again so that the image's own colours are in the buffer first; the 0.5 found below
    // must then come from the material colour.
    ASSERT_TRUE(ConvertEmissionTexture(texture, dynamic, &material, emissive));
    ASSERT_TRUE(ApplyDynamicMaterialToAlbedo(dynamic, albedo));
    ASSERT_TRUE(ApplyDynamicMaterialToEmissive(dynamic, emissive));
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(0.5f, colours[i * 4]);

    SystemRecord record;
    TestManager manager{UpdateManagerProperties()};
    manager.nextRecord = &record;
    ASSERT_TRUE(manager.EnqueueAddSystem(manager.AllocateSystem(&data.core, &data.workspace, nullptr, 1)));
    // Emission is required: without that buffer the step is refused at once and never queued.
    EXPECT_FALSE(
        manager.EnqueueSetSystemAlbedo(data.GetSystemGuid(), SystemAlbedoData{{}, albedo, nullptr, 0, 1}));
    ASSERT_TRUE(
        manager.EnqueueSetSystemAlbedo(data.GetSystemGuid(), SystemAlbedoData{{}, albedo, emissive, 0, 1}));
    // Changing the buffer after queueing does not reach the queued step.
    std::memset(emissiveMemory + 16, 0, 64);
    manager.EnqueueUpdate();
    manager.FlushCommands();
    EXPECT_EQ(1u, manager.GetWorker().GetAlbedoSetCount());
    // No update count was queued in this test, so the one solve comes from the set-albedo step.
    EXPECT_EQ(1, record.finished);
    const float emitted[3] = {0.5f, 0.0f, 0.0f};
    ExpectOutput(record.outputs[0], 2, 2, emitted);
    // An unknown system takes nothing.
    manager.EnqueueSetSystemAlbedo(Guid{{9, 9}}, SystemAlbedoData{{}, albedo, emissive, 0, 1});
    EXPECT_EQ(1u, manager.GetWorker().GetAlbedoSetCount());
}
