// The bound-state shadow of CallLayerGLES: wrapped binds, enables, draws and
// clears that skip the GL call when the shadow shows it would change nothing.
#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>
#include <algorithm>

#include "Platform/iOS/OpenGLES/EAGLContext.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

namespace
{
// Marks a shadow slot whose real GL binding is unknown. Zero cannot serve for this, because 0 is
// itself a legal name meaning "nothing bound", and a slot holding 0 would make a later bind of 0
// look redundant.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr GLenum kGL_POLYGON_MODE_LINE = 0x1B01;
constexpr GLenum kGL_POLYGON_MODE_FILL = 0x1B02;
constexpr GLenum kGL_COVERAGE_SAMPLES_NV = 0x8ED4;
constexpr GLenum kGL_COVERAGE_BUFFERS_NV = 0x8ED3;
// Each value is both the argument of TranslateCapabilityGLES and a bit position in
// m_State.enabledCaps, so renumbering one means changing the translation with it. kCapCullFace =
// 2, for instance, is tracked as bit 0x4.
enum
{
    kCapBlend = 0,
    kCapCullFace = 2,
    kCapDepthTest = 6,
    kCapDither = 7,
    kCapFramebufferSRGB = 8,
    kCapMultisample = 10,
    kCapPolygonOffsetFill = 11,
    kCapPolygonOffsetLine = 12,
    kCapScissorTest = 23,
    kCapStencilTest = 24,
    kCapCubeMapSeamless = 25,
};
// Slots of m_State.buffers, also passed to m_Translate->bufferTarget() to get the GL target.
// ResetState loops from the first to the last of these, so kBufferElementArray has to stay the
// lowest and kBufferQuery the highest.
enum
{
    kBufferElementArray = 0,
    kBufferArray = 1,
    kBufferCopyWrite = 2,
    kBufferCopyRead = 3,
    kBufferDispatchIndirect = 6,
    kBufferDrawIndirect = 7,
    kBufferParameter = 8,
    kBufferQuery = 9,
};
} // namespace

// Makes no redundancy test of its own: it records the bit and issues glEnable every time. The
// shift starts from a 64-bit one because the mask is 64 bits wide, and an int shift would break
// for capabilities from 31 up.
void CallLayerGLES::EnableSlow(int capability)
{
    const uint64_t bit = uint64_t(1) << capability;
    m_State.enabledCaps |= bit;
    Call<void(GLenum)>(kGL_Enable, TranslateCapabilityGLES(capability));
}

void CallLayerGLES::DisableSlow(int capability)
{
    const uint64_t bit = uint64_t(1) << capability;
    m_State.enabledCaps &= ~bit;
    Call<void(GLenum)>(kGL_Disable, TranslateCapabilityGLES(capability));
}

// usesPatches is stored with the program because the draw methods read it later: while it is set,
// DrawArrays and DrawElements ignore their topology argument and submit GL_PATCHES.
void CallLayerGLES::UseProgramSlow(uint32_t program, bool usesPatches)
{
    m_State.program = program;
    m_State.usesPatches = usesPatches ? 1 : 0;
    Call<void(GLuint)>(kGL_UseProgram, program);
}

void CallLayerGLES::BindFramebuffer(int slot, uint32_t name)
{
    // Only the low bit counts, so the slot is always 0 or 1. The comparison below does not look at
    // m_State.valid, which is why ResetState has to put kNone in both slots before it binds.
    slot &= 1;
    if (m_State.framebuffers[slot] == name)
        return;
    const uint32_t target = m_Translate->framebufferTarget(slot);
    // Binding GL_FRAMEBUFFER replaces the draw and the read binding together, so both slots must
    // take the name. If only one did, a later bind on the other slot would be compared with a
    // stale name and might be skipped wrongly.
    if (target == GL_FRAMEBUFFER)
        m_State.framebuffers[0] = m_State.framebuffers[1] = name;
    else
        m_State.framebuffers[slot] = name;
    Call<void(GLenum, GLuint)>(kGL_BindFramebuffer, target, name);
}

// Returns the GL target even when the bind is skipped. The index may be replaced below, so the
// caller cannot work out from its own argument which target now holds the buffer and should use
// the returned one for its next buffer calls.
uint32_t CallLayerGLES::BindBuffer(uint32_t name, int targetIndex)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    if (!gles.isMaliCopy)
        targetIndex = gles.bufferCopyTarget;
    const uint32_t target = m_Translate->bufferTarget(targetIndex);
    if (m_State.valid && m_State.buffers[targetIndex] == name)
        return target;
    m_State.buffers[targetIndex] = name;
    Call<void(GLenum, GLuint)>(kGL_BindBuffer, target, name);
    return target;
}

// Applies the same index replacement as BindBuffer, so that it clears the slot and target that
// BindBuffer filled for the same argument. It issues the call without consulting the shadow.
void CallLayerGLES::UnbindBuffer(int targetIndex)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    if (!gles.isMaliCopy)
        targetIndex = gles.bufferCopyTarget;
    m_State.buffers[targetIndex] = 0;
    Call<void(GLenum, GLuint)>(kGL_BindBuffer, m_Translate->bufferTarget(targetIndex), 0u);
}

// Uses its slot and target directly instead of going through BindBuffer, which could redirect the
// index to gles.bufferCopyTarget and leave the index buffer for DrawElements unbound.
void CallLayerGLES::BindElementArrayBuffer(uint32_t name)
{
    if (m_State.valid && m_State.buffers[kBufferElementArray] == name)
        return;
    m_State.buffers[kBufferElementArray] = name;
    Call<void(GLenum, GLuint)>(kGL_BindBuffer, GLenum(GL_ELEMENT_ARRAY_BUFFER), name);
}

void CallLayerGLES::BindDrawIndirectBuffer(uint32_t name)
{
    if (m_State.valid && m_State.buffers[kBufferDrawIndirect] == name)
        return;
    m_State.buffers[kBufferDrawIndirect] = name;
    Call<void(GLenum, GLuint)>(kGL_BindBuffer, GLenum(GL_DRAW_INDIRECT_BUFFER), name);
}

// Shared body of the four indexed binds below. bases is the shadow array for that target and count
// its length, so an index outside 0..count-1 is dropped before it can touch the array or GL. With
// the 4 transform feedback slots, index 3 is bound and index 4 is ignored.
void CallLayerGLES::BindBufferBase(uint32_t target, uint32_t* bases, int count, int index, uint32_t name)
{
    if (index < 0 || index >= count)
        return;
    if (m_State.valid && bases[index] == name)
        return;
    bases[index] = name;
    Call<void(GLenum, GLuint, GLuint)>(kGL_BindBufferBase, GLenum(target), GLuint(index), name);
}

void CallLayerGLES::BindUniformBufferBase(int index, uint32_t name)
{
    BindBufferBase(GL_UNIFORM_BUFFER, m_State.uniformBases, 64, index, name);
}
void CallLayerGLES::BindTransformFeedbackBase(int index, uint32_t name)
{
    BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, m_State.transformFeedbackBases, 4, index, name);
}
void CallLayerGLES::BindShaderStorageBase(int index, uint32_t name)
{
    BindBufferBase(GL_SHADER_STORAGE_BUFFER, m_State.shaderStorageBases, 24, index, name);
}
void CallLayerGLES::BindAtomicCounterBase(int index, uint32_t name)
{
    BindBufferBase(GL_ATOMIC_COUNTER_BUFFER, m_State.atomicCounterBases, 8, index, name);
}

void CallLayerGLES::BindVertexArray(uint32_t name)
{
    if (m_State.valid && m_State.vertexArray == name)
        return;
    m_State.vertexArray = name;
    Call<void(GLuint)>(kGL_BindVertexArray, name);
}

// Only reserves a name: nothing is bound and the shadow stays as it was, so the caller follows
// with BindVertexArray before setting attributes.
void CallLayerGLES::CreateVertexArray(uint32_t& name)
{
    GLuint created = 0;
    Call<void(GLsizei, GLuint*)>(kGL_GenVertexArrays, 1, &created);
    name = created;
}

// Clears the caller's variable after the delete. GL ignores the name 0, so a second call with the
// same variable deletes nothing.
void CallLayerGLES::DeleteVertexArray(uint32_t& name)
{
    GLuint doomed = name;
    Call<void(GLsizei, const GLuint*)>(kGL_DeleteVertexArrays, 1, const_cast<const GLuint*>(&doomed));
    name = 0;
}

// Brings one attribute to the given layout in up to three steps, each skipped when the shadow
// already agrees: enable the array, bind the source buffer, set the pointer. The offset is in
// bytes from the start of that buffer.
void CallLayerGLES::SetVertexAttrib(int index, uint32_t buffer, int kind, int components, int format,
                                    int stride, uintptr_t offset)
{
    if (index < 0 || index >= 11)
        return;
    const uint32_t bit = 1u << index;
    // The enable bit is checked apart from the layout, because an attribute can be switched off
    // and on again while its pointer stays the same.
    if (!m_State.valid || (m_State.enabledAttribs & bit) == 0)
    {
        m_State.enabledAttribs |= bit;
        Call<void(GLuint)>(kGL_EnableVertexAttribArray, GLuint(index));
    }
    const uint8_t packed =
        static_cast<uint8_t>(AttributeKindCodeGLES(kind) | AttributeComponentCodeGLES(components) |
                             AttributeFormatCodeGLES(format));
    VertexAttribRecord& record = m_State.attribs[index];
    // The record holds everything the pointer call would set, with kind, components and format
    // folded into one byte. On a full match the GL_ARRAY_BUFFER binding is left alone too, so
    // callers must not count on buffer being bound there afterwards.
    if (m_State.valid && record.offset == offset && record.stride == stride && record.buffer == buffer &&
        record.format == packed)
        return;
    record = {offset, stride, buffer, packed};
    // The pointer call captures whatever is bound to GL_ARRAY_BUFFER at that moment, so this bind
    // must come before it. Swapping the two would attach the attribute to the previous buffer.
    if (!m_State.valid || m_State.buffers[kBufferArray] != buffer)
    {
        m_State.buffers[kBufferArray] = buffer;
        Call<void(GLenum, GLuint)>(kGL_BindBuffer, GLenum(GL_ARRAY_BUFFER), buffer);
    }
    const void* pointer = reinterpret_cast<const void*>(offset);
    const GLenum type = m_Translate->vertexType(format);
    // Kind decides how the shader sees the numbers. For an unsigned byte of 255, kind 0 delivers
    // the float 255.0, kind 1 the normalized 1.0, and kind 2 the integer 255 through the separate
    // integer entry point.
    if (kind == 0 || kind == 1)
        Call<void(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)>(
            kGL_VertexAttribPointer, GLuint(index), GLint(components), type,
            GLboolean(kind == 1 ? GL_TRUE : GL_FALSE), GLsizei(stride), pointer);
    else if (kind == 2)
        Call<void(GLuint, GLint, GLenum, GLsizei, const void*)>(
            kGL_VertexAttribIPointer, GLuint(index), GLint(components), type, GLsizei(stride), pointer);
}

void CallLayerGLES::DisableVertexAttrib(int index)
{
    if (index < 0 || index >= 11)
        return;
    const uint32_t bit = 1u << index;
    if (m_State.valid && (m_State.enabledAttribs & bit) == 0)
        return;
    // Only the enable bit changes. The layout record is kept, as GL keeps the pointer of a
    // disabled array, so a later SetVertexAttrib with the same layout costs one enable call.
    m_State.enabledAttribs &= ~bit;
    Call<void(GLuint)>(kGL_DisableVertexAttribArray, GLuint(index));
}

void CallLayerGLES::SetPatchVertices(int count)
{
    if (m_State.valid && m_State.patchVertices == count)
        return;
    m_State.patchVertices = count;
    Call<void(GLenum, GLint)>(kGL_PatchParameteri, GLenum(GL_PATCH_VERTICES), GLint(count));
}

// Applies a packed block: byte 0 enables the test, byte 1 is the read mask, byte 2 the write mask,
// bytes 3-6 describe the front face and 7-10 the back. Within a face the order is compare, pass,
// stencil fail, depth fail.
void CallLayerGLES::SetStencilState(const uint8_t* state, int reference)
{
    // The block is compared by address, not by content. A block must therefore keep its contents
    // once it has been passed in, since an edit in place with the same reference would go
    // unnoticed.
    if (m_State.stencilState == state && m_State.stencilReference == reference)
        return;
    m_State.stencilState = state;
    m_State.stencilReference = reference;
    if (state[0] != 0)
        Enable(kCapStencilTest);
    else
        Disable(kCapStencilTest);
    const GLuint readMask = state[1];
    if (GetGraphicsCaps().twoSidedStencil)
    {
        for (int face = 0; face < 2; ++face)
        {
            // Face 0 starts at byte 3 and face 1 at byte 3 + 4 = 7.
            const uint8_t* s = state + 3 + face * 4;
            const GLenum glFace = face == 0 ? GL_FRONT : GL_BACK;
            Call<void(GLenum, GLenum, GLint, GLuint)>(kGL_StencilFuncSeparate, glFace,
                                                      GLenum(TranslateCompareFunctionGLES(s[0])),
                                                      GLint(reference), readMask);
            // GL takes the operations as stencil fail, depth fail, pass, while the block stores
            // pass first. Hence the index order 2, 3, 1.
            Call<void(GLenum, GLenum, GLenum, GLenum)>(
                kGL_StencilOpSeparate, glFace, GLenum(TranslateStencilOpGLES(s[2])),
                GLenum(TranslateStencilOpGLES(s[3])), GLenum(TranslateStencilOpGLES(s[1])));
        }
    }
    else
    {
        // Without two-sided stencil only the front-face bytes are used, and GL applies them to
        // both faces.
        const uint8_t* s = state + 3;
        Call<void(GLenum, GLint, GLuint)>(kGL_StencilFunc, GLenum(TranslateCompareFunctionGLES(s[0])),
                                          GLint(reference), readMask);
        Call<void(GLenum, GLenum, GLenum)>(kGL_StencilOp, GLenum(TranslateStencilOpGLES(s[2])),
                                           GLenum(TranslateStencilOpGLES(s[3])),
                                           GLenum(TranslateStencilOpGLES(s[1])));
    }
    Call<void(GLuint)>(kGL_StencilMask, GLuint(state[2]));
}

// glPolygonMode belongs to desktop GL, so elsewhere the request is dropped before the shadow
// changes. The line offset capability follows the mode, since GL applies the fill offset only to
// filled polygons.
void CallLayerGLES::SetWireframe(bool on)
{
    if (!GetGraphicsCaps().gles.isDesktop)
        return;
    if (m_State.valid && m_State.wireframe == (on ? 1u : 0u))
        return;
    m_State.wireframe = on ? 1 : 0;
    if (on)
        Enable(kCapPolygonOffsetLine);
    else
        Disable(kCapPolygonOffsetLine);
    Call<void(GLenum, GLenum)>(kGL_PolygonMode, GLenum(GL_FRONT_AND_BACK),
                               on ? kGL_POLYGON_MODE_LINE : kGL_POLYGON_MODE_FILL);
}

// Mode 0 turns culling off, 1 culls front faces and 2 culls back faces. Turning it off leaves the
// glCullFace setting in place, which does no harm because both culling modes set the face again.
void CallLayerGLES::SetCullMode(int mode)
{
    if (m_State.valid && m_State.cullMode == mode)
        return;
    m_State.cullMode = mode;
    if (mode == 0)
        Disable(kCapCullFace);
    else if (mode == 1 || mode == 2)
    {
        Call<void(GLenum)>(kGL_CullFace, GLenum(mode == 1 ? GL_FRONT : GL_BACK));
        Enable(kCapCullFace);
    }
}

void CallLayerGLES::ActivateTextureUnitSlow(int unit)
{
    m_State.activeUnit = unit;
    Call<void(GLenum)>(kGL_ActiveTexture, GLenum(GL_TEXTURE0 + unit));
}

// glBindTexture acts on the active unit, and this method does not switch units: the caller must
// have made unit the active one. Otherwise the shadow would describe one unit and GL would change
// another. The unit is not range checked here either.
void CallLayerGLES::BindTextureSlow(int unit, uint32_t name, int dimension)
{
    m_State.textures[unit] = name;
    m_State.textureDimensions[unit] = dimension;
    Call<void(GLenum, GLuint)>(kGL_BindTexture, GLenum(m_Translate->textureTarget(dimension)), name);
}

void CallLayerGLES::BindSampler(int unit, uint32_t name)
{
    if (unit < 0 || unit >= 32)
        return;
    if (m_State.valid && m_State.samplers[unit] == name)
        return;
    m_State.samplers[unit] = name;
    // glBindSampler takes the plain unit number, not GL_TEXTURE0 + unit, and does not depend on
    // the active unit, so no ActivateTextureUnit is needed first.
    Call<void(GLuint, GLuint)>(kGL_BindSampler, GLuint(unit), name);
}

int CallLayerGLES::GetInteger(uint32_t pname)
{
    // GL leaves the output untouched when it rejects a pname, so starting from zero makes such a
    // query answer 0 and not garbage.
    GLint value = 0;
    Call<void(GLenum, GLint*)>(kGL_GetIntegerv, GLenum(pname), &value);
    return value;
}

void CallLayerGLES::GetFramebufferBits(int (&bits)[10])
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Entries 5 to 9 are queried only when the matching capability exists. The fill lets them read
    // as 0 otherwise, and it avoids queries the context may reject.
    std::fill(std::begin(bits), std::end(bits), 0);
    bits[0] = GetInteger(GL_RED_BITS);
    bits[1] = GetInteger(GL_GREEN_BITS);
    bits[2] = GetInteger(GL_BLUE_BITS);
    bits[3] = GetInteger(GL_ALPHA_BITS);
    bits[4] = GetInteger(GL_DEPTH_BITS);
    if (caps.hasStencil)
        bits[5] = GetInteger(GL_STENCIL_BITS);
    if (caps.multisampledRenderTextures)
    {
        bits[6] = GetInteger(GL_SAMPLES);
        bits[7] = GetInteger(GL_SAMPLE_BUFFERS);
    }
    if (caps.gles.hasCoverageSample)
    {
        bits[8] = GetInteger(kGL_COVERAGE_SAMPLES_NV);
        bits[9] = GetInteger(kGL_COVERAGE_BUFFERS_NV);
    }
}

void CallLayerGLES::DrawArrays(int topology, int first, int count, int instances)
{
    // A program with tessellation stages accepts only GL_PATCHES, so the flag stored by
    // UseProgramSlow overrides the caller's topology. The program must be in use before the draw
    // for this choice to be right.
    const GLenum mode = m_State.usesPatches ? GLenum(GL_PATCHES) : GLenum(TranslateTopologyGLES(topology));
    if (instances > 1 && GetGraphicsCaps().instancedDraws)
        Call<void(GLenum, GLint, GLsizei, GLsizei)>(kGL_DrawArraysInstanced, mode, GLint(first),
                                                    GLsizei(count), GLsizei(instances));
    else
        Call<void(GLenum, GLint, GLsizei)>(kGL_DrawArrays, mode, GLint(first), GLsizei(count));
}

// The indices are 16-bit and indexOffset counts bytes into the bound element buffer, so a draw
// that starts at index 6 passes 12.
void CallLayerGLES::DrawElements(int topology, uintptr_t indexOffset, int count, int baseVertex,
                                 int instances)
{
    const GLenum mode = m_State.usesPatches ? GLenum(GL_PATCHES) : GLenum(TranslateTopologyGLES(topology));
    const void* indices = reinterpret_cast<const void*>(indexOffset);
    const bool instanced = instances > 1 && GetGraphicsCaps().instancedDraws;
    const GLenum type = GL_UNSIGNED_SHORT;
    if (baseVertex != 0 && GetGraphicsCaps().gles.hasDrawBaseVertex)
    {
        if (instanced)
            Call<void(GLenum, GLsizei, GLenum, const void*, GLsizei, GLint)>(
                kGL_DrawElementsInstancedBaseVertex, mode, GLsizei(count), type, indices, GLsizei(instances),
                GLint(baseVertex));
        else
            Call<void(GLenum, GLsizei, GLenum, const void*, GLint)>(
                kGL_DrawElementsBaseVertex, mode, GLsizei(count), type, indices, GLint(baseVertex));
    }
    else if (instanced)
        Call<void(GLenum, GLsizei, GLenum, const void*, GLsizei)>(
            kGL_DrawElementsInstanced, mode, GLsizei(count), type, indices, GLsizei(instances));
    else
        Call<void(GLenum, GLsizei, GLenum, const void*)>(kGL_DrawElements, mode, GLsizei(count), type,
                                                         indices);
}

// Captures the output of a single, non-instanced draw. GL accepts only points, lines or triangles
// as the capture mode, so the topology has to translate to one of those, and the target buffers
// must be bound through BindTransformFeedbackBase beforehand.
void CallLayerGLES::DrawTransformFeedback(int topology, int count)
{
    Call<void(GLenum)>(kGL_BeginTransformFeedback, GLenum(TranslateTopologyGLES(topology)));
    DrawArrays(topology, 0, count, 1);
    Call<void()>(kGL_EndTransformFeedback);
}

// The draw parameters come from the buffer last given to BindDrawIndirectBuffer, and offset is the
// byte position of the command within it.
void CallLayerGLES::DrawArraysIndirect(int topology, uintptr_t offset)
{
    Call<void(GLenum, const void*)>(kGL_DrawArraysIndirect, GLenum(TranslateTopologyGLES(topology)),
                                    reinterpret_cast<const void*>(offset));
}

// Sets only the clear values whose bit is requested, then clears once. glClear obeys the scissor
// test and the write masks, and this method changes neither: after ResetState, which turns the
// depth mask off, a depth clear has no effect until depth writes are enabled.
void CallLayerGLES::Clear(uint32_t bits, const float (&color)[4], float depth, int stencil)
{
    if (bits & GL_COLOR_BUFFER_BIT)
        Call<void(GLfloat, GLfloat, GLfloat, GLfloat)>(kGL_ClearColor, color[0], color[1], color[2],
                                                       color[3]);
    if (bits & GL_DEPTH_BUFFER_BIT)
    {
        // Desktop GL traditionally takes the clear depth as a double. The float variant comes from
        // ES and exists on desktop only with ES2 compatibility.
        if (GetGraphicsCaps().gles.hasES2Compatibility)
            Call<void(GLfloat)>(kGL_ClearDepthf, depth);
        else
            Call<void(double)>(kGL_ClearDepth, static_cast<double>(depth));
    }
    if (bits & GL_STENCIL_BUFFER_BIT)
        Call<void(GLint)>(kGL_ClearStencil, GLint(stencil));
    Call<void(GLbitfield)>(kGL_Clear, GLbitfield(bits));
}

void CallLayerGLES::SetDrawBuffers(uint32_t, int count, const uint32_t* buffers)
{
    // ES has no glDrawBuffer, so there even a single buffer goes through the array form. On
    // desktop a single buffer uses the older call. The first parameter is not used.
    if (count > 1 || IsGfxLevelES(m_Level))
        Call<void(GLsizei, const GLenum*)>(kGL_DrawBuffers, GLsizei(count),
                                           reinterpret_cast<const GLenum*>(buffers));
    else if (count == 1)
        Call<void(GLenum)>(kGL_DrawBuffer, GLenum(buffers[0]));
}

// Forces the context to a known baseline and makes the shadow match it. It must run on the thread
// that has the context current, because that context and thread are recorded here.
void CallLayerGLES::ResetState()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gles = caps.gles;
    // 1.
    m_Context = ios::EAGLContext::CurrentContext();
    m_Thread = pthread_self();
    // While this is false, the wrappers that check it issue their calls whatever the shadow holds,
    // so leftovers from an earlier context cannot suppress a call during the reset.
    m_State.valid = false;
    m_State.enabledCaps = 0;
    // 2.
    for (int capability : {kCapDepthTest, kCapBlend, kCapStencilTest, kCapPolygonOffsetFill, kCapScissorTest})
        Disable(capability);
    if (gles.hasSRGBWriteControl)
        Disable(kCapFramebufferSRGB);
    Enable(kCapDither);
    if (IsGfxLevelCore(m_Level) && caps.multisampledRenderTextures)
        Enable(kCapMultisample);
    if (gles.hasDesktopContext)
        Enable(kCapCubeMapSeamless);
    // 3.
    Call<void(GLenum)>(kGL_DepthFunc, GLenum(GL_NEVER));
    Call<void(GLboolean)>(kGL_DepthMask, GLboolean(GL_FALSE));
    Call<void(GLboolean, GLboolean, GLboolean, GLboolean)>(
        kGL_ColorMask, GLboolean(GL_TRUE), GLboolean(GL_TRUE), GLboolean(GL_TRUE), GLboolean(GL_TRUE));
    Call<void(GLenum, GLenum, GLenum, GLenum)>(kGL_BlendFuncSeparate, GLenum(GL_ONE), GLenum(GL_ZERO),
                                               GLenum(GL_ONE), GLenum(GL_ZERO));
    Call<void(GLenum, GLenum)>(kGL_BlendEquationSeparate, GLenum(GL_FUNC_ADD), GLenum(GL_FUNC_ADD));
    for (GLenum face : {GLenum(GL_FRONT), GLenum(GL_BACK)})
    {
        Call<void(GLenum, GLenum, GLint, GLuint)>(kGL_StencilFuncSeparate, face, GLenum(GL_ALWAYS), 0, 255u);
        Call<void(GLenum, GLenum, GLenum, GLenum)>(kGL_StencilOpSeparate, face, GLenum(GL_KEEP),
                                                   GLenum(GL_KEEP), GLenum(GL_KEEP));
    }
    Call<void(GLuint)>(kGL_StencilMask, 255u);
    // 4.
    SetCullMode(2);
    Call<void(GLenum)>(kGL_FrontFace, GLenum(GL_CW));
    if (gles.isDesktop)
        SetWireframe(false);
    // 5.
    const int units = std::min(caps.maxTextureImageUnits, 32);
    // Every slot starts as unknown, and only the units that exist are then bound to 0. With 16
    // units, slots 0-15 end up as 0 and 16-31 stay kNone.
    std::fill(std::begin(m_State.samplers), std::end(m_State.samplers), kNone);
    if (gles.hasSamplerObjects)
        for (int unit = 0; unit < units; ++unit)
        {
            m_State.samplers[unit] = 0;
            Call<void(GLuint, GLuint)>(kGL_BindSampler, GLuint(unit), 0u);
        }
    // 6.
    for (int target = kBufferElementArray; target <= kBufferQuery; ++target)
        m_State.buffers[target] = kNone;
    m_State.buffers[kBufferArray] = m_State.buffers[kBufferElementArray] = 0;
    Call<void(GLenum, GLuint)>(kGL_BindBuffer, GLenum(GL_ARRAY_BUFFER), 0u);
    Call<void(GLenum, GLuint)>(kGL_BindBuffer, GLenum(GL_ELEMENT_ARRAY_BUFFER), 0u);
    auto unbind = [this](int index)
    {
        m_State.buffers[index] = 0;
        Call<void(GLenum, GLuint)>(kGL_BindBuffer, GLenum(m_Translate->bufferTarget(index)), 0u);
    };
    if (gles.hasQueryBufferObject)
        unbind(kBufferQuery);
    if (gles.hasIndirectParameters)
        unbind(kBufferParameter);
    if (gles.hasDrawIndirect)
        unbind(kBufferDrawIndirect);
    if (gles.hasCopyBuffer)
    {
        unbind(kBufferCopyRead);
        unbind(kBufferCopyWrite);
    }
    // 7.
    auto resetBases = [this](GLenum target, uint32_t* bases, int count, int limit)
    {
        for (int i = 0; i < std::min(count, limit); ++i)
        {
            // The slot is marked unknown although GL now holds 0, so the first BindBufferBase on
            // it always reaches GL. The loop stops at the smaller of array length and driver
            // limit: 64 slots with a limit of 36 resets 0 to 35.
            bases[i] = kNone;
            Call<void(GLenum, GLuint, GLuint)>(kGL_BindBufferBase, target, GLuint(i), 0u);
        }
    };
    if (gles.hasUniformBuffers)
        resetBases(GL_UNIFORM_BUFFER, m_State.uniformBases, 64, gles.maxUniformBufferBindings);
    // No real patch size equals -1, so the first SetPatchVertices is sent.
    m_State.patchVertices = -1;
    if (caps.gpuSkinning)
        resetBases(GL_TRANSFORM_FEEDBACK_BUFFER, m_State.transformFeedbackBases, 4,
                   gles.maxTransformFeedbackBuffers);
    if (caps.computeShaders)
    {
        resetBases(GL_SHADER_STORAGE_BUFFER, m_State.shaderStorageBases, 24,
                   gles.maxShaderStorageBufferBindings);
        resetBases(GL_ATOMIC_COUNTER_BUFFER, m_State.atomicCounterBases, 8,
                   gles.maxAtomicCounterBufferBindings);
        m_State.buffers[kBufferDispatchIndirect] = 0;
        Call<void(GLenum, GLuint)>(kGL_BindBuffer, GLenum(GL_DISPATCH_INDIRECT_BUFFER), 0u);
    }
    // 8.
    m_State.program = 0;
    m_State.usesPatches = 0;
    Call<void(GLuint)>(kGL_UseProgram, 0u);
    // 9.
    m_State.activeUnit = -1;
    // Counting down leaves unit 0 as the last one activated.
    for (int unit = units - 1; unit >= 0; --unit)
    {
        m_State.textures[unit] = 0;
        ActivateTextureUnit(unit);
        m_State.textureDimensions[unit] = 2;
        Call<void(GLenum, GLuint)>(kGL_BindTexture, GLenum(m_Translate->textureTarget(2)), 0u);
    }
    // 10.
    if (m_Level >= kGfxLevelES3 && m_Level != 5)
        Call<void(GLenum, GLint)>(kGL_PixelStorei, GLenum(GL_UNPACK_ROW_LENGTH), 0);
    // Alignment 1 means rows are tightly packed. A row of three RGB byte pixels takes 9 bytes;
    // with GL's default of 4 it would be read as 12 and the image would shear.
    Call<void(GLenum, GLint)>(kGL_PixelStorei, GLenum(GL_PACK_ALIGNMENT), 1);
    Call<void(GLenum, GLint)>(kGL_PixelStorei, GLenum(GL_UNPACK_ALIGNMENT), 1);
    // 11. The surfaceless contexts here have no default framebuffer object of their own.
    m_State.framebuffers[0] = kNone;
    BindFramebuffer(0, 0);
    m_State.framebuffers[1] = kNone;
    BindFramebuffer(1, 0);
    // 12.
    m_State.defaultVertexArray = 0;
    if (gles.hasVertexArrayObjects)
    {
        m_State.vertexArray = kNone;
        BindVertexArray(m_State.defaultVertexArray);
    }
    // 13.
    for (int index = 0; index < std::min(gles.maxVertexAttributes, 11); ++index)
        Call<void(GLuint)>(kGL_DisableVertexAttribArray, GLuint(index));
    m_State.enabledAttribs = 0;
    for (VertexAttribRecord& record : m_State.attribs)
        record = VertexAttribRecord();
    // 14.
    m_State.valid = true;
}
