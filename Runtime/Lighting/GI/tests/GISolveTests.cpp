#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/GIKit/GICpuSystem.h"
#include "Platform/GIKit/GIUpdateManager.h"
#include "Platform/GIKit/GeoMemory.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Lighting/GI/HLRTThreadGroup.h"
#include "Runtime/Lighting/GI/OrvexGPUTexture.h"

using namespace gikit;
using namespace gikit::Enlighten;

namespace
{
// One atlas of pixels that two systems' outputs are written into, each at
// its own offset, under the atlas's publish lock.
struct Atlas
{
    static constexpr int kSize = 16;
    std::mutex lock;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kSize * kSize * 4, 0);
    uint8_t* At(int x, int y) { return pixels.data() + (static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4; }
};

class AtlasSystem final : public CpuSystem
{
public:
    AtlasSystem(const RadSystemCore* core, const InputWorkspace* workspace, Atlas* atlas, int x, int y)
        : CpuSystem(core, workspace, nullptr), m_Atlas(atlas), m_X(x), m_Y(y)
    {
    }
    IGpuTexture* CreateOutputTexture(int index, int format) override
    {
        if (index != 0)
            return nullptr;
        OrvexGPUTextureUpdater* updater = CreateOrvexGPUTextureUpdater(
            format, Atlas::kSize * 4, m_Atlas->At(m_X, m_Y), GetOutputWidth(), GetOutputHeight(), 0, 5, index);
        updater->SetPublishLock(&m_Atlas->lock);
        m_OutputTextures[index] = CreateOrvexGPUTexture(updater);
        return m_OutputTextures[index];
    }

private:
    Atlas* m_Atlas;
    int m_X;
    int m_Y;
};

struct Placement
{
    Atlas* atlas;
    int x;
    int y;
};

class AtlasManager final : public MultithreadCpuUpdateManager
{
public:
    explicit AtlasManager(const UpdateManagerProperties& properties) : MultithreadCpuUpdateManager(properties) {}
    Placement next{};

protected:
    CpuSystem* CreateSystem(const RadSystemCore* core, const InputWorkspace* workspace, const void*) override
    {
        void* memory = Geo::GeoAlignedMalloc(sizeof(AtlasSystem), 16, "AtlasSystem");
        return new (memory) AtlasSystem(core, workspace, next.atlas, next.x, next.y);
    }
};

struct SystemData
{
    RadSystemCore core;
    InputWorkspace workspace;
    RadSystemCoreHeader header;

    SystemData(uint64_t guid, int w, int h)
    {
        InitRadSystemCore(&core);
        InitInputWorkspace(&workspace);
        std::memcpy(core.m_Head, &guid, sizeof(guid));
        std::memset(core.m_Head + 8, 0, 8);
        header = {w, h, static_cast<uint32_t>(w * h), 0};
        core.m_Blocks[0] = {&header, sizeof(header), kDataSystemCoreHeader, 0};
    }
};

// The kit's worker solves through the EnlightenWorker threads while this
// thread reads the atlas under its lock, as the upload does.
TEST(GISolve, AWhiteEnvironmentSolvesToTheBounceScaledColourThroughTheWorkerThreads)
{
    Atlas atlas;
    HLRTThreadGroup* group = HLRTThreadGroup::Create(3);
    UpdateManagerProperties properties;
    properties.m_ThreadGroup = group;
    {
        AtlasManager manager(properties);
        SystemData first(0xA1, 5, 4);
        SystemData second(0xA2, 6, 3);
        const Guid environment{{0, 8}};
        manager.next = {&atlas, 0, 0};
        ASSERT_TRUE(manager.EnqueueAddSystem(manager.AllocateSystem(&first.core, &first.workspace, nullptr, 1)));
        manager.next = {&atlas, 8, 5};
        ASSERT_TRUE(manager.EnqueueAddSystem(manager.AllocateSystem(&second.core, &second.workspace, nullptr, 1)));
        manager.EnqueueSetSystemEnvironment(GetGuid(first.core), environment);
        manager.EnqueueSetSystemEnvironment(GetGuid(second.core), environment);
        std::vector<float> white(static_cast<size_t>(8 * 8 * 6 * 4), 1.0f);
        manager.EnqueueUpdateEnvironment(environment, 8, white.data());
        UpdateManagerWorkerProperties worker;
        worker.m_MaxQueuedUpdates = 2;
        worker.m_BounceScale = 0.75f;
        manager.EnqueueSetWorkerProperties(worker);
        manager.EnqueueSetUpdateCount(-1);
        for (int frame = 0; frame < 6; ++frame)
        {
            manager.EnqueueUpdate();
            std::lock_guard<std::mutex> upload(atlas.lock);
            volatile uint8_t seen = atlas.pixels[0];
            (void)seen;
        }
        manager.FlushCommands();
        manager.ShutdownWorker();
        EXPECT_GE(manager.GetWorker().GetUpdatesRun(), 1u);
    }
    group->Release();

    struct Rect
    {
        int x, y, w, h;
    };
    const Rect rects[] = {{0, 0, 5, 4}, {8, 5, 6, 3}};
    for (int y = 0; y < Atlas::kSize; ++y)
    {
        for (int x = 0; x < Atlas::kSize; ++x)
        {
            bool inside = false;
            for (const Rect& r : rects)
                inside = inside || (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h);
            const uint8_t* texel = atlas.At(x, y);
            if (!inside)
            {
                ASSERT_EQ(0u, texel[0] | texel[1] | texel[2] | texel[3]) << x << "," << y;
                continue;
            }
            float colour[3];
            DecodeRGBM(texel, colour);
            for (float c : colour)
                ASSERT_NEAR(0.75f, c, 1.0f / 255.0f) << x << "," << y;
        }
    }
}
} // namespace
