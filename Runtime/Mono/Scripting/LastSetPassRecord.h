#pragma once

#include <cstdint>

// The pass last set by a script for immediate drawing: the shader it came from
// and the channel assignments of the applied pass (null: no pass is set).
// Shaders clear the pointer when the runtime form it points into goes away.
//
// Main thread only.
struct LastSetPassRecord
{
    int32_t shaderInstanceID = 0;
    const void* channelAssignments = nullptr;
};

LastSetPassRecord& GetLastSetPassRecord();
