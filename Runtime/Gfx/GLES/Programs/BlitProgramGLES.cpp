/*
 * Builds one small GL program that samples a texture over a single viewport-covering triangle, and
 * keeps the buffers and fixed render states it needs. Build must succeed before Draw has any
 * effect. DrawFull and DrawRect only work out the texture offset and scale, then hand over to
 * Draw, which does the GL work. Forget zeroes the program name, the value Build tests, so a build
 * after it starts afresh.
 */
#include "Runtime/Gfx/GLES/Programs/BlitProgramGLES.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/TextureRecordGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

#include <GLES3/gl3.h>
#include <string>

namespace
{
// One triangle over the whole viewport: (x, y, u, v), texture coordinates 0
// to 1 across the visible part.
const float kVertices[12] = {-1.0f, 3.0f, 0.0f, 2.0f, -1.0f, -1.0f, 0.0f, 0.0f, 3.0f, -1.0f, 2.0f, 0.0f};
// The index order follows the three rows of kVertices. Draw asks for exactly three indices, so the
// two must change together.
const uint16_t kIndices[3] = {0, 1, 2};
static_assert(sizeof(kVertices) == 48 && sizeof(kIndices) == 6);

// Numbers in the call layer's own tables of targets, stages and topologies and in the device's
// state enums. They are not GL enum values and must not be passed to a raw GL call.
enum
{
    kTargetElementArray = 0,
    kTargetArray = 1,
    kStageVertex = 0,
    kStageFragment = 4,
    kCompareAlways = 8,
    kBlendZero = 0,
    kBlendOne = 1,
    kTopologyTriangles = 0,
};

// GLSL requires the version directive before anything else but blanks and comments, so both
// sources start with this text. An empty line means GLSL ES 1.00, the language's default when no
// directive is given.
const char* VersionLine(int level)
{
    if (IsGfxLevelCore(level))
        return "#version 150";
    if (level >= kGfxLevelES3 && level <= kGfxLevelES31AEP)
        return "#version 300 es";
    return "";
}

// The macros let one shader body serve both dialects: the ES 2 set maps to attribute, varying and
// gl_FragColor, the other to in, out and a declared output. A name used in a body must be defined
// in both sets.
const char* DefineBlock(int level)
{
    if (level == kGfxLevelES2)
        return "#define ATTRIBUTE_IN attribute\n"
               "#define VARYING_IN varying\n"
               "#define VARYING_OUT varying\n"
               "#define DECLARE_FRAG_COLOR\n"
               "#define FRAG_COLOR gl_FragColor\n"
               "#define SAMPLE_TEXTURE_2D texture2D\n";
    return "#define ATTRIBUTE_IN in\n"
           "#define VARYING_IN in\n"
           "#define VARYING_OUT out\n"
           "#define DECLARE_FRAG_COLOR out vec4 fragColor;\n"
           "#define FRAG_COLOR fragColor\n"
           "#define SAMPLE_TEXTURE_2D texture\n";
}
} // namespace

// The triangle's corners reach 3 in clip space and 2 in texture space, so clipping leaves
// coordinates 0 to 1. Scale is applied before offset: with offset 0.25 and scale 0.5, the visible
// range becomes 0.25 to 0.75.
EngineString BlitProgramGLES::VertexSource(int level)
{
    std::string text(VersionLine(level));
    text += "\n";
    text += DefineBlock(level);
    text += "\n"
            "precision highp float;\n"
            "ATTRIBUTE_IN vec4 vertex;\n"
            "uniform vec4 uvOffsetAndScale;\n"
            "VARYING_OUT vec2 texCoord;\n"
            "void main()\n"
            "{\n"
            "    gl_Position = vec4(vertex.x, vertex.y, 0.0, 1.0);\n"
            "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n"
            "}\n";
    return EngineString(text.c_str(), text.size());
}

EngineString BlitProgramGLES::FragmentSource(int level, int variant, bool sRGB)
{
    std::string text(VersionLine(level));
    text += "\n";
    text += DefineBlock(level);
    text += "precision mediump float;\n"
            "VARYING_IN vec2 texCoord;\n"
            "DECLARE_FRAG_COLOR\n"
            "uniform sampler2D tex;\n";
    // Both branches of the curve are computed and step picks one per channel: 0.002 takes the
    // linear part and gives about 0.026, while 0.5 takes the power part and gives about 0.735.
    if (sRGB)
        text += "vec3 LinearToSRGB(vec3 c)\n"
                "{\n"
                "    vec3 low = c * 12.92;\n"
                "    vec3 high = pow(c, vec3(0.41666)) * 1.055 - 0.055;\n"
                "    return mix(low, high, step(vec3(0.003130), c));\n"
                "}\n";
    // Alpha is either forced to 1 or passed through, and is never put through the sRGB curve. A
    // variant other than kVariantOpaque keeps alpha.
    const char* expression = variant == kVariantOpaque
                                 ? (sRGB ? "vec4(LinearToSRGB(c.rgb), 1.0)" : "vec4(c.rgb, 1.0)")
                                 : (sRGB ? "vec4(LinearToSRGB(c.rgb), c.a)" : "c");
    text += "void main()\n"
            "{\n"
            "    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n"
            "    FRAG_COLOR = ";
    text += expression;
    text += ";\n"
            "}\n";
    return EngineString(text.c_str(), text.size());
}

// One object holds one program: once it exists, the arguments of later calls are ignored. A
// different variant or conversion needs another object, or a Release first.
bool BlitProgramGLES::Build(int variant, bool sRGB)
{
    if (m_Program != 0)
        return true;
    CallLayerGLES* gl = GetCallLayerGLES();
    if (gl == nullptr)
        return false;
    const int level = gl->level();
    uint32_t vertexShader = gl->CreateShader(kStageVertex, VertexSource(level).c_str());
    uint32_t fragmentShader = gl->CreateShader(kStageFragment, FragmentSource(level, variant, sRGB).c_str());
    m_Program = gl->CreateProgram(vertexShader, 0, 0, 0, fragmentShader);
    // A location binding takes effect only at the next link, so this must precede LinkProgram.
    // Location 0 is the one Draw feeds with the vertex buffer.
    gl->Call<void(GLuint, GLuint, const GLchar*)>(kGL_BindAttribLocation, GLuint(m_Program), GLuint(0),
                                                  "vertex");
    gl->LinkProgram(m_Program);
    // The linked program keeps its own executable, so the shader objects are no longer needed.
    gl->DeleteShader(vertexShader);
    gl->DeleteShader(fragmentShader);

    // The program is kept either way; an unlinked one only refuses to draw.
    GLint linked = 0;
    // The result starts at 0, so a query that writes nothing counts as not linked.
    gl->Call<void(GLuint, GLenum, GLint*)>(kGL_GetProgramiv, GLuint(m_Program), GLenum(GL_LINK_STATUS),
                                           &linked);
    m_Linked = linked == GL_TRUE;
    typedef GLint GetUniformLocation(GLuint, const GLchar*);
    m_TextureLocation = gl->Call<GetUniformLocation>(kGL_GetUniformLocation, GLuint(m_Program), "tex");
    m_UVOffsetAndScaleLocation =
        gl->Call<GetUniformLocation>(kGL_GetUniformLocation, GLuint(m_Program), "uvOffsetAndScale");

    if (m_Program != 0)
    {
        m_VertexBuffer = gl->CreateBuffer(kTargetArray, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
        m_IndexBuffer = gl->CreateBuffer(kTargetElementArray, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
    }

    // The states are created through the device and stay null when there is none.
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        const GfxDepthState depth = {};
        GfxStencilState stencil = {};
        // Full masks with an always-passing compare keep existing stencil contents from rejecting
        // the copy.
        stencil.readMask = 255;
        stencil.writeMask = 255;
        stencil.stencilFuncFront = kCompareAlways;
        stencil.stencilFuncBack = kCompareAlways;
        GfxBlendState blend = {};
        // All four channels are written, and source times one plus destination times zero replaces
        // what was there.
        blend.renderTargetWriteMask = 15;
        blend.srcBlend = kBlendOne;
        blend.dstBlend = kBlendZero;
        blend.srcBlendAlpha = kBlendOne;
        blend.dstBlendAlpha = kBlendZero;
        const GfxRasterState raster = {};
        m_DepthState = device.CreateDepthState(depth);
        m_StencilState = device.CreateStencilState(stencil);
        m_BlendState = device.CreateBlendState(blend);
        m_RasterState = device.CreateRasterState(raster);
    }
    // True means a program name exists, not that it linked; Draw checks m_Linked for that.
    return m_Program != 0;
}

void BlitProgramGLES::Release()
{
    CallLayerGLES* gl = GetCallLayerGLES();
    if (gl != nullptr)
    {
        gl->DeleteProgram(m_Program);
        gl->DeleteBuffer(m_VertexBuffer);
        gl->DeleteBuffer(m_IndexBuffer);
    }
    // The members are reset even when there was no call layer to delete the objects with.
    Forget();
}

void BlitProgramGLES::Forget()
{
    m_Program = m_VertexBuffer = m_IndexBuffer = 0;
    m_TextureLocation = m_UVOffsetAndScaleLocation = 0;
    m_DepthState = nullptr;
    m_StencilState = nullptr;
    m_BlendState = nullptr;
    m_RasterState = nullptr;
    // Clearing the report flag lets a rebuilt program log its own link failure once.
    m_Linked = m_ReportedUnlinked = false;
}

void BlitProgramGLES::Draw(GfxDevice& device, TextureID texture, const float (&uvOffsetAndScale)[4])
{
    CallLayerGLES* gl = GetCallLayerGLES();
    if (gl == nullptr || m_Program == 0)
        return;
    if (!m_Linked)
    {
        // Blits can run every frame, so the failure is logged once per built program.
        if (!m_ReportedUnlinked)
            ErrorString("Blit program failed to link; blits through it draw nothing");
        m_ReportedUnlinked = true;
        return;
    }
    gl->UseProgram(m_Program, false);
    // Each vertex arrives as one vec4, with the position in xy and the texture coordinates in zw.
    gl->SetVertexAttrib(0, m_VertexBuffer, 0, 4, 0, 0, 0);
    gl->BindElementArrayBuffer(m_IndexBuffer);

    const TextureRecordGLES* record =
        static_cast<const TextureRecordGLES*>(TextureIdMap::QueryNativeTexture(texture));
    // An unknown texture ID binds name 0 and the draw still goes ahead, rather than sampling
    // whatever was left on unit 0.
    gl->SetTexture(0, record != nullptr ? record->name : 0, 2);
    // The texture's own sampling parameters, not a sampler object's.
    if (GetGraphicsCaps().computeShaders)
        gl->BindSampler(0, 0);

    // The sampler is pointed at unit 0, which must match the unit given to SetTexture above.
    gl->Call<void(GLint, GLint)>(kGL_Uniform1i, GLint(m_TextureLocation), GLint(0));
    gl->Call<void(GLint, GLsizei, const GLfloat*)>(kGL_Uniform4fv, GLint(m_UVOffsetAndScaleLocation),
                                                   GLsizei(1), static_cast<const GLfloat*>(uvOffsetAndScale));

    device.SetBlendState(m_BlendState);
    device.SetDepthState(m_DepthState);
    device.SetStencilState(m_StencilState, 0);
    device.SetRasterState(m_RasterState);

    gl->DrawElements(kTopologyTriangles, 0, 3, 0, 1);
    // Leaves no index buffer of this program bound for later draws.
    gl->BindElementArrayBuffer(0);
}

void BlitProgramGLES::DrawFull(GfxDevice& device, TextureID texture)
{
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Draw(device, texture, whole);
}

// The source rectangle is in texels and is turned into fractions of the texture size. For a 256 x
// 128 texture, the rectangle 64, 32, 128, 64 gives offset 0.25, 0.25 and scale 0.5, 0.5. The
// destination becomes the viewport, which the triangle fills.
void BlitProgramGLES::DrawRect(GfxDevice& device, int textureWidth, int textureHeight, TextureID texture,
                               int x, int y, int width, int height, const RectInt& destination)
{
    // Guards the divisions below.
    if (textureWidth <= 0 || textureHeight <= 0)
    {
        ErrorString("Blit of a texture without size; nothing drawn");
        return;
    }
    const float uvOffsetAndScale[4] = {
        static_cast<float>(x) / static_cast<float>(textureWidth),
        static_cast<float>(y) / static_cast<float>(textureHeight),
        static_cast<float>(width) / static_cast<float>(textureWidth),
        static_cast<float>(height) / static_cast<float>(textureHeight),
    };
    // Viewport and scissor are read before either is changed, so that the caller's values can be
    // put back.
    const bool scissorWasEnabled = device.IsScissorEnabled();
    const RectInt scissor = device.GetScissorRect();
    const RectInt viewport = device.GetViewport();
    device.SetViewport(destination);
    device.DisableScissor();
    // Draw reports through the log and does not throw, so the restore below
    // always runs.
    Draw(device, texture, uvOffsetAndScale);
    device.SetViewport(viewport);
    // When scissoring was off on entry it simply stays off.
    if (scissorWasEnabled)
        device.SetScissorRect(scissor);
}
