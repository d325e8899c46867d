/*
 * Supplies script event tests with a target whose methods record their calls, a holder with three
 * events, and helpers that build stored calls and game objects. Calls end up in two process-wide
 * logs, which the fixture empties before each test. The ZemblaDescribe functions register the test
 * classes with the scripting runtime, so that methods can be found by name and the holder's fields
 * can be serialized. RoundTrip writes a holder to memory and reads it into a new one. Game objects
 * made through the fixture are remembered by instance ID and destroyed in TearDown.
 */
#include "managed/OrvexEngine/tests/ScriptEventTestSupport.h"

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Mono/ScriptFields/TransferScriptObject.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"

namespace OrvexEngine::testing
{
using zembla::Ref;

std::vector<std::string>& EventCallLog()
{
    // A local static is built on first use, so the log exists whichever code asks for it first.
    // Callers get the one shared vector, not a copy.
    static std::vector<std::string> s_Log;
    return s_Log;
}

// Floats are kept as numbers, so a test can compare them without going through text formatting.
std::vector<float>& ReceivedFloats()
{
    static std::vector<float> s_Floats;
    return s_Floats;
}

void EventTarget::TakesFloat(float value)
{
    ReceivedFloats().push_back(value);
    EventCallLog().push_back("TakesFloat");
}

// The argument goes into the entry, so "hi" is logged as "TakesString hi" and a null reference as
// "TakesString null".
void EventTarget::TakesString(Ref<zembla::String> text)
{
    EventCallLog().push_back("TakesString " + (text ? text->ToUtf8() : std::string("null")));
}

// Logs the instance ID, which lets a test tell which object arrived and not merely that one did.
void EventTarget::TakesObject(Ref<Object> object)
{
    EventCallLog().push_back(object ? "TakesObject " + std::to_string(object->GetInstanceID())
                                    : "TakesObject null");
}

void EventTarget::TakesGameObject(Ref<GameObject> object)
{
    EventCallLog().push_back(object ? "TakesGameObject " + std::to_string(object->GetInstanceID())
                                    : "TakesGameObject null");
}

// Inherited is described here and not again for EventTarget, so finding it from an EventTarget
// takes a lookup that goes on to the base class.
void ZemblaDescribe(zembla::ClassBuilder<EventTargetBase>& c)
{
    c.Name("OrvexEngine.EventTests", "EventTargetBase").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.Method<&EventTargetBase::Inherited>("Inherited", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(EventTargetBase);

void ZemblaDescribe(zembla::ClassBuilder<EventTarget>& c)
{
    c.Name("OrvexEngine.EventTests", "EventTarget").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    constexpr uint32_t kPublic = zembla::kMethodAttrPublic;
    c.Method<&EventTarget::NoArguments>("NoArguments", kPublic);
    c.Method<&EventTarget::TakesInt>("TakesInt", kPublic);
    c.Method<&EventTarget::TakesFloat>("TakesFloat", kPublic);
    c.Method<&EventTarget::TakesBool>("TakesBool", kPublic);
    // The cast picks one overload, as the bare member address would be ambiguous. Both are
    // registered under the same name, so only the parameter type tells them apart.
    c.Method<static_cast<void (EventTarget::*)(int32_t)>(&EventTarget::Overloaded)>("Overloaded", kPublic);
    c.Method<static_cast<void (EventTarget::*)(float)>(&EventTarget::Overloaded)>("Overloaded", kPublic);
    c.Method<&EventTarget::TakesString>("TakesString", kPublic);
    // The one method here registered as private, while the others are public.
    c.Method<&EventTarget::TakesObject>("TakesObject", zembla::kMethodAttrPrivate);
    c.Method<&EventTarget::TakesGameObject>("TakesGameObject", kPublic);
    c.Method<&EventTarget::StaticOnly>("StaticOnly", kPublic);
}
ZEMBLA_REGISTER(EventTarget);

// Adds no methods or fields of its own. It is marked serializable like EventHolder, since
// RoundTrip sends it through the field transfer as part of the holder.
void ZemblaDescribe(zembla::ClassBuilder<FloatEvent>& c)
{
    c.Name("OrvexEngine.EventTests", "FloatEvent")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
}
ZEMBLA_REGISTER(FloatEvent);

void ZemblaDescribe(zembla::ClassBuilder<BoolEvent>& c)
{
    c.Name("OrvexEngine.EventTests", "BoolEvent")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
}
ZEMBLA_REGISTER(BoolEvent);

void ZemblaDescribe(zembla::ClassBuilder<EventHolder>& c)
{
    c.Name("OrvexEngine.EventTests", "EventHolder")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, EventHolder, onClick, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, EventHolder, onValue, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, EventHolder, onToggle, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(EventHolder);

Ref<EventHolder> NewHolder()
{
    Ref<EventHolder> holder = zembla::New<EventHolder>();
    holder->onClick = zembla::New<ScriptEvent<>>();
    holder->onValue = zembla::New<FloatEvent>();
    holder->onToggle = zembla::New<BoolEvent>();
    return holder;
}

// Shows what survives serialization: the result is a separate object filled from the written
// bytes, and the holder passed in is only read.
Ref<EventHolder> RoundTrip(Ref<EventHolder> holder)
{
    auto* object = reinterpret_cast<ScriptingObjectPtr>(holder.AsObject());
    // Must outlive the reader below, which works on this writer's blocks.
    BlockMemoryCacheWriter writer(kMemSerialization);
    {
        StreamWrite transfer;
        transfer.GetCachedWriter().InitWrite(writer);
        TransferScriptObject(transfer, object, zembla::ClassOf<EventHolder>(), nullptr);
        // Has to come before the blocks and the length are used, so that data still held by the
        // cached writer is included.
        transfer.GetCachedWriter().CompleteWriting();
    }
    // Created directly and not through NewHolder, so this function sets no events on it before the
    // read.
    Ref<EventHolder> loaded = zembla::New<EventHolder>();
    // The block size must be the one the writer used, or offsets would land in the wrong block.
    MemoryCacherReadBlocks reader(writer.GetCacheBlocks(), static_cast<int32_t>(writer.GetFileLength()),
                                  BlockMemoryCacheWriter::kBlockSize);
    StreamRead transfer;
    transfer.GetCachedReader().InitRead(reader, 0, writer.GetFileLength());
    TransferScriptObject(transfer, reinterpret_cast<ScriptingObjectPtr>(loaded.AsObject()),
                         zembla::ClassOf<EventHolder>(), nullptr);
    transfer.GetCachedReader().EndRead();
    return loaded;
}

// Sets only target, method name and mode. A test that needs a stored argument fills it in on the
// returned call.
Ref<StoredCall> NewStoredCall(Ref<Object> target, const char* method, StoredCallMode mode)
{
    Ref<StoredCall> call = zembla::New<StoredCall>();
    call->m_Target = target;
    call->m_MethodName = zembla::String::FromUtf8(method);
    call->m_Mode = mode;
    return call;
}

void ScriptEventTest::SetUp()
{
    // The logs are static and outlive a test, so entries from the previous one would otherwise be
    // counted here.
    EventCallLog().clear();
    ReceivedFloats().clear();
}

void ScriptEventTest::TearDown()
{
    for (int32_t instanceID : m_Created)
    {
        // An object the test has already destroyed is no longer found by its ID and is skipped. A
        // stored pointer would dangle in that case.
        if (::Object* object = DereferenceInstanceID(instanceID))
            DestroyObjectImmediate(object, kDestroyObjectForced);
    }
}

Ref<GameObject> ScriptEventTest::NewGameObject(const char* name)
{
    GameObject* gameObject = GameObject::New(name);
    m_Created.push_back(gameObject->GetInstanceID());
    return gameObject;
}

// Builds the native behaviour first and gets the managed object from it. The behaviour is attached
// to its game object before the script class is set and it awakes, and the instance is read last,
// once those steps are done.
zembla::Object* AddScriptComponent(GameObject* gameObject, zembla::Class* klass)
{
    // The leading colons pick the native class, because GameObject alone means the managed one in
    // this namespace.
    auto* native = static_cast<::GameObject*>(gameObject->GetCachedPtr());
    auto* behaviour = static_cast<::MonoBehaviour*>(
        ProduceObject(::MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    behaviour->Reset();
    native->AttachComponent(*behaviour);
    behaviour->SetScriptFromClass(klass, nullptr);
    behaviour->AwakeAfterLoad(4);
    return reinterpret_cast<zembla::Object*>(behaviour->GetInstance());
}

// The game object comes from NewGameObject, so TearDown cleans it up and the caller has nothing to
// destroy.
Ref<EventTarget> ScriptEventTest::NewTarget(const char* name)
{
    Ref<GameObject> gameObject = NewGameObject(name);
    return Ref<EventTarget>::FromObject(AddScriptComponent(gameObject.Get(), zembla::ClassOf<EventTarget>()));
}
} // namespace OrvexEngine::testing
