#pragma once

#include <cstdint>

#include "Runtime/Foundation/Hashing/Hash128.h"
#include "Runtime/Lighting/GI/GIDebugTextures.h"

class EnlightenRuntimeManager;
class MeshRenderer;
class Texture2D;

// A debugging aid of the realtime GI: after a camera rendered it overlays
// one GI texture of one system in the screen's corner, a wire box around the
// system's renderer and the renderer's lightmap UVs, and steps through the
// scene's lit systems at an interval. The record lives from engine start-up
// to clean-up; it is created switched off with no renderer, and nothing in
// the engine switches it on (tests set its fields). Main thread.
struct GICycler
{
    int32_t rendererInstanceID = 0;
    int32_t viewMode = kGIDebugTextureAtlas0;
    Hash128 systemHash;
    Hash128 textureKey;
    Texture2D* texture = nullptr;
    int32_t filterMode = 0;
    bool enabled = false;
    bool paused = false;
    int32_t currentIndex = 0;
    float interval = 2.0f;
    double nextStepTime = 0.0;
};

bool GICyclerExists();
// Frees the cached debug texture and the debug materials (made again on use).
void ReleaseGICyclerResources();
GICycler& GetGICycler();

// The per-camera hook: nothing unless the application plays and the GI
// runtime exists; steps when due, rebuilds the debug texture when its key
// changed and draws the views.
void UpdateGICycler(GICycler& cycler);
// Moves `step` entries through the renderer entries of the GI scene mapping
// (wrapping around); takes the entry's renderer and system when the
// renderer exists.
void StepGICycler(GICycler& cycler, int step);
// The debug texture of the view mode for a system of the manager; null
// without its data or content.
Texture2D* CreateGICyclerTexture(EnlightenRuntimeManager& manager, const Hash128& systemHash, int viewMode);
