#pragma once

#include <cstdint>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/RenderLoops/RenderObjectData.h"
#include "Runtime/RenderLoops/RenderObjectSorting.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Objects/Transform/RectTransform.h"

class CameraShadowMapCache;
class Camera;
class ImageFilterRecord;
class RenderTexture;
class Shader;
struct ShaderPassContext;

// The per-camera context of the render loops: what one DoRenderLoop run
// knows of its camera, the two object queues it builds, and the render
// textures loops hand on to later stages of the same frame (slots survive
// the run until ReleaseRenderTextures).
//
// Threading: main thread only; the queue sorts read the queues on jobs while
// the loop that started them waits before it touches them again.
class RenderLoop
{
public:
    static constexpr int kRenderTextureSlotCount = 15;
    // The active render texture is answered for this slot instead of a stored one.
    static constexpr int kActiveRenderTextureSlot = 1;
    // Image-effect stages.
    static constexpr int kStageFinal = 0;
    static constexpr int kStageAfterOpaque = 1;

    explicit RenderLoop(Camera& owner);
    ~RenderLoop();
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    // Empties the queues (keeping their storage) and copies the camera's
    // matrices, target rectangle, position and sort settings.
    void PrepareFrame(int flag, bool hasReplacementShader);
    // Command buffers of the stage, the copy of the target when the camera
    // renders straight to the display, then the stage's image effects.
    void RenderImageEffectsStage(RenderTexture* targetTexture, int stage);

    void SetRenderTextureSlot(int slot, RenderTexture* texture);
    RenderTexture* GetRenderTextureSlot(int slot) const;
    // Returns every stored texture to the RenderBufferManager.
    void ReleaseRenderTextures();

    Camera* camera;
    CullResults* cullResults = nullptr;
    const ShadowCullData* shadowCullData = nullptr;
    CameraShadowMapCache* shadowMapCache = nullptr;
    Matrix4x4f worldToCamera;
    Rectf targetRect;
    Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
    bool orthographicDistance = false;
    // The flag DoRenderLoop was called with (0 from the camera): registered
    // renderables are not drawn while it is set.
    uint8_t callerFlag = 0;
    bool hasReplacementShader = false;
    // The queue indices the forward loop is drawing: [queueStart, queueEnd).
    int32_t queueStart = 0;
    int32_t queueEnd = 5000;
    RenderObjectDataQueue opaqueQueue;
    RenderObjectDataQueue transparentQueue;
    // The camera's image-effect record (null: no image effects), taken from
    // the camera by PrepareFrame.
    ImageFilterRecord* imageFilters = nullptr;
    RenderTexture* renderTextures[kRenderTextureSlotCount] = {};
    // The forward loop's per-run arrays, kept here so their storage is reused.
    dynamic_array<int32_t> forwardLightOffsets;
    dynamic_array<uint8_t> forwardLightData;
    dynamic_array<ForwardPassEntry> forwardPasses;
    ForwardPassSortBuffers forwardSortBuffers;
};

RenderLoop* CreateRenderLoop(Camera& camera);
void DeleteRenderLoop(RenderLoop* loop);

// Renders one culled camera: builds the queues, runs the loop of the
// rendering path (3 deferred, 2 pre-pass where the device capabilities have
// them, others forward), the after-opaque image effects and the transparent
// queue.
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& cullResults,
                  CameraShadowMapCache* shadowMapCache, int flag);

// The objects a deferred or pre-pass loop could not draw, through the
// forward loop, then into the depth textures.
void RenderLeftoverObjects(int renderingPath, RenderLoop& loop, CullResults& cullResults, bool depthFromLoop,
                           RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                           RenderObjectDataQueue& leftovers);

// Adds a queue to the camera's depth and depth-normals textures; nothing
// without a depth texture or with an empty queue.
void RenderDepthTexturesForQueue(Camera& camera, RenderTexture* depthTexture,
                                 RenderTexture* depthNormalsTexture, RenderObjectDataQueue& queue,
                                 const ShaderReplaceData& replaceData, bool depthFromLoop, bool skipDepth,
                                 bool afterLeftovers, ShaderPassContext& globalProperties);

// Step 2 of DoRenderLoop on its own: appends one entry per material of each
// visible node to the opaque or transparent queue of the loop (set up by
// PrepareFrame). With a replacement shader, materials without a matching
// replacement subshader add nothing and the entries draw with the
// replacement shader.
void BuildRenderObjectQueues(RenderLoop& loop, VisibleNode* nodes, size_t nodeCount,
                             Shader* replacementShader, int32_t replacementTagID);
