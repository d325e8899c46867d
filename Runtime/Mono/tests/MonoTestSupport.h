#pragma once

// The managed runtime as the player starts it, for the bridge's tests: the
// runtime with the engine assembly and a script assembly, a MonoManager in
// slot 5 that has woken from load, and script exceptions not fatal (the death
// tests switch the setting on). Test classes: scripts in "AppScripts".

#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/Exception.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Object.h"
#include "managed/OrvexEngine/Physics/Collision.h"

class MonoManager;

namespace mono_test
{
using zembla::Ref;
using zembla::String;

// Engine classes the bridge's tables name.
using OrvexEngine::Behaviour;
using OrvexEngine::Collision;
using OrvexEngine::Component;
using OrvexEngine::MonoBehaviour;
using OrvexEngine::ScriptableObject;

// Scripts.
class ScriptBase : public zembla::Object
{
    ZEMBLA_CLASS(ScriptBase, zembla::Object)
public:
    static int32_t Inherited(int32_t value) { return value + 1; }
    static int32_t Overloaded(int32_t value) { return value; }
};

class ScriptDerived : public ScriptBase
{
    ZEMBLA_CLASS(ScriptDerived, ScriptBase)
public:
    static int32_t Own() { return 7; }
    static int32_t Overloaded(int32_t, int32_t) { return 2; }
    int32_t Instance() { return 3; }
};

class Calls : public zembla::Object
{
    ZEMBLA_CLASS(Calls, zembla::Object)
public:
    static void Throw();
    static bool ThrowBool();
    static int32_t ThrowInt();
    static bool IsTrue(bool value) { return value; }
    static int32_t Add(int32_t a, int32_t b) { return a + b; }
    static void TakesOne(int32_t value) { s_Received = value; }
    static int32_t NoParameters() { return ++s_Calls; }
    // Raises "System"."IndexOutOfRangeException" through the glue with a long message.
    static void RaiseLong(int32_t length);
    // Runs the test binding on the handle.
    static int32_t CallBinding(Ref<OrvexEngine::Object> handle);

    // Runs s_Hook inside a script frame.
    static void RunHook();
    static void (*s_Hook)();

    static int32_t s_Received;
    static int32_t s_Calls;
};

class ScriptAsset : public ScriptableObject
{
    ZEMBLA_CLASS(ScriptAsset, ScriptableObject)
};
class ScriptBehaviour : public MonoBehaviour
{
    ZEMBLA_CLASS(ScriptBehaviour, MonoBehaviour)
};

// A script's static field: what it refers to is reachable from the statics.
struct ScriptStatics
{
    static Ref<OrvexEngine::Object> s_Held;
};

// Starts everything once per process; every test calls it first.
MonoManager& StartMonoTestRuntime();
} // namespace mono_test
