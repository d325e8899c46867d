#pragma once

#include <cstdint>

#include "Runtime/Animation/Kinetra/Controller/BlendTreeConstant.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"

// Evaluation of a blend tree: from the current parameter values to one weight
// per leaf clip, with each leaf's time scale, mirror flag and cycle offset and
// the blended duration the state advances by. Nothing is allocated while
// evaluating: the scratch lives in a workspace sized for the largest tree.

namespace kinetra
{
struct ClipMuscleConstant;

struct BlendTreeInput
{
    const ValueArrayConstant* m_Parameters = nullptr;
    const ValueArray* m_Values = nullptr;
};

struct BlendTreeLeaf
{
    float m_Weight = 0;
    // kNoIndex ends the list.
    uint32_t m_ClipID = 0;
    float m_TimeScale = 1;
    uint8_t m_Mirror = 0;
    float m_CycleOffset = 0;
    // The leaf's position among all leaves of the tree, in node order.
    uint32_t m_InputIndex = 0;
};

struct BlendTreeOutput
{
    BlendTreeLeaf* m_Leaves = nullptr;
    uint32_t m_Capacity = 0;
    float m_Duration = 0;
};

struct BlendTreeWorkspace
{
    uint32_t m_Capacity = 0;
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    int32_t* m_LimitingNeighbors = nullptr;
    Vector2f* m_Points = nullptr;
};

// The clips that leaves name by m_ClipID (an entry may be null).
struct BlendTreeClipTable
{
    const ClipMuscleConstant* const* m_Clips = nullptr;
    uint32_t m_Count = 0;
};

BlendTreeInput* CreateBlendTreeInput(const ValueArrayConstant* parameters, const ValueArray* values,
                                     memory::Allocator& allocator);
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator);
BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t capacity, memory::Allocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);

// Fills the output. A tree with more nodes than the workspace holds (or than
// the output takes leaves) is not evaluated: no leaf, duration 1, an error.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const BlendTreeClipTable& clips);

// The child weights of a one- or two-parameter node at (x, y); a direct
// node's are cleared (its weights come from its parameters).
void ComputeBlendWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace,
                         float* childWeights, float x, float y);
void ComputeBlend1DWeights(const Blend1dDataConstant& data, float x, float* childWeights);
void ComputeBlend2dDirectionalWeights(const Blend2dDataConstant& data, float x, float y, float* childWeights);
// The band blends keep each child's point in the workspace and the neighbour
// that limited its weight (-1 none).
void ComputeBlend2dPolarBandWeights(const Blend2dDataConstant& data, float x, float y, float* childWeights,
                                    BlendTreeWorkspace& workspace);
void ComputeBlend2dCartesianBandWeights(const Blend2dDataConstant& data, float x, float y,
                                        float* childWeights, BlendTreeWorkspace& workspace);

// The float value of the parameter with the ID; false when there is none.
bool GetFloatParameter(const BlendTreeInput& input, uint32_t id, float& value);
} // namespace kinetra
