// The OpenGL ES device's render state: state objects with their
// redundancy-filtered application, matrices, viewport and scissor, face
// orientation, texture binding, programs, buffers, clears and draws.
#include "Runtime/Gfx/GLES/DeviceStateGLES.h"

#include <GLES3/gl32.h>
#include <cmath>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GLES/DataBufferGLES.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GLES/Programs/GlslGpuProgramGLES.h"
#include "Runtime/Gfx/GLES/Programs/VertexAttributesGLES.h"
#include "Runtime/Gfx/GLES/RenderTargetStateGLES.h"
#include "Runtime/Gfx/GLES/TextureRecordGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

namespace
{
// The state that code outside the device reaches through GetDeviceStateGLES. It is a plain pointer
// that owns nothing, and it is null until SetDeviceStateGLES is called.
DeviceStateGLES* s_CurrentState = nullptr;

// Capability indices of the call layer.
enum
{
    kCapBlend = 0,
    kCapDepthTest = 6,
    kCapPolygonOffsetFill = 11,
    kCapScissorTest = 23,
};

// Operations 3 and 4 set bit 1 of a blend state's flags, and 21 to 35 set bit 2. ApplyBlendState
// picks the GL call and the capability check from those bits.
bool IsMinMaxOp(int op)
{
    return op == 3 || op == 4;
}
bool IsAdvancedOp(int op)
{
    return op >= 21 && op <= 35;
}

// The inverse of GetBlendStateGLES: rebuilds the description so that a caller can change one field
// and look the result up again. State objects are shared by everyone who asked for the same
// description, so they must not be edited in place.
GfxBlendState DescriptionOf(const DeviceBlendStateGLES& state)
{
    GfxBlendState desc{};
    desc.renderTargetWriteMask = state.writeMask;
    desc.srcBlend = state.factors[0];
    desc.dstBlend = state.factors[1];
    desc.srcBlendAlpha = state.factors[2];
    desc.dstBlendAlpha = state.factors[3];
    desc.blendOp = state.colorOp;
    desc.blendOpAlpha = state.alphaOp;
    desc.alphaToMask = state.following[0];
    return desc;
}

// The per-object builtin matrices in the order of the builtin-matrix slots.
enum BuiltinMatrixSlotIndex
{
    kBuiltinMatrixMVP = 0,
    kBuiltinMatrixModelView = 1,
    kBuiltinMatrixWorld = 2,
    kBuiltinMatrixWorldInverse = 3,
    kBuiltinMatrixTransposeModelView = 4,
    kBuiltinMatrixInverseTransposeModelView = 5,
};

// Sends a builtin matrix where the program reads it: a uniform of the default
// block (3 x 3 parameters take the upper-left part), or the bytes of the
// column-major matrix at its offset in the constant buffer of the slot
// (name ID in the low, size in the high 16 bits; a 3 x 3 matrix is three
// columns of four floats there).
void SendBuiltinMatrix(CallLayerGLES& gl, UniformBufferSetGLES& buffers, const BuiltinMatrixSlot& slot,
                       const Matrix4x4f& matrix)
{
    // A negative index marks a matrix that the program does not read.
    if (slot.index < 0)
        return;
    if (slot.constantBufferInfo == 0)
    {
        if (slot.rowCount == 3 && slot.columnCount == 3)
        {
            const float* m = matrix.GetPtr();
            // Takes the first three floats of each of the first three columns. Elements 3, 7 and
            // 11 are the bottom row and 12 to 15 the last column, so all of them are left out.
            const float upperLeft[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
            gl.Call<void(GLint, GLsizei, GLboolean, const GLfloat*)>(kGL_UniformMatrix3fv, slot.index, 1,
                                                                     GLboolean(GL_FALSE), upperLeft);
        }
        else
            gl.Call<void(GLint, GLsizei, GLboolean, const GLfloat*)>(kGL_UniformMatrix4fv, slot.index, 1,
                                                                     GLboolean(GL_FALSE), matrix.GetPtr());
        return;
    }
    // For example, 0x00400005 gives name ID 5 and size 0x40, which is 64 bytes. The cast to
    // unsigned before the shift keeps a size of 0x8000 or more from turning negative.
    const int nameID = slot.constantBufferInfo & 0xFFFF;
    const int size = static_cast<int>(static_cast<uint32_t>(slot.constantBufferInfo) >> 16);
    int entry = buffers.FindAndBind(nameID, -1, size);
    // The buffer may not exist yet when the first matrix is written to it, so a miss creates it
    // and looks it up again.
    if (entry < 0)
    {
        buffers.Create(nameID, size);
        entry = buffers.FindAndBind(nameID, -1, size);
    }
    // Three columns of 16 bytes make 48, four make 64. The 48 bytes can be copied straight from
    // the 4 x 4 matrix because its columns already have that spacing.
    const size_t bytes = slot.rowCount == 3 && slot.columnCount == 3 ? 48 : 64;
    buffers.Write(entry, static_cast<size_t>(slot.index), matrix.GetPtr(), bytes);
}

// Returns a * b and leaves both operands unchanged; with column vectors, b is the transform that
// applies first.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result = a;
    result *= b;
    return result;
}
} // namespace

DeviceStateGLES* GetDeviceStateGLES()
{
    return s_CurrentState;
}
// Stores the pointer without taking ownership, so the state must outlive its time as the current
// one.
void SetDeviceStateGLES(DeviceStateGLES* state)
{
    s_CurrentState = state;
}

// Returns the one shared object for a description, translating it to GL values on first request.
// Equal descriptions give equal pointers, which is what lets ApplyBlendState filter by comparing
// addresses. The pointers are kept across later insertions, so the container must never move its
// elements.
const DeviceBlendStateGLES* GetBlendStateGLES(DeviceStateGLES& state, const GfxBlendState& desc)
{
    // Zeroed first, so that any byte not filled below compares equal between keys. A new field of
    // the description has to enter the key as well, or two different states would share one
    // object.
    BlendKeyGLES key{};
    std::memcpy(key.bytes, &desc.renderTargetWriteMask, 4);
    key.bytes[4] = desc.srcBlend;
    key.bytes[5] = desc.dstBlend;
    key.bytes[6] = desc.srcBlendAlpha;
    key.bytes[7] = desc.dstBlendAlpha;
    key.bytes[8] = desc.blendOp;
    key.bytes[9] = desc.blendOpAlpha;
    key.bytes[10] = desc.alphaToMask;
    auto found = state.blendStates.find(key);
    if (found != state.blendStates.end())
        return &found->second;
    DeviceBlendStateGLES created{};
    created.writeMask = desc.renderTargetWriteMask;
    created.factors[0] = desc.srcBlend;
    created.factors[1] = desc.dstBlend;
    created.factors[2] = desc.srcBlendAlpha;
    created.factors[3] = desc.dstBlendAlpha;
    created.colorOp = desc.blendOp;
    created.alphaOp = desc.blendOpAlpha;
    created.following[0] = desc.alphaToMask;
    // The GL values are translated once here, so that applying a state costs no translation. The
    // factor order is source, destination, source alpha, destination alpha, the order
    // glBlendFuncSeparate takes.
    for (int i = 0; i < 4; ++i)
        created.glFactors[i] = uint16_t(TranslateBlendFactorGLES(created.factors[i]));
    created.glColorOp = uint16_t(TranslateBlendOpGLES(desc.blendOp));
    created.glAlphaOp = uint16_t(TranslateBlendOpGLES(desc.blendOpAlpha));
    if (IsMinMaxOp(desc.blendOp) || IsMinMaxOp(desc.blendOpAlpha))
        created.flags |= 1;
    if (IsAdvancedOp(desc.blendOp) || IsAdvancedOp(desc.blendOpAlpha))
        created.flags |= 2;
    return &state.blendStates.emplace(key, created).first->second;
}

const DeviceDepthStateGLES* GetDepthStateGLES(DeviceStateGLES& state, const GfxDepthState& desc)
{
    // Function in the high byte, write bit in the low one: function 4 with writing on gives 4 *
    // 256 + 1 = 1025. Only the lowest bit of depthWrite counts, here and in the object created
    // below.
    const uint16_t key = uint16_t(desc.depthFunc * 256 + (desc.depthWrite & 1));
    auto found = state.depthStates.find(key);
    if (found != state.depthStates.end())
        return &found->second;
    DeviceDepthStateGLES created{};
    created.write = desc.depthWrite & 1;
    created.function = desc.depthFunc;
    created.glFunction = uint16_t(TranslateCompareFunctionGLES(desc.depthFunc));
    return &state.depthStates.emplace(key, created).first->second;
}

const DeviceStencilStateGLES* GetStencilStateGLES(DeviceStateGLES& state, const GfxStencilState& desc)
{
    StencilKeyGLES key{};
    // The description's bytes are the key as they stand, so every field takes part without being
    // listed. The description must therefore fit into the key, and any padding it gained would
    // take part too.
    std::memcpy(key.bytes, &desc, sizeof desc);
    auto found = state.stencilStates.find(key);
    if (found != state.stencilStates.end())
        return &found->second;
    DeviceStencilStateGLES created{};
    created.desc = desc;
    created.glFunctions[0] = uint16_t(TranslateCompareFunctionGLES(desc.stencilFuncFront));
    created.glFunctions[1] = uint16_t(TranslateCompareFunctionGLES(desc.stencilFuncBack));
    // Pass, fail, depth fail, first for the front and then for the back face. glOps keeps this
    // order, so readers must index it the same way: 4 is the back face's fail operation.
    const uint8_t ops[6] = {desc.stencilPassOpFront, desc.stencilFailOpFront, desc.stencilZFailOpFront,
                            desc.stencilPassOpBack,  desc.stencilFailOpBack,  desc.stencilZFailOpBack};
    for (int i = 0; i < 6; ++i)
        created.glOps[i] = uint16_t(TranslateStencilOpGLES(ops[i]));
    return &state.stencilStates.emplace(key, created).first->second;
}

const DeviceRasterStateGLES* GetRasterStateGLES(DeviceStateGLES& state, const GfxRasterState& desc)
{
    // Both biases belong to the key, so each combination of bias and cull mode becomes an object
    // of its own. SetRasterState relies on this when it looks up biased or forced variants.
    const RasterKeyGLES key{desc.cullMode, desc.depthBias, desc.slopeScaledDepthBias};
    auto found = state.rasterStates.find(key);
    if (found != state.rasterStates.end())
        return &found->second;
    const DeviceRasterStateGLES created{desc.cullMode, desc.depthBias, desc.slopeScaledDepthBias};
    return &state.rasterStates.emplace(key, created).first->second;
}

// Counts the primitives for the draw statistics, ignoring incomplete ones: 7 vertices as triangles
// give 2, and 5 as a strip give 3. Quads count as two triangles each, so 10 vertices give 10 / 4 *
// 2 = 4. An unknown topology gives 0.
int PrimitiveCountGLES(int topology, int count)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return count / 3;
    case kPrimitiveTriangleStrip:
        return count > 2 ? count - 2 : 0;
    case kPrimitiveQuads:
        return count / 4 * 2;
    case kPrimitiveLines:
        return count / 2;
    case kPrimitiveLineStrip:
        return count > 1 ? count - 1 : 0;
    case kPrimitivePoints:
        return count;
    default:
        return 0;
    }
}

// Device state reset.

void GfxDeviceGLES::ResetDeviceState()
{
    // The call layer pointer and the two default states come first, since the Set methods fall
    // back on those defaults when a surface has no storage. The depth default has function 0 and
    // no writing, which switches the test off.
    m_State.gl = &m_GL;
    m_State.defaultDepth = GetDepthStateGLES(m_State, GfxDepthState{0, 0});
    GfxBlendState noOutput{};
    noOutput.srcBlend = noOutput.srcBlendAlpha = 1;
    m_State.defaultBlend = GetBlendStateGLES(m_State, noOutput);
    // Most records below are assigned without a GL call, so they have to describe the state in
    // which ResetState leaves the context. If the two drift apart, the redundancy filter skips
    // calls that are needed.
    m_GL.ResetState();
    GfxBlendState opaque = noOutput;
    opaque.renderTargetWriteMask = 15;
    m_State.depth = m_State.defaultDepth;
    m_State.blend = GetBlendStateGLES(m_State, opaque);
    GfxStencilState stencil{};
    stencil.readMask = stencil.writeMask = 255;
    stencil.stencilFuncFront = stencil.stencilFuncBack = 8;
    m_State.stencil = GetStencilStateGLES(m_State, stencil);
    // A reference of -1 makes the first SetStencilState with any other reference go through, even
    // when its state object is the one recorded here.
    m_State.stencilRef = -1;
    m_State.raster = GetRasterStateGLES(m_State, GfxRasterState{2, 0, 0.0f});
    // The requested state starts out equal to the applied one, so SetForceCullMode has something
    // to reapply before the first SetRasterState.
    m_RequestedRaster = m_State.raster;
    m_GL.SetCullMode(2);
    m_State.viewport = RectInt{};
    m_State.scissor = RectInt{};
    m_State.scissorEnabled = false;
    for (TextureUnitGLES& unit : m_State.units)
        unit = TextureUnitGLES{};
    // With no program recorded, IsShaderActive answers false, SetShaderPropertiesCopied does
    // nothing and BeforeDrawCall sends no matrices.
    m_State.program = nullptr;
    m_State.programParams = nullptr;
}

// State objects.

DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    // The handle is the address of the shared object in m_State, only cast to the
    // device-independent type. The container owns it, so a caller must not delete it, and two
    // calls with equal descriptions return the same handle.
    return reinterpret_cast<DeviceBlendState*>(
        const_cast<DeviceBlendStateGLES*>(GetBlendStateGLES(m_State, state)));
}

DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    return reinterpret_cast<DeviceDepthState*>(
        const_cast<DeviceDepthStateGLES*>(GetDepthStateGLES(m_State, state)));
}

DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    return reinterpret_cast<DeviceStencilState*>(
        const_cast<DeviceStencilStateGLES*>(GetStencilStateGLES(m_State, state)));
}

DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
    return reinterpret_cast<DeviceRasterState*>(
        const_cast<DeviceRasterStateGLES*>(GetRasterStateGLES(m_State, state)));
}

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* handle)
{
    const DeviceBlendStateGLES* state = reinterpret_cast<const DeviceBlendStateGLES*>(handle);
    if (state == nullptr)
        return;
    RenderTargetStateGLES* targets = renderTargetState();
    const RenderSurfaceGLES* color =
        targets != nullptr ? targets->set(RenderTargetStateGLES::kActiveSet).color[0] : nullptr;
    // A colour surface without storage must receive no output, so the mask is forced to 0. The
    // blend factors and operations are kept, which gives a variant of the requested state rather
    // than the default.
    if (color != nullptr && !SurfaceHasStorage(color))
    {
        GfxBlendState desc = DescriptionOf(*state);
        desc.renderTargetWriteMask = 0;
        state = GetBlendStateGLES(m_State, desc);
    }
    else if (state->writeMask == 0)
        state = m_State.defaultBlend;
    ApplyBlendState(state);
}

// Sends only the differences from the applied state: colour mask first, then blending on or off,
// factors and equation. Clear calls this directly to widen the mask without the surface check of
// SetBlendState.
void GfxDeviceGLES::ApplyBlendState(const DeviceBlendStateGLES* state)
{
    const DeviceBlendStateGLES* previous = m_State.blend;
    // Comparing addresses is enough, since equal descriptions share one object.
    if (state == previous)
        return;
    m_State.blend = state;
    // 3.
    if (previous == nullptr || state->writeMask != previous->writeMask)
    {
        // Red is bit 3 and alpha bit 0, the reverse of the argument order's usual bit numbering: a
        // mask of 8 writes red only, 1 alpha only, 15 everything.
        const uint32_t mask = state->writeMask;
        m_GL.Call<void(GLboolean, GLboolean, GLboolean, GLboolean)>(
            kGL_ColorMask, GLboolean((mask >> 3) & 1), GLboolean((mask >> 2) & 1), GLboolean((mask >> 1) & 1),
            GLboolean(mask & 1));
    }
    // 4.
    const bool previousOpaque = previous == nullptr || previous->IsOpaque();
    // An opaque state only switches blending off and leaves GL's factors and equation as they
    // were. The recorded state then no longer tells what GL holds for them, which is why a change
    // from opaque to blended sends both without comparing.
    if (state->IsOpaque())
    {
        if (!previousOpaque)
            m_GL.Disable(kCapBlend);
        return;
    }
    const bool factorsDiffer = previous == nullptr || std::memcmp(state->glFactors, previous->glFactors,
                                                                  sizeof state->glFactors) != 0;
    if (previousOpaque)
        m_GL.Enable(kCapBlend);
    if (previousOpaque || factorsDiffer)
        m_GL.Call<void(GLenum, GLenum, GLenum, GLenum)>(
            kGL_BlendFuncSeparate, GLenum(state->glFactors[0]), GLenum(state->glFactors[1]),
            GLenum(state->glFactors[2]), GLenum(state->glFactors[3]));
    // 5.
    if (!previousOpaque && previous->glColorOp == state->glColorOp && previous->glAlphaOp == state->glAlphaOp)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Advanced equations are accepted only by glBlendEquation, which sets colour and alpha
    // together, so the colour operation alone is sent. This test comes before the min/max one and
    // wins if both bits are set.
    if ((state->flags & 2) != 0)
    {
        if (caps.hasBlendAdvanced)
            m_GL.Call<void(GLenum)>(kGL_BlendEquation, GLenum(state->glColorOp));
    }
    else if ((state->flags & 1) != 0)
    {
        if (caps.hasBlendMinMax)
            m_GL.Call<void(GLenum, GLenum)>(kGL_BlendEquationSeparate, GLenum(state->glColorOp),
                                            GLenum(state->glAlphaOp));
    }
    else
        m_GL.Call<void(GLenum, GLenum)>(kGL_BlendEquationSeparate, GLenum(state->glColorOp),
                                        GLenum(state->glAlphaOp));
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* handle)
{
    const DeviceDepthStateGLES* state = reinterpret_cast<const DeviceDepthStateGLES*>(handle);
    if (state == nullptr)
        return;
    RenderTargetStateGLES* targets = renderTargetState();
    const RenderSurfaceGLES* depth =
        targets != nullptr ? targets->set(RenderTargetStateGLES::kActiveSet).depth : nullptr;
    // A depth surface without storage gets the default state, so neither test nor write touches
    // it.
    if (depth != nullptr && !SurfaceHasStorage(depth))
        state = m_State.defaultDepth;
    ApplyDepthState(state);
}

void GfxDeviceGLES::ApplyDepthState(const DeviceDepthStateGLES* state)
{
    const DeviceDepthStateGLES* previous = m_State.depth;
    if (state == previous)
        return;
    m_State.depth = state;
    if (previous == nullptr || state->function != previous->function)
    {
        // Function 0 means no depth test. GL then ignores the comparison function, so it is not
        // sent; the next state with another function differs in this field and sends both the
        // enable and the function.
        if (state->function == 0)
            m_GL.Disable(kCapDepthTest);
        else
        {
            m_GL.Enable(kCapDepthTest);
            m_GL.Call<void(GLenum)>(kGL_DepthFunc, GLenum(state->glFunction));
        }
    }
    // The depth mask is tracked apart from the function, so a state that differs only in writing
    // costs one call.
    if (previous == nullptr || state->write != previous->write)
        m_GL.Call<void(GLboolean)>(kGL_DepthMask, GLboolean(state->write));
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* handle, int stencilRef)
{
    const DeviceStencilStateGLES* state = reinterpret_cast<const DeviceStencilStateGLES*>(handle);
    // The reference value is not part of the shared object, so both must match before the call can
    // be skipped. The same state with a new reference has to go through.
    if (state == nullptr || (state == m_State.stencil && stencilRef == m_State.stencilRef))
        return;
    m_GL.SetStencilState(reinterpret_cast<const uint8_t*>(&state->desc), stencilRef);
    m_State.stencil = state;
    m_State.stencilRef = stencilRef;
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* handle)
{
    const DeviceRasterStateGLES* state = reinterpret_cast<const DeviceRasterStateGLES*>(handle);
    if (state == nullptr)
        return;
    // Remembered as asked for, before the global bias and the forced cull mode change it.
    // SetForceCullMode starts again from this, so overrides do not pile up and lifting one
    // restores the caller's own mode.
    m_RequestedRaster = state;
    // 1.
    if (m_GlobalDepthBias != 0.0f || m_GlobalSlopeDepthBias != 0.0f)
    {
        // The sum is truncated to an integer: a bias of 2 with a global bias of 1.5 gives 3.5 and
        // is stored as 3. The slope bias stays a float and loses nothing.
        const GfxRasterState biased{state->cullMode, int32_t(float(state->depthBias) + m_GlobalDepthBias),
                                    state->slopeBias + m_GlobalSlopeDepthBias};
        state = GetRasterStateGLES(m_State, biased);
    }
    // 2.
    if (m_ForceCullMode != -1)
        state =
            GetRasterStateGLES(m_State, GfxRasterState{m_ForceCullMode, state->depthBias, state->slopeBias});
    ApplyRasterState(state);
}

void GfxDeviceGLES::ApplyRasterState(const DeviceRasterStateGLES* state)
{
    const DeviceRasterStateGLES* previous = m_State.raster;
    if (state == previous)
        return;
    m_State.raster = state;
    if (previous == nullptr || state->cullMode != previous->cullMode)
        m_GL.SetCullMode(state->cullMode);
    // The integer biases are compared as floats because GL receives them as floats; two large
    // values that round to the same float need no new call.
    if (previous == nullptr || state->slopeBias != previous->slopeBias ||
        float(state->depthBias) != float(previous->depthBias))
    {
        // glPolygonOffset takes the slope factor first and the constant units second.
        m_GL.Call<void(GLfloat, GLfloat)>(kGL_PolygonOffset, state->slopeBias, float(state->depthBias));
        // The offset is enabled as soon as either part is non-zero and disabled when both are
        // zero.
        if (state->depthBias != 0 || state->slopeBias != 0.0f)
            m_GL.Enable(kCapPolygonOffsetFill);
        else
            m_GL.Disable(kCapPolygonOffsetFill);
    }
}

void GfxDeviceGLES::SetForceCullMode(int mode)
{
    if (mode == m_ForceCullMode)
        return;
    m_ForceCullMode = mode;
    // Runs the last requested state through the whole path again, so the new mode takes effect at
    // once and not with the next material. A null request is ignored by SetRasterState.
    SetRasterState(reinterpret_cast<const DeviceRasterState*>(m_RequestedRaster));
}

void GfxDeviceGLES::ApplyFrontFace()
{
    // Clockwise is the front when both flags are equal, counter-clockwise when they differ. A
    // mirroring transform reverses the winding on screen, so setting one flag flips the front
    // face, and setting both cancels out: false and false give clockwise, true and false
    // counter-clockwise, true and true clockwise again.
    m_GL.Call<void(GLenum)>(kGL_FrontFace,
                            m_State.oddNegativeScale == m_UserBackfaceMode ? GLenum(GL_CW) : GLenum(GL_CCW));
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    if (enable == m_UserBackfaceMode)
        return;
    m_UserBackfaceMode = enable;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetOddNegativeScale(bool oddNegativeScale)
{
    if (oddNegativeScale == m_State.oddNegativeScale)
        return;
    // The flag must be stored before ApplyFrontFace, which reads it from the state rather than
    // from an argument.
    m_State.oddNegativeScale = oddNegativeScale;
    ApplyFrontFace();
}

// Matrices.

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // Only recorded here; the matrix reaches the program in BeforeDrawCall, so several changes
    // between two draws cost a single upload.
    m_State.world = matrix;
    m_State.dirty |= DeviceStateGLES::kDirtyWorld;
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_State.dirty |= DeviceStateGLES::kDirtyWorld | DeviceStateGLES::kDirtyView;
    m_BuiltinParamValues.GetMatrix(kShaderMatView) = matrix;
    // A new view resets the world matrix to identity, so callers must set the view before the
    // world matrix. The world bit is marked dirty above for the same reason.
    m_State.world.SetIdentity();
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // Kept twice: BeforeDrawCall multiplies with the copy in m_State, while the builtin parameter
    // values serve whoever reads the projection from there.
    m_State.projection = matrix;
    m_BuiltinParamValues.GetMatrix(kShaderMatProj) = matrix;
    m_State.dirty |= DeviceStateGLES::kDirtyProjection;
}

const Matrix4x4f& GfxDeviceGLES::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrix(kShaderMatView);
}

const Matrix4x4f& GfxDeviceGLES::GetWorldViewMatrix() const
{
    DeviceStateGLES& state = const_cast<DeviceStateGLES&>(m_State);
    if ((state.dirty & (DeviceStateGLES::kDirtyWorld | DeviceStateGLES::kDirtyView)) != 0)
    {
        // View times world, so a vertex goes through the world matrix first. The product is
        // computed on demand and cached until the world or view matrix changes.
        state.worldView = Multiply(GetViewMatrix(), state.world);
        state.dirty &= ~uint32_t(DeviceStateGLES::kDirtyWorld | DeviceStateGLES::kDirtyView);
    }
    return state.worldView;
}

// Viewport and scissor.

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    // Recorded even when there is no render-target state to pass it on to.
    m_State.viewport = rect;
    if (RenderTargetStateGLES* targets = renderTargetState())
        targets->SetViewport(rect);
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    // The scissor test is switched on with the first rectangle, and the flag keeps later
    // rectangles from enabling it again. DisableScissor clears the flag but leaves the recorded
    // rectangle.
    if (!m_State.scissorEnabled)
    {
        m_GL.Enable(kCapScissorTest);
        m_State.scissorEnabled = true;
    }
    m_State.scissor = rect;
    if (RenderTargetStateGLES* targets = renderTargetState())
        targets->SetScissor(rect);
}

void GfxDeviceGLES::DisableScissor()
{
    if (!m_State.scissorEnabled)
        return;
    m_GL.Disable(kCapScissorTest);
    m_State.scissorEnabled = false;
}

// Textures.

void GfxDeviceGLES::SetTextures(int, int count, const GfxTextureBinding* bindings)
{
    for (int i = 0; i < count; ++i)
    {
        const TextureRecordGLES* record =
            static_cast<const TextureRecordGLES*>(TextureIdMap::QueryNativeTexture(bindings[i].textureID));
        // An ID without a record binds name 0 with dimension 2, so the unit does not keep sampling
        // the texture of an earlier draw.
        const uint32_t name = record != nullptr ? record->name : 0;
        const int dimension = record != nullptr ? record->dimension : 2;
        // If the GPU wrote this texture, a texture-fetch barrier is noted here. It is issued
        // later, in BeforeDrawCall, together with the other pending ones.
        if (record != nullptr)
            m_State.barriers.AddIfWritten(record->writeStamp, kBarrierTextureFetch);
        SetTextureOnUnit(name, dimension, bindings[i].textureUnit, -1);
    }
}

void GfxDeviceGLES::SetTextureOnUnit(uint32_t name, int dimension, int unit, int samplerKind)
{
    // There are records for 32 units, so a unit outside 0 to 31 is ignored before it can index
    // past them.
    if (unit < 0 || unit >= 32)
        return;
    TextureUnitGLES& record = m_State.units[unit];
    // Sampler kinds 0 to 3 override the texture's own sampling with one of the
    // builtin sampler objects (point or bilinear, clamp or repeat); -1 keeps
    // the texture's sampling.
    if (samplerKind >= 0 && samplerKind != record.samplerKind && GetGraphicsCaps().computeShaders &&
        GetGraphicsCaps().gles.hasSamplerObjects)
    {
        // Sampler 0 is GL's way of unbinding a sampler object, after which the texture's own
        // parameters apply. Kinds above 3 end up here.
        uint32_t sampler = 0;
        if (samplerKind <= 3)
        {
            uint32_t& builtin = m_State.samplers[samplerKind];
            // Each builtin sampler is created on first use and then shared by all units. The low
            // bit of the kind gives the first argument, and kinds 2 and 3 pass 0 as the second:
            // kind 1 passes 1 and 1, kind 2 passes 0 and 0.
            if (builtin == 0)
                builtin = m_GL.CreateSamplerObject(samplerKind & 1, samplerKind >= 2 ? 0 : 1, 0);
            sampler = builtin;
        }
        m_GL.BindSampler(unit, sampler);
        record.samplerKind = samplerKind;
    }
    m_GL.SetTexture(unit, name, dimension);
    record.name = name;
    record.dimension = dimension;
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode,
                                     int anisoLevel, bool hasMipMaps, float mipBias, int, int samplerValue)
{
    TextureRecordGLES* record = EnsureTextureRecordGLES(texture);
    // Parameters may be set before any texels are uploaded, so the GL name is generated here if
    // need be. The dimension is fixed at that moment; for an existing texture the argument is not
    // used, and the recorded dimension is.
    if (record->name == 0)
    {
        record->name = m_GL.GenTexture();
        record->dimension = dimension;
    }
    // Texture parameters act on the bound object, so the texture has to be bound before they are
    // set.
    m_GL.SetTexture(0, record->name, record->dimension);
    // Filter mode 2 is passed on only for textures with mip maps; the others get mode 1.
    if (filterMode == 2 && !hasMipMaps)
        filterMode = 1;
    m_GL.SetTextureSamplerParams(record->dimension, filterMode, wrapMode, anisoLevel, mipBias, hasMipMaps,
                                 samplerValue, 0);
}

// Programs.

void GfxDeviceGLES::SetShadersThreadable(const GpuProgram* programs[kShaderStageCount],
                                         const GpuProgramParamTable* params[kShaderStageCount],
                                         const uint8_t* paramValues[kShaderStageCount])
{
    // Shader passes hand the linked GLSL program in the vertex slot (1); a
    // caller that fills slot 0 alone is served from there.
    const int slot = programs[1] != nullptr ? 1 : 0;
    const GlslGpuProgramGLES* program = static_cast<const GlslGpuProgramGLES*>(programs[slot]);
    // The device keeps plain pointers to the program and its parameter table and uses them at
    // later draws, so both must stay alive until another program is set.
    m_State.program = program;
    m_State.programParams = params[slot];
    // Uniform values belong to a GL program, so a newly bound one has not seen the current
    // matrices. Marking all three dirty makes the next BeforeDrawCall send them, and bind the
    // program's constant buffers, even if no matrix changed.
    m_State.dirty |=
        DeviceStateGLES::kDirtyWorld | DeviceStateGLES::kDirtyView | DeviceStateGLES::kDirtyProjection;
    if (program == nullptr)
    {
        m_GL.UseProgram(0);
        return;
    }
    // Table and values come from the same slot as the program. If either is missing, the program
    // is only bound and keeps the uniform values it had.
    if (params[slot] != nullptr && paramValues[slot] != nullptr)
        const_cast<GlslGpuProgramGLES*>(program)->ApplyGpuProgram(*params[slot], paramValues[slot]);
    else
        m_GL.UseProgram(program->program());
}

void GfxDeviceGLES::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    // Needs a program set with its parameter table by SetShadersThreadable; without them there is
    // nothing to resolve the sheet against.
    if (m_State.program == nullptr || m_State.programParams == nullptr)
        return;
    // Only the sheet's own values: what the pass set for the others stays.
    m_PropertyValues.clear();
    const_cast<GpuProgramParamTable*>(m_State.programParams)
        ->PrepareValuesFromSheet(properties, m_PropertyValues);
    // An empty buffer means that the sheet holds nothing the program reads, so no call is made.
    // The buffer is a member that is cleared and refilled, which reuses its memory from draw to
    // draw.
    if (!m_PropertyValues.empty())
        const_cast<GlslGpuProgramGLES*>(m_State.program)
            ->ApplyGpuProgram(*m_State.programParams, m_PropertyValues.data());
}

bool GfxDeviceGLES::IsShaderActive(int shaderStage) const
{
    if (m_State.program == nullptr)
        return false;
    // Slots are numbered one above the shader stages, so stage 0 is slot 1. A stage of -1 gives
    // slot 0 and is answered with false, as is one past the last slot.
    const int slot = shaderStage + 1;
    return slot > 0 && slot < kGlslSlotCount && m_State.program->hasStage(slot);
}

// Buffers.

IndexBuffer* GfxDeviceGLES::CreateIndexBuffer()
{
    IndexBufferGLES* buffer = ORVEX_NEW(IndexBufferGLES, kMemGfxDevice)();
    // Every buffer created here is linked into the device's bookkeeping, and DeleteBuffer undoes
    // both steps. Its GL storage is a separate object, the data buffer.
    LinkBuffer(buffer);
    return buffer;
}

VertexBuffer* GfxDeviceGLES::CreateVertexBuffer()
{
    VertexBufferGLES* buffer = ORVEX_NEW(VertexBufferGLES, kMemGfxDevice)();
    LinkBuffer(buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, int usageMode, int value, size_t size, const void* data,
                                 uint32_t)
{
    if (buffer == nullptr)
        return;
    // GfxBuffer is cast by its target, as the two classes are handled separately: index buffers in
    // one branch, all other targets as vertex buffers. The write and delete methods below follow
    // the same rule.
    if (buffer->target == kGfxBufferTargetIndex)
        static_cast<IndexBufferGLES*>(buffer)->Update(usageMode, value, size, data);
    else
        static_cast<VertexBufferGLES*>(buffer)->Update(usageMode, value, size, data);
}

// Opens a write of the given range; EndBufferWrite on the same buffer closes it and says how many
// bytes were really written. A null buffer yields a null pointer.
void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    if (buffer->target == kGfxBufferTargetIndex)
        return static_cast<IndexBufferGLES*>(buffer)->BeginWrite(offset, size);
    return static_cast<VertexBufferGLES*>(buffer)->BeginWrite(offset, size);
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    if (buffer->target == kGfxBufferTargetIndex)
        static_cast<IndexBufferGLES*>(buffer)->EndWrite(bytesWritten);
    else
        static_cast<VertexBufferGLES*>(buffer)->EndWrite(bytesWritten);
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Unlinked first, so that the device's bookkeeping never refers to a buffer that is being
    // destroyed.
    UnlinkBuffer(buffer);
    if (buffer->target == kGfxBufferTargetIndex)
    {
        IndexBufferGLES* index = static_cast<IndexBufferGLES*>(buffer);
        // The data buffer is given up before its owner is deleted. The delete then goes through
        // the concrete type and the memory label used at creation; both must match ORVEX_NEW in
        // CreateIndexBuffer.
        index->ReleaseDataBuffer();
        OrvexDelete(index, kMemGfxDevice);
    }
    else
    {
        VertexBufferGLES* vertex = static_cast<VertexBufferGLES*>(buffer);
        vertex->ReleaseDataBuffer();
        OrvexDelete(vertex, kMemGfxDevice);
    }
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return m_VertexDeclarations.GetVertexDecl(layout);
}

// Draws.

void GfxDeviceGLES::BeforeDrawCall()
{
    // 1.
    if (RenderTargetStateGLES* targets = renderTargetState())
        targets->ApplyPending();
    // 2.
    const uint32_t dirty = m_State.dirty;
    // GetWorldViewMatrix clears the world and view bits, so the tests below use the copy of the
    // bits taken before this call.
    if ((dirty & (DeviceStateGLES::kDirtyWorld | DeviceStateGLES::kDirtyView)) != 0)
        GetWorldViewMatrix();
    m_State.dirty = 0;
    // 3. The builtin matrices the bound program reads (its builtin-matrix
    // slots), before the constant buffers some of them live in go up.
    if (dirty != 0 && m_State.program != nullptr && m_State.program->program() != 0 &&
        m_State.programParams != nullptr)
    {
        // The program's blocks on their binding points (binding a program
        // sets the dirty bits).
        for (const GpuProgramConstantBuffer& block : m_State.programParams->GetConstantBuffers())
            if (m_UniformBuffers.FindAndBind(block.nameID, block.bindPoint, block.size) < 0)
            {
                // A block without a buffer gets one of the declared size, and the second lookup
                // attaches it to the program's binding point. This must happen before the matrices
                // are sent, as some are written into these buffers.
                m_UniformBuffers.Create(block.nameID, block.size);
                m_UniformBuffers.FindAndBind(block.nameID, block.bindPoint, block.size);
            }
        const BuiltinMatrixSlot* slots = m_State.programParams->GetBuiltinMatrixSlots();
        const Matrix4x4f& worldView = m_State.worldView;
        // Sent for any dirty bit, because the product depends on world, view and projection alike.
        // The order is projection times view times world.
        SendBuiltinMatrix(m_GL, m_UniformBuffers, slots[kBuiltinMatrixMVP],
                          Multiply(m_State.projection, worldView));
        if ((dirty & (DeviceStateGLES::kDirtyWorld | DeviceStateGLES::kDirtyView)) != 0)
        {
            SendBuiltinMatrix(m_GL, m_UniformBuffers, slots[kBuiltinMatrixModelView], worldView);
            // The slot is tested here, although SendBuiltinMatrix tests it too, to save the
            // transpose when the program does not read it. The inverses below are skipped in the
            // same way.
            if (slots[kBuiltinMatrixTransposeModelView].index >= 0)
            {
                Matrix4x4f transposed = worldView;
                TransposeMatrix4x4(&transposed);
                SendBuiltinMatrix(m_GL, m_UniformBuffers, slots[kBuiltinMatrixTransposeModelView],
                                  transposed);
            }
            if (slots[kBuiltinMatrixInverseTransposeModelView].index >= 0)
            {
                // The inverse transpose keeps normals perpendicular to their surface under
                // non-uniform scale, where the model-view matrix itself would tilt them.
                Matrix4x4f inverseTransposed;
                InvertMatrix4x4General(worldView, inverseTransposed);
                TransposeMatrix4x4(&inverseTransposed);
                SendBuiltinMatrix(m_GL, m_UniformBuffers, slots[kBuiltinMatrixInverseTransposeModelView],
                                  inverseTransposed);
            }
        }
        // The world matrix and its inverse do not depend on the camera, so the world bit alone
        // decides. SetViewMatrix sets that bit as well, since it resets the world matrix.
        if ((dirty & DeviceStateGLES::kDirtyWorld) != 0)
        {
            SendBuiltinMatrix(m_GL, m_UniformBuffers, slots[kBuiltinMatrixWorld], m_State.world);
            if (slots[kBuiltinMatrixWorldInverse].index >= 0)
            {
                Matrix4x4f worldInverse;
                InvertMatrix4x4General(m_State.world, worldInverse);
                SendBuiltinMatrix(m_GL, m_UniformBuffers, slots[kBuiltinMatrixWorldInverse], worldInverse);
            }
        }
    }
    // 4.
    if (m_UniformBuffers.count() != 0)
        m_UniformBuffers.UploadAndBind();
    // 5. Writes of the GPU that this draw may read, after the random-write
    // targets it writes are bound.
    if (GetGraphicsCaps().computeShaders)
    {
        // A highest index of -1 means that no random-write target is set, and the binding is
        // skipped.
        if (m_RandomWriteHighest != -1)
            BindRandomWriteTargets();
        m_State.barriers.IssuePending(m_GL);
    }
}

void GfxDeviceGLES::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                const DrawBuffersRange* ranges, int rangeCount,
                                VertexDeclaration* declaration, const VertexChannelBindings& channels)
{
    // 1.
    if (declaration == nullptr || rangeCount <= 0)
        return;
    // 2.
    int maxVertexCount = 0;
    // The largest vertex count of all ranges goes to the attribute setup, which runs once for the
    // whole call.
    for (int i = 0; i < rangeCount; ++i)
        maxVertexCount = std::max(maxVertexCount, ranges[i].vertexCount);
    // Where GL can add a base vertex itself, it is passed with the draw. Otherwise the attribute
    // setup takes it: a base of 100 gives attributeBase 100 and drawBase 0. The value comes from
    // the first range and serves all of them, so ranges drawn together must share one base vertex.
    const bool baseVertexDraws = GetGraphicsCaps().gles.hasDrawBaseVertex;
    const int attributeBase = baseVertexDraws ? 0 : ranges[0].baseVertex;
    const int drawBase = baseVertexDraws ? ranges[0].baseVertex : 0;
    // 3.
    SetupVertexAttributes(m_GL, channels, static_cast<VertexDeclarationGLES*>(declaration)->layout(), streams,
                          attributeBase, streamCount, maxVertexCount);
    // Runs once before the loop, so all ranges share the same targets, matrices, constant buffers
    // and barriers.
    BeforeDrawCall();
    // 4.
    IndexBufferGLES* indices = static_cast<IndexBufferGLES*>(indexBuffer);
    const GlslGpuProgramGLES* program = m_State.program;
    for (int i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        // A mismatch is only reported, and once; the draw is still issued.
        if (program != nullptr && program->hasStage(kGlslSlotGeometry) &&
            program->geometryInputTopology() != range.topology)
            ReportLogMessageOnce(
                "The given primitive topology does not match with the topology expected by the geometry shader",
                256, 0);
        // An instance count of 0 stands for an ordinary draw and becomes 1.
        const int instances = std::max(1, range.instanceCount);
        if (indices != nullptr && indices->dataBuffer() != nullptr)
        {
            m_GL.BindElementArrayBuffer(indices->dataBuffer()->name());
            // With an element array buffer bound, GL reads the pointer argument as a byte offset
            // into it. That is why firstIndexByte is passed as an integer and not as an index
            // number.
            m_GL.DrawElements(range.topology, uintptr_t(range.firstIndexByte), range.indexCount, drawBase,
                              instances);
        }
        else
            m_GL.DrawArrays(range.topology, range.firstVertex, range.vertexCount, instances);
        // 5.
        const int primitives =
            PrimitiveCountGLES(range.topology, indices != nullptr ? range.indexCount : range.vertexCount);
        // Primitives and vertices are added for each range, but the draw call itself is counted
        // only for the first one.
        AddDrawCallStats(primitives, range.vertexCount, i == 0 ? 1 : 0);
    }
    // 6.
    if (indices != nullptr && indices->dataBuffer() != nullptr)
        indices->dataBuffer()->MarkUsed();
    // The buffers are marked after the draws that read them, so that their use is recorded for the
    // current frame. Without the mark, storage could be handed out again or rewritten while the
    // GPU still reads it. Streams without a buffer or storage are skipped.
    for (int i = 0; i < streamCount; ++i)
    {
        VertexBufferGLES* vertices = static_cast<VertexBufferGLES*>(streams[i].buffer);
        if (vertices != nullptr && vertices->dataBuffer() != nullptr)
            vertices->dataBuffer()->MarkUsed();
    }
}

void GfxDeviceGLES::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    // No vertex attributes are set up, so the program has to produce its vertices without streams.
    // Targets, matrices and barriers are prepared as for any other draw.
    BeforeDrawCall();
    m_GL.DrawArrays(topology, 0, vertexCount, std::max(1, instanceCount));
}

// Clears: colour clears write every channel, depth clears write depth and
// stencil clears every stencil bit.
void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil)
{
    if ((clearFlags & kGfxClearColor) != 0 && m_State.blend != nullptr)
    {
        // GL applies the colour mask to clears, so a state that masks channels would leave them
        // uncleared. A variant with mask 15 is applied and recorded, so the next SetBlendState
        // sees the difference and restores its own mask.
        GfxBlendState desc = DescriptionOf(*m_State.blend);
        desc.renderTargetWriteMask = 15;
        ApplyBlendState(GetBlendStateGLES(m_State, desc));
    }
    // The depth mask also limits clears. The comparison function is kept, so at most the mask
    // changes.
    if ((clearFlags & kGfxClearDepth) != 0 && m_State.depth != nullptr)
        ApplyDepthState(GetDepthStateGLES(m_State, GfxDepthState{1, m_State.depth->function}));
    if ((clearFlags & kGfxClearStencil) != 0 && m_State.stencil != nullptr)
    {
        // Stencil clears obey the write mask, so all 8 bits are opened. Functions, operations and
        // the current reference stay as they are.
        GfxStencilState desc = m_State.stencil->desc;
        desc.writeMask = 255;
        SetStencilState(reinterpret_cast<const DeviceStencilState*>(GetStencilStateGLES(m_State, desc)),
                        m_State.stencilRef);
    }
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    // The clear has to come after the three masks above have been widened, as GL reads them at the
    // moment of clearing.
    renderTargetState()->Clear(clearFlags, rgba, depth, stencil);
}
