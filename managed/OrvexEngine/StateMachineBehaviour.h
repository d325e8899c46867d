#pragma once

// The script base class of state-machine behaviours: the animator sends the
// seven state-machine messages to the behaviours attached to its states; a
// script overrides the callbacks it needs and the rest do nothing.
//
// The animator arrives as the Animator, a state message's state as its
// information and the layer index, a state machine message's as the state
// machine's path hash; the long forms also take the controller's playable
// (null for the Animator's own).

#include "managed/OrvexEngine/AnimationEvent.h"
#include "managed/OrvexEngine/Animator.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Director/Playable.h"

namespace OrvexEngine
{
class StateMachineBehaviour : public ScriptableObject
{
    ZEMBLA_CLASS(StateMachineBehaviour, ScriptableObject)
public:
    using Controller = zembla::Ref<Experimental::Director::Playable>;
    // Construction is ScriptableObject's: CreateInstance makes the native object.
    virtual void OnStateEnter(zembla::Ref<Animator>, AnimatorStateInfo, int32_t /*layerIndex*/) {}
    virtual void OnStateEnter(zembla::Ref<Animator>, AnimatorStateInfo, int32_t /*layerIndex*/, Controller) {}
    virtual void OnStateExit(zembla::Ref<Animator>, AnimatorStateInfo, int32_t /*layerIndex*/) {}
    virtual void OnStateExit(zembla::Ref<Animator>, AnimatorStateInfo, int32_t /*layerIndex*/, Controller) {}
    virtual void OnStateUpdate(zembla::Ref<Animator>, AnimatorStateInfo, int32_t /*layerIndex*/) {}
    virtual void OnStateUpdate(zembla::Ref<Animator>, AnimatorStateInfo, int32_t /*layerIndex*/, Controller)
    {
    }
    virtual void OnStateMove(zembla::Ref<Animator>, AnimatorStateInfo, int32_t /*layerIndex*/) {}
    virtual void OnStateMove(zembla::Ref<Animator>, AnimatorStateInfo, int32_t /*layerIndex*/, Controller) {}
    virtual void OnStateIK(zembla::Ref<Animator>, AnimatorStateInfo, int32_t /*layerIndex*/) {}
    virtual void OnStateIK(zembla::Ref<Animator>, AnimatorStateInfo, int32_t /*layerIndex*/, Controller) {}
    virtual void OnStateMachineEnter(zembla::Ref<Animator>, int32_t /*stateMachinePathHash*/) {}
    virtual void OnStateMachineEnter(zembla::Ref<Animator>, int32_t /*stateMachinePathHash*/, Controller) {}
    virtual void OnStateMachineExit(zembla::Ref<Animator>, int32_t /*stateMachinePathHash*/) {}
    virtual void OnStateMachineExit(zembla::Ref<Animator>, int32_t /*stateMachinePathHash*/, Controller) {}
};
// Marks a state-machine behaviour class whose one instance serves every
// animator that uses the controller, instead of a copy per animator.
class SharedBetweenAnimatorsAttribute final : public zembla::Attribute
{
    ZEMBLA_CLASS(SharedBetweenAnimatorsAttribute, zembla::Attribute)
};
} // namespace OrvexEngine
