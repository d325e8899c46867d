#pragma once

#include <cstdint>

// The manager of the scene's LOD groups, as far as the quality settings set
// it up: the bias applied to every group's switch distances and the most
// detailed level allowed. It exists only while the renderer scene does.
struct LODGroupManager
{
    float lodBias = 1.0f;
    int32_t maximumLOD = 0;
};

// The live manager, or null while none exists. Main thread.
inline LODGroupManager*& LODGroupManagerInstance()
{
    static LODGroupManager* instance = nullptr;
    return instance;
}

inline LODGroupManager* GetLODGroupManagerPtr() { return LODGroupManagerInstance(); }
