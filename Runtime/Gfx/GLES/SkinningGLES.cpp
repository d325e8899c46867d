// GPU skinning through transform feedback: pose buffers and their bone
// methods, the generated programs cached per configuration, and the queue of
// skinning jobs run together with rasterisation off.
#include "Runtime/Gfx/GLES/SkinningGLES.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/DataBufferGLES.h"
#include "Runtime/Gfx/GLES/DrawBufferGLES.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

namespace
{
// These mask bits pick the optional channels in four places that must agree: the generated source,
// the captured varyings, the capture stride and the attribute set-up in RunJobs.
constexpr uint32_t kChannelNormal = 1u << 1;
constexpr uint32_t kChannelTangent = 1u << 7;
constexpr int kUniformBufferUsage = 8;
// Texture-format row of RGBA 32-bit float.
constexpr int kFloatRGBARow = 25;
constexpr int kCapRasterizerDiscard = 17;

// Owns the GL program and its vertex shader, both deleted in ReleaseSkinningProgramsGLES. The
// fragment shader is shared by the cached programs and so is kept outside.
struct SkinningProgram
{
    uint32_t program = 0;
    uint32_t vertexShader = 0;
    // For the uniform buffer method this is the block index, for the other two the uniform
    // location of "bones".
    int32_t bones = -1;
};

// Holds plain pointers, so the pose and the buffers must outlive the queue. The pose is read when
// the job runs, not when it is queued: an update in between changes what is drawn.
struct SkinningJob
{
    const SkinningProgram* program;
    VertexBufferGLES* source;
    uint32_t sourceStride;
    VertexBufferGLES* boneInfluences;
    VertexBufferGLES* destination;
    TransformFeedbackSkinPoseBuffer* pose;
    int vertexCount;
    int bonesPerVertex;
    uint32_t channelMask;
};

// Jobs keep pointers to the mapped values. A std::map leaves them valid when other entries are
// added; clearing it does not.
typedef std::map<uint64_t, SkinningProgram> ProgramMap;

// The cache holder: created by the start-up callbacks, destroyed with its
// entries at shut-down.
ProgramMap* s_Programs = nullptr;
uint32_t s_FragmentShader = 0;

// Does nothing when the cache exists, since both the start-up callback and Programs() call it.
void CreateProgramCache(void*)
{
    if (s_Programs == nullptr)
        s_Programs = ORVEX_NEW(ProgramMap, kMemGfxDevice)();
}
// Frees the map alone. The GL objects named in it are deleted by ReleaseSkinningProgramsGLES.
void DestroyProgramCache(void*)
{
    ORVEX_DELETE(s_Programs, kMemGfxDevice);
}
InitAndCleanupRegistration s_ProgramCacheRegistration(&CreateProgramCache, &DestroyProgramCache);

// Creates the cache on demand, so a lookup does not depend on the start-up callbacks having run.
ProgramMap& Programs()
{
    CreateProgramCache(nullptr);
    return *s_Programs;
}

// Keyed by GL program name, so jobs that share a program run one after another. Jobs with equal
// keys keep the order in which they were queued.
std::multimap<uint32_t, SkinningJob>& Jobs()
{
    static std::multimap<uint32_t, SkinningJob> jobs;
    return jobs;
}

// Needs an existing call layer. Code that can run without one, such as the TextureTFMethod
// destructor, asks GetCallLayerGLES() itself and tests for null.
CallLayerGLES& GL()
{
    return *GetCallLayerGLES();
}

// OpenGL ES links a program only with a fragment shader present. The output is of no interest, as
// the skinning draws run with rasterisation off.
const char* const kFragmentSource = "#version 300 es\n"
                                    "precision lowp float;\n"
                                    "out lowp vec4 outcol;\n"
                                    "void main() { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";

// Compiles a shader; 0 on failure (the shader is deleted).
uint32_t Compile(int stage, const char* source)
{
    uint32_t shader = GL().CreateShader(stage, source);
    // Starts at 0 so that a query which writes nothing counts as a failed compile.
    GLint status = 0;
    GL().Call<void(GLuint, GLenum, GLint*)>(kGL_GetShaderiv, GLuint(shader), GLenum(GL_COMPILE_STATUS),
                                            &status);
    if (status == 1)
        return shader;
    GL().DeleteShader(shader);
    return 0;
}

// Bytes captured per vertex: position 12, normal 12, tangent 16. Position alone gives 12, with a
// normal 24, with both 40. It must match the varyings listed in BuildProgram.
int CaptureStride(uint32_t channelMask)
{
    return 12 + ((channelMask & kChannelNormal) != 0 ? 12 : 0) +
           ((channelMask & kChannelTangent) != 0 ? 16 : 0);
}

// Generates, compiles and links the program for one configuration and stores it under the key,
// which must be made from the same four values. A failure returns null and stores nothing, so the
// next request for that configuration tries again.
const SkinningProgram* BuildProgram(uint64_t key, uint32_t channelMask, int bonesPerVertex, int methodKind,
                                    int boneCount)
{
    CallLayerGLES& gl = GL();
    if (s_FragmentShader == 0)
    {
        s_FragmentShader = Compile(4, kFragmentSource);
        if (s_FragmentShader == 0)
        {
            PrintConsole("ERROR: Unable to compile Transform Feedback fragment shader!\n");
            return nullptr;
        }
    }
    const std::string source = SkinningVertexSourceGLES(channelMask, bonesPerVertex, methodKind, boneCount);
    uint32_t vertex = Compile(0, source.c_str());
    if (vertex == 0)
    {
        PrintConsole("ERROR: Unable to compile Transform Feedback vertex shader!\n");
        return nullptr;
    }
    uint32_t program = gl.CreateProgram(vertex, 0, 0, 0, s_FragmentShader);
    // The order of this list is the order of the data in the destination buffer: position, then
    // normal, then tangent. The names must match the outputs in SkinningVertexSourceGLES.
    const char* varyings[3] = {"out_pos"};
    int varyingCount = 1;
    if ((channelMask & kChannelNormal) != 0)
        varyings[varyingCount++] = "out_normal";
    if ((channelMask & kChannelTangent) != 0)
        varyings[varyingCount++] = "out_tangent";
    // Varyings take effect at the next link, so they are set before LinkProgram. Interleaved
    // capture writes them all to one buffer, the one RunJobs binds at index 0.
    gl.Call<void(GLuint, GLsizei, const GLchar* const*, GLenum)>(kGL_TransformFeedbackVaryings,
                                                                 GLuint(program), GLsizei(varyingCount),
                                                                 varyings, GLenum(GL_INTERLEAVED_ATTRIBS));
    gl.LinkProgram(program);
    GLint linked = 0;
    gl.Call<void(GLuint, GLenum, GLint*)>(kGL_GetProgramiv, GLuint(program), GLenum(GL_LINK_STATUS), &linked);
    // Only the program and its own vertex shader are deleted here; the fragment shader stays for
    // the other programs.
    if (linked != 1)
    {
        PrintConsole("ERROR: Unable to link Transform Feedback shader!\n");
        gl.DeleteProgram(program);
        gl.DeleteShader(vertex);
        return nullptr;
    }
    SkinningProgram entry;
    entry.program = program;
    entry.vertexShader = vertex;
    if (methodKind == TFMethod::kUniformBuffer)
    {
        const GLuint block =
            gl.Call<GLuint(GLuint, const GLchar*)>(kGL_GetUniformBlockIndex, GLuint(program), "MtxBlock");
        // Ties the block to binding point 0, where UniformBufferTFMethod::Bind puts the buffer.
        // That is why Bind can ignore its argument.
        gl.Call<void(GLuint, GLuint, GLuint)>(kGL_UniformBlockBinding, GLuint(program), block, GLuint(0));
        entry.bones = int32_t(block);
    }
    else
    {
        entry.bones = gl.Call<GLint(GLuint, const GLchar*)>(kGL_GetUniformLocation, GLuint(program), "bones");
        if (methodKind == TFMethod::kTexture)
        {
            // glUniform1i writes to the program in use, so it is made current first. The sampler
            // value stays with the program, so setting unit 0 once is enough.
            gl.UseProgram(program);
            gl.Call<void(GLint, GLint)>(kGL_Uniform1i, GLint(entry.bones), GLint(0));
        }
    }
    return &(Programs()[key] = entry);
}

// Draws each queued job as points, one per vertex, so that transform feedback writes one record
// per source vertex. The GL program and attributes are left changed; SkinOnGPU resets the device's
// record of the program afterwards.
void RunJobs()
{
    CallLayerGLES& gl = GL();
    std::multimap<uint32_t, SkinningJob>& jobs = Jobs();
    gl.Enable(kCapRasterizerDiscard);
    for (std::multimap<uint32_t, SkinningJob>::value_type& entry : jobs)
    {
        SkinningJob& job = entry.second;
        // For example, 1000 vertices with normal and tangent need 1000 * 40 = 40000 bytes.
        // SkinOnGPU does not check that the destination has a data buffer, so storage is ensured
        // before dataBuffer() is read.
        const size_t size = size_t(job.vertexCount) * size_t(CaptureStride(job.channelMask));
        job.destination->EnsureStorage(size);
        DataBufferGLES* destination = job.destination->dataBuffer();
        gl.BindTransformFeedbackBase(0, destination->name());
        // The program must be current before the pose binds, because the uniform method writes its
        // values into the program in use.
        gl.UseProgram(job.program->program);
        job.pose->method()->Bind(job.program->bones);
        // Stream 0: the source vertices.
        const uint32_t source = job.source->dataBuffer()->name();
        const int stride = int(job.sourceStride);
        gl.SetVertexAttrib(0, source, 0, 3, 0, stride, 0);
        // Source channels are packed as position, normal, tangent. The tangent therefore starts at
        // byte 24 when there is a normal and at byte 12 when there is none.
        uintptr_t offset = 12;
        if ((job.channelMask & kChannelNormal) != 0)
        {
            gl.SetVertexAttrib(2, source, 0, 3, 0, stride, offset);
            offset += 12;
        }
        else
        {
            gl.DisableVertexAttrib(2);
        }
        if ((job.channelMask & kChannelTangent) != 0)
            gl.SetVertexAttrib(3, source, 0, 4, 0, stride, offset);
        else
            gl.DisableVertexAttrib(3);
        // Stream 1: weights, then indices.
        const uint32_t influences = job.boneInfluences->dataBuffer()->name();
        const int bones = job.bonesPerVertex;
        if (bones == 2 || bones == 4)
        {
            // Each vertex has all its weights first, then all its indices, four bytes apiece. Two
            // bones give a stride of 16 with indices at 8, four bones a stride of 32 with indices
            // at 16.
            const int influenceStride = bones * 8;
            gl.SetVertexAttrib(5, influences, 0, bones, 0, influenceStride, 0);
            gl.SetVertexAttrib(4, influences, 2, bones, 4, influenceStride, uintptr_t(bones) * 4);
        }
        else
        {
            // A single bone has no weight: the stream holds just indices and the shader declares
            // no input at location 5.
            gl.DisableVertexAttrib(5);
            gl.SetVertexAttrib(4, influences, 2, 1, 4, bones == 1 ? 4 : 1, 0);
        }
        // The skinning shaders use locations 0 and 2 to 5 only. The rest are switched off so that
        // arrays enabled by earlier draws take no part in this one.
        for (int attribute : {1, 6, 7, 8, 9, 10})
            gl.DisableVertexAttrib(attribute);
        gl.DrawTransformFeedback(kPrimitivePoints, job.vertexCount);
        job.pose->method()->AfterDraw();
        destination->MarkWritten();
    }
    // The jobs point at buffers and poses that may go away after this call, so none are kept.
    jobs.clear();
    gl.Disable(kCapRasterizerDiscard);
    if (GetGraphicsCaps().gles.hasUniformBuffers)
        gl.BindUniformBufferBase(0, 0);
    // Releases the last destination from the feedback binding, so that later draws can read it as
    // a vertex source.
    gl.BindTransformFeedbackBase(0, 0);
}

// Gives 0 for 0 or less, 8 for 1 to 8, 16 for 9. The bone count is part of the program key, so
// rounding lets poses of similar size share a program.
int RoundUpToEight(int count)
{
    return (std::max(count, 0) + 7) / 8 * 8;
}
} // namespace

// Methods.

bool UniformTFMethod::Handles(int boneCount)
{
    // A bone takes three vec4 and ten vec4 are left for other use. With 1024 components: 256 - 10
    // = 246, 246 / 3 = 82, so counts below 82 pass, and the largest rounded count is 80.
    return boneCount < (GetGraphicsCaps().gles.maxVertexUniformComponents / 4 - 10) / 3;
}
bool UniformTFMethod::CanHandle(int boneCount) const
{
    return Handles(boneCount);
}

// The size is kept exact, not just large enough, because Bind uploads the whole vector and the
// shader's array has three vec4 per bone.
float* UniformTFMethod::BeginWrite(size_t floatCount)
{
    if (m_Values.size() != floatCount)
        m_Values.resize(floatCount);
    return m_Values.data();
}

void UniformTFMethod::Bind(int location)
{
    GL().Call<void(GLint, GLsizei, const GLfloat*)>(kGL_Uniform4fv, GLint(location),
                                                    GLsizei(m_Values.size() / 4), m_Values.data());
}

bool UniformBufferTFMethod::Handles(int boneCount)
{
    // A bone takes 48 bytes, three vec4 of 16. A block limit of 16384 bytes gives 341 bones, which
    // admits a rounded count of 336.
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    return gles.hasUniformBufferSkinning && gles.maxUniformBlockSize / 48 >= boneCount;
}
bool UniformBufferTFMethod::CanHandle(int boneCount) const
{
    return Handles(boneCount);
}

UniformBufferTFMethod::~UniformBufferTFMethod()
{
    if (m_Buffer != nullptr)
        m_Buffer->Release();
}

// Takes a buffer from the pool for every write instead of mapping the one used before. Mapping
// with invalidation leaves old contents undefined, so rows that Update does not fill hold no
// usable matrix.
float* UniformBufferTFMethod::BeginWrite(size_t floatCount)
{
    if (m_Buffer != nullptr)
        m_Buffer->Release();
    m_Buffer = DataBufferPoolGLES::GetPool().Acquire(floatCount * 4, kUniformBufferUsage, false);
    return static_cast<float*>(
        m_Buffer->Map(0, floatCount * 4, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
}

void UniformBufferTFMethod::EndWrite()
{
    // GL does not allow a draw to read a buffer mapped this way, so it is unmapped before any job
    // can bind it.
    m_Buffer->Unmap();
    m_Buffer->MarkWritten();
}

void UniformBufferTFMethod::Bind(int)
{
    GL().BindUniformBufferBase(0, m_Buffer->name());
}

void UniformBufferTFMethod::AfterDraw()
{
    m_Buffer->MarkUsed();
}

bool TextureTFMethod::Handles(int boneCount)
{
    // The texture has one row per bone, so the bone count is limited by the texture height.
    return GetGraphicsCaps().maxTextureSize >= boneCount;
}
bool TextureTFMethod::CanHandle(int boneCount) const
{
    return Handles(boneCount);
}

TextureTFMethod::~TextureTFMethod()
{
    CallLayerGLES* gl = GetCallLayerGLES();
    for (uint32_t& texture : m_Textures)
        if (texture != 0 && gl != nullptr)
            gl->DeleteTexture(texture);
}

// The vector only grows; m_BoneCount records how many of its rows belong to this write and are
// uploaded by EndWrite.
float* TextureTFMethod::BeginWrite(size_t floatCount)
{
    m_BoneCount = int(floatCount / 12);
    if (m_Values.size() < floatCount)
        m_Values.resize(floatCount);
    return m_Values.data();
}

void TextureTFMethod::EndWrite()
{
    CallLayerGLES& gl = GL();
    uint32_t& texture = m_Textures[m_Current];
    if (m_Heights[m_Current] < m_BoneCount || texture == 0)
    {
        if (texture != 0)
            gl.DeleteTexture(texture);
        texture = gl.CreateTexture(2, kFloatRGBARow, 1, 3, m_BoneCount, 1, false);
        m_Heights[m_Current] = m_BoneCount;
        // Float textures are fetched unfiltered.
        const int previous = int(gl.boundTexture(gl.activeTextureUnit()));
        gl.BindTexture(texture, 2);
        // GL's default filters need mipmaps and linear filtering, which 32-bit float textures lack
        // in OpenGL ES 3.0. Without nearest filtering the texture would be incomplete and its
        // fetches would not return the matrices.
        gl.Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, GLenum(GL_TEXTURE_2D),
                                             GLenum(GL_TEXTURE_MIN_FILTER), GLint(GL_NEAREST));
        gl.Call<void(GLenum, GLenum, GLint)>(kGL_TexParameteri, GLenum(GL_TEXTURE_2D),
                                             GLenum(GL_TEXTURE_MAG_FILTER), GLint(GL_NEAREST));
        // Puts back what was bound on the active unit, since the parameter calls needed this
        // texture bound.
        gl.BindTexture(uint32_t(previous), 2);
    }
    // A row is three RGBA texels of 16 bytes, so 48 bytes per bone; 8 bones upload 384 bytes.
    gl.UploadTextureSubImage(texture, 2, kFloatRGBARow, 0, 0, 0, 0, 3, m_BoneCount, 1,
                             size_t(m_BoneCount) * 48, m_Values.data());
}

void TextureTFMethod::Bind(int)
{
    // Unit 0 is the value BuildProgram gave the sampler, so the location is not needed here.
    GL().SetTexture(0, m_Textures[m_Current], 2);
}

// Steps through the textures in turn, 0, 1, 2, 0, so the next EndWrite goes to another texture
// than the one just drawn from.
void TextureTFMethod::AfterDraw()
{
    GL().SetTexture(0, 0, 2);
    m_Current = (m_Current + 1) % 3;
}

// Pose buffers.

TransformFeedbackSkinPoseBuffer::~TransformFeedbackSkinPoseBuffer()
{
    if (m_Method != nullptr)
        OrvexDelete(m_Method, kMemGfxDevice);
}

// Must run before the pose can be skinned with, as SkinOnGPU rejects a pose without a method. Five
// bones are rounded to 8 and reserve 96 floats, of which 60 are written. With null matrices the
// space is reserved but no row is written.
void TransformFeedbackSkinPoseBuffer::Update(const float* boneMatrices, int boneCount)
{
    const int rounded = RoundUpToEight(boneCount);
    // The method is replaced only when it cannot hold the new count. A pose that grew into the
    // texture method therefore keeps it after shrinking.
    if (rounded != m_BoneCount && m_Method != nullptr && !m_Method->CanHandle(rounded))
    {
        OrvexDelete(m_Method, kMemGfxDevice);
        m_Method = nullptr;
    }
    m_BoneCount = rounded;
    if (m_Method == nullptr)
    {
        // The order is the preference: plain uniforms, then a uniform buffer, and the texture for
        // counts that neither accepts.
        if (UniformTFMethod::Handles(rounded))
            m_Method = ORVEX_NEW(UniformTFMethod, kMemGfxDevice)();
        else if (UniformBufferTFMethod::Handles(rounded))
            m_Method = ORVEX_NEW(UniformBufferTFMethod, kMemGfxDevice)();
        else
            m_Method = ORVEX_NEW(TextureTFMethod, kMemGfxDevice)();
    }
    float* rows = m_Method->BeginWrite(size_t(rounded) * 12);
    // Without memory to write there is nothing to finish, so EndWrite is skipped too.
    if (rows == nullptr)
        return;
    // Equals boneCount, as rounding never lowers a positive count. A negative count stays negative
    // and the loop does not run.
    const int written = std::min(rounded, boneCount);
    for (int bone = 0; bone < written && boneMatrices != nullptr; ++bone)
    {
        const float* m = boneMatrices + bone * 16;
        float* out = rows + bone * 12;
        for (int row = 0; row < 3; ++row)
        {
            // Turns columns into rows: row 0 takes m[0], m[4], m[8], m[12], so the translation
            // ends up in the fourth float. The last matrix row is dropped, and the shader puts
            // back 0, 0, 0, 1.
            out[row * 4 + 0] = m[row + 0];
            out[row * 4 + 1] = m[row + 4];
            out[row * 4 + 2] = m[row + 8];
            out[row * 4 + 3] = m[row + 12];
        }
    }
    m_Method->EndWrite();
}

// Programs.

uint64_t SkinningProgramKeyGLES(uint32_t channelMask, int bonesPerVertex, int methodKind, int boneCount)
{
    // Packs the mask below bit 16, bones per vertex from bit 16, the method from bit 19 and the
    // bone count from bit 25. Mask 2, 4 bones, method 1 and 64 bones give 2 + 262144 + 524288 +
    // 2147483648 = 2148270082. Keys stay distinct while the mask is below 65536 and bones per
    // vertex below 8.
    return uint64_t(channelMask) + uint64_t(uint32_t(bonesPerVertex)) * 65536u +
           uint64_t(uint32_t(methodKind)) * 524288u + uint64_t(uint32_t(boneCount)) * 33554432u;
}

// Attribute locations must match RunJobs, and the names of outputs, block and uniform must match
// BuildProgram. Any bones-per-vertex value besides 2 and 4 yields the single-index form.
std::string SkinningVertexSourceGLES(uint32_t channelMask, int bonesPerVertex, int methodKind, int boneCount)
{
    const bool normals = (channelMask & kChannelNormal) != 0;
    const bool tangents = (channelMask & kChannelTangent) != 0;
    std::string s = "#version 300 es\n";
    s += FormatString("const int max_bone_count = %d;\n", boneCount).c_str();
    s += "const highp float max_bone_count_inv = 1.0 / float(max_bone_count);\n"
         "const highp float half_texel = 0.5 * max_bone_count_inv;\n";
    s += "layout(location = 0) in vec3 in_vertex;\n";
    if (normals)
        s += "layout(location = 2) in vec3 in_normal;\n";
    if (tangents)
        s += "layout(location = 3) in vec4 in_tangent;\n";
    if (bonesPerVertex == 2)
        s += "layout(location = 4) in ivec2 in_boneIndices;\nlayout(location = 5) in vec2 in_boneWeights;\n";
    else if (bonesPerVertex == 4)
        s += "layout(location = 4) in ivec4 in_boneIndices;\nlayout(location = 5) in vec4 in_boneWeights;\n";
    else
        s += "layout(location = 4) in int in_boneIndices;\n";
    s += "out vec3 out_pos;\n";
    if (normals)
        s += "out vec3 out_normal;\n";
    if (tangents)
        s += "out vec4 out_tangent;\n";
    if (methodKind == TFMethod::kUniform)
    {
        // The mat4 constructor takes columns but is given rows, so GET_MATRIX yields the
        // transposed matrix. That is why main() multiplies with the vector on the left.
        s += "uniform vec4 bones[max_bone_count * 3];\n"
             "#define GET_MATRIX(idx) mat4(bones[(idx) * 3 + 0], bones[(idx) * 3 + 1], bones[(idx) * 3 + 2], "
             "vec4(0.0, 0.0, 0.0, 1.0))\n";
    }
    else if (methodKind == TFMethod::kUniformBuffer)
    {
        // In std140 an array of vec4 has no padding, so the 12 floats per bone written by Update
        // fit as they are.
        s += "layout(std140) uniform MtxBlock { vec4 bones[max_bone_count * 3]; } Matrices;\n"
             "#define GET_MATRIX(idx) mat4(Matrices.bones[(idx) * 3 + 0], Matrices.bones[(idx) * 3 + 1], "
             "Matrices.bones[(idx) * 3 + 2], vec4(0.0, 0.0, 0.0, 1.0))\n";
    }
    else
    {
        // Samples texel centres: 0.166, 0.5 and 0.833 are the three columns, and half_texel
        // centres the row. With max_bone_count 8, bone 1 reads at 0.125 + 0.0625 = 0.1875.
        s += "uniform highp sampler2D bones;\n"
             "#define GET_MATRIX(idx) mat4(textureLod(bones, vec2(0.166, float(idx) * max_bone_count_inv + "
             "half_texel), 0.0), textureLod(bones, vec2(0.5, float(idx) * max_bone_count_inv + half_texel), "
             "0.0), "
             "textureLod(bones, vec2(0.833, float(idx) * max_bone_count_inv + half_texel), 0.0), "
             "vec4(0.0, 0.0, 0.0, 1.0))\n";
    }
    s += "void main()\n{\n    vec4 inpos = vec4(in_vertex, 1.0);\n";
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        // Blends the matrices by weight, and a zero weight after the first skips its fetch.
        // Weights are not normalised, so they must add up to 1, or the position is scaled.
        s += "    mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights.x;\n"
             "    if (in_boneWeights.y > 0.0) localToWorldMatrix += GET_MATRIX(in_boneIndices.y) * "
             "in_boneWeights.y;\n";
        if (bonesPerVertex == 4)
            s += "    if (in_boneWeights.z > 0.0) localToWorldMatrix += GET_MATRIX(in_boneIndices.z) * "
                 "in_boneWeights.z;\n"
                 "    if (in_boneWeights.w > 0.0) localToWorldMatrix += GET_MATRIX(in_boneIndices.w) * "
                 "in_boneWeights.w;\n";
    }
    else
    {
        s += "    mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    }
    // out_pos is what gets captured; gl_Position has no visible effect with rasterisation off.
    s += "    out_pos = (inpos * localToWorldMatrix).xyz;\n"
         "    gl_Position = vec4(out_pos, 1.0);\n";
    // With w at 0 the translation drops out and the product's w is 0 too, so normalising the vec4
    // is the same as normalising its xyz.
    if (normals)
        s += "    out_normal = normalize(vec4(in_normal, 0.0) * localToWorldMatrix).xyz;\n";
    // Only the direction is transformed; the tangent's w is copied unchanged.
    if (tangents)
        s += "    out_tangent = vec4(normalize(vec4(in_tangent.xyz, 0.0) * localToWorldMatrix).xyz, "
             "in_tangent.w);\n";
    s += "}\n";
    return s;
}

size_t SkinningProgramCountGLES()
{
    // Reads the pointer directly, so that asking for the count does not create the cache.
    return s_Programs != nullptr ? s_Programs->size() : 0;
}
size_t QueuedSkinningJobCountGLES()
{
    return Jobs().size();
}

void ReleaseSkinningProgramsGLES()
{
    CallLayerGLES* gl = GetCallLayerGLES();
    if (gl == nullptr)
        return;
    if (s_FragmentShader != 0)
        gl->DeleteShader(s_FragmentShader);
    // Back to 0 so that the next BuildProgram compiles the shader again.
    s_FragmentShader = 0;
    if (s_Programs != nullptr)
    {
        for (ProgramMap::value_type& entry : *s_Programs)
        {
            gl->DeleteProgram(entry.second.program);
            gl->DeleteShader(entry.second.vertexShader);
        }
        s_Programs->clear();
    }
    // Queued jobs point into the map just cleared, so they must go with it.
    Jobs().clear();
}

// The device's operations.

void* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
    // Null tells the caller that GPU skinning is not available. The other pose operations accept
    // null and do nothing with it.
    if (!GetGraphicsCaps().gpuSkinning)
        return nullptr;
    return ORVEX_NEW(TransformFeedbackSkinPoseBuffer, kMemGfxDevice)();
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(void* poseBuffer)
{
    if (poseBuffer == nullptr)
        return;
    OrvexDelete(static_cast<TransformFeedbackSkinPoseBuffer*>(poseBuffer), kMemGfxDevice);
}

void GfxDeviceGLES::UpdateSkinPoseBuffer(void* poseBuffer, const Matrix4x4f* boneMatrices, int boneCount)
{
    if (poseBuffer == nullptr)
        return;
    // Relies on Matrix4x4f being 16 consecutive floats, as Update advances by 16 per bone.
    static_cast<TransformFeedbackSkinPoseBuffer*>(poseBuffer)
        ->Update(reinterpret_cast<const float*>(boneMatrices), boneCount);
}

// Queues one job and, when asked, runs the whole queue. Several meshes can thus be queued with
// runNow false and run together by the last call. Input that cannot be queued does not stop the
// earlier jobs from running.
void GfxDeviceGLES::SkinOnGPU(const GPUSkinningInfo& info, bool runNow)
{
    TransformFeedbackSkinPoseBuffer* pose = static_cast<TransformFeedbackSkinPoseBuffer*>(info.poseBuffer);
    VertexBufferGLES* source = static_cast<VertexBufferGLES*>(info.source.buffer);
    VertexBufferGLES* influences = static_cast<VertexBufferGLES*>(info.boneInfluences);
    VertexBufferGLES* destination = static_cast<VertexBufferGLES*>(info.destination);
    const bool queued = pose != nullptr && pose->method() != nullptr && source != nullptr &&
                        source->dataBuffer() != nullptr && influences != nullptr &&
                        influences->dataBuffer() != nullptr && destination != nullptr && info.vertexCount > 0;
    if (queued)
    {
        const int kind = pose->method()->kind();
        // The key uses the pose's current method and rounded bone count, so the program matches
        // the data of the latest Update.
        const uint64_t key =
            SkinningProgramKeyGLES(info.channelMask, info.bonesPerVertex, kind, pose->GetBoneCount());
        ProgramMap::const_iterator it = Programs().find(key);
        const SkinningProgram* program =
            it != Programs().end()
                ? &it->second
                : BuildProgram(key, info.channelMask, info.bonesPerVertex, kind, pose->GetBoneCount());
        if (program == nullptr)
            return;
        SkinningJob job = {program, source,           info.source.stride,  influences,      destination,
                           pose,    info.vertexCount, info.bonesPerVertex, info.channelMask};
        Jobs().emplace(program->program, job);
    }
    if (runNow && !Jobs().empty())
    {
        RunJobs();
        // The skinning draws changed the bound program and attributes.
        m_State.program = nullptr;
    }
}
