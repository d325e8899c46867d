#pragma once

// Managed handles over real scenes for the engine-object API tests: a fixture
// that makes game objects through the object model and hands out their
// managed handles, and scripts that answer messages and calls by name.

#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "managed/OrvexEngine/Component.h"

namespace mono_test
{
namespace api = OrvexEngine;

// Records messages in the call log.
class MessageReceiver : public MonoBehaviour
{
    ZEMBLA_CLASS(MessageReceiver, MonoBehaviour)
public:
    void Ping();
    void TakesInt(int32_t value);
    void DestroyOwnGameObject();
};

// Its "Ping" destroys the first child of its game object at once.
class ChildPruner : public MonoBehaviour
{
    ZEMBLA_CLASS(ChildPruner, MonoBehaviour)
public:
    void Ping();
};

// A script interface and a script that implements it.
class IPingable
{
    ZEMBLA_INTERFACE(IPingable)
public:
    virtual ~IPingable() = default;
};

class PingableScript : public MonoBehaviour, public IPingable
{
    ZEMBLA_CLASS(PingableScript, MonoBehaviour)
};

// Calls by name: a private instance method and a static one.
class ByName : public zembla::Object
{
    ZEMBLA_CLASS(ByName, zembla::Object)
public:
    int32_t NoParameters() { return 11; }
    int32_t Hidden(int32_t value) { return value * 2; }
    static int32_t StaticOnly() { return 5; }
};

class EngineObjectTest : public ScriptComponentTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The managed handle of a native object, made on first request.
    template <class T> static T* HandleOf(::Object& native)
    {
        return reinterpret_cast<T*>(ScriptingWrapperFor(&native));
    }
    static zembla::String* Text(const char* utf8) { return zembla::String::FromUtf8(utf8).Get(); }
    // A game object made through the managed constructor, removed after the test.
    api::GameObject* NewManagedGameObject(const char* name);
    // root with children named "<root>-0" .. "<root>-<count-1>".
    GameObject& NewHierarchy(const char* root, int childCount);
};
} // namespace mono_test
