/*
 * Supplies the script classes and fixture helpers for the object tests. Script methods append a
 * line to CallLog(), so a test can see which of them ran, on what and in which order. The
 * ZemblaDescribe overloads give each class its managed name, image, flags and methods, and
 * ZEMBLA_REGISTER then registers it. EngineObjectTest builds on ScriptComponentTest and adds
 * makers for managed objects and one-level hierarchies.
 */
#include "Runtime/Mono/tests/EngineObjectTestSupport.h"

#include <string>

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace mono_test
{
using namespace zembla;

void MessageReceiver::Ping()
{
    CallLog().push_back("Ping " + std::string(get_gameObject()->get_name()->ToUtf8()));
}

void MessageReceiver::TakesInt(int32_t value)
{
    CallLog().push_back("TakesInt " + std::to_string(value));
}

// Logs first, then destroys only the first child, so each call removes at most one. The count
// check matters because GetChild(0) raises on a transform without children.
void ChildPruner::Ping()
{
    CallLog().push_back("Prune " + std::string(get_gameObject()->get_name()->ToUtf8()));
    api::Transform* transform = get_transform();
    if (transform->get_childCount() > 0)
        api::Object::DestroyImmediate(transform->GetChild(0)->get_gameObject());
}

// Destroying the game object also destroys this component, so the log entry is written first and
// no member is touched afterwards.
void MessageReceiver::DestroyOwnGameObject()
{
    CallLog().push_back("DestroyOwnGameObject");
    api::Object::DestroyImmediate(get_gameObject());
}

namespace
{
constexpr uint32_t kPublic = kMethodAttrPublic;
}

void ZemblaDescribe(ClassBuilder<MessageReceiver>& c)
{
    c.Name("AppScripts", "MessageReceiver").Image("AppScripts").Flags(kTypeAttrPublic);
    c.Method<&MessageReceiver::Ping>("Ping", kPublic);
    c.Method<&MessageReceiver::TakesInt>("TakesInt", kPublic);
    c.Method<&MessageReceiver::DestroyOwnGameObject>("DestroyOwnGameObject", kPublic);
}
void ZemblaDescribe(ClassBuilder<ChildPruner>& c)
{
    c.Name("AppScripts", "ChildPruner").Image("AppScripts").Flags(kTypeAttrPublic);
    c.Method<&ChildPruner::Ping>("Ping", kPublic);
}
// Described as an abstract interface with no methods; PingableScript lists it through Implements.
void ZemblaDescribe(ClassBuilder<IPingable>& c)
{
    c.Name("AppScripts", "IPingable")
        .Image("AppScripts")
        .Flags(kTypeAttrPublic | kTypeAttrInterface | kTypeAttrAbstract);
}
void ZemblaDescribe(ClassBuilder<PingableScript>& c)
{
    c.Name("AppScripts", "PingableScript").Image("AppScripts").Flags(kTypeAttrPublic);
    c.Implements<IPingable>();
}
void ZemblaDescribe(ClassBuilder<ByName>& c)
{
    c.Name("AppScripts", "ByName").Image("AppScripts").Flags(kTypeAttrPublic);
    c.Method<&ByName::NoParameters>("NoParameters", kPublic);
    c.Method<&ByName::Hidden>("Hidden", kMethodAttrPrivate);
    c.Method<&ByName::StaticOnly>("StaticOnly", kPublic);
}
ZEMBLA_REGISTER(MessageReceiver);
ZEMBLA_REGISTER(ChildPruner);
ZEMBLA_REGISTER(IPingable);
ZEMBLA_REGISTER(PingableScript);
ZEMBLA_REGISTER(ByName);

void EngineObjectTest::SetUp()
{
    ScriptComponentTest::SetUp();
}

void EngineObjectTest::TearDown()
{
    ScriptComponentTest::TearDown();
}

// Goes through the managed constructor, so the ID must be recorded here. An ID, unlike a native
// reference, can still be looked up after a test has destroyed the object.
api::GameObject* EngineObjectTest::NewManagedGameObject(const char* name)
{
    api::GameObject* gameObject = api::GameObject::New(name);
    m_Created.push_back(gameObject->GetInstanceID());
    return gameObject;
}

// Builds one level only: NewHierarchy("Parent", 2) gives Parent with children Parent-0 and
// Parent-1. A count of 0 gives a lone root.
GameObject& EngineObjectTest::NewHierarchy(const char* root, int childCount)
{
    GameObject& parent = NewGameObject(root);
    for (int i = 0; i < childCount; ++i)
    {
        const std::string name = std::string(root) + "-" + std::to_string(i);
        GameObject& child = NewGameObject(name.c_str());
        // Children are attached in index order, and tests rely on it: GetChild(0) is expected to
        // be the one ending in "-0".
        child.GetTransform().SetParent(&parent.GetTransform(), 1);
    }
    return parent;
}
} // namespace mono_test
