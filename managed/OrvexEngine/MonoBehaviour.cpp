// Members of Behaviour and MonoBehaviour: each forwards to its binding.

#include "Platform/Zembla/corlib/Interfaces.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/BehaviourBindingSignatures.h"
#include "managed/OrvexEngine/Debug.h"

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;

bool Behaviour::get_enabled()
{
    static constinit BindingSlot<Behaviour_get_enabled::Function> s_Binding{
        "OrvexEngine.Behaviour::get_enabled()"};
    return s_Binding(this) != 0;
}

void Behaviour::set_enabled(bool enabled)
{
    static constinit BindingSlot<Behaviour_set_enabled::Function> s_Binding{
        "OrvexEngine.Behaviour::set_enabled(System.Boolean)"};
    s_Binding(this, enabled ? 1 : 0);
}

bool Behaviour::get_isActiveAndEnabled()
{
    static constinit BindingSlot<Behaviour_get_isActiveAndEnabled::Function> s_Binding{
        "OrvexEngine.Behaviour::get_isActiveAndEnabled()"};
    return s_Binding(this) != 0;
}

void MonoBehaviour::Invoke(Ref<zembla::String> methodName, float time)
{
    static constinit BindingSlot<MonoBehaviour_Invoke::Function> s_Binding{
        "OrvexEngine.MonoBehaviour::Invoke(System.String,System.Single)"};
    s_Binding(this, methodName.Get(), time);
}

void MonoBehaviour::InvokeRepeating(Ref<zembla::String> methodName, float time, float repeatRate)
{
    static constinit BindingSlot<MonoBehaviour_InvokeRepeating::Function> s_Binding{
        "OrvexEngine.MonoBehaviour::InvokeRepeating(System.String,System.Single,System.Single)"};
    s_Binding(this, methodName.Get(), time, repeatRate);
}

void MonoBehaviour::CancelInvoke(Ref<zembla::String> methodName)
{
    static constinit BindingSlot<MonoBehaviour_CancelInvoke::Function> s_Binding{
        "OrvexEngine.MonoBehaviour::CancelInvoke(System.String)"};
    s_Binding(this, methodName.Get());
}

void MonoBehaviour::CancelInvoke()
{
    static constinit BindingSlot<MonoBehaviour_Internal_CancelInvokeAll::Function> s_Binding{
        "OrvexEngine.MonoBehaviour::Internal_CancelInvokeAll()"};
    s_Binding(this);
}

bool MonoBehaviour::IsInvoking(Ref<zembla::String> methodName)
{
    static constinit BindingSlot<MonoBehaviour_IsInvoking::Function> s_Binding{
        "OrvexEngine.MonoBehaviour::IsInvoking(System.String)"};
    return s_Binding(this, methodName.Get()) != 0;
}

bool MonoBehaviour::IsInvoking()
{
    static constinit BindingSlot<MonoBehaviour_Internal_IsInvokingAll::Function> s_Binding{
        "OrvexEngine.MonoBehaviour::Internal_IsInvokingAll()"};
    return s_Binding(this) != 0;
}

Ref<Coroutine> MonoBehaviour::StartCoroutine(Ref<zembla::IEnumerator> routine)
{
    static constinit BindingSlot<MonoBehaviour_StartCoroutine_Auto::Function> s_Binding{
        "OrvexEngine.MonoBehaviour::StartCoroutine_Auto(System.Collections.IEnumerator)"};
    return Ref<Coroutine>(s_Binding(this, routine.AsObject()));
}

Ref<Coroutine> MonoBehaviour::StartCoroutine(Ref<zembla::String> methodName, Ref<zembla::Object> value)
{
    static constinit BindingSlot<MonoBehaviour_StartCoroutine::Function> s_Binding{
        "OrvexEngine.MonoBehaviour::StartCoroutine(System.String,System.Object)"};
    return Ref<Coroutine>(s_Binding(this, methodName.Get(), value.Get()));
}

Ref<Coroutine> MonoBehaviour::StartCoroutine(Ref<zembla::String> methodName)
{
    return StartCoroutine(methodName, nullptr);
}

void MonoBehaviour::StopCoroutine(Ref<zembla::String> methodName)
{
    static constinit BindingSlot<MonoBehaviour_StopCoroutine::Function> s_Binding{
        "OrvexEngine.MonoBehaviour::StopCoroutine(System.String)"};
    s_Binding(this, methodName.Get());
}

void MonoBehaviour::StopCoroutine(Ref<zembla::IEnumerator> routine)
{
    static constinit BindingSlot<MonoBehaviour_StopCoroutineViaEnumerator_Auto::Function> s_Binding{
        "OrvexEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)"};
    s_Binding(this, routine.AsObject());
}

void MonoBehaviour::StopCoroutine(Ref<Coroutine> routine)
{
    static constinit BindingSlot<MonoBehaviour_StopCoroutine_Auto::Function> s_Binding{
        "OrvexEngine.MonoBehaviour::StopCoroutine_Auto(OrvexEngine.Coroutine)"};
    s_Binding(this, routine.Get());
}

void MonoBehaviour::StopAllCoroutines()
{
    static constinit BindingSlot<MonoBehaviour_StopAllCoroutines::Function> s_Binding{
        "OrvexEngine.MonoBehaviour::StopAllCoroutines()"};
    s_Binding(this);
}

bool MonoBehaviour::get_useGUILayout()
{
    static constinit BindingSlot<MonoBehaviour_get_useGUILayout::Function> s_Binding{
        "OrvexEngine.MonoBehaviour::get_useGUILayout()"};
    return s_Binding(this) != 0;
}

void MonoBehaviour::set_useGUILayout(bool use)
{
    static constinit BindingSlot<MonoBehaviour_set_useGUILayout::Function> s_Binding{
        "OrvexEngine.MonoBehaviour::set_useGUILayout(System.Boolean)"};
    s_Binding(this, use ? 1 : 0);
}

void MonoBehaviour::print(Ref<zembla::Object> message)
{
    Debug::Log(message.Get() != nullptr ? message->ToString() : zembla::String::FromUtf8("Null"));
}
} // namespace OrvexEngine
