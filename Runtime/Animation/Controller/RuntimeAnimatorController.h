#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Animation/Kinetra/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/Controller/StateMachine.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Player/Objects/ObjectLinkList.h"

class AnimationClip;
class MonoBehaviour;
struct MergedClipBindings;
struct MessageIdentifier;

// Which state machine behaviours belong to which state: a state's key
// selects a run of the index array, whose values index the behaviours.
struct StateKey
{
    uint32_t m_StateID = 0;
    int32_t m_LayerIndex = -1;

    static const char* GetTypeString() { return "StateKey"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateID, "m_StateID");
        transfer.Transfer(m_LayerIndex, "m_LayerIndex");
    }
    // State ID as unsigned first, then layer index.
    bool operator<(const StateKey& other) const
    {
        return m_StateID != other.m_StateID ? m_StateID < other.m_StateID : m_LayerIndex < other.m_LayerIndex;
    }
};

struct StateRange
{
    uint32_t m_StartIndex = 0;
    uint32_t m_Count = 0;

    static const char* GetTypeString() { return "StateRange"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StartIndex, "m_StartIndex");
        transfer.Transfer(m_Count, "m_Count");
    }
};

struct StateMachineBehaviourVectorDescription
{
    std::map<StateKey, StateRange> m_StateMachineBehaviourRanges;
    dynamic_array<uint32_t> m_StateMachineBehaviourIndices{kMemDynamicArray};

    static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineBehaviourRanges, "m_StateMachineBehaviourRanges");
        transfer.Transfer(m_StateMachineBehaviourIndices, "m_StateMachineBehaviourIndices");
    }
};

// What an animator and its controller playable use of any controller
// (class 93, abstract): the runtime constant and the animation set built
// from it, the clips, the text of IDs and the behaviour tables. Objects that
// use a controller link their list into its dependents and hear
// "OnDidModifyAnimatorController"; the clips' own lists are linked into its
// clip links so that a clip's change reaches it. Main thread only.
class RuntimeAnimatorController : public NamedObject
{
public:
    static constexpr int kClassID = 93;
    static const char* GetTypeString() { return "RuntimeAnimatorController"; }

    RuntimeAnimatorController(MemoryLabel label, CreationMode mode);
    ~RuntimeAnimatorController() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void CleanupBeforeDestroy() override;
    static void RegisterClass();

    virtual const kinetra::ControllerConstant* GetControllerConstant() const = 0;
    virtual const MergedClipBindings* GetAnimationSet() const = 0;
    virtual const dynamic_array<PPtr<AnimationClip>>& GetAnimationClips() const = 0;
    virtual EngineString StringFromID(uint32_t id) const = 0;
    virtual const dynamic_array<PPtr<MonoBehaviour>>& GetStateMachineBehaviours() const = 0;
    virtual const StateMachineBehaviourVectorDescription&
    GetStateMachineBehaviourVectorDescription() const = 0;
    // Null: no clip is replaced.
    virtual const dynamic_array<kinetra::ClipOverridePair>* GetClipOverrides() const { return nullptr; }
    // Links the list of every clip of the clip list that resolves.
    virtual void RelinkAnimationClips();
    virtual dynamic_array<PPtr<AnimationClip>> CopyAnimationClips() const = 0;

    void SendMessageToDependents(const MessageIdentifier& message);
    // Links the user's list and this controller's dependents to each other.
    void AddObjectUser(ObjectLinkList& userList) { ObjectLinkList::AddLink(userList, m_Dependents); }
    ObjectLinkList& GetDependents() { return m_Dependents; }
    ObjectLinkList& GetClipLinks() { return m_ClipLinks; }

protected:
    ObjectLinkList m_Dependents;
    ObjectLinkList m_ClipLinks;
};
