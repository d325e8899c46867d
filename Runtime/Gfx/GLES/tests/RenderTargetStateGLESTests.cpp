/*
 * Exercises how render target sets become GL framebuffers: caching, clearing, resolving, and what
 * happens when a surface in use is destroyed. ActivateSet records a wanted set, and ApplyPending
 * or Clear then binds it, so the active and the applied set can differ for a while. The fixture
 * builds a stand-alone screen framebuffer as the back buffer, and its helpers create surfaces that
 * TearDown destroys. Tests check results both in the layer's own record of bindings and in GL
 * itself.
 */
#include "Runtime/Gfx/GLES/RenderTargetStateGLES.h"
#include "Runtime/Gfx/GLES/SurfaceStorageGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GLES/tests/ResourceTestSupportGLES.h"
#include "Testing/LogCapture.h"

namespace
{
// Surfaceless EGL has no framebuffer 0: the screen is a framebuffer of its
// own (RGBA8 colour, depth-stencil renderbuffer), handed in as the display
// layer does.
class RenderTargetStateGLESTest : public ResourceGLESTest
{
protected:
    void SetUp() override
    {
        ResourceGLESTest::SetUp();
        m_State = new RenderTargetStateGLES(m_Layer, nullptr);
        m_ScreenColor.width = m_ScreenColor.height = 16;
        m_ScreenColor.colorSurface = 1;
        m_ScreenColor.samples = 1;
        CreateColorSurfaceStorage(m_Layer, m_ScreenColor, kRowRGBA8);
        m_ScreenDepth.width = m_ScreenDepth.height = 16;
        m_ScreenDepth.samples = 1;
        CreateDepthSurfaceStorage(m_Layer, m_ScreenDepth, DepthRow());
        m_Screen = m_Layer.CreateFramebuffer();
        // Index 0 is the binding that GL_FRAMEBUFFER calls act on and index 1 the one for reading.
        // The bind has to come first, because the attachment calls below change whatever
        // framebuffer is bound.
        m_Layer.BindFramebuffer(0, m_Screen);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  m_ScreenColor.renderbuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  m_ScreenDepth.renderbuffer);
        m_State->SetBackBufferSurfaces(m_ScreenColor, m_ScreenDepth, m_Screen);
        // Activating records the back buffer as the wanted set and ApplyPending binds it, so each
        // test starts with the active and applied sets equal.
        m_State->ActivateSetByIndex(RenderTargetStateGLES::kBackBufferSet, true);
        m_State->ApplyPending();
    }
    void TearDown() override
    {
        // Going back to the back buffer first keeps the loop below from destroying an active
        // surface, which would log a warning and force a switch.
        m_State->ActivateSetByIndex(RenderTargetStateGLES::kBackBufferSet, false);
        m_State->ApplyPending();
        for (RenderSurfaceGLES* surface : m_Surfaces)
        {
            // DestroySurface gives up the GL objects and the framebuffers that use them, while the
            // record itself belongs to the fixture and is deleted separately.
            m_State->DestroySurface(surface, nullptr);
            delete surface;
        }
        delete m_State;
        m_Layer.DeleteFramebuffer(m_Screen, 0);
        m_Layer.DeleteRenderbuffer(m_ScreenColor.renderbuffer);
        m_Layer.DeleteRenderbuffer(m_ScreenDepth.renderbuffer);
        // The base class goes last: it detaches the call layer and checks glGetError, so errors
        // raised by the deletions above are caught too.
        ResourceGLESTest::TearDown();
    }
    int DepthRow() const { return m_Layer.translate()->depthFormatRow(1); }
    // The fixture owns the returned surface through m_Surfaces. Flags and dimension are set before
    // the storage is created, because they decide what gets allocated; with kSurfaceNoStorage
    // there is nothing to attach later. Tests use a different id each, since ids map to texture
    // names in a table outside the surface.
    RenderSurfaceGLES* ColorTexture(TextureID id, int dimension = 2, uint32_t flags = 0)
    {
        RenderSurfaceGLES* surface = new RenderSurfaceGLES();
        surface->textureID = id;
        surface->width = surface->height = 16;
        surface->samples = 1;
        surface->dimension = dimension;
        surface->flags = flags;
        surface->colorSurface = 1;
        CreateColorSurfaceStorage(m_Layer, *surface, kRowRGBA8);
        m_Surfaces.push_back(surface);
        return surface;
    }
    // No textureID is given, and the tests expect such a depth surface to be attached as a
    // renderbuffer.
    RenderSurfaceGLES* Depth(uint32_t flags = 0)
    {
        RenderSurfaceGLES* surface = new RenderSurfaceGLES();
        surface->width = surface->height = 16;
        surface->samples = 1;
        surface->flags = flags;
        CreateDepthSurfaceStorage(m_Layer, *surface, DepthRow());
        m_Surfaces.push_back(surface);
        return surface;
    }
    // A null colour gives a count of 0, so a depth-only set is possible. The mip level keeps its
    // default, and a test that needs another one sets it on the returned copy.
    static RenderTargetSetGLES Set(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int face = -1)
    {
        RenderTargetSetGLES set;
        set.color[0] = color;
        set.colorCount = color != nullptr ? 1 : 0;
        set.depth = depth;
        set.cubeFace = face;
        return set;
    }
    void Forget(RenderSurfaceGLES* surface)
    {
        // Call this after DestroySurface. Taking the pointer out of the list keeps TearDown from
        // destroying and deleting it again. The surface must be in the list, since erasing the end
        // iterator is undefined.
        m_Surfaces.erase(std::find(m_Surfaces.begin(), m_Surfaces.end(), surface));
        delete surface;
    }

    RenderTargetStateGLES* m_State = nullptr;
    RenderSurfaceGLES m_ScreenColor = {};
    RenderSurfaceGLES m_ScreenDepth = {};
    uint32_t m_Screen = 0;
    std::vector<RenderSurfaceGLES*> m_Surfaces;
};
} // namespace

TEST_F(RenderTargetStateGLESTest, TheBlitProgramIsBuiltOnceAndMadeAgainAfterADeviceReset)
{
    BlitProgramGLES* blit = m_State->GetBlitProgram();
    ASSERT_NE(nullptr, blit);
    const uint32_t program = blit->program();
    EXPECT_NE(0u, program);
    EXPECT_EQ(program, m_State->GetBlitProgram()->program());
    // A reset forgets the name without a GL call (the lost context took it),
    // and the next use builds the program anew.
    m_State->ReleaseAll();
    // The program still exists in GL, which proves that ReleaseAll did not delete it.
    EXPECT_EQ(static_cast<GLboolean>(GL_TRUE), glIsProgram(program));
    BlitProgramGLES* rebuilt = m_State->GetBlitProgram();
    ASSERT_NE(nullptr, rebuilt);
    EXPECT_NE(0u, rebuilt->program());
    // The old name is still in use, so GL cannot hand it out again and the rebuilt program must
    // have a different one.
    EXPECT_NE(program, rebuilt->program());
    glDeleteProgram(program); // this test's context was not lost
}

TEST_F(RenderTargetStateGLESTest, CubeFacesOfTheSameSurfacesGetTwoFramebuffers)
{
    RenderSurfaceGLES* cube = ColorTexture(5001, 4);
    RenderSurfaceGLES* depth = Depth();
    // The count is taken as a baseline, so framebuffers the state already holds do not matter.
    const size_t before = m_State->framebufferCount();
    const uint32_t a = m_State->GetOrCreateFramebuffer(Set(cube, depth, 0));
    const uint32_t b = m_State->GetOrCreateFramebuffer(Set(cube, depth, 1));
    EXPECT_NE(a, b);
    EXPECT_EQ(m_State->GetOrCreateFramebuffer(Set(cube, depth, 0)), a);
    // Three requests add two framebuffers: face 0 and face 1 each make one, and the repeated
    // request for face 0 finds the first again.
    EXPECT_EQ(m_State->framebufferCount(), before + 2);
    EXPECT_TRUE(m_Layer.CheckFramebuffer(b, 1));
}

TEST_F(RenderTargetStateGLESTest, StoragelessColourWithRealDepthIsADepthOnlyFramebuffer)
{
    RenderSurfaceGLES* color = ColorTexture(5002, 2, kSurfaceNoStorage);
    RenderSurfaceGLES* depth = Depth();
    const uint32_t framebuffer = m_State->GetOrCreateFramebuffer(Set(color, depth));
    EXPECT_TRUE(m_Layer.CheckFramebuffer(framebuffer, 1));
    m_Layer.BindFramebuffer(0, framebuffer);
    // Starting at -1 tells an unanswered query from GL_NONE, which is 0.
    GLint type = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    EXPECT_EQ(type, GL_NONE);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    EXPECT_EQ(type, GL_RENDERBUFFER);
    // The draw buffer query belongs to ES 3, so the ES 2 context stops at the attachment checks.
    if (m_ES3)
    {
        GLint drawBuffer = -1;
        glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
        EXPECT_EQ(drawBuffer, GL_NONE);
    }
    // Its key is the depth surface's alone.
    EXPECT_EQ(m_State->GetFramebufferForDepthSurface(depth), framebuffer);
}

TEST_F(RenderTargetStateGLESTest, DestroyingASurfaceOfTheAppliedSetReappliesTheActiveSet)
{
    RenderSurfaceGLES* first = ColorTexture(5003);
    RenderSurfaceGLES* second = ColorTexture(5004);
    m_State->ActivateSet(Set(first, nullptr));
    m_State->ApplyPending();
    // No ApplyPending follows on purpose: second is now active while first is still the applied
    // set and bound in GL.
    m_State->ActivateSet(Set(second, nullptr));
    EXPECT_EQ(m_State->set(RenderTargetStateGLES::kAppliedSet).color[0], first);
    m_State->DestroySurface(first, nullptr);
    Forget(first);
    // Destroying first had to move the binding off its framebuffer, and it did so by applying the
    // waiting set rather than the back buffer.
    EXPECT_EQ(m_State->set(RenderTargetStateGLES::kAppliedSet).color[0], second);
    EXPECT_EQ(m_Layer.boundFramebuffer(0), m_State->activeFramebuffer());
    // The id no longer maps to a texture name, so a later lookup cannot reach the deleted texture.
    EXPECT_EQ(GetTextureNameGLES(5003), 0u);
}

TEST_F(RenderTargetStateGLESTest, DestroyingTheActiveSurfaceSwitchesToTheBackBuffer)
{
    RenderSurfaceGLES* target = ColorTexture(5005);
    m_State->ActivateSet(Set(target, nullptr));
    m_State->ApplyPending();
    {
        LogCapture log;
        // The expectation is registered before the destroy call that logs the message.
        log.Expect("RenderTexture warning: Destroying active render texture. Switching to main context.");
        m_State->DestroySurface(target, nullptr);
    }
    Forget(target);
    EXPECT_EQ(m_State->set(RenderTargetStateGLES::kActiveSet).color[0],
              m_State->set(RenderTargetStateGLES::kBackBufferSet).color[0]);
    EXPECT_EQ(m_Layer.boundFramebuffer(0), m_Screen);
}

TEST_F(RenderTargetStateGLESTest, IncompleteFramebufferIsReportedOnlyWithReportBit0)
{
    // A framebuffer without attachments is incomplete by definition, which gives a failure that
    // does not depend on the driver's formats.
    uint32_t empty = m_Layer.CreateFramebuffer();
    {
        LogCapture log;
        EXPECT_FALSE(m_Layer.CheckFramebuffer(empty, 0));
        EXPECT_EQ(log.Count("OPENGL ERROR"), 0);
    }
    {
        LogCapture log;
        log.Expect("OPENGL ERROR, framebuffer fail: INCOMPLETE_MISSING_ATTACHMENT\nDetailed description:\n");
        EXPECT_FALSE(m_Layer.CheckFramebuffer(empty, 1));
    }
    // The check needs the framebuffer bound to ask GL about it, so it must put the earlier binding
    // back.
    EXPECT_EQ(m_Layer.boundFramebuffer(0), m_Screen);
    // The second argument is the framebuffer to bind instead if the deleted one is still bound.
    m_Layer.DeleteFramebuffer(empty, m_Screen);
}

TEST_F(RenderTargetStateGLESTest, DepthClearWithoutDepthStorageClearsNothing)
{
    RenderSurfaceGLES* color = ColorTexture(5006);
    RenderSurfaceGLES* depth = Depth(kSurfaceNoStorage);
    m_State->ActivateSet(Set(color, depth));
    // Counts are cleared after the set is activated, so what is counted below comes from Clear
    // alone.
    m_Layer.ClearCallCounts();
    const float black[4] = {0, 0, 0, 1};
    m_State->Clear(kGfxClearDepth, black, 1.0f, 0);
    EXPECT_EQ(m_Layer.callCount(kGL_Clear), 0u);
    // Clear skips the GL clear but still applies the pending set, so drawing afterwards goes to
    // the right target.
    EXPECT_TRUE(m_State->applied());
}

TEST_F(RenderTargetStateGLESTest, ClearOfA16x16TargetReadsBackTheColourExactly)
{
    RenderSurfaceGLES* color = ColorTexture(5007);
    m_State->ActivateSet(Set(color, nullptr));
    // These values fall on whole bytes: 0.2, 0.4 and 0.8 times 255 are 51, 102 and 204, so the
    // comparison needs no tolerance.
    const float colour[4] = {0.2f, 0.4f, 0.8f, 1.0f};
    m_State->Clear(kGfxClearColor, colour, 1.0f, 0);
    // ApplyPending was not called. Clear applied the set itself and the viewport grew to the full
    // target.
    EXPECT_EQ(m_State->appliedViewport(), (RectInt{0, 0, 16, 16}));
    m_Layer.BindFramebuffer(1, m_State->activeFramebuffer());
    const uint32_t expected = 51u | 102u << 8 | 204u << 16 | 255u << 24;
    // Corners and an inner pixel together would reveal a clear cut short by a leftover scissor or
    // viewport.
    const int probes[][2] = {{0, 0}, {15, 15}, {7, 9}, {15, 0}};
    for (const auto& probe : probes)
        EXPECT_EQ(ReadPixel(probe[0], probe[1]), expected) << probe[0] << "," << probe[1];
}

TEST_F(RenderTargetStateGLESTest, DeletingTheReadFramebufferRebindsTheBackBuffer)
{
    if (!m_ES3)
        GTEST_SKIP() << "separate read binding is ES 3";
    RenderSurfaceGLES* color = ColorTexture(5008);
    uint32_t framebuffer = m_State->GetFramebufferForColorSurface(color);
    m_Layer.BindFramebuffer(1, framebuffer);
    m_Layer.DeleteFramebuffer(framebuffer, m_Screen);
    // The name is passed by reference and overwritten with all bits set, so the caller cannot
    // reuse a deleted framebuffer by accident.
    EXPECT_EQ(framebuffer, 0xFFFFFFFFu);
    EXPECT_EQ(m_Layer.boundFramebuffer(1), m_Screen);
    GLint bound = 0;
    // Asking GL as well shows that the real binding moved and not just the layer's record of it.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), m_Screen);
}

TEST_F(RenderTargetStateGLESTest, OtherContextsDropFramebuffersOfDeletedSurfacesWhenCurrent)
{
    ContextMapGLES contexts;
    // Made-up addresses are enough here, as they serve to tell the map's entries apart.
    const void* kFirst = reinterpret_cast<const void*>(0x100);
    const void* kSecond = reinterpret_cast<const void*>(0x200);
    ContextEntryGLES* first = contexts.SetCurrentContext(m_Layer, kFirst);
    ContextEntryGLES* second = contexts.SetCurrentContext(m_Layer, kSecond);
    ASSERT_NE(first, second);
    RenderSurfaceGLES* color = ColorTexture(5009);
    // The framebuffer is made through the first entry's state although the second is the current
    // one, which sets up the deferred case.
    first->state->GetFramebufferForColorSurface(color);
    EXPECT_EQ(first->state->framebufferCount(), 1u);
    // The second context is current: the first one's framebuffer waits.
    contexts.QueueSurfaceDeletion(*color);
    // The value 1 is expected to lead back to the first entry instead of adding a third, and the
    // size check at the end confirms it. Making the entry current is what carries out the queued
    // deletion.
    EXPECT_EQ(contexts.SetCurrentContext(m_Layer, reinterpret_cast<const void*>(1)), first);
    EXPECT_EQ(first->state->framebufferCount(), 0u);
    EXPECT_EQ(contexts.size(), 2u);
}

TEST_F(RenderTargetStateGLESTest, ResolveCopiesTheSourceColourAndRestoresBindings)
{
    if (!GetGraphicsCaps().gles.hasFramebufferBlit)
        GTEST_SKIP() << "no framebuffer blits";
    RenderSurfaceGLES* source = ColorTexture(5010);
    RenderSurfaceGLES* destination = ColorTexture(5011);
    m_State->ActivateSet(Set(source, nullptr));
    const float colour[4] = {0.2f, 0.8f, 0.4f, 1.0f};
    m_State->Clear(kGfxClearColor, colour, 1.0f, 0);
    const uint32_t from = m_State->activeFramebuffer();
    const uint32_t to = m_State->GetFramebufferForColorSurface(destination);
    m_Layer.ResolveFramebuffer(from, 3, to, 16, 16, 0);
    // The resolve has to bind framebuffers of its own, so this checks that the draw binding is
    // back on the source.
    EXPECT_EQ(m_Layer.boundFramebuffer(0), from);
    m_Layer.BindFramebuffer(1, to);
    // Green and blue differ, so a swapped channel would show: 0.2, 0.8, 0.4 and 1.0 become 51,
    // 204, 102 and 255 from the lowest byte up.
    EXPECT_EQ(ReadPixel(8, 8), 51u | 204u << 8 | 102u << 16 | 255u << 24);
}

TEST_F(RenderTargetStateGLESTest, MipLevelWithoutSupportRendersToLevelZero)
{
    // This overrides the global record for the running test; the base TearDown restores the
    // defaults.
    GetGraphicsCaps().gles.hasRenderToMipLevels = false;
    RenderSurfaceGLES* color = ColorTexture(5012, 2, kSurfaceMipmapped);
    RenderTargetSetGLES set = Set(color, nullptr);
    set.mipLevel = 1;
    uint32_t framebuffer = 0;
    {
        LogCapture log;
        log.Expect("Warning: Rendering to mipmap levels other than zero is not supported on this device");
        framebuffer = m_State->GetOrCreateFramebuffer(set);
    }
    m_Layer.BindFramebuffer(0, framebuffer);
    GLint level = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &level);
    // Level 1 was asked for, but the texture is attached at level 0, so the framebuffer is still
    // usable after the warning.
    EXPECT_EQ(level, 0);
}

TEST_F(RenderTargetStateGLESTest, SetupBackBufferMakesTheDefaultRecordsEverySet)
{
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
    m_State->SetupBackBuffer(m_Screen, &color, &depth);
    // The two pointers are outputs: they now point at records inside the state object, so they are
    // valid no longer than the state and must not be deleted by the caller.
    EXPECT_EQ(color, &m_State->backBufferColor());
    EXPECT_EQ(depth, &m_State->backBufferDepth());
    EXPECT_EQ(color->colorSurface, 1);
    EXPECT_EQ(m_State->set(RenderTargetStateGLES::kActiveSet).color[0], color);
    EXPECT_EQ(m_State->set(RenderTargetStateGLES::kAppliedSet).depth, depth);
    EXPECT_EQ(m_State->backBufferFramebuffer(), m_Screen);
    EXPECT_EQ(m_State->activeFramebuffer(), m_Screen);
    // Looking up the back buffer set has to return the framebuffer handed in, not build a new one
    // from its surfaces.
    EXPECT_EQ(m_State->GetOrCreateFramebuffer(m_State->set(RenderTargetStateGLES::kBackBufferSet)), m_Screen);
}
