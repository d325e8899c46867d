/*
 * Turns one GLSL text that holds all stages into a linked GL program, and later applies recorded
 * parameter values to it. The constructor splits the text, compiles and links it, then reflects
 * the linked program into a parameter table. ApplyGpuProgram walks a packed byte stream whose
 * record sizes come from that table: plain values, then uniform block members, then textures, then
 * storage buffers. Stream and table must therefore belong together. Both building and applying go
 * through the call layer of the current GL context.
 */
#include "Runtime/Gfx/GLES/Programs/GlslGpuProgramGLES.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/ComputeBufferGLES.h"
#include "Runtime/Gfx/GLES/DeviceStateGLES.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GLES/UniformBufferSetGLES.h"
#include "Runtime/Gfx/GLES/Programs/GlslReflectionGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"

#include <GLES3/gl32.h>
#include <cstdint>
#include <cstring>
#include <vector>
#include <string_view>

namespace
{
// A second value, beside 0, that stands for no shader object. IsObjectName rejects both, so
// neither is ever attached to a program.
constexpr uint32_t kNoObject = 0xFFFFFFFFu;

bool IsObjectName(uint32_t name)
{
    return name != 0 && name != kNoObject;
}

// One vertex input under its two possible spellings in shader text, with the GL location it is
// pinned to and the channel and slot recorded in the vertex bindings.
struct AttributeRow
{
    const char* legacyName;
    const char* translatedName;
    int location;
    const char* channelName;
    int slot;
};

// The row without a location takes slot 3, so from there on the location is the slot minus one:
// TexCoord is slot 4 at location 3. The tangent binding below relies on the same offset.
const AttributeRow kAttributeRows[] = {
    {"_glesVertex", "in_POSITION0", 0, "Vertex", 0},
    {"_glesColor", "in_COLOR0", 1, "Color", 1},
    {"_glesNormal", "in_NORMAL0", 2, "Normal", 2},
    {"_gles_unused__", "_gles_unused__", -1, "", 3},
    {"_glesMultiTexCoord0", "in_TEXCOORD0", 3, "TexCoord", 4},
    {"_glesMultiTexCoord1", "in_TEXCOORD1", 4, "TexCoord1", 5},
    {"_glesMultiTexCoord2", "in_TEXCOORD2", 5, "TexCoord2", 6},
    {"_glesMultiTexCoord3", "in_TEXCOORD3", 6, "TexCoord3", 7},
    {"_glesMultiTexCoord4", "in_TEXCOORD4", 7, "TexCoord4", 8},
    {"_glesMultiTexCoord5", "in_TEXCOORD5", 8, "TexCoord5", 9},
    {"_glesMultiTexCoord6", "in_TEXCOORD6", 9, "TexCoord6", 10},
    {"_glesMultiTexCoord7", "in_TEXCOORD7", 10, "TexCoord7", 11},
};

enum
{
    kChannelPosition = 0,
    kChannelTangent = 7,
};

bool Contains(const EngineString& text, const char* what)
{
    return std::strstr(text.c_str(), what) != nullptr;
}

// Matches do not overlap, since the search resumes after the whole match. The searched text must
// not be empty, because its length is what moves the search forward.
int CountOccurrences(const EngineString& text, const char* what)
{
    std::string_view view(text.c_str(), text.size());
    const size_t length = std::strlen(what);
    int count = 0;
    for (size_t at = view.find(what); at != std::string_view::npos; at = view.find(what, at + length))
        ++count;
    return count;
}

// Text made only of spaces, tabs and newlines becomes empty, and CompileAndLink reads an empty
// optional source as a stage that is absent.
EngineString Trimmed(const EngineString& text)
{
    std::string_view view(text.c_str(), text.size());
    const size_t first = view.find_first_not_of(" \n\t");
    if (first == std::string_view::npos)
        return EngineString();
    const size_t last = view.find_last_not_of(" \n\t");
    return EngineString(view.data() + first, last - first + 1);
}

const char* ShaderNameOrUnknown(const char* name)
{
    return name != nullptr && name[0] != '\0' ? name : "<unknown>";
}

// Copies through memcpy because records are packed and a value may sit at an unaligned address.
// The caller's position moves past the value; there is no end to test against, so the stream must
// hold it.
template <class T> T ReadValue(const uint8_t*& position)
{
    T value;
    std::memcpy(&value, position, sizeof(T));
    position += sizeof(T);
    return value;
}

bool IsIntegerType(int dataType)
{
    return dataType == 1 || dataType == 2 || dataType == 5;
}

// The space a value takes in the stream, whatever its component count: a single float still
// occupies 16 bytes, a matrix or an array parameter 64. A reader has to advance by exactly this
// amount, even for a value it does not use.
size_t ValueSize(const GpuProgramValueParam& param)
{
    return param.isMatrix != 0 || param.arraySize > 1 ? 64 : 16;
}

// Ends an apply at a value record that cannot be read: reported, and null
// for the position, since the records after it cannot be found.
const uint8_t* RefuseValueRecord(int32_t index, size_t count)
{
    ErrorString(FormatString("Value record %d is outside the program's %zu values; the rest is not applied",
                             index, count)
                    .c_str());
    return nullptr;
}

// One value of the value buffer into a uniform block (std140): a matrix as
// its columns of four floats (three for a 3 x 3 one), a vector as its
// components, integers and booleans as 32-bit integers. An array's own entry
// (no components) is skipped: its elements come as entries of their own.
void WriteBlockMember(UniformBufferSetGLES& buffers, int entry, const GpuProgramValueParam& param,
                      const uint8_t* value)
{
    // For a block member the index is a byte offset inside the block, and a negative one has no
    // place to be written to.
    if (param.index < 0)
        return;
    const size_t offset = static_cast<size_t>(param.index);
    if (param.isMatrix != 0)
    {
        // The stream keeps each column of a 3 x 3 matrix in four floats, which is also the std140
        // layout, so 3 x 16 = 48 bytes are copied unchanged. Writing 64 would run over the member
        // that follows.
        const size_t bytes = param.rowCount == 3 && param.columnCount == 3 ? 48 : 64;
        buffers.Write(entry, offset, value, bytes);
        return;
    }
    const int components = param.columnCount;
    if (components < 1 || components > 4)
        return;
    if (!IsIntegerType(param.dataType))
    {
        buffers.Write(entry, offset, value, static_cast<size_t>(components) * 4);
        return;
    }
    // The stream carries integers as floats, so they are converted before they are written. Four
    // floats can always be copied, because the smallest value record is 16 bytes.
    float floats[4];
    std::memcpy(floats, value, sizeof(floats));
    int32_t integers[4];
    for (int i = 0; i < components; ++i)
    {
        // Truncation toward zero; out-of-range values saturate.
        const float v = floats[i];
        // NaN is tested first because it fails both comparisons and would reach the cast, which is
        // undefined for it. The upper limit rounds to 2147483648 as a float, hence the >= test.
        // Ordinary values give 2 for 2.9 and -2 for -2.9.
        integers[i] = v != v                ? 0
                      : v >= 2147483647.0f  ? 2147483647
                      : v <= -2147483648.0f ? INT32_MIN
                                            : int32_t(v);
    }
    buffers.Write(entry, offset, integers, static_cast<size_t>(components) * 4);
}
} // namespace

// Builds the program at once. Failure shows in m_NotSupported rather than in an exception, so a
// caller gets an object either way.
GlslGpuProgramGLES::GlslGpuProgramGLES(const char* text, size_t length, CreateGpuProgramOutput& output)
{
    m_Kind = kGpuProgramKindGLSL;
    if (text == nullptr || length == 0)
        return;
    // The table and the channel bindings are created only when the caller supplied none, and are
    // handed back through output.
    if (output.params == nullptr)
        output.params = new GpuProgramParamTable();
    if (output.channels == nullptr)
        output.channels = new VertexChannelBindings();

    // Marked unsupported up front, so that each early return below leaves the mark standing; only
    // the last line clears it.
    m_NotSupported = 1;
    if (!Build(text, length, *output.channels))
    {
        PrintConsole("Note: Creation of internal variant of shader '%s' failed.\n",
                     ShaderNameOrUnknown(output.shaderName));
        return;
    }
    // The order matters: reflection needs the linked program, and the uniform cache is set up from
    // the table that reflection fills.
    Reflect(*output.params, output.names);
    m_UniformCache.Init(*output.params);
    const size_t textures = output.params->GetTextureParams().size();
    // The count is known only after reflection. Using exactly the limit is allowed: with 16 units,
    // 16 textures pass and 17 do not.
    if (textures > static_cast<size_t>(GetGraphicsCaps().maxTextureImageUnits))
    {
        PrintConsole(
            "Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
            ShaderNameOrUnknown(output.shaderName));
        return;
    }
    m_NotSupported = 0;
}

// Also cleans up after a failed build, since the early returns in CompileAndLink leave the shaders
// they created in m_Shaders. The uniform cache is destroyed even when no call layer is left.
GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    CallLayerGLES* gl = GetCallLayerGLES();
    if (gl != nullptr)
    {
        for (uint32_t& shader : m_Shaders)
            gl->DeleteShader(shader);
        gl->DeleteProgram(m_Program);
    }
    m_UniformCache.Destroy();
}

// Separates the combined text into one source per stage and passes them on for compiling. Each
// stage gets the common text first and its own section after it.
bool GlslGpuProgramGLES::Build(const char* text, size_t length, VertexChannelBindings& bindings)
{
    // Each split takes its section out of what is left; what remains at the
    // end is common to every stage.
    static const char* const kSections[] = {"VERTEX", "FRAGMENT", "GEOMETRY", "DOMAIN", "HULL"};
    EngineString remaining(text, length);
    EngineString sections[5];
    for (int i = 0; i < 5; ++i)
    {
        EngineString rest;
        sections[i] = ExtractDefineSection(kSections[i], remaining, &rest);
        remaining = rest;
    }
    EngineString sources[kGlslSlotCount];
    // Vertex and fragment sources are always put together, even when their section is empty.
    sources[kGlslSlotVertex] = remaining + sections[0];
    sources[kGlslSlotFragment] = remaining + sections[1];
    // The section's own length decides whether an optional stage exists. Testing the joined source
    // would not work, as the common text alone would make it non-empty.
    if (sections[2].size() > 2)
        sources[kGlslSlotGeometry] = remaining + sections[2];
    // DOMAIN is the tessellation evaluation stage and HULL the tessellation control stage, in GL's
    // terms.
    if (sections[3].size() > 2)
        sources[kGlslSlotTessEvaluation] = remaining + sections[3];
    if (sections[4].size() > 2)
        sources[kGlslSlotTessControl] = remaining + sections[4];
    // Trimming comes last, so a source left with nothing but blanks is empty by the time
    // CompileAndLink tests it.
    for (EngineString& source : sources)
        source = Trimmed(source);
    return CompileAndLink(sources, bindings);
}

// Creates the shaders first and checks them afterwards, then links and reads back what later draws
// need from the linked program. On false, the objects made so far mostly remain in the members for
// the destructor to delete.
bool GlslGpuProgramGLES::CompileAndLink(const EngineString (&sources)[kGlslSlotCount],
                                        VertexChannelBindings& bindings)
{
    CallLayerGLES* gl = GetCallLayerGLES();
    if (gl == nullptr)
        return false;
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;

    // GL stage of each slot (the translation table's numbering).
    static const int kStageOfSlot[kGlslSlotCount] = {-1, 0, 4, 3, 1, 2};
    // Records which slots were handed to the compiler, so that the check below skips the stages
    // this program does not have.
    bool compiled[kGlslSlotCount] = {};
    const EngineString& vertex = sources[kGlslSlotVertex];
    if (!vertex.empty())
    {
        if (gles.hasVertexTextures == 0 && (Contains(vertex, "texture2D") || Contains(vertex, "tex2D")))
            ErrorString("GLES20: vprog textures are used, but not supported.\n");
        else
        {
            m_Shaders[kGlslSlotVertex] = gl->CreateShader(kStageOfSlot[kGlslSlotVertex], vertex.c_str());
            compiled[kGlslSlotVertex] = true;
        }
    }
    // The fragment stage is compiled unconditionally, and through a helper of its own instead of a
    // plain CreateShader call.
    m_Shaders[kGlslSlotFragment] = CompileFragmentShaderGLES(*gl, sources[kGlslSlotFragment].c_str());
    compiled[kGlslSlotFragment] = true;
    // A geometry source is passed to the driver only where the capabilities report geometry
    // shaders.
    if (gles.hasGeometryShaders && !sources[kGlslSlotGeometry].empty())
    {
        m_Shaders[kGlslSlotGeometry] =
            gl->CreateShader(kStageOfSlot[kGlslSlotGeometry], sources[kGlslSlotGeometry].c_str());
        compiled[kGlslSlotGeometry] = true;
    }
    for (int slot : {kGlslSlotTessControl, kGlslSlotTessEvaluation})
        if (!sources[slot].empty())
        {
            m_Shaders[slot] = gl->CreateShader(kStageOfSlot[slot], sources[slot].c_str());
            compiled[slot] = true;
        }

    bool allCompiled = true;
    // Slot 0 has no stage, so the loop starts at 1. It does not stop at the first failure, so
    // CheckShader gets to see each shader that was created.
    for (int slot = 1; slot < kGlslSlotCount; ++slot)
        if (compiled[slot] && !gl->CheckShader(m_Shaders[slot]))
            allCompiled = false;
    if (!allCompiled)
        return false;

    // CreateProgram takes 0 for an absent stage, so the other no-object value is turned into 0
    // here.
    auto attached = [&](int slot) { return IsObjectName(m_Shaders[slot]) ? m_Shaders[slot] : 0u; };
    m_Program = gl->CreateProgram(attached(kGlslSlotVertex), attached(kGlslSlotTessControl),
                                  attached(kGlslSlotTessEvaluation), attached(kGlslSlotGeometry),
                                  attached(kGlslSlotFragment));
    // Must come before the link, since GL applies attribute locations only when a program is
    // linked.
    BindAttributeLocations(vertex, bindings);
    gl->LinkProgram(m_Program);
    if (!gl->CheckProgram(m_Program))
        return false;

    m_HasStage[kGlslSlotVertex] = true;
    m_HasStage[kGlslSlotFragment] = true;
    for (int slot : {kGlslSlotGeometry, kGlslSlotTessControl, kGlslSlotTessEvaluation})
        m_HasStage[slot] = !sources[slot].empty();

    // The patch size is a property of the linked program, so it can be queried only now. Reflect
    // passes it to SetPatchVertices.
    if (m_HasStage[kGlslSlotTessControl])
    {
        GLint vertices = 0;
        gl->Call<void(GLuint, GLenum, GLint*)>(kGL_GetProgramiv, GLuint(m_Program),
                                               GLenum(GL_TESS_CONTROL_OUTPUT_VERTICES), &vertices);
        m_PatchSize = vertices;
    }
    // The input primitive declared by the shader is translated from GL's enum to the device's
    // topology numbers, where triangles are 0. Primitives outside the five cases, such as those
    // with adjacency, are reported and make the build fail.
    if (m_HasStage[kGlslSlotGeometry])
    {
        GLint type = 0;
        gl->Call<void(GLuint, GLenum, GLint*)>(kGL_GetProgramiv, GLuint(m_Program),
                                               GLenum(GL_GEOMETRY_INPUT_TYPE), &type);
        switch (type)
        {
        case GL_POINTS:
            m_GeometryInputTopology = 5;
            break;
        case GL_LINES:
            m_GeometryInputTopology = 3;
            break;
        case GL_LINE_STRIP:
            m_GeometryInputTopology = 4;
            break;
        case GL_TRIANGLES:
            m_GeometryInputTopology = 0;
            break;
        case GL_TRIANGLE_STRIP:
            m_GeometryInputTopology = 1;
            break;
        default:
            ReportLogMessage(
                "GLSL shader program has a geometry shader with unsupported primitive input type", 0,
                __FILE__, __LINE__, 0x40001, 0);
            gl->DeleteProgram(m_Program);
            return false;
        }
    }
    return true;
}

// Pins each known vertex input to a fixed location and records which channel feeds it. Names are
// looked up as plain substrings of the source, so a mention in unused code counts as well; binding
// a name that is not an active attribute does no harm in GL.
void GlslGpuProgramGLES::BindAttributeLocations(const EngineString& vertexSource,
                                                VertexChannelBindings& bindings)
{
    CallLayerGLES& gl = *GetCallLayerGLES();
    const int maxAttributes = GetGraphicsCaps().gles.maxVertexAttributes;
    auto bindLocation = [&](int location, const char* name)
    {
        gl.Call<void(GLuint, GLuint, const GLchar*)>(kGL_BindAttribLocation, GLuint(m_Program),
                                                     GLuint(location), name);
    };
    for (const AttributeRow& row : kAttributeRows)
    {
        // The unused slot has no location: nothing to bind.
        if (row.location < 0)
            continue;
        // Both spellings are tried, and they share one location, so mesh data is laid out the same
        // way for either.
        for (const char* name : {row.legacyName, row.translatedName})
        {
            if (!Contains(vertexSource, name))
                continue;
            // Locations run from 0 to the limit minus one. With a limit of 8, TexCoord4 at
            // location 7 fits, while TexCoord5 at location 8 is reported and ends all further
            // binding, the special cases below included.
            if (row.location >= maxAttributes)
            {
                ErrorString("Shader uses too many vertex attributes for this platform");
                return;
            }
            bindLocation(row.location, name);
            const int channel = GetShaderChannelFromName(EngineString(row.channelName));
            // A channel name that is not recognised leaves the location bound but adds nothing to
            // the bindings.
            if (channel >= 0)
                bindings.Bind(channel, row.slot);
        }
    }

    // One mention is not enough; the name has to appear at least twice. The tessellation position
    // then takes slot 0 and location 0, the same place as an ordinary position.
    if (CountOccurrences(vertexSource, "INTERNALTESSPOS") >= 2)
    {
        bindings.Bind(kChannelPosition, 0);
        bindLocation(0, Contains(vertexSource, "in_INTERNALTESSPOS0") ? "in_INTERNALTESSPOS0"
                                                                      : "_glesInternalTessPos");
    }
    // The tangent has no fixed place and takes the first slot from 6 upwards that is not in the
    // target mask, so this has to follow the table loop. If the shader uses TexCoord to TexCoord2,
    // slots 4 to 6 are taken and the tangent gets slot 7 at location 6.
    if (CountOccurrences(vertexSource, "TANGENT") >= 2)
    {
        for (int slot = 6; slot <= 26; ++slot)
        {
            if ((bindings.targetMask >> slot) & 1)
                continue;
            bindings.Bind(kChannelTangent, slot);
            bindLocation(slot - 1, Contains(vertexSource, "in_TANGENT0") ? "in_TANGENT0" : "_glesTANGENT");
            break;
        }
    }
}

// Fills the parameter table from the linked program, which is made current first, with its patch
// size set when it tessellates.
void GlslGpuProgramGLES::Reflect(GpuProgramParamTable& table, PropertyNameIDSet* names)
{
    CallLayerGLES& gl = *GetCallLayerGLES();
    const bool tessellated = m_HasStage[kGlslSlotTessControl];
    gl.UseProgram(m_Program, tessellated);
    if (tessellated)
        gl.SetPatchVertices(m_PatchSize);
    ReflectGLSLProgram(gl, m_Program, table, names);
    // Each uniform block found gets a constant buffer on the device under its own name and size,
    // so the buffer can exist before the first apply.
    if (IsGfxDevice())
    {
        for (const GpuProgramConstantBuffer& buffer : table.GetConstantBuffers())
        {
            FastPropertyName name;
            name.index = buffer.nameID;
            GetGfxDevice().CreateConstantBuffer(name.GetName(), buffer.size);
        }
    }
    // Called last, once reflection has added everything to the table.
    table.MakeReady();
}

// Returns the position just past this program's data, so the caller can continue with what
// follows, or null when a value record cannot be read. Without a program or a call layer nothing
// is applied, but the stream is still walked to the end so that the returned position stays right.
const uint8_t* GlslGpuProgramGLES::ApplyGpuProgram(const GpuProgramParamTable& table, const uint8_t* buffer)
{
    CallLayerGLES* gl = GetCallLayerGLES();
    const bool active = m_Program != 0 && gl != nullptr;
    if (active)
        gl->UseProgram(m_Program, m_HasStage[kGlslSlotTessControl]);

    const uint8_t* position = buffer;
    const dynamic_array<GpuProgramValueParam>& params = table.GetValueParams();
    // A list is a run of 32-bit index and value pairs closed by an index of -1. One vec4 takes 4 +
    // 16 bytes and the closing index 4 more, 24 in all.
    for (int32_t index = ReadValue<int32_t>(position); index != -1; index = ReadValue<int32_t>(position))
    {
        // A record's size comes from its parameter: past an index the table
        // does not have, nothing after it can be found.
        if (index < 0 || static_cast<size_t>(index) >= params.size())
            return RefuseValueRecord(index, params.size());
        const GpuProgramValueParam& param = params[static_cast<size_t>(index)];
        const float* values = reinterpret_cast<const float*>(position);
        // The position moves on before the active test, because a skipped value takes the same
        // space as an applied one.
        position += ValueSize(param);
        if (!active)
            continue;
        if (param.isMatrix != 0)
        {
            // Copied to a local array because the pointer into the stream may be unaligned for
            // floats.
            float matrix[16];
            std::memcpy(matrix, values, sizeof(matrix));
            if (param.rowCount == 3 && param.columnCount == 3)
            {
                // Takes the first three floats of each four-float column and drops elements 3, 7
                // and 11, since glUniformMatrix3fv expects nine tightly packed floats.
                const float upperLeft[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5],
                                            matrix[6], matrix[8], matrix[9], matrix[10]};
                gl->Call<void(GLint, GLsizei, GLboolean, const GLfloat*)>(
                    kGL_UniformMatrix3fv, GLint(param.index), GLsizei(1), GLboolean(GL_FALSE), upperLeft);
            }
            else
                gl->Call<void(GLint, GLsizei, GLboolean, const GLfloat*)>(
                    kGL_UniformMatrix4fv, GLint(param.index), GLsizei(1), GLboolean(GL_FALSE),
                    static_cast<const GLfloat*>(matrix));
        }
        else
        {
            float vector[4];
            std::memcpy(vector, values, sizeof(vector));
            // Here the index is a uniform location, unlike for block members. Vectors go through
            // the uniform cache, while matrices are set directly above.
            m_UniformCache.SetUniform(param.columnCount, IsIntegerType(param.dataType), param.index, vector);
        }
    }
    // Block members go into the device's constant buffers at their byte
    // offsets; the buffers are uploaded and bound before the next draw.
    const std::vector<GpuProgramConstantBuffer>& constantBuffers = table.GetConstantBuffers();
    // Stays null when the program is inactive or the device state has no buffer set; the loop
    // below then only steps over the records.
    UniformBufferSetGLES* buffers = nullptr;
    if (active && !constantBuffers.empty())
        if (DeviceStateGLES* state = GetDeviceStateGLES())
            buffers = state->uniformBuffers;
    // The stream holds one closed list per constant buffer, in table order, and a buffer with no
    // changed values still has its closing -1.
    for (const GpuProgramConstantBuffer& constantBuffer : constantBuffers)
    {
        int entry = -1;
        if (buffers != nullptr)
        {
            entry =
                buffers->FindAndBind(constantBuffer.nameID, constantBuffer.bindPoint, constantBuffer.size);
            // A buffer missing from the set is created and looked up once more. If that fails too,
            // the entry stays negative and its values are read past without being written.
            if (entry < 0)
            {
                buffers->Create(constantBuffer.nameID, constantBuffer.size);
                entry = buffers->FindAndBind(constantBuffer.nameID, constantBuffer.bindPoint,
                                             constantBuffer.size);
            }
        }
        for (int32_t index = ReadValue<int32_t>(position); index != -1; index = ReadValue<int32_t>(position))
        {
            // These indices count within this block's own parameters, not within the table's plain
            // values.
            if (index < 0 || static_cast<size_t>(index) >= constantBuffer.params.size())
                return RefuseValueRecord(index, constantBuffer.params.size());
            const GpuProgramValueParam& param = constantBuffer.params[static_cast<size_t>(index)];
            if (entry >= 0)
                WriteBlockMember(*buffers, entry, param, position);
            position += ValueSize(param);
        }
    }

    // The textures go to the GL device that applies the program: behind a
    // device client that is the real device, on the render thread, and the
    // client's stream is the main thread's alone.
    if (active && IsGfxDevice())
        position = ApplyTextureBindings(position, GetRealGfxDevice(), kGlslSlotFragment, table);
    else
    {
        // Steps over the texture list by its leading count, with a negative count taken as zero.
        // The size must match what ApplyTextureBindings consumes in the other branch.
        const int32_t count = ReadValue<int32_t>(position);
        position += static_cast<size_t>(count > 0 ? count : 0) * sizeof(GfxTextureBinding);
    }
    // Storage buffers: each one set is bound at its parameter's binding with
    // the program's counter for it; a draw reading it neither uses nor
    // writes it.
    const dynamic_array<GpuProgramBufferParam>& bufferParams = table.GetBufferParams();
    GfxDeviceGLES* device = nullptr;
    bool deviceLooked = false;
    for (int32_t index = ReadValue<int32_t>(position); index != -1; index = ReadValue<int32_t>(position))
    {
        // Read before any test, because each record here is a fixed 8 bytes. A bad index can
        // therefore be skipped and the walk continued, which is not possible for value records. A
        // buffer ID of 0 means nothing is set.
        const int32_t bufferID = ReadValue<int32_t>(position);
        if (!active || bufferID == 0 || index < 0 || static_cast<size_t>(index) >= bufferParams.size())
            continue;
        // The device is looked up only when the first usable record turns up, and the answer is
        // kept even if it is null, which is what the cast gives for another kind of device.
        if (!deviceLooked)
        {
            device = IsGfxDevice() ? dynamic_cast<GfxDeviceGLES*>(&GetRealGfxDevice()) : nullptr;
            deviceLooked = true;
        }
        if (device == nullptr)
            continue;
        const GpuProgramBufferParam& param = bufferParams[static_cast<size_t>(index)];
        device->BindStorageBuffer(bufferID, param.index, ComputeCounterInfoGLES{param.value1, param.value2},
                                  false, false, false);
    }
    // A random-write target at one of the program's buffer bindings counts
    // its appends with the counter the program declares for that buffer.
    if (active && !bufferParams.empty() && IsGfxDevice())
        if (GfxDeviceGLES* writer = dynamic_cast<GfxDeviceGLES*>(&GetRealGfxDevice()))
            for (const GpuProgramBufferParam& param : bufferParams)
                writer->SetRandomWriteCounterInfo(param.index,
                                                  ComputeCounterInfoGLES{param.value1, param.value2});
    return position;
}

// The code bytes are the shader text itself. Its length is passed along, so it needs no
// terminating zero. The caller receives a new object even when the build failed.
GpuProgram* CreateGlslGpuProgramGLES(int, const uint8_t* code, size_t codeSize,
                                     CreateGpuProgramOutput& output)
{
    return new GlslGpuProgramGLES(reinterpret_cast<const char*>(code), codeSize, output);
}

// Has to run before GLSL programs are requested through the factory hooks. Running it again only
// stores the same pointer.
void RegisterGpuProgramFactoryGLES()
{
    GetGpuProgramFactoryHooks().createGLSL = &CreateGlslGpuProgramGLES;
}
