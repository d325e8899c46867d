#pragma once

// The native callbacks behind the managed Playable class, shared by its
// members' slots and the registrar.

#include <cstdint>

#include "Platform/Zembla/Object.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"

namespace zembla
{
template <class E> class Array;
template <class E> class List;
} // namespace zembla

namespace OrvexEngine::Experimental::Director
{
class Playable;
enum PlayState : int32_t;
using PlayableArray = zembla::Array<zembla::Ref<Playable>>;
using PlayableList = zembla::List<zembla::Ref<Playable>>;
} // namespace OrvexEngine::Experimental::Director

namespace director_binding
{
using ManagedPlayable = OrvexEngine::Experimental::Director::Playable;
using ManagedPlayState = OrvexEngine::Experimental::Director::PlayState;
using ManagedPlayableArray = OrvexEngine::Experimental::Director::PlayableArray;
using ManagedPlayableList = OrvexEngine::Experimental::Director::PlayableList;
} // namespace director_binding

ORVEX_NATIVE_BINDING(Playable_NoArgs, void (*)(director_binding::ManagedPlayable*));
ORVEX_NATIVE_BINDING(Playable_GenerateUniqueId, int32_t (*)());
ORVEX_NATIVE_BINDING(Playable_GetUniqueIDInternal, void* (*)(director_binding::ManagedPlayable*));
ORVEX_NATIVE_BINDING(Playable_SetInputWeight, void (*)(director_binding::ManagedPlayable*, int32_t, float));
ORVEX_NATIVE_BINDING(Playable_GetInputWeight, float (*)(director_binding::ManagedPlayable*, int32_t));
ORVEX_NATIVE_BINDING(Playable_GetTime, double (*)(director_binding::ManagedPlayable*));
ORVEX_NATIVE_BINDING(Playable_SetTime, void (*)(director_binding::ManagedPlayable*, double));
ORVEX_NATIVE_BINDING(Playable_GetState,
                     director_binding::ManagedPlayState (*)(director_binding::ManagedPlayable*));
ORVEX_NATIVE_BINDING(Playable_SetState,
                     void (*)(director_binding::ManagedPlayable*, director_binding::ManagedPlayState));
ORVEX_NATIVE_BINDING(Playable_Connect, int32_t (*)(director_binding::ManagedPlayable*,
                                                   director_binding::ManagedPlayable*, int32_t, int32_t));
ORVEX_NATIVE_BINDING(Playable_Disconnect, void (*)(director_binding::ManagedPlayable*, int32_t));
ORVEX_NATIVE_BINDING(Playable_GetAt,
                     director_binding::ManagedPlayable* (*)(director_binding::ManagedPlayable*, int32_t));
ORVEX_NATIVE_BINDING(Playable_GetAll,
                     director_binding::ManagedPlayableArray* (*)(director_binding::ManagedPlayable*));
ORVEX_NATIVE_BINDING(Playable_FillList,
                     void (*)(director_binding::ManagedPlayable*, director_binding::ManagedPlayableList*));
ORVEX_NATIVE_BINDING(Playable_GetCount, int32_t (*)(director_binding::ManagedPlayable*));
