/*
 * Declares C++ classes that act as managed scripts, each paired with a ZemblaDescribe overload
 * that gives the runtime its name and methods. A test based on ScriptComponentTest makes an object
 * with NewGameObject, attaches a script with AddScript and moves time on with RunDelayedCalls or
 * RunUpdate. It then compares CallLog or JoinedCallLog with the callbacks it expects, in order.
 */
#pragma once

// Script classes and scene helpers for the script-component tests: scripts
// that record their callbacks in one shared log, and a fixture that gives each
// test a delayed-call manager and removes what it created.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Zembla/Iterator.h"
#include "Runtime/Mono/tests/MonoTestSupport.h"

class GameObject;
// This is the native component. Inside mono_test the plain name means the managed OrvexEngine
// class, so the native one has to be written ::MonoBehaviour.
class MonoBehaviour;
class DelayedCallManager;
class Object;
class GameManager;

namespace mono_test
{
// Returned by reference, so a test can also clear the log midway and look at only what follows.
std::vector<std::string>& CallLog();
std::string JoinedCallLog();

// Logs callbacks by name and adds the argument where it has a simple value: TakesInt(5) gives
// "TakesInt 5" and OnApplicationPause(true) gives "Pause true". A wrongly passed argument
// therefore shows in the log.
class Recorder : public MonoBehaviour
{
    ZEMBLA_CLASS(Recorder, MonoBehaviour)
public:
    void Awake() { CallLog().push_back("Awake"); }
    void OnEnable() { CallLog().push_back("OnEnable"); }
    void Start() { CallLog().push_back("Start"); }
    void Update() { CallLog().push_back("Update"); }
    void OnDisable() { CallLog().push_back("OnDisable"); }
    void OnDestroy() { CallLog().push_back("OnDestroy"); }
    void TakesInt(int32_t value) { CallLog().push_back("TakesInt " + std::to_string(value)); }
    void OnCollisionEnter(Ref<Collision>) { CallLog().push_back("OnCollisionEnter"); }
    void OnApplicationPause(bool paused) { CallLog().push_back(paused ? "Pause true" : "Pause false"); }
    void OnWillRenderObject() { CallLog().push_back("OnWillRenderObject"); }
    void OnBecameVisible() { CallLog().push_back("OnBecameVisible"); }
};

// Awake logs and then throws, while the other callbacks log as usual, so the log tells which of
// them still run after the failure.
class ThrowingAwake : public MonoBehaviour
{
    ZEMBLA_CLASS(ThrowingAwake, MonoBehaviour)
public:
    void Awake();
    void OnEnable() { CallLog().push_back("OnEnable"); }
    void Start() { CallLog().push_back("Start"); }
    void Update() { CallLog().push_back("Update"); }
};

// Declares its callbacks wrongly.
class BadDeclarations : public MonoBehaviour
{
    ZEMBLA_CLASS(BadDeclarations, MonoBehaviour)
public:
    void Update(int32_t) {}
    Ref<zembla::IEnumerator> Awake();
    Ref<zembla::IEnumerator> Start();
    void OnCollisionEnter(int32_t) {}
    void OnRenderImage(Ref<zembla::Object>) {}
    // Takes an array of double, where GoodSignatures takes one of float.
    void OnAudioFilterRead(Ref<zembla::Array<double>>, int32_t) {}
    void LateUpdate() {}
};

// OnCollisionEnter takes a plain Object here and a Collision in Recorder, so the parameter type is
// wider than the argument.
class GoodSignatures : public MonoBehaviour
{
    ZEMBLA_CLASS(GoodSignatures, MonoBehaviour)
public:
    void OnCollisionEnter(Ref<zembla::Object>) {}
    void OnAudioFilterRead(Ref<zembla::Array<float>>, int32_t) {}
};

// Update is not virtual and DerivedUpdate declares its own, while FixedUpdate exists only here and
// is reached through inheritance. The logged names tell which class's method ran.
class BaseUpdate : public MonoBehaviour
{
    ZEMBLA_CLASS(BaseUpdate, MonoBehaviour)
public:
    void Update() { CallLog().push_back("BaseUpdate"); }
    void FixedUpdate() { CallLog().push_back("BaseFixedUpdate"); }
};
class DerivedUpdate : public BaseUpdate
{
    ZEMBLA_CLASS(DerivedUpdate, BaseUpdate)
public:
    void Update() { CallLog().push_back("DerivedUpdate"); }
    static void LateUpdate() {}
};

class AbstractScript : public MonoBehaviour
{
    ZEMBLA_CLASS(AbstractScript, MonoBehaviour)
};

// Its constructor reads its own engine object.
class ReadsItselfInConstructor : public MonoBehaviour
{
    ZEMBLA_CLASS(ReadsItselfInConstructor, MonoBehaviour)
public:
    // Copies the ID at construction time, so a test can tell whether it was already set then or
    // only later.
    void Ctor() { s_SeenInstanceID = m_InstanceID; }
    static int32_t s_SeenInstanceID;
};

// Destroys its own component while being destroyed.
class DestroysItselfAgain : public MonoBehaviour
{
    ZEMBLA_CLASS(DestroysItselfAgain, MonoBehaviour)
public:
    void Awake() {}
    void OnDestroy();
};

// An asset script, not a component. The prefix keeps its log entries apart from those of component
// scripts.
class Settings : public ScriptableObject
{
    ZEMBLA_CLASS(Settings, ScriptableObject)
public:
    void Awake() { CallLog().push_back("Settings.Awake"); }
    void OnEnable() { CallLog().push_back("Settings.OnEnable"); }
};

// The script the user-authorization dialog's game object carries.
class UserAuthorizationDialog : public MonoBehaviour
{
    ZEMBLA_CLASS(UserAuthorizationDialog, MonoBehaviour)
};

// googletest constructs a new fixture for each test, so m_Created starts empty every time.
class ScriptComponentTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    GameObject& NewGameObject(const char* name, bool active = true);
    // Adds a script component the way the add-component path does.
    ::MonoBehaviour& AddScript(GameObject& gameObject, zembla::Class* klass, bool enabled = true);
    void RunDelayedCalls(int mask);
    void RunUpdate();

    DelayedCallManager* m_Calls = nullptr;
    // Kept only to be put back into the slot; the fixture does not free it.
    GameManager* m_PreviousCalls = nullptr;
    std::vector<int32_t> m_Created;
};
} // namespace mono_test
