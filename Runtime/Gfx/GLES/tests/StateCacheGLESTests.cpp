/*
 * Checks which GL calls the call layer sends on and which ones its shadow of the GL state filters
 * out, on a real context. The tests drive m_Layer and then compare its call counts, its own record
 * of the state or what the driver reports through raw glGet calls. Counts need tracing, which the
 * fixture turns on after Init, and ClearCallCounts separates the setup from the calls under test.
 * Raw gl calls go past the shadow, so a test puts the state back or calls ResetState before it
 * relies on filtering again.
 */
#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/Graphics/GLESTestContext.h"

namespace
{
// A call layer initialised on the test context, counting its GL calls.
class StateCacheGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_NE(GetGLESTestContext(), nullptr);
        // The capabilities are one shared object that tests overwrite, such as hasDrawBaseVertex
        // below, so they start from the defaults here and go back to them in TearDown.
        GetGraphicsCaps().SetDefaults();
        int level = GetGLESTestContextMajorVersion() >= 3 ? kGfxLevelES3 : kGfxLevelES2;
        ConsoleCapture console;
        m_Layer.Init(level);
        m_Layer.SetTracing(true);
    }
    void TearDown() override
    {
        // Errors the bogus names provoke are the driver's answer, not the test's subject.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        // m_Layer is destroyed with the fixture after TearDown, so the global pointer is cleared
        // first and cannot dangle.
        SetCallLayerGLES(nullptr);
        GetGraphicsCaps().SetDefaults();
    }
    uint32_t Calls() const { return m_Layer.totalCallCount(); }

    CallLayerGLES m_Layer;
};

// Enabled, read mask, write mask, front compare/pass/fail/depth-fail, back the same.
const uint8_t kStencilA[11] = {1, 255, 255, 3, 2, 0, 0, 5, 2, 0, 0};
} // namespace

TEST_F(StateCacheGLESTest, RedundantProgramAndEnableAreFilteredOnlyOnceValid)
{
    // Before the first ResetState the cache is not valid, so equal calls both go through and each
    // pair counts 2.
    m_Layer.UseProgram(7);
    m_Layer.UseProgram(7);
    EXPECT_EQ(m_Layer.callCount(kGL_UseProgram), 2u);
    m_Layer.Enable(23);
    m_Layer.Enable(23);
    EXPECT_EQ(m_Layer.callCount(kGL_Enable), 2u);

    // From here only changes pass: UseProgram(7) twice counts 1, and Enable, Enable, Disable,
    // Disable counts one of each.
    m_Layer.ResetState();
    EXPECT_TRUE(m_Layer.cacheValid());
    m_Layer.ClearCallCounts();
    m_Layer.UseProgram(7);
    m_Layer.UseProgram(7);
    EXPECT_EQ(m_Layer.callCount(kGL_UseProgram), 1u);
    m_Layer.Enable(23);
    m_Layer.Enable(23);
    m_Layer.Disable(23);
    m_Layer.Disable(23);
    EXPECT_EQ(m_Layer.callCount(kGL_Enable), 1u);
    EXPECT_EQ(m_Layer.callCount(kGL_Disable), 1u);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST) == GL_FALSE);
    // Cull mode 3 is only recorded.
    m_Layer.ClearCallCounts();
    m_Layer.SetCullMode(3);
    EXPECT_EQ(m_Layer.cullMode(), 3);
    EXPECT_EQ(Calls(), 0u);
}

TEST_F(StateCacheGLESTest, FramebufferAndStencilAreFilteredEvenWhenTheCacheIsNotValid)
{
    // Set up by hand without the layer's own Init or a ResetState, so its cache is still not
    // valid, as checked below.
    CallLayerGLES fresh;
    fresh.LoadEntryPoints(m_Layer.level());
    fresh.translate()->Init(m_Layer.level());
    fresh.SetTracing(true);
    fresh.BindFramebuffer(0, 0);
    EXPECT_EQ(fresh.totalCallCount(), 0u);
    EXPECT_FALSE(fresh.cacheValid());

    m_Layer.ResetState();
    // The front bytes 3 and 2 of kStencilA come out as GL_EQUAL and GL_REPLACE, the back compare 5
    // as GL_GREATER. The compares differ so that mixed-up faces would show.
    m_Layer.SetStencilState(kStencilA, 3);
    GLint front = 0, back = 0, pass = 0;
    glGetIntegerv(GL_STENCIL_FUNC, &front);
    glGetIntegerv(GL_STENCIL_BACK_FUNC, &back);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &pass);
    EXPECT_EQ(front, GL_EQUAL);
    EXPECT_EQ(back, GL_GREATER);
    EXPECT_EQ(pass, GL_REPLACE);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST) == GL_TRUE);
    // The stencil shadow still holds after a reset: the same state with reference 3 sends nothing,
    // while a reference of 4 alone counts as a change.
    m_Layer.ResetState();
    m_Layer.ClearCallCounts();
    m_Layer.SetStencilState(kStencilA, 3);
    EXPECT_EQ(Calls(), 0u);
    m_Layer.SetStencilState(kStencilA, 4);
    EXPECT_GT(Calls(), 0u);
}

TEST_F(StateCacheGLESTest, StencilOnlyClearAndSingleInstanceDraws)
{
    m_Layer.ResetState();
    m_Layer.ClearCallCounts();
    const float color[4] = {0, 0, 0, 1};
    // Only the stencil bit is set, so a total of 2 proves that no colour or depth clear value is
    // sent.
    m_Layer.Clear(GL_STENCIL_BUFFER_BIT, color, 1.0f, 0);
    EXPECT_EQ(m_Layer.callCount(kGL_ClearStencil), 1u);
    EXPECT_EQ(m_Layer.callCount(kGL_Clear), 1u);
    EXPECT_EQ(Calls(), 2u);

    m_Layer.ClearCallCounts();
    m_Layer.DrawArrays(0, 0, 3, 1);
    EXPECT_EQ(m_Layer.callCount(kGL_DrawArrays), 1u);
    EXPECT_EQ(m_Layer.callCount(kGL_DrawArraysInstanced), 0u);

    // A base vertex without base-vertex draws is dropped, not passed on.
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // Bound through the layer to keep its shadow in step with the driver; the raw glBufferData
    // then fills this buffer.
    m_Layer.BindElementArrayBuffer(buffer);
    const GLushort indices[3] = {0, 1, 2};
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    GetGraphicsCaps().gles.hasDrawBaseVertex = false;
    m_Layer.ClearCallCounts();
    m_Layer.DrawElements(0, 0, 3, 5, 1);
    EXPECT_EQ(m_Layer.callCount(kGL_DrawElements), 1u);
    EXPECT_EQ(m_Layer.callCount(kGL_DrawElementsBaseVertex), 0u);
    m_Layer.BindElementArrayBuffer(0);
    glDeleteBuffers(1, &buffer);
}

TEST_F(StateCacheGLESTest, ResetLeavesUnitZeroActiveWithTextureZeroEverywhere)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    const int units = std::min(GetGraphicsCaps().maxTextureImageUnits, 32);
    ASSERT_GT(units, 1);
    // Binds past the layer: with 16 units the texture sits on units 15 and 1, and unit 1 stays
    // active. The shadow knows nothing of this, yet ResetState has to undo it.
    glActiveTexture(GL_TEXTURE0 + units - 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, texture);

    m_Layer.ResetState();
    EXPECT_EQ(m_Layer.activeTextureUnit(), 0);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    for (int unit = 0; unit < units; ++unit)
    {
        EXPECT_EQ(m_Layer.boundTexture(unit), 0u);
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0) << unit;
    }
    // The loop left the last unit active without the shadow knowing, so unit 0 is put back before
    // filtering is tested.
    glActiveTexture(GL_TEXTURE0);
    // The shadow now filters a rebind of the same texture on the same unit.
    m_Layer.ClearCallCounts();
    m_Layer.SetTexture(3, texture, 2);
    m_Layer.SetTexture(3, texture, 2);
    EXPECT_EQ(m_Layer.callCount(kGL_BindTexture), 1u);
    EXPECT_EQ(m_Layer.callCount(kGL_ActiveTexture), 1u);
    // Unbinds the texture first, so the shadow does not keep a name that the raw delete frees.
    m_Layer.ResetState();
    glDeleteTextures(1, &texture);
}
