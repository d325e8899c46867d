/*
 * Turns the current parameter values into a weighted list of clips and one blended duration.
 * EvaluateBlendTree walks the nodes once from the root: an inner node reads its parameters, has
 * its children's weights computed by its blend type and multiplies them by its own weight, and a
 * leaf with a positive weight is written to the output. The workspace holds the scratch arrays for
 * this walk and is overwritten by each evaluation, so one workspace must not serve two evaluations
 * at the same time. The output keeps its leaves until the next evaluation clears them.
 */
#include "Runtime/Animation/Kinetra/Controller/BlendTree.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Animation/Kinetra/Clip/ClipMuscle.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace kinetra
{
namespace
{
constexpr float kPi = 3.14159265358979f;

// The storage comes back raw, so each element is copy-constructed in place; the result is null
// when the allocation fails.
template <class T> T* AllocateFilled(memory::Allocator& allocator, uint32_t count, const T& value)
{
    T* storage = memory::AllocateArray<T>(allocator, count, 4);
    if (storage != nullptr)
        for (uint32_t i = 0; i < count; ++i)
            new (storage + i) T(value);
    return storage;
}

float Length(const Vector2f& v)
{
    return std::sqrt(::Dot(v, v));
}

bool IsZero(const Vector2f& v)
{
    return v.x == 0 && v.y == 0;
}

void FillEvenly(float* weights, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = 1.0f / static_cast<float>(count);
}

// Scales the weights to a sum of 1: 1 and 3 become 0.25 and 0.75. A sum that is not positive, or
// is NaN, cannot be divided by, and the children share evenly instead.
void Normalize(float* weights, uint32_t count)
{
    float sum = 0;
    for (uint32_t i = 0; i < count; ++i)
        sum += weights[i];
    if (sum > 0)
        for (uint32_t i = 0; i < count; ++i)
            weights[i] /= sum;
    else
        FillEvenly(weights, count);
}
} // namespace

// The input only refers to the parameters and values; both must outlive it, and destroying it
// releases neither.
BlendTreeInput* CreateBlendTreeInput(const ValueArrayConstant* parameters, const ValueArray* values,
                                     memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(BlendTreeInput), alignof(BlendTreeInput));
    if (storage == nullptr)
        return nullptr;
    BlendTreeInput* input = new (storage) BlendTreeInput();
    input->m_Parameters = parameters;
    input->m_Values = values;
    return input;
}

void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator)
{
    allocator.Deallocate(input);
}

BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(BlendTreeOutput), alignof(BlendTreeOutput));
    if (storage == nullptr)
        return nullptr;
    BlendTreeOutput* output = new (storage) BlendTreeOutput();
    if (capacity != 0)
    {
        output->m_Leaves = AllocateFilled(allocator, capacity, BlendTreeLeaf());
        if (output->m_Leaves == nullptr)
        {
            allocator.Deallocate(output);
            return nullptr;
        }
    }
    // The capacity is the number of leaves EvaluateBlendTree may write, so it is set only once the
    // array exists.
    output->m_Capacity = capacity;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    allocator.Deallocate(output->m_Leaves);
    allocator.Deallocate(output);
}

// One capacity covers all four arrays. It has to be at least the tree's node count and the largest
// child count of a node, since the arrays are indexed by both.
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t capacity, memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(BlendTreeWorkspace), alignof(BlendTreeWorkspace));
    if (storage == nullptr)
        return nullptr;
    BlendTreeWorkspace* workspace = new (storage) BlendTreeWorkspace();
    if (capacity != 0)
    {
        workspace->m_NodeWeights = AllocateFilled(allocator, capacity, 0.0f);
        workspace->m_ChildWeights = AllocateFilled(allocator, capacity, 0.0f);
        workspace->m_LimitingNeighbors = AllocateFilled(allocator, capacity, int32_t(0));
        workspace->m_Points = AllocateFilled(allocator, capacity, Vector2f(0, 0));
        // The four requests are tested together, and the destroy function then releases those that
        // succeeded along with the workspace.
        if (workspace->m_NodeWeights == nullptr || workspace->m_ChildWeights == nullptr ||
            workspace->m_LimitingNeighbors == nullptr || workspace->m_Points == nullptr)
        {
            DestroyBlendTreeWorkspace(workspace, allocator);
            return nullptr;
        }
    }
    workspace->m_Capacity = capacity;
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    allocator.Deallocate(workspace->m_Points);
    allocator.Deallocate(workspace->m_LimitingNeighbors);
    allocator.Deallocate(workspace->m_ChildWeights);
    allocator.Deallocate(workspace->m_NodeWeights);
    allocator.Deallocate(workspace);
}

// Looks a parameter up in two steps: the ID gives a position in the constant's entries, and the
// entry's index selects the float. On failure the value is left as it was, which lets callers
// preset a default.
bool GetFloatParameter(const BlendTreeInput& input, uint32_t id, float& value)
{
    if (input.m_Parameters == nullptr || input.m_Values == nullptr)
        return false;
    const int32_t position = FindValueIndex(input.m_Parameters, id);
    if (position < 0)
        return false;
    const ValueConstant& entry = input.m_Parameters->m_ValueArray[static_cast<uint32_t>(position)];
    // Each value type has its own array, so the index of an entry of another type would select an
    // unrelated float.
    if (entry.m_Type != kFloatType || entry.m_Index >= input.m_Values->m_FloatCount)
        return false;
    value = input.m_Values->m_FloatValues[entry.m_Index];
    return true;
}

// Linear blend between the two thresholds around x; they must be in ascending order. With
// thresholds 0, 1, 3 and x = 2, child 0 gets 0, child 1 gets (2 - 3) / (1 - 3) = 0.5 and child 2
// gets (2 - 1) / (3 - 1) = 0.5.
void ComputeBlend1DWeights(const Blend1dDataConstant& data, float x, float* childWeights)
{
    const uint32_t n = data.m_ChildCount;
    if (n == 0)
        return;
    const float* t = data.m_ChildThresholdArray.Get();
    // Beyond either end the outermost child takes the full weight instead of the line being
    // extrapolated.
    x = std::min(std::max(x, t[0]), t[n - 1]);
    for (uint32_t i = 0; i < n; ++i)
    {
        float bound;
        if (x >= t[i])
        {
            // The last child has no upper neighbour to read; after the clamp x can only equal its
            // threshold here.
            if (i == n - 1)
            {
                childWeights[i] = 1;
                continue;
            }
            bound = t[i + 1];
            // x lies beyond the next threshold, so this child is not one of the two around it.
            if (x > bound)
            {
                childWeights[i] = 0;
                continue;
            }
        }
        else
        {
            if (i == 0)
            {
                childWeights[i] = 1;
                continue;
            }
            bound = t[i - 1];
            if (x < bound)
            {
                childWeights[i] = 0;
                continue;
            }
        }
        // The bound is the neighbour on x's side, so the weight is 1 at the child's own threshold
        // and 0 at the neighbour's. Equal thresholds leave no span to divide by.
        childWeights[i] = t[i] == bound ? 1.0f : (x - bound) / (t[i] - bound);
    }
}

// Finds the nearest child direction on each side of the input and blends these two with a child at
// the origin, as the corners of a triangle. The other children stay at 0 unless no child stands at
// the origin.
void ComputeBlend2dDirectionalWeights(const Blend2dDataConstant& data, float x, float y, float* childWeights)
{
    const uint32_t n = data.m_ChildCount;
    const Vector2f* positions = data.m_ChildPositionArray.Get();
    for (uint32_t i = 0; i < n; ++i)
        childWeights[i] = 0;
    if (n == 0)
        return;
    if (n == 1)
    {
        childWeights[0] = 1;
        return;
    }
    // An input at the origin has no direction to compare, so it is settled before the search: a
    // child at the origin takes everything, otherwise all share evenly.
    if (x == 0 && y == 0)
    {
        for (uint32_t i = 0; i < n; ++i)
            if (IsZero(positions[i]))
            {
                childWeights[i] = 1;
                return;
            }
        FillEvenly(childWeights, n);
        return;
    }
    const float* magnitudes = data.m_ChildMagnitudeCount == n ? data.m_ChildMagnitudeArray.Get() : nullptr;
    int32_t centre = -1;
    int32_t left = -1;
    int32_t right = -1;
    float leftDot = -100000.0f;
    float rightDot = -100000.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vector2f& position = positions[i];
        if (IsZero(position))
        {
            // A second child at the origin ends the computation with the zeros written at the
            // start.
            if (centre >= 0)
                return;
            centre = static_cast<int32_t>(i);
            continue;
        }
        // The stored magnitude is the position's length (computed when authored).
        float length = magnitudes != nullptr ? magnitudes[i] : 0.0f;
        // Also catches a NaN and the absent table. The position is not zero here, so its own
        // length can be used.
        if (!(length > 0))
            length = Length(position);
        const float inverse = 1.0f / length;
        // d is the input's length times the cosine of the angle between them, so the largest d
        // means the smallest angle. The sign of c tells on which side of the child the input lies;
        // a child exactly in line has c = 0 and counts as right.
        const float d = (position.x * x + position.y * y) * inverse;
        const float c = (position.x * y - position.y * x) * inverse;
        if (c > 0)
        {
            if (d > leftDot)
            {
                leftDot = d;
                left = static_cast<int32_t>(i);
            }
        }
        else if (d > rightDot)
        {
            rightDot = d;
            right = static_cast<int32_t>(i);
        }
    }
    // Stays 1 when a neighbour is found on one side only or the two span no triangle, so the
    // origin's share then takes the whole input.
    float centreWeight = 1;
    if (left >= 0 && right >= 0)
    {
        const Vector2f& l = positions[left];
        const Vector2f& r = positions[right];
        const float determinant = l.x * r.y - l.y * r.x;
        // Opposite neighbours span no triangle with the centre: the centre
        // (or every child) takes the input.
        if (determinant != 0)
        {
            // Solves input = wl * l + wr * r. With l = (1, 0), r = (0, 1) and input (0.25, 0.5)
            // the determinant is 1, wl = 0.25, wr = 0.5, and 0.25 remains for the centre.
            float wl = (r.y * x - r.x * y) / determinant;
            float wr = (l.x * y - l.y * x) / determinant;
            centreWeight = 1 - wl - wr;
            if (centreWeight < 0)
            {
                // The input lies beyond the line between the two children. For input (1, 1) in the
                // example above, wl = wr = 1 and the centre would be -1; it becomes 0 and the pair
                // is scaled to 0.5 each.
                centreWeight = 0;
                const float sum = wl + wr;
                wl /= sum;
                wr /= sum;
            }
            else if (centreWeight > 1)
            {
                // The two neighbours are more than half a turn apart around the input, which makes
                // both weights negative; the centre takes over completely.
                centreWeight = 1;
                wl = 0;
                wr = 0;
            }
            childWeights[left] = wl;
            childWeights[right] = wr;
        }
    }
    // Without a child at the origin its share is spread over all children on top of what they
    // have. In the example above, the 0.25 adds 0.125 to each of two children: 0.375 and 0.625.
    if (centre >= 0)
        childWeights[centre] = centreWeight;
    else
        for (uint32_t i = 0; i < n; ++i)
            childWeights[i] += centreWeight / static_cast<float>(n);
}

// Gives each child the smallest influence that its neighbours leave it, measured in angle and
// magnitude rather than in x and y, and then scales the results to a sum of 1. The workspace
// arrays must hold at least the data's child count.
void ComputeBlend2dPolarBandWeights(const Blend2dDataConstant& data, float x, float y, float* childWeights,
                                    BlendTreeWorkspace& workspace)
{
    const uint32_t n = data.m_ChildCount;
    if (n == 0)
        return;
    const Vector2f p(x, y);
    const float magnitude = Length(p);
    const bool inputAtOrigin = IsZero(p);
    const Vector2f* positions = data.m_ChildPositionArray.Get();
    const float* magnitudes = data.m_ChildMagnitudeArray.Get();
    Vector2f* points = workspace.m_Points;
    for (uint32_t i = 0; i < n; ++i)
    {
        float angle = 0;
        if (!inputAtOrigin && !IsZero(positions[i]))
        {
            const float cosine = ::Dot(positions[i], p) / (magnitude * magnitudes[i]);
            // Rounding can push the cosine slightly outside -1 .. 1, where acos returns NaN.
            angle = std::acos(std::min(1.0f, std::max(-1.0f, cosine)));
            // acos gives no sign; the cross product adds it, positive when the input is
            // counter-clockwise from the child.
            if (positions[i].x * y - positions[i].y * x < 0)
                angle = -angle;
        }
        // The input as seen from child i: signed angle first, difference of magnitudes second. The
        // angle stays 0 when either of them is at the origin.
        points[i] = Vector2f(angle, magnitude - magnitudes[i]);
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        // Starts from the angle alone, so a child opposite to the input begins at 0 and one in
        // line with it at 1, even if it has no neighbours.
        float h = 1 - std::fabs(points[i].x) / kPi;
        int32_t limiting = -1;
        const MotionNeighborList& neighbours = data.m_ChildNeighborListArray[i];
        for (uint32_t k = 0; k < neighbours.m_Count; ++k)
        {
            const uint32_t j = neighbours.m_NeighborArray[k];
            // The pair tables are n by n with the neighbour as the row: for n = 4, i = 1 and j = 2
            // the entry is 2 * 4 + 1 = 9.
            const Vector2f& v = data.m_ChildPairVectorArray[j * n + i];
            const float a = data.m_ChildPairAvgMagInvArray[j * n + i];
            float vx = v.x;
            float angle = points[i].x;
            // A point at the origin has no angle, so the stored angle between the pair is replaced
            // by one measured from the input to the child that does have a direction. An input at
            // the origin is instead treated as lying at the pair's own angle.
            if (IsZero(positions[i]))
                vx = points[j].x;
            else if (IsZero(positions[j]))
                vx = points[i].x;
            else if (v.x == 0 || inputAtOrigin)
                angle = vx;
            const float lengthSquared = v.y * v.y + vx * vx;
            // The pair does not differ in angle or magnitude, so there is no direction to project
            // on and the neighbour sets no limit.
            if (lengthSquared == 0)
                continue;
            // Projects the input's offset on the line from child i to child j. With v = (0, 1), a
            // = 1 and the input 0.25 further out than the child, hj = 1 - 0.25 = 0.75; at an
            // offset of 1 it reaches 0.
            const float hj = 1 - (v.y * points[i].y * a + vx * angle) / lengthSquared;
            if (hj <= 0)
            {
                // No later neighbour could lower the weight further, so the search ends.
                h = 0;
                limiting = static_cast<int32_t>(j);
                break;
            }
            if (hj < h)
            {
                h = hj;
                limiting = static_cast<int32_t>(j);
            }
        }
        childWeights[i] = h;
        // The neighbour that set the final weight, or -1 when none lowered it.
        workspace.m_LimitingNeighbors[i] = limiting;
    }
    Normalize(childWeights, n);
}

// The same smallest-influence scheme as the polar band, but with plain x and y offsets and no
// starting penalty for the angle. It uses the workspace in the same way and needs the same room in
// it.
void ComputeBlend2dCartesianBandWeights(const Blend2dDataConstant& data, float x, float y,
                                        float* childWeights, BlendTreeWorkspace& workspace)
{
    const uint32_t n = data.m_ChildCount;
    if (n == 0)
        return;
    const Vector2f* positions = data.m_ChildPositionArray.Get();
    Vector2f* points = workspace.m_Points;
    for (uint32_t i = 0; i < n; ++i)
        points[i] = Vector2f(x - positions[i].x, y - positions[i].y);
    for (uint32_t i = 0; i < n; ++i)
    {
        float h = 1;
        int32_t limiting = -1;
        const MotionNeighborList& neighbours = data.m_ChildNeighborListArray[i];
        for (uint32_t k = 0; k < neighbours.m_Count; ++k)
        {
            const uint32_t j = neighbours.m_NeighborArray[k];
            if (j == i)
                continue;
            // With a pair vector (2, 0) and a stored factor of 0.25, an input 0.5 along it gives 1
            // - 1 * 0.25 = 0.75, and one at (2, 0) gives 0. An input on the far side gives more
            // than 1, which leaves h unchanged.
            const float hj = 1 - ::Dot(points[i], data.m_ChildPairVectorArray[j * n + i]) *
                                     data.m_ChildPairAvgMagInvArray[j * n + i];
            if (hj < 0)
            {
                h = 0;
                limiting = static_cast<int32_t>(j);
                break;
            }
            if (hj < h)
            {
                h = hj;
                limiting = static_cast<int32_t>(j);
            }
        }
        childWeights[i] = h;
        workspace.m_LimitingNeighbors[i] = limiting;
    }
    // Every weight 0 (an input outside every band) would divide by zero:
    // the children share the input evenly, as in the polar band.
    Normalize(childWeights, n);
}

// Chooses the computation by blend type; the 1D blend ignores y. Direct blending needs the
// parameter values and is handled by ComputeDirectWeights, so here that type falls to the default
// and gives zeros.
void ComputeBlendWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace,
                         float* childWeights, float x, float y)
{
    switch (node.m_BlendType)
    {
    case kBlend1d:
        if (!node.m_Blend1dData.IsNull())
            ComputeBlend1DWeights(*node.m_Blend1dData, x, childWeights);
        break;
    case Blend2dDirectional:
        if (!node.m_Blend2dData.IsNull())
            ComputeBlend2dDirectionalWeights(*node.m_Blend2dData, x, y, childWeights);
        break;
    case Blend2dPolarBand:
        if (!node.m_Blend2dData.IsNull())
            ComputeBlend2dPolarBandWeights(*node.m_Blend2dData, x, y, childWeights, workspace);
        break;
    case Blend2dCartesianBand:
        if (!node.m_Blend2dData.IsNull())
            ComputeBlend2dCartesianBandWeights(*node.m_Blend2dData, x, y, childWeights, workspace);
        break;
    default:
        for (uint32_t i = 0; i < node.m_ChildCount; ++i)
            childWeights[i] = 0;
        break;
    }
}

namespace
{
// An ID outside the table or an empty entry counts as length 0, so such a leaf keeps its weight
// but adds nothing to the duration.
float ClipLength(const BlendTreeClipTable& clips, uint32_t clipID)
{
    if (clipID >= clips.m_Count || clips.m_Clips == nullptr || clips.m_Clips[clipID] == nullptr)
        return 0;
    const ClipMuscleConstant& clip = *clips.m_Clips[clipID];
    return clip.m_StopTime - clip.m_StartTime;
}

// Each child has its own parameter as weight, with a missing one read as 0 and a negative one
// raised to 0.
void ComputeDirectWeights(const BlendTreeNodeConstant& node, const BlendTreeInput& input, float* childWeights)
{
    const BlendDirectDataConstant* data = node.m_BlendDirectData.Get();
    const uint32_t n = node.m_ChildCount;
    float total = 0;
    for (uint32_t j = 0; j < n; ++j)
    {
        float value = 0;
        if (data != nullptr && j < data->m_ChildCount)
        {
            const uint32_t id = data->m_ChildBlendEventIDArray[j];
            if (id == kNoIndex || !GetFloatParameter(input, id, value))
                value = 0;
        }
        childWeights[j] = std::max(value, 0.0f);
        total += value;
    }
    // Only totals above 1 are scaled down: 0.5 and 1.5 become 0.25 and 0.75, while 0.2 and 0.3
    // stay as they are.
    if (total > 1 && data != nullptr && data->m_NormalizedBlendValues)
        for (uint32_t j = 0; j < n; ++j)
            childWeights[j] /= total;
}
} // namespace

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const BlendTreeClipTable& clips)
{
    // Leaves are written from the front, so the first entry with kNoIndex marks the end of the
    // list when it is not full.
    for (uint32_t i = 0; i < output.m_Capacity; ++i)
        output.m_Leaves[i].m_ClipID = kNoIndex;
    output.m_Duration = 0;
    const uint32_t nodeCount = tree.m_NodeCount;
    if (nodeCount > workspace.m_Capacity)
    {
        ErrorString("A blend tree has more nodes than its workspace holds; it is not evaluated.");
        // The caller still gets a non-zero duration, with an empty leaf list.
        output.m_Duration = 1;
        return;
    }
    float* nodeWeights = workspace.m_NodeWeights;
    float* childWeights = workspace.m_ChildWeights;
    for (uint32_t i = 0; i < nodeCount; ++i)
        nodeWeights[i] = 0;
    // Node 0 is the root and carries the whole weight, which the walk hands down.
    if (nodeCount != 0)
        nodeWeights[0] = 1;
    float weightSum = 0;
    uint32_t leafIndex = 0;
    uint32_t written = 0;
    const OffsetPtr<BlendTreeNodeConstant>* nodes = tree.m_NodeArray.Get();
    // A node's weight is final when the walk reaches it only if its parent came earlier, so
    // parents must precede their children in the array. A child listed before its parent would be
    // read as 0.
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        const BlendTreeNodeConstant& node = *nodes[i];
        if (!node.IsLeaf())
        {
            const uint32_t children = node.m_ChildCount;
            // The child-weight scratch holds one weight per node.
            if (children == 0 || children > workspace.m_Capacity)
                continue;
            if (node.m_BlendType == BlendDirect)
                ComputeDirectWeights(node, input, childWeights);
            else
            {
                // A missing parameter reads 0, as the direct blend reads it.
                float x = 0;
                float y = 0;
                // The result can be ignored because a failed lookup leaves the preset 0 in place.
                GetFloatParameter(input, node.m_BlendEventID, x);
                if (node.m_BlendType != kBlend1d)
                    GetFloatParameter(input, node.m_BlendEventYID, y);
                ComputeBlendWeights(node, workspace, childWeights, x, y);
            }
            const uint32_t* childIndices = node.m_ChildIndices.Get();
            const float parentWeight = nodeWeights[i];
            for (uint32_t j = 0; j < children; ++j)
            {
                const uint32_t child = childIndices[j];
                // Weights multiply along the path: a child with 0.5 under a node with 0.4 gets
                // 0.2. It is an assignment and not a sum, so a node is expected to have one
                // parent.
                if (child < nodeCount)
                    nodeWeights[child] = childWeights[j] * parentWeight;
            }
            continue;
        }
        const float weight = nodeWeights[i];
        // Leaves without weight take no entry. Once the output is full, further leaves are dropped
        // and count neither in the duration nor in the weight sum.
        if (weight > 0 && written < output.m_Capacity)
        {
            BlendTreeLeaf& leaf = output.m_Leaves[written++];
            leaf.m_Weight = weight;
            leaf.m_ClipID = node.m_ClipID;
            // The node's duration acts as a stretch factor: 2 plays the clip at scale 0.5. A
            // factor of 0 has no inverse and leaves the scale at 1.
            leaf.m_TimeScale = node.m_Duration != 0 ? 1.0f / node.m_Duration : 1.0f;
            leaf.m_CycleOffset = node.m_CycleOffset;
            leaf.m_Mirror = node.m_Mirror ? 1 : 0;
            // The number of the leaf among all leaves of the tree, not its place in the output.
            // With leaf weights 0, 0.4 and 0.6, output entries 0 and 1 carry input indices 1 and
            // 2.
            leaf.m_InputIndex = leafIndex;
            // Stretched clip length times weight: a clip of 1.5 seconds with factor 2 and weight
            // 0.5 adds 1.5. The absolute value keeps a negative factor from shortening the total.
            output.m_Duration += std::fabs(ClipLength(clips, node.m_ClipID) * node.m_Duration) * weight;
            weightSum += weight;
        }
        // Counted for skipped leaves too, so that a leaf keeps its input index whatever the
        // weights are.
        ++leafIndex;
    }
    if (weightSum != 0)
    {
        // Makes the duration a true average when the weights fall short of 1: one clip of 2
        // seconds at weight 0.5 sums to 1 and is corrected to 2. Sums above 1, which direct
        // blending can give, are not divided. With no weight at all the duration is 1.
        if (weightSum < 1)
            output.m_Duration /= weightSum;
    }
    else
        output.m_Duration = 1;
}
} // namespace kinetra
