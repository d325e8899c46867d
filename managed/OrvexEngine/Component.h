#pragma once

// The managed engine classes that scripts derive from. They carry no fields
// of their own beyond the engine handle: what they do lives in the native
// component behind the handle and is reached through bindings.

#include "managed/OrvexEngine/Object.h"

namespace zembla
{
class IEnumerator;
class String;
} // namespace zembla

namespace OrvexEngine
{
class Component : public Object
{
    ZEMBLA_CLASS(Component, Object)
};

class Coroutine;

class Behaviour : public Component
{
    ZEMBLA_CLASS(Behaviour, Component)
public:
    // Members (Behaviour.cpp).
    bool get_enabled();
    void set_enabled(bool enabled);
    bool get_isActiveAndEnabled();
};

// The base of every script component.
class MonoBehaviour : public Behaviour
{
    ZEMBLA_CLASS(MonoBehaviour, Behaviour)
public:
    // Invocations and coroutines (MonoBehaviour.cpp).
    void Invoke(zembla::Ref<zembla::String> methodName, float time);
    void InvokeRepeating(zembla::Ref<zembla::String> methodName, float time, float repeatRate);
    void CancelInvoke(zembla::Ref<zembla::String> methodName);
    void CancelInvoke();
    bool IsInvoking(zembla::Ref<zembla::String> methodName);
    bool IsInvoking();
    zembla::Ref<Coroutine> StartCoroutine(zembla::Ref<zembla::IEnumerator> routine);
    zembla::Ref<Coroutine> StartCoroutine(zembla::Ref<zembla::String> methodName, zembla::Ref<zembla::Object> value);
    zembla::Ref<Coroutine> StartCoroutine(zembla::Ref<zembla::String> methodName);
    void StopCoroutine(zembla::Ref<zembla::String> methodName);
    void StopCoroutine(zembla::Ref<zembla::IEnumerator> routine);
    void StopCoroutine(zembla::Ref<Coroutine> routine);
    void StopAllCoroutines();
    bool get_useGUILayout();
    void set_useGUILayout(bool use);
    static void print(zembla::Ref<zembla::Object> message);
};

// The base of script-only objects, which have no game object.
class ScriptableObject : public Object
{
    ZEMBLA_CLASS(ScriptableObject, Object)
public:
    // Creation (ScriptableObject.cpp).
    static void Internal_CreateScriptableObject(zembla::Ref<ScriptableObject> self);
    static zembla::Ref<ScriptableObject> CreateInstance(zembla::Ref<zembla::String> className);
    static zembla::Ref<ScriptableObject> CreateInstanceFromType(zembla::Ref<zembla::Object> type);
};
} // namespace OrvexEngine
