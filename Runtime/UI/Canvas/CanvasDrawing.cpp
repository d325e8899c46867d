/*
 * Turns finished canvas batches into drawing by two routes. World and camera canvases become
 * intermediate renderers queued on a camera or on the scene, while overlay canvases are drawn
 * straight on the device. Both routes wait for the canvas's batch jobs, walk its batches in order
 * and, at a batch marked as nested, recurse into the next nested canvas, so that nested content
 * lands at its place in the parent. The will-render step has to run earlier in the frame, since it
 * updates the batches that the other steps read. The install function hooks the steps into the
 * player loop, and the uninstall function takes them out.
 */
#include "Runtime/UI/Canvas/CanvasDrawing.h"

#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasBatching.h"
#include "Runtime/UI/Canvas/CanvasManager.h"

namespace UI
{
namespace
{
// Writes to the global pass context, so the mode stays in force for all later passes until it is
// set again. Each drawing route therefore sets its own mode before it handles any canvas.
void SetCanvasZTestMode(float mode)
{
    static const int32_t id = FastPropertyName::LookupOrRegister("orvex_GUIZTestMode");
    GlobalPassContext().properties.SetFloat(id, false, mode);
}

// Empty as the Part means it: nothing was ever added to the box.
bool IsEmptyBounds(const MinMaxAABB& bounds)
{
    // One untouched corner is enough to call the box empty. A flat box, with equal minimum and
    // maximum z, is not empty, so a canvas lying in a plane still gets through.
    const float inf = std::numeric_limits<float>::infinity();
    return (bounds.m_Min.x == inf && bounds.m_Min.y == inf && bounds.m_Min.z == inf) ||
           (bounds.m_Max.x == -inf && bounds.m_Max.y == -inf && bounds.m_Max.z == -inf);
}

// The start is a byte offset while the length is a number of indices: with 16-bit indices, a range
// starting at index 6 has firstIndexByte 12.
DrawBuffersRange ToDrawRange(const SubMeshDrawRange& range)
{
    DrawBuffersRange out{};
    out.topology = static_cast<GfxPrimitiveType>(range.topology);
    out.firstIndexByte = static_cast<int32_t>(range.firstByte);
    out.indexCount = static_cast<int32_t>(range.indexCount);
    out.baseVertex = static_cast<int32_t>(range.baseVertex);
    out.firstVertex = static_cast<int32_t>(range.firstVertex);
    out.vertexCount = static_cast<int32_t>(range.vertexCount);
    out.instanceCount = 0;
    return out;
}

// Batches keep the material's instance ID and not a pointer, so the ID is resolved at draw time.
// An ID that finds no object, or an object of another class, gives null, and the class check is
// what makes the cast valid.
Material* ResolveMaterial(int32_t instanceID)
{
    Object* object = DereferenceInstanceID(instanceID);
    return object != nullptr && IsDerivedFrom(object->GetClassID(), Material::kClassID)
               ? static_cast<Material*>(object)
               : nullptr;
}

// Bounds and sorting key come from the sorting root, so the batches of a nested canvas get the
// same values as those of its parent. Among batches under one root, drawNumber is what records
// their order.
void SubmitBatch(Canvas& canvas, const CanvasBatch& batch, Camera* camera, int layer,
                 const Matrix4x4f& rootMatrix, uint16_t drawNumber)
{
    const MinMaxAABB& bounds = canvas.GetSortingRoot().GetHierarchyBounds();
    if (IsEmptyBounds(bounds))
        return;
    CanvasBatchData& data = canvas.GetBatchData();
    VertexStreamSource stream;
    stream.buffer = data.vertexBuffer;
    stream.stride = static_cast<uint32_t>(data.vertexStride);
    CanvasBatchIntermediateRenderer* renderer = CanvasBatchIntermediateRenderer::Create(
        stream, data.vertexDeclaration, 0, data.indexBuffer, rootMatrix, drawNumber, AABB(bounds),
        PPtr<Material>(batch.materialID), layer, 0, false, camera);
    if (renderer == nullptr)
        return;
    const Canvas& sortingRoot = canvas.GetSortingRoot();
    renderer->m_SortingKey =
        CanvasSortingValue(sortingRoot.GetSortingLayerValue(), sortingRoot.GetSortingOrder());
    // A batch owns a contiguous run of the canvas's sub-batches: with firstSubBatch 5 and
    // subBatchCount 3 it adds the ranges of sub-batches 5, 6 and 7 to the one renderer.
    const size_t first = static_cast<size_t>(batch.firstSubBatch);
    for (int32_t i = 0; i < batch.subBatchCount; ++i)
    {
        const CanvasSubBatch& sub = data.subBatches[first + static_cast<size_t>(i)];
        renderer->AddDrawRange(ToDrawRange(sub.range), sub.properties);
    }
}

void DrawBatch(Canvas& canvas, const CanvasBatch& batch, GfxDevice& device, const Matrix4x4f& projection)
{
    Material* material = ResolveMaterial(batch.materialID);
    if (material == nullptr)
        return;
    CanvasBatchData& data = canvas.GetBatchData();
    // The projection passed in already contains the root canvas's local-to-world matrix, and the
    // vertices are in root canvas space. View and world must therefore be identity, or the canvas
    // would be transformed twice.
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    VertexStreamSource stream;
    stream.buffer = data.vertexBuffer;
    stream.stride = static_cast<uint32_t>(data.vertexStride);
    const int passes = material->GetPassCount();
    const size_t first = static_cast<size_t>(batch.firstSubBatch);
    // Passes form the outer loop, so SetPass runs once per pass and all sub-batches are drawn with
    // one pass before the next begins. Two usable passes over three sub-batches make two SetPass
    // calls and six draws.
    for (int pass = 0; pass < passes; ++pass)
    {
        const VertexChannelBindings* bindings = material->SetPass(pass, GlobalPassContext(), 0);
        // A pass that yields no channel bindings cannot be drawn and is skipped; the remaining
        // passes still run.
        if (bindings == nullptr)
            continue;
        for (int32_t i = 0; i < batch.subBatchCount; ++i)
        {
            const CanvasSubBatch& sub = data.subBatches[first + static_cast<size_t>(i)];
            if (sub.properties != nullptr)
                device.SetShaderPropertiesShared(*sub.properties);
            const DrawBuffersRange range = ToDrawRange(sub.range);
            device.DrawBuffers(data.indexBuffer, &stream, 1, &range, 1, data.vertexDeclaration, *bindings);
        }
    }
}

// Submits the sorting roots the filter wants, to `camera`, or with a null
// camera to each canvas's own camera when `ownCamera` (else to the scene).
void SubmitSortingRoots(Camera* camera, bool ownCamera, bool forced, bool (*wanted)(Canvas&, Camera*))
{
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager == nullptr)
        return;
    SetCanvasZTestMode(kCanvasZTestLessEqual);
    // The count starts afresh on each call but runs on across all roots, so the first batch
    // submitted gets number 1 and a later root continues where the earlier one stopped.
    uint16_t drawNumber = 0;
    const dynamic_array<Canvas*>& roots = manager->GetSortingRoots();
    for (size_t i = 0; i < roots.size(); ++i)
    {
        Canvas& canvas = *roots[i];
        // A camera passed in always wins over the canvas's own. With ownCamera set, a canvas that
        // has no camera is submitted with a null one, just as world canvases are.
        if (wanted(canvas, camera))
            SubmitCanvasToCamera(canvas, camera == nullptr && ownCamera ? canvas.GetCamera() : camera, forced,
                                 drawNumber);
    }
}

bool IsWorldSpace(Canvas& canvas, Camera*)
{
    return canvas.GetRenderMode() == kWorldSpace;
}
bool IsCameraSpace(Canvas& canvas, Camera*)
{
    return canvas.GetRenderMode() == kScreenSpaceCamera;
}
// World canvases are visible to any camera, a camera canvas only to its own; overlay canvases
// never pass, as they are drawn by DrawOverlayCanvases.
bool IsForCamera(Canvas& canvas, Camera* camera)
{
    const int mode = canvas.GetRenderMode();
    return mode == kWorldSpace || (mode == kScreenSpaceCamera && canvas.GetCamera() == camera);
}

void SubmitCanvasesForCameraCallback(Camera& camera)
{
    SubmitCanvasesForCamera(camera);
}

// The managed Canvas.SendWillRenderCanvases: looked up once per load of the
// scripting classes (the class cache's clear forgets it).
ScriptingMethodPtr s_SendWillRender = nullptr;
// Kept apart from the pointer because a look-up may find nothing: the flag then remembers the null
// result and spares a new search every frame.
bool s_SendWillRenderLookedUp = false;

void FillWillRenderMethod()
{
    s_SendWillRender =
        LookupScriptingMethod("OrvexEngine.dll", "OrvexEngine", "Canvas", "SendWillRenderCanvases");
    s_SendWillRenderLookedUp = true;
}

// Dropping the flag together with the pointer makes the next send look the method up again instead
// of using one from the cleared classes.
void ClearWillRenderMethod()
{
    s_SendWillRender = nullptr;
    s_SendWillRenderLookedUp = false;
}

CanvasWillRenderMethodProvider s_WillRenderProvider = nullptr;

void SendWillRenderCanvases()
{
    // An installed provider replaces the module's own look-up entirely. It is asked on every send,
    // and when it returns null no event is raised and there is no fallback.
    if (s_WillRenderProvider != nullptr)
    {
        if (ScriptingMethodPtr method = s_WillRenderProvider())
            ScriptingInvokeNoArgsLogged(method, nullptr);
        return;
    }
    static bool s_Registered = false;
    if (!s_Registered)
        RegisterScriptingClassCacheCallbacks(&FillWillRenderMethod, &ClearWillRenderMethod);
    s_Registered = true;
    // Needed when the fill callback has not run since the start or since the last clear.
    if (!s_SendWillRenderLookedUp)
        FillWillRenderMethod();
    if (s_SendWillRender != nullptr)
        ScriptingInvokeNoArgsLogged(s_SendWillRender, nullptr);
}
} // namespace

// Both arguments must fit a signed 16-bit integer, as the casts keep only the low 16 bits. Layer 0
// with order 0 gives 0x80008000, and order -1 in the same layer gives 0x80007FFF, which sorts just
// before it.
uint32_t CanvasSortingValue(int sortingLayerValue, int sortingOrder)
{
    return Renderer::ComputeSortingKey(static_cast<int16_t>(sortingLayerValue),
                                       static_cast<int16_t>(sortingOrder));
}

void SubmitCanvasToCamera(Canvas& canvas, Camera* camera, bool forced, uint16_t& drawNumber)
{
    CanvasBatchData& data = canvas.GetBatchData();
    // The jobs write the batch list, so nothing may be read from it before this wait. It comes
    // ahead of the early returns and so happens even when nothing is submitted.
    WaitForCanvasBatches(data);
    if (camera != nullptr && !camera->IsAddedToManager() && !forced)
        return;
    GameObject* gameObject = canvas.GetGameObjectPtr();
    GameObject* rootObject = canvas.GetRootCanvas().GetGameObjectPtr();
    if (gameObject == nullptr || rootObject == nullptr)
        return;
    const int layer = static_cast<int>(gameObject->GetLayer());
    // The matrix is the root canvas's even for a nested canvas, because the geometry was
    // transformed into the root's space; the layer is the canvas's own.
    const Matrix4x4f rootMatrix = rootObject->GetTransform().GetLocalToWorldMatrix();
    const dynamic_array<Canvas*>& nested = canvas.GetNestedCanvases();
    size_t nextNested = 0;
    for (int32_t i = 0; i < data.batchCount; ++i)
    {
        const CanvasBatch& batch = data.batches[static_cast<size_t>(i)];
        // The first nested batch stands for the first nested canvas, the second for the second,
        // and so on, so the two lists must agree in order. As drawNumber is shared by reference,
        // batches A, nested, B, where the nested canvas has X and Y, are numbered A 1, X 2, Y 3, B
        // 4.
        if (batch.nested != 0)
        {
            if (nextNested < nested.size())
                SubmitCanvasToCamera(*nested[nextNested++], camera, forced, drawNumber);
            continue;
        }
        // Raised even if SubmitBatch then returns early, so the numbers may have gaps but keep the
        // order.
        ++drawNumber;
        SubmitBatch(canvas, batch, camera, layer, rootMatrix, drawNumber);
    }
}

void DrawOverlayCanvas(Canvas& canvas)
{
    CanvasBatchData& data = canvas.GetBatchData();
    WaitForCanvasBatches(data);
    if (!IsGfxDevice())
        return;
    GameObject* rootObject = canvas.GetRootCanvas().GetGameObjectPtr();
    if (rootObject == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const ScreenManager& screen = GetScreenManager();
    Matrix4x4f ortho;
    // One unit is one screen pixel with the origin in a corner: on a screen 800 wide, x 0 maps to
    // -1, x 400 to 0 and x 800 to 1.
    ortho.SetOrtho(0.0f, static_cast<float>(screen.GetWidth()), 0.0f, static_cast<float>(screen.GetHeight()),
                   -1000.0f, 1000.0f);
    Matrix4x4f projection = ortho;
    projection *= rootObject->GetTransform().GetLocalToWorldMatrix();
    const dynamic_array<Canvas*>& nested = canvas.GetNestedCanvases();
    size_t nextNested = 0;
    for (int32_t i = 0; i < data.batchCount; ++i)
    {
        const CanvasBatch& batch = data.batches[static_cast<size_t>(i)];
        if (batch.nested != 0)
        {
            if (nextNested < nested.size())
                DrawOverlayCanvas(*nested[nextNested++]);
            continue;
        }
        DrawBatch(canvas, batch, device, projection);
    }
    // Nested canvases that no batch stood for are drawn last, on top. This is the case when the
    // parent has no batches of its own, for example.
    while (nextNested < nested.size())
        DrawOverlayCanvas(*nested[nextNested++]);
}

void SetCanvasWillRenderMethodProvider(CanvasWillRenderMethodProvider provider)
{
    s_WillRenderProvider = provider;
}

void SendWillRenderAndUpdateCanvasBatches()
{
    // The event goes first so that changes made by its handlers are part of the batches built
    // right after it. It is raised even when there is no canvas manager.
    SendWillRenderCanvases();
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->UpdateCanvasBatches();
}

void SubmitWorldSpaceCanvases()
{
    SubmitSortingRoots(nullptr, false, false, &IsWorldSpace);
}

void SubmitCameraSpaceCanvases()
{
    SubmitSortingRoots(nullptr, true, false, &IsCameraSpace);
}

void SubmitCanvasesForCamera(Camera& camera)
{
    // Forced, so that a camera which is not added to the manager can still be rendered on demand.
    SubmitSortingRoots(&camera, false, true, &IsForCamera);
}

void DrawOverlayCanvases(int displayIndex)
{
    CanvasManager* manager = GetCanvasManagerPtr();
    // Without canvases the frame's device state is left alone.
    if (manager == nullptr || manager->GetSortingRoots().empty() || !IsGfxDevice() ||
        GetScreenManagerPtr() == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const ScreenManager& screen = GetScreenManager();
    const float width = static_cast<float>(screen.GetWidth());
    const float height = static_cast<float>(screen.GetHeight());
    RectInt viewport;
    viewport.width = static_cast<int32_t>(std::lround(width));
    viewport.height = static_cast<int32_t>(std::lround(height));
    device.SetViewport(viewport);
    static int s_ScreenParams = -1;
    // The index is kept once found; while it is negative the look-up is repeated and the vector is
    // left unwritten.
    if (s_ScreenParams < 0)
        GetBuiltinVectorParamIndex("_ScreenParams", &s_ScreenParams);
    // The size test keeps the divisions from hitting zero. A screen of 800 by 600 gives (800, 600,
    // 1.00125, 1.00167).
    if (s_ScreenParams >= 0 && width > 0.0f && height > 0.0f)
        device.GetBuiltinParamValues().vectors[s_ScreenParams] =
            Vector4f(width, height, 1.0f + 1.0f / width, 1.0f + 1.0f / height);
    SetCanvasZTestMode(kCanvasZTestAlways);
    const dynamic_array<Canvas*>& roots = manager->GetSortingRoots();
    for (size_t i = 0; i < roots.size(); ++i)
    {
        Canvas& canvas = *roots[i];
        // Only sorting roots are tested for display and mode; nested canvases follow their root
        // without a test.
        if (canvas.GetTargetDisplay() == displayIndex && canvas.GetRenderMode() == kScreenSpaceOverlay)
            DrawOverlayCanvas(canvas);
    }
}

void ReleaseAllCanvasBatchData()
{
    // Searches the live objects and not the manager's list of roots, so nested canvases release
    // their data too.
    dynamic_array<Object*> canvases(kMemTempAlloc);
    FindObjectsOfClassID(Canvas::kClassID, canvases, false);
    for (Object* object : canvases)
        static_cast<Canvas*>(object)->ReleaseBatchData();
}

void InstallCanvasDrawing()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.CanvasWillRender = &SendWillRenderAndUpdateCanvasBatches;
    hooks.CanvasWorldSpaceRender = &SubmitWorldSpaceCanvases;
    hooks.CanvasCameraSpaceRender = &SubmitCameraSpaceCanvases;
    hooks.CanvasOverlayRender = &DrawOverlayCanvases;
    GetSingleCameraRenderCallbacks().Register(&SubmitCanvasesForCameraCallback);
    if (!GetGfxDeviceMeshCacheCallbacks().Contains(&ReleaseAllCanvasBatchData))
        GetGfxDeviceMeshCacheCallbacks().Register(&ReleaseAllCanvasBatchData);
}

void UninstallCanvasDrawing()
{
    GetGfxDeviceMeshCacheCallbacks().Unregister(&ReleaseAllCanvasBatchData);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // A slot is cleared only while it still holds this module's function, so a hook that other
    // code has put there since stays in place.
    if (hooks.CanvasWillRender == &SendWillRenderAndUpdateCanvasBatches)
        hooks.CanvasWillRender = nullptr;
    if (hooks.CanvasWorldSpaceRender == &SubmitWorldSpaceCanvases)
        hooks.CanvasWorldSpaceRender = nullptr;
    if (hooks.CanvasCameraSpaceRender == &SubmitCameraSpaceCanvases)
        hooks.CanvasCameraSpaceRender = nullptr;
    if (hooks.CanvasOverlayRender == &DrawOverlayCanvases)
        hooks.CanvasOverlayRender = nullptr;
    GetSingleCameraRenderCallbacks().Unregister(&SubmitCanvasesForCameraCallback);
}
} // namespace UI
