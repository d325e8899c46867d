#pragma once

// Graphics, GL, Screen and QualitySettings: static classes over the core's
// graphics device, screen manager and quality settings. Every member only
// forwards to its binding; the checks (a pass set before DrawMeshNow, the GL
// primitive modes, the matrix stack depths) are the core's.

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/ComputeBuffer.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/RenderTexture.h"

namespace OrvexEngine
{
class Camera;

ORVEX_NATIVE_BINDING(Graphics_DrawMeshNow, void (*)(Mesh*, Matrix4x4*, int32_t));
ORVEX_NATIVE_BINDING(Graphics_DrawProceduralIndirect, void (*)(int32_t, ComputeBuffer*, int32_t));
ORVEX_NATIVE_BINDING(Graphics_NoArgs, void (*)());
ORVEX_NATIVE_BINDING(Graphics_Blit, void (*)(Texture*, RenderTexture*));
ORVEX_NATIVE_BINDING(Graphics_BlitMaterial, void (*)(Texture*, RenderTexture*, Material*, int32_t, bool));
ORVEX_NATIVE_BINDING(Graphics_BlitMultiTap,
                     void (*)(Texture*, RenderTexture*, Material*, zembla::Array<Vector2>*));
ORVEX_NATIVE_BINDING(Graphics_SetRTSimple, void (*)(RenderBuffer*, RenderBuffer*, int32_t, int32_t));
ORVEX_NATIVE_BINDING(Graphics_SetRandomWriteTargetBuffer, void (*)(int32_t, ComputeBuffer*));
ORVEX_NATIVE_BINDING(GL_Vertex3, void (*)(float, float, float));
ORVEX_NATIVE_BINDING(GL_TexCoord2, void (*)(float, float));
ORVEX_NATIVE_BINDING(GL_MultiTexCoord2, void (*)(int32_t, float, float));
ORVEX_NATIVE_BINDING(GL_Begin, void (*)(int32_t));
ORVEX_NATIVE_BINDING(GL_NoArgs, void (*)());
ORVEX_NATIVE_BINDING(GL_LoadProjectionMatrix, void (*)(Matrix4x4*));
ORVEX_NATIVE_BINDING(GL_GetGPUProjectionMatrix, void (*)(Matrix4x4*, bool, Matrix4x4*));
ORVEX_NATIVE_BINDING(GL_Clear, void (*)(bool, bool, Color*, float));
ORVEX_NATIVE_BINDING(GL_ClearWithSkybox, void (*)(bool, Camera*));
ORVEX_NATIVE_BINDING(Screen_IntGetter, int32_t (*)());
ORVEX_NATIVE_BINDING(Screen_get_dpi, float (*)());
ORVEX_NATIVE_BINDING(Screen_get_fullScreen, bool (*)());
ORVEX_NATIVE_BINDING(Screen_set_sleepTimeout, void (*)(int32_t));
ORVEX_NATIVE_BINDING(QualitySettings_SetQualityLevel, void (*)(int32_t, bool));
ORVEX_NATIVE_BINDING(QualitySettings_IntGetter, int32_t (*)());
ORVEX_NATIVE_BINDING(QualitySettings_set_antiAliasing, void (*)(int32_t));

enum ColorSpace : int32_t
{
    kColorSpaceUninitialized = -1,
    kColorSpaceGamma = 0,
    kColorSpaceLinear = 1,
};
ZEMBLA_ENUM(ColorSpace);

class Graphics final : public zembla::Object
{
    ZEMBLA_CLASS(Graphics, zembla::Object)
public:
    // Draws the mesh (sub-mesh -1: all of them) now with the pass the last
    // Material.SetPass applied.
    static void DrawMeshNow(zembla::Ref<Mesh> mesh, Matrix4x4 matrix, int32_t subMeshIndex = -1);
    static void DrawProceduralIndirect(MeshTopology topology, zembla::Ref<ComputeBuffer> bufferWithArgs,
                                       int32_t argsOffset = 0);
    static void SetRandomWriteTarget(int32_t index, zembla::Ref<ComputeBuffer> buffer);
    static void ClearRandomWriteTargets();
    // The texture's colour and depth buffers become the render target (mip 0,
    // no cube face); a null or destroyed texture selects the back buffer.
    static void SetRenderTarget(zembla::Ref<RenderTexture> texture);
    // Copies the source into the destination (null: the screen) with the
    // core's copy material.
    static void Blit(zembla::Ref<Texture> source, zembla::Ref<RenderTexture> dest);
    // Draws the source through the material's pass (-1: every pass in order)
    // into the destination.
    static void Blit(zembla::Ref<Texture> source, zembla::Ref<RenderTexture> dest, zembla::Ref<Material> mat,
                     int32_t pass = -1);
    // Draws every pass of the material with one texture coordinate per offset
    // (offsets in texels).
    static void BlitMultiTap(zembla::Ref<Texture> source, zembla::Ref<RenderTexture> dest,
                             zembla::Ref<Material> mat, zembla::Ref<zembla::Array<Vector2>> offsets);

private:
    static void Internal_BlitMaterial(Texture* source, RenderTexture* dest, Material* mat, int32_t pass,
                                      bool setRT);
    static void Internal_BlitMultiTap(Texture* source, RenderTexture* dest, Material* mat,
                                      zembla::Array<Vector2>* offsets);
    static void SetRenderTargetImpl(zembla::Ref<RenderTexture> texture, int32_t mipLevel, CubemapFace face);
    static void SetRenderTargetImpl(RenderBuffer colorBuffer, RenderBuffer depthBuffer, int32_t mipLevel,
                                    CubemapFace face);
    static void Internal_SetRTSimple(RenderBuffer* colorBuffer, RenderBuffer* depthBuffer, int32_t mipLevel,
                                     CubemapFace face);
    // The back buffer becomes the render target (SetRenderTarget with no texture).
    static void Internal_SetNullRT();
    static void INTERNAL_CALL_Internal_DrawMeshNow2(Mesh* mesh, Matrix4x4* matrix, int32_t subMeshIndex);
    static void Internal_SetRandomWriteTargetBuffer(int32_t index, ComputeBuffer* buffer);
};

class GL final : public zembla::Object
{
    ZEMBLA_CLASS(GL, zembla::Object)
public:
    static constexpr int32_t LINES = 1;
    static constexpr int32_t TRIANGLES = 4;
    static constexpr int32_t TRIANGLE_STRIP = 5;
    static constexpr int32_t QUADS = 7;

    static void Vertex3(float x, float y, float z);
    static void Vertex(Vector3 v) { Vertex3(v.x, v.y, v.z); }
    static void TexCoord2(float x, float y);
    static void MultiTexCoord2(int32_t unit, float x, float y);
    // Modes 1, 4, 5 and 7; any other raises OrvexException.
    static void Begin(int32_t mode);
    static void End();
    static void LoadOrtho();
    static void LoadProjectionMatrix(Matrix4x4 matrix);
    static void LoadIdentity();
    static void PushMatrix();
    static void PopMatrix();
    static Matrix4x4 GetGPUProjectionMatrix(Matrix4x4 projection, bool renderIntoTexture);
    static void Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth = 1.0f);
    static void ClearWithSkybox(bool clearDepth, zembla::Ref<Camera> camera);

private:
    static void Internal_Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth);
};

class Screen final : public zembla::Object
{
    ZEMBLA_CLASS(Screen, zembla::Object)
public:
    static int32_t get_width();
    static int32_t get_height();
    static float get_dpi();
    static bool get_fullScreen();
    static int32_t get_orientation();
    static void set_sleepTimeout(int32_t value);
};

class QualitySettings final : public zembla::Object
{
    ZEMBLA_CLASS(QualitySettings, zembla::Object)
public:
    static void SetQualityLevel(int32_t index, bool applyExpensiveChanges = true);
    static int32_t get_vSyncCount();
    static void set_antiAliasing(int32_t value);
    // 1 is linear.
    static ColorSpace get_activeColorSpace();
};
} // namespace OrvexEngine
