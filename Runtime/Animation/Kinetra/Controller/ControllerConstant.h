/*
 * Describes an animator controller as a tree of plain records joined by offset pointers, from the
 * controller down through layers and state machines to states, transitions and conditions. A
 * record's single Transfer template serves both reading and writing, so the order of its calls is
 * the stored layout. Array lengths travel with their arrays through the array helpers. Two hooks
 * can follow a read: a state converts data stored in an older version, and the controller as a
 * whole is checked before its indices are followed. Runtime memory later takes its sizes, start
 * states and default parameter values from these records.
 */
#pragma once

#include <cstdint>

#include "Runtime/Animation/Kinetra/Blob/OffsetPtrTransfer.h"
#include "Runtime/Animation/Kinetra/Controller/BlendTreeConstant.h"
#include "Runtime/Animation/Kinetra/Human/HumanPoseMask.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"

// The read-only runtime form of an animator controller: its layers, the state
// machines they drive with their states, transitions, selectors and
// conditions, and the declaration and defaults of its parameters.
//
// State indices below kSelectorStateBase address m_StateConstantArray;
// kSelectorStateBase + i addresses selector i; kNoIndex is no destination.

namespace kinetra
{
// Splits one index range into two kinds of destination: 29999 is still a plain state, 30000 is
// selector 0 and 30002 is selector 2. Plain states beyond this number could not be addressed, and
// changing the value changes the meaning of destinations already stored.
constexpr uint32_t kSelectorStateBase = 30000;

// The numbers are stored in ConditionConstant::m_ConditionMode, so a renumbered entry would
// reinterpret existing data. The sequence has a gap at 5, and a new mode needs a number of its own
// rather than a shift of the others.
enum ConditionMode : uint32_t
{
    IfTrue = 1,
    IfFalse = 2,
    GreaterThan = 3,
    LessThan = 4,
    EqualTo = 6,
    NotEqualTo = 7,
};

// Stored as a plain int32 in TransitionConstant, so these values are part of the data format too.
enum InterruptionSource : int32_t
{
    InterruptNone = 0,
    InterruptBySource = 1,
    InterruptByDestination = 2,
    InterruptBySourceFirst = 3,
    InterruptByDestinationFirst = 4,
};

enum LayerBlendingMode : int32_t
{
    kLayerOverride = 0,
    kLayerAdditive = 1,
};

struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0;

    static const char* GetTypeString() { return "SkeletonMaskElement"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PathHash, "m_PathHash");
        transfer.Transfer(m_Weight, "m_Weight");
    }
};
// Keeps the struct free of padding: 4 bytes of hash and 4 of weight. The blob traits below state
// the same 8 as the serialized size, so a new field has to change both.
static_assert(sizeof(SkeletonMaskElement) == 8, "a mask element is a hash and a weight");

template <> struct BlobElementTraits<SkeletonMaskElement>
{
    static constexpr size_t kAlignment = 4;
    static constexpr bool kRawBytes = false;
    static constexpr size_t kSerializedSize = 8;
    static void Construct(SkeletonMaskElement* element) { new (element) SkeletonMaskElement(); }
};

struct SkeletonMask
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;

    static const char* GetTypeString() { return "SkeletonMask"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The count has no Transfer line of its own; the helper takes it with the pointer, which
        // keeps length and data together in the stored form.
        TransferOffsetPtrArray(transfer, "m_Data", m_Data, m_Count);
    }
};

// A leaf record without links of its own, which lets state transitions and selector transitions
// refer to conditions in the same way.
struct ConditionConstant
{
    uint32_t m_ConditionMode = IfTrue;
    uint32_t m_EventID = 0;
    float m_EventThreshold = 0;
    float m_ExitTime = 0;

    static const char* GetTypeString() { return "ConditionConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ConditionMode, "m_ConditionMode");
        transfer.Transfer(m_EventID, "m_EventID");
        transfer.Transfer(m_EventThreshold, "m_EventThreshold");
        transfer.Transfer(m_ExitTime, "m_ExitTime");
    }
};

// Conditions are reached through a table of offsets to records, not a flat array of records, so
// two steps lead to a ConditionConstant: the table entry, then the record it refers to.
struct TransitionConstant
{
    uint32_t m_ConditionCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    // The default 0 is a real destination, the first state. A transition without a destination has
    // to hold kNoIndex.
    uint32_t m_DestinationState = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    float m_ExitTime = 0.9f;
    bool m_HasExitTime = false;
    bool m_HasFixedDuration = false;
    int32_t m_InterruptionSource = InterruptNone;
    bool m_OrderedInterruption = true;
    bool m_CanTransitionToSelf = false;

    static const char* GetTypeString() { return "TransitionConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferRecordArray(transfer, "m_ConditionConstantArray", m_ConditionConstantArray, m_ConditionCount);
        transfer.Transfer(m_DestinationState, "m_DestinationState");
        transfer.Transfer(m_FullPathID, "m_FullPathID");
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_UserID, "m_UserID");
        transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
        transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
        transfer.Transfer(m_ExitTime, "m_ExitTime");
        transfer.Transfer(m_HasExitTime, "m_HasExitTime");
        transfer.Transfer(m_HasFixedDuration, "m_HasFixedDuration");
        // The two flags before this would leave the next four-byte field off its boundary, so the
        // stream is padded first. Moving a flag across this point changes the stored layout.
        transfer.Align();
        transfer.Transfer(m_InterruptionSource, "m_InterruptionSource");
        transfer.Transfer(m_OrderedInterruption, "m_OrderedInterruption");
        transfer.Transfer(m_CanTransitionToSelf, "m_CanTransitionToSelf");
        // Pads after the closing flags so that whatever follows the record starts aligned.
        transfer.Align();
    }
};

// Has no duration, offset or exit time: a destination and its conditions are the entire record.
// The destination is stored before the conditions here and after them in TransitionConstant, so
// the two layouts are not interchangeable.
struct SelectorTransitionConstant
{
    uint32_t m_Destination = 0;
    uint32_t m_ConditionCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;

    static const char* GetTypeString() { return "SelectorTransitionConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Destination, "m_Destination");
        TransferRecordArray(transfer, "m_ConditionConstantArray", m_ConditionConstantArray, m_ConditionCount);
    }
};

// Selectors sit in their own array in the state machine and are addressed with kSelectorStateBase
// added, so one of their transitions can name a state or another selector through the same
// m_Destination field.
struct SelectorStateConstant
{
    uint32_t m_TransitionCount = 0;
    OffsetPtr<OffsetPtr<SelectorTransitionConstant>> m_TransitionConstantArray;
    uint32_t m_FullPathID = 0;
    bool m_IsEntry = false;

    static const char* GetTypeString() { return "SelectorStateConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferRecordArray(transfer, "m_TransitionConstantArray", m_TransitionConstantArray,
                            m_TransitionCount);
        transfer.Transfer(m_FullPathID, "m_FullPathID");
        transfer.Transfer(m_IsEntry, "m_IsEntry");
        transfer.Align();
    }
};

struct StateConstant
{
    uint32_t m_TransitionCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    // The index array and the tree array have separate counts, so their lengths may differ. Code
    // that sizes workspaces walks the trees by m_BlendTreeCount, not by this count.
    uint32_t m_BlendTreeIndexCount = 0;
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray;
    uint32_t m_BlendTreeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_TagID = 0;
    uint32_t m_SpeedParamID = 0;
    uint32_t m_MirrorParamID = 0;
    uint32_t m_CycleOffsetParamID = 0;
    float m_Speed = 1;
    float m_CycleOffset = 0;
    bool m_IKOnFeet = true;
    bool m_WriteDefaultValues = true;
    bool m_Loop = false;
    bool m_Mirror = false;

    static const char* GetTypeString() { return "StateConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Version 3 is the current layout, and UpgradeStoredVersion covers the older ones. A
        // change to the fields below that alters their stored meaning needs a higher number here
        // and a matching upgrade step.
        transfer.SetVersion(3);
        TransferRecordArray(transfer, "m_TransitionConstantArray", m_TransitionConstantArray,
                            m_TransitionCount);
        TransferOffsetPtrArray(transfer, "m_BlendTreeConstantIndexArray", m_BlendTreeConstantIndexArray,
                               m_BlendTreeIndexCount);
        TransferRecordArray(transfer, "m_BlendTreeConstantArray", m_BlendTreeConstantArray, m_BlendTreeCount);
        transfer.Transfer(m_NameID, "m_NameID");
        transfer.Transfer(m_PathID, "m_PathID");
        transfer.Transfer(m_FullPathID, "m_FullPathID");
        transfer.Transfer(m_TagID, "m_TagID");
        transfer.Transfer(m_SpeedParamID, "m_SpeedParamID");
        transfer.Transfer(m_MirrorParamID, "m_MirrorParamID");
        transfer.Transfer(m_CycleOffsetParamID, "m_CycleOffsetParamID");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
        transfer.Transfer(m_WriteDefaultValues, "m_WriteDefaultValues");
        transfer.Transfer(m_Loop, "m_Loop");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Align();
        // Runs after the last field, when the values to be converted have been read. The constexpr
        // test drops the call from other instantiations, which is why the upgrade method needs to
        // accept just a ConvertingRead.
        if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
            UpgradeStoredVersion(transfer);
    }

    // Version 1 had no cycle offset; version 2 and older named leaf clips by
    // ID through leaf infos.
    void UpgradeStoredVersion(ConvertingRead& transfer);
};

struct StateMachineConstant
{
    uint32_t m_StateCount = 0;
    OffsetPtr<OffsetPtr<StateConstant>> m_StateConstantArray;
    uint32_t m_AnyStateTransitionCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    uint32_t m_SelectorStateCount = 0;
    OffsetPtr<OffsetPtr<SelectorStateConstant>> m_SelectorStateConstantArray;
    // Becomes the current state index of freshly created state machine memory, so a new machine
    // starts here without a transition.
    uint32_t m_DefaultState = 0;
    // Sizes the per-set auto weights in the memory and the per-set blend tree buffers in the
    // workspace. Zero is accepted there and leaves those arrays unallocated.
    uint32_t m_MotionSetCount = 0;

    static const char* GetTypeString() { return "StateMachineConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferRecordArray(transfer, "m_StateConstantArray", m_StateConstantArray, m_StateCount);
        TransferRecordArray(transfer, "m_AnyStateTransitionConstantArray", m_AnyStateTransitionConstantArray,
                            m_AnyStateTransitionCount);
        TransferRecordArray(transfer, "m_SelectorStateConstantArray", m_SelectorStateConstantArray,
                            m_SelectorStateCount);
        transfer.Transfer(m_DefaultState, "m_DefaultState");
        transfer.Transfer(m_MotionSetCount, "m_MotionSetCount");
    }
};

// A layer refers to its state machine by index instead of owning it, so several layers can name
// the same machine and differ in m_StateMachineMotionSetIndex.
struct LayerConstant
{
    uint32_t m_StateMachineIndex = 0;
    uint32_t m_StateMachineMotionSetIndex = 0;
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = kLayerOverride;
    float m_DefaultWeight = 0;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;

    // The mask member has no initializer in its declaration, so its three words are cleared here;
    // a default layer has no body bits set.
    LayerConstant() { m_BodyMask.word0 = m_BodyMask.word1 = m_BodyMask.word2 = 0; }

    static const char* GetTypeString() { return "LayerConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
        transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
        transfer.Transfer(m_BodyMask, "m_BodyMask");
        TransferOffsetPtr(transfer, "m_SkeletonMask", m_SkeletonMask);
        transfer.Transfer(m_Binding, "m_Binding");
        // The string, cast text included, is the name under which the field is transferred.
        // Tidying it up would rename the stored field.
        transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
        transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
        transfer.Transfer(m_IKPass, "m_IKPass");
        transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
        transfer.Align();
    }
};

struct ControllerConstant
{
    uint32_t m_LayerCount = 0;
    OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    // Declares the parameters, while m_DefaultValues holds their starting values. Memory creation
    // sizes its value array from the first and copies the second over it, so the two have to
    // describe the same parameters. Either may be null.
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;

    static const char* GetTypeString() { return "ControllerConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TransferRecordArray(transfer, "m_LayerArray", m_LayerArray, m_LayerCount);
        TransferRecordArray(transfer, "m_StateMachineArray", m_StateMachineArray, m_StateMachineCount);
        TransferOffsetPtr(transfer, "m_Values", m_Values);
        TransferOffsetPtr(transfer, "m_DefaultValues", m_DefaultValues);
        // Placed after the last field because the check needs the complete tree: layers refer to
        // machines, and those must have been read. Writing skips it, since its effect is to drop
        // data from the constant.
        if constexpr (TransferFunction::kIsReading)
            RejectIfInvalid();
    }

    // The evaluation follows the stored indices without checks: after a read
    // a constant with an index out of range, a child before its parent or a
    // blend array not sized by its node's children loses its layers and state
    // machines, with an error naming the record.
    void RejectIfInvalid();
};

// Empty when the constant's indices are sound; else what is wrong, naming
// the record. clipCount bounds the leaves' clip indices (kNoIndex: unknown).
struct ControllerValidation
{
    // A default-built result means success with an empty message. The text is a fixed array inside
    // the struct, so returning a result needs no allocation.
    bool valid = true;
    char message[256] = {};
};
ControllerValidation ValidateControllerConstant(const ControllerConstant& constant,
                                                uint32_t clipCount = kNoIndex);
bool IsBlendTreeValid(const BlendTreeConstant& tree, uint32_t clipCount, char* message, size_t messageSize);

// Whether a destination names a selector state, and which.
inline bool IsSelectorState(uint32_t destination)
{
    // kNoIndex is ruled out separately because the range test alone does not express "no
    // destination". With the base at 30000, 29999 gives false and 30000 gives true.
    return destination != kNoIndex && destination >= kSelectorStateBase;
}
inline uint32_t GetSelectorIndex(uint32_t destination)
{
    // Valid when IsSelectorState holds for the same value: 30002 gives 2. For a plain state the
    // unsigned subtraction wraps, so 5 would give 4294937301.
    return destination - kSelectorStateBase;
}
} // namespace kinetra
