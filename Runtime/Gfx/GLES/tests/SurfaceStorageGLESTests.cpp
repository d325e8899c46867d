/*
 * Checks how render surfaces and sparse textures get their GL storage. The surface tests fill a
 * RenderSurfaceGLES, pass it to the colour or depth storage function and read the result from the
 * struct, from the driver or from the texture name registered under textureID. The sparse test
 * swaps entry points of the call layer for fakes that count, so the driver needs no sparse
 * support. Renderbuffers are handed to Keep and deleted in TearDown, while a test that makes a
 * texture deletes it and removes its record itself.
 */
#include "Runtime/Gfx/GLES/SurfaceStorageGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GLES/tests/ResourceTestSupportGLES.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

namespace
{
// A driver with sparse textures, for the registry: 16 x 16 pages, 8 sparse levels.
int s_Commits = 0;
// The counters are globals because the fakes are plain functions with GL signatures; the test
// zeroes them before each group of calls it measures.
int s_SubImages = 0;
// Ignores which property is asked for, so page width and height both come out as 16.
void FakeGetInternalformativ(GLenum, GLenum, GLenum, GLsizei, GLint* params)
{
    *params = 16;
}
// This fake and the next swallow their calls, so the sparse texture gets no real storage.
void FakeTexParameteri(GLenum, GLenum, GLint) {}
void FakeTexStorage2D(GLenum, GLsizei, GLenum, GLsizei, GLsizei) {}
void FakeGetTexParameteriv(GLenum, GLenum, GLint* params)
{
    *params = 8;
}
void FakeTexPageCommitment(GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLboolean)
{
    ++s_Commits;
}
void FakeTexSubImage2D(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)
{
    ++s_SubImages;
}

class SurfaceStorageGLESTest : public ResourceGLESTest
{
protected:
    void TearDown() override
    {
        // Still needs the layer, so the base fixture is torn down last. It also runs after a
        // failed assertion, when the rest of the test body may have been left out.
        for (uint32_t& name : m_Renderbuffers)
            m_Layer.DeleteRenderbuffer(name);
        ResourceGLESTest::TearDown();
    }
    // Call it after the storage is made, as it copies the names the surface holds at that moment.
    // The stencil name may be 0 when there is no separate stencil renderbuffer.
    void Keep(RenderSurfaceGLES& surface)
    {
        m_Renderbuffers.push_back(surface.renderbuffer);
        m_Renderbuffers.push_back(surface.stencilRenderbuffer);
    }
    std::vector<uint32_t> m_Renderbuffers;
};
} // namespace

TEST_F(SurfaceStorageGLESTest, SampleCountIsClampedToTheDeviceMaximum)
{
    // The surface asks for 8 samples against a limit of 4, and the clamped 4 is written back into
    // it. Its textureID stays 0, which gives it a renderbuffer instead of a texture.
    GetGraphicsCaps().gles.maxSamples = 4;
    RenderSurfaceGLES surface = {};
    surface.width = surface.height = 16;
    surface.samples = 8;
    surface.colorSurface = 1;
    CreateColorSurfaceStorage(m_Layer, surface, kRowRGBA8);
    Keep(surface);
    EXPECT_EQ(surface.samples, 4);
    EXPECT_EQ(surface.formatRow, kRowRGBA8);
    EXPECT_NE(surface.renderbuffer, 0u);
    EXPECT_EQ(glIsRenderbuffer(surface.renderbuffer), GL_TRUE);
}

TEST_F(SurfaceStorageGLESTest, DepthWithStencilWithoutPackedDepthStencilGetsASeparateStencilRenderbuffer)
{
    int row = 0;
    // Row 0 doubles as the not-found value, so the search starts at 1 and stops at the first
    // match.
    for (int i = 1; i < kFormatRowCountGLES && row == 0; ++i)
        if (m_Layer.translate()->IsDepthStencilFormat(i))
            row = i;
    if (row == 0)
        GTEST_SKIP() << "no depth-stencil row";
    // Overridden so that the path with two renderbuffers is taken whatever the driver offers.
    GetGraphicsCaps().gles.hasPackedDepthStencil = false;
    GetGraphicsCaps().renderTextureStencil = true;
    RenderSurfaceGLES surface = {};
    surface.width = surface.height = 16;
    CreateDepthSurfaceStorage(m_Layer, surface, row);
    Keep(surface);
    EXPECT_NE(surface.renderbuffer, 0u);
    EXPECT_NE(surface.stencilRenderbuffer, 0u);
    EXPECT_NE(surface.stencilRenderbuffer, surface.renderbuffer);
    // With packed depth-stencil the one renderbuffer serves both.
    GetGraphicsCaps().gles.hasPackedDepthStencil = true;
    RenderSurfaceGLES packed = {};
    packed.width = packed.height = 16;
    CreateDepthSurfaceStorage(m_Layer, packed, row);
    Keep(packed);
    EXPECT_EQ(packed.stencilRenderbuffer, 0u);
}

// A stereo device that takes the surfaces made for it, or leaves them.
struct FakeVRDevice : IVRDevice
{
    bool takes = false;
    int asked = 0;
    uint32_t texture = 0;
    bool SkipsPresentWait() override { return false; }
    // The answer decides who makes the storage: true leaves the texture to the device, false lets
    // the back end go on.
    bool CreateSurfaceTexture(uint32_t glTexture, RenderSurfaceBase&) override
    {
        ++asked;
        texture = glTexture;
        return takes;
    }
    void NotifyStereoDevice(int, void*) override {}
};

TEST_F(SurfaceStorageGLESTest, ASurfaceMadeForTheStereoDeviceIsTheDevicesWhenItTakesIt)
{
    // A new GL texture wraps with GL_REPEAT and the back end sets clamping along with its storage,
    // so the wrap mode tells whether the back end did the work. In the last case the device would
    // take the surface but is not asked, because the flag is missing.
    struct Case
    {
        int flags;
        bool takes;
        int asked;
        GLint wrap; // GL_REPEAT: the back end made no storage
    } const cases[] = {{kSurfaceForVRDevice, true, 1, GL_REPEAT},
                       {kSurfaceForVRDevice, false, 1, GL_CLAMP_TO_EDGE},
                       {0, true, 0, GL_CLAMP_TO_EDGE}};
    for (const Case& c : cases)
    {
        FakeVRDevice device;
        device.takes = c.takes;
        SetVRDeviceInterface(&device);
        RenderSurfaceGLES surface = {};
        surface.textureID = 4102;
        surface.width = surface.height = 8;
        surface.dimension = 2;
        surface.flags = c.flags;
        CreateColorSurfaceStorage(m_Layer, surface, kRowRGBA8);
        // The device lives on the stack of this pass, so the global pointer is cleared before it
        // goes out of scope.
        SetVRDeviceInterface(nullptr);
        uint32_t name = GetTextureNameGLES(4102);
        ASSERT_NE(name, 0u);
        EXPECT_EQ(c.asked, device.asked) << c.flags << c.takes;
        if (c.asked > 0)
        {
            EXPECT_EQ(name, device.texture);
        }
        glBindTexture(GL_TEXTURE_2D, name);
        GLint wrap = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(c.wrap, wrap) << c.flags << c.takes;
        glBindTexture(GL_TEXTURE_2D, 0);
        // The raw binds above went past the shadow, so it is brought back in line before the layer
        // deletes the texture.
        m_Layer.ResetState();
        m_Layer.DeleteTexture(name);
        // The next pass uses id 4102 again, and a record left behind would name a deleted texture.
        RemoveTextureRecordGLES(4102);
    }
}

TEST_F(SurfaceStorageGLESTest, TextureSurfaceGetsTextureStorageAndBilinearClamp)
{
    RenderSurfaceGLES surface = {};
    surface.textureID = 4101;
    surface.width = surface.height = 8;
    surface.dimension = 2;
    CreateColorSurfaceStorage(m_Layer, surface, kRowRGBA8);
    const uint32_t name = GetTextureNameGLES(4101);
    ASSERT_NE(name, 0u);
    EXPECT_EQ(surface.renderbuffer, 0u);
    glBindTexture(GL_TEXTURE_2D, name);
    GLint filter = 0, wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(filter, GL_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_Layer.ResetState();
    // DeleteTexture writes to its argument, so the const name is copied first.
    uint32_t doomed = name;
    m_Layer.DeleteTexture(doomed);
    RemoveTextureRecordGLES(4101);
}

TEST_F(SurfaceStorageGLESTest, SparseTileUpdatesCommitOnlySparseLevels)
{
    s_Commits = s_SubImages = 0;
    // The two arrays pair up by position, and the same index later puts the real entry point back.
    const int entries[] = {kGL_GetInternalformativ, kGL_TexParameteri,     kGL_TexStorage2D,
                           kGL_GetTexParameteriv,   kGL_TexPageCommitment, kGL_TexSubImage2D};
    void* fakes[] = {
        reinterpret_cast<void*>(&FakeGetInternalformativ), reinterpret_cast<void*>(&FakeTexParameteri),
        reinterpret_cast<void*>(&FakeTexStorage2D),        reinterpret_cast<void*>(&FakeGetTexParameteriv),
        reinterpret_cast<void*>(&FakeTexPageCommitment),   reinterpret_cast<void*>(&FakeTexSubImage2D)};
    void* real[6];
    for (int i = 0; i < 6; ++i)
    {
        real[i] = m_Layer.entry(entries[i]);
        m_Layer.setEntry(entries[i], fakes[i]);
    }
    SparseTexturesGLES sparse;
    // A 1024 texture has 11 levels, 0 to 10. With 8 sparse ones, levels 0 to 7 are committed tile
    // by tile and 8 to 10 form the tail, which Create commits once. The tile size comes back
    // packed, 16 in the low and 16 in the high 32 bits.
    const uint64_t tiles = sparse.Create(m_Layer, 4102, 1024, 1024, kRowRGBA8, 11);
    EXPECT_EQ(tiles, 16u | (uint64_t(16) << 32));
    ASSERT_NE(sparse.Find(4102), nullptr);
    EXPECT_EQ(sparse.Find(4102)->sparseLevels, 8);
    EXPECT_EQ(s_Commits, 1); // the mip tail

    const uint8_t data[16 * 16 * 4] = {};
    s_Commits = s_SubImages = 0;
    // Level 9 lies in the tail, which is already committed: data is uploaded without another
    // commit, and null does nothing at all.
    sparse.UpdateTile(m_Layer, 4102, 0, 0, 9, data);
    EXPECT_EQ(s_Commits, 0);
    EXPECT_EQ(s_SubImages, 1);
    sparse.UpdateTile(m_Layer, 4102, 0, 0, 9, nullptr);
    EXPECT_EQ(s_Commits, 0);
    EXPECT_EQ(s_SubImages, 1);
    // Level 2 is sparse, so even a null tile costs one commitment call, but there is nothing to
    // upload.
    sparse.UpdateTile(m_Layer, 4102, 1, 1, 2, nullptr);
    EXPECT_EQ(s_Commits, 1);
    EXPECT_EQ(s_SubImages, 1);

    sparse.Delete(9999);
    EXPECT_EQ(sparse.size(), 1u);
    sparse.Delete(4102);
    EXPECT_EQ(sparse.size(), 0u);
    // The id is no longer registered, so the update is ignored and the count stays at 1.
    sparse.UpdateTile(m_Layer, 4102, 0, 0, 0, data);
    EXPECT_EQ(s_SubImages, 1);
    for (int i = 0; i < 6; ++i)
        m_Layer.setEntry(entries[i], real[i]);
    uint32_t name = GetTextureNameGLES(4102);
    m_Layer.DeleteTexture(name);
    RemoveTextureRecordGLES(4102);
}
