/*
 * Checks that GfxDeviceClient behaves the same whether it calls the real device directly or
 * through a worker thread. Some tests drain a client's stream and look at the command ids and
 * values; others put a recording device behind the client and look at the calls that reach it. A
 * third group reads the state the client answers from its own copy. In threaded mode the worker
 * makes the device calls, so a test has to finish or flush the rendering before it reads what the
 * device recorded.
 */
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/Threaded/ThreadedDisplayList.h"
#include "Runtime/Gfx/tests/ThreadedDeviceTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Calls made on the calling thread whatever the mode (queries, the
// projection conversion), ownership hand-overs and frame timing differ
// between modes by design; everything else must match.
bool ComparedCall(const RecordingGfxDevice::Call& call)
{
    // Names are compared exactly. A device call that only one mode makes, or makes at another
    // time, has to be listed here or the comparison of the two modes fails.
    static const char* const kSkipped[] = {
        "AcquireThreadOwnership",
        "ReleaseThreadOwnership",
        "OnDeviceClientCreated",
        "CalculateDeviceProjectionMatrix",
        "StereoQuery1",
        "StereoQuery2",
        "GetGfxLevel",
        "IsValidState",
        "BeginFrameStats",
        "EndFrameStats",
        "IsDeviceUsable",
    };
    for (const char* name : kSkipped)
        if (call.name == name)
            return false;
    return true;
}

// Turns each compared call into one line of its name and four numbers, so that a difference
// between the modes is printed as readable text and the order of calls counts too.
std::vector<std::string> Comparable(const std::vector<RecordingGfxDevice::Call>& calls)
{
    std::vector<std::string> lines;
    for (const RecordingGfxDevice::Call& call : calls)
        if (ComparedCall(call))
            lines.push_back(call.name + " " + std::to_string(call.a) + " " + std::to_string(call.b) + " " +
                            std::to_string(call.c) + " " + std::to_string(call.d));
    return lines;
}

// One frame's worth of device use.
void RunScenario(GfxDevice& d)
{
    // Runs once on a direct and once on a threaded client, so it must use the same fixed values
    // each time: an address or a time passed as a compared number would differ between the runs.
    d.InvalidateState();
    d.SetViewport(RectInt{0, 0, 64, 32});
    GfxBlendState blend{};
    blend.renderTargetWriteMask = 15;
    d.SetBlendState(d.CreateBlendState(blend));
    // The same description again, to go through the case where an equal state already exists.
    d.SetBlendState(d.CreateBlendState(blend));
    d.SetDepthState(d.CreateDepthState(GfxDepthState{1, 4}));
    d.SetStencilState(d.CreateStencilState(GfxStencilState{}), 3);
    d.SetRasterState(d.CreateRasterState(GfxRasterState{2, 0, 0.0f}));
    d.SetSRGBWrite(true);
    d.SetWireframe(false);
    d.SetUserBackfaceMode(true);
    d.SetForceCullMode(1);
    d.SetGlobalDepthBias(1.0f, 2.0f);
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    d.SetWorldMatrix(matrix);
    d.SetViewMatrix(matrix);
    d.SetProjectionMatrix(matrix);
    d.SetScissorRect(RectInt{1, 1, 8, 8});
    d.DisableScissor();

    VertexBuffer* vertices = d.CreateVertexBuffer();
    // These bytes, like the index data, the pixels and the program code, are locals that end
    // before the caller flushes. In the threaded run an upload must not still need them once its
    // call has returned.
    std::vector<uint8_t> vertexBytes(256, 7);
    d.UpdateBuffer(vertices, 0, 1, vertexBytes.size(), vertexBytes.data(), 0);
    IndexBuffer* indices = d.CreateIndexBuffer();
    const uint16_t indexData[6] = {0, 1, 2, 2, 1, 3};
    d.UpdateBuffer(indices, 0, 0, sizeof(indexData), indexData, 0);
    VertexChannelsLayout layout;
    // Clears the whole layout, padding included, so that both runs ask for the same bytes.
    std::memset(static_cast<void*>(&layout), 0, sizeof(layout));
    VertexDeclaration* declaration = d.GetVertexDeclaration(layout);

    const TextureID texture = 77;
    std::vector<uint8_t> pixels(64, 9);
    // 64 bytes are 4 by 4 texels of 4 bytes.
    d.UploadTexture2D(texture, 2, pixels.data(), pixels.size(), 4, 4, 4, 1, 0, 0, 0);
    d.SetTextureParams(texture, 2, 1, 0, 1, false, 0.0f, 0, 0);
    const GfxTextureBinding binding{0, 0, texture};
    d.SetTextures(1, 1, &binding);
    CreateGpuProgramOutput output;
    const uint8_t code[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    GpuProgram* program = d.CreateGpuProgram(1, code, sizeof(code), output);

    d.BeginFrame();
    d.BeginFrameStats();
    RenderSurfaceSetup setup{};
    setup.colorCount = 1;
    d.SetRenderTargets(setup);
    d.Clear(kGfxClearAll, ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    const VertexStreamSource stream{vertices, 16};
    const DrawBuffersRange range{kPrimitiveTriangles, 0, 6, 0, 0, 16, 1};
    VertexChannelBindings channels;
    d.DrawBuffers(indices, &stream, 1, &range, 1, declaration, channels);
    d.AddDrawCallStats(2, 16, 1);
    d.ImmediateBegin(kPrimitiveTriangles, nullptr);
    d.ImmediateVertex(1.0f, 2.0f, 3.0f);
    d.ImmediateEnd();
    d.EndFrameStats();
    d.EndFrame();
    d.PresentFrame();

    // A device may answer no program, so null is not handed back to it.
    if (program != nullptr)
        d.DestroyGpuProgram(program);
    // The buffers and the texture are deleted after the draw that uses them, and in threaded mode
    // the stream's order keeps it that way on the worker.
    d.DeleteBuffer(vertices);
    d.DeleteBuffer(indices);
    d.DeleteTexture(texture);
}

TEST(GfxDeviceClient, DirectAndThreadedClientsMakeTheSameDeviceCalls)
{
    Watchdog watchdog;
    // Each run has its own block, so the direct client and its device are gone before the threaded
    // client starts.
    std::vector<std::string> direct;
    {
        RecordingClient recording(0);
        ASSERT_TRUE(recording.started);
        EXPECT_FALSE(recording.client->IsThreaded());
        RunScenario(*recording.client);
        direct = Comparable(recording.Flush());
    }
    std::vector<std::string> threaded;
    {
        RecordingClient recording(kGfxCreateThreaded);
        ASSERT_TRUE(recording.started);
        EXPECT_TRUE(recording.client->IsThreaded());
        RunScenario(*recording.client);
        threaded = Comparable(recording.Flush());
    }
    // Two empty lists would be equal as well; this makes sure that the scenario reached the
    // device.
    EXPECT_GT(direct.size(), 30u);
    EXPECT_EQ(direct, threaded);
}

// The client looks up a description before it makes a state. Five create calls here give three
// distinct states: one blend state, and depth states for {1, 3} and {1, 4}. Only a new state
// writes a command.
TEST(GfxDeviceClient, EqualStateDescriptionsShareOneRecordAndOneCommand)
{
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096));
    GfxBlendState blend{};
    blend.srcBlend = 2;
    EXPECT_EQ(client->CreateBlendState(blend), client->CreateBlendState(blend));
    GfxDepthState depth{1, 3};
    const DeviceDepthState* first = client->CreateDepthState(depth);
    EXPECT_EQ(first, client->CreateDepthState(GfxDepthState{1, 3}));
    EXPECT_NE(first, client->CreateDepthState(GfxDepthState{1, 4}));
    EXPECT_EQ(
        (std::vector<uint32_t>{kGfxCmdCreateBlendState, kGfxCmdCreateDepthState, kGfxCmdCreateDepthState}),
        DrainIds(*client));
}

// What the device saw of each object: its world matrix and its draw.
class ObjectRecordingDevice : public RecordingGfxDevice
{
public:
    // A draw reduced to what can go wrong on the way. The last stream and the last range are kept
    // because they are right only if the whole array arrived.
    struct Object
    {
        float x;
        int streamCount;
        uint32_t lastStride;
        int rangeCount;
        int32_t firstIndexByte;
    };
    void SetWorldMatrix(const Matrix4x4f& matrix) override
    {
        // Row 0, column 3 is the x translation, which the tests use as the number of an object.
        // The base class is not called, so these calls are absent from its list.
        m_X = matrix.Get(0, 3);
        worldXs.push_back(m_X);
    }
    void DrawBuffers(IndexBuffer*, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration*,
                     const VertexChannelBindings&) override
    {
        // The draw is paired with the matrix set last, as a real device would do. Without streams
        // or ranges the stored stride or index byte is 0, so no element before the array is read.
        objects.push_back(Object{m_X, streamCount, streamCount > 0 ? streams[streamCount - 1].stride : 0,
                                 rangeCount, rangeCount > 0 ? ranges[rangeCount - 1].firstIndexByte : 0});
    }
    // Filled on the worker when the client is threaded; read it only after FinishRendering.
    std::vector<Object> objects;
    // Every world matrix set, by its x translation.
    std::vector<float> worldXs;

private:
    float m_X = 0.0f;
};

// Objects whose world matrix comes right before their draw, and the other
// orders: the client writes the pair as one command or apart.
void DrawObjects(GfxDevice& d)
{
    // The buffers are null because the recording device looks at the strides alone: 12 for the
    // first stream and 20 for the second.
    const VertexStreamSource streams[2] = {{nullptr, 12}, {nullptr, 20}};
    const DrawBuffersRange ranges[2] = {{kPrimitiveTriangles, 0, 3, 0, 0, 3, 1},
                                        {kPrimitiveTriangles, 7, 3, 0, 0, 3, 1}};
    VertexChannelBindings channels;
    // Makes a matrix that differs only in its x translation, the value worldXs records.
    const auto world = [&d](float x)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(x, 0.0f, 0.0f));
        d.SetWorldMatrix(matrix);
    };
    world(1.0f);
    d.DrawBuffers(nullptr, nullptr, 0, ranges, 1, nullptr, channels);
    world(2.0f);
    d.DrawBuffers(nullptr, streams, 2, ranges, 1, nullptr, channels);
    world(3.0f);
    d.DrawBuffers(nullptr, streams, 1, ranges, 2, nullptr, channels);
    // Set twice: both reach the device.
    world(4.0f);
    world(5.0f);
    d.DrawBuffers(nullptr, streams, 1, ranges, 1, nullptr, channels);
    // A command between: the matrix goes before it.
    world(6.0f);
    d.SetLODFade(0.5f);
    d.DrawBuffers(nullptr, nullptr, 0, ranges, 1, nullptr, channels);
    // No matrix is set for this draw, so it must still use the one from x = 6.
    d.DrawBuffers(nullptr, streams, 2, ranges, 1, nullptr, channels);
    // No draw after it: the matrix still arrives.
    world(7.0f);
}

TEST(GfxDeviceClient, ADrawAfterAWorldMatrixDrawsWhatTheDeviceDraws)
{
    Watchdog watchdog;
    // This device is called without a client and gives the expected result for the threaded run
    // below.
    ObjectRecordingDevice direct;
    DrawObjects(direct);
    // Seven matrices are set but only six draws are made.
    ASSERT_EQ(6u, direct.objects.size());

    // The client takes the device over in Start and the test does not delete it. The pointer is
    // good for reading results while the client lives.
    ObjectRecordingDevice* device = ORVEX_NEW(ObjectRecordingDevice, kMemGfxDevice)();
    std::unique_ptr<GfxDeviceClient> client(new GfxDeviceClient(kGfxCreateThreaded));
    ASSERT_TRUE(client->Start(kGfxRendererUnsupported, device));
    DrawObjects(*client);
    client->FinishRendering();
    // All seven values from 1 to 7 must arrive, including 4, which is replaced before a draw, and
    // 7, which has no draw after it.
    EXPECT_EQ(direct.worldXs, device->worldXs);
    ASSERT_EQ(direct.objects.size(), device->objects.size());
    for (size_t i = 0; i < direct.objects.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(direct.objects[i].x, device->objects[i].x);
        EXPECT_EQ(direct.objects[i].streamCount, device->objects[i].streamCount);
        EXPECT_EQ(direct.objects[i].lastStride, device->objects[i].lastStride);
        EXPECT_EQ(direct.objects[i].rangeCount, device->objects[i].rangeCount);
        EXPECT_EQ(direct.objects[i].firstIndexByte, device->objects[i].firstIndexByte);
    }

    // The pairs the stream carries as one command, and the matrices it
    // carries alone.
    std::unique_ptr<GfxDeviceClient> stream(MakeStreamOnlyClient(4096));
    DrawObjects(*stream);
    // The matrices 1, 2, 3 and 5 have a draw right behind them and travel with it. The matrix 4 is
    // followed by another matrix, 6 by the fade and 7 by nothing, so these are written alone.
    EXPECT_EQ(
        (std::vector<uint32_t>{kGfxCmdSetWorldMatrixAndDrawBuffers, kGfxCmdSetWorldMatrixAndDrawBuffers,
                               kGfxCmdSetWorldMatrixAndDrawBuffers, kGfxCmdSetWorldMatrix,
                               kGfxCmdSetWorldMatrixAndDrawBuffers, kGfxCmdSetWorldMatrix, kGfxCmdSetLODFade,
                               kGfxCmdDrawBuffers, kGfxCmdDrawBuffers, kGfxCmdSetWorldMatrix}),
        DrainIds(*stream));
}

// A recorded pair plays as set: the matrix held when the recording ends goes
// into the list, the one held when it begins stays before it.
TEST(GfxDeviceClient, RecordedWorldMatricesStayWithTheirDraws)
{
    Watchdog watchdog;
    ObjectRecordingDevice* device = ORVEX_NEW(ObjectRecordingDevice, kMemGfxDevice)();
    std::unique_ptr<GfxDeviceClient> client(new GfxDeviceClient(kGfxCreateThreaded));
    ASSERT_TRUE(client->Start(kGfxRendererUnsupported, device));
    const DrawBuffersRange range{kPrimitiveTriangles, 0, 3, 0, 0, 3, 1};
    VertexChannelBindings channels;
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(1.0f, 0.0f, 0.0f));
    // Still held by the client when the recording begins. It has to go to the stream before it, or
    // the list would set it again each time it is played.
    client->SetWorldMatrix(matrix);
    ASSERT_TRUE(client->BeginRecording());
    matrix.SetTranslate(Vector3f(2.0f, 0.0f, 0.0f));
    client->SetWorldMatrix(matrix);
    client->DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, channels);
    matrix.SetTranslate(Vector3f(3.0f, 0.0f, 0.0f));
    // No draw follows in the recording, so EndRecording has to write this matrix into the list
    // itself.
    client->SetWorldMatrix(matrix);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, nullptr));
    ASSERT_NE(nullptr, list);
    matrix.SetTranslate(Vector3f(4.0f, 0.0f, 0.0f));
    client->SetWorldMatrix(matrix);
    client->DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, channels);
    // Plays the list once more, after the draw with matrix 4.
    list->CallOn(*client, nullptr);
    client->FinishRendering();
    // The recorded part shows up twice: 2 and 3 once at the place where it was recorded, between 1
    // and 4, and once more from CallOn. Its single draw therefore gives objects 0 and 2, both at x
    // = 2.
    EXPECT_EQ((std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 2.0f, 3.0f}), device->worldXs);
    ASSERT_EQ(3u, device->objects.size());
    EXPECT_EQ(2.0f, device->objects[0].x);
    EXPECT_EQ(4.0f, device->objects[1].x);
    EXPECT_EQ(2.0f, device->objects[2].x);
    // Gives up the reference that EndRecording handed out, after the worker is done with the list.
    ThreadSharedObject::ReleaseWithoutLabel(list);
}

// Thousands of objects through a ring of a few kilobytes: draws are published
// and released in batches, the ring wraps and both sides wait. Every object
// must reach the device in order with its own matrix, streams and ranges.
TEST(GfxDeviceClient, ObjectsThroughASmallRingArriveInOrder)
{
    Watchdog watchdog;
    ObjectRecordingDevice* device = ORVEX_NEW(ObjectRecordingDevice, kMemGfxDevice)();
    std::unique_ptr<GfxDeviceClient> client(new GfxDeviceClient(kGfxCreateThreaded, 4096));
    ASSERT_TRUE(client->Start(kGfxRendererUnsupported, device));
    const VertexStreamSource streams[4] = {{nullptr, 12}, {nullptr, 20}, {nullptr, 28}, {nullptr, 36}};
    VertexChannelBindings channels;
    // Matrix and draw record alone are 128 bytes, so 5000 objects pass more than 150 times the
    // size of the 4096-byte ring.
    constexpr int kObjects = 5000;
    for (int i = 0; i < kObjects; ++i)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(static_cast<float>(i), 0.0f, 0.0f));
        // The second range carries the object's number in its index byte, which shows whether a
        // range arrived with the wrong draw.
        const DrawBuffersRange ranges[2] = {{kPrimitiveTriangles, 0, 3, 0, 0, 3, 1},
                                            {kPrimitiveTriangles, i, 3, 0, 0, 3, 1}};
        client->SetWorldMatrix(matrix);
        // Stream counts run from 0 to 4, and i % 3 % 2 is 1 only when i % 3 is 1, which gives a
        // second range. For i = 7 that is two streams and two ranges.
        client->DrawBuffers(nullptr, streams, i % 5, ranges, 1 + i % 3 % 2, nullptr, channels);
    }
    client->FinishRendering();
    ASSERT_EQ(static_cast<size_t>(kObjects), device->objects.size());
    for (int i = 0; i < kObjects; ++i)
    {
        const ObjectRecordingDevice::Object& object = device->objects[static_cast<size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<float>(i), object.x);
        EXPECT_EQ(i % 5, object.streamCount);
        // The strides follow 4 + 8 * count: 12 for one stream, 36 for four. For i = 7 the last of
        // two streams has stride 20.
        EXPECT_EQ(i % 5 == 0 ? 0u : 4u + 8u * static_cast<uint32_t>(i % 5), object.lastStride);
        EXPECT_EQ(1 + i % 3 % 2, object.rangeCount);
        // With one range the last range is the first one, whose index byte is 0. For i = 7 there
        // are two and the value is 7.
        EXPECT_EQ(i % 3 % 2 == 1 ? i : 0, object.firstIndexByte);
    }
}

TEST(GfxDeviceClient, CountsBeyondTheWorkersArraysAreRefused)
{
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096));
    // One more than the 4 streams a draw may have; the 17 sizes below are one more than the 16
    // buffers allowed.
    VertexStreamSource streams[5] = {};
    const DrawBuffersRange range{kPrimitiveTriangles, 0, 3, 0, 0, 3, 1};
    VertexChannelBindings channels;
    std::vector<uint32_t> sizes(17, 16);
    std::vector<ConstantBufferHandle> boxes(17, nullptr);
    {
        LogCapture log;
        log.Expect("DrawBuffers: at most 4 vertex streams");
        log.Expect("CreateComputeConstantBuffers: at most 16 buffers");
        client->DrawBuffers(nullptr, streams, 5, &range, 1, nullptr, channels);
        client->CreateComputeConstantBuffers(17, sizes.data(), boxes.data());
    }
    // A call over the limit is dropped whole, not cut down to the limit: no command is written and
    // the first handle stays null.
    EXPECT_TRUE(DrainIds(*client).empty());
    EXPECT_EQ(nullptr, boxes[0]);
}

TEST(GfxDeviceClient, UnchangedSettingsAndClosedFramesWriteNothing)
{
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096));
    // A new client already has this setting off, so asking for it again changes nothing. The
    // EndFrame below has no BeginFrame before it and is dropped too.
    client->SetInvertProjectionMatrix(false);
    client->EndFrame();
    EXPECT_TRUE(DrainIds(*client).empty());
    client->SetInvertProjectionMatrix(true);
    // Repeats the value just set, so one command stands for both calls.
    client->SetInvertProjectionMatrix(true);
    EXPECT_EQ((std::vector<uint32_t>{kGfxCmdSetInvertProjectionMatrix}), DrainIds(*client));
}

TEST(GfxDeviceClient, ASecondPresentAsksForNoSignal)
{
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096));
    client->PresentFrame();
    client->PresentBackBuffer();
    std::vector<DecodedGfxCommand> commands = Drain(*client);
    ASSERT_EQ(2u, commands.size());
    // Value 0 asks the worker for a signal. Only the first present sets it, as one is already on
    // its way when the second comes.
    EXPECT_EQ(1u, commands[0].values[0].bits);
    EXPECT_EQ(0u, commands[1].values[0].bits);
    // Value 4 numbers the presents, and both kinds of present share the count.
    EXPECT_EQ(1u, commands[0].values[4].bits);
    EXPECT_EQ(2u, commands[1].values[4].bits);
}

TEST(GfxDeviceClient, BeginFrameWaitsOnceForPendingPresents)
{
    Watchdog watchdog;
    RecordingClient recording(kGfxCreateThreaded);
    GfxDeviceClient& client = *recording.client;
    client.BeginFrame();
    client.PresentFrame();
    client.PresentFrame();
    // Pending is the client's own note, kept until the next BeginFrame, so this holds even if the
    // worker has already presented.
    EXPECT_TRUE(client.IsPresentPending());
    client.BeginFrame(); // one signal answers the two presents
    EXPECT_FALSE(client.IsPresentPending());
    client.BeginFrame(); // nothing pending: no wait
    // Both presents reach the device, although only one of them was waited for.
    EXPECT_EQ(2, recording.Count("PresentBackBuffer"));
}

TEST(GfxDeviceClient, CPUFencesWaitForTheWorker)
{
    Watchdog watchdog;
    RecordingClient recording(kGfxCreateThreaded);
    GfxDeviceClient& client = *recording.client;
    const uint32_t fence = client.InsertCPUFence();
    // Fences count from 1; 0 is the answer of a client that has none.
    EXPECT_EQ(1u, fence);
    client.WaitOnCPUFence(fence);
    // The worker may go on past this fence, so its count is at least 1, not exactly 1.
    EXPECT_GE(client.GetWorker()->GetFencesPassed(), 1);

    LogCapture log;
    log.Expect("CPU fence is invalid or very old!");
    // This fence has not been inserted, so nothing would ever pass it. The wait must report it and
    // return.
    client.WaitOnCPUFence(client.GetNextCPUFence());
}

TEST(GfxDeviceClient, DirectClientsHaveNoFences)
{
    RecordingClient recording(0);
    EXPECT_EQ(0u, recording.client->InsertCPUFence());
    EXPECT_EQ(0u, recording.client->GetNextCPUFence());
    // There is no worker to pass a fence in direct mode, so the wait has to return at once,
    // whatever the number.
    recording.client->WaitOnCPUFence(5);
}

TEST(GfxDeviceClient, NestedOwnershipWritesOnePair)
{
    // The test itself is the reader of this stream. Without this flag the client would wait for a
    // worker to hand over the device, and there is none.
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096, kGfxCreateNoWorkerWaits));
    client->AcquireThreadOwnership();
    EXPECT_FALSE(client->IsSerializing());
    client->AcquireThreadOwnership();
    client->ReleaseThreadOwnership();
    // Ownership is counted: the inner release only takes the count from 2 to 1, so calls still do
    // not go into the stream and no command is written.
    EXPECT_FALSE(client->IsSerializing());
    client->ReleaseThreadOwnership();
    EXPECT_TRUE(client->IsSerializing());
    EXPECT_EQ((std::vector<uint32_t>{kGfxCmdAcquireThreadOwnership, kGfxCmdReleaseThreadOwnership}),
              DrainIds(*client));
}

TEST(GfxDeviceClient, OwnershipHandsTheDeviceToTheCallingThread)
{
    Watchdog watchdog;
    RecordingClient recording(kGfxCreateThreaded);
    GfxDeviceClient& client = *recording.client;
    client.AcquireThreadOwnership();
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    client.SetViewport(RectInt{0, 0, 5, 5}); // straight to the device
    // Read straight from the device with no flush, because the call was made on this thread while
    // it owned the device.
    EXPECT_EQ(1, recording.device->Count("SetViewport"));
    client.ReleaseThreadOwnership();
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
    client.SetViewport(RectInt{0, 0, 6, 6});
    // After the release the call goes through the worker again and adds to the one made directly.
    EXPECT_EQ(2, recording.Count("SetViewport"));
}

TEST(GfxDeviceClient, TextureUploadsCannotBeRecorded)
{
    std::unique_ptr<GfxDeviceClient> client(new GfxDeviceClient(kGfxCreateClientOnly));
    ASSERT_TRUE(client->Start(kGfxRendererNone));
    ASSERT_TRUE(client->BeginRecording());
    const uint8_t pixels[16] = {};
    // The upload cannot go into a display list, so it spoils the recording. The failure is
    // reported by EndRecording.
    client->UploadTexture2D(4, 2, pixels, sizeof(pixels), 2, 2, 4, 1, 0, 0, 0);
    // Set to an address that is not null, so the null found below must have been written by
    // EndRecording.
    ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(&list);
    EXPECT_FALSE(client->EndRecording(&list, 0));
    EXPECT_EQ(nullptr, list);
    EXPECT_FALSE(client->IsRecording());
    // The queue was reset: the next recording succeeds.
    ASSERT_TRUE(client->BeginRecording());
    // A call that can be recorded, to show that the failure before it left nothing behind.
    client->SetViewport(RectInt{1, 2, 3, 4});
    EXPECT_TRUE(client->EndRecording(&list, 0));
    ASSERT_NE(nullptr, list);
    ThreadSharedObject::ReleaseWithoutLabel(list);
}

TEST(GfxDeviceClient, RenderTargetsAreKeptOnTheClient)
{
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096));
    RenderSurfaceBase* color = client->AllocRenderSurface(true);
    RenderSurfaceSetup setup{};
    // Every entry is filled although the count below is 0, so an entry beyond the count that was
    // kept by mistake would be found.
    for (RenderSurfaceBase*& entry : setup.color)
        entry = color;
    setup.colorCount = 0;
    client->SetRenderTargets(setup);
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
        EXPECT_EQ(nullptr, client->GetActiveRenderColorSurface(i));
    EXPECT_EQ(0, client->GetActiveRenderTargetCount());
    client->DeallocRenderSurface(color);
    Drain(*client);
}

// A client put in front of a device whose back buffer is already described
// answers that description (size, flags) from the start, in either mode:
// what sizes itself by the screen (the viewport of the screen target) sees
// the real screen, not an empty one.
TEST(GfxDeviceClient, ABackBufferDescribedBeforeTheClientStartsIsAnsweredByIt)
{
    for (const uint32_t flags : {0u, uint32_t(kGfxCreateThreaded)})
    {
        SCOPED_TRACE(flags);
        RecordingGfxDevice* device = ORVEX_NEW(RecordingGfxDevice, kMemGfxDevice)();
        RenderSurfaceBase screen{};
        // The values are picked to be told apart from a cleared record. The depth record is a copy
        // that differs only in colorSurface, which shows if the two were swapped.
        screen.width = 64;
        screen.height = 32;
        screen.samples = 1;
        screen.flags = 0x800;
        screen.dimension = 2;
        screen.colorSurface = 1;
        RenderSurfaceBase depth = screen;
        depth.colorSurface = 0;
        // Done before Start, since the client has to pick up a description that is already there.
        device->SetBackBufferColorDepthSurface(&screen, &depth);
        std::unique_ptr<GfxDeviceClient> client(new GfxDeviceClient(flags));
        ASSERT_TRUE(client->Start(kGfxRendererUnsupported, device));
        for (const RenderSurfaceBase* answered :
             {client->GetBackBufferColorSurface(), client->GetBackBufferDepthSurface()})
        {
            ASSERT_NE(nullptr, answered);
            EXPECT_EQ(64, answered->width);
            EXPECT_EQ(32, answered->height);
            EXPECT_EQ(0x800u, answered->flags);
            // The records above leave backBuffer at 0, so the 1 was set on the way to the client.
            EXPECT_EQ(1, answered->backBuffer);
        }
        EXPECT_EQ(1, client->GetBackBufferColorSurface()->colorSurface);
        EXPECT_EQ(0, client->GetBackBufferDepthSurface()->colorSurface);
        // The recording device leaves its back-buffer records to their owner.
        client->AcquireThreadOwnership();
        // The device is called here without the client, which in threaded mode is allowed only
        // after taking ownership from the worker.
        device->DestroyDisplaySurface(device->GetBackBufferColorSurface());
        device->DestroyDisplaySurface(device->GetBackBufferDepthSurface());
    }
}

TEST(GfxDeviceClient, MismatchedSurfacesAreReportedAndStillApplied)
{
    RecordingClient recording(0);
    GfxDeviceClient& client = *recording.client;
    // A color surface of 64 by 64 with a depth surface of 32 by 32, to cause the size mismatch.
    RenderSurfaceBase* color = client.CreateRenderColorSurface(1, 64, 64, 1, 1, 2, 0, 0);
    RenderSurfaceBase* depth = client.CreateRenderDepthSurface(2, 32, 32, 1, 2, 0, 0);
    RenderSurfaceSetup setup{};
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    {
        LogCapture log;
        log.Expect("Dimensions of color surface does not match dimensions of depth surface");
        client.SetRenderTargets(setup);
    }
    EXPECT_EQ(color, client.GetActiveRenderColorSurface(0));
    // The active size is that of the color surface, not the smaller depth surface.
    EXPECT_EQ(64, client.GetActiveRenderSurfaceWidth());
    EXPECT_EQ(1, recording.device->Count("SetRenderTargets"));
    client.DestroyRenderSurface(color);
    client.DestroyRenderSurface(depth);
}

// A program that counts its own destruction. The counter is atomic because the destructor may run
// on the worker, and it is held by reference, so it must outlive the program.
class CountedProgram : public GpuProgram
{
public:
    explicit CountedProgram(std::atomic<int>& destroyed) : m_Destroyed(destroyed) {}
    ~CountedProgram() override { ++m_Destroyed; }
    const uint8_t* ApplyGpuProgram(const GpuProgramParamTable&, const uint8_t* buffer) override
    {
        // Returns the buffer where it was, as this program reads no parameters.
        return buffer;
    }

private:
    std::atomic<int>& m_Destroyed;
};

TEST(GfxDeviceClient, ProgramsDieAtOnceOnTheOwnerThread)
{
    Watchdog watchdog;
    RecordingClient recording(kGfxCreateThreaded);
    GfxDeviceClient& client = *recording.client;
    std::atomic<int> destroyed{0};
    client.AcquireThreadOwnership();
    client.DestroyGpuProgram(new CountedProgram(destroyed));
    // Checked without a flush: the program must be gone when the call returns.
    EXPECT_EQ(1, destroyed.load());
    client.ReleaseThreadOwnership();
    // From a thread that does not own the device the program travels.
    client.DestroyGpuProgram(new CountedProgram(destroyed));
    // The worker destroys this program. The flush is needed for the count, and also because the
    // counter is declared after the client and so ends before it.
    recording.Flush();
    EXPECT_EQ(2, destroyed.load());
}

TEST(GfxDeviceClient, AClientWithoutDeviceAnswersTheDefaults)
{
    std::unique_ptr<GfxDeviceClient> client(new GfxDeviceClient(kGfxCreateClientOnly));
    ASSERT_TRUE(client->Start(kGfxRendererOpenGLES3x));
    EXPECT_EQ(0, client->GetGfxLevel());
    EXPECT_TRUE(client->IsValidState());
    // The renderer asked for in Start is not what is answered: with no device behind the client it
    // is none.
    EXPECT_EQ(kGfxRendererNone, client->GetRenderer());
    EXPECT_EQ(1, client->GetDeviceSetting());
}

TEST(GfxDeviceClient, GettersAnswerFromTheClient)
{
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096));
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1.0f, 0.0f, 0.0f));
    client->SetViewMatrix(view);
    client->SetWorldMatrix(world);
    // Elements 12 to 14 hold the translation. The x of 1 comes from the world matrix and the z of
    // -5 from the view, so the product needs both.
    EXPECT_FLOAT_EQ(1.0f, client->GetWorldViewMatrix().GetPtr()[12]);
    EXPECT_FLOAT_EQ(-5.0f, client->GetWorldViewMatrix().GetPtr()[14]);
    // A later world matrix, then the client's own handed back to it.
    world.SetTranslate(Vector3f(3.0f, 0.0f, 0.0f));
    client->SetWorldMatrix(world);
    client->SetWorldMatrix(client->GetWorldMatrix());
    EXPECT_FLOAT_EQ(3.0f, client->GetWorldMatrix().GetPtr()[12]);
    EXPECT_FLOAT_EQ(3.0f, client->GetWorldViewMatrix().GetPtr()[12]);
    client->SetViewMatrix(view);
    // Setting the view also resets the world matrix, so x falls from 3 back to 0. A caller has to
    // set the view first and the world matrix after it.
    EXPECT_FLOAT_EQ(0.0f, client->GetWorldViewMatrix().GetPtr()[12]);
    client->SetScissorRect(RectInt{1, 2, 3, 4});
    EXPECT_TRUE(client->IsScissorEnabled());
    EXPECT_EQ((RectInt{1, 2, 3, 4}), client->GetScissorRect());
    client->DisableScissor();
    EXPECT_FALSE(client->IsScissorEnabled());
    client->SetWireframe(true);
    EXPECT_TRUE(client->GetWireframe());
    // The client is source and target at once, which must leave its values as they are.
    client->CopyBuiltinParamValues(*client);
    // No targets were set in this test; the count starts at 1.
    EXPECT_EQ(1, client->GetActiveRenderTargetCount());
    Drain(*client);
}

// While serializing, the world matrix may live in the stream alone: it reads
// back as set after the draw that carries it, after the commands and draws
// that follow, and after the ring's bytes it sat in are written over.
TEST(GfxDeviceClient, TheWorldMatrixReadsBackFromTheStream)
{
    Watchdog watchdog;
    ObjectRecordingDevice* device = ORVEX_NEW(ObjectRecordingDevice, kMemGfxDevice)();
    std::unique_ptr<GfxDeviceClient> client(new GfxDeviceClient(kGfxCreateThreaded, 4096));
    ASSERT_TRUE(client->Start(kGfxRendererUnsupported, device));
    const DrawBuffersRange range{kPrimitiveTriangles, 0, 3, 0, 0, 3, 1};
    VertexChannelBindings channels;
    // With an identity view the world-view matrix equals the world matrix. It is set before the
    // loop because setting a view resets the world matrix.
    client->SetViewMatrix(Matrix4x4f::identity);
    // What follows the matrix before it is read back, and so where its value has to come from.
    enum After
    {
        kNothing,
        kDraw,
        kDrawAndCommand,
        kDrawAndDrawsPastTheRingsEnd,
    };
    float x = 1.0f;
    // The draw case runs again at the end, after the ring has been written over, to show that
    // reading still finds the newest matrix.
    for (After after : {kNothing, kDraw, kDrawAndCommand, kDrawAndDrawsPastTheRingsEnd, kDraw})
    {
        SCOPED_TRACE(static_cast<int>(after));
        x += 1.0f;
        Matrix4x4f world;
        world.SetTranslate(Vector3f(x, 0.0f, 0.0f));
        client->SetWorldMatrix(world);
        if (after != kNothing)
            client->DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, channels);
        if (after == kDrawAndCommand)
            client->SetLODFade(0.5f);
        // About 10 KB of draws through the 4 KB ring, read by the worker.
        for (int i = 0; after == kDrawAndDrawsPastTheRingsEnd && i < 100; ++i)
            client->DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, channels);
        // Read while the worker may still be busy with the commands, and again below when it has
        // finished.
        EXPECT_FLOAT_EQ(x, client->GetWorldViewMatrix().GetPtr()[12]);
        EXPECT_FLOAT_EQ(x, client->GetWorldMatrix().GetPtr()[12]);
        client->FinishRendering();
        EXPECT_FLOAT_EQ(x, client->GetWorldMatrix().GetPtr()[12]);
    }
    // Each matrix reaches the device once: reading it back must not send it again, nor may the 100
    // further draws repeat it.
    EXPECT_EQ((std::vector<float>{2.0f, 3.0f, 4.0f, 5.0f, 6.0f}), device->worldXs);
}

// Proxies.

TEST(GfxDeviceClientProxies, BufferWritesStageOnTheClient)
{
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096));
    VertexBuffer* vertices = client->CreateVertexBuffer();
    // Without data this only gives the buffer its size of 100 bytes.
    client->UpdateBuffer(vertices, 0, 0, 100, nullptr, 0);
    // The client hands out its own ThreadedBuffer as a VertexBuffer pointer. The cast goes through
    // the common GfxBuffer base to reach the proxy's staging fields.
    ThreadedBuffer* proxy = static_cast<ThreadedBuffer*>(static_cast<GfxBuffer*>(vertices));
    // A size of 0 asks for the whole buffer, so the staging block has all 100 bytes.
    void* staging = client->BeginBufferWrite(vertices, 0, 0);
    ASSERT_NE(nullptr, staging);
    EXPECT_EQ(100u, proxy->stagingSize);
    // Zero bytes written: the staging block is dropped and no command goes to the stream.
    client->EndBufferWrite(vertices, 0);
    EXPECT_EQ(nullptr, proxy->stagingBlock);
    EXPECT_EQ((std::vector<uint32_t>{kGfxCmdCreateVertexBuffer, kGfxCmdUpdateBuffer}), DrainIds(*client));
    std::memset(client->BeginBufferWrite(vertices, 8, 16), 1, 16);
    client->EndBufferWrite(vertices, 16);
    std::vector<DecodedGfxCommand> commands = Drain(*client);
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(uint32_t{kGfxCmdEndBufferWrite}, commands[0].id);
    // The command carries the offset given at the beginning of the write, 8, and the size given at
    // its end, 16.
    EXPECT_EQ(8u, commands[0].values[1].bits);
    EXPECT_EQ(16u, commands[0].values[2].bits);
    client->DeleteBuffer(vertices);
    Drain(*client);
}

TEST(GfxDeviceClientProxies, OneLayoutOneDeclaration)
{
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096));
    VertexChannelsLayout layout;
    // Clears padding as well, so the layout has no undefined bytes when it is looked up.
    std::memset(static_cast<void*>(&layout), 0, sizeof(layout));
    VertexDeclaration* first = client->GetVertexDeclaration(layout);
    EXPECT_EQ(first, client->GetVertexDeclaration(layout));
    // The second request is answered by the client with the same proxy and writes nothing.
    EXPECT_EQ((std::vector<uint32_t>{kGfxCmdGetVertexDeclaration}), DrainIds(*client));
}

TEST(GfxDeviceClientProxies, PoseBuffersWithoutRealBufferAreOnlyFreed)
{
    Watchdog watchdog;
    RecordingClient recording(kGfxCreateThreaded);
    void* pose = recording.client->CreateGPUSkinPoseBuffer();
    // The client's own object is answered even though the recording device has no buffer to put
    // behind it.
    ASSERT_NE(nullptr, pose);
    recording.client->DeleteGPUSkinPoseBuffer(pose);
    EXPECT_EQ(1, recording.Count("CreateGPUSkinPoseBuffer"));
    // There is nothing behind the proxy to delete, so the device must not be called with a null
    // buffer.
    EXPECT_EQ(0, recording.Count("DeleteGPUSkinPoseBuffer"));
}

TEST(GfxDeviceClientProxies, NullComputeBoxesDoNothing)
{
    std::unique_ptr<GfxDeviceClient> client(MakeStreamOnlyClient(4096));
    ComputeProgramHandle box = nullptr;
    // The handle is null, so no command may be written for it.
    client->DestroyComputeProgram(box);
    EXPECT_TRUE(DrainIds(*client).empty());
    box = client->CreateComputeProgram(reinterpret_cast<const uint8_t*>("code"), 4);
    client->DestroyComputeProgram(box);
    // The handle is passed by reference and cleared, so a second destroy would find null and do
    // nothing.
    EXPECT_EQ(nullptr, box);
    std::vector<DecodedGfxCommand> commands = Drain(*client);
    ASSERT_EQ(2u, commands.size());
    EXPECT_EQ(uint32_t{kGfxCmdCreateComputeProgram}, commands[0].id);
    EXPECT_EQ(uint32_t{kGfxCmdDestroyComputeProgram}, commands[1].id);
}
} // namespace

namespace
{
struct AsyncWork
{
    // Written by the job on another thread, hence atomic. The fields after it are touched only by
    // the thread that drives the client, which the test checks at its end.
    std::atomic<bool> jobDone{false};
    bool sawJobDone = false;
    std::thread::id thread;
    GfxDevice* device = nullptr;
};
} // namespace

// Asynchronous device work (replacement passes, shadow maps) draws through the
// device client itself, so the client runs it on the thread that drives it,
// after its fence, and what it draws lands in the stream between the calls
// made before and after it, in either mode.
TEST(GfxDeviceClient, ExecuteAsyncRunsAfterItsFenceInStreamOrder)
{
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "direct");
        Watchdog watchdog;
        RecordingClient c(threaded ? static_cast<uint32_t>(kGfxCreateThreaded) : 0u);
        ASSERT_TRUE(c.started);
        AsyncWork work;
        work.device = c.client;
        JobWaitHandle fence;
        ScheduleJob(
            fence,
            [](void* data)
            {
                // Keeps the job unfinished while the main thread reaches ExecuteAsync. If the
                // fence were not waited for, sawJobDone would stay false.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                static_cast<AsyncWork*>(data)->jobDone = true;
            },
            &work);
        c.client->SetLODFade(0.5f);
        c.client->ExecuteAsync(
            [](void* data)
            {
                AsyncWork& w = *static_cast<AsyncWork*>(data);
                w.sawJobDone = w.jobDone.load();
                w.thread = std::this_thread::get_id();
                // Uses the client from inside the callback, so this fade has to land between the
                // two set around the call.
                w.device->SetLODFade(0.25f);
            },
            &work, &fence);
        c.client->SetLODFade(0.75f);
        std::vector<int64_t> fades;
        for (const RecordingGfxDevice::Call& call : c.Flush())
            if (call.name == "SetLODFade")
                fades.push_back(call.a);
        // The device records a fade times 1000: 0.5 becomes 500. The order is that of the calls,
        // with the callback's 250 in the middle.
        EXPECT_EQ((std::vector<int64_t>{500, 250, 750}), fades);
        EXPECT_TRUE(work.sawJobDone);
        EXPECT_EQ(std::this_thread::get_id(), work.thread);
    }
}

// Display surfaces are client records in both modes; the real device wraps
// the application's objects into the real records behind them, and every
// later operation on the records reaches the real device with those.
TEST(GfxDeviceClient, DisplaySurfacesReachTheRealDeviceInEitherMode)
{
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "direct");
        Watchdog watchdog;
        RecordingClient c(threaded ? static_cast<uint32_t>(kGfxCreateThreaded) : 0u);
        ASSERT_TRUE(c.started);
        GfxDevice& d = *c.client;
        const DisplaySurfaceDesc desc{32, 16, 1, 1, 2};
        // Made-up addresses that the test only compares.
        void* const texture = reinterpret_cast<void*>(0x10);
        void* const depthTexture = reinterpret_cast<void*>(0x20);
        void* const stencilTexture = reinterpret_cast<void*>(0x30);
        RenderSurfaceBase* color = d.WrapMetalDisplaySurface(nullptr, texture, nullptr, desc);
        RenderSurfaceBase* depth =
            d.WrapMetalDepthDisplaySurface(nullptr, depthTexture, stencilTexture, desc);
        RenderSurfaceBase* offscreen = d.WrapDisplaySurface(nullptr, true, 5, 6, 7, desc);
        RenderSurfaceBase* dummy = d.UpdateDummyDisplaySurface(nullptr, false, desc);
        // Wrapping again updates the same record.
        EXPECT_EQ(offscreen, d.WrapDisplaySurface(offscreen, true, 5, 6, 7, desc));
        // The client's records have their size at once, before any flush has let the worker reach
        // the real device.
        EXPECT_EQ(32, color->width);
        EXPECT_EQ(16, dummy->height);
        d.RegisterDisplayFramebuffer(offscreen, dummy, 9);
        d.BindDisplayFramebuffer(1, 9);
        d.BlitToDisplaySurface(offscreen, color, depth);
        // The real surfaces behind the records are filled in when the device has made the calls,
        // so they may be read only after this flush.
        const std::vector<RecordingGfxDevice::Call> calls = c.Flush();

        // Gives the device's own surface behind a client record.
        auto real = [](RenderSurfaceBase* record)
        { return static_cast<ClientRenderSurface*>(record)->realSurface; };
        ASSERT_NE(nullptr, real(color));
        ASSERT_NE(nullptr, real(dummy));
        EXPECT_EQ((std::pair<void*, void*>{texture, nullptr}), c.device->metalTexturesOf(real(color)));
        EXPECT_EQ((std::pair<void*, void*>{depthTexture, stencilTexture}),
                  c.device->metalTexturesOf(real(depth)));
        // The offscreen surface was wrapped and then wrapped again, so two matching calls are
        // expected.
        int wraps = 0;
        bool registered = false, bound = false, blitted = false;
        for (const RecordingGfxDevice::Call& call : calls)
        {
            wraps +=
                call.name == "WrapDisplaySurface.color" && call.a == 5 && call.b == 6 && call.c == 7 ? 1 : 0;
            // The device must have been given its own surfaces, not the client's records, so their
            // addresses are compared as numbers.
            registered |= call.name == "RegisterDisplayFramebuffer" && call.a == 9 &&
                          call.b == reinterpret_cast<intptr_t>(real(offscreen)) &&
                          call.c == reinterpret_cast<intptr_t>(real(dummy));
            bound |= call.name == "BindDisplayFramebuffer" && call.a == 1 && call.b == 9;
            blitted |= call.name == "BlitToDisplaySurface" &&
                       call.a == reinterpret_cast<intptr_t>(real(offscreen)) &&
                       call.b == reinterpret_cast<intptr_t>(real(color)) &&
                       call.c == reinterpret_cast<intptr_t>(real(depth));
        }
        EXPECT_EQ(2, wraps);
        EXPECT_TRUE(registered);
        EXPECT_TRUE(bound);
        EXPECT_TRUE(blitted);
        EXPECT_EQ(1, c.Count("UpdateDummyDisplaySurface.depth"));

        // Taken before the client's record is destroyed, since it cannot be read from the record
        // afterwards.
        RenderSurfaceBase* realColor = real(color);
        for (RenderSurfaceBase* surface : {color, depth, offscreen, dummy})
            d.DestroyDisplaySurface(surface);
        d.DestroyDisplaySurface(nullptr);
        // Four surfaces were destroyed; the call with null does not reach the device.
        EXPECT_EQ(4, c.Count("DestroyDisplaySurface"));
        // The old address serves only as a key here, and the device must have dropped its
        // textures.
        EXPECT_EQ(nullptr, c.device->metalTexturesOf(realColor).first);
    }
}

// The client keeps the texture memory that the main thread reads (the shadow
// maps' memory budget), directly or threaded: an upload adds its bytes, an
// upload again replaces them, a delete takes them out.
TEST(GfxDeviceClient, TextureMemoryFollowsUploadsAndDeletes)
{
    for (uint32_t flags : {0u, static_cast<uint32_t>(kGfxCreateThreaded)})
    {
        RecordingClient recording(flags);
        ASSERT_TRUE(recording.started);
        GfxDeviceClient& client = *recording.client;
        const std::vector<uint8_t> pixels(4096, 7);
        // The checks compare with this starting value, so they do not depend on the total being 0.
        const int64_t before = client.GetFrameStats().m_TextureBytes;
        client.UploadTexture2D(41, 2, pixels.data(), 1024, 16, 16, 4, 1, 0, 0, 0);
        client.UploadTextureCube(42, pixels.data(), 1536, 256, 8, 4, 1, 0, 0);
        client.UploadTexture3D(43, pixels.data(), 512, 4, 4, 8, 4, 1, 0);
        // 1024 for the 2D texture, 6 * 256 = 1536 for the cube and 512 for the 3D texture make
        // 3072. No flush is needed, as the client keeps the count itself.
        EXPECT_EQ(before + 3072, client.GetFrameStats().m_TextureBytes) << flags;
        client.UploadTexture2D(41, 2, pixels.data(), 4096, 32, 32, 4, 1, 0, 0, 0);
        // The new 4096 bytes take the place of the old 1024: 3072 - 1024 + 4096 = 6144.
        EXPECT_EQ(before + 6144, client.GetFrameStats().m_TextureBytes) << flags;
        // A sub-rectangle changes texels, not the texture's size.
        client.UploadTextureSubData2D(41, pixels.data(), 64, 0, 0, 0, 4, 4, 4, 0);
        EXPECT_EQ(before + 6144, client.GetFrameStats().m_TextureBytes) << flags;
        client.DeleteTexture(41);
        client.DeleteTexture(43);
        // A texture never uploaded takes nothing out.
        client.DeleteTexture(44);
        // 6144 less 4096 and 512 leaves the 1536 bytes of the cube.
        EXPECT_EQ(before + 1536, client.GetFrameStats().m_TextureBytes) << flags;
        // A reset of the frame statistics leaves the total alone.
        client.GetFrameStats().Reset();
        // The total belongs to the textures alive and not to one frame, so a reset must keep it or
        // later deletes would take it below its true value.
        EXPECT_EQ(before + 1536, client.GetFrameStats().m_TextureBytes) << flags;
        client.DeleteTexture(42);
        EXPECT_EQ(before, client.GetFrameStats().m_TextureBytes) << flags;
        recording.Flush();
    }
}

// A dynamic batch names the vertex declaration the client answered: the real
// device draws the batch with its own declaration behind that proxy, with or
// without a render thread (the proxy itself is no declaration it can read).
TEST(GfxDeviceClientProxies, DynamicBatchesReachTheRealDeviceWithItsOwnDeclaration)
{
    // Answers a declaration of its own and remembers which one a batch was begun with, so the two
    // can be compared.
    struct BatchingDevice : RecordingGfxDevice
    {
        // A declaration of its own, never read: the test compares addresses.
        VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout&) override
        {
            made = reinterpret_cast<VertexDeclaration*>(own);
            return made;
        }
        void BeginDynamicBatching(const VertexChannelBindings& pass, uint32_t channelMask,
                                  uint32_t vertexStride, VertexDeclaration* declaration, size_t vertexCount,
                                  size_t indexCount, GfxPrimitiveType topology) override
        {
            batched = declaration;
            // Passes the call on, so that the base class still records it.
            RecordingGfxDevice::BeginDynamicBatching(pass, channelMask, vertexStride, declaration,
                                                     vertexCount, indexCount, topology);
        }
        // Storage that only lends its address, which stands for the declaration.
        alignas(16) unsigned char own[64] = {};
        VertexDeclaration* made = nullptr;
        VertexDeclaration* batched = nullptr;
    };
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "direct");
        Watchdog watchdog;
        BatchingDevice* device = ORVEX_NEW(BatchingDevice, kMemGfxDevice)();
        std::unique_ptr<GfxDeviceClient> client(
            new GfxDeviceClient(threaded ? static_cast<uint32_t>(kGfxCreateThreaded) : 0u));
        ASSERT_TRUE(client->Start(kGfxRendererUnsupported, device));
        VertexChannelsLayout layout;
        std::memset(static_cast<void*>(&layout), 0, sizeof(layout));
        VertexDeclaration* proxy = client->GetVertexDeclaration(layout);
        const VertexChannelBindings pass{};
        client->BeginDynamicBatching(pass, 1, 12, proxy, 3, 3, kPrimitiveTriangles);
        client->EndDynamicBatching(0);
        // In threaded mode the worker fills made and batched, so they are read only after this.
        client->FinishRendering();
        ASSERT_NE(nullptr, device->made);
        // The client answers its own proxy; if both were the same address, the next check would
        // prove nothing.
        EXPECT_NE(proxy, device->made);
        EXPECT_EQ(device->made, device->batched);
    }
}
