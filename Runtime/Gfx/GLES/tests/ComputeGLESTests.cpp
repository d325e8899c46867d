// Compute buffers, compute programs, random-write targets and the memory
// barriers between GPU writes and later reads on the OpenGL ES device.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Gfx/GLES/Programs/GlslGpuProgramGLES.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
const char* const kDoubleSource = R"(#version 310 es
layout(local_size_x = 64) in;
layout(std430, binding = 0) buffer Values { int values[]; };
void main()
{
    uint i = gl_GlobalInvocationID.x;
    values[i] = values[i] * 2;
}
)";

const char* const kMatrixSource = R"(#version 310 es
layout(local_size_x = 1) in;
layout(std430, binding = 0) buffer Values { float values[]; };
uniform mat4 u_Matrix;
void main()
{
    values[0] = u_Matrix[3][2];
}
)";

// Compiles, but the declared function has no body: the link fails.
const char* const kUnlinkableSource = R"(#version 310 es
layout(local_size_x = 1) in;
layout(std430, binding = 0) buffer Values { int values[]; };
int Missing(int value);
void main()
{
    values[0] = Missing(values[0]);
}
)";

class ComputeGLESTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        if (m_Device != nullptr && !GetGraphicsCaps().computeShaders)
            GTEST_SKIP() << "compute needs OpenGL ES 3.1";
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            for (ComputeProgramHandle& program : m_Programs)
                m_Device->DestroyComputeProgram(program);
            for (int id : m_Buffers)
                m_Device->DestroyComputeBuffer(id);
        }
        GfxDeviceGLESTest::TearDown();
    }
    ComputeProgramHandle Program(const char* source)
    {
        ComputeProgramHandle program =
            m_Device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(source), std::strlen(source));
        m_Programs.push_back(program);
        return program;
    }
    int Buffer(size_t count, size_t stride, uint32_t flags = 0)
    {
        const int id = m_Device->CreateComputeBufferID();
        m_Device->CreateComputeBuffer(id, count, stride, flags);
        m_Buffers.push_back(id);
        return id;
    }
    static uint32_t ProgramName(ComputeProgramHandle program)
    {
        return static_cast<ComputeProgramGLES*>(program)->program;
    }

    std::vector<ComputeProgramHandle> m_Programs;
    std::vector<int> m_Buffers;
};
} // namespace

TEST_F(ComputeGLESTest, ADispatchDoublesEveryValueOfItsBuffer)
{
    ComputeProgramHandle program = Program(kDoubleSource);
    ASSERT_NE(program, nullptr);
    ASSERT_NE(ProgramName(program), 0u);
    const int id = Buffer(1024, 4);
    std::vector<int32_t> values(1024);
    for (int i = 0; i < 1024; ++i)
        values[i] = i - 300;
    m_Device->SetComputeBufferData(id, values.data(), values.size() * 4);
    m_Device->SetRandomWriteTargetBuffer(0, id);
    m_Device->DispatchComputeProgram(program, 1024 / 64, 1, 1);
    m_Device->ClearRandomWriteTargets();
    std::vector<int32_t> result(1024, 12345);
    m_Device->GetComputeBufferData(id, result.data(), result.size() * 4);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(result[i], 2 * (i - 300)) << i;
}

TEST_F(ComputeGLESTest, ABufferWrittenByADispatchGetsOneStorageBarrierBeforeADrawReadsIt)
{
    ComputeProgramHandle program = Program(kDoubleSource);
    const int id = Buffer(64, 4);
    m_Device->SetRandomWriteTargetBuffer(0, id);
    m_Device->DispatchComputeProgram(program, 1, 1, 1);
    m_Device->ClearRandomWriteTargets();
    MemoryBarriersGLES& barriers = m_Device->state().barriers;
    const uint64_t storageStamp = barriers.stamps[kBarrierShaderStorage];
    GL().ClearCallCounts();
    m_Device->BindStorageBuffer(id, 1, ComputeCounterInfoGLES{}, false, true, false);
    EXPECT_EQ(barriers.pending & MemoryBarriersGLES::Bit(kBarrierShaderStorage),
              MemoryBarriersGLES::Bit(kBarrierShaderStorage));
    m_Device->BeforeDrawCall();
    EXPECT_EQ(GL().callCount(kGL_MemoryBarrier), 1u);
    EXPECT_GT(barriers.stamps[kBarrierShaderStorage], storageStamp);
    // Bound again without a new write: no barrier.
    m_Device->BindStorageBuffer(id, 1, ComputeCounterInfoGLES{}, false, true, false);
    m_Device->BeforeDrawCall();
    EXPECT_EQ(GL().callCount(kGL_MemoryBarrier), 1u);
    EXPECT_EQ(barriers.pending, 0u);
}

TEST_F(ComputeGLESTest, RandomWriteTargetsKeepOneKindPerIndexAndRefuseIndexEight)
{
    const int id = Buffer(4, 4);
    m_Device->SetRandomWriteTargetBuffer(2, id);
    EXPECT_EQ(m_Device->randomWriteHighest(), 2);
    {
        LogCapture capture;
        capture.Expect("Random write target index out of bounds", 2);
        m_Device->SetRandomWriteTargetBuffer(8, id);
        m_Device->SetRandomWriteTargetTexture(8, m_Device->CreateTextureID());
        ASSERT_EQ(capture.Messages().size(), 2u);
        EXPECT_EQ(capture.Messages()[0].logType, kLogTypeWarning);
    }
    EXPECT_EQ(m_Device->randomWriteHighest(), 2);
    const TextureID texture = m_Device->CreateTextureID();
    m_Device->SetRandomWriteTargetTexture(2, texture);
    EXPECT_EQ(m_Device->randomWriteTexture(2), texture);
    EXPECT_EQ(m_Device->randomWriteBuffer(2), 0);
    EXPECT_TRUE(m_Device->HasActiveRandomWriteTarget());
    m_Device->ClearRandomWriteTargets();
    EXPECT_FALSE(m_Device->HasActiveRandomWriteTarget());
    EXPECT_EQ(m_Device->randomWriteTexture(2), TextureID());
}

TEST_F(ComputeGLESTest, AnImageOfAFormatWithoutImageUnitSupportIsNotBound)
{
    const TextureID texture = m_Device->CreateTextureID();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    m_Device->UploadTexture2D(texture, 2, pixel, sizeof pixel, 1, 1, 4, 1, 0, 0, 0);
    m_Device->SetRandomWriteTargetTexture(0, texture);
    GL().ClearCallCounts();
    {
        LogCapture capture;
        capture.Expect("Bad render texture format for random writes: Not supported as GL image unit format.");
        m_Device->BeforeDrawCall();
    }
    EXPECT_EQ(GL().callCount(kGL_BindImageTexture), 0u);
    m_Device->ClearRandomWriteTargets();
    m_Device->DeleteTexture(texture);
}

TEST_F(ComputeGLESTest, AMatrixUniformIsSetFromEnoughFloatsOnly)
{
    ComputeProgramHandle program = Program(kMatrixSource);
    ASSERT_NE(ProgramName(program), 0u);
    const GLint location = glGetUniformLocation(ProgramName(program), "u_Matrix");
    ASSERT_GE(location, 0);
    ComputeValueParamGLES param;
    param.location = location;
    param.baseType = 0;
    param.columns = 4;
    param.rows = 4;
    param.arraySize = 1;
    struct Case
    {
        int floats;
        const char* message;
        bool set;
    };
    const Case cases[] = {
        {16, nullptr, true},
        {20,
         "ComputeShader: Trying to set uniform with 20 elements whereas only 16 were expected. The excess "
         "data "
         "is being discarded.",
         true},
        {12,
         "ComputeShader: Trying to set uniform with 12 elements whereas 16 were expected. Could not set "
         "uniform.",
         false},
    };
    float marker = 1.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.floats);
        const float zeros[16] = {};
        m_Device->SetComputeUniform(program, param, 64, zeros);
        std::vector<float> values(std::max(c.floats, 16), 0.0f);
        values[14] = ++marker; // column 3, row 2
        {
            LogCapture capture;
            if (c.message != nullptr)
                capture.Expect(c.message);
            m_Device->SetComputeUniform(program, param, c.floats * 4, values.data());
        }
        float read[16] = {};
        glGetUniformfv(ProgramName(program), location, read);
        EXPECT_EQ(read[14], c.set ? marker : 0.0f);
    }
}

TEST_F(ComputeGLESTest, AProgramThatFailsToLinkIsReportedAndHoldsNoProgram)
{
    ComputeProgramHandle program;
    {
        LogCapture capture;
        capture.Expect("ERROR: Unable to link compute shader!");
        capture.Expect("GLSL link");
        program = Program(kUnlinkableSource);
    }
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(ProgramName(program), 0u);
    // Dispatching it does nothing.
    GL().ClearCallCounts();
    m_Device->DispatchComputeProgram(program, 1, 1, 1);
    EXPECT_EQ(GL().callCount(kGL_DispatchCompute), 0u);
}

TEST_F(ComputeGLESTest, MoreDataThanTheBufferHoldsReplacesItUnderTheSameID)
{
    const int id = Buffer(4, 4);
    const ComputeBufferGLES* record = m_Device->FindComputeBuffer(id);
    ASSERT_NE(record, nullptr);
    std::vector<int32_t> values(16);
    for (int i = 0; i < 16; ++i)
        values[i] = 7 * i;
    m_Device->SetComputeBufferData(id, values.data(), values.size() * 4);
    ASSERT_EQ(m_Device->FindComputeBuffer(id), record);
    EXPECT_GE(record->data->size(), 64u);
    std::vector<int32_t> result(16);
    m_Device->GetComputeBufferData(id, result.data(), result.size() * 4);
    EXPECT_EQ(result, values);
}

TEST_F(ComputeGLESTest, UnknownBuffersAndNullHandlesAreIgnoredSilently)
{
    int32_t value = 5;
    m_Device->SetComputeBufferData(987654, &value, 4);
    m_Device->GetComputeBufferData(987654, &value, 4);
    m_Device->SetComputeBufferData(0, &value, 4);
    m_Device->CopyComputeBufferCount(987654, 987655, 0);
    m_Device->DestroyComputeBuffer(987654);
    m_Device->DrawNullGeometryIndirect(kPrimitiveTriangles, 987654, 0);
    m_Device->DispatchComputeProgram(nullptr, 1, 1, 1);
    ComputeProgramHandle none = nullptr;
    m_Device->DestroyComputeProgram(none);
    m_Device->SetComputeUniform(nullptr, ComputeValueParamGLES{}, 4, &value);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(GL().callCount(kGL_DispatchCompute), 0u);
    EXPECT_EQ(GL().callCount(kGL_DrawArraysIndirect), 0u);
}

TEST_F(ComputeGLESTest, AnIndirectDrawIssuesTheCommandBarrierForArgumentsWrittenByTheGPU)
{
    const int id = Buffer(4, 4, ComputeBufferGLES::kFlagIndirectArguments);
    const uint32_t arguments[4] = {0, 1, 0, 0};
    m_Device->SetComputeBufferData(id, arguments, sizeof arguments);
    // Written by a dispatch (through a random-write binding).
    m_Device->SetRandomWriteTargetBuffer(0, id);
    ComputeProgramHandle program = Program(kDoubleSource);
    m_Device->DispatchComputeProgram(program, 1, 1, 1);
    m_Device->ClearRandomWriteTargets();
    // A draw program without inputs and a vertex array of the test's own.
    const char* vs = "#version 310 es\nvoid main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
    const char* fs =
        "#version 310 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    uint32_t vertex = GL().CreateShader(0, vs), fragment = GL().CreateShader(4, fs);
    ASSERT_TRUE(GL().CheckShader(vertex));
    ASSERT_TRUE(GL().CheckShader(fragment));
    m_Program = GL().CreateProgram(vertex, 0, 0, 0, fragment);
    GL().LinkProgram(m_Program);
    GL().DeleteShader(vertex);
    GL().DeleteShader(fragment);
    GL().UseProgram(m_Program);
    uint32_t vertexArray = 0;
    GL().CreateVertexArray(vertexArray);
    GL().BindVertexArray(vertexArray);
    GL().ClearCallCounts();
    const uint64_t commandStamp = m_Device->state().barriers.stamps[kBarrierCommand];
    m_Device->DrawNullGeometryIndirect(kPrimitiveTriangles, id, 0);
    EXPECT_EQ(GL().callCount(kGL_MemoryBarrier), 1u);
    EXPECT_GT(m_Device->state().barriers.stamps[kBarrierCommand], commandStamp);
    EXPECT_EQ(GL().callCount(kGL_DrawArraysIndirect), 1u);
    GL().BindVertexArray(0);
    GL().DeleteVertexArray(vertexArray);
}

namespace
{
// A draw program that reads a storage buffer with a counter and two images.
const char* const kStorageAndImagesSource = R"(#ifdef VERTEX
#version 310 es
in vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
#version 310 es
precision highp float;
layout(std430, binding = 2) readonly buffer _Values { vec4 values[]; };
layout(binding = 1, offset = 4) uniform atomic_uint _Values_counter;
layout(rgba8, binding = 3) uniform readonly highp image2D _Picture;
layout(r32i, binding = 1) uniform readonly highp iimage2D _Counts;
out vec4 fragColor;
void main()
{
    fragColor = values[0] + imageLoad(_Picture, ivec2(0)) + vec4(imageLoad(_Counts, ivec2(0))) +
                vec4(float(atomicCounter(_Values_counter)));
}
#endif
)";

int32_t IDOf(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

GLint IndexedBinding(GLenum target, GLuint index)
{
    GLint name = 0;
    glGetIntegeri_v(target, index, &name);
    return name;
}
} // namespace

// Image uniforms are reflected with their units; a storage buffer set in
// the value buffer is bound at its block's binding with the program's
// counter for it, and a draw reading it does not count as a write.
TEST_F(ComputeGLESTest, ADrawProgramReflectsItsImagesAndBindsItsStorageBuffers)
{
    ScopedGfxDevice current(m_Device);
    CreateGpuProgramOutput output;
    PropertyNameIDSet names;
    output.names = &names;
    output.shaderName = "Test/Storage";
    GlslGpuProgramGLES program(kStorageAndImagesSource, std::strlen(kStorageAndImagesSource), output);
    ASSERT_TRUE(program.IsSupported());
    const GpuProgramParamTable& table = *output.params;

    ASSERT_EQ(table.GetImageParams().size(), 2u);
    for (const GpuProgramImageParam& image : table.GetImageParams())
    {
        if (image.nameID == IDOf("_Picture"))
            EXPECT_EQ(image.unit, 3);
        else
        {
            EXPECT_EQ(image.nameID, IDOf("_Counts"));
            EXPECT_EQ(image.unit, 1);
        }
    }
    // The buffer list is laid out by binding.
    ASSERT_EQ(table.GetBufferParams().size(), 3u);
    const GpuProgramBufferParam& values = table.GetBufferParams()[2];
    EXPECT_EQ(values.nameID, IDOf("_Values"));
    EXPECT_EQ(values.index, 2);
    EXPECT_EQ(values.value1, 1);
    EXPECT_EQ(values.value2, 4);

    const int id = Buffer(4, 16);
    const ComputeBufferGLES* record = m_Device->FindComputeBuffer(id);
    ASSERT_NE(record, nullptr);
    // No values, an empty section per constant buffer, no textures, then the
    // buffers: an unset one (0) and the storage buffer.
    std::vector<int32_t> buffer;
    buffer.push_back(-1);
    for (size_t i = 0; i < table.GetConstantBuffers().size(); ++i)
        buffer.push_back(-1);
    buffer.push_back(0);
    for (int32_t word : {0, 0, 2, id, -1})
        buffer.push_back(word);
    const uint8_t* start = reinterpret_cast<const uint8_t*>(buffer.data());
    EXPECT_EQ(program.ApplyGpuProgram(table, start), start + buffer.size() * 4);
    EXPECT_EQ(IndexedBinding(GL_SHADER_STORAGE_BUFFER_BINDING, 2), GLint(record->data->name()));
    EXPECT_EQ(IndexedBinding(GL_SHADER_STORAGE_BUFFER_BINDING, 0), 0);
    EXPECT_EQ(record->counterBinding, 1);
    EXPECT_EQ(record->counterOffset, 4);
    EXPECT_NE(IndexedBinding(GL_ATOMIC_COUNTER_BUFFER_BINDING, 1), 0);
    EXPECT_EQ(record->writeStamp, 0u);
    GL().UseProgram(0);
}

// Below compute levels (capabilities without compute) every operation is a
// no-op answering null or 0.
TEST_F(GfxDeviceGLESTest, WithoutComputeEveryComputeOperationAnswersNullOrZero)
{
    GetGraphicsCaps().computeShaders = false;
    EXPECT_EQ(m_Device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(kDoubleSource),
                                             std::strlen(kDoubleSource)),
              nullptr);
    const int id = m_Device->CreateComputeBufferID();
    m_Device->CreateComputeBuffer(id, 4, 4, 0);
    EXPECT_EQ(m_Device->FindComputeBuffer(id), nullptr);
    int32_t value = 9;
    m_Device->GetComputeBufferData(id, &value, 4);
    EXPECT_EQ(value, 9);
    const uint32_t sizes[2] = {16, 32};
    ConstantBufferHandle buffers[2] = {reinterpret_cast<ConstantBufferHandle>(1),
                                       reinterpret_cast<ConstantBufferHandle>(2)};
    m_Device->CreateComputeConstantBuffers(2, sizes, buffers);
    EXPECT_EQ(buffers[0], nullptr);
    EXPECT_EQ(buffers[1], nullptr);
    EXPECT_FALSE(m_Device->HasActiveRandomWriteTarget());
}
