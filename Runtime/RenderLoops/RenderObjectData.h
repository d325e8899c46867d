#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

class Material;
class Shader;
struct VisibleNode;

// Queue indices up to this one are drawn with the opaque objects.
constexpr int kQueueIndexMaxOpaque = 2500;
// The subshader index of an entry whose subshader is not chosen yet.
constexpr uint16_t kSubShaderIndexUnset = 0x7FFF;
// Bit of RenderObjectData::subShaderIndex copied from the node's odd
// negative scale.
constexpr uint16_t kSubShaderOddNegativeScaleBit = 0x8000;

// One queued draw: one material of one visible renderer, with what the loops
// sort and batch by.
struct RenderObjectData
{
    Material* material = nullptr;
    int16_t queueIndex = 0;
    int16_t subsetIndex = 0;
    // Low 15 bits the subshader (kSubShaderIndexUnset = not chosen), bit 15
    // the odd-negative-scale flag.
    uint16_t subShaderIndex = kSubShaderIndexUnset;
    int16_t materialIndex = 0;
    // Static lightmap index in the low 16 bits, realtime in the high 16 bits.
    uint32_t lightmapIndex = 0xFFFFFFFFu;
    uint32_t staticBatchKey = 0;
    float distance = 0.0f;
    // In front of the camera is positive.
    float distanceAlongView = 0.0f;
    VisibleNode* visibleNode = nullptr;
    Shader* shader = nullptr;
    uint16_t extraSortKey = 0;
    uint32_t sortingKey = 0x80008000u;

    int GetSubShaderIndex() const { return subShaderIndex & 0x7FFF; }
    bool HasOddNegativeScale() const { return (subShaderIndex & kSubShaderOddNegativeScaleBit) != 0; }
    uint16_t GetStaticLightmapIndex() const { return static_cast<uint16_t>(lightmapIndex & 0xFFFFu); }
    uint16_t GetDynamicLightmapIndex() const { return static_cast<uint16_t>(lightmapIndex >> 16); }
};

using RenderObjectDataQueue = dynamic_array<RenderObjectData>;
