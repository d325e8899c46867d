/*
 * Records commands through a client, attaches value patches by hand, plays the resulting lists and
 * compares what reached the device. The usual order is BeginRecording, commands, patches,
 * EndRecording, CallOn, Flush; EndRecording already plays the new list once, so the expected
 * values start with that playing. The DisplayListTest cases run in a direct and a threaded mode
 * over a ValueDevice, while the last two tests read the commands back from a client without a
 * worker. Lists are reference counted, and a test gives up its own reference when done.
 */
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/Threaded/ThreadedDisplayList.h"
#include "Runtime/Gfx/tests/ThreadedDeviceTestSupport.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Testing/LogCapture.h"

namespace
{
// Turns a name into the index that serves both as the key in a property sheet and as the nameID of
// a patch, so the two refer to the same property.
int32_t IDOf(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Bit 30 marks the ID as builtin and the low bits select the entry, here vectors[3] of the builtin
// values.
constexpr int32_t kBuiltinVector3 = 0x40000000 | 3;

// Keeps the values the played commands carried.
class ValueDevice : public RecordingGfxDevice
{
public:
    // Like the other overrides, keeps the value and then forwards, so the base class still records
    // the call and Count keeps working.
    void Clear(uint32_t flags, const ColorRGBA& color, float depth, int stencil) override
    {
        lastColor = color;
        RecordingGfxDevice::Clear(flags, color, depth, stencil);
    }
    void SetLODFade(float fade) override
    {
        fades.push_back(fade);
        RecordingGfxDevice::SetLODFade(fade);
    }
    void SetWorldMatrix(const Matrix4x4f& matrix) override
    {
        lastWorld = matrix;
        RecordingGfxDevice::SetWorldMatrix(matrix);
    }
    void SetTextures(int stage, int count, const GfxTextureBinding* bindings) override
    {
        // An empty call leaves the previous binding in place; without the check it would read
        // bindings[-1].
        if (count > 0)
            lastBinding = bindings[count - 1];
        RecordingGfxDevice::SetTextures(stage, count, bindings);
    }

    // The starting values 9 and, below, -7 are expected by no test, so a command that never
    // arrived cannot pass for one that carried zeros.
    ColorRGBA lastColor{9.0f, 9.0f, 9.0f, 9.0f};
    std::vector<float> fades;
    Matrix4x4f lastWorld;
    GfxTextureBinding lastBinding{-7, -7, -7};
};

// A client in the mode of the test parameter over a ValueDevice.
class DisplayListTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The client's worker takes over the device, so the fixture keeps a plain pointer that it
        // never frees and must not use after the client is gone.
        device = ORVEX_NEW(ValueDevice, kMemGfxDevice)();
        client.reset(new GfxDeviceClient(GetParam() ? static_cast<uint32_t>(kGfxCreateThreaded) : 0u));
        ASSERT_TRUE(client->Start(kGfxRendererUnsupported, device));
        ASSERT_EQ(GetParam(), client->IsThreaded());
    }
    void TearDown() override { client.reset(); }

    // Has to come before a test reads the device's fields: in threaded mode the worker writes
    // them, possibly later than the call that queued the command.
    void Flush() { client->FinishRendering(); }
    // Where the last `size` bytes of the recording start.
    int64_t LastBytes(uint32_t size)
    {
        // Counts back from the write position, so it must be called right after the command to
        // patch and before anything else is written. With 8 bytes recorded, LastBytes(4) gives 4.
        return static_cast<int64_t>(client->GetCurrentRing().GetCurrentSize()) - size;
    }
    // Patches belong to the queue that is being recorded, so they are added between BeginRecording
    // and EndRecording.
    GpuProgramParamPatches& Patches() { return client->GetCurrentQueue().patches; }

    // A list that sets the LOD fade, its float patched as given.
    ThreadedDisplayList* RecordFade(int32_t sourceOffset, int32_t nameID,
                                    const ShaderPropertySheet* properties)
    {
        EXPECT_TRUE(client->BeginRecording());
        // The 0.125 is a placeholder that the patch overwrites; no test expects it as a fade, so
        // an unpatched playing would be noticed.
        client->SetLODFade(0.125f);
        Patches().floats.push_back(GpuProgramParamPatch{sourceOffset, nameID, LastBytes(4), 0, 0});
        ThreadedDisplayList* list = nullptr;
        // This resolves the patch against the given properties and plays the list once. The caller
        // receives a reference that it has to release.
        EXPECT_TRUE(client->EndRecording(&list, properties));
        return list;
    }

    // Declared before the client and therefore destroyed after it, so the time limit also covers
    // the client's shutdown.
    Watchdog watchdog;
    ValueDevice* device = nullptr;
    std::unique_ptr<GfxDeviceClient> client;
};

TEST_P(DisplayListTest, ListWithoutPatchesPlaysUnchanged)
{
    ASSERT_TRUE(client->BeginRecording());
    client->SetViewport(RectInt{1, 2, 3, 4});
    client->SetLODFade(0.5f);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, nullptr));
    ASSERT_NE(nullptr, list);
    // Copied before CallOn, to show afterwards that playing leaves the recorded bytes as they
    // were.
    const std::vector<uint8_t> bytes(list->GetData(), list->GetData() + list->GetSize());
    list->CallOn(*client, nullptr);
    Flush();
    // One playing comes from EndRecording and one from CallOn.
    EXPECT_EQ(2, device->Count("SetViewport"));
    EXPECT_EQ((std::vector<float>{0.5f, 0.5f}), device->fades);
    EXPECT_EQ(bytes, std::vector<uint8_t>(list->GetData(), list->GetData() + list->GetSize()));
    ThreadSharedObject::ReleaseWithoutLabel(list);
}

TEST_P(DisplayListTest, FloatPatchOfBuiltinTakesXOfTheBuiltinVector)
{
    // The four components differ, so the result also shows that a float patch takes x and not
    // another component.
    client->GetBuiltinParamValues().vectors[3] = Vector4f(0.75f, 2.0f, 3.0f, 4.0f);
    ThreadedDisplayList* list = RecordFade(-1, kBuiltinVector3, nullptr);
    ASSERT_NE(nullptr, list);
    client->GetBuiltinParamValues().vectors[3] = Vector4f(0.25f, 2.0f, 3.0f, 4.0f);
    list->CallOn(*client, nullptr);
    Flush();
    // The builtin vector is read again for each playing: 0.75 while recording, 0.25 at the call.
    EXPECT_EQ((std::vector<float>{0.75f, 0.25f}), device->fades);
    ThreadSharedObject::ReleaseWithoutLabel(list);
}

TEST_P(DisplayListTest, RecordedOffsetReadsTheSheetOfEachCall)
{
    const int32_t name = IDOf("_DLFade");
    ShaderPropertySheet sheet;
    sheet.SetFloat(name, false, 0.5f);
    // The offset is looked up once, while recording. It stays usable at the call because the sheet
    // keeps the same property and just its value changes from 0.5 to 0.625.
    ThreadedDisplayList* list = RecordFade(sheet.FindOffset(kShaderPropFloat, name), name, &sheet);
    sheet.SetFloat(name, false, 0.625f);
    list->CallOn(*client, &sheet);
    Flush();
    EXPECT_EQ((std::vector<float>{0.5f, 0.625f}), device->fades);
    ThreadSharedObject::ReleaseWithoutLabel(list);
}

TEST_P(DisplayListTest, MissingVectorTakesTheSheetsValueWhenItHasOneElseZero)
{
    const int32_t name = IDOf("_DLMissingColor");
    ShaderPropertySheet empty;
    ASSERT_TRUE(client->BeginRecording());
    client->Clear(kGfxClearAll, ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    // The colour starts 24 bytes before the end: 16 bytes of colour, 4 of depth and 4 of stencil.
    // With source offset -1 the value is looked up by name in the sheet of the call.
    Patches().vectors.push_back(GpuProgramParamPatch{-1, name, LastBytes(24), 0, 0});
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, &empty));
    Flush();
    EXPECT_EQ(ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f), device->lastColor);

    ShaderPropertySheet later;
    later.SetVector(name, 0.5f, 0.25f, 0.125f, 1.0f);
    // The same list now finds the name in another sheet, so a value missing at recording is not
    // fixed at zero.
    list->CallOn(*client, &later);
    Flush();
    EXPECT_EQ(ColorRGBA(0.5f, 0.25f, 0.125f, 1.0f), device->lastColor);
    ThreadSharedObject::ReleaseWithoutLabel(list);
}

TEST_P(DisplayListTest, MissingMatrixYieldsIdentity)
{
    ShaderPropertySheet empty;
    Matrix4x4f moved;
    // A matrix other than the identity is recorded, so an identity on the device can only come
    // from the patch.
    moved.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    ASSERT_TRUE(client->BeginRecording());
    client->SetWorldMatrix(moved);
    // The 64 bytes are the 16 floats of the matrix, the last thing written.
    Patches().matrices.push_back(GpuProgramParamPatch{-1, IDOf("_DLMissingMatrix"), LastBytes(64), 0, 0});
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, &empty));
    Flush();
    EXPECT_EQ(0, std::memcmp(&device->lastWorld, &Matrix4x4f::identity, sizeof(Matrix4x4f)));
    ThreadSharedObject::ReleaseWithoutLabel(list);
}

TEST_P(DisplayListTest, TexturePatches)
{
    const int32_t name = IDOf("_DLTex");
    // The default texture is shared by the whole process, so the old value is kept here and put
    // back at the end of the test.
    const int32_t previousDefault = GetDefaultTextureIDForDimension(2);
    SetDefaultTextureIDForDimension(2, 4242);
    ShaderPropertySheet sheet;
    sheet.SetTextureInfo(name, 0, 2);
    // None of these three numbers is expected below, so each field has to be overwritten by the
    // patch.
    const GfxTextureBinding recorded{5, 6, 99};

    struct Case
    {
        int32_t sourceOffset;
        GfxTextureBinding expected;
    };
    const Case cases[] = {
        {-1, {0, 0, 0}},                               // missing, not builtin: 12 zero bytes
        {sheet.FindTextureOffset(name), {3, 4, 4242}}, // texture ID 0: the default of its kind
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(client->BeginRecording());
        client->SetTextures(0, 1, &recorded);
        // The last two patch fields, 3 and 4, become the texture unit and the second value when
        // the texture is found. In the missing case all 12 bytes are zero and they do not appear.
        Patches().textures.push_back(GpuProgramParamPatch{c.sourceOffset, name, LastBytes(12), 3, 4});
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(client->EndRecording(&list, &sheet));
        Flush();
        EXPECT_EQ(c.expected.textureUnit, device->lastBinding.textureUnit);
        EXPECT_EQ(c.expected.secondValue, device->lastBinding.secondValue);
        EXPECT_EQ(c.expected.textureID, device->lastBinding.textureID);
        ThreadSharedObject::ReleaseWithoutLabel(list);
    }
    SetDefaultTextureIDForDimension(2, previousDefault);
}

// The outer list holds the inner one: further playings of the outer list
// after the caller dropped the inner list use a live list (checked by the
// address sanitizer) with the values resolved at the recorded call.
TEST_P(DisplayListTest, ListCalledWhileRecordingPlaysInsideWithItsRecordedValues)
{
    const int32_t name = IDOf("_DLNestedFade");
    ShaderPropertySheet sheet;
    sheet.SetFloat(name, false, 0.5f);
    ThreadedDisplayList* inner = RecordFade(sheet.FindOffset(kShaderPropFloat, name), name, &sheet);
    ASSERT_NE(nullptr, inner);

    sheet.SetFloat(name, false, 0.25f);
    ASSERT_TRUE(client->BeginRecording());
    // While recording, this adds the inner list to the outer one instead of playing it at once,
    // and resolves its fade to 0.25.
    inner->CallOn(*client, &sheet);
    ThreadedDisplayList* outer = nullptr;
    ASSERT_TRUE(client->EndRecording(&outer, &sheet));
    ThreadSharedObject::ReleaseWithoutLabel(inner);

    sheet.SetFloat(name, false, 0.875f);
    outer->CallOn(*client, &sheet);
    outer->CallOn(*client, &sheet);
    Flush();
    // The first 0.5 is from recording the inner list, the first 0.25 from recording the outer one
    // and the last two from its calls. The 0.875 never shows because the inner values are already
    // fixed.
    EXPECT_EQ((std::vector<float>{0.5f, 0.25f, 0.25f, 0.25f}), device->fades);
    ThreadSharedObject::ReleaseWithoutLabel(outer);
}

TEST_P(DisplayListTest, StencilRefBitsComeFromTheList)
{
    // A value from before the recording, to show that it does not leak into a list that sets none:
    // the result below is 0, not 5.
    client->SetStencilRefBits(5);
    ASSERT_TRUE(client->BeginRecording());
    client->SetLODFade(0.5f);
    ThreadedDisplayList* without = nullptr;
    ASSERT_TRUE(client->EndRecording(&without, nullptr));
    EXPECT_EQ(0, client->GetStencilRefBits());

    ASSERT_TRUE(client->BeginRecording());
    client->SetStencilRefBits(3);
    ThreadedDisplayList* with = nullptr;
    ASSERT_TRUE(client->EndRecording(&with, nullptr));
    EXPECT_EQ(3, client->GetStencilRefBits());
    without->CallOn(*client, nullptr);
    // Read before Flush: the client takes over the list's value during CallOn, without waiting for
    // the worker.
    EXPECT_EQ(0, client->GetStencilRefBits());
    Flush();
    ThreadSharedObject::ReleaseWithoutLabel(without);
    ThreadSharedObject::ReleaseWithoutLabel(with);
}

TEST_P(DisplayListTest, NullSheetIsRefusedForNamedPatches)
{
    const int32_t name = IDOf("_DLNeedsSheet");
    ShaderPropertySheet sheet;
    sheet.SetFloat(name, false, 0.5f);
    ThreadedDisplayList* list = RecordFade(sheet.FindOffset(kShaderPropFloat, name), name, &sheet);
    {
        LogCapture log;
        // The refusal happens inside CallOn on the calling thread, so the message can be checked
        // before the flush. Nothing is played, which leaves the single fade from the recording.
        list->CallOn(*client, nullptr);
        log.Expect("without a property sheet");
    }
    Flush();
    EXPECT_EQ((std::vector<float>{0.5f}), device->fades);
    ThreadSharedObject::ReleaseWithoutLabel(list);
}

TEST_P(DisplayListTest, CallGoesThroughTheCurrentDevice)
{
    // A builtin patch needs no property sheet, so the null passed to Call below is accepted.
    ThreadedDisplayList* list = RecordFade(-1, kBuiltinVector3, nullptr);
    GfxDevice* previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(client.get());
    static_cast<GfxDisplayList*>(list)->Call(nullptr);
    // Restored before the fixture destroys the client, so the global device never points to a
    // deleted one.
    SetGfxDevice(previous);
    Flush();
    EXPECT_EQ(2u, device->fades.size());
    ThreadSharedObject::ReleaseWithoutLabel(list);
}

INSTANTIATE_TEST_SUITE_P(Modes, DisplayListTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "Threaded" : "Direct"; });

// The stream side of a threaded call, read back without a worker.
TEST(ThreadedDisplayList, CallWithoutPatchesWritesOnlyTheIdentifierAndAddress)
{
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096));
    ASSERT_TRUE(client->BeginRecording());
    client->SetLODFade(0.5f);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, nullptr));
    // Drain also drops the reference held by the queued call, which leaves the test's own as the
    // last one.
    std::vector<DecodedGfxCommand> first = Drain(*client);
    ASSERT_EQ(1u, first.size());
    EXPECT_EQ(uint32_t{kGfxCmdCallDisplayList}, first[0].id);
    EXPECT_EQ(16u, first[0].end - first[0].offset); // identifier, padding, address
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list), first[0].values[0].bits);

    // The caller's reference may go while the call is queued: the call's own
    // keeps the list until the worker reaches its end.
    list->CallOn(*client, nullptr);
    // One reference is the test's and one belongs to the queued call.
    EXPECT_EQ(2, list->GetRefCount());
    ThreadSharedObject::ReleaseWithoutLabel(list);
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDelete): the queued call's reference keeps it
    EXPECT_EQ(1, list->GetRefCount());
    // Views the list's own bytes as a ring, to check that the recording is closed by an end
    // command.
    BlockingRingBuffer view(list->GetData(), list->GetSize());
    EXPECT_EQ(uint32_t{kGfxCmdEndOfDisplayList}, DecodeGfxCommandIds(view, true).back());
    // Decoding the call releases the last reference and frees the list, so it must not be touched
    // after this.
    EXPECT_EQ((std::vector<uint32_t>{kGfxCmdCallDisplayList}), DrainIds(*client));
}

TEST(ThreadedDisplayList, PatchValuesFollowTheAddressOneBlockPerKind)
{
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096));
    client->GetBuiltinParamValues().vectors[3] = Vector4f(0.75f, 2.0f, 3.0f, 4.0f);
    ASSERT_TRUE(client->BeginRecording());
    client->SetLODFade(0.5f);
    GpuProgramParamPatches& patches = client->GetCurrentQueue().patches;
    const int64_t at = client->GetCurrentRing().GetCurrentSize() - 4;
    patches.floats.push_back(GpuProgramParamPatch{-1, kBuiltinVector3, at, 0, 0});
    // Only the size of the values is checked and no worker plays the list, so offset 0 needs no
    // vector behind it.
    patches.vectors.push_back(GpuProgramParamPatch{-1, kBuiltinVector3, 0, 0, 0});
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, nullptr));
    std::vector<DecodedGfxCommand> commands = Drain(*client);
    ASSERT_EQ(1u, commands.size());
    // 4 bytes for the float and 16 for the vector, although both come from the same builtin entry.
    EXPECT_EQ(20u, commands[0].blockSize);
    ThreadSharedObject::ReleaseWithoutLabel(list);
}
} // namespace
