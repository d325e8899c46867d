/*
 * Turns plain spec structs held in vectors into the constant records of a controller, all placed
 * in the caller's allocator. A test fills the three public vectors of ControllerBuilder and calls
 * Build, which walks down from layers and machines through states and transitions to blend tree
 * nodes. Records lays out arrays of pointers to records and Fill lays out flat arrays of values;
 * both write the count next to the pointer and leave the pointer null for an empty list. Links
 * between specs are plain indices that are copied as given, so the caller keeps them in range.
 */
#pragma once

// Builds controller constants in a blob allocator for tests and benchmarks:
// layers, state machines with states, transitions, selectors and conditions,
// blend trees (with the two-parameter data an authoring tool would compute)
// and parameters with their default values.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Animation/Kinetra/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/tests/KinetraBuilders.h"

namespace kinetra_testing
{
struct ConditionSpec
{
    uint32_t mode = kinetra::IfTrue;
    uint32_t eventID = 0;
    float threshold = 0;
};

// Serves both the transitions of a state and the any-state transitions of a machine; Transitions
// writes the two lists in the same way.
struct TransitionSpec
{
    uint32_t destination = 0;
    std::vector<ConditionSpec> conditions;
    float duration = 0.25f;
    float offset = 0;
    // Copied whether or not hasExitTime is set; the flag goes into the record separately.
    float exitTime = 0.9f;
    bool hasExitTime = false;
    int32_t interruption = kinetra::InterruptNone;
    uint32_t id = 0;
    bool canTransitionToSelf = false;
    bool fixedDuration = false;
};

// One struct serves all blend types: BuildNode writes 1D, direct and 2D data for each node, and a
// vector left empty becomes an array with count 0. The sizes of thresholds, positions and
// directIDs are not compared with children, so the caller keeps them in step.
struct NodeSpec
{
    uint32_t type = kinetra::kBlend1d;
    uint32_t eventX = kinetra::kNoIndex;
    uint32_t eventY = kinetra::kNoIndex;
    std::vector<uint32_t> children;
    std::vector<float> thresholds;
    // Storage grows with the square of this list: 4 positions give 16 pair vectors and 16 factors.
    std::vector<Vector2f> positions;
    std::vector<uint32_t> directIDs;
    bool normalized = false;
    uint32_t clip = kinetra::kNoIndex;
    float duration = 1;
    float cycleOffset = 0;
    bool mirror = false;
};

// The clip and the empty child list make this a leaf; type keeps its kBlend1d default.
inline NodeSpec Leaf(uint32_t clip, float duration = 1)
{
    NodeSpec node;
    node.clip = clip;
    node.duration = duration;
    return node;
}

struct StateSpec
{
    // The path ID and full path ID are derived as nameID + 1 and nameID + 2, so 10 yields 10, 11
    // and 12. Keep the nameIDs of states at least 3 apart where these IDs must not collide.
    uint32_t nameID = 0;
    std::vector<TransitionSpec> transitions;
    // Per motion set the tree index (-1 none); empty: tree 0 (or -1) for every set.
    std::vector<int32_t> treeIndices;
    // Each inner vector is the node list of one tree, and treeIndices holds positions in the outer
    // vector.
    std::vector<std::vector<NodeSpec>> trees;
    float speed = 1;
    float cycleOffset = 0;
    bool ikOnFeet = true;
    uint32_t tagID = 0;
};

struct SelectorTransitionSpec
{
    uint32_t destination = 0;
    std::vector<ConditionSpec> conditions;
};

struct SelectorSpec
{
    bool entry = true;
    uint32_t fullPathID = 0;
    std::vector<SelectorTransitionSpec> transitions;
};

struct MachineSpec
{
    std::vector<StateSpec> states;
    std::vector<TransitionSpec> anyState;
    std::vector<SelectorSpec> selectors;
    uint32_t defaultState = 0;
    // Also sets the length of the tree index list made for a state without treeIndices. A state
    // that brings its own list should give one entry per motion set, as its length is copied
    // unchecked.
    uint32_t motionSets = 1;
};

struct LayerSpec
{
    // Position in ControllerBuilder::machines; several layers may name the same machine.
    uint32_t machine = 0;
    uint32_t motionSet = 0;
    float weight = 1;
    int32_t blending = kinetra::kLayerOverride;
    uint32_t binding = 0;
    bool ikPass = true;
    bool synced = false;
    // An empty mask still yields a SkeletonMask record, with count 0, rather than a null mask
    // pointer.
    std::vector<kinetra::SkeletonMaskElement> mask;
};

// The ID and type have no default and must be given; the value may be left out and is then 0 for
// each type.
struct ParameterSpec
{
    uint32_t id;
    uint32_t type;
    float value = 0;
};

class ControllerBuilder
{
public:
    std::vector<LayerSpec> layers;
    std::vector<MachineSpec> machines;
    std::vector<ParameterSpec> parameters;

    // Leaves the specs unchanged, so one builder can fill several allocators with separate
    // controllers. Layers and machines do not depend on each other here, but the default values
    // can only be made once the value constant exists, because CreateValueArray takes it as its
    // input.
    kinetra::ControllerConstant* Build(kinetra::memory::Allocator& allocator) const
    {
        using namespace kinetra;
        ControllerConstant* constant = New<ControllerConstant>(allocator);
        Records(allocator, constant->m_LayerArray, constant->m_LayerCount, layers,
                [&](LayerConstant& layer, const LayerSpec& spec)
                {
                    layer.m_StateMachineIndex = spec.machine;
                    layer.m_StateMachineMotionSetIndex = spec.motionSet;
                    layer.m_BodyMask = FullHumanPoseMask();
                    SkeletonMask* mask = New<SkeletonMask>(allocator);
                    Fill(allocator, mask->m_Data, mask->m_Count, spec.mask);
                    layer.m_SkeletonMask.Set(mask);
                    layer.m_Binding = spec.binding;
                    layer.m_LayerBlendingMode = spec.blending;
                    layer.m_DefaultWeight = spec.weight;
                    layer.m_IKPass = spec.ikPass;
                    layer.m_SyncedLayerAffectsTiming = spec.synced;
                });
        Records(allocator, constant->m_StateMachineArray, constant->m_StateMachineCount, machines,
                [&](StateMachineConstant& machine, const MachineSpec& spec)
                { BuildMachine(allocator, machine, spec); });
        std::vector<ValueSpec> specs;
        // Keeps the order of parameters, since the loop over the defaults pairs entry i with
        // parameters[i].
        for (const ParameterSpec& p : parameters)
            specs.push_back({p.id, p.type});
        ValueArrayConstant* values = BuildValueConstant(specs, allocator);
        constant->m_Values.Set(values);
        ValueArray* defaults = CreateValueArray(*values, allocator);
        for (uint32_t i = 0; i < values->m_Count; ++i)
        {
            // m_Index addresses the array of the entry's own type, so it must be used for the
            // write instead of i, which counts over all types together.
            const ValueConstant& entry = values->m_ValueArray[i];
            const float value = parameters[i].value;
            // One float carries the default of each type. A value of 2.7 is stored as 2.7 for a
            // float, as 2 for an int because the cast drops the fraction, and as true for a bool
            // or trigger.
            if (entry.m_Type == kFloatType)
                defaults->m_FloatValues[entry.m_Index] = value;
            else if (entry.m_Type == kIntType)
                defaults->m_IntValues[entry.m_Index] = static_cast<int32_t>(value);
            else if (entry.m_Type == kBoolType || entry.m_Type == kTriggerType)
                defaults->m_BoolValues[entry.m_Index] = value != 0;
        }
        constant->m_DefaultValues.Set(defaults);
        return constant;
    }

    // Lets a test build one tree without a controller around it; the nodes go through the same
    // BuildNode as those of a full machine.
    static kinetra::BlendTreeConstant* BuildTree(kinetra::memory::Allocator& allocator,
                                                 const std::vector<NodeSpec>& nodes)
    {
        using namespace kinetra;
        BlendTreeConstant* tree = New<BlendTreeConstant>(allocator);
        Records(allocator, tree->m_NodeArray, tree->m_NodeCount, nodes,
                [&](BlendTreeNodeConstant& node, const NodeSpec& spec) { BuildNode(allocator, node, spec); });
        return tree;
    }

    // Constructs T in place with T(), so members that the caller doesn't set afterwards hold their
    // initial values instead of whatever the memory contained. The memory belongs to the allocator
    // and must not be passed to delete.
    template <class T> static T* New(kinetra::memory::Allocator& allocator)
    {
        return new (allocator.Allocate(sizeof(T), alignof(T))) T();
    }

    // Copies a vector into one contiguous array, converting each Source to T. The values are
    // copied, so the vector can be a local that dies after the call, as magnitudes and pairs do in
    // BuildNode.
    template <class T, class Source>
    static void Fill(kinetra::memory::Allocator& allocator, kinetra::OffsetPtr<T>& data, uint32_t& count,
                     const std::vector<Source>& values)
    {
        count = static_cast<uint32_t>(values.size());
        // Clears the pointer before the early return, so that an empty list always ends as count 0
        // with a null pointer.
        data.Set(nullptr);
        if (values.empty())
            return;
        // The alignment comes from the element traits rather than alignof(T), so the array follows
        // the blob's own rule for that element type.
        T* storage = kinetra::memory::AllocateArray<T>(allocator, values.size(),
                                                       kinetra::BlobElementTraits<T>::kAlignment);
        for (size_t i = 0; i < values.size(); ++i)
            new (storage + i) T(values[i]);
        data.Set(storage);
    }

private:
    // Builds an array of pointers and one separate record per spec, which build then fills. Since
    // build may allocate too, records are nested depth first: for two specs the order of requests
    // is the pointer array, record 0 with its children, then record 1 with its children.
    template <class T, class Spec, class Function>
    static void Records(kinetra::memory::Allocator& allocator,
                        kinetra::OffsetPtr<kinetra::OffsetPtr<T>>& data, uint32_t& count,
                        const std::vector<Spec>& specs, Function build)
    {
        count = static_cast<uint32_t>(specs.size());
        data.Set(nullptr);
        if (specs.empty())
            return;
        auto* entries = kinetra::memory::AllocateArray<kinetra::OffsetPtr<T>>(allocator, specs.size(), 8);
        for (size_t i = 0; i < specs.size(); ++i)
        {
            // The pointer object has to be constructed before Set is called on it.
            new (entries + i) kinetra::OffsetPtr<T>();
            T* record = New<T>(allocator);
            build(*record, specs[i]);
            entries[i].Set(record);
        }
        data.Set(entries);
    }

    static void Conditions(kinetra::memory::Allocator& allocator,
                           kinetra::OffsetPtr<kinetra::OffsetPtr<kinetra::ConditionConstant>>& data,
                           uint32_t& count, const std::vector<ConditionSpec>& specs)
    {
        Records(allocator, data, count, specs,
                [](kinetra::ConditionConstant& condition, const ConditionSpec& spec)
                {
                    condition.m_ConditionMode = spec.mode;
                    condition.m_EventID = spec.eventID;
                    condition.m_EventThreshold = spec.threshold;
                });
    }

    static void Transitions(kinetra::memory::Allocator& allocator,
                            kinetra::OffsetPtr<kinetra::OffsetPtr<kinetra::TransitionConstant>>& data,
                            uint32_t& count, const std::vector<TransitionSpec>& specs)
    {
        Records(allocator, data, count, specs,
                [&](kinetra::TransitionConstant& transition, const TransitionSpec& spec)
                {
                    Conditions(allocator, transition.m_ConditionConstantArray, transition.m_ConditionCount,
                               spec.conditions);
                    transition.m_DestinationState = spec.destination;
                    transition.m_ID = spec.id;
                    // XOR with a nonzero constant makes the full path ID differ from the ID in
                    // every case; an ID of 0 gives 0x5A5A5A5A.
                    transition.m_FullPathID = spec.id ^ 0x5A5A5A5Au;
                    transition.m_TransitionDuration = spec.duration;
                    transition.m_TransitionOffset = spec.offset;
                    transition.m_ExitTime = spec.exitTime;
                    transition.m_HasExitTime = spec.hasExitTime;
                    transition.m_InterruptionSource = spec.interruption;
                    transition.m_CanTransitionToSelf = spec.canTransitionToSelf;
                    transition.m_HasFixedDuration = spec.fixedDuration;
                });
    }

    // Writes a machine's any-state transitions, selectors and states in that order. The lambdas
    // nest as the data does, each handing its own record's array and count to the next call of
    // Records, Transitions or Conditions.
    static void BuildMachine(kinetra::memory::Allocator& allocator, kinetra::StateMachineConstant& machine,
                             const MachineSpec& spec)
    {
        using namespace kinetra;
        machine.m_DefaultState = spec.defaultState;
        machine.m_MotionSetCount = spec.motionSets;
        Transitions(allocator, machine.m_AnyStateTransitionConstantArray, machine.m_AnyStateTransitionCount,
                    spec.anyState);
        Records(allocator, machine.m_SelectorStateConstantArray, machine.m_SelectorStateCount, spec.selectors,
                [&](SelectorStateConstant& selector, const SelectorSpec& s)
                {
                    selector.m_IsEntry = s.entry;
                    selector.m_FullPathID = s.fullPathID;
                    Records(allocator, selector.m_TransitionConstantArray, selector.m_TransitionCount,
                            s.transitions,
                            [&](SelectorTransitionConstant& transition, const SelectorTransitionSpec& t)
                            {
                                transition.m_Destination = t.destination;
                                Conditions(allocator, transition.m_ConditionConstantArray,
                                           transition.m_ConditionCount, t.conditions);
                            });
                });
        Records(allocator, machine.m_StateConstantArray, machine.m_StateCount, spec.states,
                [&](StateConstant& state, const StateSpec& s)
                {
                    Transitions(allocator, state.m_TransitionConstantArray, state.m_TransitionCount,
                                s.transitions);
                    // Works on a copy because the spec is const and the default list may have to
                    // be made here.
                    std::vector<int32_t> indices = s.treeIndices;
                    // With 3 motion sets and at least one tree the list becomes 0, 0, 0; without
                    // trees it becomes -1, -1, -1.
                    if (indices.empty())
                        indices.assign(spec.motionSets, s.trees.empty() ? -1 : 0);
                    Fill(allocator, state.m_BlendTreeConstantIndexArray, state.m_BlendTreeIndexCount,
                         indices);
                    Records(allocator, state.m_BlendTreeConstantArray, state.m_BlendTreeCount, s.trees,
                            [&](BlendTreeConstant& tree, const std::vector<NodeSpec>& nodes)
                            {
                                Records(allocator, tree.m_NodeArray, tree.m_NodeCount, nodes,
                                        [&](BlendTreeNodeConstant& node, const NodeSpec& n)
                                        { BuildNode(allocator, node, n); });
                            });
                    state.m_NameID = s.nameID;
                    state.m_PathID = s.nameID + 1;
                    state.m_FullPathID = s.nameID + 2;
                    state.m_Speed = s.speed;
                    state.m_TagID = s.tagID;
                    state.m_CycleOffset = s.cycleOffset;
                    state.m_IKOnFeet = s.ikOnFeet;
                });
    }

    // Angle in radians from one vector to the other, within -pi to pi and positive when
    // counterclockwise. From (1, 0) to (0, 1) it is pi/2, and the other way round -pi/2. Opposite
    // vectors such as (1, 0) and (-1, 0) have a zero cross product and give +pi.
    static float SignedAngle(const Vector2f& from, const Vector2f& to)
    {
        const float lengths =
            std::sqrt(from.x * from.x + from.y * from.y) * std::sqrt(to.x * to.x + to.y * to.y);
        // A zero vector has no direction; returning 0 also avoids dividing by zero below.
        if (lengths == 0)
            return 0;
        float cosine = (from.x * to.x + from.y * to.y) / lengths;
        // Rounding can push the cosine of parallel vectors just past 1 or -1, where acos would
        // return NaN.
        cosine = cosine > 1 ? 1 : (cosine < -1 ? -1 : cosine);
        const float angle = std::acos(cosine);
        return from.x * to.y - from.y * to.x < 0 ? -angle : angle;
    }

    // Fills one node together with its three data records, whatever its type. The type only
    // changes how the 2D pair data is computed.
    static void BuildNode(kinetra::memory::Allocator& allocator, kinetra::BlendTreeNodeConstant& node,
                          const NodeSpec& spec)
    {
        using namespace kinetra;
        node.m_BlendType = spec.type;
        node.m_BlendEventID = spec.eventX;
        node.m_BlendEventYID = spec.eventY;
        Fill(allocator, node.m_ChildIndices, node.m_ChildCount, spec.children);
        node.m_ClipID = spec.clip;
        node.m_Duration = spec.duration;
        node.m_CycleOffset = spec.cycleOffset;
        node.m_Mirror = spec.mirror;
        Blend1dDataConstant* data1d = New<Blend1dDataConstant>(allocator);
        Fill(allocator, data1d->m_ChildThresholdArray, data1d->m_ChildCount, spec.thresholds);
        node.m_Blend1dData.Set(data1d);
        BlendDirectDataConstant* direct = New<BlendDirectDataConstant>(allocator);
        Fill(allocator, direct->m_ChildBlendEventIDArray, direct->m_ChildCount, spec.directIDs);
        direct->m_NormalizedBlendValues = spec.normalized;
        node.m_BlendDirectData.Set(direct);
        // The 2D data as authoring computes it: magnitudes, per pair (i, j) at
        // j * n + i the pair vector and factor, every other child a neighbour.
        Blend2dDataConstant* data2d = New<Blend2dDataConstant>(allocator);
        // With no positions all 2D arrays stay empty and no neighbour lists are allocated.
        const size_t n = spec.positions.size();
        std::vector<float> magnitudes;
        std::vector<Vector2f> pairs(n * n);
        std::vector<float> factors(n * n, 0.0f);
        for (const Vector2f& p : spec.positions)
            magnitudes.push_back(std::sqrt(p.x * p.x + p.y * p.y));
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j)
            {
                const Vector2f& a = spec.positions[i];
                const Vector2f& b = spec.positions[j];
                if (spec.type == Blend2dPolarBand)
                {
                    // The factor is the inverse of the mean magnitude, and 0 when both points lie
                    // at the origin. For a = (1, 0) and b = (0, 3) the sum is 4 and the factor
                    // 0.5, so the pair is (pi/2, (3 - 1) * 0.5) = (pi/2, 1).
                    const float sum = magnitudes[i] + magnitudes[j];
                    const float factor = sum > 0 ? 2.0f / sum : 0.0f;
                    pairs[j * n + i] = Vector2f(SignedAngle(a, b), (magnitudes[j] - magnitudes[i]) * factor);
                    factors[j * n + i] = factor;
                }
                else
                {
                    // The vector runs from child i to child j, and the factor is the inverse of
                    // its squared length: (0, 0) to (3, 4) gives (3, 4) and 1/25 = 0.04.
                    // Coinciding points, including i == j, get factor 0 instead of a division by
                    // zero.
                    const Vector2f v(b.x - a.x, b.y - a.y);
                    const float lengthSquared = v.x * v.x + v.y * v.y;
                    // With n = 3, the pair i = 1, j = 2 goes to slot 2 * 3 + 1 = 7, and its
                    // negated vector to slot 5.
                    pairs[j * n + i] = v;
                    factors[j * n + i] = lengthSquared > 0 ? 1.0f / lengthSquared : 0.0f;
                }
            }
        Fill(allocator, data2d->m_ChildPositionArray, data2d->m_ChildCount, spec.positions);
        Fill(allocator, data2d->m_ChildMagnitudeArray, data2d->m_ChildMagnitudeCount, magnitudes);
        Fill(allocator, data2d->m_ChildPairVectorArray, data2d->m_ChildPairCount, pairs);
        Fill(allocator, data2d->m_ChildPairAvgMagInvArray, data2d->m_ChildPairAvgMagInvCount, factors);
        // Set by hand because the lists are built in place below and not through Fill.
        data2d->m_ChildNeighborListCount = static_cast<uint32_t>(n);
        if (n != 0)
        {
            MotionNeighborList* lists = memory::AllocateArray<MotionNeighborList>(allocator, n, 8);
            for (size_t i = 0; i < n; ++i)
            {
                // Each list must be constructed before Fill writes its pointer and count.
                new (lists + i) MotionNeighborList();
                std::vector<uint32_t> others;
                for (size_t j = 0; j < n; ++j)
                    if (j != i)
                        others.push_back(static_cast<uint32_t>(j));
                // For n = 3, child 1 gets the neighbours 0 and 2; a single child gets an empty
                // list.
                Fill(allocator, lists[i].m_NeighborArray, lists[i].m_Count, others);
            }
            data2d->m_ChildNeighborListArray.Set(lists);
        }
        node.m_Blend2dData.Set(data2d);
    }
};
} // namespace kinetra_testing
