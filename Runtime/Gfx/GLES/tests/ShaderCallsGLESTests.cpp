/*
 * Checks the call layer's shader and program calls, the uniform value cache and the vertex
 * attribute setup on a live GL context. Two kinds of evidence are combined: counts of the calls
 * made through the layer, and GL state read back with raw gl functions, which bypass the layer and
 * leave its counts alone. The cache and attribute fixtures extend the shader fixture and clear the
 * counts at the end of SetUp, so a test body starts from zero. Program helpers hand out names the
 * caller has to delete.
 */
#include <GLES3/gl32.h>
#include <gtest/gtest.h>
#include <string>

#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/DataBufferGLES.h"
#include "Runtime/Gfx/GLES/DrawBufferGLES.h"
#include "Runtime/Gfx/GLES/Programs/UniformCacheGLES.h"
#include "Runtime/Gfx/GLES/Programs/VertexAttributesGLES.h"
#include "Runtime/Gfx/GLES/tests/ProgramTestSupportGLES.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/VertexData/VertexData.h"
#include "Testing/LogCapture.h"

namespace
{
// The value a failed check leaves in the caller's variable. The delete calls treat it like 0, as
// no object.
constexpr uint32_t kNoObject = 0xFFFFFFFFu;

// The driver always explains a failed compile; this stands in for one that
// does not, passing every other query through.
void GetShaderivWithoutInfoLog(GLuint shader, GLenum pname, GLint* value)
{
    // Only the log length is falsified. The compile status still comes from the driver, so
    // CheckShader takes its failure path and finds no log to print.
    if (pname == GL_INFO_LOG_LENGTH)
    {
        *value = 0;
        return;
    }
    glGetShaderiv(shader, pname, value);
}

class ShaderCallsGLESTest : public ProgramGLESTest
{
protected:
    // Compiles and links one vertex and one fragment stage, with the three stages between them
    // left empty. It uses EXPECT because the fatal ASSERT macros cannot be used in a function that
    // returns a value. The caller owns the returned program.
    uint32_t LinkedProgram(const std::string& vertex, const std::string& fragment)
    {
        uint32_t vs = m_Layer.CreateShader(0, vertex.c_str());
        uint32_t fs = m_Layer.CreateShader(4, fragment.c_str());
        EXPECT_TRUE(m_Layer.CheckShader(vs));
        EXPECT_TRUE(m_Layer.CheckShader(fs));
        uint32_t program = m_Layer.CreateProgram(vs, 0, 0, 0, fs);
        m_Layer.LinkProgram(program);
        EXPECT_TRUE(m_Layer.CheckProgram(program));
        // A linked program does not need its shader names any more. GL keeps a deleted shader
        // alive for as long as it is attached.
        m_Layer.DeleteShader(vs);
        m_Layer.DeleteShader(fs);
        return program;
    }
};
} // namespace

// Without a driver log, the failure is reported through the log alone: the console gets neither
// the header nor the source, and the source is not even fetched back from GL. The failed shader is
// still deleted once and the caller's variable reset.
TEST_F(ShaderCallsGLESTest, EmptyInfoLogReportsTheErrorAndPrintsNoSource)
{
    // Swaps the pointer in the layer only, before the shader is checked. Raw gl calls still reach
    // the driver.
    m_Layer.setEntry(kGL_GetShaderiv, reinterpret_cast<void*>(&GetShaderivWithoutInfoLog));
    ConsoleCapture console;
    LogCapture log;
    log.Expect("GLSL compilation failed, no infolog provided");
    uint32_t shader = m_Layer.CreateShader(4, "this is not a shader");
    EXPECT_FALSE(m_Layer.CheckShader(shader));
    EXPECT_EQ(shader, kNoObject);
    EXPECT_EQ(console.text().find("-------- Shader compilation failed"), std::string::npos);
    EXPECT_EQ(console.text().find("this is not a shader"), std::string::npos);
    EXPECT_EQ(m_Layer.callCount(kGL_GetShaderSource), 0u);
    EXPECT_EQ(m_Layer.callCount(kGL_DeleteShader), 1u);
}

TEST_F(ShaderCallsGLESTest, FailedCompilePrintsSourceStageAndDriverLog)
{
    ConsoleCapture console;
    const std::string source = FragmentHeader() + "void main() { fragColor = undeclaredThing; }\n";
    uint32_t shader = m_Layer.CreateShader(4, source.c_str());
    EXPECT_FALSE(m_Layer.CheckShader(shader));
    EXPECT_EQ(shader, kNoObject);
    const std::string& text = console.text();
    const size_t header = text.find("-------- Shader compilation failed\n");
    const size_t body = text.find("void main() { fragColor = undeclaredThing; }\n");
    const size_t stage = text.find("-------- failed compiling:\nfragment evaluation shader\n");
    // These three must stop the test on failure: npos is the largest size_t, so the order
    // comparisons below would mean nothing with a missing piece.
    ASSERT_NE(header, std::string::npos);
    ASSERT_NE(body, std::string::npos);
    ASSERT_NE(stage, std::string::npos);
    EXPECT_LT(header, body);
    EXPECT_LT(body, stage);
    // The driver's reason follows the stage name.
    EXPECT_NE(text.find("undeclaredThing", stage), std::string::npos);
}

// GL keeps a deleted program current until another one replaces it. The failed check therefore has
// to switch to program 0 itself, in GL and in the cached value, or a later UseProgram could be
// judged against a name that is gone.
TEST_F(ShaderCallsGLESTest, FailedLinkOfTheProgramInUseLeavesTheCacheAtProgramZero)
{
    uint32_t program = LinkedProgram(SimpleVertex(), SimpleFragment());
    m_Layer.UseProgram(program);
    ASSERT_EQ(m_Layer.currentProgram(), program);

    // Relink with a fragment stage that reads a varying nobody writes.
    GLuint attached[2] = {};
    GLsizei count = 0;
    glGetAttachedShaders(program, 2, &count, attached);
    // OpenGL ES allows one shader of each stage on a program, so the old pair must go before the
    // new pair is attached.
    for (GLsizei i = 0; i < count; ++i)
        glDetachShader(program, attached[i]);
    uint32_t vs = m_Layer.CreateShader(0, SimpleVertex().c_str());
    // Each stage compiles on its own. The unmatched input shows up only when the two are linked.
    uint32_t fs = m_Layer.CreateShader(4, SimpleFragment("VIN vec4 neverWritten;\n", "neverWritten").c_str());
    ASSERT_TRUE(m_Layer.CheckShader(vs));
    ASSERT_TRUE(m_Layer.CheckShader(fs));
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    m_Layer.LinkProgram(program);

    LogCapture log;
    log.Expect("-------- GLSL link error: ");
    EXPECT_FALSE(m_Layer.CheckProgram(program));
    EXPECT_EQ(program, kNoObject);
    EXPECT_EQ(m_Layer.currentProgram(), 0u);
    // Starts at -1 so that a query that writes nothing cannot pass for program 0.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    std::vector<CapturedLogMessage> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // Compares the last two characters: in a message of 30 characters, those at 28 and 29. The
    // size check above guarantees there is a message to look at.
    EXPECT_EQ(messages[0].message.compare(messages[0].message.size() - 2, 2, "\n\n"), 0);
    m_Layer.DeleteShader(vs);
    m_Layer.DeleteShader(fs);
}

TEST_F(ShaderCallsGLESTest, DeletingNoObjectDoesNothing)
{
    for (uint32_t name : {0u, kNoObject})
    {
        // Copies, so that the checks below can tell whether a delete call changed the variable it
        // was given.
        uint32_t shader = name;
        uint32_t program = name;
        m_Layer.ClearCallCounts();
        m_Layer.DeleteShader(shader);
        m_Layer.DeleteProgram(program);
        // Neither name may reach GL: 0 would be ignored there, but kNoObject is not a name GL
        // handed out and would raise an error.
        EXPECT_EQ(m_Layer.totalCallCount(), 0u);
        EXPECT_EQ(shader, name);
        EXPECT_EQ(program, name);
    }
}

TEST_F(ShaderCallsGLESTest, CreateProgramAttachesOnlyPresentShaders)
{
    uint32_t vs = m_Layer.CreateShader(0, SimpleVertex().c_str());
    uint32_t fs = m_Layer.CreateShader(4, SimpleFragment().c_str());
    m_Layer.ClearCallCounts();
    // Both spellings of an absent stage are passed, 0 and kNoObject. Five slots therefore give two
    // attachments, and linking is left to a separate call.
    uint32_t program = m_Layer.CreateProgram(vs, 0, kNoObject, 0, fs);
    EXPECT_EQ(m_Layer.callCount(kGL_AttachShader), 2u);
    EXPECT_EQ(m_Layer.callCount(kGL_LinkProgram), 0u);
    GLint attached = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 2);
    m_Layer.DeleteProgram(program);
    m_Layer.DeleteShader(vs);
    m_Layer.DeleteShader(fs);
}

// --- Uniform value cache ---

namespace
{
// A program with one vec4 and one int uniform, made current, and a cache set up for their two
// locations.
class UniformCacheGLESTest : public ShaderCallsGLESTest
{
protected:
    void SetUp() override
    {
        ShaderCallsGLESTest::SetUp();
        // The output multiplies both uniforms, so the compiler cannot drop either. A dropped
        // uniform would have location -1 and stop SetUp at the checks below.
        m_Program =
            LinkedProgram(SimpleVertex(), SimpleFragment("uniform vec4 _Value;\nuniform int _Count;\n",
                                                         "_Value * float(_Count)"));
        // Uniform calls write to the program in use, so it must be current before a test sets a
        // value through the cache.
        m_Layer.UseProgram(m_Program);
        m_ValueLocation = glGetUniformLocation(m_Program, "_Value");
        m_CountLocation = glGetUniformLocation(m_Program, "_Count");
        ASSERT_GE(m_ValueLocation, 0);
        ASSERT_GE(m_CountLocation, 0);
        GpuProgramParamTable table;
        table.AddVectorParam(m_ValueLocation, 0, 4, "_Value", -1, nullptr);
        table.AddVectorParam(m_CountLocation, 1, 1, "_Count", -1, nullptr);
        m_Cache.Init(table);
        // Forgets the calls made while building the program, which would otherwise be added to the
        // totals the tests compare.
        m_Layer.ClearCallCounts();
    }
    void TearDown() override
    {
        // The base TearDown runs last, because deleting the program still goes through the layer.
        m_Cache.Destroy();
        m_Layer.DeleteProgram(m_Program);
        ShaderCallsGLESTest::TearDown();
    }

    uint32_t m_Program = 0;
    GLint m_ValueLocation = -1;
    GLint m_CountLocation = -1;
    UniformCacheGLES m_Cache;
};
} // namespace

TEST_F(UniformCacheGLESTest, CacheCoversTheHighestSingleValueLocation)
{
    // Entries are indexed by location, so the highest one sets the size: locations 0 and 1 give a
    // count of 2.
    EXPECT_EQ(m_Cache.count(), std::max(m_ValueLocation, m_CountLocation) + 1);
    for (int location = 0; location < m_Cache.count(); ++location)
        for (int word = 0; word < 4; ++word)
            EXPECT_EQ(m_Cache.entry(location)[word], 0xFFFFFFFFu);
}

// GL starts uniforms at zero, yet the first zero is still sent, because the cache goes by its own
// entry and not by GL's defaults. A repeat is dropped. Changing just the fourth component sends
// again, which shows that all four words are compared.
TEST_F(UniformCacheGLESTest, FirstSetUniform4AfterCreationAlwaysCallsGL)
{
    const float zero[4] = {};
    m_Cache.SetUniform4(false, m_ValueLocation, zero);
    EXPECT_EQ(m_Layer.callCount(kGL_Uniform4fv), 1u);
    m_Cache.SetUniform4(false, m_ValueLocation, zero);
    EXPECT_EQ(m_Layer.callCount(kGL_Uniform4fv), 1u);
    const float other[4] = {0, 0, 0, 1};
    m_Cache.SetUniform4(false, m_ValueLocation, other);
    EXPECT_EQ(m_Layer.callCount(kGL_Uniform4fv), 2u);
    GLfloat read[4] = {};
    glGetUniformfv(m_Program, m_ValueLocation, read);
    EXPECT_EQ(read[3], 1.0f);
}

TEST_F(UniformCacheGLESTest, SetUniform1ComparesOnlyTheFirstWord)
{
    const float first[4] = {-2.9f, 1, 2, 3};
    // Differs from the first array in words 1 to 3 only, so the second call must be recognised as
    // a repeat.
    const float sameFirstWord[4] = {-2.9f, 7, 8, 9};
    m_Cache.SetUniform1(true, m_CountLocation, first);
    m_Cache.SetUniform1(true, m_CountLocation, sameFirstWord);
    EXPECT_EQ(m_Layer.callCount(kGL_Uniform1iv), 1u);
    EXPECT_EQ(m_Layer.totalCallCount(), 1u);
    // Integers are truncated toward zero.
    GLint read = 0;
    glGetUniformiv(m_Program, m_CountLocation, &read);
    EXPECT_EQ(read, -2);
    // Values an integer cannot hold saturate instead of being undefined.
    const float huge[4] = {3.0e9f, 0, 0, 0};
    m_Cache.SetUniform1(true, m_CountLocation, huge);
    glGetUniformiv(m_Program, m_CountLocation, &read);
    EXPECT_EQ(read, 2147483647);
}

// --- Vertex attributes ---

namespace
{
// One vertex stream backed by a 256-byte buffer, with an empty layout that each test fills for the
// channels it binds.
class VertexAttributesGLESTest : public ShaderCallsGLESTest
{
protected:
    void SetUp() override
    {
        ShaderCallsGLESTest::SetUp();
        m_Data = DataBufferPoolGLES::GetPool().Acquire(256, 0, false);
        m_Data->AllocateStorage(256, nullptr);
        m_Buffer.setDataBuffer(m_Data);
        // A vertex takes 24 bytes: 12 for three position floats, 4 for the byte colour and 8 for
        // two texture coordinates.
        m_Streams[0] = VertexStreamSource{&m_Buffer, 24};
        m_Layer.ClearCallCounts();
    }
    void TearDown() override
    {
        // The buffer goes back to its pool before the pool is destroyed, and both happen while the
        // base fixture is still up.
        m_Data->Release();
        DataBufferPoolGLES::DestroyPool();
        ShaderCallsGLESTest::TearDown();
    }

    DataBufferGLES* m_Data = nullptr;
    VertexBufferGLES m_Buffer;
    VertexStreamSource m_Streams[1];
    VertexChannelsLayout m_Layout{};
};
} // namespace

TEST_F(VertexAttributesGLESTest, OnlyTheUnusedSlotWarnsOncePerSetupAndBindsNothing)
{
    VertexChannelBindings bindings;
    bindings.Bind(3, kVertexInputSlotUnused);
    // The channel has real data in stream 0, so the unused slot is the only reason nothing gets
    // bound.
    m_Layout.channels[3] = ChannelInfo{0, 12, uint8_t(ChannelFormat::Float32), 2};
    for (int setup = 1; setup <= 2; ++setup)
    {
        // A new capture for each pass. The exact comparison then fails if the warning is missing,
        // is printed twice, or is held back the second time.
        ConsoleCapture console;
        SetupVertexAttributes(m_Layer, bindings, m_Layout, m_Streams, 0, 1, 0);
        EXPECT_EQ(console.text(), "Warning: unspecified texcoord bound\n");
    }
    EXPECT_EQ(m_Layer.callCount(kGL_VertexAttribPointer), 0u);
    EXPECT_EQ(m_Layer.callCount(kGL_EnableVertexAttribArray), 0u);
}

TEST_F(VertexAttributesGLESTest, BoundChannelsPointAtTheirStreamFromTheFirstVertex)
{
    VertexChannelBindings bindings;
    bindings.Bind(0, 0); // position
    bindings.Bind(2, 1); // colour
    bindings.Bind(4, 5); // texture coordinate 1 -> attribute 4
    m_Layout.channels[0] = ChannelInfo{0, 0, uint8_t(ChannelFormat::Float32), 3};
    m_Layout.channels[2] = ChannelInfo{0, 12, uint8_t(ChannelFormat::UNorm8), 4};
    m_Layout.channels[4] = ChannelInfo{0, 16, uint8_t(ChannelFormat::Float32), 2};
    // An enabled attribute the program does not read is turned off.
    m_Layer.SetVertexAttrib(2, m_Data->name(), 0, 3, uint8_t(ChannelFormat::Float32), 24, 0);
    m_Layer.ClearCallCounts();
    // Drawing starts at vertex 3, which moves each pointer by 3 * 24 = 72 bytes.
    SetupVertexAttributes(m_Layer, bindings, m_Layout, m_Streams, 3, 1, 0);
    EXPECT_EQ(m_Layer.callCount(kGL_VertexAttribPointer), 3u);

    struct Expected
    {
        int attribute;
        GLint size;
        GLint normalized;
        uintptr_t offset;
    };
    // Offsets are the first vertex plus the channel's place in it: 72 + 0, 72 + 12 = 84 and 72 +
    // 16 = 88. Only the byte colour is normalised.
    for (const Expected& e : {Expected{0, 3, 0, 72}, Expected{1, 4, 1, 84}, Expected{4, 2, 0, 88}})
    {
        SCOPED_TRACE(e.attribute);
        GLint enabled = 0, size = 0, normalized = -1, stride = 0, buffer = 0;
        glGetVertexAttribiv(e.attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(e.attribute, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(e.attribute, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
        glGetVertexAttribiv(e.attribute, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribiv(e.attribute, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        void* pointer = nullptr;
        glGetVertexAttribPointerv(e.attribute, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        EXPECT_EQ(enabled, 1);
        EXPECT_EQ(size, e.size);
        EXPECT_EQ(normalized, e.normalized);
        EXPECT_EQ(stride, 24);
        EXPECT_EQ(static_cast<uint32_t>(buffer), m_Data->name());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), e.offset);
    }
    // Starts at 1, so a query that writes nothing fails the check.
    GLint enabled = 1;
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 0);
}

TEST_F(VertexAttributesGLESTest, ChannelsOfTheDefaultStreamAreSkippedWithoutIt)
{
    VertexChannelBindings bindings;
    bindings.Bind(0, 0);
    // m_Streams has one entry, so index 1 is the default stream, and the final argument of 0 in
    // the call says there is none.
    m_Layout.channels[0] = ChannelInfo{1, 0, uint8_t(ChannelFormat::Float32), 3};
    SetupVertexAttributes(m_Layer, bindings, m_Layout, m_Streams, 0, 1, 0);
    // Stream 2 is past the default stream and skipped as well.
    m_Layout.channels[0].stream = 2;
    SetupVertexAttributes(m_Layer, bindings, m_Layout, m_Streams, 0, 1, 4);
    EXPECT_EQ(m_Layer.callCount(kGL_VertexAttribPointer), 0u);
}
