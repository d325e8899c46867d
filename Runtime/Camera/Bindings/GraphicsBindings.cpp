// Native side of the scripts' Graphics, GL and Screen: immediate drawing and
// matrices on the graphics device, the three GL matrix stacks, and the screen
// manager's values.

#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/ImmediateMeshDrawing.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/GfxDevice/DeviceMatricesScope.h"
#include "Runtime/Lighting/MatrixStack.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Gfx/GfxDevice/ComputeBuffer.h"
#include "Runtime/Shaders/Material/CurrentMaterialPass.h"
#include "Runtime/Textures/RenderTexture/RenderTargetSelection.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "managed/OrvexEngine/Graphics.h"

namespace OrvexEngine
{
namespace
{
// Carries script calls for drawing, matrices and the screen over to the graphics device, the
// current material pass and the screen manager. Script arguments are first turned into native
// ones: matrices by a raw copy, render buffers field by field, meshes and cameras by unwrapping.
// Most drawing calls do nothing when there is no graphics device, though some check their
// arguments before that. PushMatrix and PopMatrix share one set of stacks that lasts as long as
// the program, and immediate vertices depend on a Begin that came before them.
static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f), "managed and native matrices share their layout");

Matrix4x4f ToNative(const Matrix4x4* matrix)
{
    Matrix4x4f native;
    // The bytes are taken over as they are, with no transposing or conversion, which is why the
    // two types must agree in size and element order. The pointer must not be null.
    std::memcpy(native.GetPtr(), matrix, sizeof(Matrix4x4f));
    return native;
}

void ToManaged(const Matrix4x4f& native, Matrix4x4* matrix)
{
    // The cast to void* marks the raw write over a class object as intended. The target must
    // already be a whole matrix of the caller.
    std::memcpy(static_cast<void*>(matrix), native.GetPtr(), sizeof(Matrix4x4f));
}

// ---- GL matrix stacks -------------------------------------------------------------

struct GLMatrixStacks
{
    // The three stacks are only pushed and popped together, so they stay equally deep. A change
    // that pushes just one of them would make a later PopMatrix mix matrices of different levels.
    MatrixStack world;
    MatrixStack view;
    MatrixStack projection;
};

// Each stack is reset once, when the stacks are first reached.
GLMatrixStacks& MatrixStacks()
{
    // The stacks come into being at the first PushMatrix or PopMatrix that finds a device, since
    // both return earlier without one.
    static GLMatrixStacks s_Stacks = []
    {
        GLMatrixStacks stacks;
        stacks.world.Reset();
        stacks.view.Reset();
        stacks.projection.Reset();
        return stacks;
    }();
    return s_Stacks;
}

// ---- GL ---------------------------------------------------------------------------

void GL_CUSTOM_Vertex3(float x, float y, float z)
{
    if (IsGfxDevice())
        GetGfxDevice().ImmediateVertex(x, y, z);
}

void GL_CUSTOM_TexCoord2(float x, float y)
{
    // Sets the coordinate for all texture units at once, with 0 as the third component;
    // MultiTexCoord2 does the same for a single unit.
    if (IsGfxDevice())
        GetGfxDevice().ImmediateTexCoordAll(x, y, 0.0f);
}

void GL_CUSTOM_MultiTexCoord2(int32_t unit, float x, float y)
{
    if (IsGfxDevice())
        GetGfxDevice().ImmediateTexCoord(unit, x, y, 0.0f);
}

void GL_CUSTOM_Begin(int32_t mode)
{
    GfxPrimitiveType kind;
    // Scripts pass plain numbers that differ from the native enumeration, so each is mapped by
    // hand: 4 gives triangles, 7 gives quads. A number outside the four cases, such as 2, raises
    // an exception even when there is no device.
    switch (mode)
    {
    case 1:
        kind = kPrimitiveLines;
        break;
    case 4:
        kind = kPrimitiveTriangles;
        break;
    case 5:
        kind = kPrimitiveTriangleStrip;
        break;
    case 7:
        kind = kPrimitiveQuads;
        break;
    default:
        // The raise must not return: kind has no value on this path and is read below.
        RaiseOrvexException("Invalid mode for GL.Begin");
    }
    // The channels are those of the pass that is current now, so a script has to set its material
    // pass before Begin for the vertices to reach the right inputs.
    if (IsGfxDevice())
        GetGfxDevice().ImmediateBegin(kind, GetCurrentMaterialPassChannels());
}

void GL_CUSTOM_End()
{
    if (IsGfxDevice())
        GetGfxDevice().ImmediateEnd();
}

void GL_CUSTOM_LoadOrtho()
{
    if (IsGfxDevice())
        SetUnitOrthoProjection(0, GetGfxDevice(), -1.0f, 100.0f); // the caps decide the half-texel shift
}

void GL_CUSTOM_INTERNAL_CALL_LoadProjectionMatrix(Matrix4x4* matrix)
{
    // The matrix goes to the device as the script gave it; GetGPUProjectionMatrix is the separate
    // call that works out the device's form.
    if (IsGfxDevice())
        GetGfxDevice().SetProjectionMatrix(ToNative(matrix));
}

void GL_CUSTOM_LoadIdentity()
{
    // Only the view matrix is replaced; world and projection keep their values.
    if (IsGfxDevice())
        GetGfxDevice().SetViewMatrix(Matrix4x4f());
}

void GL_CUSTOM_PushMatrix()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    GLMatrixStacks& stacks = MatrixStacks();
    // Saves the device's present matrices and leaves the device itself unchanged, so drawing goes
    // on with the same matrices until a script loads others.
    stacks.view.Push(device.GetViewMatrix());
    stacks.world.Push(device.GetWorldMatrix());
    stacks.projection.Push(device.GetProjectionMatrix());
}

void GL_CUSTOM_PopMatrix()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    GLMatrixStacks& stacks = MatrixStacks();
    // All three pops come before the reads below, because the device receives what each stack
    // reports after its pop. Matrices loaded since the matching push are overwritten on the
    // device.
    stacks.world.Pop();
    stacks.view.Pop();
    stacks.projection.Pop();
    device.SetViewMatrix(stacks.view.GetMatrix());
    device.SetWorldMatrix(stacks.world.GetMatrix());
    device.SetProjectionMatrix(stacks.projection.GetMatrix());
}

void GL_CUSTOM_INTERNAL_CALL_GetGPUProjectionMatrix(Matrix4x4* projection, bool renderIntoTexture,
                                                    Matrix4x4* result)
{
    // The work is done on a copy, so the script's projection stays as it was. Without a device the
    // copy is not adjusted and the result equals the input.
    Matrix4x4f matrix = ToNative(projection);
    if (IsGfxDevice())
        GetGfxDevice().CalculateDeviceProjectionMatrix(matrix, !GetGraphicsCaps().uvStartsAtTop,
                                                       renderIntoTexture);
    ToManaged(matrix, result);
}

void GL_CUSTOM_INTERNAL_CALL_Internal_Clear(bool clearDepth, bool clearColor, Color* color, float depth)
{
    // Starts from everything and takes away what is not wanted. Each flag is set at the start and
    // subtracted at most once, so subtraction acts like clearing the bit. Stencil has no switch of
    // its own and follows depth: clearDepth false with clearColor true leaves colour only.
    uint32_t flags = kGfxClearAll;
    if (!clearColor)
        flags -= kGfxClearColor;
    if (!clearDepth)
        flags -= kGfxClearDepth | kGfxClearStencil;
    // With both switches off no flag is left, and the device is not called at all.
    if (flags == 0 || !IsGfxDevice())
        return;
    GetGfxDevice().Clear(flags, ColorRGBA(color->r, color->g, color->b, color->a), depth, 0);
}

void GL_CUSTOM_ClearWithSkybox(bool clearDepth, Camera* camera)
{
    // The unwrapped camera is dereferenced at once, so the script must pass one that has a native
    // object.
    ClearWithSkybox(clearDepth, *ScriptingSelfUnwrap<::Camera>(reinterpret_cast<ScriptingObjectPtr>(camera)));
}

// ---- Graphics ---------------------------------------------------------------------

void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2(Mesh* mesh, Matrix4x4* matrix, int32_t subMesh)
{
    ::Mesh& native = *ScriptingSelfUnwrap<::Mesh>(reinterpret_cast<ScriptingObjectPtr>(mesh));
    // A mesh drawn immediately uses whatever pass is current, so without one the call reports an
    // error and draws nothing. The mesh is unwrapped before this test, so a bad mesh shows up
    // first.
    if (!HasCurrentMaterialPass())
    {
        ErrorString("DrawMesh requires material.SetPass before!");
        return;
    }
    // A pass without programs binds no channels.
    const VertexChannelBindings* channels = GetCurrentMaterialPassChannels();
    // Stands in for missing channels as an empty set. It is a named local because DrawMeshNow is
    // given a reference to it, which must stay valid during the call.
    const VertexChannelBindings none;
    DrawMeshNow(channels != nullptr ? *channels : none, native, ToNative(matrix), subMesh);
}

::ComputeBuffer* NativeBuffer(ComputeBuffer* buffer)
{
    // Null stands for two cases: no managed buffer was passed, or the managed buffer holds no
    // native one. Callers can't tell them apart and must test the result before using it.
    return buffer != nullptr ? static_cast<::ComputeBuffer*>(buffer->m_Ptr) : nullptr;
}

void Graphics_CUSTOM_DrawProceduralIndirect(int32_t topology, ComputeBuffer* buffer, int32_t offset)
{
    ::ComputeBuffer* native = NativeBuffer(buffer);
    // Here a missing buffer is only reported and the script goes on, whereas
    // Internal_SetRandomWriteTargetBuffer raises an exception for it.
    if (native == nullptr)
    {
        ErrorString("Graphics.DrawProceduralIndirect with null buffer");
        return;
    }
    // A buffer whose ID is 0 is skipped without a message. The topology is cast, not mapped as in
    // Begin, so the managed values must equal those of GfxPrimitiveType.
    if (IsGfxDevice() && native->GetBufferID() != 0)
        GetGfxDevice().DrawNullGeometryIndirect(static_cast<GfxPrimitiveType>(topology),
                                                static_cast<int>(native->GetBufferID()), offset);
}

void Graphics_CUSTOM_Internal_SetNullRT()
{
    ::RenderTexture::SetActive(nullptr);
}

static_assert(sizeof(RenderBuffer) == sizeof(::RenderBuffer),
              "managed and native render buffers share their layout");

::RenderBuffer ToNative(const RenderBuffer& buffer)
{
    ::RenderBuffer native;
    // Copied by name, not as raw bytes. The surface pointer is carried over unchecked, and the
    // instance ID travels with it to the target selection.
    native.instanceID = buffer.m_RenderTextureInstanceID;
    native.surface = static_cast<RenderSurfaceBase*>(buffer.m_BufferPtr);
    return native;
}

// The pair's pending load and store actions go with it; buffers of a
// destroyed texture or of the screen select the back buffer.
void Graphics_CUSTOM_Internal_SetRTSimple(RenderBuffer* colorBuffer, RenderBuffer* depthBuffer,
                                          int32_t mipLevel, int32_t face)
{
    // Both buffers must be given, as they are dereferenced without a test; the native copies live
    // on this stack frame. The colour buffer is passed by address as an array of one, which the
    // count of 1 states.
    const ::RenderBuffer color = ToNative(*colorBuffer);
    const ::RenderBuffer depth = ToNative(*depthBuffer);
    SetRenderTargetFromRenderBuffers(1, &color, depth, mipLevel, face);
}

void Graphics_CUSTOM_ClearRandomWriteTargets()
{
    if (IsGfxDevice())
        GetGfxDevice().ClearRandomWriteTargets();
}

void Graphics_CUSTOM_Internal_SetRandomWriteTargetBuffer(int32_t index, ComputeBuffer* buffer)
{
    ::ComputeBuffer* native = NativeBuffer(buffer);
    // Tested ahead of the device, so a missing buffer raises an exception even when there is none.
    // The raise must not return, because the ID is read from the buffer below.
    if (native == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    if (IsGfxDevice())
        GetGfxDevice().SetRandomWriteTargetBuffer(index, static_cast<int>(native->GetBufferID()));
}

// ---- Screen -----------------------------------------------------------------------

// Without a screen (a program that never opened one) the screen is empty.
int32_t Screen_Get_Custom_PropWidth()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetWidth() : 0;
}

int32_t Screen_Get_Custom_PropHeight()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetHeight() : 0;
}

float Screen_Get_Custom_PropDpi()
{
    // Unlike width and height, this call and the ones below have no substitute value and need an
    // existing screen manager.
    return GetScreenManager().GetDPI();
}

bool Screen_Get_Custom_PropFullScreen()
{
    return GetScreenManager().IsFullscreen();
}

int32_t Screen_Get_Custom_PropOrientation()
{
    return GetScreenManager().GetScreenOrientation();
}

void Screen_Set_Custom_PropSleepTimeout(int32_t timeout)
{
    GetScreenManager().SetSleepTimeout(timeout);
}
} // namespace

void RegisterGraphicsBindings()
{
    // The name holds the full managed signature, and the type argument must fit the callback's
    // parameters. Managed by-reference arguments, written with &, arrive as pointers, and a change
    // to a signature has to be made in both the string and the callback.
    RegisterNativeBinding<GL_Vertex3>("OrvexEngine.GL::Vertex3(System.Single,System.Single,System.Single)",
                                      &GL_CUSTOM_Vertex3);
    RegisterNativeBinding<GL_TexCoord2>("OrvexEngine.GL::TexCoord2(System.Single,System.Single)",
                                        &GL_CUSTOM_TexCoord2);
    RegisterNativeBinding<GL_MultiTexCoord2>(
        "OrvexEngine.GL::MultiTexCoord2(System.Int32,System.Single,System.Single)",
        &GL_CUSTOM_MultiTexCoord2);
    RegisterNativeBinding<GL_Begin>("OrvexEngine.GL::Begin(System.Int32)", &GL_CUSTOM_Begin);
    RegisterNativeBinding<GL_NoArgs>("OrvexEngine.GL::End()", &GL_CUSTOM_End);
    RegisterNativeBinding<GL_NoArgs>("OrvexEngine.GL::LoadOrtho()", &GL_CUSTOM_LoadOrtho);
    RegisterNativeBinding<GL_LoadProjectionMatrix>(
        "OrvexEngine.GL::INTERNAL_CALL_LoadProjectionMatrix(OrvexEngine.Matrix4x4&)",
        &GL_CUSTOM_INTERNAL_CALL_LoadProjectionMatrix);
    RegisterNativeBinding<GL_NoArgs>("OrvexEngine.GL::LoadIdentity()", &GL_CUSTOM_LoadIdentity);
    RegisterNativeBinding<GL_NoArgs>("OrvexEngine.GL::PushMatrix()", &GL_CUSTOM_PushMatrix);
    RegisterNativeBinding<GL_NoArgs>("OrvexEngine.GL::PopMatrix()", &GL_CUSTOM_PopMatrix);
    RegisterNativeBinding<GL_GetGPUProjectionMatrix>(
        "OrvexEngine.GL::INTERNAL_CALL_GetGPUProjectionMatrix(OrvexEngine.Matrix4x4&,System.Boolean,OrvexEngine.Matrix4x4&)",
        &GL_CUSTOM_INTERNAL_CALL_GetGPUProjectionMatrix);
    RegisterNativeBinding<GL_Clear>(
        "OrvexEngine.GL::INTERNAL_CALL_Internal_Clear(System.Boolean,System.Boolean,OrvexEngine.Color&,System.Single)",
        &GL_CUSTOM_INTERNAL_CALL_Internal_Clear);
    RegisterNativeBinding<GL_ClearWithSkybox>(
        "OrvexEngine.GL::ClearWithSkybox(System.Boolean,OrvexEngine.Camera)", &GL_CUSTOM_ClearWithSkybox);

    RegisterNativeBinding<Graphics_DrawMeshNow>(
        "OrvexEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2(OrvexEngine.Mesh,OrvexEngine.Matrix4x4&,System.Int32)",
        &Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2);
    RegisterNativeBinding<Graphics_DrawProceduralIndirect>(
        "OrvexEngine.Graphics::DrawProceduralIndirect(OrvexEngine.MeshTopology,OrvexEngine.ComputeBuffer,System.Int32)",
        &Graphics_CUSTOM_DrawProceduralIndirect);
    RegisterNativeBinding<Graphics_NoArgs>("OrvexEngine.Graphics::Internal_SetNullRT()",
                                           &Graphics_CUSTOM_Internal_SetNullRT);
    RegisterNativeBinding<Graphics_SetRTSimple>(
        "OrvexEngine.Graphics::Internal_SetRTSimple(OrvexEngine.RenderBuffer&,OrvexEngine.RenderBuffer&,System.Int32,"
        "OrvexEngine.CubemapFace)",
        &Graphics_CUSTOM_Internal_SetRTSimple);
    RegisterNativeBinding<Graphics_NoArgs>("OrvexEngine.Graphics::ClearRandomWriteTargets()",
                                           &Graphics_CUSTOM_ClearRandomWriteTargets);
    RegisterNativeBinding<Graphics_SetRandomWriteTargetBuffer>(
        "OrvexEngine.Graphics::Internal_SetRandomWriteTargetBuffer(System.Int32,OrvexEngine.ComputeBuffer)",
        &Graphics_CUSTOM_Internal_SetRandomWriteTargetBuffer);

    // Width, height and orientation share one binding type because all three return an int and
    // take nothing; only the name tells them apart.
    RegisterNativeBinding<Screen_IntGetter>("OrvexEngine.Screen::get_width()", &Screen_Get_Custom_PropWidth);
    RegisterNativeBinding<Screen_IntGetter>("OrvexEngine.Screen::get_height()",
                                            &Screen_Get_Custom_PropHeight);
    RegisterNativeBinding<Screen_get_dpi>("OrvexEngine.Screen::get_dpi()", &Screen_Get_Custom_PropDpi);
    RegisterNativeBinding<Screen_get_fullScreen>("OrvexEngine.Screen::get_fullScreen()",
                                                 &Screen_Get_Custom_PropFullScreen);
    RegisterNativeBinding<Screen_IntGetter>("OrvexEngine.Screen::get_orientation()",
                                            &Screen_Get_Custom_PropOrientation);
    RegisterNativeBinding<Screen_set_sleepTimeout>("OrvexEngine.Screen::set_sleepTimeout(System.Int32)",
                                                   &Screen_Set_Custom_PropSleepTimeout);
}

ORVEX_NATIVE_BINDING_UNIT(GraphicsBindings);
} // namespace OrvexEngine
