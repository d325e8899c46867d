/*
 * Holds the non-template parts behind the UI generics: one runtime definition for each generic
 * class, and the call that starts a tween's coroutine on its host.
 */
#include "managed/OrvexEngine/UI/TweenRunner.h"

#include "Platform/Zembla/corlib/Reflection.h"
#include "managed/OrvexEngine/BehaviourBindingSignatures.h"
#include "managed/OrvexEngine/UI/UIIndexedSet.h"

namespace OrvexEngine
{
namespace
{
constexpr uint32_t kFlags = zembla::kTypeAttrPublic | zembla::kTypeAttrBeforeFieldInit;
} // namespace

zembla::Class* TweenRunnerDefinition()
{
    // Made on the first call and kept, so the runner class of each record type R names the same
    // definition as its generic parent.
    static zembla::Class* s_Definition = zembla::NewGenericDefinition(
        "OrvexEngine", "OrvexEngine.UI", "TweenRunner`1", zembla::ClassOf<zembla::Object>(), kFlags);
    return s_Definition;
}

zembla::Class* TweenCoroutineDefinition()
{
    // Sealed but without kFlags, so unlike the other two definitions it isn't marked public.
    static zembla::Class* s_Definition =
        zembla::NewGenericDefinition("OrvexEngine", "OrvexEngine.UI", "TweenCoroutine`1",
                                     zembla::ClassOf<zembla::Object>(), zembla::kTypeAttrSealed);
    return s_Definition;
}

void StartTweenRoutine(MonoBehaviour* host, zembla::Object* routine)
{
    static constinit zembla::BindingSlot<MonoBehaviour_Internal_StartCoroutineWithoutHandle::Function>
        s_Binding{
            "OrvexEngine.MonoBehaviour::Internal_StartCoroutineWithoutHandle(System.Collections.IEnumerator)"};
    // Nothing comes back to the caller, so the runner itself must hold on to the routine to stop
    // it later.
    s_Binding(host, routine);
}

zembla::Class* UIIndexedSetDefinition()
{
    static zembla::Class* s_Definition =
        zembla::NewGenericDefinition("OrvexEngine", "OrvexEngine.UI", "UIIndexedSet`1",
                                     zembla::ClassOf<zembla::Object>(), kFlags | zembla::kTypeAttrSealed);
    return s_Definition;
}
} // namespace OrvexEngine
