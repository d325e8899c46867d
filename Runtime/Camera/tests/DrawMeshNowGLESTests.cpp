// DrawMeshNow on the software rasteriser: a unit quad moved by its world
// matrix, drawn with a program made the way shaders make theirs (text ->
// compiled-program blob -> the program type's factory) that reads positions
// through the model-view-projection matrix and vertex colours. The quad has
// no colours, so the device's default white stream feeds them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/ImmediateMeshDrawing.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Shaders/GpuProgramBlob/ReadGpuProgramBlob.h"
#include "Testing/GpuProgramBlobWriter.h"

namespace
{
// Adds a program, its parameter output and a mesh to the base fixture. The device can be null
// after the base SetUp, so both SetUp and TearDown test for it.
class DrawMeshNowGLESTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        // DrawMeshNow takes no device argument, so the fixture's device is made the current one.
        if (m_Device != nullptr)
            SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            // Empty shader stages are bound first, so that the device does not go on using the
            // program and parameters freed below.
            const GpuProgram* none[kShaderStageCount] = {};
            const GpuProgramParamTable* noParams[kShaderStageCount] = {};
            const uint8_t* noValues[kShaderStageCount] = {};
            m_Device->SetShadersThreadable(none, noParams, noValues);
            // Deleting null does nothing, so this also holds when MakeProgram stopped before it
            // had a program.
            delete m_Program;
            m_Program = nullptr;
            m_Output.reset();
            if (m_Mesh != nullptr)
                DestroyAndFreeObject(m_Mesh);
            SetGfxDevice(nullptr);
        }
        GfxDeviceGLESTest::TearDown();
    }
    // Builds the program and binds it. Returns false when the blob cannot be read or the program
    // is missing or unsupported, and the test asserts on the result.
    bool MakeProgram()
    {
        const bool es3 = m_ES3;
        const std::string in = es3 ? "in" : "attribute";
        const std::string varyingOut = es3 ? "out" : "varying";
        const std::string varyingIn = es3 ? "in" : "varying";
        // One text holds both stages, each in its own #ifdef. GLSL ES 3.00 wants the #version line
        // first, ahead of the first #ifdef. Without that line the text counts as version 1.00,
        // which has attribute, varying and gl_FragColor instead of in, out and a declared output.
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
        // The type has to follow the same flag as the text, or the factory would get source in the
        // other dialect.
        description.programType = es3 ? 4 : 5;
        description.code = text;
        const std::vector<uint8_t> bytes = GpuProgramBlobWriter::Write(description);
        std::unique_ptr<Tintforge::ParsedSubProgram> record =
            ReadGpuProgramBlob(bytes.data(), bytes.data() + bytes.size());
        if (record == nullptr)
            return false;
        m_Output = std::make_unique<CreateGpuProgramOutput>();
        // The output keeps a plain pointer to the name set, so the set is a member and outlives
        // this function.
        m_Output->names = &m_Names;
        m_Program = CreateGpuProgram(m_Device->GetRenderer(), record->programType, record->code.data(),
                                     record->code.size(), *m_Output);
        if (m_Program == nullptr || !m_Program->IsSupported())
            return false;
        // Only the first slot is filled and the rest become null, since the one program was made
        // from the text of both stages.
        const GpuProgram* programs[kShaderStageCount] = {m_Program};
        const GpuProgramParamTable* params[kShaderStageCount] = {m_Output->params};
        const uint8_t* values[kShaderStageCount] = {};
        m_Device->SetShadersThreadable(programs, params, values);
        return true;
    }

    GpuProgram* m_Program = nullptr;
    std::unique_ptr<CreateGpuProgramOutput> m_Output;
    PropertyNameIDSet m_Names;
    Mesh* m_Mesh = nullptr;
};
} // namespace

TEST_F(DrawMeshNowGLESTest, UnitQuadCoversThePixelsItsWorldMatrixPutsItOn)
{
    ASSERT_TRUE(MakeProgram());
    m_Mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister));
    const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0),
                                   Vector3f(0.5f, 0.5f, 0), Vector3f(-0.5f, 0.5f, 0)};
    m_Mesh->SetVertices(positions, 4);
    // Two triangles share the diagonal from vertex 0 to vertex 2 and wind the same way,
    // counter-clockwise in x and y.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(m_Mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));

    m_Device->BeginFrame();
    m_Device->SetRasterState(m_Device->CreateRasterState(GfxRasterState{0, 0, 0.0f}));
    m_Device->Clear(kGfxClearAll, ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    Matrix4x4f identity, world;
    // With identity view and projection, world units are clip units, and the world matrix alone
    // decides where the quad lands.
    identity.SetIdentity();
    m_Device->SetProjectionMatrix(identity);
    m_Device->SetViewMatrix(identity);
    world.SetTranslate(Vector3f(0.25f, 0.0f, 0.0f));
    DrawMeshNow(*m_Output->channels, *m_Mesh, world, 0);
    std::vector<uint8_t> pixels(size_t(kScreenSize) * kScreenSize * 4);
    ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, kScreenSize, kScreenSize, pixels.data()));
    m_Device->EndFrame();
    // The translation was meant for that one draw: afterwards the device must report identity, not
    // the matrix passed in.
    EXPECT_EQ(m_Device->GetWorldMatrix(), identity);

    // Pixel i's centre lies at (i + 0.5) / 8 - 1 in clip space. The quad
    // spans [-0.25, 0.75] in x (pixels 6 to 13) and [-0.5, 0.5] in y (4 to 11).
    auto inX = [](int i) { return i >= 6 && i <= 13; };
    // Pixel 4 has its centre at -0.4375 and pixel 11 at 0.4375, both inside; pixels 3 and 12 lie
    // at -0.5625 and 0.5625, outside. No centre falls on an edge, so the result does not hang on
    // how the rasteriser settles ties.
    auto inY = [](int i) { return i >= 4 && i <= 11; };
    int covered = 0;
    for (int y = 0; y < kScreenSize; ++y)
    {
        for (int x = 0; x < kScreenSize; ++x)
        {
            // Rows are packed without gaps, four bytes a pixel: on the 16-pixel screen, pixel (6,
            // 4) starts at byte (4 * 16 + 6) * 4 = 280. Rows 4 to 11 mirror onto themselves, so
            // the check holds whether the capture starts at the top or the bottom row.
            const uint8_t* pixel = &pixels[(size_t(y) * kScreenSize + x) * 4];
            const uint8_t expected = inX(x) && inY(y) ? 255 : 0;
            covered += pixel[0] == 255 ? 1 : 0;
            ASSERT_EQ(pixel[0], expected) << x << ", " << y;
            ASSERT_EQ(pixel[1], expected) << x << ", " << y;
            ASSERT_EQ(pixel[2], expected) << x << ", " << y;
        }
    }
    EXPECT_EQ(covered, 8 * 8);
}
