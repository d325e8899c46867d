/*
 * Connects the managed Graphics, GL, Screen and QualitySettings classes to the native renderer.
 * Public methods unwrap their Ref arguments to raw pointers, and either call a native slot
 * themselves or go through an internal wrapper that does. Matrices, colours and render buffers are
 * passed by address, mostly of local copies. The methods are static and the file keeps no drawing
 * state of its own, so effects such as a matrix push or a render target live on the native side.
 * The describe functions at the end list the methods offered to managed code.
 */
#include "managed/OrvexEngine/Graphics.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Camera.h"

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;

// ---- Graphics ---------------------------------------------------------------------

void Graphics::INTERNAL_CALL_Internal_DrawMeshNow2(Mesh* mesh, Matrix4x4* matrix, int32_t subMeshIndex)
{
    static constinit BindingSlot<Graphics_DrawMeshNow::Function> s_Binding{
        "OrvexEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2(OrvexEngine.Mesh,OrvexEngine.Matrix4x4&,"
        "System.Int32)"};
    s_Binding(mesh, matrix, subMeshIndex);
}

// Takes the matrix by value so that its copy has an address to give the native call, which expects
// a reference.
void Graphics::DrawMeshNow(Ref<Mesh> mesh, Matrix4x4 matrix, int32_t subMeshIndex)
{
    INTERNAL_CALL_Internal_DrawMeshNow2(mesh.Get(), &matrix, subMeshIndex);
}

void Graphics::DrawProceduralIndirect(MeshTopology topology, Ref<ComputeBuffer> bufferWithArgs,
                                      int32_t argsOffset)
{
    static constinit BindingSlot<Graphics_DrawProceduralIndirect::Function> s_Binding{
        "OrvexEngine.Graphics::DrawProceduralIndirect(OrvexEngine.MeshTopology,OrvexEngine.ComputeBuffer,"
        "System.Int32)"};
    s_Binding(topology, bufferWithArgs.Get(), argsOffset);
}

// The raw-pointer layer under SetRandomWriteTarget; index and buffer go through unchanged, with no
// range or null test here.
void Graphics::Internal_SetRandomWriteTargetBuffer(int32_t index, ComputeBuffer* buffer)
{
    static constinit BindingSlot<Graphics_SetRandomWriteTargetBuffer::Function> s_Binding{
        "OrvexEngine.Graphics::Internal_SetRandomWriteTargetBuffer(System.Int32,OrvexEngine.ComputeBuffer)"};
    s_Binding(index, buffer);
}

void Graphics::SetRandomWriteTarget(int32_t index, Ref<ComputeBuffer> buffer)
{
    Internal_SetRandomWriteTargetBuffer(index, buffer.Get());
}

// The overload without a material has its own native entry. It does not pass through
// Internal_BlitMaterial, so a change to one path leaves the other as it was.
void Graphics::Blit(Ref<Texture> source, Ref<RenderTexture> dest)
{
    static constinit BindingSlot<Graphics_Blit::Function> s_Binding{
        "OrvexEngine.Graphics::Blit(OrvexEngine.Texture,OrvexEngine.RenderTexture)"};
    s_Binding(source.Get(), dest.Get());
}

void Graphics::Internal_BlitMaterial(Texture* source, RenderTexture* dest, Material* mat, int32_t pass,
                                     bool setRT)
{
    static constinit BindingSlot<Graphics_BlitMaterial::Function> s_Binding{
        "OrvexEngine.Graphics::Internal_BlitMaterial(OrvexEngine.Texture,OrvexEngine.RenderTexture,"
        "OrvexEngine.Material,System.Int32,System.Boolean)"};
    s_Binding(source, dest, mat, pass, setRT);
}

// Fixes setRT at true, so callers of this overload cannot choose that flag. The pass number is
// handed on unchecked.
void Graphics::Blit(Ref<Texture> source, Ref<RenderTexture> dest, Ref<Material> mat, int32_t pass)
{
    Internal_BlitMaterial(source.Get(), dest.Get(), mat.Get(), pass, true);
}

void Graphics::Internal_BlitMultiTap(Texture* source, RenderTexture* dest, Material* mat,
                                     zembla::Array<Vector2>* offsets)
{
    static constinit BindingSlot<Graphics_BlitMultiTap::Function> s_Binding{
        "OrvexEngine.Graphics::Internal_BlitMultiTap(OrvexEngine.Texture,OrvexEngine.RenderTexture,"
        "OrvexEngine.Material,OrvexEngine.Vector2[])"};
    s_Binding(source, dest, mat, offsets);
}

// Unwraps the four references and nothing more; the offsets array reaches the native side as the
// managed array itself, which carries its own length.
void Graphics::BlitMultiTap(Ref<Texture> source, Ref<RenderTexture> dest, Ref<Material> mat,
                            Ref<zembla::Array<Vector2>> offsets)
{
    Internal_BlitMultiTap(source.Get(), dest.Get(), mat.Get(), offsets.Get());
}

void Graphics::Internal_SetNullRT()
{
    static constinit BindingSlot<Graphics_NoArgs::Function> s_Binding{
        "OrvexEngine.Graphics::Internal_SetNullRT()"};
    s_Binding();
}

// Both buffers are by-reference parameters in the native signature, hence the pointers. The face
// is sent as its int32_t value.
void Graphics::Internal_SetRTSimple(RenderBuffer* colorBuffer, RenderBuffer* depthBuffer, int32_t mipLevel,
                                    CubemapFace face)
{
    static constinit BindingSlot<Graphics_SetRTSimple::Function> s_Binding{
        "OrvexEngine.Graphics::Internal_SetRTSimple(OrvexEngine.RenderBuffer&,OrvexEngine.RenderBuffer&,System.Int32,"
        "OrvexEngine.CubemapFace)"};
    s_Binding(colorBuffer, depthBuffer, mipLevel, static_cast<int32_t>(face));
}

// Receives the buffers by value on purpose: the texture overload below passes getter results, and
// these parameters give them storage whose address can be taken. That storage lasts until the
// native call returns.
void Graphics::SetRenderTargetImpl(RenderBuffer colorBuffer, RenderBuffer depthBuffer, int32_t mipLevel,
                                   CubemapFace face)
{
    Internal_SetRTSimple(&colorBuffer, &depthBuffer, mipLevel, face);
}

// The engine object's own op_Implicit decides, not a bare pointer comparison. When it answers
// false, the texture is not dereferenced and the null render target is set instead; mipLevel and
// face then have no effect.
void Graphics::SetRenderTargetImpl(Ref<RenderTexture> texture, int32_t mipLevel, CubemapFace face)
{
    if (OrvexEngine::Object::op_Implicit(texture.Get()))
        SetRenderTargetImpl(texture->get_colorBuffer(), texture->get_depthBuffer(), mipLevel, face);
    else
        Internal_SetNullRT();
}

// Uses mip level 0 and CubemapFace::Unknown. A texture that passes the test has both its colour
// and depth buffers bound; one that fails it selects the null target.
void Graphics::SetRenderTarget(Ref<RenderTexture> texture)
{
    SetRenderTargetImpl(texture, 0, CubemapFace::Unknown);
}

void Graphics::ClearRandomWriteTargets()
{
    static constinit BindingSlot<Graphics_NoArgs::Function> s_Binding{
        "OrvexEngine.Graphics::ClearRandomWriteTargets()"};
    s_Binding();
}

// ---- GL ---------------------------------------------------------------------------

#define ORVEX_GL_NO_ARGS(Name)                                                                               \
    void GL::Name()                                                                                          \
    {                                                                                                        \
        static constinit BindingSlot<GL_NoArgs::Function> s_Binding{"OrvexEngine.GL::" #Name "()"};          \
        s_Binding();                                                                                         \
    }
// The macro builds the method and its native signature from one word, so the two cannot drift
// apart: End yields GL::End() and the string "OrvexEngine.GL::End()". It suits just those
// functions that take and return nothing.
ORVEX_GL_NO_ARGS(End)
ORVEX_GL_NO_ARGS(LoadOrtho)
ORVEX_GL_NO_ARGS(LoadIdentity)
ORVEX_GL_NO_ARGS(PushMatrix)
ORVEX_GL_NO_ARGS(PopMatrix)
#undef ORVEX_GL_NO_ARGS

void GL::Vertex3(float x, float y, float z)
{
    static constinit BindingSlot<GL_Vertex3::Function> s_Binding{
        "OrvexEngine.GL::Vertex3(System.Single,System.Single,System.Single)"};
    s_Binding(x, y, z);
}

void GL::TexCoord2(float x, float y)
{
    static constinit BindingSlot<GL_TexCoord2::Function> s_Binding{
        "OrvexEngine.GL::TexCoord2(System.Single,System.Single)"};
    s_Binding(x, y);
}

void GL::MultiTexCoord2(int32_t unit, float x, float y)
{
    static constinit BindingSlot<GL_MultiTexCoord2::Function> s_Binding{
        "OrvexEngine.GL::MultiTexCoord2(System.Int32,System.Single,System.Single)"};
    s_Binding(unit, x, y);
}

// The mode is a plain integer and is not checked against any list of values here.
void GL::Begin(int32_t mode)
{
    static constinit BindingSlot<GL_Begin::Function> s_Binding{"OrvexEngine.GL::Begin(System.Int32)"};
    s_Binding(mode);
}

// The native function wants the matrix by reference, so the address of the local copy is passed.
void GL::LoadProjectionMatrix(Matrix4x4 matrix)
{
    static constinit BindingSlot<GL_LoadProjectionMatrix::Function> s_Binding{
        "OrvexEngine.GL::INTERNAL_CALL_LoadProjectionMatrix(OrvexEngine.Matrix4x4&)"};
    s_Binding(&matrix);
}

// The native function returns nothing and writes its answer through the third argument. The input
// is a copy, so the caller's projection matrix stays as it was.
Matrix4x4 GL::GetGPUProjectionMatrix(Matrix4x4 projection, bool renderIntoTexture)
{
    static constinit BindingSlot<GL_GetGPUProjectionMatrix::Function> s_Binding{
        "OrvexEngine.GL::INTERNAL_CALL_GetGPUProjectionMatrix(OrvexEngine.Matrix4x4&,System.Boolean,"
        "OrvexEngine.Matrix4x4&)"};
    // Value-initialised, so the native call gets a defined matrix to write into.
    Matrix4x4 result{};
    s_Binding(&projection, renderIntoTexture, &result);
    return result;
}

// Two bools stand side by side and the compiler will not notice a swap: depth comes first, then
// colour. Clear(true, false, c, 1.0f) asks for depth alone. The colour is passed by address, the
// depth value directly.
void GL::Internal_Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth)
{
    static constinit BindingSlot<GL_Clear::Function> s_Binding{
        "OrvexEngine.GL::INTERNAL_CALL_Internal_Clear(System.Boolean,System.Boolean,OrvexEngine.Color&,System.Single)"};
    s_Binding(clearDepth, clearColor, &backgroundColor, depth);
}

void GL::Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth)
{
    Internal_Clear(clearDepth, clearColor, backgroundColor, depth);
}

// Takes no colour flag, unlike Clear; the camera is unwrapped and passed on without a null test.
void GL::ClearWithSkybox(bool clearDepth, Ref<Camera> camera)
{
    static constinit BindingSlot<GL_ClearWithSkybox::Function> s_Binding{
        "OrvexEngine.GL::ClearWithSkybox(System.Boolean,OrvexEngine.Camera)"};
    s_Binding(clearDepth, camera.Get());
}

// ---- Screen -----------------------------------------------------------------------

#define ORVEX_SCREEN_GETTER(Type, Binding, Name)                                                             \
    Type Screen::Name()                                                                                      \
    {                                                                                                        \
        static constinit BindingSlot<Binding::Function> s_Binding{"OrvexEngine.Screen::" #Name "()"};        \
        return s_Binding();                                                                                  \
    }
// The arguments are the return type, the binding type and the getter name, which also completes
// the signature string. The first two must agree: s_Binding's result is returned without a cast,
// so a mismatched pair would convert silently where C++ allows it. Width, height and orientation
// share the integer binding, and orientation stays a plain int32_t rather than an enum.
ORVEX_SCREEN_GETTER(int32_t, Screen_IntGetter, get_width)
ORVEX_SCREEN_GETTER(int32_t, Screen_IntGetter, get_height)
ORVEX_SCREEN_GETTER(float, Screen_get_dpi, get_dpi)
ORVEX_SCREEN_GETTER(bool, Screen_get_fullScreen, get_fullScreen)
ORVEX_SCREEN_GETTER(int32_t, Screen_IntGetter, get_orientation)
#undef ORVEX_SCREEN_GETTER

void Screen::set_sleepTimeout(int32_t value)
{
    static constinit BindingSlot<Screen_set_sleepTimeout::Function> s_Binding{
        "OrvexEngine.Screen::set_sleepTimeout(System.Int32)"};
    s_Binding(value);
}

// ---- QualitySettings --------------------------------------------------------------

void QualitySettings::SetQualityLevel(int32_t index, bool applyExpensiveChanges)
{
    static constinit BindingSlot<QualitySettings_SetQualityLevel::Function> s_Binding{
        "OrvexEngine.QualitySettings::SetQualityLevel(System.Int32,System.Boolean)"};
    s_Binding(index, applyExpensiveChanges);
}

int32_t QualitySettings::get_vSyncCount()
{
    static constinit BindingSlot<QualitySettings_IntGetter::Function> s_Binding{
        "OrvexEngine.QualitySettings::get_vSyncCount()"};
    return s_Binding();
}

void QualitySettings::set_antiAliasing(int32_t value)
{
    static constinit BindingSlot<QualitySettings_set_antiAliasing::Function> s_Binding{
        "OrvexEngine.QualitySettings::set_antiAliasing(System.Int32)"};
    s_Binding(value);
}

ColorSpace QualitySettings::get_activeColorSpace()
{
    // Shares the integer getter type with get_vSyncCount. The string picks the function and the
    // cast below turns the number into the enum, without checking that it matches a named value.
    static constinit BindingSlot<QualitySettings_IntGetter::Function> s_Binding{
        "OrvexEngine.QualitySettings::get_activeColorSpace()"};
    return static_cast<ColorSpace>(s_Binding());
}

// The body uses c without declaring it; the macro supplies that builder.
ZEMBLA_ENUM(ColorSpace)
{
    c.Name("OrvexEngine", "ColorSpace").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

namespace
{
// Flag sets shared by the describe functions below, so that the static classes and their methods
// are marked alike.
constexpr uint32_t kStaticPublic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
// SpecialName is what marks get_ and set_ methods as property accessors in managed metadata.
constexpr uint32_t kStaticAccessor = kStaticPublic | zembla::kMethodAttrSpecialName;
// Managed metadata has no static flag for classes: a static class is written as sealed and
// abstract together, so it can be neither derived from nor instantiated.
constexpr uint32_t kStaticClass =
    zembla::kTypeAttrPublic | zembla::kTypeAttrSealed | zembla::kTypeAttrAbstract;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<Graphics>& c)
{
    c.Name("OrvexEngine", "Graphics").Image("OrvexEngine").Flags(kStaticClass);
    c.Method<&Graphics::ClearRandomWriteTargets>("ClearRandomWriteTargets", kStaticPublic);
    c.Method<&Graphics::SetRenderTarget>("SetRenderTarget", kStaticPublic);
    // Blit is overloaded, so its bare address would be ambiguous as a template argument. The cast
    // picks the two-argument form here and the four-argument form in the next registration; both
    // carry the name Blit and are told apart by their parameters. If a Blit signature changes, its
    // cast must change with it.
    c.Method<static_cast<void (*)(Ref<Texture>, Ref<RenderTexture>)>(&Graphics::Blit)>("Blit", kStaticPublic);
    c.Method<static_cast<void (*)(Ref<Texture>, Ref<RenderTexture>, Ref<Material>, int32_t)>(
        &Graphics::Blit)>("Blit", kStaticPublic);
    c.Method<&Graphics::BlitMultiTap>("BlitMultiTap", kStaticPublic);
}
ZEMBLA_REGISTER(Graphics);

// Plain methods here, so they take kStaticPublic rather than the accessor flags used for Screen.
void ZemblaDescribe(zembla::ClassBuilder<GL>& c)
{
    c.Name("OrvexEngine", "GL").Image("OrvexEngine").Flags(kStaticClass);
    c.Method<&GL::Begin>("Begin", kStaticPublic);
    c.Method<&GL::End>("End", kStaticPublic);
    c.Method<&GL::Vertex3>("Vertex3", kStaticPublic);
    c.Method<&GL::PushMatrix>("PushMatrix", kStaticPublic);
    c.Method<&GL::PopMatrix>("PopMatrix", kStaticPublic);
    c.Method<&GL::LoadOrtho>("LoadOrtho", kStaticPublic);
    c.Method<&GL::LoadIdentity>("LoadIdentity", kStaticPublic);
}
ZEMBLA_REGISTER(GL);

void ZemblaDescribe(zembla::ClassBuilder<Screen>& c)
{
    c.Name("OrvexEngine", "Screen").Image("OrvexEngine").Flags(kStaticClass);
    // The getters and the setter are registered under their accessor names, with the flag that
    // marks them as property methods.
    c.Method<&Screen::get_width>("get_width", kStaticAccessor);
    c.Method<&Screen::get_height>("get_height", kStaticAccessor);
    c.Method<&Screen::get_dpi>("get_dpi", kStaticAccessor);
    c.Method<&Screen::get_fullScreen>("get_fullScreen", kStaticAccessor);
    c.Method<&Screen::get_orientation>("get_orientation", kStaticAccessor);
    c.Method<&Screen::set_sleepTimeout>("set_sleepTimeout", kStaticAccessor);
}
ZEMBLA_REGISTER(Screen);

void ZemblaDescribe(zembla::ClassBuilder<QualitySettings>& c)
{
    c.Name("OrvexEngine", "QualitySettings").Image("OrvexEngine").Flags(kStaticClass);
    c.Method<&QualitySettings::get_vSyncCount>("get_vSyncCount", kStaticAccessor);
    c.Method<&QualitySettings::set_antiAliasing>("set_antiAliasing", kStaticAccessor);
    // Its return type is ColorSpace, the enum described above, not the integer that the native
    // call yields.
    c.Method<&QualitySettings::get_activeColorSpace>("get_activeColorSpace", kStaticAccessor);
}
ZEMBLA_REGISTER(QualitySettings);
} // namespace OrvexEngine
