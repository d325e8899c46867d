// Sprite renderers on the software rasteriser: the single draw and the
// batched draw through the OpenGL ES device's dynamic vertex buffer, with a
// program that reads positions through the model-view-projection matrix and
// the sprite's vertex colour.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/GpuProgramBlob/ReadGpuProgramBlob.h"
#include "Testing/GpuProgramBlobWriter.h"

namespace
{
// Puts the device that the base fixture made in place as the global one, and owns the program,
// sprite and object a test creates. m_Device can be null after the base SetUp, which is why both
// SetUp and TearDown check it.
class SpriteRendererGLESTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        if (m_Device != nullptr)
            SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            // Order matters from here on: pending geometry jobs finish first, then the program is
            // unbound before it is deleted, and the object goes before the sprite it shows. The
            // global device is cleared before the base fixture tears its device down.
            m_Device->SyncAllGeometryJobs();
            const GpuProgram* none[kShaderStageCount] = {};
            const GpuProgramParamTable* noParams[kShaderStageCount] = {};
            const uint8_t* noValues[kShaderStageCount] = {};
            m_Device->SetShadersThreadable(none, noParams, noValues);
            delete m_Program;
            m_Program = nullptr;
            m_Output.reset();
            if (m_Object != nullptr)
                DestroyObjectImmediate(m_Object, 0);
            if (m_Sprite != nullptr)
                DestroyAndFreeObject(m_Sprite);
            SetGfxDevice(nullptr);
        }
        GfxDeviceGLESTest::TearDown();
    }
    // Builds one program for either language version and binds it. The text has both stages under
    // VERTEX and FRAGMENT and swaps only the keywords: in and out for ES 3, attribute, varying and
    // gl_FragColor otherwise. Returns false if the blob can't be read or the program isn't
    // supported, so callers must assert on it before drawing.
    bool MakeProgram()
    {
        const bool es3 = m_ES3;
        const std::string in = es3 ? "in" : "attribute";
        const std::string varyingOut = es3 ? "out" : "varying";
        const std::string varyingIn = es3 ? "in" : "varying";
        const std::string text =
            std::string(es3 ? "#version 300 es\n" : "") + "#ifdef VERTEX\n" + in + " vec4 _glesVertex;\n" +
            in + " vec4 _glesColor;\nuniform mat4 glstate_matrix_mvp;\n" + varyingOut +
            " vec4 color;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }\n"
            "#endif\n#ifdef FRAGMENT\nprecision mediump float;\n" +
            varyingIn + " vec4 color;\n" +
            (es3 ? "out vec4 result;\nvoid main() { result = color; }\n"
                 : "void main() { gl_FragColor = color; }\n") +
            "#endif\n";
        GpuProgramBlobDescription description;
        // The type must agree with the text chosen above: 4 goes with the version 300 source, 5
        // with the other one.
        description.programType = es3 ? 4 : 5;
        description.code = text;
        // The source is packed into a blob and read back, so the program is created from a parsed
        // record and not straight from the string.
        const std::vector<uint8_t> bytes = GpuProgramBlobWriter::Write(description);
        std::unique_ptr<Tintforge::ParsedSubProgram> record =
            ReadGpuProgramBlob(bytes.data(), bytes.data() + bytes.size());
        if (record == nullptr)
            return false;
        // Kept in the fixture because the draws need its channels and the device is given its
        // params; TearDown resets it only after the program is unbound.
        m_Output = std::make_unique<CreateGpuProgramOutput>();
        m_Output->names = &m_Names;
        m_Program = CreateGpuProgram(m_Device->GetRenderer(), record->programType, record->code.data(),
                                     record->code.size(), *m_Output);
        if (m_Program == nullptr || !m_Program->IsSupported())
            return false;
        // Only the first slot is filled. The remaining ones are null through the initialiser, and
        // so are all the value pointers.
        const GpuProgram* programs[kShaderStageCount] = {m_Program};
        const GpuProgramParamTable* params[kShaderStageCount] = {m_Output->params};
        const uint8_t* values[kShaderStageCount] = {};
        m_Device->SetShadersThreadable(programs, params, values);
        return true;
    }
    // A sprite from x 0.25 to 1 and y 0 to 0.5 (clip space with identity
    // matrices) on a renderer tinted orange.
    SpriteRenderer& MakeRenderer()
    {
        // Call this once per test: a second call would overwrite m_Sprite and m_Object, and
        // TearDown destroys only what they point to last.
        m_Sprite =
            static_cast<Sprite*>(ProduceObject(Sprite::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SharedSpriteRenderData& data = *m_Sprite->GetRenderData().sharedData;
        const float corners[4][2] = {{0.25f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.5f}, {0.25f, 0.5f}};
        for (const auto& corner : corners)
        {
            SpriteVertex vertex;
            vertex.pos = Vector3f(corner[0], corner[1], 0.0f);
            vertex.uv = Vector2f(0.0f, 0.0f);
            data.vertices.push_back(vertex);
        }
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        data.indices.assign(indices, indices + 6);
        m_Object = &CreateGameObject("sprite", "Transform", "SpriteRenderer", nullptr);
        SpriteRenderer& renderer =
            *static_cast<SpriteRenderer*>(m_Object->FindComponentByExactClassID(SpriteRenderer::kClassID));
        renderer.SetSprite(m_Sprite->GetInstanceID());
        renderer.SetColor(ColorRGBA(1.0f, 0.5f, 0.0f, 1.0f));
        return renderer;
    }
    void BeginFrame()
    {
        m_Device->BeginFrame();
        m_Device->SetRasterState(m_Device->CreateRasterState(GfxRasterState{0, 0, 0.0f}));
        m_Device->Clear(kGfxClearAll, ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        // With identity matrices a sprite's own units are clip-space units, so the covered pixels
        // can be worked out from its corners.
        Matrix4x4f identity;
        m_Device->SetProjectionMatrix(identity);
        m_Device->SetViewMatrix(identity);
        m_Device->SetWorldMatrix(identity);
    }
    // Pixel i's centre lies at (i + 0.5) / 8 - 1 in clip space; rows count up.
    void ExpectOrangeExactlyWhere(bool (*covered)(int x, int y))
    {
        // Reads the whole screen while the frame is still open, then ends the frame and checks
        // inside and outside pixels alike, so a stray pixel fails as surely as a missing one.
        std::vector<uint8_t> pixels(size_t(kScreenSize) * kScreenSize * 4);
        ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, kScreenSize, kScreenSize, pixels.data()));
        m_Device->EndFrame();
        for (int y = 0; y < kScreenSize; ++y)
        {
            for (int x = 0; x < kScreenSize; ++x)
            {
                const uint8_t* pixel = &pixels[(size_t(y) * kScreenSize + x) * 4];
                const bool inside = covered(x, y);
                ASSERT_EQ(pixel[0], inside ? 255 : 0) << x << ", " << y;
                // Green is 0.5 x 255 = 127.5, which may round either way, hence the tolerance of
                // 1. Red and blue are exact.
                ASSERT_NEAR(pixel[1], inside ? 128 : 0, 1) << x << ", " << y;
                ASSERT_EQ(pixel[2], 0) << x << ", " << y;
            }
        }
    }

    GpuProgram* m_Program = nullptr;
    std::unique_ptr<CreateGpuProgramOutput> m_Output;
    PropertyNameIDSet m_Names;
    Sprite* m_Sprite = nullptr;
    GameObject* m_Object = nullptr;
};
} // namespace

// Flipping turns x 0.25 to 1 into -1 to -0.25. Pixel 5 has its centre at 5.5 / 8 - 1 = -0.3125 and
// is covered; pixel 6 at -0.1875 is not. Rows 8 to 11 have centres from 0.0625 to 0.4375.
TEST_F(SpriteRendererGLESTest, FlippedSpriteCoversThePixelsLeftOfItsPivot)
{
    ASSERT_TRUE(MakeProgram());
    SpriteRenderer& renderer = MakeRenderer();
    renderer.SetFlipX(true);
    BeginFrame();
    renderer.Render(0, *m_Output->channels);
    // x in [-1, -0.25]: pixels 0 to 5; y in [0, 0.5]: rows 8 to 11.
    ExpectOrangeExactlyWhere([](int x, int y) { return x <= 5 && y >= 8 && y <= 11; });
}

// The device's world matrix stays identity, so the second sprite can only land elsewhere if the
// batched path put the node's matrix into the vertices. Moved by (-1.25, -1), x 0.25 to 1 becomes
// -1 to -0.25 and y 0 to 0.5 becomes -1 to -0.5.
TEST_F(SpriteRendererGLESTest, BatchedSpritesAreDrawnInWorldSpace)
{
    ASSERT_TRUE(MakeProgram());
    SpriteRenderer& renderer = MakeRenderer();
    RenderNodeQueue queue;
    DrawItem items[2];
    for (int k = 0; k < 2; ++k)
    {
        RenderNode& node = queue.nodes[queue.AddNode()];
        node.renderer = static_cast<BaseRenderer*>(&renderer);
        if (k == 1)
            node.worldMatrix.SetPosition(Vector3f(-1.25f, -1.0f, 0.0f));
        // The queue starts empty, so the node added in round k has index k.
        items[k].nodeIndex = k;
    }
    DrawRun run;
    run.items = items;
    run.count = 2;
    BeginFrame();
    SpriteRenderer::RenderMultiple(queue, run, *m_Output->channels);
    // The first at x [0.25, 1], y [0, 0.5]; the second at x [-1, -0.25], y [-1, -0.5].
    ExpectOrangeExactlyWhere([](int x, int y)
                             { return (x >= 10 && y >= 8 && y <= 11) || (x <= 5 && y <= 3); });
}
