/*
 * Checks how systems of one atlas share a set of textures, and how their solved output reaches the
 * graphics device. The fixture builds a small mapping and acts as the pixel source: a system asks
 * it for pixels when it creates an output, the source finds the set through the mapping, and the
 * system writes straight into its rectangle of the shared texture. Creating or finishing an output
 * marks a texture dirty, and an upload pass clears that mark. The user count keeps a set alive
 * while systems hold it, so systems must be released before unused sets are swept. The last test
 * runs the whole path with worker threads.
 */
#include "Runtime/Lighting/GI/AtlasedSystem.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/GIKit/GIGpuTexture.h"
#include "Platform/GIKit/GeoIff.h"
#include "Platform/GIKit/GeoMemory.h"
#include "Platform/GIKit/GeoStream.h"
#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Lighting/GI/AtlasTextureSet.h"
#include "Runtime/Lighting/GI/HLRTThreadGroup.h"
#include "Runtime/Lighting/GI/OrvexGPUTexture.h"
#include "Runtime/Textures/Texture2D/SharedTextureData.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"
#include "Testing/GIDataFileWriter.h"
#include "Testing/LogCapture.h"

using namespace gikit;
using namespace gikit::Enlighten;

namespace
{
// Read-only stream over bytes it owns, enough to load an image without a file on disk. Writes
// report zero items.
class MemoryStream final : public Geo::IGeoStream
{
public:
    explicit MemoryStream(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    size_t Write(const void*, size_t, size_t) override { return 0; }
    size_t Read(void* destination, size_t itemSize, size_t itemCount) override
    {
        // Counts whole items only: with 10 bytes left and items of 4, two items are read and the
        // position moves by 8. The position stays within the size, so the subtraction cannot wrap,
        // and an item size of 0 is kept away from the division.
        size_t items = itemSize == 0 ? 0 : std::min(itemCount, (m_Bytes.size() - m_Position) / itemSize);
        std::memcpy(destination, m_Bytes.data() + m_Position, items * itemSize);
        m_Position += items * itemSize;
        return items;
    }
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t offset) override
    {
        // An offset equal to the size is accepted and means the end of the stream. A larger one
        // leaves the position as it was.
        if (offset > m_Bytes.size())
            return false;
        m_Position = static_cast<size_t>(offset);
        return true;
    }
    bool IsAborted() const override { return false; }
    bool IsOk() const override { return true; }

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_Position = 0;
};

Hash128 MakeHash(uint64_t a, uint64_t b)
{
    Hash128 hash;
    hash.u64[0] = a;
    hash.u64[1] = b;
    return hash;
}

// Two systems in one 16 x 16 atlas at (0, 0) and (8, 4), and one system
// that no atlas holds.
constexpr int kAtlasSize = 16;
const Hash128 kAtlas = MakeHash(0xA71A5, 1);

// Core and header of one system. The core's first block points at the header inside the same
// object, so a SystemData must stay where it was built and outlive the system made from it; a
// copy's block would still point at the header of the source object.
struct SystemData
{
    RadSystemCore core;
    RadSystemCoreHeader header;

    SystemData(const Hash128& guid, int w, int h)
    {
        InitRadSystemCore(&core);
        // The guid goes to the start of the core's head. It is the same hash the mapping lists as
        // the input system hash, which is how a system is matched to its place in the atlas.
        std::memcpy(core.m_Head, guid.u64, sizeof(guid.u64));
        header = {w, h, static_cast<uint32_t>(w * h), 0};
        core.m_Blocks[0] = {&header, sizeof(header), kDataSystemCoreHeader, 0};
    }
};

// The runtime manager's part: the mapping, the atlas sets and the images.
class TestPixelSource final : public IGIAtlasPixelSource
{
public:
    // Looks up the optional image by the system's hash and passes null when there is none, so a
    // test without images goes through the same call.
    uint8_t* GetAtlasTexturePixels(const Hash128& guid, int index, AtlasTextureSet** set) override
    {
        auto image = images.find(guid);
        return atlases.GetAtlasTexturePixels(mapping, guid, index,
                                             image != images.end() ? image->second : nullptr, set);
    }
    int GetAtlasRowBytes(const Hash128& guid) override { return atlases.GetAtlasRowBytes(mapping, guid); }

    EnlightenSceneMapping mapping;
    GIAtlasTextures atlases;
    // Raw pointers: a test that puts an image here hands over its reference, and TearDown releases
    // it.
    std::map<Hash128, Geo::GeoRGBXTexture*, GIHashLess> images;
};

class AtlasedSystemTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        AddSystem(first, 0, 0);
        AddSystem(second, 8, 4);
        // This atlas is entry 0 of the atlas list, the index that AddSystem writes into both
        // systems.
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = kAtlasSize;
        atlas.atlasHash = kAtlas;
        atlas.firstSystemId = 0;
        source.mapping.m_SystemAtlases.push_back(atlas);
    }
    void TearDown() override
    {
        // Sets and images go first, while the graphics environment of the base fixture is still
        // up.
        source.atlases.ReleaseAtlasTextureSets();
        for (auto& image : source.images)
            image.second->Release();
        TextureTest::TearDown();
    }
    void AddSystem(const Hash128& guid, int x, int y)
    {
        EnlightenSystemInformation system;
        system.atlasIndex = 0;
        system.atlasOffsetX = x;
        system.atlasOffsetY = y;
        system.inputSystemHash = guid;
        // Shares its first half with the input hash but has 99 in the second, so the two hashes of
        // a system never compare equal.
        system.radiositySystemHash = MakeHash(guid.u64[0], 99);
        source.mapping.m_Systems.push_back(system);
    }
    AtlasedSystem* Make(SystemData& data)
    {
        // The system is built in memory from the kit's allocator, so it is given back with Release
        // and not with delete. The data must stay alive as long as the system.
        void* memory = Geo::GeoAlignedMalloc(sizeof(AtlasedSystem), 16, "AtlasedSystem");
        return new (memory) AtlasedSystem(&data.core, nullptr, nullptr, &source);
    }
    // Dereferences the lookup directly, so a system must have created an output, and the set must
    // not have been swept, before this is called.
    AtlasTextureSet& Set() { return *source.atlases.FindSet(kAtlas); }
    // First byte of the texture's top level, or null for a texture that has not been made.
    uint8_t* Pixels(int texture)
    {
        Texture2D* object = Set().m_Textures[texture];
        return object != nullptr ? object->GetPixelData()->GetImageData(0, 0) : nullptr;
    }

    const Hash128 first = MakeHash(0x1111, 0);
    const Hash128 second = MakeHash(0x2222, 0);
    TestPixelSource source;
};

TEST_F(AtlasedSystemTest, SystemsOfOneAtlasShareASetAndPointIntoItAtTheirPlaces)
{
    SystemData a(first, 4, 4);
    SystemData b(second, 6, 3);
    AtlasedSystem* systemA = Make(a);
    AtlasedSystem* systemB = Make(b);
    IGpuTexture* outputA = systemA->CreateOutputTexture(0, 6);
    IGpuTexture* outputB = systemB->CreateOutputTexture(0, 6);
    ASSERT_NE(nullptr, outputA);
    ASSERT_NE(nullptr, outputB);
    EXPECT_EQ(1u, source.atlases.GetSetCount());
    EXPECT_EQ(systemA->GetAtlasTextureSet(), systemB->GetAtlasTextureSet());
    // One user for each system that has created an output.
    EXPECT_EQ(2, Set().m_UserCount.load());

    uint8_t* base = Pixels(0);
    ASSERT_NE(nullptr, base);
    EXPECT_EQ(base, outputA->GetTextureUpdater()->GetData());
    // Row 4 of 16 texels plus column 8 is texel 72, at 4 bytes a texel: byte 288 of the shared
    // image.
    EXPECT_EQ(base + (4 * kAtlasSize + 8) * 4, outputB->GetTextureUpdater()->GetData());
    // The pitch is that of the atlas, 64 bytes, not of the system's own width. With a pitch of 6 *
    // 4 = 24 the second row of system b would land in the wrong place.
    EXPECT_EQ(kAtlasSize * 4, outputA->GetTextureUpdater()->GetRowPitch());
    EXPECT_EQ(kAtlasSize * 4, outputB->GetTextureUpdater()->GetRowPitch());
    EXPECT_TRUE(outputA->GetTextureUpdater()->SupportsFormat(6));
    // Output 0 needs texture 0 alone; the other two stay unmade until output 1 is asked for.
    EXPECT_EQ(nullptr, static_cast<Texture2D*>(Set().m_Textures[1]));
    EXPECT_EQ(nullptr, static_cast<Texture2D*>(Set().m_Textures[2]));
    EXPECT_STREQ("Orvex GI SystemTex RGBM", Set().m_Textures[0]->GetName());
    EXPECT_EQ(2, Set().m_Textures[0]->GetUsageMode());

    // The set stays until both are gone.
    systemA->Release();
    EXPECT_EQ(1, Set().m_UserCount.load());
    source.atlases.ReleaseUnusedSets();
    EXPECT_EQ(1u, source.atlases.GetSetCount());
    systemB->Release();
    source.atlases.ReleaseUnusedSets();
    EXPECT_EQ(0u, source.atlases.GetSetCount());
}

TEST_F(AtlasedSystemTest, OutputOneMakesTexturesOneAndTwoAndFillsTheImagesRectangle)
{
    // Eighteen different values, so a texel copied to a wrong row or column shows up in the
    // comparison.
    std::vector<uint32_t> texels(6 * 3);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0x01020300u + static_cast<uint32_t>(i);
    MemoryStream stream(
        gitest::RGBXFile("RTEX", {gitest::VersionChunk(1), gitest::BodyChunk(6, 3, 0, 0, texels)}));
    Geo::GeoRGBXTexture* image = Geo::GeoRGBXTexture::Create();
    ASSERT_TRUE(image->Load(stream));
    // Must be in place before the output is created, because the image is copied into the atlas at
    // that point.
    source.images[second] = image;

    SystemData b(second, 6, 3);
    AtlasedSystem* system = Make(b);
    IGpuTexture* output = system->CreateOutputTexture(1, 6);
    ASSERT_NE(nullptr, output);
    EXPECT_EQ(nullptr, static_cast<Texture2D*>(Set().m_Textures[0]));
    ASSERT_NE(nullptr, static_cast<Texture2D*>(Set().m_Textures[1]));
    ASSERT_NE(nullptr, static_cast<Texture2D*>(Set().m_Textures[2]));
    EXPECT_STREQ("Orvex GI SystemTex Directionality", Set().m_Textures[2]->GetName());
    EXPECT_EQ(0, Set().m_Textures[2]->GetUsageMode());
    // The output writes to texture 1, while texture 2 takes the image's texels at the same place.
    EXPECT_EQ(Pixels(1) + (4 * kAtlasSize + 8) * 4, output->GetTextureUpdater()->GetData());
    EXPECT_TRUE(Set().m_Dirty[1].load());
    EXPECT_TRUE(Set().m_Dirty[2].load());
    const uint8_t* directionality = Pixels(2);
    for (int y = 0; y < kAtlasSize; ++y)
    {
        for (int x = 0; x < kAtlasSize; ++x)
        {
            uint32_t texel;
            std::memcpy(&texel, directionality + (y * kAtlasSize + x) * 4, 4);
            bool inside = x >= 8 && x < 14 && y >= 4 && y < 7;
            // Atlas position minus the rectangle's corner gives the image texel: (9, 5) is column
            // 1 of row 1, index 1 * 6 + 1 = 7, so 0x01020307. Everything outside must still be
            // zero.
            uint32_t expected =
                inside ? texels[static_cast<size_t>(y - 4) * 6 + static_cast<size_t>(x - 8)] : 0u;
            ASSERT_EQ(expected, texel) << x << "," << y;
        }
    }
    system->Release();
}

TEST_F(AtlasedSystemTest, FinishingMarksTextureOneForOutputOneAndTextureZeroForTheRest)
{
    SystemData a(first, 2, 2);
    for (int index = 0; index < CpuSystem::kOutputCount; ++index)
    {
        AtlasedSystem* system = Make(a);
        ASSERT_NE(nullptr, system->CreateOutputTexture(index, 6));
        AtlasTextureSet& set = Set();
        // Creating an output marks textures dirty too. The flags are cleared here so that what is
        // seen below comes from finishing alone.
        for (auto& dirty : set.m_Dirty)
            dirty.store(false);
        // The updated flag has to be set before finishing, which acts on it and clears it again.
        system->SetOutputUpdated(index, true);
        system->FinishOutputUpdate();
        EXPECT_FALSE(system->IsOutputUpdated(index));
        // Texture 2 is not marked for any output: finishing output 1 marks texture 1, and the
        // others mark texture 0.
        const int marked = index == 1 ? 1 : 0;
        for (int t = 0; t < AtlasTextureSet::kTextureCount; ++t)
            EXPECT_EQ(t == marked, set.m_Dirty[t].load()) << "output " << index << " texture " << t;
        system->Release();
    }
}

TEST_F(AtlasedSystemTest, ASystemWithoutOutputsOrAtlasTakesAndDropsNothing)
{
    SystemData a(first, 2, 2);
    AtlasedSystem* holder = Make(a);
    ASSERT_NE(nullptr, holder->CreateOutputTexture(0, 6));
    // This system shares the holder's data but creates no output, so it is not counted as a user.
    // Its release must not take away the holder's count.
    AtlasedSystem* idle = Make(a);
    idle->Release();
    EXPECT_EQ(1, Set().m_UserCount.load());

    SystemData stray(MakeHash(0x3333, 0), 2, 2);
    AtlasedSystem* unmapped = Make(stray);
    EXPECT_EQ(nullptr, unmapped->CreateOutputTexture(0, 6));
    EXPECT_EQ(nullptr, unmapped->GetAtlasTextureSet());
    unmapped->Release();
    // A non-null start value proves that the failed lookup writes null to the set pointer and does
    // not just leave it alone.
    AtlasTextureSet* none = reinterpret_cast<AtlasTextureSet*>(1);
    EXPECT_EQ(nullptr,
              source.atlases.GetAtlasTexturePixels(source.mapping, MakeHash(0x3333, 0), 0, nullptr, &none));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(0, source.atlases.GetAtlasRowBytes(source.mapping, MakeHash(0x3333, 0)));
    EXPECT_EQ(1, Set().m_UserCount.load());

    // Released while in use: reported, the textures stay.
    {
        LogCapture log;
        log.Expect("Attempting to release atlas texture that is in use. Cannot release texture.");
        Set().Release();
    }
    EXPECT_NE(nullptr, static_cast<Texture2D*>(Set().m_Textures[0]));
    holder->Release();
    // The count is zero but the set can still be found, since a set goes away in the sweep and not
    // with its last user.
    EXPECT_EQ(0, Set().m_UserCount.load());
}

TEST_F(AtlasedSystemTest, UploadsApplyOnlyDirtyTexturesOnce)
{
    SystemData a(first, 2, 2);
    AtlasedSystem* system = Make(a);
    ASSERT_NE(nullptr, system->CreateOutputTexture(0, 6));
    // Creating the texture may have uploaded already, so the test counts from here.
    size_t before = Uploads().size();
    // Creation marked texture 0 dirty, which gives this pass exactly one upload. The mark is then
    // gone, and the next pass returns false.
    EXPECT_TRUE(source.atlases.UploadDirtyTextures());
    EXPECT_EQ(before + 1, Uploads().size());
    EXPECT_FALSE(source.atlases.UploadDirtyTextures());
    EXPECT_EQ(before + 1, Uploads().size());
    system->Release();
}
// End to end: the kit's worker solves both systems through the
// EnlightenWorker threads into the shared atlas while this thread uploads
// the dirty textures under the set's lock, frame after frame.
TEST_F(AtlasedSystemTest, AWhiteEnvironmentSolvesToTheBounceScaledColourInEveryTexelOfTheRectangles)
{
    SystemData a(first, 4, 4);
    SystemData b(second, 6, 3);
    InputWorkspace workspace;
    InitInputWorkspace(&workspace);
    HLRTThreadGroup* group = HLRTThreadGroup::Create(3);
    UpdateManagerProperties properties;
    properties.m_ThreadGroup = group;
    {
        // The inner scope destroys the manager, and with it both systems, before the thread group
        // is released and the user count is checked.
        HLRTManager manager(properties, &source);
        for (SystemData* data : {&a, &b})
        {
            CpuSystem* system = manager.AllocateSystem(&data->core, &workspace, nullptr, 1);
            ASSERT_NE(nullptr, system);
            ASSERT_TRUE(manager.EnqueueAddSystem(system));
            // The environment is named before it exists: its values follow below under the same
            // guid, through the same queue.
            manager.EnqueueSetSystemEnvironment(GetGuid(data->core), Guid{{0, 8}});
        }
        // Two users for each system here, where a system with a single created output counts as
        // one in the first test.
        EXPECT_EQ(4, Set().m_UserCount.load());
        // Six faces of 8 x 8 texels with four floats each, 1536 values, all 1.
        std::vector<float> white(static_cast<size_t>(8 * 8 * 6 * 4), 1.0f);
        manager.EnqueueUpdateEnvironment(Guid{{0, 8}}, 8, white.data());
        UpdateManagerWorkerProperties worker;
        worker.m_MaxQueuedUpdates = 2;
        // White light of 1.0 times this scale gives the 0.75 expected in every solved texel.
        worker.m_BounceScale = 0.75f;
        manager.EnqueueSetWorkerProperties(worker);
        manager.EnqueueSetUpdateCount(-1);
        // The worker may finish its solves within the frames or only by its
        // shutdown: what it wrote is uploaded in one of them.
        bool uploaded = false;
        for (int frame = 0; frame < 8; ++frame)
        {
            manager.EnqueueUpdate();
            // The upload stands on the left of the || so that it runs in each frame, even once an
            // earlier frame has uploaded.
            uploaded = source.atlases.UploadDirtyTextures() || uploaded;
        }
        manager.FlushCommands();
        manager.ShutdownWorker();
        // After the shutdown nothing writes any more, so this pass picks up whatever the frames
        // missed.
        uploaded = source.atlases.UploadDirtyTextures() || uploaded;
        EXPECT_TRUE(uploaded);
    }
    group->Release();
    // The systems are gone, but the set has not been swept, so the atlas can still be read below.
    EXPECT_EQ(0, Set().m_UserCount.load());

    const uint8_t* atlas = Pixels(0);
    struct Rect
    {
        int x, y, w, h;
    };
    const Rect rects[] = {{0, 0, 4, 4}, {8, 4, 6, 3}};
    for (int y = 0; y < kAtlasSize; ++y)
    {
        for (int x = 0; x < kAtlasSize; ++x)
        {
            bool inside = false;
            for (const Rect& r : rects)
                inside = inside || (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h);
            const uint8_t* texel = atlas + (y * kAtlasSize + x) * 4;
            if (!inside)
            {
                ASSERT_EQ(0u, texel[0] | texel[1] | texel[2] | texel[3]) << x << "," << y;
                continue;
            }
            float colour[3];
            DecodeRGBM(texel, colour);
            // The colour went through an 8-bit encoding, so one step of 1/255 is allowed.
            for (float c : colour)
                ASSERT_NEAR(0.75f, c, 1.0f / 255.0f) << x << "," << y;
        }
    }
    source.atlases.ReleaseUnusedSets();
    EXPECT_EQ(0u, source.atlases.GetSetCount());
}
} // namespace
