#pragma once

// Targets and holders of the script-event tests: script components whose
// methods record their calls, events held the way components hold them, and
// a round trip of a holder through the script-field serializer.

#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Events/StoredCall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvexEngine::testing
{
std::vector<std::string>& EventCallLog();

class EventTargetBase : public MonoBehaviour
{
    ZEMBLA_CLASS(EventTargetBase, MonoBehaviour)
public:
    void Inherited() { EventCallLog().push_back("Inherited"); }
};

class EventTarget : public EventTargetBase
{
    ZEMBLA_CLASS(EventTarget, EventTargetBase)
public:
    void NoArguments() { EventCallLog().push_back("NoArguments"); }
    void TakesInt(int32_t value) { EventCallLog().push_back("TakesInt " + std::to_string(value)); }
    void TakesFloat(float value);
    void TakesBool(bool value) { EventCallLog().push_back(value ? "TakesBool true" : "TakesBool false"); }
    void Overloaded(int32_t value) { EventCallLog().push_back("Overloaded int " + std::to_string(value)); }
    void Overloaded(float) { EventCallLog().push_back("Overloaded float"); }
    void TakesString(zembla::Ref<zembla::String> text);
    void TakesObject(zembla::Ref<Object> object);
    void TakesGameObject(zembla::Ref<GameObject> object);
    static void StaticOnly(int32_t) { EventCallLog().push_back("StaticOnly"); }
};

// The value of the floats the target received, exactly.
std::vector<float>& ReceivedFloats();

class FloatEvent : public ScriptEvent<float>
{
    ZEMBLA_CLASS(FloatEvent, ScriptEvent<float>)
};

class BoolEvent : public ScriptEvent<bool>
{
    ZEMBLA_CLASS(BoolEvent, ScriptEvent<bool>)
};

// Holds events as a component's serialized fields do.
class EventHolder final : public zembla::Object
{
    ZEMBLA_CLASS(EventHolder, zembla::Object)
public:
    zembla::Ref<ScriptEvent<>> onClick;
    zembla::Ref<FloatEvent> onValue;
    zembla::Ref<BoolEvent> onToggle;
};

// Writes the holder's fields and reads them into a new holder.
zembla::Ref<EventHolder> RoundTrip(zembla::Ref<EventHolder> holder);

// A new holder with constructed events.
zembla::Ref<EventHolder> NewHolder();

zembla::Ref<StoredCall> NewStoredCall(zembla::Ref<Object> target, const char* method, StoredCallMode mode);

// Adds a script component of the class to the game object, as the add-component path does.
zembla::Object* AddScriptComponent(GameObject* gameObject, zembla::Class* klass);

// Script components on game objects, destroyed when the fixture ends.
class ScriptEventTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    zembla::Ref<EventTarget> NewTarget(const char* name = "Target");
    zembla::Ref<GameObject> NewGameObject(const char* name);

    std::vector<int32_t> m_Created;
};
} // namespace OrvexEngine::testing
