/*
 * Converts controller data stored in older layouts and checks a whole controller before it is
 * used. Checking runs from the outside in: state machines first, then their transitions, states
 * and blend trees, and the layers last, because the layer check dereferences machines and states
 * that the earlier pass has proved present. The first failure stops the walk, and its message is
 * wrapped by each enclosing level, so the final text names the path down to the faulty record. A
 * controller that fails is emptied rather than repaired.
 */
#include "Runtime/Animation/Kinetra/Controller/ControllerConstant.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Foundation/Logging/LogAssert.h"

namespace kinetra
{
// Rewrites the nodes in place. Null trees, null nodes and IDs that no leaf info lists are passed
// over unchanged.
void ConvertLeafClipIDs(BlendTreeConstant* const* trees, uint32_t treeCount,
                        const LeafInfoConstant* leafInfos, uint32_t leafInfoCount)
{
    for (uint32_t t = 0; t < treeCount; ++t)
    {
        if (trees[t] == nullptr)
            continue;
        const BlendTreeConstant& tree = *trees[t];
        for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
        {
            BlendTreeNodeConstant* node = tree.m_NodeArray[n].Get();
            if (node == nullptr)
                continue;
            // Every listing is compared with the stored ID, so the last one decides.
            const uint32_t stored = node->m_ClipID;
            // The comparison uses the ID read before the loop, not the field being rewritten, so a
            // freshly written index can't be mistaken for another ID. With offset 5 and IDs {40,
            // 5}, a stored 40 becomes 5 and stays 5; comparing with the updated field would turn
            // it into 6.
            for (uint32_t l = 0; l < leafInfoCount; ++l)
            {
                const LeafInfoConstant& info = leafInfos[l];
                for (uint32_t e = 0; e < info.m_Count; ++e)
                    if (info.m_IDArray[e] == stored)
                        node->m_ClipID = info.m_IndexOffset + e;
            }
        }
    }
}

// Null trees count as nothing, and no trees at all give 0.
uint32_t GetMaxNodeCount(const OffsetPtr<OffsetPtr<BlendTreeConstant>>& trees, uint32_t treeCount)
{
    uint32_t largest = 0;
    for (uint32_t t = 0; t < treeCount; ++t)
        if (const BlendTreeConstant* tree = trees[t].Get())
            largest = std::max(largest, tree->m_NodeCount);
    return largest;
}

// The steps are cumulative: data of version 1 passes through both the cycle offset reset and the
// clip ID conversion, version 2 only through the latter.
void StateConstant::UpgradeStoredVersion(ConvertingRead& transfer)
{
    if (transfer.IsVersionSmallerOrEqual(1))
        m_CycleOffset = 0;
    // Newer data must leave here, since its leaves would otherwise have clip-table indices looked
    // up as if they were clip IDs.
    if (!transfer.IsVersionSmallerOrEqual(2))
        return;
    // The leaf infos stay in the blob allocator with the rest of the blob.
    OffsetPtr<LeafInfoConstant> leafInfos;
    uint32_t leafInfoCount = 0;
    TransferOffsetPtrArray(transfer, "m_LeafInfoArray", leafInfos, leafInfoCount);
    // One leaf info per motion set. The index array is not resized, so a
    // larger leaf-info count would let every later reader run past it: the
    // smaller count is kept.
    m_BlendTreeIndexCount = std::min(m_BlendTreeIndexCount, leafInfoCount);
    if (m_BlendTreeCount == 0 || leafInfoCount == 0)
        return;
    // Offset pointers are resolved into a fixed stack array, so the conversion needs no allocation
    // whatever the tree count. 130 trees go through in runs of 64, 64 and 2.
    BlendTreeConstant* trees[64];
    for (uint32_t first = 0; first < m_BlendTreeCount; first += 64)
    {
        const uint32_t run = std::min<uint32_t>(64, m_BlendTreeCount - first);
        for (uint32_t i = 0; i < run; ++i)
            trees[i] = m_BlendTreeConstantArray[first + i].Get();
        ConvertLeafClipIDs(trees, run, leafInfos.Get(), leafInfoCount);
    }
}

namespace
{
// Fills the message and answers false.
template <class... Args> bool Fail(char* message, size_t size, const char* format, Args... args)
{
    // A null or zero-sized buffer skips the text but still reports the failure. Longer text is cut
    // to the buffer and stays terminated.
    if (message != nullptr && size != 0)
        std::snprintf(message, size, format, args...);
    return false;
}

// Destinations share one number range: plain state indices lie below kSelectorStateBase, selector
// indices are stored with that base added, and kNoIndex means no destination.
bool IsStateReference(uint32_t destination, uint32_t stateCount, uint32_t selectorCount)
{
    // This test has to come first. kNoIndex is the largest uint32_t, so it would otherwise fall
    // into the selector branch and be rejected.
    if (destination == kNoIndex)
        return true;
    // The comparison guarantees that the subtraction can't wrap. With 3 selectors, base + 2 passes
    // and base + 3 fails.
    if (destination >= kSelectorStateBase)
        return destination - kSelectorStateBase < selectorCount;
    return destination < stateCount;
}

// Checks presence only, not what a condition holds; an empty list passes.
bool AreConditionsPresent(const OffsetPtr<OffsetPtr<ConditionConstant>>& conditions, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (conditions[i].IsNull())
            return false;
    return true;
}

// Evaluation indexes the blend data by child, so each array the blend type reads must match the
// node's own child count. Data belonging to other blend types is not looked at.
bool IsNodeDataSized(const BlendTreeNodeConstant& node, uint32_t nodeIndex, char* message, size_t size)
{
    const uint32_t n = node.m_ChildCount;
    switch (node.m_BlendType)
    {
    case kBlend1d:
        if (node.m_Blend1dData.IsNull() || node.m_Blend1dData->m_ChildCount != n)
            return Fail(message, size, "Blend1dDataConstant of node %u holds no threshold per child",
                        nodeIndex);
        return true;
    case Blend2dDirectional:
        // Reads the positions only (and the magnitudes when there is one per child).
        if (node.m_Blend2dData.IsNull() || node.m_Blend2dData->m_ChildCount != n)
            return Fail(message, size, "Blend2dDataConstant of node %u holds no position per child",
                        nodeIndex);
        return true;
    case Blend2dPolarBand:
    case Blend2dCartesianBand:
    {
        const Blend2dDataConstant* data = node.m_Blend2dData.Get();
        // Multiplied in 64 bits because 65536 children would give a 32-bit product of 0, which an
        // empty pair array would then match.
        const uint64_t pairs = static_cast<uint64_t>(n) * n;
        // The null test leads so that the later operands can dereference data, and the neighbour
        // list count is settled here before the loop below indexes that array by child.
        if (data == nullptr || data->m_ChildCount != n || data->m_ChildMagnitudeCount != n ||
            data->m_ChildPairCount != pairs || data->m_ChildPairAvgMagInvCount != pairs ||
            data->m_ChildNeighborListCount != n)
            return Fail(message, size,
                        "Blend2dDataConstant of node %u is not sized by its %u children (n and n x n)",
                        nodeIndex, n);
        // Neighbours are themselves child indices, so each must be below n. An empty list is
        // accepted.
        for (uint32_t c = 0; c < n; ++c)
        {
            const MotionNeighborList& list = data->m_ChildNeighborListArray[c];
            for (uint32_t k = 0; k < list.m_Count; ++k)
                if (list.m_NeighborArray[k] >= n)
                    return Fail(message, size, "MotionNeighborList %u of node %u names child %u of %u", c,
                                nodeIndex, list.m_NeighborArray[k], n);
        }
        return true;
    }
    case BlendDirect:
        if (node.m_BlendDirectData.IsNull() || node.m_BlendDirectData->m_ChildCount != n)
            return Fail(message, size, "BlendDirectDataConstant of node %u holds no parameter per child",
                        nodeIndex);
        return true;
    // The type comes from stored data and may hold a value outside the enumeration.
    default:
        return Fail(message, size, "BlendTreeNodeConstant %u has blend type %u", nodeIndex, node.m_BlendType);
    }
}
} // namespace

// Stops at the first bad node and describes it in the message. A tree without nodes passes.
bool IsBlendTreeValid(const BlendTreeConstant& tree, uint32_t clipCount, char* message, size_t size)
{
    for (uint32_t i = 0; i < tree.m_NodeCount; ++i)
    {
        const BlendTreeNodeConstant* node = tree.m_NodeArray[i].Get();
        if (node == nullptr)
            return Fail(message, size, "BlendTreeNodeConstant %u is missing", i);
        if (node->IsLeaf())
        {
            // Passing kNoIndex as clipCount turns the range check off, for callers that don't know
            // the size of the clip table.
            if (clipCount != kNoIndex && node->m_ClipID >= clipCount)
                return Fail(message, size, "BlendTreeNodeConstant %u names clip %u of %u", i, node->m_ClipID,
                            clipCount);
            // A leaf's children and blend data are not examined.
            continue;
        }
        for (uint32_t c = 0; c < node->m_ChildCount; ++c)
        {
            const uint32_t child = node->m_ChildIndices[c];
            // Requiring child > parent rules out cycles and lets one forward pass over the array
            // meet every parent before its children. In a tree of 6 nodes, node 3 may name 4 or 5,
            // but not 2, 3 or 6.
            if (child <= i || child >= tree.m_NodeCount)
                return Fail(message, size,
                            "BlendTreeNodeConstant %u has child %u (children follow their parent)", i, child);
        }
        // A blend node without children needs no blend data, so even its blend type goes
        // unchecked.
        if (node->m_ChildCount != 0 && !IsNodeDataSized(*node, i, message, size))
            return false;
    }
    return true;
}

namespace
{
// The null test must stay first, as the other operands dereference the transition.
bool IsTransitionValid(const TransitionConstant* transition, uint32_t stateCount, uint32_t selectorCount)
{
    return transition != nullptr &&
           IsStateReference(transition->m_DestinationState, stateCount, selectorCount) &&
           AreConditionsPresent(transition->m_ConditionConstantArray, transition->m_ConditionCount);
}

bool IsStateMachineValid(const StateMachineConstant& machine, uint32_t clipCount, char* message, size_t size)
{
    const uint32_t states = machine.m_StateCount;
    const uint32_t selectors = machine.m_SelectorStateCount;
    // A machine without states has no default to check, so any m_DefaultState is accepted there.
    if (states != 0 && machine.m_DefaultState >= states)
        return Fail(message, size, "m_DefaultState %u of %u states", machine.m_DefaultState, states);
    for (uint32_t t = 0; t < machine.m_AnyStateTransitionCount; ++t)
        if (!IsTransitionValid(machine.m_AnyStateTransitionConstantArray[t].Get(), states, selectors))
            return Fail(message, size,
                        "TransitionConstant %u of the any-state transitions has an unknown destination", t);
    for (uint32_t s = 0; s < selectors; ++s)
    {
        const SelectorStateConstant* selector = machine.m_SelectorStateConstantArray[s].Get();
        if (selector == nullptr)
            return Fail(message, size, "SelectorStateConstant %u is missing", s);
        for (uint32_t t = 0; t < selector->m_TransitionCount; ++t)
        {
            const SelectorTransitionConstant* transition = selector->m_TransitionConstantArray[t].Get();
            if (transition == nullptr || !IsStateReference(transition->m_Destination, states, selectors) ||
                !AreConditionsPresent(transition->m_ConditionConstantArray, transition->m_ConditionCount))
                return Fail(message, size,
                            "SelectorTransitionConstant %u of selector %u has an unknown destination", t, s);
        }
    }
    for (uint32_t s = 0; s < states; ++s)
    {
        const StateConstant* state = machine.m_StateConstantArray[s].Get();
        if (state == nullptr)
            return Fail(message, size, "StateConstant %u is missing", s);
        for (uint32_t t = 0; t < state->m_TransitionCount; ++t)
            if (!IsTransitionValid(state->m_TransitionConstantArray[t].Get(), states, selectors))
                return Fail(message, size,
                            "TransitionConstant %u of StateConstant %u has an unknown destination", t, s);
        // Each motion set needs its own entry; surplus entries are allowed, but the loop below
        // checks them too.
        if (state->m_BlendTreeIndexCount < machine.m_MotionSetCount)
            return Fail(message, size, "StateConstant %u has %u blend-tree indices for %u motion sets", s,
                        state->m_BlendTreeIndexCount, machine.m_MotionSetCount);
        for (uint32_t i = 0; i < state->m_BlendTreeIndexCount; ++i)
        {
            const int32_t index = state->m_BlendTreeConstantIndexArray[i];
            // -1 is the one negative value allowed and stands for no tree. The sign is tested
            // before the cast, which would otherwise turn -1 into a huge index and reject it.
            if (index < -1 || (index >= 0 && static_cast<uint32_t>(index) >= state->m_BlendTreeCount))
                return Fail(message, size, "StateConstant %u has blend-tree index %d of %u", s, index,
                            state->m_BlendTreeCount);
        }
        for (uint32_t b = 0; b < state->m_BlendTreeCount; ++b)
        {
            const BlendTreeConstant* tree = state->m_BlendTreeConstantArray[b].Get();
            if (tree == nullptr)
                return Fail(message, size, "BlendTreeConstant %u of StateConstant %u is missing", b, s);
            // The inner text needs its own buffer because snprintf must not read from the buffer
            // it writes to. The precision in the format below caps the quoted part, leaving more
            // room for the tree and state numbers.
            char inner[160];
            if (!IsBlendTreeValid(*tree, clipCount, inner, sizeof(inner)))
                return Fail(message, size, "%.120s (BlendTreeConstant %u of StateConstant %u)", inner, b, s);
        }
    }
    return true;
}
} // namespace

// Both loops also test result.valid, so the first failure ends the check and its message is not
// overwritten.
ControllerValidation ValidateControllerConstant(const ControllerConstant& constant, uint32_t clipCount)
{
    ControllerValidation result;
    char* message = result.message;
    const size_t size = sizeof(result.message);
    for (uint32_t m = 0; m < constant.m_StateMachineCount && result.valid; ++m)
    {
        const StateMachineConstant* machine = constant.m_StateMachineArray[m].Get();
        char inner[200];
        if (machine == nullptr)
            result.valid = Fail(message, size, "StateMachineConstant %u is missing", m);
        else if (!IsStateMachineValid(*machine, clipCount, inner, sizeof(inner)))
            result.valid = Fail(message, size, "StateMachineConstant %u: %.200s", m, inner);
    }
    // Runs only when every machine passed, which is why the machine and its states can be
    // dereferenced below without null tests.
    for (uint32_t l = 0; l < constant.m_LayerCount && result.valid; ++l)
    {
        const LayerConstant* layer = constant.m_LayerArray[l].Get();
        if (layer == nullptr)
            result.valid = Fail(message, size, "LayerConstant %u is missing", l);
        else if (layer->m_StateMachineIndex >= constant.m_StateMachineCount)
            result.valid =
                Fail(message, size, "LayerConstant %u: m_StateMachineIndex %u of %u state machines", l,
                     layer->m_StateMachineIndex, constant.m_StateMachineCount);
        else
        {
            // Every state of the machine is looked up at the layer's motion set.
            const StateMachineConstant& machine = *constant.m_StateMachineArray[layer->m_StateMachineIndex];
            // The layer's set is compared with each state's own index count, not with
            // m_MotionSetCount: set 2 fails on a state with 2 indices and passes on one with 3.
            const uint32_t set = layer->m_StateMachineMotionSetIndex;
            for (uint32_t s = 0; s < machine.m_StateCount && result.valid; ++s)
                if (set >= machine.m_StateConstantArray[s]->m_BlendTreeIndexCount)
                    result.valid =
                        Fail(message, size,
                             "LayerConstant %u: m_StateMachineMotionSetIndex %u past the blend-tree "
                             "indices of StateConstant %u",
                             l, set, s);
        }
    }
    return result;
}

// Logs the reason and leaves a controller with no layers and no state machines. A valid controller
// is left untouched.
void ControllerConstant::RejectIfInvalid()
{
    const ControllerValidation validation = ValidateControllerConstant(*this);
    if (validation.valid)
        return;
    char message[320];
    std::snprintf(message, sizeof(message), "The controller constant is dropped: %s.", validation.message);
    ErrorString(message);
    // Counts and arrays are cleared together, so a loop bounded by a count never reaches a null
    // array.
    m_LayerCount = 0;
    m_LayerArray.Set(nullptr);
    m_StateMachineCount = 0;
    m_StateMachineArray.Set(nullptr);
}
} // namespace kinetra
