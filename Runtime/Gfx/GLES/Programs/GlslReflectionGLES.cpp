/*
 * Turns a linked GL program into the engine's parameter table by asking GL for its active blocks,
 * uniforms, atomic counters and storage buffers. ReflectGLSLProgram runs a short-lived Reflector
 * whose passes go in a fixed order, because uniforms are matched against constant buffers and
 * counter bindings found earlier, and storage blocks against counters found among the uniforms.
 * Sampler units are assigned along the way. The free functions translate GL-side names to engine
 * names and insert a precision line into ES 2.0 fragment sources before they are compiled.
 */
#include "Runtime/Gfx/GLES/Programs/GlslReflectionGLES.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"

#include <GLES3/gl32.h>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct BuiltinNamePair
{
    const char* glName;
    const char* engineName;
};

// Matched as whole strings, so each array element and member is spelled out. A name that differs
// only in its index, such as _glesLightSource[4].diffuse, finds no pair.
const BuiltinNamePair kBuiltinNames[] = {
    {"gl_ProjectionMatrix", "glstate_matrix_projection"},
    {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
    {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
    {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
    {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
    {"_glesLightSource[0].diffuse", "orvex_LightColor0"},
    {"_glesLightSource[1].diffuse", "orvex_LightColor1"},
    {"_glesLightSource[2].diffuse", "orvex_LightColor2"},
    {"_glesLightSource[3].diffuse", "orvex_LightColor3"},
    {"_glesLightSource[0].position", "orvex_LightPosition0"},
    {"_glesLightSource[1].position", "orvex_LightPosition1"},
    {"_glesLightSource[2].position", "orvex_LightPosition2"},
    {"_glesLightSource[3].position", "orvex_LightPosition3"},
    {"_glesLightSource[0].spotDirection", "orvex_SpotDirection0"},
    {"_glesLightSource[1].spotDirection", "orvex_SpotDirection1"},
    {"_glesLightSource[2].spotDirection", "orvex_SpotDirection2"},
    {"_glesLightSource[3].spotDirection", "orvex_SpotDirection3"},
    {"_glesLightSource[0].atten", "orvex_LightAtten0"},
    {"_glesLightSource[1].atten", "orvex_LightAtten1"},
    {"_glesLightSource[2].atten", "orvex_LightAtten2"},
    {"_glesLightSource[3].atten", "orvex_LightAtten3"},
    {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
};
static_assert(std::size(kBuiltinNames) == 22);

const char kZCompareTexturePrefix[] = "hlslcc_zcmp";
// Name buffers are declared one larger and zero-filled, so a name that GL does not write reads as
// an empty string.
constexpr int kMaxNameLength = 1024;
// Largest array size entered in the table; element names then run from 0 to 98.
constexpr int kMaxArraySize = 99;

// The numbers go unchanged into AddVectorParam and AddMatrixParam, so changing one here changes
// what the table stores.
enum ValueBaseType
{
    kBaseFloat = 0,
    kBaseInt = 1,
    kBaseBool = 2,
    kBaseUInt = 5,
};

// Base type and column count of a GL value type; false for anything else.
bool ValueType(GLenum type, int& baseType, int& columns)
{
    // The rows stand in groups of four, ordered by width, because the column count is taken from
    // the row's position. A new family has to be added as a complete group of scalar, vec2, vec3
    // and vec4.
    static const struct
    {
        GLenum first;
        int baseType;
    } kFamilies[] = {
        {GL_FLOAT, kBaseFloat},
        {GL_FLOAT_VEC2, kBaseFloat},
        {GL_FLOAT_VEC3, kBaseFloat},
        {GL_FLOAT_VEC4, kBaseFloat},
        {GL_INT, kBaseInt},
        {GL_INT_VEC2, kBaseInt},
        {GL_INT_VEC3, kBaseInt},
        {GL_INT_VEC4, kBaseInt},
        {GL_BOOL, kBaseBool},
        {GL_BOOL_VEC2, kBaseBool},
        {GL_BOOL_VEC3, kBaseBool},
        {GL_BOOL_VEC4, kBaseBool},
        {GL_UNSIGNED_INT, kBaseUInt},
        {GL_UNSIGNED_INT_VEC2, kBaseUInt},
        {GL_UNSIGNED_INT_VEC3, kBaseUInt},
        {GL_UNSIGNED_INT_VEC4, kBaseUInt},
    };
    for (size_t i = 0; i < std::size(kFamilies); ++i)
        if (kFamilies[i].first == type)
        {
            baseType = kFamilies[i].baseType;
            // GL_INT_VEC3 is row 6, so 6 % 4 + 1 gives 3 columns.
            columns = static_cast<int>(i % 4) + 1;
            return true;
        }
    return false;
}

// The dimension stored with a texture parameter, where depth-compare samplers count as their plain
// kind. Zero means the type is none of these, and AddUniform goes on to its next case.
int SamplerDimension(GLenum type)
{
    switch (type)
    {
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
        return 2;
    case GL_SAMPLER_3D:
        return 3;
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW:
        return 4;
    default:
        return 0;
    }
}

// An atomic counter found among the uniforms, kept until ReflectStorageBlocks can pair it with the
// storage block of the same name ID. The offset is the counter's byte position inside its buffer.
struct CounterRecord
{
    int32_t nameID;
    int32_t binding;
    int32_t offset;
};

// Serves a single reflection: it refers to the caller's call layer and table without owning them,
// and its two vectors carry counter data from one pass to a later one.
class Reflector
{
public:
    Reflector(CallLayerGLES& gl, GLuint program, GpuProgramParamTable& table, PropertyNameIDSet* names)
        : m_GL(gl), m_Program(program), m_Table(table), m_Names(names)
    {
    }

    // Moving a pass out of order fails silently: a block member would be stored with constant
    // buffer -1, a counter with binding -1, and a storage block would find no counter.
    void Run()
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        if (caps.gles.hasUniformBuffers)
            ReflectUniformBlocks();
        if (caps.computeShaders)
            ReflectAtomicCounterBuffers();
        ReflectUniforms(caps.computeShaders);
        if (caps.computeShaders)
            ReflectStorageBlocks();
    }

private:
    GLint ProgramInteger(GLenum pname)
    {
        GLint value = 0;
        m_GL.Call<void(GLuint, GLenum, GLint*)>(kGL_GetProgramiv, m_Program, pname, &value);
        return value;
    }
    // Stays -1 when the entry point is absent, the same value GL gives for the offset and block
    // index of a uniform outside any named block.
    GLint UniformInteger(GLuint index, GLenum pname)
    {
        GLint value = -1;
        if (m_GL.entry(kGL_GetActiveUniformsiv) != nullptr)
            m_GL.Call<void(GLuint, GLsizei, const GLuint*, GLenum, GLint*)>(
                kGL_GetActiveUniformsiv, m_Program, GLsizei(1), static_cast<const GLuint*>(&index), pname,
                &value);
        return value;
    }
    // Needs the program interface queries of OpenGL ES 3.1. Without that entry point the result is
    // -1, which reads as no binding or no index.
    GLint ResourceInteger(GLenum interface, GLuint index, GLenum property)
    {
        GLint value = -1;
        if (m_GL.entry(kGL_GetProgramResourceiv) != nullptr)
            m_GL.Call<void(GLuint, GLenum, GLuint, GLsizei, const GLenum*, GLsizei, GLsizei*, GLint*)>(
                kGL_GetProgramResourceiv, m_Program, interface, index, GLsizei(1),
                static_cast<const GLenum*>(&property), GLsizei(1), static_cast<GLsizei*>(nullptr), &value);
        return value;
    }
    // Zero without the entry point, so the loops over counter buffers and storage blocks do not
    // run.
    GLint ActiveResources(GLenum interface)
    {
        GLint count = 0;
        if (m_GL.entry(kGL_GetProgramInterfaceiv) != nullptr)
            m_GL.Call<void(GLuint, GLenum, GLenum, GLint*)>(kGL_GetProgramInterfaceiv, m_Program, interface,
                                                            GLenum(GL_ACTIVE_RESOURCES), &count);
        return count;
    }
    GLint UniformLocation(const char* name)
    {
        return m_GL.Call<GLint(GLuint, const GLchar*)>(kGL_GetUniformLocation, m_Program, name);
    }

    void ReflectUniformBlocks()
    {
        // Starting from an empty list lets AddUniform test a GL block index against the number of
        // buffers added here.
        m_Table.ClearConstantBuffers();
        const GLint count = ProgramInteger(GL_ACTIVE_UNIFORM_BLOCKS);
        for (GLint i = 0; i < count; ++i)
        {
            char name[kMaxNameLength + 1] = {};
            m_GL.Call<void(GLuint, GLuint, GLsizei, GLsizei*, GLchar*)>(
                kGL_GetActiveUniformBlockName, m_Program, GLuint(i), GLsizei(kMaxNameLength),
                static_cast<GLsizei*>(nullptr), name);
            GLint size = 0;
            m_GL.Call<void(GLuint, GLuint, GLenum, GLint*)>(kGL_GetActiveUniformBlockiv, m_Program, GLuint(i),
                                                            GLenum(GL_UNIFORM_BLOCK_DATA_SIZE), &size);
            m_Table.AddConstantBuffer(name, size, i);
            // Block i is tied to binding point i, so the index stored in the table is also the
            // point where its buffer has to be bound.
            m_GL.Call<void(GLuint, GLuint, GLuint)>(kGL_UniformBlockBinding, m_Program, GLuint(i), GLuint(i));
        }
    }

    void ReflectAtomicCounterBuffers()
    {
        std::vector<int32_t>& sizes = m_Table.GetAtomicCounterSizes();
        sizes.clear();
        m_CounterBindings.clear();
        const GLint count = ActiveResources(GL_ATOMIC_COUNTER_BUFFER);
        for (GLint i = 0; i < count; ++i)
        {
            // Both lists are indexed by the active buffer index, not by the binding. With one
            // buffer declared at binding 3, m_CounterBindings[0] is 3 and sizes[0] is its size in
            // bytes.
            m_CounterBindings.push_back(
                ResourceInteger(GL_ATOMIC_COUNTER_BUFFER, GLuint(i), GL_BUFFER_BINDING));
            sizes.push_back(ResourceInteger(GL_ATOMIC_COUNTER_BUFFER, GLuint(i), GL_BUFFER_DATA_SIZE));
        }
    }

    void ReflectUniforms(bool hasComputeShaders)
    {
        const GLint count = ProgramInteger(GL_ACTIVE_UNIFORMS);
        for (GLint i = 0; i < count; ++i)
        {
            char glName[kMaxNameLength + 1] = {};
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            m_GL.Call<void(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*)>(
                kGL_GetActiveUniform, m_Program, GLuint(i), GLsizei(kMaxNameLength), &length, &size, &type,
                glName);
            // Names with GL's reserved prefix are dropped before translation and get no table
            // entry.
            if (std::strncmp(glName, "gl_", 3) == 0)
                continue;
            const char* translated = TranslateGLSLBuiltinName(glName);
            // Only the table uses the translated name. Queries to GL keep using glName, since GL
            // knows the uniform by no other.
            const std::string name = translated != nullptr ? translated : glName;

            GLint location = UniformLocation(glName);
            int bufferIndex = -1;
            bool inBlock = false;
            if (location == -1)
            {
                // GL gives no location to a uniform block member or an atomic counter, so for
                // these the byte offset takes the place of the location. The block index is tried
                // first; a counter has none and falls back to the index of its counter buffer.
                inBlock = true;
                location = UniformInteger(GLuint(i), GL_UNIFORM_OFFSET);
                bufferIndex = UniformInteger(GLuint(i), GL_UNIFORM_BLOCK_INDEX);
                if (bufferIndex < 0)
                    bufferIndex = ResourceInteger(GL_UNIFORM, GLuint(i), GL_ATOMIC_COUNTER_BUFFER_INDEX);
            }
            AddUniform(name, glName, type, size, location, bufferIndex, inBlock, hasComputeShaders);
        }
    }

    void AddUniform(const std::string& name, const char* glName, GLenum type, GLint size, GLint location,
                    int bufferIndex, bool inBlock, bool hasComputeShaders)
    {
        bool endsInZero = false;
        const bool isArray = IsArrayParameterName(name.c_str(), name.size(), size, &endsInZero);
        if (isArray && size > kMaxArraySize)
        {
            ErrorString("GLSL: array sizes larger than 99 not supported");
            size = kMaxArraySize;
        }
        std::string baseName = name;
        if (endsInZero)
            baseName.resize(baseName.size() - 3);
        // Kept apart from baseName because a translated name means nothing to GL: baseName labels
        // table entries, while glBaseName builds the strings for location queries. For an
        // untranslated _Weights[0] both end up as _Weights.
        std::string glBaseName = glName;
        if (glBaseName.size() >= 3 && glBaseName.compare(glBaseName.size() - 3, 3, "[0]") == 0)
            glBaseName.resize(glBaseName.size() - 3);
        // Block members are addressed by byte offset; the others by location.
        const int constantBuffer =
            inBlock && bufferIndex >= 0 &&
                    static_cast<size_t>(bufferIndex) < m_Table.GetConstantBuffers().size()
                ? bufferIndex
                : -1;
        auto elementLocation = [&](int element) -> GLint
        {
            // In the std140 layout the elements of a scalar or vector array lie 16 bytes apart
            // whatever their width: with the array at offset 32, element 2 is at 32 + 16 * 2 = 64.
            if (inBlock)
                return location + 16 * element;
            // Outside blocks each element is looked up by name instead of counting up from the
            // first. GL answers -1 for an element that is not active.
            const std::string elementName = glBaseName + "[" + std::to_string(element) + "]";
            return UniformLocation(elementName.c_str());
        };

        int baseType = 0;
        int columns = 0;
        if (ValueType(type, baseType, columns))
        {
            if (!isArray)
            {
                m_Table.AddVectorParam(location, baseType, columns, name.c_str(), constantBuffer, m_Names);
                return;
            }
            // A value array gets one entry for the whole, with column count 0 and the array size,
            // followed by one entry for each element. For vec4 _Colors[2] the table receives
            // _Colors, _Colors0 and _Colors1.
            const GLint baseLocation = inBlock ? location : UniformLocation(glBaseName.c_str());
            m_Table.AddVectorParam(baseLocation, baseType, 0, baseName.c_str(), constantBuffer, m_Names,
                                   size);
            for (int element = 0; element < size; ++element)
            {
                const std::string elementName = baseName + std::to_string(element);
                m_Table.AddVectorParam(elementLocation(element), baseType, columns, elementName.c_str(),
                                       constantBuffer, m_Names);
            }
            return;
        }
        // Only 3x3 and 4x4 matrices are entered; mat2 and the non-square shapes match no case in
        // this method and get no entry.
        if (type == GL_FLOAT_MAT3 || type == GL_FLOAT_MAT4)
        {
            const int dimension = type == GL_FLOAT_MAT3 ? 3 : 4;
            if (!isArray)
            {
                m_Table.AddMatrixParam(location, kBaseFloat, name.c_str(), dimension, dimension,
                                       constantBuffer, m_Names);
                return;
            }
            // Unlike a value array, a matrix array has no entry for the whole, only its numbered
            // elements, such as _Bones0 and _Bones1.
            for (int element = 0; element < size; ++element)
            {
                const std::string elementName = baseName + std::to_string(element);
                m_Table.AddMatrixParam(elementLocation(element), kBaseFloat, elementName.c_str(), dimension,
                                       dimension, constantBuffer, m_Names);
            }
            return;
        }
        if (const int dimension = SamplerDimension(type); dimension != 0)
        {
            // The next unit is the number of textures already in the table, so units follow GL's
            // uniform order: starting from an empty table, the first sampler gets 0 and the second
            // 1. Textures present beforehand shift the numbering.
            const int unit = static_cast<int>(m_Table.GetTextureParams().size());
            // glUniform1i writes to the program in use, not to m_Program by name, which is why the
            // program has to be current during reflection.
            m_GL.Call<void(GLint, GLint)>(kGL_Uniform1i, location, GLint(unit));
            m_Table.AddTextureParam(unit, -1, isArray ? baseName.c_str() : name.c_str(), dimension, m_Names);
            return;
        }
        if (type == GL_UNSIGNED_INT_ATOMIC_COUNTER && hasComputeShaders)
        {
            static const char kSuffix[] = "_counter";
            const size_t suffixLength = sizeof(kSuffix) - 1;
            // Nine is the eight characters of the suffix plus at least one of the name itself.
            // _Particles_counter passes and is cut to _Particles, while a bare _counter is
            // ignored.
            if (name.size() < 9 || name.compare(name.size() - suffixLength, suffixLength, kSuffix) != 0)
                return;
            const std::string rest = name.substr(0, name.size() - suffixLength);
            const int32_t binding =
                bufferIndex >= 0 && static_cast<size_t>(bufferIndex) < m_CounterBindings.size()
                    ? m_CounterBindings[static_cast<size_t>(bufferIndex)]
                    : -1;
            // The location is a byte offset here, because a counter has no GL location.
            // Registering the shortened name yields the ID that the storage block's own name is
            // compared with later.
            m_Counters.push_back(
                CounterRecord{FastPropertyName::LookupOrRegister(rest.c_str()), binding, location});
            return;
        }
        if (IsImageType(type))
        {
            GLint unit = 0;
            // In OpenGL ES the shader's layout qualifier fixes an image's unit, so the unit is
            // read back from the program and not assigned as it is for samplers.
            m_GL.Call<void(GLuint, GLint, GLint*)>(kGL_GetUniformiv, m_Program, location, &unit);
            m_Table.AddImageParam(unit, isArray ? baseName.c_str() : name.c_str());
        }
    }

    static bool IsImageType(GLenum type)
    {
        switch (type)
        {
        case GL_IMAGE_2D:
        case GL_IMAGE_3D:
        case GL_IMAGE_CUBE:
        case GL_IMAGE_2D_ARRAY:
        case GL_INT_IMAGE_2D:
        case GL_INT_IMAGE_3D:
        case GL_INT_IMAGE_CUBE:
        case GL_INT_IMAGE_2D_ARRAY:
        case GL_UNSIGNED_INT_IMAGE_2D:
        case GL_UNSIGNED_INT_IMAGE_3D:
        case GL_UNSIGNED_INT_IMAGE_CUBE:
        case GL_UNSIGNED_INT_IMAGE_2D_ARRAY:
            return true;
        default:
            return false;
        }
    }

    void ReflectStorageBlocks()
    {
        const GLint count = ActiveResources(GL_SHADER_STORAGE_BLOCK);
        for (GLint i = 0; i < count; ++i)
        {
            char name[kMaxNameLength + 1] = {};
            m_GL.Call<void(GLuint, GLenum, GLuint, GLsizei, GLsizei*, GLchar*)>(
                kGL_GetProgramResourceName, m_Program, GLenum(GL_SHADER_STORAGE_BLOCK), GLuint(i),
                GLsizei(kMaxNameLength), static_cast<GLsizei*>(nullptr), name);
            // A storage block keeps the binding it has in the program, unlike uniform blocks,
            // which are rebound to their index.
            const GLint binding = ResourceInteger(GL_SHADER_STORAGE_BLOCK, GLuint(i), GL_BUFFER_BINDING);
            const int32_t id = FastPropertyName::LookupOrRegister(name);
            int counterBinding = -1;
            int counterOffset = 0;
            // The first counter with the block's name ID wins. A block without one is stored with
            // counter binding -1 and offset 0.
            for (const CounterRecord& counter : m_Counters)
                if (counter.nameID == id)
                {
                    counterBinding = counter.binding;
                    counterOffset = counter.offset;
                    break;
                }
            m_Table.AddBufferParam(binding, name, m_Names, counterBinding, counterOffset);
        }
    }

    CallLayerGLES& m_GL;
    GLuint m_Program;
    GpuProgramParamTable& m_Table;
    PropertyNameIDSet* m_Names;
    std::vector<int32_t> m_CounterBindings;
    std::vector<CounterRecord> m_Counters;
};
} // namespace

// Whole-name pairs are tried before the prefix. A prefix match returns a pointer into the
// argument, so that result lives no longer than the caller's string, while a pair's engine name is
// static. For example, hlslcc_zcmp_ShadowMap gives _ShadowMap.
const char* TranslateGLSLBuiltinName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const BuiltinNamePair& pair : kBuiltinNames)
        if (std::strcmp(name, pair.glName) == 0)
            return pair.engineName;
    const size_t prefixLength = sizeof(kZCompareTexturePrefix) - 1;
    if (std::strncmp(name, kZCompareTexturePrefix, prefixLength) == 0)
        return name + prefixLength;
    return nullptr;
}

EngineString PatchFragmentSourceGLES(const char* source, int level, bool hasFragmentHighPrecision)
{
    EngineString text(source != nullptr ? source : "");
    if (level != kGfxLevelES2)
        return text;
    // The search only decides whether a line is added; the source's own statement stays in place.
    // Either spelling triggers it, and the device capability alone picks the precision of the new
    // line.
    const char* precisionLine = nullptr;
    if (std::strstr(text.c_str(), "precision highp float") != nullptr ||
        std::strstr(text.c_str(), "precision mediump float") != nullptr)
        precisionLine = hasFragmentHighPrecision ? "precision highp float;\n" : "precision mediump float;\n";
    if (precisionLine == nullptr)
        return text;
    // The header: whitespace and whole directive lines, up to their line ends.
    size_t position = 0;
    // GLSL ES lets only whitespace and comments stand before #version, so the new line has to go
    // after the leading directives. Each round skips whitespace, then one directive up to its line
    // end, which the next round consumes. With "#version 100" followed by a line "void main()",
    // the scan stops at the v. A comment also ends it.
    const size_t length = text.size();
    for (;;)
    {
        while (position < length && std::strchr(" \t\r\n\v\f", text[position]) != nullptr)
            ++position;
        if (position < length && text[position] == '#')
        {
            while (position < length && text[position] != '\n' && text[position] != '\r')
                ++position;
            continue;
        }
        break;
    }
    std::string patched(text.c_str(), position);
    patched += precisionLine;
    patched.append(text.c_str() + position, length - position);
    return EngineString(patched.c_str(), patched.size());
}

uint32_t CompileFragmentShaderGLES(CallLayerGLES& gl, const char* source)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    const EngineString patched = PatchFragmentSourceGLES(source, gl.level(), gles.hasFragmentHighPrecision);
    // Stage 4 is CreateShader's numbering and differs from GlslStageSlot, where the fragment slot
    // is 2. The compile status is not examined here; that takes a call to CheckShader.
    return gl.CreateShader(4, patched.c_str());
}

void ReflectGLSLProgram(CallLayerGLES& gl, uint32_t program, GpuProgramParamTable& table,
                        PropertyNameIDSet* names)
{
    Reflector(gl, program, table, names).Run();
}
