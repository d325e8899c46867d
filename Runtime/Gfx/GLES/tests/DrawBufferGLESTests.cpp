/*
 * Checks how vertex and index buffers choose, replace and fill the pooled data buffer behind them,
 * and that vertex declarations are cached by layout. Updates are followed through dataBuffer() and
 * the pool's counts. Writes go from BeginWrite to EndWrite, either into mapped GL memory or,
 * without range mapping, into a shadow copy that EndWrite uploads.
 */
#include <cstring>

#include "Runtime/Gfx/GLES/DrawBufferGLES.h"
#include "Runtime/Gfx/GLES/tests/ResourceTestSupportGLES.h"

namespace
{
class DrawBufferGLESTest : public ResourceGLESTest
{
protected:
    void SetUp() override
    {
        ResourceGLESTest::SetUp();
        // Past the first frames, a buffer nothing drew from is not in flight.
        for (int i = 0; i < 5; ++i)
            DataBufferPoolGLES::GetPool().NextFrame();
    }
    void TearDown() override
    {
        // The data buffers go back to the pool before the base fixture tears down what they depend
        // on.
        m_Vertices.ReleaseDataBuffer();
        m_Indices.ReleaseDataBuffer();
        ResourceGLESTest::TearDown();
    }
    VertexBufferGLES m_Vertices;
    IndexBufferGLES m_Indices;
    uint8_t m_Data[256] = {};
};
} // namespace

TEST_F(DrawBufferGLESTest, ModeChangeReleasesTheDataBuffer)
{
    m_Vertices.Update(0, 7, 64, m_Data);
    DataBufferGLES* first = m_Vertices.dataBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->usage(), 0);
    EXPECT_EQ(m_Vertices.updateValue, 7);
    // The mode selects the usage: modes 0 and 1 give a vertex buffer usages 0 and 1, and mode 2
    // gives an index buffer usage 6. A buffer of another usage cannot be kept.
    m_Vertices.Update(1, 7, 64, m_Data);
    ASSERT_NE(m_Vertices.dataBuffer(), nullptr);
    EXPECT_EQ(m_Vertices.dataBuffer()->usage(), 1);
    // The sum accepts the old buffer on either list, free or still pending.
    EXPECT_EQ(DataBufferPoolGLES::GetPool().freeCount(0) + DataBufferPoolGLES::GetPool().pendingCount(), 1u);
    m_Indices.Update(2, 0, 32, m_Data);
    EXPECT_EQ(m_Indices.dataBuffer()->usage(), 6);
}

TEST_F(DrawBufferGLESTest, SecondSameSizeUpdateAfterADrawTakesAnotherBuffer)
{
    m_Vertices.Update(1, 0, 64, m_Data);
    DataBufferGLES* first = m_Vertices.dataBuffer();
    // Nothing has drawn from the buffer yet, so it can be overwritten in place.
    m_Vertices.Update(1, 0, 64, m_Data);
    EXPECT_EQ(m_Vertices.dataBuffer(), first);
    first->MarkUsed(); // a draw read it
    // The buffer is now in flight, so it is left to the draw and waits on the pending list while
    // another takes the data.
    m_Vertices.Update(1, 0, 64, m_Data);
    EXPECT_NE(m_Vertices.dataBuffer(), first);
    EXPECT_EQ(DataBufferPoolGLES::GetPool().pendingCount(), 1u);
}

TEST_F(DrawBufferGLESTest, WriteOfSizeZeroMapsTheWholeBuffer)
{
    if (!GetGraphicsCaps().gles.hasMapBufferRange)
        GTEST_SKIP() << "no buffer range mapping";
    m_Vertices.Update(1, 0, 256, nullptr);
    uint8_t* memory = static_cast<uint8_t*>(m_Vertices.BeginWrite(0, 0));
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(m_Vertices.isMapped());
    GLint length = 0;
    glBindBuffer(GL_ARRAY_BUFFER, m_Vertices.dataBuffer()->name());
    // GL itself is asked for the mapped length, which shows that size 0 became all 256 bytes.
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_MAP_LENGTH, &length);
    EXPECT_EQ(length, 256);
    std::memset(memory, 0x5A, 256);
    m_Vertices.EndWrite(256);
    EXPECT_FALSE(m_Vertices.isMapped());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The binds above bypassed the call layer, so what it remembers of the bindings has to be
    // dropped.
    m_Layer.ResetState();
}

TEST_F(DrawBufferGLESTest, WithoutMappingStaticBuffersDropTheirShadowAndDynamicOnesKeepIt)
{
    GetGraphicsCaps().gles.hasMapBufferRange = false;
    m_Vertices.Update(0, 0, 128, nullptr);
    uint8_t* memory = static_cast<uint8_t*>(m_Vertices.BeginWrite(0, 0));
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(m_Vertices.shadow().size(), 128u);
    std::memset(memory, 1, 128);
    m_Layer.ClearCallCounts();
    m_Vertices.EndWrite(128);
    // Either upload call will do, as long as there is exactly one.
    EXPECT_EQ(m_Layer.callCount(kGL_BufferSubData) + m_Layer.callCount(kGL_BufferData), 1u);
    EXPECT_TRUE(m_Vertices.shadow().empty());
    // A capacity of 0 means the memory was given back, not just the contents cleared.
    EXPECT_EQ(m_Vertices.shadow().capacity(), 0u);

    m_Indices.Update(1, 0, 64, nullptr);
    // Offset 16, size 8: the pointer leads to byte 16 of the shadow, which still holds all 64
    // bytes afterwards.
    memory = static_cast<uint8_t*>(m_Indices.BeginWrite(16, 8));
    ASSERT_NE(memory, nullptr);
    std::memset(memory, 2, 8);
    m_Indices.EndWrite(8);
    EXPECT_EQ(m_Indices.shadow().size(), 64u);
    EXPECT_EQ(m_Indices.shadow()[16], 2);
}

TEST_F(DrawBufferGLESTest, DeclarationsCopyTheLayoutOncePerLayout)
{
    VertexDeclarationCacheGLES cache;
    VertexChannelsLayout layout{};
    layout.channels[0].dimension = 3;
    VertexDeclaration* a = cache.GetVertexDecl(layout);
    EXPECT_EQ(cache.GetVertexDecl(layout), a);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(static_cast<VertexDeclarationGLES*>(a)->layout() == layout);
    // Changes only the local layout. The first declaration has its own copy, so this one counts as
    // a new layout.
    layout.channels[2].offset = 1;
    EXPECT_NE(cache.GetVertexDecl(layout), a);
    EXPECT_EQ(cache.size(), 2u);
}
