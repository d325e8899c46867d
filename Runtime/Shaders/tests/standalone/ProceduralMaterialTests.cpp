// Registers the procedural classes (184 to 186) and creates the processing
// system, as enabling procedural materials does, so it runs alone.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/TextureKit/TextureKit.h"
#include "Runtime/Files/DownloadCache/CachingManager.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/CacheCursorWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"
#include "Runtime/Shaders/Procedural/ProceduralTexture.h"
#include "Runtime/Shaders/Procedural/SubstanceArchive.h"
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/TestSupport.h"
#include "Testing/TextureKitPackageWriter.h"

namespace
{
// The cache stores its bytes in blocks of 256, so byte 300 is block 1, offset 44. The file length
// bounds the loop, because the last block is usually only partly used.
std::vector<uint8_t> StreamBytes(BlockMemoryCacheWriter& memory)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetFileLength()));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetCacheBlocks()[i / 256][i % 256];
    return bytes;
}

// Runs the given callback on a stream writer and returns what it wrote. CompleteWriting must come
// before the bytes are collected, since StreamBytes relies on the final length and blocks.
template <class Source> std::vector<uint8_t> Write(Source&& source)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(0);
    write.GetCachedWriter().InitWrite(memory);
    source(write);
    write.GetCachedWriter().CompleteWriting();
    return StreamBytes(memory);
}

// Turns a flat byte vector back into the block form the readers take. The reader is handed the
// blocks of memory, so memory is declared first and destroyed last, and the object must stay alive
// as long as a transfer reads from it.
struct ByteSource
{
    explicit ByteSource(const std::vector<uint8_t>& bytes) : memory(kMemTempAlloc)
    {
        CacheCursorWriter cursor;
        cursor.InitWrite(memory);
        cursor.WriteLarge(bytes.data(), bytes.size());
        cursor.CompleteWriting();
        // Made only after the cursor has finished, when all blocks exist. The 256 must equal the
        // block size of the writer.
        reader = std::make_unique<MemoryCacherReadBlocks>(memory.GetCacheBlocks(),
                                                          static_cast<int32_t>(bytes.size()), 256);
    }
    BlockMemoryCacheWriter memory;
    std::unique_ptr<MemoryCacherReadBlocks> reader;
};

// An old stored material: class version 2 with a single size, no mipmap
// flag, no loading behaviour and an empty prototype name.
struct StoredMaterialVersion2
{
    EngineString name{"Rock"};
    int32_t maximumSize = 10;
    std::vector<PPtr<ProceduralTexture>> textures;
    uint32_t flags = 0x1 | 0x4000;
    PPtr<SubstanceArchive> package;
    std::vector<SubstanceInput> inputs;
    EngineString prototype;
    int32_t rate = 42;
    Hash128 hash;

    // One function serves both the type tree and the data, so the stored layout and its
    // description can't drift apart. Order and names are the stored form: moving a line changes
    // the bytes that the conversion test reads. The strings are followed by Align because their
    // length varies.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(maximumSize, "m_MaximumSize");
        transfer.Transfer(textures, "m_Textures");
        transfer.Transfer(flags, "m_Flags");
        transfer.Transfer(package, "m_SubstancePackage");
        transfer.Transfer(inputs, "m_Inputs");
        transfer.Transfer(prototype, "m_PrototypeName");
        transfer.Align();
        transfer.Transfer(rate, "m_AnimationUpdateRate");
        transfer.Transfer(hash, "m_Hash");
    }
};

// The identifier must be the UID that the package's graph gives this input, and the index is its
// position in the material's input list. Flags, range and value keep their defaults.
SubstanceInput MakeInput(const char* name, int internalType, uint32_t uid, uint32_t index)
{
    SubstanceInput input;
    input.name = EngineString(name);
    input.internalType = internalType;
    input.internalIdentifier = uid;
    input.internalIndex = index;
    return input;
}

// The UIDs 11, 12, 13 and output 100 are repeated in MakeMaterial, and a material links only if
// both sides agree. Without the size input, a material that still lists UID 11 has no counterpart
// in the package.
std::vector<uint8_t> OnePackage(const char* graph = "G", bool withSize = true)
{
    TextureKitPackageWriter writer;
    TextureKitPackageWriter::Graph g{graph, {}, {100}};
    if (withSize)
        g.inputs.push_back({11, texkit::kInt2, "$outputsize"});
    g.inputs.push_back({12, texkit::kInt1, "$randomseed"});
    g.inputs.push_back({13, texkit::kFloat1, "$time"});
    writer.graphs.push_back(g);
    return writer.Write();
}
} // namespace

// Gives each test a recording device, an optional substance system and a list of objects to
// destroy. Tests that want the background worker call System() before they make materials, because
// a material queues itself on waking only if a system exists.
class ProceduralTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Call counts and injected failures belong to the kit, not to the fixture, so they would
        // leak from one test into the next.
        texkit::ClearInjectedFailures();
        texkit::ResetCallCounts();
    }
    void TearDown() override
    {
        // The system goes first, and only after its work is done: queued work may still refer to
        // the materials and textures destroyed below. A test that deletes the system itself sets
        // m_System to null to skip this.
        if (m_System != nullptr)
        {
            m_System->WaitForAll();
            delete m_System;
            SetSubstanceSystem(nullptr);
        }
        for (Object* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        texkit::ClearInjectedFailures();
    }

    // Creates the system on first use and installs it as the global one. A test that never calls
    // this runs with no system at all, so work is done only where the test asks for it.
    SubstanceSystem& System()
    {
        if (m_System == nullptr)
        {
            m_System = new SubstanceSystem(1);
            SetSubstanceSystem(m_System);
            m_System->EnableRendering();
        }
        return *m_System;
    }

    // Inserting at the front makes TearDown destroy in reverse order of creation. For a package,
    // then a material, then its texture, the order is texture, material, package, so a package
    // outlives the materials made over it.
    template <class T> T* Keep(T* object)
    {
        m_Objects.insert(m_Objects.begin(), object);
        return object;
    }

    SubstanceArchive* Package(const std::vector<uint8_t>& bytes)
    {
        return Keep(SubstanceArchive::Create(bytes.data(), bytes.size()));
    }

    // The package UID takes the upper half of the 64-bit texture UID, so 100 becomes 0x6400000000.
    // The cast comes before the shift, because shifting a 32-bit value by 32 is undefined.
    // FixFormat follows the change of Format so that the texture format fits it.
    ProceduralTexture* MakeTexture(uint32_t packageUID, int format = 1)
    {
        ProceduralTexture* texture = Keep(ProceduralTexture::CreateProceduralTexture(2));
        texture->GetOutput().m_SubstanceTextureUID = uint64_t(packageUID) << 32;
        texture->GetOutput().Format = format;
        texture->FixFormat();
        return texture;
    }

    // A material of one output over the package, woken (and so queued when a
    // system exists).
    ProceduralMaterial* MakeMaterial(const char* name, SubstanceArchive* package, uint32_t flags = 0,
                                     int behavior = 1, bool wake = true)
    {
        auto* material = Keep(static_cast<ProceduralMaterial*>(AllocateInstanceID(
            ProduceObjectOfClass<ProceduralMaterial>(kMemBaseObject, kCreationModeRegister))));
        material->Reset();
        material->SetName(name);
        material->GetSubstancePackage() = package;
        material->GetTextures().push_back(MakeTexture(100));
        // The prototype name must be the graph name in the package, "G" for OnePackage. Tests with
        // other graphs overwrite it along with the inputs and the texture UID.
        ProceduralMaterialData& data = material->GetData();
        data.m_PrototypeName = EngineString("G");
        data.m_Flags = flags;
        data.m_LoadingBehavior = behavior;
        data.m_Inputs = {MakeInput("$outputsize", texkit::kInt2, 11, 0),
                         MakeInput("$randomseed", texkit::kInt1, 12, 1),
                         MakeInput("$time", texkit::kFloat1, 13, 2)};
        // The size input holds exponents: 2 and 2 make an output of 4 x 4 pixels.
        data.m_Inputs[0].value.scalar[0] = data.m_Inputs[0].value.scalar[1] = 2;
        // Ties every input to output 100, the only texture of this material, so a change of any of
        // them concerns that output.
        for (SubstanceInput& input : data.m_Inputs)
            input.alteredTexturesUID.insert(100);
        // Waking would queue the material at once when a system exists. The other branch does just
        // the setup that linking by hand needs, and leaves the test time to change data before
        // anything runs.
        if (wake)
            material->AwakeAfterLoad(0);
        else
        {
            data.materialID = material->GetInstanceID();
            material->SetupTextures();
        }
        return material;
    }

    // Waits for the worker only and never calls Update, so finished results stay where they are
    // until the test's next Update. WaitForAll would carry the work through to the end instead.
    // Needs System() to have been called.
    void WaitIdle()
    {
        while (m_System->IsWorkerBusy())
            Thread::Sleep(0.0005);
    }

    // Declared before the scope that installs it, so the scope ends while the device still exists.
    // Objects are destroyed earlier, in TearDown, with the device still in place.
    RecordingGfxDevice device;
    ScopedGfxDevice scope{&device};
    SubstanceSystem* m_System = nullptr;
    std::vector<Object*> m_Objects;
};

// ---------------------------------------------------------------------------
// Material

TEST_F(ProceduralTest, OldStoredMaterialReadsWithItsConversions)
{
    StoredMaterialVersion2 old;
    TypeTree stored;
    {
        // Describes the old layout as a type tree, the way a stored file would carry it. The
        // converting read below is driven by this tree and not by the current class layout.
        TypeTreeBuild build(stored, 0);
        build.BeginTransfer("Base", "ProceduralMaterial", nullptr, 0);
        old.Transfer(build);
        build.EndTransfer();
    }
    const std::vector<uint8_t> bytes = Write([&](StreamWrite& t) { old.Transfer(t); });
    auto* material = Keep(static_cast<ProceduralMaterial*>(
        AllocateInstanceID(ProduceObjectOfClass<ProceduralMaterial>(kMemBaseObject, kCreationModeRegister))));
    material->Reset();
    ByteSource source(bytes);
    ConvertingRead transfer(stored.Root(), 0, bytes.size(), 0, material->GetMemoryLabel());
    transfer.GetCachedReader().InitRead(*source.reader, 0, bytes.size());
    ASSERT_NE(0, transfer.BeginTransfer("Base", "ProceduralMaterial", nullptr, true));
    material->TransferConvertingRead(transfer);
    transfer.EndTransfer();
    transfer.GetCachedReader().EndRead();

    // The single stored size 10 fills both width and height. Of the stored flags 0x4001 only
    // 0x4000 is left, and mipmaps are on although version 2 had no field for them. The empty
    // prototype name is replaced by the material's name, and the missing loading behaviour reads
    // as 1.
    EXPECT_EQ(10, material->GetWidth());
    EXPECT_EQ(10, material->GetHeight());
    EXPECT_TRUE(material->GetGenerateMipmaps());
    EXPECT_EQ(1, material->GetLoadingBehavior());
    EXPECT_EQ(0x4000u, material->GetSubstanceFlags());
    EXPECT_STREQ("Rock", material->GetData().m_PrototypeName.c_str());
}

TEST_F(ProceduralTest, StreamFormRoundTripsAndClearsTheCacheFlagOnWrite)
{
    SubstanceArchive* package = Package(OnePackage());
    // 0x20000 is the flag that must not be stored, 0x4 an ordinary one. The check after the write
    // looks at the material itself: writing clears the flag there as well as keeping it out of the
    // stream.
    ProceduralMaterial* material = MakeMaterial("Wood", package, 0x20000 | 0x4, 4, false);
    material->SetAnimationUpdateRate(17);
    const std::vector<uint8_t> bytes = Write([&](StreamWrite& t) { material->TransferWrite(t); });
    EXPECT_EQ(0x4u, material->GetSubstanceFlags());
    // Made with other values (behaviour 1, flags 0), so the checks can pass only if the read
    // replaced them.
    ProceduralMaterial* copy = MakeMaterial("Other", package, 0, 1, false);
    ByteSource source(bytes);
    StreamRead read(0, copy->GetMemoryLabel());
    read.GetCachedReader().InitRead(*source.reader, 0, bytes.size());
    copy->TransferRead(read);
    read.GetCachedReader().EndRead();
    EXPECT_EQ(4, copy->GetLoadingBehavior());
    EXPECT_EQ(17, copy->GetAnimationUpdateRate());
    ASSERT_EQ(3u, copy->GetData().m_Inputs.size());
    // Input flags aren't restored as they were: the input comes back marked dirty, so its value
    // will be sent to the kit again.
    EXPECT_EQ(kSubstanceInputDirty, copy->GetData().m_Inputs[1].flags);
    EXPECT_STREQ("$randomseed", copy->GetData().m_Inputs[1].name.c_str());
}

TEST_F(ProceduralTest, MaterialWithoutTexturesIsBrokenAndNeverLinked)
{
    System();
    auto* material = Keep(static_cast<ProceduralMaterial*>(
        AllocateInstanceID(ProduceObjectOfClass<ProceduralMaterial>(kMemBaseObject, kCreationModeRegister))));
    material->Reset();
    material->AwakeAfterLoad(0);
    EXPECT_TRUE(material->IsBroken());
    // Queued by hand on top of waking, to show that the system itself turns a broken material
    // away: the kit's linker is not even started.
    m_System->QueueLink(*material);
    m_System->WaitForAll();
    EXPECT_FALSE(material->IsLinked());
    EXPECT_EQ(0, texkit::CallCount(texkit::Call::kLinkerContextInit));
}

TEST_F(ProceduralTest, SetInputValueRoundsClampsAndPicksEnumerationItems)
{
    ProceduralMaterial* material = MakeMaterial("M", Package(OnePackage()), 0, 1, false);
    // The seed is an integer input, so 7.6 is first rounded to 8. With clamping it then becomes 4,
    // the maximum, and without it 8 is stored although the range ends at 4. -2 is raised to 0.
    const struct
    {
        uint32_t flags;
        float minimum, maximum, value, stored;
    } cases[] = {
        {kSubstanceInputClamp, 0, 4, 7.6f, 4}, {0, 0, 4, 7.6f, 8}, {kSubstanceInputClamp, 0, 4, -2, 0}};
    for (const auto& c : cases)
    {
        SubstanceInput& input = material->GetData().m_Inputs[1];
        input.flags = c.flags;
        input.minimum = c.minimum;
        input.maximum = c.maximum;
        const float value[4] = {c.value, 0, 0, 0};
        material->SetInputValue(input, value, 0);
        EXPECT_EQ(c.stored, input.value.scalar[0]) << c.value;
        EXPECT_NE(0u, input.flags & kSubstanceInputChanged);
    }
    SubstanceInput& choice = material->GetData().m_Inputs[1];
    // As an enumeration the input accepts only its listed values. 5 is stored even though the
    // range left by the last case ends at 4; 6 matches no item and falls back to the first one, 3.
    choice.type = kSubstanceInputTypeEnum;
    choice.enumValues = {{3, EngineString("a")}, {5, EngineString("b")}};
    const float five[4] = {5, 0, 0, 0}, six[4] = {6, 0, 0, 0};
    material->SetInputValue(choice, five, 0);
    EXPECT_EQ(5, choice.value.scalar[0]);
    material->SetInputValue(choice, six, 0);
    EXPECT_EQ(3, choice.value.scalar[0]);
}

TEST_F(ProceduralTest, RandomSeedOnAConstantMaterialClearsTheFlagAndAsksForALink)
{
    System();
    ProceduralMaterial* material =
        MakeMaterial("M", Package(OnePackage()), kSubstanceConstantSizeAndSeed, 1, false);
    // Settles the system first, so that the processing seen after the seed change can come only
    // from that change.
    m_System->WaitForAll();
    EXPECT_FALSE(m_System->IsProcessing());
    const float seed[4] = {9, 0, 0, 0};
    // The seed was linked in as a constant, so a new value can't just be pushed as an input. The
    // flag is dropped and the material is linked again with the seed as a real input.
    material->SetInputByName("$randomseed", seed);
    EXPECT_EQ(0u, material->GetSubstanceFlags() & kSubstanceConstantSizeAndSeed);
    EXPECT_TRUE(m_System->IsProcessing());
    m_System->WaitForAll();
    EXPECT_TRUE(material->IsLinked());
}

TEST_F(ProceduralTest, AnimationTriggersAfterItsRateAndWhenTimeGoesBack)
{
    ProceduralMaterial* material = MakeMaterial("M", Package(OnePackage()), 0, 1, false);
    // Each step is measured from the last one that triggered: 1.03 is only 0.03 s after 1.0, while
    // 1.05 is 0.05 s after it. 0.5 lies before the last trigger and triggers at once, so a clock
    // that was set back doesn't stall the animation.
    const struct
    {
        float time;
        bool triggers;
    } steps[] = {{1.0f, true}, {1.03f, false}, {1.05f, true}, {0.5f, true}};
    for (const auto& step : steps)
    {
        const int before = material->GetPendingRebuilds();
        material->UpdateAnimation(step.time);
        EXPECT_EQ(step.triggers ? before + 1 : before, material->GetPendingRebuilds()) << step.time;
    }
    EXPECT_FLOAT_EQ(0.5f, material->GetData().m_Inputs[2].value.scalar[0]);
}

TEST_F(ProceduralTest, CloneSharesTexturesUntilRebuild)
{
    // The constant flag is there to show that a clone doesn't inherit it, while the readable flag
    // is passed on.
    ProceduralMaterial* source = MakeMaterial("M", Package(OnePackage()),
                                              kSubstanceConstantSizeAndSeed | kSubstanceReadable, 1, false);
    ProceduralMaterial* clone = Keep(ProceduralMaterial::Clone(*source));
    EXPECT_EQ(kSubstanceCloneTexturesPending | kSubstanceClone | kSubstanceReadable,
              clone->GetSubstanceFlags());
    EXPECT_EQ(source->GetTextures()[0], clone->GetTextures()[0]);
    // Until this call both materials point at the same texture objects. The rebuild gives the
    // clone its own, owned by the clone.
    clone->RebuildTextures();
    ProceduralTexture* cloned = clone->GetTextures()[0];
    // The rebuild made this texture outside the fixture's helpers, so it has to be added to the
    // list to be destroyed.
    Keep(cloned);
    EXPECT_NE(source->GetTextures()[0], clone->GetTextures()[0]);
    EXPECT_EQ(clone, cloned->GetOwner());
    EXPECT_EQ(0u, clone->GetSubstanceFlags() & kSubstanceCloneTexturesPending);
}

// ---------------------------------------------------------------------------
// Texture

TEST_F(ProceduralTest, StoredFormatOutOfRangeReadsAsZero)
{
    ProceduralTexture* texture = MakeTexture(100, 1);
    // Written past FixFormat on purpose, so that the stream really contains an out-of-range value.
    texture->GetOutput().Format = 7;
    const std::vector<uint8_t> bytes = Write([&](StreamWrite& t) { texture->TransferWrite(t); });
    ProceduralTexture* read = MakeTexture(100, 1);
    ByteSource source(bytes);
    StreamRead transfer(0, read->GetMemoryLabel());
    transfer.GetCachedReader().InitRead(*source.reader, 0, bytes.size());
    read->TransferRead(transfer);
    transfer.GetCachedReader().EndRead();
    // Brings textureFormat in line with the Format just read; without it the field could still
    // reflect the format 1 that MakeTexture set.
    read->FixFormat();
    EXPECT_EQ(0, read->GetOutput().Format);
    EXPECT_EQ(33, read->GetOutput().textureFormat);
}

TEST_F(ProceduralTest, ReadableRawOutputIsReadBackAndOthersAreRefused)
{
    ProceduralMaterial* material = MakeMaterial("Stone", Package(OnePackage()), kSubstanceReadable, 1, false);
    ProceduralTexture* texture = material->GetTextures()[0];
    // The readable flag and the name used in the error text both come from the owning material, so
    // the texture needs its owner before the upload.
    texture->SetOwner(material);
    // Three levels of 4 x 4 RGBA take 64 + 16 + 4 = 84 bytes. The output below states 0 mips, and
    // the upload fills in the 3.
    std::vector<uint8_t> pixels(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32, 3));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7);
    SubstanceOutputData output{pixels.data(), 4, 4, {0, 0}, 0};
    texture->UploadGeneratedOutput(output);
    EXPECT_EQ(3, output.mipCount);
    PixelImage image(4, 4, kTexFormatRGBA32);
    ASSERT_TRUE(texture->ReadImage(image, ImageBlitMode::Copy));
    // 64 bytes are the top level only, 4 x 4 pixels of 4 bytes.
    EXPECT_EQ(0, std::memcmp(image.GetImageData(), pixels.data(), 64));

    // Format 0 is the compressed kind. The owner is readable, so the refusal rests on the format
    // alone.
    ProceduralTexture* compressed = MakeTexture(101, 0);
    compressed->SetOwner(material);
    LogCapture capture;
    capture.Expect(
        "Substance Stone should be set to RAW in order to use GetPixels32 on its texture outputs.");
    capture.Expect("Texture data not accessible.");
    EXPECT_FALSE(compressed->ReadImage(image, ImageBlitMode::Copy));
}

TEST_F(ProceduralTest, SameSizeMipsAndFormatReuseTheDeviceTexture)
{
    ProceduralTexture* texture = MakeTexture(100, 1);
    // One level of 4 x 4 RGBA, 64 bytes. Both passes upload the same size, mip count and format,
    // which is the condition for reusing the texture.
    std::vector<uint8_t> pixels(64, 1);
    for (int pass = 0; pass < 2; ++pass)
    {
        SubstanceOutputData output{pixels.data(), 4, 4, {0, 0}, 1};
        texture->UploadGeneratedOutput(output);
    }
    // The placeholder, a new upload, then the same texture again.
    ASSERT_EQ(3u, device.TextureUploads().size());
    // The first generated upload replaces the placeholder and must not go through a partial
    // update. The second has no flag and the same texture id, so it refreshes the existing texture
    // in place.
    EXPECT_EQ(uint32_t(kUploadTextureDontUseSubImage), device.TextureUploads()[1].uploadFlags);
    EXPECT_EQ(0u, device.TextureUploads()[2].uploadFlags);
    EXPECT_EQ(device.TextureUploads()[1].texture, device.TextureUploads()[2].texture);
    EXPECT_EQ(4, texture->GetOutput().uploadState);
}

// ---------------------------------------------------------------------------
// System

TEST_F(ProceduralTest, FortyOneReadyMaterialsUploadFortyThenOne)
{
    // The system has to exist before the materials, as each one queues itself for linking when it
    // wakes.
    System();
    SubstanceArchive* package = Package(OnePackage());
    for (int i = 0; i < 41; ++i)
        MakeMaterial(("M" + std::to_string(i)).c_str(), package);
    m_System->Update(false); // link
    // The worker must finish before the next Update, otherwise that Update would find only part of
    // the results and the counts below would vary from run to run.
    WaitIdle();
    m_System->Update(false); // apply links, queue generations
    WaitIdle();
    const size_t before = device.TextureUploads().size();
    // One Update uploads at most 40 outputs, which bounds the time it takes from a frame. The 41st
    // stays waiting for the next call.
    m_System->Update(false);
    EXPECT_EQ(before + 40, device.TextureUploads().size());
    EXPECT_EQ(1, m_System->GetOutputsWaiting());
    m_System->Update(false);
    EXPECT_EQ(before + 41, device.TextureUploads().size());
    EXPECT_EQ(0, m_System->GetOutputsWaiting());
    m_System->WaitForAll();
    EXPECT_FALSE(m_System->IsProcessing());
    // Generated pixels: 4 x 4 (size input 2, 2); red follows x, green y plus
    // the output's UID, and grayscale alpha takes the red channel.
    const RecordingGfxDevice::TextureUpload& upload = device.TextureUploads().back();
    EXPECT_EQ(4, upload.width);
    // A byte's place is row * 16 + column * 4 + channel. Byte 4 is red of pixel (1, 0) and 7 its
    // alpha, both 1; byte 16 is red at the start of row 1, so 0, and 17 its green, 1 + 100 = 101.
    EXPECT_EQ(1, upload.bytes[4]);
    EXPECT_EQ(1, upload.bytes[7]);
    EXPECT_EQ(0, upload.bytes[16]);
    EXPECT_EQ(101, upload.bytes[17]);
}

// A device reload and a change of the master texture limit rebuild the
// procedural textures as well: each marks the materials reloaded and the
// system generates and uploads their outputs again.
TEST_F(ProceduralTest, TextureReloadsRegenerateTheProceduralTextures)
{
    System();
    ProceduralMaterial* material = MakeMaterial("Reloaded", Package(OnePackage()));
    // How many Updates lie between a request and its upload is not fixed, so this steps until one
    // more upload than before is recorded. The limit of 20 steps turns a missing upload into a
    // failed check instead of an endless loop.
    auto generateUntilUploaded = [&](size_t before)
    {
        for (int step = 0; step < 20 && device.TextureUploads().size() <= before; ++step)
        {
            m_System->Update(false);
            WaitIdle();
        }
        m_System->WaitForAll();
        return device.TextureUploads().size() > before;
    };
    ASSERT_TRUE(generateUntilUploaded(device.TextureUploads().size()));
    const int savedLimit = Texture::GetMasterTextureLimit();
    const struct
    {
        const char* name;
        std::function<void()> reload;
    } cases[] = {
        {"device reload", [] { Texture::ReloadAll(true, true, false); }},
        {"master texture limit", [&] { Texture::SetMasterTextureLimit(savedLimit + 1, true); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared first, so that finding the flag afterwards proves that this reload set it and
        // not the previous case.
        material->GetData().m_Flags &= ~uint32_t(kSubstanceReloaded);
        const size_t before = device.TextureUploads().size();
        c.reload();
        EXPECT_NE(0u, material->GetData().m_Flags & kSubstanceReloaded);
        EXPECT_TRUE(generateUntilUploaded(before));
    }
    // The limit is shared by all textures in the process, so it is put back for the tests that
    // follow.
    Texture::SetMasterTextureLimit(savedLimit, false);
}

TEST_F(ProceduralTest, KitErrorsAreReportedWithTheMaterialName)
{
    System();
    ProceduralMaterial* material = MakeMaterial("Rock", Package(OnePackage()));
    (void)material;
    // Waking only queued the material; outputs are pushed in the generation that follows linking,
    // which Update or WaitForAll sets going. The failure is therefore in place before the call it
    // is meant for.
    texkit::InjectFailure(texkit::Call::kPushOutputs, 5);
    LogCapture capture;
    capture.Expect("Failed to apply substance texture outputs Material(Rock) Error Code (5)");
    m_System->WaitForAll();
}

TEST_F(ProceduralTest, FailedBudgetIsReported)
{
    System();
    MakeMaterial("M", Package(OnePackage()));
    // Injected after the material is made but before WaitForAll drives the generation, where the
    // budget is set.
    texkit::InjectFailure(texkit::Call::kSetBudget, 9);
    LogCapture capture;
    capture.Expect("Failed to set substance memory budget");
    m_System->WaitForAll();
}

TEST_F(ProceduralTest, ShutdownJoinsTheWorkerAndDropsQueuedWork)
{
    System();
    SubstanceArchive* package = Package(OnePackage());
    for (int i = 0; i < 3; ++i)
        MakeMaterial("M", package);
    // Gives the worker links to do, then deletes the system without waiting. The destructor has to
    // join the thread and drop what is queued while the materials still exist.
    m_System->Update(false);
    delete m_System;
    SetSubstanceSystem(nullptr);
    // Keeps TearDown from waiting on and deleting the system a second time.
    m_System = nullptr;
    EXPECT_EQ(nullptr, GetSubstanceSystem());
}

// ---------------------------------------------------------------------------
// Cache

class ProceduralCacheTest : public ProceduralTest
{
protected:
    std::string Folder()
    {
        std::string folder = GetCachingManager().GetCurrentCache().GetEntryFolder("unit", true);
        EXPECT_FALSE(folder.empty());
        return folder;
    }
    // A missing file reads as an empty vector, which the tests use as the sign that no cache file
    // exists. The character is kept in an int, because in a char the byte 0xFF could not be told
    // from EOF.
    static std::vector<uint8_t> ReadAll(const std::string& path)
    {
        std::vector<uint8_t> bytes;
        FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr)
            return bytes;
        int c;
        while ((c = std::fgetc(file)) != EOF)
            bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(file);
        return bytes;
    }
    // Replaces any previous file, as "wb" truncates it. Returns void because ASSERT_NE leaves the
    // function with a plain return.
    static void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, file);
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
};

TEST_F(ProceduralCacheTest, FolderNamesAreDecimalBytes)
{
    // Each of the 16 bytes is written in decimal without padding: zero bytes give one digit each,
    // 16 in all, and 255 gives three, 48 in all.
    Hash128 zero, full;
    std::memset(full.u64, 0xff, 16);
    EXPECT_EQ(std::string(16, '0'), GetSubstanceCacheFolderName(zero));
    EXPECT_EQ(48u, GetSubstanceCacheFolderName(full).size());
}

TEST_F(ProceduralCacheTest, FileLayoutSizeChecksAndMipChain)
{
    const std::string path = Folder() + "/100.cache";
    ProceduralTextureOutput record;
    record.textureFormat = kTexFormatRGBA32;
    // Four levels of 8 x 8 RGBA: 64 + 16 + 4 + 1 = 85 pixels, 340 bytes.
    std::vector<uint8_t> pixels(CalculateImageMipMapSize(8, 8, kTexFormatRGBA32, 4), 3);
    SubstanceOutputData output{pixels.data(), 8, 8, {0, 0}, 0};
    ASSERT_TRUE(WriteCachedOutput(path, record, output));
    std::vector<uint8_t> bytes = ReadAll(path);
    // The header is 20 bytes long. The cases below patch two of its fields, the compressed size at
    // offset 12 and the pixel size at 16; the compressed data starts at 20.
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ((std::vector<uint8_t>{0x01, 0x0D, 0x00, 0xF0}),
              std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4));
    EXPECT_EQ(0, bytes[10]);

    SubstanceOutputData read;
    ASSERT_TRUE(ReadCachedOutput(path, record, read));
    EXPECT_EQ(0, read.mipCount);
    EXPECT_EQ(0, std::memcmp(read.pixels, pixels.data(), pixels.size()));
    // A successful read hands over a buffer that the caller must release. A miss leaves the
    // pointer null, so there is nothing to free in the cases below.
    SubstanceOnFree(read.pixels);

    // The file must be exactly as long as its header says: one byte missing and one byte too many
    // are both a miss.
    for (int delta : {-1, 1})
    {
        std::vector<uint8_t> changed = bytes;
        if (delta < 0)
            changed.pop_back();
        else
            changed.push_back(0);
        WriteAll(path, changed);
        SubstanceOutputData miss;
        EXPECT_FALSE(ReadCachedOutput(path, record, miss)) << delta;
        EXPECT_EQ(nullptr, miss.pixels);
    }

    // A stated pixel size beyond what 8 x 8 RGBA with its chain holds.
    std::vector<uint8_t> hostile = bytes;
    // Together with the next line this states 0xFFFFFFFF bytes where 340 are the most that can be
    // right. The size must be refused before it is used for an allocation.
    hostile[16] = hostile[17] = hostile[18] = 0xff;
    hostile[19] = 0xff;
    WriteAll(path, hostile);
    SubstanceOutputData refused;
    EXPECT_FALSE(ReadCachedOutput(path, record, refused));

    // More compressed bytes than LZ4 can make of the stated size: refused
    // before they are read.
    std::vector<uint8_t> padded = bytes;
    // The file length agrees with the patched header, so the length check passes and only the LZ4
    // bound can refuse it: 340 bytes compress to at most 340 + 340 / 255 + 16 = 357, far below
    // 4096.
    padded.resize(20 + 4096, 0);
    const uint32_t compressed = 4096;
    std::memcpy(padded.data() + 12, &compressed, 4);
    WriteAll(path, padded);
    SubstanceOutputData oversized;
    EXPECT_FALSE(ReadCachedOutput(path, record, oversized));
    EXPECT_EQ(nullptr, oversized.pixels);
}

// With a job system the previous file is released and the new file's pages
// are made by a worker while the caller compresses: the file that results,
// over a longer or a shorter previous one, is the same.
TEST_F(ProceduralCacheTest, WritesWithJobWorkersGiveTheSameFile)
{
    const std::string path = Folder() + "/101.cache";
    ProceduralTextureOutput record;
    record.textureFormat = kTexFormatRGBA32;
    std::vector<uint8_t> pixels(CalculateImageMipMapSize(256, 256, kTexFormatRGBA32, 9));
    // A fixed seed makes the same pixels in every run. Two noisy bits on top of a slow ramp keep
    // the data compressible but far from trivial, so the resulting file has a fair size.
    uint32_t state = 7;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        state = state * 1103515245u + 12345u;
        pixels[i] = static_cast<uint8_t>(i / 64 + ((state >> 24) & 3));
    }
    SubstanceOutputData output{pixels.data(), 256, 256, {0, 0}, 9};
    // Written before the job queue exists, so this file comes from the path without workers and is
    // the reference for the others.
    ASSERT_TRUE(WriteCachedOutput(path, record, output));
    const std::vector<uint8_t> expected = ReadAll(path);
    ASSERT_GT(expected.size(), 20u);

    CreateJobQueue("Orvex Job System", "Worker Thread", 2);
    // A longer previous file would leave a tail behind if it weren't cut, a 7 byte one has to
    // grow, and 0 stands for no file at all.
    for (size_t previous : {expected.size() * 2, size_t(7), size_t(0)})
    {
        if (previous != 0)
            WriteAll(path, std::vector<uint8_t>(previous, 0xAB));
        else
            DeleteFileOrDirectory(path.c_str());
        EXPECT_TRUE(WriteCachedOutput(path, record, output)) << previous;
        EXPECT_EQ(expected, ReadAll(path)) << previous;
    }
    // The queue is process-wide, so it must not stay behind for other tests.
    DestroyJobQueue();

    SubstanceOutputData read;
    ASSERT_TRUE(ReadCachedOutput(path, record, read));
    EXPECT_EQ(9, read.mipCount);
    EXPECT_EQ(0, std::memcmp(read.pixels, pixels.data(), pixels.size()));
    SubstanceOnFree(read.pixels);
}

TEST_F(ProceduralCacheTest, GenerationReadsWritesOnceAndRegeneratesDamagedFiles)
{
    System();
    // Not woken yet: the hash names the cache folder, so it must be set before AwakeAfterLoad
    // queues the material.
    ProceduralMaterial* material = MakeMaterial("Cached", Package(OnePackage()), 0, 4, false);
    material->GetData().m_Hash.u64[0] = 0x1234;
    material->AwakeAfterLoad(0);
    m_System->WaitForAll();
    ASSERT_TRUE(material->IsLinked());
    // A copy of the linked material's data, on which generation can be repeated from this thread.
    // The two kinds of marks from the first run are cleared, since they would keep it from writing
    // the file or from computing the output.
    ProceduralMaterialData record = material->GetData();
    record.m_Flags &= ~kSubstanceCacheWritten;
    for (ProceduralTextureOutput& output : record.outputs)
        output.hasGeneratedData = false;
    const std::string folder = GetCachingManager().GetCurrentCache().GetEntryFolder(
        GetSubstanceCacheFolderName(record.m_Hash), true);
    const std::string path = folder + "/100.cache";
    // The run above may have written this file already; each case below has to start from a known
    // state.
    DeleteFileOrDirectory(path.c_str());

    std::map<int32_t, SubstanceOutputData>& ready = m_System->GetReadyOutputs();
    // The map holds raw pixel buffers that it doesn't free itself, so earlier results are released
    // before it is cleared. Counts are reset so that each check sees this generation alone.
    const auto generate = [&]
    {
        for (auto& [id, output] : ready)
            SubstanceOnFree(output.pixels);
        ready.clear();
        texkit::ResetCallCounts();
        return RunGeneration(record, ready);
    };

    // Behaviour 4 with an input changed at run time: no read, no write.
    record.m_Flags |= kSubstanceInputChangedSinceCache;
    EXPECT_TRUE(generate());
    EXPECT_TRUE(ReadAll(path).empty());
    record.m_Flags &= ~kSubstanceInputChangedSinceCache;

    EXPECT_TRUE(generate());
    const std::vector<uint8_t> first = ReadAll(path);
    ASSERT_FALSE(first.empty());
    EXPECT_NE(0u, record.m_Flags & kSubstanceCacheWritten);

    // Served from the file: nothing is computed.
    EXPECT_TRUE(generate());
    EXPECT_EQ(0, texkit::CallCount(texkit::Call::kPushOutputs));
    ASSERT_EQ(1u, ready.size());

    // An oversized stated size is refused, deleted and regenerated.
    std::vector<uint8_t> hostile = first;
    // Byte 19 is the highest byte of the stated pixel size, which makes it more than 4 billion.
    hostile[19] = 0xff;
    WriteAll(path, hostile);
    // Lets the file be written once more. In the next case the flag stays set, and so the deleted
    // file is not replaced.
    record.m_Flags &= ~kSubstanceCacheWritten;
    EXPECT_TRUE(generate());
    EXPECT_LT(0, texkit::CallCount(texkit::Call::kPushOutputs));
    EXPECT_EQ(first, ReadAll(path));

    // A file one byte short is a miss: deleted, regenerated, and (written
    // once already) not written again.
    WriteAll(path, std::vector<uint8_t>(first.begin(), first.end() - 1));
    EXPECT_TRUE(generate());
    EXPECT_LT(0, texkit::CallCount(texkit::Call::kPushOutputs));
    EXPECT_TRUE(ReadAll(path).empty());
    for (auto& [id, output] : ready)
        SubstanceOnFree(output.pixels);
    ready.clear();
}

// ---------------------------------------------------------------------------
// Linking and generation

class ProceduralLinkTest : public ProceduralTest
{
protected:
    // The record is a separate copy, so later changes to the material don't reach it. The fixture
    // owns it and deletes it at the end.
    ProceduralMaterialData* Record(ProceduralMaterial* material)
    {
        m_Records.push_back(material->CopyToRecord());
        return m_Records.back();
    }
    void TearDown() override
    {
        // Records go before the base class destroys the system and the packages, because their
        // linked data may still lead back to both.
        for (ProceduralMaterialData* record : m_Records)
            OrvexDelete(record, kMemSubstance);
        ProceduralTest::TearDown();
    }
    std::vector<ProceduralMaterialData*> m_Records;
};

TEST_F(ProceduralLinkTest, PackagePushesFollowPrototypes)
{
    TextureKitPackageWriter writer;
    writer.graphs.push_back({"A", {{12, texkit::kInt1, "$randomseed"}}, {100}});
    writer.graphs.push_back({"B", {{22, texkit::kInt1, "$randomseed"}}, {200}});
    SubstanceArchive* package = Package(writer.Write());
    const struct
    {
        const char* first;
        const char* second;
        // Two materials of the same prototype need the package pushed once for each. Different
        // prototypes can share one push, since each takes its own graph from it.
        int pushes;
    } cases[] = {{"A", "A", 2}, {"A", "B", 1}};
    for (const auto& c : cases)
    {
        std::vector<ProceduralMaterialData*> records;
        for (const char* prototype : {c.first, c.second})
        {
            ProceduralMaterial* material = MakeMaterial("M", package, 0, 1, false);
            material->GetData().m_PrototypeName = EngineString(prototype);
            const uint32_t uid = prototype[0] == 'A' ? 100 : 200;
            // The defaults from MakeMaterial fit graph G, so UID, prototype and inputs are all
            // redirected to graph A (output 100, seed 12) or B (200, 22). SetupTextures runs again
            // to pick up the new UID.
            material->GetTextures()[0]->GetOutput().m_SubstanceTextureUID = uint64_t(uid) << 32;
            material->SetupTextures();
            material->GetData().m_Inputs = {MakeInput("$randomseed", texkit::kInt1, uid == 100 ? 12 : 22, 0)};
            records.push_back(Record(material));
        }
        texkit::ResetCallCounts();
        PackSubstances(records);
        EXPECT_EQ(c.pushes, texkit::CallCount(texkit::Call::kPushAssemblyMemory)) << c.second;
        for (ProceduralMaterialData* record : records)
        {
            EXPECT_FALSE(record->IsBroken());
            EXPECT_NE(nullptr, record->linkedData);
        }
        // The mark must not outlast the link, or the next case would start with a package that
        // counts as already pushed.
        EXPECT_FALSE(package->GetPackageData()->pushed);
    }
}

TEST_F(ProceduralLinkTest, CloneOfAKeptBinaryLinksNothing)
{
    SubstanceArchive* package = Package(OnePackage());
    // The package stays the same across both passes. The first clone links and leaves its binary
    // with the package; the second finds it there, so the linker is not called.
    for (int pass = 0; pass < 2; ++pass)
    {
        ProceduralMaterial* material = MakeMaterial("C", package, kSubstanceClone, 1, false);
        material->SetupTextures();
        std::vector<ProceduralMaterialData*> records{Record(material)};
        texkit::ResetCallCounts();
        PackSubstances(records);
        EXPECT_EQ(pass == 0 ? 1 : 0, texkit::CallCount(texkit::Call::kLink));
        ASSERT_NE(nullptr, records[0]->linkedData);
        EXPECT_TRUE(records[0]->linkedData->bytesKeptByPackage);
    }
}

TEST_F(ProceduralLinkTest, ConstantSizeWithoutKitInputLinksButMissingInputsFail)
{
    // This package has no size input, but both materials list one. With constant size the kit
    // needs no such input and linking works; the plain material can't match its input and becomes
    // broken.
    SubstanceArchive* package = Package(OnePackage("G", false));
    ProceduralMaterial* constant = MakeMaterial("K", package, kSubstanceConstantSizeAndSeed, 1, false);
    constant->SetupTextures();
    ProceduralMaterial* plain = MakeMaterial("P", package, 0, 1, false);
    plain->SetupTextures();
    std::vector<ProceduralMaterialData*> records{Record(constant)};
    PackSubstances(records);
    EXPECT_FALSE(records[0]->IsBroken());

    std::vector<ProceduralMaterialData*> failing{Record(plain)};
    LogCapture capture;
    capture.Expect("Failed to pack substances (SubstanceInputDesc)");
    PackSubstances(failing);
    EXPECT_TRUE(failing[0]->IsBroken());
    EXPECT_EQ(nullptr, failing[0]->linkedData);
}

TEST_F(ProceduralLinkTest, UsageModeFourInvertsGreen)
{
    System();
    ProceduralMaterial* material = MakeMaterial("N", Package(OnePackage()), 0, 1, false);
    material->SetupTextures();
    ProceduralMaterialData* record = Record(material);
    // Set on the record before packing, so linking and generation both see the mode.
    record->outputs[0].usageMode = 4;
    std::vector<ProceduralMaterialData*> records{record};
    PackSubstances(records);
    std::map<int32_t, SubstanceOutputData>& ready = m_System->GetReadyOutputs();
    ASSERT_TRUE(RunGeneration(*record, ready));
    ASSERT_EQ(1u, ready.size());
    const auto* pixels = static_cast<const uint8_t*>(ready.begin()->second.pixels);
    // Row 1 of output 100: green would be (1 + 100); inverted it is 255 - 101.
    EXPECT_EQ(255 - 101, pixels[4 * 4 + 1]);
    EXPECT_EQ(0, pixels[4 * 4]);
    SubstanceOnFree(ready.begin()->second.pixels);
    ready.clear();
}

TEST_F(ProceduralLinkTest, UnsupportedInputTypeIsReportedAndStillMarksItsOutputs)
{
    System();
    ProceduralMaterial* material = MakeMaterial("U", Package(OnePackage()), 0, 1, false);
    material->SetupTextures();
    ProceduralMaterialData* record = Record(material);
    std::vector<ProceduralMaterialData*> records{record};
    PackSubstances(records);
    ASSERT_FALSE(record->IsBroken());
    // Clears what linking left, so the unsupported input is the only one with something to send.
    for (SubstanceInput& input : record->m_Inputs)
        input.flags = 0;
    // Claims that the output exists already, so it is computed again only if the dirty input marks
    // it. The one ready output below shows that it does, even though the input's value could not
    // be sent.
    record->outputs[0].hasGeneratedData = true;
    record->m_Inputs[2].internalType = 6;
    record->m_Inputs[2].flags = kSubstanceInputDirty;
    std::map<int32_t, SubstanceOutputData>& ready = m_System->GetReadyOutputs();
    LogCapture capture;
    capture.Expect("Unsupported substance input type Material(U) Error Code (0)");
    ASSERT_TRUE(RunGeneration(*record, ready));
    EXPECT_EQ(1u, ready.size());
    for (auto& [id, output] : ready)
        SubstanceOnFree(output.pixels);
    ready.clear();
    m_System->WaitForAll();
}

TEST_F(ProceduralLinkTest, KitRefusesPackagesWhoseCountsRunPastTheBytes)
{
    std::vector<uint8_t> bytes = OnePackage();
    // The name "G" is one byte long; a length of 255 points past the end of the package.
    bytes[8] = 0xff; // graph name length
    texkit::LinkerContext* context = nullptr;
    texkit::LinkerHandle* linker = nullptr;
    ASSERT_EQ(0u, texkit::LinkerContextInit(&context, 65537, 27));
    ASSERT_EQ(0u, texkit::LinkerHandleInit(&linker, context));
    EXPECT_EQ(uint32_t(texkit::kErrorBadPackage),
              texkit::LinkerHandlePushAssemblyMemory(linker, bytes.data(), bytes.size()));
    std::vector<uint8_t> counts = OnePackage();
    // The count follows directly after the one-letter name, so this offset holds only for that
    // name. 127 inputs are claimed where 3 exist.
    counts[13] = 0x7f; // input count
    EXPECT_EQ(uint32_t(texkit::kErrorBadPackage),
              texkit::LinkerHandlePushAssemblyMemory(linker, counts.data(), counts.size()));
    // The handle was made from the context, so it is released first.
    texkit::LinkerHandleRelease(linker);
    texkit::LinkerContextRelease(context);

    ProceduralMaterial* material = MakeMaterial("Bad", Package(bytes), 0, 1, false);
    material->SetupTextures();
    std::vector<ProceduralMaterialData*> records{Record(material)};
    LogCapture capture;
    capture.Expect("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)");
    PackSubstances(records);
    EXPECT_TRUE(records[0]->IsBroken());
}

// ---------------------------------------------------------------------------
// Texture reads of image inputs

class ProceduralImageTest : public ProceduralLinkTest
{
protected:
    // A readable 2 x 2 texture: pixel (x, y) is (x, y, 7, 255).
    Texture2D* MakeSource()
    {
        Texture2D* texture = Keep(Texture2D::CreateFromCode(0, kMemBaseObject));
        EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, nullptr));
        std::vector<ColorRGBA32> pixels;
        // Row by row from y = 0, so the second pixel is (1, 0) and the third (0, 1).
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                pixels.emplace_back(uint8_t(x), uint8_t(y), uint8_t(7), uint8_t(255));
        texture->SetPixels32(0, pixels.data(), 4);
        return texture;
    }

    // Asks for a read from a worker thread and serves it through Update.
    bool ReadFromWorker(int32_t materialID, int32_t textureID, PixelImage& image)
    {
        // The worker blocks inside its request until the main thread's Update answers, so this
        // thread can't simply join it and has to keep calling Update. The result is stored before
        // answered is set, and the join comes before it is returned.
        std::atomic<bool> answered{false};
        std::atomic<bool> result{false};
        std::thread worker(
            [&]
            {
                result = m_System->RequestTextureRead(materialID, textureID, image);
                answered = true;
            });
        // The request is served by the first Update after it was made; the
        // worker waits until then.
        for (int i = 0; i < 5000 && !answered.load(); ++i)
        {
            m_System->Update(false);
            Thread::Sleep(0.0005);
        }
        worker.join();
        return result.load();
    }
};

TEST_F(ProceduralImageTest, WorkerReadsAreServedByUpdateFlippedOrRedOnFailure)
{
    System();
    ProceduralMaterial* material = MakeMaterial("Img", Package(OnePackage()), 0, 1, false);
    Texture2D* source = MakeSource();

    PixelImage image;
    ASSERT_TRUE(ReadFromWorker(material->GetInstanceID(), source->GetInstanceID(), image));
    ASSERT_EQ(2, image.GetWidth());
    ASSERT_EQ(2, image.GetHeight());
    ASSERT_EQ(kTexFormatRGBA32, image.GetFormat());
    // Rows come back flipped: row 0 holds the texture's top row (y = 1).
    EXPECT_EQ(1, image.GetRowPtr(0)[1]);
    // Byte 4 is the red of the second pixel, x = 1: rows are flipped, columns are not.
    EXPECT_EQ(1, image.GetRowPtr(0)[4]);
    EXPECT_EQ(0, image.GetRowPtr(1)[1]);
    EXPECT_EQ(7, image.GetRowPtr(1)[2]);

    // A texture that keeps no pixels reports and reads opaque red.
    Texture2D* gone = MakeSource();
    // Drops the pixels kept in memory, so the texture exists but can't be read.
    gone->Apply(false, true);
    PixelImage refused;
    {
        LogCapture capture;
        capture.Expect("Texture is not accessible.");
        capture.Expect(
            "ProceduralMaterial(Img): Unexpected error (Texture input is not in RAM), try a reimport");
        // The read still succeeds: the material gets red pixels to work with, and only the log
        // tells of the failure.
        ASSERT_TRUE(ReadFromWorker(material->GetInstanceID(), gone->GetInstanceID(), refused));
    }
    ASSERT_TRUE(refused.IsValid());
    const uint8_t red[4] = {255, 0, 0, 255};
    EXPECT_EQ(0, std::memcmp(refused.GetRowPtr(0), red, 4));

    // A texture that no longer exists reads as one red pixel, silently.
    PixelImage missing;
    ASSERT_TRUE(ReadFromWorker(material->GetInstanceID(), 0x7ffffff0, missing));
    ASSERT_EQ(1, missing.GetWidth());
    EXPECT_EQ(0, std::memcmp(missing.GetImageData(), red, 4));
}

TEST_F(ProceduralImageTest, ImageInputsSendTheReadPixelsToTheKit)
{
    System();
    TextureKitPackageWriter writer;
    writer.graphs.push_back({"G", {{12, texkit::kInt1, "$randomseed"}, {14, texkit::kImage, "img"}}, {100}});
    ProceduralMaterial* material = MakeMaterial("Img", Package(writer.Write()), 0, 1, false);
    Texture2D* source = MakeSource();
    ProceduralMaterialData& data = material->GetData();
    data.m_Inputs = {MakeInput("$randomseed", texkit::kInt1, 12, 0), MakeInput("img", texkit::kImage, 14, 1)};
    data.m_Inputs[1].alteredTexturesUID.insert(100);
    // One entry for the single image input of this graph; it names the source texture by instance
    // ID.
    data.imageInputs.resize(1);
    data.imageInputs[0].textureInstanceID = source->GetInstanceID();
    ProceduralMaterialData* record = Record(material);
    std::vector<ProceduralMaterialData*> records{record};
    PackSubstances(records);
    ASSERT_FALSE(record->IsBroken());

    std::map<int32_t, SubstanceOutputData>& ready = m_System->GetReadyOutputs();
    texkit::ResetCallCounts();
    // Runs on the main thread. Nothing else calls Update here, so the texture read has to be
    // served in place instead of waiting for an answer.
    ASSERT_TRUE(RunGeneration(*record, ready));
    for (auto& [id, output] : ready)
        SubstanceOnFree(output.pixels);
    ready.clear();
    EXPECT_LE(1, texkit::CallCount(texkit::Call::kPushInput));

    SubstanceImageInput& input = record->imageInputs[0];
    ASSERT_NE(nullptr, input.image);
    // The description is a packed byte array: an 8 byte pixel address, then four 32-bit fields.
    // memcpy reads them without relying on alignment. The address must be that of the image kept
    // in the record, so the image has to live as long as the kit may read it.
    uint64_t address = 0;
    int32_t fields[4] = {};
    std::memcpy(&address, input.description, 8);
    std::memcpy(fields, input.description + 8, sizeof(fields));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(input.image->GetImageData()), address);
    EXPECT_EQ(2, fields[0]);
    EXPECT_EQ(2, fields[1]);
    EXPECT_EQ(8, fields[2]);
    EXPECT_EQ(int32_t(kTexFormatRGBA32), fields[3]);
    EXPECT_EQ(7, input.image->GetRowPtr(0)[2]);

    m_System->WaitForAll();
}

// The last release of linked data can run on the worker while the main thread
// registers materials with kit handles: both change the same map.
TEST_F(ProceduralTest, HandleMapSurvivesWorkerUnregisteringWhileMainRegisters)
{
    System();
    constexpr int kHandles = 64;
    constexpr int kRounds = 200;
    // These addresses serve as map keys and lead to no object. They are 64 apart, so all 64 are
    // distinct.
    auto fakeHandle = [](int i) { return reinterpret_cast<texkit::Handle*>(uintptr_t(0x10000 + 64 * i)); };
    std::atomic<bool> stop{false};
    std::thread worker(
        [&]
        {
            SubstanceLinkedData data;
            while (!stop.load())
                for (int i = 0; i < kHandles; ++i)
                {
                    data.handle = fakeHandle(i);
                    m_System->UnregisterLinkedData(&data);
                }
            // The fake address must be gone before data is destroyed, so that it isn't taken for a
            // real handle.
            data.handle = nullptr;
        });
    for (int round = 0; round < kRounds; ++round)
    {
        for (int i = 0; i < kHandles; ++i)
        {
            SubstanceCommand command;
            command.number = SubstanceSystem::kCommandRegisterMaterial;
            // No material ID repeats: round 199 ends with 199 * 64 + 63 = 12799.
            command.materialID = round * kHandles + i;
            command.pointer = fakeHandle(i);
            m_System->PostToMain(command);
        }
        m_System->Update(false);
        // Takes out handles 0, 7, up to 63 by material as well, so the main thread both adds to
        // and removes from the map while the worker erases whole entries.
        for (int i = 0; i < kHandles; i += 7)
            m_System->UnregisterMaterial(fakeHandle(i), round * kHandles + i);
    }
    stop.store(true);
    worker.join();
    // With the worker gone the map is consistent again: a registration sticks
    // and an unregistration of its linked data removes the whole entry.
    SubstanceLinkedData data;
    data.handle = fakeHandle(3);
    // Clears what the last round may have left under this handle, so the set compared below can
    // hold only material 5.
    m_System->UnregisterLinkedData(&data);
    SubstanceCommand command;
    command.number = SubstanceSystem::kCommandRegisterMaterial;
    command.materialID = 5;
    command.pointer = fakeHandle(3);
    m_System->PostToMain(command);
    m_System->WaitForAll();
    EXPECT_EQ(std::set<int32_t>{5}, m_System->GetMaterialsOfHandle(fakeHandle(3)));
    m_System->UnregisterLinkedData(&data);
    EXPECT_TRUE(m_System->GetMaterialsOfHandle(fakeHandle(3)).empty());
    data.handle = nullptr;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
    // literal. The variable is set before the runtime starts, so that anything reading it at
    // start-up sees the temporary folder.
    char cacheHome[] = "/tmp/orvex-procedural-XXXXXX";
    if (mkdtemp(cacheHome) != nullptr)
        setenv("XDG_DATA_HOME", cacheHome, 1);
    OrvexTestRuntimeInitialize();
    CreateFileSystem();
    SubstanceArchive::RegisterClass();
    ProceduralMaterial::RegisterClass();
    ProceduralTexture::RegisterClass();
    Texture2D::RegisterClass(); // sources of image inputs
    // The derivation table, with the classes above: the reloads find the
    // materials by class.
    InitializeClassRegistry();
    const int result = RUN_ALL_TESTS();
    // The caching manager goes before the file system it works on, and the folder is removed only
    // when both are gone.
    ResetCachingManager();
    DestroyFileSystem();
    OrvexTestRuntimeCleanup();
    std::system((std::string("rm -rf ") + cacheHome).c_str());
    return result;
}
