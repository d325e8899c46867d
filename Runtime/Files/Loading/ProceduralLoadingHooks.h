#pragma once

// What loading asks of the procedural-texture system, which lives above the
// loader: whether it is still generating textures (a load integrates only
// once it is idle) and its main-thread step, which every integration step runs
// while it is busy. The system fills the entries while it exists; null
// entries mean there is none.
//
// Main thread only.
struct ProceduralLoadingHooks
{
    bool (*isProcessing)() = nullptr;
    void (*update)(bool skipAnimation) = nullptr;
};

ProceduralLoadingHooks& GetProceduralLoadingHooks();

// True while a procedural-texture system exists and is generating.
inline bool IsProceduralTextureSystemProcessing()
{
    const ProceduralLoadingHooks& hooks = GetProceduralLoadingHooks();
    return hooks.isProcessing != nullptr && hooks.isProcessing();
}
