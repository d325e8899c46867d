/*
 * Checks which device calls a ComputeBuffer makes, using recording devices in place of real ones.
 * Buffer IDs are taken from and returned to the real device, while create, upload, copy and
 * destroy go to the current one. Most tests clear the log after constructing their buffers, so
 * that only the calls under test remain in it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Gfx/GfxDevice/ComputeBuffer.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
class ComputeBufferTests : public testing::Test
{
protected:
    RecordingGfxDevice device;
    RecordingGfxDevice realDevice;
};
} // namespace

TEST_F(ComputeBufferTests, CreationTakesTheIDFromTheRealDevice)
{
    // Declared before the buffer and so destroyed after it, which keeps both devices installed
    // while the buffer's destructor releases it.
    ScopedGfxDevice scope(&device, &realDevice);
    ComputeBuffer buffer(10, 8, 0x4);

    ASSERT_EQ(1, realDevice.Count("CreateComputeBufferID"));
    EXPECT_EQ(0, device.Count("CreateComputeBufferID"));
    EXPECT_EQ(1u, buffer.GetBufferID());
    // Asserted before the element access below, which would be out of range on an empty log.
    ASSERT_EQ(1u, device.Calls().size());
    const RecordingGfxDevice::Call& create = device.Calls()[0];
    EXPECT_EQ("CreateComputeBuffer", create.name);
    // The recorded arguments are, in order, the ID, the element count, the stride and the type
    // flags.
    EXPECT_EQ(1, create.a);
    EXPECT_EQ(10, create.b);
    EXPECT_EQ(8, create.c);
    EXPECT_EQ(0x4, create.d);
}

TEST_F(ComputeBufferTests, SetDataUploadsWholeElementsThatFit)
{
    ScopedGfxDevice scope(&device);
    struct Case
    {
        size_t count;
        size_t stride;
        size_t byteCount;
        int64_t uploaded;
    };
    // Ten elements of 8 bytes hold 80, so 100 bytes are cut to 80. Of 20 bytes only two whole
    // elements fit, 16 bytes, and the last 4 are dropped. A stride of 0 must not cause a division
    // by zero; it still makes one call, with 0 bytes.
    const Case cases[] = {
        {10, 8, 100, 80},
        {10, 8, 20, 16},
        {10, 8, 80, 80},
        {10, 0, 100, 0},
    };
    std::vector<uint8_t> data(100);
    // Every byte differs, so an upload from the wrong offset would not match.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    for (const Case& c : cases)
    {
        ComputeBuffer buffer(c.count, c.stride, 0);
        device.ClearCalls();
        buffer.SetData(data.data(), c.byteCount);
        ASSERT_EQ(1u, device.Calls().size());
        EXPECT_EQ("SetComputeBufferData", device.Calls()[0].name);
        EXPECT_EQ(static_cast<int64_t>(buffer.GetBufferID()), device.Calls()[0].a);
        EXPECT_EQ(c.uploaded, device.Calls()[0].b) << c.byteCount << " bytes, stride " << c.stride;
        EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + c.uploaded), device.LastUpload());
    }
}

TEST_F(ComputeBufferTests, SetDataIgnoresNullOrEmptyData)
{
    ScopedGfxDevice scope(&device);
    ComputeBuffer buffer(10, 8, 0);
    device.ClearCalls();
    uint8_t byte = 0;
    // Each call breaks one condition only: a null pointer with a size, then a valid pointer with
    // size 0.
    buffer.SetData(nullptr, 8);
    buffer.SetData(&byte, 0);
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(ComputeBufferTests, CopyCountNeedsACounterOnTheSource)
{
    ScopedGfxDevice scope(&device);
    struct Case
    {
        uint32_t sourceType;
        int expectedCopies;
    };
    // Flag 0x2 or 0x4 on the source permits the copy, and 0x6 has both; 0x0 and 0x1 have neither,
    // so no call is made.
    const Case cases[] = {{0x0, 0}, {0x1, 0}, {0x2, 1}, {0x4, 1}, {0x6, 1}};
    for (const Case& c : cases)
    {
        ComputeBuffer source(4, 4, c.sourceType);
        ComputeBuffer destination(4, 4, 0);
        // Drops the two creation calls, so a copy, if made, is the first entry.
        device.ClearCalls();
        ComputeBuffer::CopyCount(&source, &destination, 12);
        ASSERT_EQ(c.expectedCopies, device.Count("CopyComputeBufferCount")) << "type " << c.sourceType;
        if (c.expectedCopies == 1)
        {
            EXPECT_EQ(static_cast<int64_t>(source.GetBufferID()), device.Calls()[0].a);
            EXPECT_EQ(static_cast<int64_t>(destination.GetBufferID()), device.Calls()[0].b);
            EXPECT_EQ(12, device.Calls()[0].c);
        }
    }
    // This buffer has the counter flag, so a null partner is the only reason left for the copies
    // to be skipped.
    ComputeBuffer counter(4, 4, 0x2);
    device.ClearCalls();
    ComputeBuffer::CopyCount(&counter, nullptr, 0);
    ComputeBuffer::CopyCount(nullptr, &counter, 0);
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(ComputeBufferTests, ReleaseDestroysOnceAndLeavesAnInertBuffer)
{
    ScopedGfxDevice scope(&device, &realDevice);
    ComputeBuffer buffer(10, 8, 0x2);
    ComputeBuffer other(10, 8, 0x2);
    // Saved now because GetBufferID returns 0 once the buffer is released.
    uint32_t id = buffer.GetBufferID();
    device.ClearCalls();
    realDevice.ClearCalls();

    buffer.Release();
    EXPECT_EQ(0u, buffer.GetBufferID());
    ASSERT_EQ(1u, device.Calls().size());
    EXPECT_EQ("DestroyComputeBuffer", device.Calls()[0].name);
    EXPECT_EQ(static_cast<int64_t>(id), device.Calls()[0].a);
    ASSERT_EQ(1u, realDevice.Calls().size());
    EXPECT_EQ("FreeComputeBufferID", realDevice.Calls()[0].name);
    EXPECT_EQ(static_cast<int64_t>(id), realDevice.Calls()[0].a);

    // From here on the released buffer must stay silent. The other buffer is live and has a
    // counter, so a copy in either direction can be stopped only by the released one.
    device.ClearCalls();
    realDevice.ClearCalls();
    uint8_t data[16] = {};
    buffer.SetData(data, sizeof(data));
    ComputeBuffer::CopyCount(&buffer, &other, 0);
    ComputeBuffer::CopyCount(&other, &buffer, 0);
    buffer.Release();
    // Checked while the other buffer is still alive, since its destructor will add calls to both
    // logs.
    EXPECT_TRUE(device.Calls().empty());
    EXPECT_TRUE(realDevice.Calls().empty());
}

TEST_F(ComputeBufferTests, DestructorReleases)
{
    ScopedGfxDevice scope(&device);
    {
        // The inner block ends the buffer's life while the device scope is still in place.
        ComputeBuffer buffer(1, 4, 0);
    }
    // With a single device given to the scope, that device receives both the destroy call and the
    // return of the ID.
    EXPECT_EQ(1, device.Count("DestroyComputeBuffer"));
    EXPECT_EQ(1, device.Count("FreeComputeBufferID"));
}
