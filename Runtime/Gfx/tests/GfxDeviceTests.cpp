/*
 * Tests the behaviour that graphics devices share through their base class, using a recording
 * device that logs calls and keeps the last upload. Most tests create a fresh device, drive it
 * through public calls, and compare the built-in shader values, stored state, buffers or
 * statistics with worked numbers. Others look at the call log to show that an operation did or did
 * not reach the platform layer. ID counters, the native texture map and the stereo interface are
 * shared beyond one device, so tests that register something there take it out again.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
TEST(GfxDeviceTests, ComputeBufferIDsAreDistinctAndNeverZero)
{
    RecordingGfxDevice first;
    RecordingGfxDevice second;
    // The qualified calls run the base implementation. Two devices take turns to show that they
    // draw from one common counter and not from one each.
    int a = first.GfxDevice::CreateComputeBufferID();
    int b = second.GfxDevice::CreateComputeBufferID();
    int c = first.GfxDevice::CreateComputeBufferID();
    EXPECT_GT(a, 0);
    EXPECT_EQ(a + 1, b);
    EXPECT_EQ(b + 1, c);
}

TEST(GfxDeviceTests, LODFadeStoresTheFadeAndItsSixteenthStep)
{
    // The second value is the fade cut down to sixteenths and capped at 15/16: 0.13 * 16 = 2.08
    // gives 2/16 = 0.125, while 1.0 would give 16 and is held at 15, hence 0.9375.
    const struct
    {
        float fade;
        float quantized;
    } cases[] = {{0.5f, 0.5f}, {1.0f, 0.9375f}, {0.99f, 0.9375f}, {0.0f, 0.0f}, {0.13f, 0.125f}};
    RecordingGfxDevice device;
    for (const auto& c : cases)
    {
        device.SetLODFade(c.fade);
        const Vector4f& stored = device.GetBuiltinParamValues().GetVector(kShaderVecLODFade);
        EXPECT_FLOAT_EQ(c.fade, stored.x) << c.fade;
        EXPECT_FLOAT_EQ(c.quantized, stored.y) << c.fade;
        EXPECT_EQ(0.0f, stored.z);
        EXPECT_EQ(0.0f, stored.w);
    }
}

TEST(GfxDeviceTests, BuiltinBlockStartsZeroWithLightPositionsAndDefaultTextures)
{
    RecordingGfxDevice device;
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // Checks both ends of a run of eight light position vectors that start with x = 1, and then
    // the vector just after it, which must still be zero.
    EXPECT_EQ(1.0f, values.vectors[kShaderVecLightPosition0].x);
    EXPECT_EQ(1.0f, values.vectors[kShaderVecLightPosition0 + 7].x);
    EXPECT_EQ(0.0f, values.vectors[kShaderVecLightPosition0 + 8].x);
    EXPECT_EQ(0.0f, values.matrices[kShaderMatProj][0]);
    EXPECT_EQ(5, values.textures[23].dimension);
    EXPECT_EQ(-1, values.textures[0].fourthWord);
}

TEST(GfxDeviceTests, InvertProjectionFlipsTheProjectionOnceAndRestores)
{
    RecordingGfxDevice device;
    Matrix4x4f& projection = device.GetBuiltinParamValues().GetMatrix(kShaderMatProj);
    // Every element gets a different value, index plus one, so a changed or misplaced element can
    // be recognised.
    for (int i = 0; i < 16; ++i)
        projection[i] = static_cast<float>(i + 1);

    device.SetInvertProjectionMatrix(true);
    // Repeating the same state must do nothing; a second flip would turn element 5 from -6 back to
    // 6.
    device.SetInvertProjectionMatrix(true);
    EXPECT_EQ(-6.0f, projection[5]);
    EXPECT_EQ(-14.0f, projection[13]);
    // Only part of the matrix is negated: elements 5 and 13 change sign, while element 1 keeps its
    // 2.
    EXPECT_EQ(2.0f, projection[1]);
    EXPECT_EQ(-1.0f, device.GetBuiltinParamValues().GetVector(kShaderVecProjectionParams).x);
    EXPECT_TRUE(device.GetInvertProjectionMatrix());

    device.SetInvertProjectionMatrix(false);
    EXPECT_EQ(6.0f, projection[5]);
    EXPECT_EQ(14.0f, projection[13]);
    EXPECT_EQ(1.0f, device.GetBuiltinParamValues().GetVector(kShaderVecProjectionParams).x);
}

// A standard OpenGL perspective projection (near n, far f) maps view depth -n
// to clip depth 0 and -f to 1 once converted.
TEST(GfxDeviceTests, DeviceProjectionMapsNearToZeroAndFarToOne)
{
    const float n = 0.5f, f = 100.0f;
    Matrix4x4f gl;
    for (int i = 0; i < 16; ++i)
        gl[i] = 0.0f;
    gl.Get(0, 0) = 1.0f;
    gl.Get(1, 1) = 1.0f;
    // With n = 0.5 and f = 100 this entry is about -1.01005 and the next about -1.00503. Depth 0.5
    // then gives z = -0.5 and w = 0.5, which is -1 in OpenGL's range; the conversion has to map
    // that to (-1 + 1) / 2 = 0.
    gl.Get(2, 2) = -(f + n) / (f - n);
    gl.Get(2, 3) = -2.0f * f * n / (f - n);
    gl.Get(3, 2) = -1.0f;

    RecordingGfxDevice device;
    for (bool invertY : {false, true})
    {
        Matrix4x4f unchanged = gl;
        // With true as the second argument the matrix must come back bit for bit the same, even
        // when a Y inversion is requested.
        device.CalculateDeviceProjectionMatrix(unchanged, true, invertY);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(gl[i], unchanged[i]);

        Matrix4x4f m = gl;
        device.CalculateDeviceProjectionMatrix(m, false, invertY);
        for (float depth : {n, f})
        {
            // The view looks along negative z, so a point at distance depth has z = -depth. With x
            // and y zero, only the third and fourth columns contribute.
            const float z = m.Get(2, 2) * -depth + m.Get(2, 3);
            const float w = m.Get(3, 2) * -depth + m.Get(3, 3);
            EXPECT_NEAR(depth == n ? 0.0f : 1.0f, z / w, 1e-5f);
        }
        // The source entry is 1, so the requested inversion shows up directly as its sign.
        EXPECT_EQ(invertY ? -1.0f : 1.0f, m.Get(1, 1));
    }
}

TEST(GfxDeviceTests, DefaultVertexStreamGrowsByPowersOfTwo)
{
    RecordingGfxDevice device;
    // A request for zero vertices still yields a buffer with one element. The second member of the
    // pair is the stride of 8 bytes.
    std::pair<VertexBuffer*, int> stream = device.GetDefaultVertexStream(0, 0);
    ASSERT_NE(nullptr, stream.first);
    EXPECT_EQ(8, stream.second);
    EXPECT_EQ(8u, stream.first->size);
    ASSERT_EQ(8u, device.LastUpload().size());
    EXPECT_EQ(0xFF, device.LastUpload()[0]);
    EXPECT_EQ(0, device.LastUpload()[4]);

    // Five vertices are rounded up to eight, so the same buffer grows to 8 * 8 = 64 bytes and is
    // uploaded a second time. The later request for three fits and must not cause another upload.
    EXPECT_EQ(stream.first, device.GetDefaultVertexStream(0, 5).first);
    EXPECT_EQ(64u, stream.first->size);
    EXPECT_EQ(2, device.Count("UpdateBuffer"));
    device.GetDefaultVertexStream(0, 3);
    EXPECT_EQ(2, device.Count("UpdateBuffer"));

    // Normals and tangents get their own stream.
    std::pair<VertexBuffer*, int> normals = device.GetDefaultVertexStream(1, 1);
    EXPECT_NE(stream.first, normals.first);
    // The last upload now belongs to the second stream; it is read here as 32-bit words in the
    // byte order of the host.
    const uint32_t* words = reinterpret_cast<const uint32_t*>(device.LastUpload().data());
    EXPECT_EQ(0x00FF0000u, words[0]);
    EXPECT_EQ(0x000000FFu, words[1]);
    // Two vertex buffers in total, one for each kind of stream: growing the first one did not
    // create another.
    EXPECT_EQ(1, device.Count("CreateVertexBuffer") - 1);
}

TEST(GfxDeviceTests, RenderSurfacesAreCreatedFailedOrNotAndBackBuffersSurviveDestroy)
{
    RecordingGfxDevice device;
    RenderSurfaceBase* color = device.CreateRenderColorSurface(12, 64, 32, 1, 1, 2, 0, 0x3);
    ASSERT_NE(nullptr, color);
    EXPECT_EQ(64, color->width);
    EXPECT_EQ(1, color->colorSurface);
    EXPECT_EQ(0x3u, color->flags);
    // The handle is passed by reference and set to null once the surface is gone.
    device.DestroyRenderSurface(color);
    EXPECT_EQ(nullptr, color);
    EXPECT_EQ(1, device.Count("DestroyRenderSurfacePlatform"));

    // A failed creation still returns a record, marked by a flag and with its kind filled in, so
    // the caller has to destroy it like a working one.
    device.SetSurfaceCreationSucceeds(false);
    RenderSurfaceBase* depth = device.CreateRenderDepthSurface(13, 16, 16, 1, 2, 0, 0);
    EXPECT_EQ(kSurfaceCreateFailed, depth->flags & kSurfaceCreateFailed);
    EXPECT_EQ(1, depth->depth);
    EXPECT_EQ(0, depth->colorSurface);
    device.DestroyRenderSurface(depth);

    RenderSurfaceBase source{};
    source.width = 320;
    source.colorSurface = 1;
    // The surface read back has the width from source and is marked as a back buffer, although
    // source leaves that mark zero.
    device.SetBackBufferColorDepthSurface(&source, nullptr);
    RenderSurfaceBase* backBuffer = device.GetBackBufferColorSurface();
    // A separate variable is passed to the destroy call, because that call can set its argument to
    // null and backBuffer is needed afterwards for comparison.
    RenderSurfaceBase* handle = backBuffer;
    EXPECT_EQ(320, backBuffer->width);
    EXPECT_EQ(1, backBuffer->backBuffer);
    // The log still holds the destroy calls made for the colour and depth surfaces, which would
    // spoil the zero count below.
    device.ClearCalls();
    device.DestroyRenderSurface(handle);
    EXPECT_EQ(backBuffer, handle);
    EXPECT_EQ(320, handle->width);
    EXPECT_EQ(0, device.Count("DestroyRenderSurfacePlatform"));
    // The parameter is a reference to a pointer, so a null handle needs a variable of its own;
    // destroying it must have no effect.
    RenderSurfaceBase* null = nullptr;
    device.DestroyRenderSurface(null);
    // Destroying leaves a back buffer in place, so its record is released explicitly.
    device.DeallocRenderSurface(backBuffer);
}

TEST(GfxDeviceTests, RenderTargetSizeIsSupportedUpToTheCapabilityLimit)
{
    RecordingGfxDevice device;
    // The limit is read from the capabilities rather than written as a number, and then width and
    // height are exceeded one at a time, so a check that covers only one of them fails.
    const int limit = GetGraphicsCaps().maxRenderTextureSize;
    EXPECT_TRUE(device.IsRenderTargetSizeSupported(limit, limit));
    EXPECT_FALSE(device.IsRenderTargetSizeSupported(limit + 1, limit));
    EXPECT_FALSE(device.IsRenderTargetSizeSupported(limit, limit + 1));
}

TEST(GfxDeviceTests, ThreadableDeviceRefusesMainThreadShaders)
{
    RecordingGfxDevice device;
    LogCapture log;
    log.Expect("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
    // All entries are null, so the call must be refused before any program or parameter table is
    // used.
    const GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParamTable* params[kShaderStageCount] = {};
    const uint8_t* values[kShaderStageCount] = {};
    device.SetShadersMainThread(programs, params, values);
    EXPECT_TRUE(device.IsThreadable());
}

TEST(GfxDeviceTests, ReloadingShadersIsRefusedWithAnError)
{
    LogCapture log;
    log.Expect("Cannot reload shaders on this platform");
    ReloadDeviceResources(2);
}

TEST(GfxDeviceTests, FlipRectYMeasuresFromTheTop)
{
    // The new y is height - y - rectangle height, as in 200 - 0 - 50 = 150. A rectangle from 180
    // to 220 in a height of 200 is cut to 20 rows and lands at 0, and one that starts at 250 ends
    // up with height 0. A negative height is turned round first: 0 with -20 means -20 to 0, which
    // becomes y = 100 with height 20.
    const struct
    {
        RectInt in;
        int height;
        RectInt out;
    } cases[] = {
        {{0, 0, 100, 50}, 200, {0, 150, 100, 50}}, {{10, 20, 30, 40}, 100, {10, 40, 30, 40}},
        {{0, 180, 10, 40}, 200, {0, 0, 10, 20}},   {{0, 250, 10, 10}, 200, {0, 0, 10, 0}},
        {{0, 0, 10, -20}, 100, {0, 100, 10, 20}},
    };
    for (const auto& c : cases)
    {
        RectInt rect = c.in;
        GfxDevice::FlipRectY(rect, c.height);
        EXPECT_EQ(c.out, rect) << c.in.y << " " << c.in.height;
    }
}

TEST(GfxDeviceTests, StateDefaultsAndBaseStores)
{
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    EXPECT_EQ(kGfxRendererOpenGLES3x, device.GetRenderer());
    EXPECT_EQ(-1, device.GetActiveCubeFace());
    EXPECT_EQ(-1, device.GetForceCullMode());
    EXPECT_EQ(0, device.GfxDevice::GetGfxLevel());
    EXPECT_EQ(0, device.GetDefaultRTFormat());
    EXPECT_EQ(2, device.GetDefaultHDRRTFormat());
    EXPECT_EQ(std::make_pair(1, 1), device.AllocateTexture2DStorage(11, 4, 4, 4, 1, 0));
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        EXPECT_EQ(-1, device.GetBuiltinMatrixSlots(stage)[5].index);

    device.SetGlobalDepthBias(1.5f, 2.0f);
    device.SetStencilRefBits(0x20);
    device.SetDeviceSetting(7);
    EXPECT_EQ(1.5f, device.GetGlobalDepthBias());
    EXPECT_EQ(2.0f, device.GetGlobalSlopeDepthBias());
    EXPECT_EQ(0x20, device.GetStencilRefBits());
    EXPECT_EQ(7, device.GetDeviceSetting());

    // Both settings are moved away from their defaults first, so that the reset done by
    // BeginPluginEvent can be seen.
    device.SetUserBackfaceMode(true);
    device.SetForceCullMode(1);
    device.BeginPluginEvent();
    EXPECT_FALSE(device.GetUserBackfaceMode());
    EXPECT_EQ(-1, device.GetForceCullMode());

    Matrix4x4f world;
    // The same matrix is passed both times; the transform type alone turns the flag on and off
    // again.
    device.SetWorldMatrixAndType(world, kOddNegativeScaleTransform);
    EXPECT_TRUE(device.GetOddNegativeScale());
    device.SetWorldMatrixAndType(world, 1);
    EXPECT_FALSE(device.GetOddNegativeScale());
}

TEST(GfxDeviceTests, StatisticsOperationsCountIntoTheCurrentRecord)
{
    RecordingGfxDevice device;
    device.AddDrawCallStats(10, 30, 2);
    // The 4 and 12 given here do not enter the draw totals, which stay at 10 primitives and 30
    // vertices; only the batch and its 3 objects are counted.
    device.AddBatchingStats(4, 12, 3);
    device.AddSetPassCallStat();
    // A reference to the live record, so the checks after RestoreStats and ResetFrameStats see
    // their effect without fetching it again.
    const GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(1, stats.m_DrawCounters[GfxDeviceStats::kDrawCalls]);
    EXPECT_EQ(2, stats.m_DrawCounters[GfxDeviceStats::kDrawObjects]);
    EXPECT_EQ(10, stats.m_DrawCounters[GfxDeviceStats::kDrawPrimitives]);
    EXPECT_EQ(30, stats.m_DrawCounters[GfxDeviceStats::kDrawVertices]);
    EXPECT_EQ(1, stats.m_DrawCounters[GfxDeviceStats::kBatches]);
    EXPECT_EQ(3, stats.m_DrawCounters[GfxDeviceStats::kBatchedObjects]);
    EXPECT_EQ(1, stats.m_DrawCounters[GfxDeviceStats::kSetPassCalls]);

    device.SaveStats();
    // Raises the count to 2, which RestoreStats must undo by going back to the saved 1.
    device.AddSetPassCallStat();
    device.RestoreStats();
    EXPECT_EQ(1, stats.m_DrawCounters[GfxDeviceStats::kSetPassCalls]);
    device.ResetFrameStats();
    EXPECT_EQ(0, stats.m_DrawCounters[GfxDeviceStats::kDrawCalls]);
}

TEST(GfxDeviceTests, NativeTexturesRegisterThroughTheTextureMap)
{
    RecordingGfxDevice device;
    int record = 0;
    const TextureID texture = device.GfxDevice::CreateTextureID();
    device.RegisterNativeTexture(texture, &record, 2);
    EXPECT_EQ(&record, TextureIdMap::QueryNativeTexture(texture));
    // The map keeps the address of a local variable and is shared by the whole process, so the
    // entry has to go before the test returns.
    device.UnregisterNativeTexture(texture);
    EXPECT_EQ(nullptr, TextureIdMap::QueryNativeTexture(texture));
}

TEST(GfxDeviceTests, BufferListsLinkAtTheFrontAndUnlinkOnDelete)
{
    RecordingGfxDevice device;
    VertexBuffer* first = device.CreateVertexBuffer();
    VertexBuffer* second = device.CreateVertexBuffer();
    IndexBuffer* index = device.CreateIndexBuffer();
    // The list is a ring around a head node. After two creations it runs head, second, first,
    // head, and an empty list is a head that points to itself. Index buffers hang on a ring of
    // their own.
    GfxBuffer* head = device.GetBufferList(kGfxBufferTargetVertex);
    EXPECT_EQ(second, head->listNext);
    EXPECT_EQ(first, head->listNext->listNext);
    EXPECT_EQ(head, first->listNext);
    EXPECT_EQ(index, device.GetBufferList(kGfxBufferTargetIndex)->listNext);
    device.DeleteBuffer(second);
    EXPECT_EQ(first, head->listNext);
    device.DeleteBuffer(first);
    device.DeleteBuffer(index);
    EXPECT_EQ(head, head->listNext);
}

TEST(GfxDeviceTests, RandomWriteTargetIndexAboveSevenIsRefused)
{
    RecordingGfxDevice device;
    LogCapture log;
    // Two messages are expected, for indices 8 and 9; index 7 is the last one allowed and must
    // stay silent.
    log.Expect("Random write target index out of bounds", 2);
    device.GfxDevice::SetRandomWriteTargetTexture(8, 11);
    device.GfxDevice::SetRandomWriteTargetBuffer(9, 1);
    device.GfxDevice::SetRandomWriteTargetBuffer(7, 1);
}
} // namespace

TEST(GfxDeviceTests, StereoNotificationsReachTheRegisteredStereoDevice)
{
    struct Device : IVRDevice
    {
        std::vector<std::pair<int, void*>> received;
        bool SkipsPresentWait() override { return false; }
        bool CreateSurfaceTexture(uint32_t, RenderSurfaceBase&) override { return false; }
        void NotifyStereoDevice(int notification, void* arg) override
        {
            received.emplace_back(notification, arg);
        }
    };
    RecordingGfxDevice device;
    int a = 0, b = 0, c = 0;
    device.NotifyStereoDevice1(&a); // none registered: nothing happens
    Device stereo;
    SetVRDeviceInterface(&stereo);
    device.NotifyStereoDevice1(&a);
    device.NotifyStereoDevice2(&b);
    device.NotifyStereoDevice3(&c);
    // The registered object lives on this stack, so it is taken out before the test ends.
    SetVRDeviceInterface(nullptr);
    // Each of the three calls passes its own number, 1 to 3, and hands the pointer on unchanged.
    const std::vector<std::pair<int, void*>> expected = {{1, &a}, {2, &b}, {3, &c}};
    EXPECT_EQ(expected, stereo.received);
}
