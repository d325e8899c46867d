#pragma once

#include "Runtime/Foundation/Math/Vector3f.h"

class Camera;
class CameraRenderRegistry;
class CullResults;
class RenderLoop;
class RenderTexture;
struct CameraMatricesSnapshot;
struct CullingSourceArrays;
struct ShaderPassContext;
struct ShaderReplaceData;
struct ShadowCullData;

// The steps of a camera's cull and render that lie in the libraries above the
// camera core: the lights (shadow-caster set-up, the scene cull with its
// light and shadow jobs, halos, realtime probes) and the render loops (the
// render itself, its temporaries, the loop's built-in textures). Each library
// fills its slots at start-up: the lights in RenderSettings::InitializeClass
// (its CleanupClass empties them), the render loops through
// InstallCameraRendering. A cull or render that finds its slot empty reports
// it once through the log sink and skips the step.
//
// Main thread: filled at start-up and shutdown, read while cameras cull and
// render.
struct CameraRenderHooks
{
    // Lights.
    void (*prepareShadowCullData)(const Camera& camera, const Vector3f& eyePosition,
                                  const ShaderReplaceData& replacement,
                                  const CullingSourceArrays* sceneNodeData, ShadowCullData& data) = nullptr;
    void (*cullScene)(Camera& camera, CullResults& results) = nullptr;
    // The halos join the registry's renderables when it is made and leave it
    // before it goes; a registry made before the lights are up gets them when
    // the lights come up.
    void (*createHalos)(CameraRenderRegistry& registry) = nullptr;
    void (*destroyHalos)(CameraRenderRegistry* registry) = nullptr;
    // After the off-screen cameras, before those on screen.
    void (*updateRealtimeProbes)() = nullptr;

    // Render loops, installed while the program starts, before its first
    // camera is made (a camera made without them has no loop).
    RenderLoop* (*createRenderLoop)(Camera& camera) = nullptr;
    void (*deleteRenderLoop)(RenderLoop* loop) = nullptr;
    void (*render)(Camera& camera, CullResults& results, ShaderPassContext& passContext,
                   const CameraMatricesSnapshot* snapshot, int renderFlags) = nullptr;
    void (*releaseRenderTemporaries)(Camera& camera) = nullptr;
    RenderTexture* (*renderLoopTextureSlot)(const RenderLoop& loop, int slot) = nullptr;
};

CameraRenderHooks& GetCameraRenderHooks();

// Logs once that the named step has no slot filled; the caller skips it.
void ReportMissingCameraRenderHook(const char* step);

// The installed render of one culled camera, or the report that none is.
void RenderCameraThroughHooks(Camera& camera, CullResults& results, ShaderPassContext& passContext,
                              const CameraMatricesSnapshot* snapshot, int renderFlags);
