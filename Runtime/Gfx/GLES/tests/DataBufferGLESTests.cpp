/*
 * Checks when released data buffers become reusable, which buffer an Acquire may hand back and
 * when idle ones are destroyed, then which GL calls real uploads cost. The pool tests move time
 * along with NextFrame and read the free and pending counts, without a context. The others run a
 * call layer on the test context and compare its call counts and GL's own binding state. Pool,
 * current call layer and graphics caps are shared by the whole process, so the fixtures put them
 * back after each test.
 */
#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/DataBufferGLES.h"
#include "Runtime/Gfx/GLES/UniformBufferSetGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/Graphics/GLESTestContext.h"
#include "Testing/LogCapture.h"

namespace
{
// Pool rules only: the buffers never get storage, so no GL call is made.
class DataBufferPoolGLESTest : public testing::Test
{
protected:
    // A test counts frames from zero and expects empty lists, so neither the frame number nor any
    // buffer may carry over from the test before.
    void TearDown() override { DataBufferPoolGLES::DestroyPool(); }
    DataBufferPoolGLES& pool() { return DataBufferPoolGLES::GetPool(); }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            pool().NextFrame();
    }
};

// A call layer on the test context, counting its GL calls.
class DataBufferGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetGLESTestContext(), nullptr);
        GetGraphicsCaps().SetDefaults();
        m_ES3 = GetGLESTestContextMajorVersion() >= 3;
        int level = m_ES3 ? kGfxLevelES3 : kGfxLevelES2;
        ConsoleCapture console;
        m_Layer.Init(level);
        m_Layer.ResetState();
        m_Layer.SetTracing(true);
    }
    void TearDown() override
    {
        // The pool goes first, while the call layer its buffers upload through is still the
        // current one.
        DataBufferPoolGLES::DestroyPool();
        SetCallLayerGLES(nullptr);
        GetGraphicsCaps().SetDefaults();
        // GL keeps an error until it is read, so one raised anywhere in the test body shows up
        // here.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    CallLayerGLES m_Layer;
    bool m_ES3 = false;
};
} // namespace

TEST_F(DataBufferPoolGLESTest, BufferReleasedInUseBecomesFreeOnTheFourthFrame)
{
    // Used in frame 5, the buffer is still in flight in frame 8, three frames later, and free in
    // frame 9, four later.
    Frames(5);
    DataBufferGLES* buffer = pool().Acquire(256, 1, false);
    buffer->MarkUsed();
    EXPECT_TRUE(buffer->IsInFlight());
    buffer->Release();
    EXPECT_EQ(pool().pendingCount(), 1u);
    Frames(3);
    EXPECT_EQ(pool().pendingCount(), 1u);
    EXPECT_EQ(pool().freeCount(1), 0u);
    EXPECT_TRUE(buffer->IsInFlight());
    Frames(1);
    EXPECT_EQ(pool().pendingCount(), 0u);
    EXPECT_EQ(pool().freeCount(1), 1u);
    EXPECT_FALSE(buffer->IsInFlight());
    // Idle long enough, a buffer goes straight to the free list.
    DataBufferGLES* other = pool().Acquire(64, 2, false);
    other->Release();
    EXPECT_EQ(pool().pendingCount(), 0u);
    EXPECT_EQ(pool().freeCount(2), 1u);
}

TEST_F(DataBufferPoolGLESTest, ReuseNeedsASizeBelowTwiceTheRequest)
{
    // Ten frames on, a buffer never marked used counts as idle, so each Release below puts it on
    // the free list at once.
    Frames(10);
    DataBufferGLES* twice = pool().Acquire(2000, 4, false);
    twice->Release();
    ASSERT_EQ(pool().freeCount(4), 1u);
    // 2000 is not below 2 * 1000, so a new buffer is made and the old one stays free. For 1999 the
    // limit is 3998 and the 2000-byte buffer fits.
    DataBufferGLES* fresh = pool().Acquire(1000, 4, false);
    EXPECT_NE(fresh, twice);
    EXPECT_EQ(pool().freeCount(4), 1u);
    DataBufferGLES* fits = pool().Acquire(1999, 4, false);
    EXPECT_EQ(fits, twice) << "a request of 1999 takes the 2000-byte buffer";
    fits->Release();
    fresh->Release();
    DataBufferGLES* almost = pool().Acquire(1999, 5, false);
    almost->Release();
    // Another usage's list is never searched.
    EXPECT_EQ(pool().freeCount(5), 1u);
    // The other side of the same limit: 1999 is just below 2 * 1000, so this buffer is taken.
    DataBufferGLES* reused = pool().Acquire(1000, 5, false);
    EXPECT_EQ(reused, almost);
    reused->Release();
}

TEST_F(DataBufferPoolGLESTest, TrimDestroysLargeIdleBuffersSoonerThanSmallOnes)
{
    // The large buffer is last used in frame 1, the other two in frame 2. Each has a usage of its
    // own, so freeCount tells which one was trimmed.
    Frames(1);
    DataBufferGLES* large = pool().Acquire(600000, 0, false);
    large->MarkUsed();
    large->Release();
    Frames(1);
    DataBufferGLES* small = pool().Acquire(100, 7, false);
    small->MarkUsed();
    small->Release();
    DataBufferGLES* largeLater = pool().Acquire(600000, 3, false);
    largeLater->MarkUsed();
    largeLater->Release();
    Frames(8); // frame 10: the large buffer idle 9 frames, the later one 8
    EXPECT_EQ(pool().frame(), 10u);
    EXPECT_EQ(pool().freeCount(0), 0u);
    EXPECT_EQ(pool().freeCount(3), 1u);
    EXPECT_EQ(pool().freeCount(7), 1u);
    Frames(50); // frame 60: the small buffer idle 58 frames
    EXPECT_EQ(pool().freeCount(7), 1u);
    // Frame 70: the small buffer has been idle 68 frames. The test only fixes that its limit lies
    // above 58 and at or below 68.
    Frames(10);
    EXPECT_EQ(pool().freeCount(7), 0u);
}

TEST_F(DataBufferPoolGLESTest, InvalidUsageIsReportedAndFallsBack)
{
    EXPECT_EQ(BufferTargetForUsageGLES(11), kInvalidBufferTargetGLES);
    EXPECT_EQ(BufferTargetForUsageGLES(-1), kInvalidBufferTargetGLES);
    ConsoleCapture console;
    DataBufferGLES* buffer = pool().Acquire(16, 11, false);
    EXPECT_EQ(console.text(), "ERROR: Invalid DataBufferGLES usage: 11");
    EXPECT_EQ(buffer->glUsage(), static_cast<uint32_t>(GL_DYNAMIC_DRAW));
    buffer->Release();
    // No frame has passed since the buffer was made, yet the release leaves nothing pending.
    EXPECT_EQ(pool().pendingCount(), 0u);
}

TEST_F(DataBufferGLESTest, FullUpdateWithoutStorageUploadsWithBufferDataOnly)
{
    DataBufferGLES* buffer = DataBufferPoolGLES::GetPool().Acquire(64, 1, false);
    EXPECT_FALSE(buffer->hasStorage());
    const uint8_t data[64] = {1, 2, 3};
    m_Layer.ClearCallCounts();
    // The update covers all 64 bytes, so glBufferData can create the storage and fill it in one
    // call.
    buffer->Update(0, sizeof(data), data);
    EXPECT_TRUE(buffer->hasStorage());
    EXPECT_NE(buffer->name(), 0u);
    EXPECT_EQ(m_Layer.callCount(kGL_BufferData), 1u);
    EXPECT_EQ(m_Layer.callCount(kGL_BufferSubData), 0u);
    // A partial update then goes through sub-data.
    buffer->Update(8, 4, data);
    EXPECT_EQ(m_Layer.callCount(kGL_BufferSubData), 1u);
    buffer->Release();
}

TEST_F(DataBufferGLESTest, UniformEntryWrittenTwiceWithOneValueUploadsOnce)
{
    if (!m_ES3)
        GTEST_SKIP() << "uniform buffers need OpenGL ES 3";
    UniformBufferSetGLES set;
    set.Create(12, 64);
    // Creating the same id and size again adds no entry, so the count stays at 1.
    set.Create(12, 64);
    EXPECT_EQ(set.count(), 1u);
    const int entry = set.FindAndBind(12, 0, 64);
    ASSERT_EQ(entry, 0);
    // The size is part of the match: entry 12 has 64 bytes, so asking for 32 finds nothing and
    // gives -1.
    EXPECT_EQ(set.FindAndBind(12, -1, 32), -1);
    // Flushes what creating the entry left to upload, so that the count below holds only the two
    // writes.
    set.UploadAndBind();
    m_Layer.ClearCallCounts();
    const float value = 2.5f;
    set.Write(entry, 16, &value, 4);
    EXPECT_TRUE(set.dirty(entry));
    set.UploadAndBind();
    // The bytes equal those already stored, so the entry stays clean and the next UploadAndBind
    // sends nothing.
    set.Write(entry, 16, &value, 4);
    EXPECT_FALSE(set.dirty(entry));
    set.UploadAndBind();
    EXPECT_EQ(m_Layer.callCount(kGL_BufferSubData), 1u);
    GLint bound = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), set.bufferName(entry));

    LogCapture capture;
    capture.Expect("must be below 65536", 2);
    // The id is over the limit here and the size in the next call. Each logs once and adds no
    // entry.
    set.Create(65536, 16);
    set.Create(3, 70000);
    EXPECT_EQ(set.count(), 1u);
    set.Clear();
    EXPECT_EQ(set.count(), 0u);
}

TEST_F(DataBufferGLESTest, ABindingPointHoldsTheBufferLastGivenIt)
{
    if (!m_ES3)
        GTEST_SKIP() << "uniform buffers need OpenGL ES 3";
    UniformBufferSetGLES set;
    set.Create(12, 64);
    set.Create(13, 64);
    // Two programs' blocks on binding point 1, the later program's first in the set.
    const int later = set.FindAndBind(12, -1, 64);
    const int earlier = set.FindAndBind(13, 1, 64);
    EXPECT_EQ(set.FindAndBind(12, 1, 64), later);
    // Entry 12 asked for point 1 last, though entry 13 comes after it in the set. If both kept the
    // point, binding in set order would leave 13 there.
    set.UploadAndBind();
    GLint bound = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 1, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), set.bufferName(later));
    EXPECT_EQ(set.FindAndBind(13, 1, 64), earlier);
    set.UploadAndBind();
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 1, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), set.bufferName(earlier));
    set.Clear();
}
