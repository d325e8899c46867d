#pragma once

// The script base class of state-machine behaviours: the animator sends the
// seven state-machine messages to the behaviours attached to its states; a
// script overrides the callbacks it needs and the rest do nothing.
//
// The animator and its controller arrive as engine objects, the state as the
// layer index or the state machine's path hash.

#include "managed/OrvexEngine/Component.h"

namespace OrvexEngine
{
class StateMachineBehaviour : public ScriptableObject
{
    ZEMBLA_CLASS(StateMachineBehaviour, ScriptableObject)
public:
    // Construction is ScriptableObject's: CreateInstance makes the native object.
    virtual void OnStateEnter(zembla::Ref<Object> /*animator*/, int32_t /*layerIndex*/) {}
    virtual void OnStateEnter(zembla::Ref<Object> /*animator*/, int32_t /*layerIndex*/, zembla::Ref<Object> /*controller*/) {}
    virtual void OnStateExit(zembla::Ref<Object> /*animator*/, int32_t /*layerIndex*/) {}
    virtual void OnStateExit(zembla::Ref<Object> /*animator*/, int32_t /*layerIndex*/, zembla::Ref<Object> /*controller*/) {}
    virtual void OnStateUpdate(zembla::Ref<Object> /*animator*/, int32_t /*layerIndex*/) {}
    virtual void OnStateUpdate(zembla::Ref<Object> /*animator*/, int32_t /*layerIndex*/, zembla::Ref<Object> /*controller*/) {}
    virtual void OnStateMove(zembla::Ref<Object> /*animator*/, int32_t /*layerIndex*/) {}
    virtual void OnStateMove(zembla::Ref<Object> /*animator*/, int32_t /*layerIndex*/, zembla::Ref<Object> /*controller*/) {}
    virtual void OnStateIK(zembla::Ref<Object> /*animator*/, int32_t /*layerIndex*/) {}
    virtual void OnStateIK(zembla::Ref<Object> /*animator*/, int32_t /*layerIndex*/, zembla::Ref<Object> /*controller*/) {}
    virtual void OnStateMachineEnter(zembla::Ref<Object> /*animator*/, int32_t /*stateMachinePathHash*/) {}
    virtual void OnStateMachineEnter(zembla::Ref<Object> /*animator*/, int32_t /*stateMachinePathHash*/,
                                     zembla::Ref<Object> /*controller*/) {}
    virtual void OnStateMachineExit(zembla::Ref<Object> /*animator*/, int32_t /*stateMachinePathHash*/) {}
    virtual void OnStateMachineExit(zembla::Ref<Object> /*animator*/, int32_t /*stateMachinePathHash*/,
                                    zembla::Ref<Object> /*controller*/) {}
};
// Marks a state-machine behaviour class whose one instance serves every
// animator that uses the controller, instead of a copy per animator.
class SharedBetweenAnimatorsAttribute final : public zembla::Attribute
{
    ZEMBLA_CLASS(SharedBetweenAnimatorsAttribute, zembla::Attribute)
};
} // namespace OrvexEngine
