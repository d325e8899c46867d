/*
 * Builds the reflection part of deferred shading and a few screen-sized textures around it. The
 * reflections buffer starts from the default reflection, gets the probes blended over it in sorted
 * order, and is later combined into the light buffer by a second pass of the same material.
 * Because both steps share that material and the global property sheet, each sets its blend
 * factors and quad flag again before it applies a pass. The depth helpers resolve, draw or extend
 * scene depth, and the last functions make a combined depth and normals texture from a material
 * kept between frames. Textures come from the temporary buffer pool and are put in render loop
 * slots for later use.
 */
#include "Runtime/RenderLoops/DeferredReflections.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/RenderLoops/DepthPass.h"
#include "Runtime/Camera/ImmediateMeshDrawing.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/RenderLoops/CameraRenderEvent.h"
#include "Runtime/RenderLoops/DeferredLighting.h"
#include "Runtime/RenderLoops/DeferredShading.h"
#include "Runtime/RenderLoops/DeferredShadingSupport.h"
#include "Runtime/RenderLoops/DrawState.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/RenderLoops/RenderObjectSorting.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Meshes/Mesh/BuiltinMeshes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Shaders/GraphicsHelper/GraphicsHelper.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
// Puts full-screen quads just beyond the near plane so that it does not clip them: a near distance
// of 0.3 gives a quad at 0.3003. The probe loop uses the same limit to decide whether a volume
// touches the near plane.
constexpr float kNearQuadScale = 1.001f;
// Pulls the far limit in slightly, so a volume that almost touches the far plane already counts as
// reaching it: a far distance of 1000 gives a limit of 999.
constexpr float kFarPlaneScale = 0.999f;
// These factors are written to the material as floats, through "_SrcBlend" and "_DstBlend", as
// well as used directly in a device blend state.
constexpr int kBlendOne = 1;
constexpr int kBlendZero = 0;
constexpr int kBlendDstColor = 2;
constexpr int kBlendSrcAlpha = 5;
constexpr int kBlendOneMinusSrcAlpha = 10;
// A separate bit from kStencilGBufferData, so a pixel can carry both (16 + 128 = 144) and the mark
// can be cleared without touching the other bit.
constexpr int kStencilProbeMark = 16;
constexpr int kStencilGBufferData = 128;
// Hidden, not saved.
constexpr int kEngineMaterialHideFlags = 61;

// Applies a pass of the shader's active subshader. A missing shader or a negative active index
// falls back to subshader 0. The result can be null, so callers that draw a mesh with it check
// first.
const VertexChannelBindings* ApplyPass(Material& material, int pass)
{
    Shader* shader = material.GetShader();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    return material.SetPass(pass, GlobalPassContext(), subShader < 0 ? 0 : subShader);
}

// Counts the passes of the active subshader, giving 0 when the shader, its runtime data or a valid
// active index is absent. Callers can therefore compare the count without separate null checks.
int ActivePassCount(const Material& material)
{
    const Shader* shader = material.GetShader();
    const Tintforge::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const int active = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    if (runtime == nullptr || active < 0 || active >= static_cast<int>(runtime->subShaders.size()))
        return 0;
    return runtime->subShaders[static_cast<size_t>(active)]->GetPassCount();
}

// The per-probe values of a reflection draw: "orvex_SpecCube0" with its
// decode values, box and position, and the blend distance of probe 1's
// position.
void SetProbeValues(GfxDevice& device, TextureID texture, const Vector4f& hdrDecode, const Vector4f& boxMin,
                    const Vector4f& boxMax, const Vector4f& probePosition, const Vector4f& probe1Position)
{
    SetReflectionProbeGlobals(device, nullptr, texture, hdrDecode);
    SetBuiltinVectorByName(device, "orvex_SpecCube0_BoxMin", boxMin);
    SetBuiltinVectorByName(device, "orvex_SpecCube0_BoxMax", boxMax);
    SetBuiltinVectorByName(device, "orvex_SpecCube0_ProbePosition", probePosition);
    SetBuiltinVectorByName(device, "orvex_SpecCube1_ProbePosition", probe1Position);
}

// Returns a texture whose surfaces exist, or null. On null the caller has nothing to release,
// because a buffer that fails Create() goes back to the pool here.
RenderTexture* TakeNamedTemporary(int width, int height, int depthFormat, int colorFormat, uint32_t flags,
                                  int readWrite, const char* name)
{
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    if (buffers == nullptr)
        return nullptr;
    RenderTexture* texture =
        buffers->GetTempBuffer(width, height, depthFormat, colorFormat, flags, readWrite, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    texture->SetFilterMode(0);
    // A texture whose surfaces cannot be made is as good as none.
    if (!texture->Create())
    {
        buffers->ReleaseTempBuffer(texture);
        return nullptr;
    }
    return texture;
}

int CameraPixelWidth(const Camera& camera)
{
    // The cast drops the fraction, and the lower bound of 1 keeps a tiny or empty viewport from
    // asking for a zero-sized texture: 1279.9 becomes 1279, and 0.4 becomes 1.
    return std::max(1, static_cast<int>(camera.GetPixelWidth()));
}
int CameraPixelHeight(const Camera& camera)
{
    return std::max(1, static_cast<int>(camera.GetPixelHeight()));
}

// Kept by reference: the material may be destroyed between frames (an
// unload of unused objects, a clean-up) and is then made again.
PPtr<Material> s_CombineDepthNormalsMaterial;
} // namespace

// Probes drawn later blend over earlier ones, so this order lets higher importance, and then the
// smaller box, have the last word. Equal probes compare false both ways, as the sort requires.
bool CompareReflectionProbes(const ReflectionProbeData* a, const ReflectionProbeData* b)
{
    const int importanceA = a != nullptr ? a->importance : 1;
    const int importanceB = b != nullptr ? b->importance : 1;
    if (importanceA != importanceB)
        return importanceA < importanceB;
    // Size is the squared diagonal of the full box, which orders boxes as the diagonal would
    // without a square root. Extents of (1, 1, 1) give sides of 2 and a size of 4 + 4 + 4 = 12.
    const float sizeA = a != nullptr ? SqrMagnitude(a->bounds.GetExtent() * 2.0f) : 0.0f;
    const float sizeB = b != nullptr ? SqrMagnitude(b->bounds.GetExtent() * 2.0f) : 0.0f;
    return sizeA > sizeB;
}

void RenderDeferredReflections(DeferredRun& run, RenderTexture* cameraTarget, RenderTexture*& outReflections)
{
    // Cleared first, so each early return below leaves the caller with null. Those returns also
    // come before the first camera event, so the before and after events run as a pair or not at
    // all.
    outReflections = nullptr;
    Material* material = GetDeferredReflectionsMaterial();
    if (material == nullptr || !IsGfxDevice())
        return;
    RenderLoop& loop = *run.loop;
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    ShaderPropertySheet& globals = GlobalPassContext().properties;

    // 1-2. The buffer.
    int format = 0;
    // An HDR camera falls back to the normals format when the half format is unsupported. If
    // neither is supported, the format stays 0 and is still requested.
    if (run.hdr && caps.SupportsRenderTextureFormat(kDeferredHalfFormat))
        format = kDeferredHalfFormat;
    else if (caps.SupportsRenderTextureFormat(kDeferredNormalsFormat))
        format = kDeferredNormalsFormat;
    const int width = CameraPixelWidth(camera);
    const int height = CameraPixelHeight(camera);
    RenderTexture* reflections = TakeNamedTemporary(width, height, 0, format, 0, 0, "Deferred Reflections");
    if (reflections == nullptr)
    {
        WarningString(FormatString("Failed to create RenderTexture with format %d", format).c_str());
        return;
    }
    outReflections = reflections;
    loop.SetRenderTextureSlot(kDeferredReflectionsSlot, reflections);
    // The reflections texture is created without depth of its own. The scene's depth and stencil
    // are bound with it, from the camera target or else the back buffer, because the probe volumes
    // are tested against them.
    RenderSurfaceBase* depth =
        cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : device.GetBackBufferDepthSurface();
    BindDeferredTargets(&reflections, 1, depth, 0, width, height);
    // Clears colour only: the depth and stencil now bound belong to the scene and are needed by
    // the probe draws.
    GraphicsHelper::Clear(kGfxClearColor, ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0, &globals);
    RunDeferredCameraEvent(camera, kCameraEventBeforeReflections);

    // 3. Camera values and states.
    const float nearPlane = camera.GetProjectionNear();
    const float farPlane = camera.GetProjectionFar();
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    const Vector3f cameraPosition = cameraToWorld.GetPosition();
    Vector3f viewDirection = -cameraToWorld.GetAxisZ();
    const float viewLength = Magnitude(viewDirection);
    // A degenerate camera matrix gives a zero direction instead of a division by almost zero. Each
    // probe then gets a distance of 0 and counts as reaching the near plane.
    viewDirection = viewLength < 1e-5f ? Vector3f(0.0f, 0.0f, 0.0f) : viewDirection / viewLength;
    // For volumes cut by the near plane: culling front faces leaves the back faces, and the
    // greater comparison keeps those lying beyond the stored depth. Neither depth state writes, so
    // the scene's depth survives.
    const GfxRasterState frontCullDesc{kDeferredCullFront, 0, 0.0f};
    DeviceRasterState* frontCull = device.CreateRasterState(frontCullDesc);
    DeviceDepthState* depthGreater = device.CreateDepthState(GfxDepthState{0, kStencilCompareGreater});
    DeviceDepthState* depthAlways = device.CreateDepthState(GfxDepthState{0, kStencilCompareAlways});
    const GfxStencilState disabledDesc{0,
                                       0xFF,
                                       0xFF,
                                       kStencilCompareAlways,
                                       kStencilOpKeep,
                                       kStencilOpKeep,
                                       kStencilOpKeep,
                                       kStencilCompareAlways,
                                       kStencilOpKeep,
                                       kStencilOpKeep,
                                       kStencilOpKeep};
    DeviceStencilState* disabledStencil = device.CreateStencilState(disabledDesc);
    device.SetStencilState(disabledStencil, 0);
    // Tests only the G-buffer bit and keeps the stencil unchanged. With reference 128, a stencil
    // value of 128 or 144 passes and 16 fails.
    const GfxStencilState probeDesc{1,
                                    kStencilGBufferData,
                                    0xFF,
                                    kStencilCompareEqual,
                                    kStencilOpKeep,
                                    kStencilOpKeep,
                                    kStencilOpKeep,
                                    kStencilCompareEqual,
                                    kStencilOpKeep,
                                    kStencilOpKeep,
                                    kStencilOpKeep};
    // Requires both bits, then zeroes the mark whether the stencil test fails, the depth test
    // fails or the pixel is drawn. The write mask of 16 limits this to the mark: 144 passes and
    // becomes 128, so the mark does not carry over to the next probe.
    const GfxStencilState markedProbeDesc{1,
                                          kStencilGBufferData | kStencilProbeMark,
                                          kStencilProbeMark,
                                          kStencilCompareEqual,
                                          kStencilOpZero,
                                          kStencilOpZero,
                                          kStencilOpZero,
                                          kStencilCompareEqual,
                                          kStencilOpZero,
                                          kStencilOpZero,
                                          kStencilOpZero};
    const GfxBlendState writeAllDesc{0xF, kBlendOne, kBlendZero, kBlendOne, kBlendZero, 0, 0, 0};

    // 4. The unit cube of the probe volumes.
    Mesh* cube = GetBuiltinMesh("Cube.fbx");

    // 5. The default reflection, over the whole screen.
    const float inf = std::numeric_limits<float>::infinity();
    const ReflectionProbes& probes = GetReflectionProbes();
    // The default reflection has no finite box, and its position has w = 0, the value used below
    // for a probe without box projection.
    SetProbeValues(device, probes.defaultReflection.texture, probes.defaultReflection.hdrDecode,
                   Vector4f(-inf, -inf, -inf, 1.0f), Vector4f(inf, inf, inf, 1.0f),
                   Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    const int32_t lightAsQuadID = DeferredPropertyID("_LightAsQuad");
    const int32_t srcBlendID = DeferredPropertyID("_SrcBlend");
    const int32_t dstBlendID = DeferredPropertyID("_DstBlend");
    globals.SetFloat(lightAsQuadID, false, 1.0f);
    // One and zero replace what is in the buffer, giving the probes a full base to blend over. The
    // factors must be set before ApplyPass, which puts the material's values to use.
    material->SetFloat(srcBlendID, static_cast<float>(kBlendOne));
    material->SetFloat(dstBlendID, static_cast<float>(kBlendZero));
    const VertexChannelBindings* channels = ApplyPass(*material, 0);
    // Set after ApplyPass, since applying a pass can set device states of its own. The quad has to
    // cover the screen whatever depth is stored.
    device.SetDepthState(depthAlways);
    DrawViewportQuad(loop, channels, 0.0f, 1.0f, 0.0f, 1.0f, nearPlane * kNearQuadScale);

    // 6. The probes, in draw order, blended over it.
    dynamic_array<const ReflectionProbeData*> sorted(kMemTempAlloc);
    // Only the pointers are copied, so sorting leaves the shared probe list in its own order. The
    // sort need not be stable: probes equal in importance and size may come out either way round.
    sorted.assign(probes.probes.begin(), probes.probes.end());
    ParallelIntroSort(sorted.begin(), sorted.end(), &CompareReflectionProbes, 0);
    // From here the source alpha weighs each probe against what is already there: an alpha of 0.25
    // gives a quarter of the probe and three quarters of the earlier result.
    material->SetFloat(srcBlendID, static_cast<float>(kBlendSrcAlpha));
    material->SetFloat(dstBlendID, static_cast<float>(kBlendOneMinusSrcAlpha));

    // 7. Each probe's volume.
    for (const ReflectionProbeData* probe : sorted)
    {
        if (probe == nullptr)
            continue;
        const Vector3f& center = probe->bounds.GetCenter();
        const Vector3f& extent = probe->bounds.GetExtent();
        const float blend = probe->blendDistance;
        // The drawn volume is grown by the blend distance, while the box sent to the shader stays
        // at the probe's own bounds. With an extent of 5 and a blend of 1, the cube is 12 wide but
        // the box runs from -5 to 5 around the centre.
        const Vector3f enlarged = extent + Vector3f(blend, blend, blend);
        Matrix4x4f drawMatrix;
        drawMatrix.SetTranslate(center);
        Matrix4x4f scale;
        // The scale is the full width, twice the extent, because the cube mesh has sides of 1.
        // Translation times scale resizes the cube about its own centre before moving it.
        scale.SetScale(enlarged * 2.0f);
        drawMatrix *= scale;

        const Vector3f boxMin = center - extent;
        const Vector3f boxMax = center + extent;
        SetProbeValues(device, probe->texture, probe->hdrDecode, Vector4f(boxMin.x, boxMin.y, boxMin.z, 1.0f),
                       Vector4f(boxMax.x, boxMax.y, boxMax.z, 1.0f),
                       Vector4f(probe->position.x, probe->position.y, probe->position.z,
                                probe->boxProjection ? 1.0f : 0.0f),
                       Vector4f(0.0f, 0.0f, 0.0f, std::max(blend, 0.001f)));

        // Signed depth of the centre along the view. The bounding sphere of the enlarged box then
        // gives a cautious depth range: a centre 10 ahead with radius 5 spans 5 to 15, and one 3
        // ahead spans -2 to 8 and reaches a near plane at 0.3.
        const float distance = Dot(center - cameraPosition, viewDirection);
        const float radius = Magnitude(enlarged);
        const bool reachesNear = distance - radius <= nearPlane * kNearQuadScale;
        const bool reachesFar = distance + radius >= farPlane * kFarPlaneScale;
        // A volume reaching both planes could lose its front faces to one and its back faces to
        // the other, so neither set can be relied on to cover the pixels. A full-screen quad
        // replaces the cube.
        const bool asQuad = reachesNear && reachesFar;
        globals.SetFloat(lightAsQuadID, false, asQuad ? 1.0f : 0.0f);

        // Marking is kept for volumes lying wholly between the two planes, where neither plane
        // clips the cube.
        const bool marked = !reachesNear && !reachesFar && cube != nullptr;
        if (marked)
        {
            const VertexChannelBindings* markPass =
                MarkVolumeInStencil(device, GlobalPassContext(), 0, kStencilGBufferData);
            if (markPass != nullptr)
                DrawMeshNow(*markPass, *cube, drawMatrix, -1);
            device.SetBlendState(device.CreateBlendState(writeAllDesc));
        }
        // Applied again for each probe, after its global values are set and after the marking
        // draw, which uses a different pass.
        channels = ApplyPass(*material, 0);
        if (asQuad)
        {
            DrawViewportQuad(loop, channels, 0.0f, 1.0f, 0.0f, 1.0f, nearPlane * kNearQuadScale);
            continue;
        }
        // The near plane may cut away the front faces, or the camera may be inside the volume, so
        // the back faces are drawn instead. These states must follow ApplyPass to override those
        // of the pass.
        if (reachesNear)
        {
            device.SetRasterState(frontCull);
            device.SetDepthState(depthGreater);
        }
        // The state and its reference value must match: the marked state compares against 144, the
        // plain one against 128.
        if (marked)
            device.SetStencilState(device.CreateStencilState(markedProbeDesc),
                                   kStencilGBufferData | kStencilProbeMark);
        else
            device.SetStencilState(device.CreateStencilState(probeDesc), kStencilGBufferData);
        if (cube != nullptr && channels != nullptr)
            DrawMeshNow(*channels, *cube, drawMatrix, -1);
    }

    // 8. Done.
    device.SetStencilState(disabledStencil, 0);
    RunDeferredCameraEvent(camera, kCameraEventAfterReflections);
}

void CombineDeferredReflections(DeferredRun& run, RenderTexture* reflections, RenderTexture* lightBuffer)
{
    Material* material = GetDeferredReflectionsMaterial();
    // The combine step uses pass 1, so a shader with fewer than two passes leaves the light buffer
    // as it was.
    if (material == nullptr || !IsGfxDevice() || ActivePassCount(*material) < 2)
        return;
    Camera& camera = *run.loop->camera;
    ShaderPropertySheet& globals = GlobalPassContext().properties;
    // One and one give a sum. Destination colour and zero give a product: a source of 0.5 over a
    // stored 0.8 leaves 0.4. Both factors are set because the probe draws leave alpha blending on
    // this shared material.
    material->SetFloat(DeferredPropertyID("_SrcBlend"),
                       static_cast<float>(run.hdr ? kBlendOne : kBlendDstColor));
    material->SetFloat(DeferredPropertyID("_DstBlend"), static_cast<float>(run.hdr ? kBlendOne : kBlendZero));
    globals.SetTexture(DeferredPropertyID("_CameraReflectionsTexture"), reflections);
    // The probe loop leaves this flag at whatever its last probe needed, so it is set again for
    // the quad.
    globals.SetFloat(DeferredPropertyID("_LightAsQuad"), false, 1.0f);
    // The light buffer is still the active target on return.
    RenderTexture::SetActive(lightBuffer);
    const VertexChannelBindings* channels = ApplyPass(*material, 1);
    DrawViewportQuad(*run.loop, channels, 0.0f, 1.0f, 0.0f, 1.0f,
                     camera.GetProjectionNear() * kNearQuadScale);
}

void ResolveDeferredDepth(GfxDevice& device, RenderLoop& loop, int depthFormat,
                          RenderTexture*& outDepthTexture, TextureID& outDepthTextureID,
                          bool& outDepthFromLoop)
{
    // Reset first, so that other devices and a failed texture both hand back null, 0 and false.
    // The three outputs are set together only after the copy.
    outDepthTexture = nullptr;
    outDepthTextureID = 0;
    outDepthFromLoop = false;
    const int renderer = device.GetRenderer();
    if (renderer != kGfxRendererOpenGLES3x && renderer != kGfxRendererOpenGLCore)
        return;
    Camera& camera = *loop.camera;
    RenderTexture* depth = TakeNamedTemporary(CameraPixelWidth(camera), CameraPixelHeight(camera),
                                              depthFormat, 1, kRBRandomWrite, 1, "Deferred Depth");
    if (depth == nullptr)
        return;
    loop.SetRenderTextureSlot(kDeferredDepthSlot, depth);
    device.ResolveDepthIntoTexture(depth->GetColorSurface(), depth->GetDepthSurface());
    outDepthTexture = depth;
    outDepthTextureID = depth->GetTextureID();
    outDepthFromLoop = true;
}

// Returns the texture even if no object was drawn, in which case it holds just the clear values.
// It is left as the active target, so the caller must bind its own target before drawing on.
RenderTexture* RenderBasePassDepth(RenderLoop& loop, RenderObjectDataQueue& queue, const int32_t* order,
                                   size_t orderCount, ShaderPassContext& globalProperties)
{
    if (!IsGfxDevice())
        return nullptr;
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* depth = TakeNamedTemporary(CameraPixelWidth(camera), CameraPixelHeight(camera), 2, 1, 0, 1,
                                              "Deferred BasePassDepth");
    if (depth == nullptr)
        return nullptr;
    RenderTexture::SetActive(depth);
    loop.SetRenderTextureSlot(kBasePassDepthSlot, depth);
    GraphicsHelper::Clear(kGfxClearAll, ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0,
                          &globalProperties.properties);
    device.SetViewMatrix(loop.worldToCamera);

    for (size_t i = 0; i < orderCount; ++i)
    {
        // Without an order list the queue is walked from the front, still limited by orderCount.
        // An order of {2, 0} draws object 2 and then 0, while null with a count of 2 draws 0 and
        // then 1. Indices outside the queue are skipped.
        const int32_t index = order != nullptr ? order[i] : static_cast<int32_t>(i);
        if (index < 0 || static_cast<size_t>(index) >= queue.size())
            continue;
        RenderObjectData& object = queue[static_cast<size_t>(index)];
        Shader* shader = object.shader;
        const Tintforge::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        // Uses the subshader chosen for the legacy deferred path, not the active one. A missing
        // runtime shader gives -1, and the range check tests for that before it reads the runtime
        // pointer.
        const int subShader =
            runtime != nullptr ? runtime->renderPathSubShader[Tintforge::kPathLegacyDeferred] : -1;
        if (subShader < 0 || subShader >= static_cast<int>(runtime->subShaders.size()))
            continue;
        VisibleNode& node = *object.visibleNode;
        // Fade and transform sign belong to the object, so they are set once, before its passes
        // are applied.
        SetLODFade(device, globalProperties, GetVisibleNodeLODFade(object));
        SetWorldTransformSign(device, (node.transformInfo.transformType & 4) != 0);
        const Tintforge::SubShader* sub = runtime->subShaders[static_cast<size_t>(subShader)];
        for (int k = 0; k < sub->GetPassCount(); ++k)
        {
            Tintforge::Pass* pass = sub->GetPass(k);
            // The loop goes on after a match, so a subshader with several base passes draws each
            // of them.
            if (pass->GetLightMode() != Tintforge::kPassPrePassBase)
                continue;
            const VertexChannelBindings* channels =
                object.material->SetPassWithShader(*pass, globalProperties, *shader, subShader);
            if (channels == nullptr)
                continue;
            device.SetWorldMatrixAndType(node.transformInfo.worldMatrix, node.transformInfo.transformType);
            node.renderer->Render(object.subsetIndex, *channels);
        }
    }
    return depth;
}

void RenderLeftoverShadowDepth(RenderLoop& loop, RenderTexture* cameraTarget,
                               RenderObjectDataQueue* leftovers, RenderSurfaceBase* colorSurface,
                               RenderSurfaceBase* depthSurface, bool cameraWantsDepthTexture)
{
    (void)loop;
    (void)cameraTarget;
    if (leftovers == nullptr || leftovers->empty() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();

    // 1. Only shadow receivers with a caster pass unless the camera wants
    // the whole depth.
    RenderObjectDataQueue receivers(kMemRenderer);
    const RenderObjectDataQueue* queue = leftovers;
    if (!cameraWantsDepthTexture)
    {
        // Reserving a quarter is only a starting size, 25 entries for 100 objects; the queue grows
        // if more objects qualify.
        receivers.reserve(leftovers->size() / 4);
        for (const RenderObjectData& object : *leftovers)
        {
            const Shader* shader = object.shader;
            const Tintforge::RuntimeShader* runtime =
                shader != nullptr ? shader->GetRuntimeShader() : nullptr;
            const int active = shader != nullptr ? shader->GetActiveSubShaderIndex() : -1;
            const bool hasCaster =
                runtime != nullptr && active >= 0 && active < static_cast<int>(runtime->subShaders.size()) &&
                runtime->subShaders[static_cast<size_t>(active)]->FindShadowCasterPass() >= 0;
            if (hasCaster && object.visibleNode->renderer->m_ReceiveShadows)
                receivers.push_back(object);
        }
        // Returns before the target setup, so the current render target stays bound when there is
        // nothing to draw.
        if (receivers.empty())
            return;
        queue = &receivers;
    }

    // 2. Target.
    RenderTargetSetup setup;
    SetRenderTargetSurfaces(setup, 1, &colorSurface, depthSurface, 0, -1, 0);
    // The setup takes bare surfaces, so the texture owning the colour surface is looked up and
    // passed along as a one-entry list.
    RenderTexture* owner = RenderTexture::FindBySurface(colorSurface);
    ApplyRenderTargetSetup(setup, &owner);

    // 3-4. Depth, with the copy bias where the device wants it.
    const bool bias = GetGraphicsCaps().shadowCasterDepthBias;
    if (bias)
        device.SetGlobalDepthBias(1.0f, 0.0f);
    RenderDepthPassForQueue(*queue, nullptr, false, GlobalPassContext());
    // Reset whether or not a bias was set, so later draws start without one.
    device.SetGlobalDepthBias(0.0f, 0.0f);
}

void CleanupDepthNormalsCombineMaterial()
{
    // The reference gives null if the material was never made or is already destroyed. The stored
    // reference is cleared in either case.
    if (Material* material = s_CombineDepthNormalsMaterial)
        DestroyObjectImmediate(material, 0);
    s_CombineDepthNormalsMaterial = PPtr<Material>();
}

RenderTexture* RenderCameraDepthNormals(RenderLoop& loop)
{
    if (!IsGfxDevice())
        return nullptr;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-CombineDepthNormals") : nullptr;
    if (shader == nullptr)
        return nullptr;
    // Looked up through the reference on each call, so a material destroyed since the last frame
    // shows up as null and is made again.
    Material* material = s_CombineDepthNormalsMaterial;
    if (material == nullptr)
    {
        material = Material::CreateMaterial(*shader, kEngineMaterialHideFlags);
        s_CombineDepthNormalsMaterial = PPtr<Material>(material);
    }
    else if (material->GetShaderInstanceID() != shader->GetInstanceID())
        material->SetShader(shader);
    Camera& camera = *loop.camera;
    RenderTexture* texture = TakeNamedTemporary(CameraPixelWidth(camera), CameraPixelHeight(camera), 0, 0, 0,
                                                1, "Camera DepthNormals");
    if (texture == nullptr)
        return nullptr;
    RenderTexture::SetActive(texture);
    ShaderPropertySheet& globals = GlobalPassContext().properties;
    GraphicsHelper::Clear(kGfxClearColor, ColorRGBA(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0, &globals);
    // No source texture is passed, so the shader has to take its inputs from values that are
    // already bound.
    BlitMaterial(nullptr, texture, material, 0, false, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    loop.SetRenderTextureSlot(kCameraDepthNormalsSlot, texture);
    // Both names point to the new texture, so a shader reading the "Last" name gets this result
    // and not one left from an earlier call.
    globals.SetTexture(DeferredPropertyID("_CameraDepthNormalsTexture"), texture);
    globals.SetTexture(DeferredPropertyID("_LastCameraDepthNormalsTexture"), texture);
    return texture;
}
