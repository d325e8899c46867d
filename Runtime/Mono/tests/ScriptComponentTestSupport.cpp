/*
 * Implements the script classes and the fixture behind the script-component tests. Scripts append
 * to one shared log, which SetUp empties before putting a fresh delayed-call manager into its
 * slot. Tests then create objects, attach scripts and run frames by hand. TearDown destroys the
 * objects that are left, gives the slot back to its previous occupant and collects the managed
 * garbage.
 */
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"

#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Objects/BaseClasses/BehaviourManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"

namespace mono_test
{
using namespace zembla;

// SetUp does not reset this, so it keeps the ID seen by the last constructed instance, even across
// tests.
int32_t ReadsItselfInConstructor::s_SeenInstanceID = 0;

std::vector<std::string>& CallLog()
{
    // Built on first use, so the log is ready whichever caller comes first.
    static std::vector<std::string> s_Log;
    return s_Log;
}

std::string JoinedCallLog()
{
    std::string joined;
    // The entries "Awake" and "OnEnable" become "Awake OnEnable". The separator depends on joined
    // being empty, so there is none in front of the first entry.
    for (const std::string& entry : CallLog())
        joined += (joined.empty() ? "" : " ") + entry;
    return joined;
}

void ThrowingAwake::Awake()
{
    // Logged before the raise, so the log shows that Awake was entered although it never finishes.
    CallLog().push_back("Awake");
    zembla::RaiseArgumentException("awake failed");
}

// The co_return is what makes this a coroutine: the caller gets an enumerator that ends without
// yielding anything.
Ref<IEnumerator> BadDeclarations::Awake()
{
    co_return;
}
Ref<IEnumerator> BadDeclarations::Start()
{
    co_return;
}

// Goes from the managed object to its native twin through the cached pointer and requests
// destruction while the first one is still under way. The leading :: picks the engine's Object
// over the managed class of the same name.
void DestroysItselfAgain::OnDestroy()
{
    ::Object* native = ::ScriptingObjectGetCachedPtr(FromManagedObject(this));
    DestroyObjectImmediate(native, 0);
}

namespace
{
constexpr uint32_t kPublic = kMethodAttrPublic;
}

// The runtime knows a script's methods only from these descriptions. A callback added to a class
// in the header needs a line here too, or a lookup by name will not find it.
void ZemblaDescribe(ClassBuilder<Recorder>& c)
{
    c.Name("AppScripts", "Recorder").Image("AppScripts").Flags(kTypeAttrPublic);
    c.Method<&Recorder::Awake>("Awake", kPublic);
    c.Method<&Recorder::OnEnable>("OnEnable", kPublic);
    c.Method<&Recorder::Start>("Start", kPublic);
    c.Method<&Recorder::Update>("Update", kPublic);
    c.Method<&Recorder::OnDisable>("OnDisable", kPublic);
    c.Method<&Recorder::OnDestroy>("OnDestroy", kPublic);
    c.Method<&Recorder::TakesInt>("TakesInt", kPublic);
    c.Method<&Recorder::OnCollisionEnter>("OnCollisionEnter", kPublic);
    c.Method<&Recorder::OnApplicationPause>("OnApplicationPause", kPublic);
    c.Method<&Recorder::OnWillRenderObject>("OnWillRenderObject", kPublic);
    c.Method<&Recorder::OnBecameVisible>("OnBecameVisible", kPublic);
}
void ZemblaDescribe(ClassBuilder<ThrowingAwake>& c)
{
    c.Name("AppScripts", "ThrowingAwake").Image("AppScripts").Flags(kTypeAttrPublic);
    c.Method<&ThrowingAwake::Awake>("Awake", kPublic);
    c.Method<&ThrowingAwake::OnEnable>("OnEnable", kPublic);
    c.Method<&ThrowingAwake::Start>("Start", kPublic);
    c.Method<&ThrowingAwake::Update>("Update", kPublic);
}
void ZemblaDescribe(ClassBuilder<BadDeclarations>& c)
{
    c.Name("AppScripts", "BadDeclarations").Image("AppScripts").Flags(kTypeAttrPublic);
    // Only the name and flags are given by hand. The parameters and return type come from the C++
    // function, which is how the odd signatures reach the runtime.
    c.Method<&BadDeclarations::Update>("Update", kPublic);
    c.Method<&BadDeclarations::Awake>("Awake", kPublic);
    c.Method<&BadDeclarations::Start>("Start", kPublic);
    c.Method<&BadDeclarations::OnCollisionEnter>("OnCollisionEnter", kPublic);
    c.Method<&BadDeclarations::OnRenderImage>("OnRenderImage", kPublic);
    c.Method<&BadDeclarations::OnAudioFilterRead>("OnAudioFilterRead", kPublic);
    c.Method<&BadDeclarations::LateUpdate>("LateUpdate", kPublic);
}
void ZemblaDescribe(ClassBuilder<GoodSignatures>& c)
{
    c.Name("AppScripts", "GoodSignatures").Image("AppScripts").Flags(kTypeAttrPublic);
    c.Method<&GoodSignatures::OnCollisionEnter>("OnCollisionEnter", kPublic);
    c.Method<&GoodSignatures::OnAudioFilterRead>("OnAudioFilterRead", kPublic);
}
void ZemblaDescribe(ClassBuilder<BaseUpdate>& c)
{
    c.Name("AppScripts", "BaseUpdate").Image("AppScripts").Flags(kTypeAttrPublic);
    c.Method<&BaseUpdate::Update>("Update", kPublic);
    c.Method<&BaseUpdate::FixedUpdate>("FixedUpdate", kPublic);
}
void ZemblaDescribe(ClassBuilder<DerivedUpdate>& c)
{
    c.Name("AppScripts", "DerivedUpdate").Image("AppScripts").Flags(kTypeAttrPublic);
    c.Method<&DerivedUpdate::Update>("Update", kPublic);
    c.Method<&DerivedUpdate::LateUpdate>("LateUpdate", kPublic);
}
void ZemblaDescribe(ClassBuilder<AbstractScript>& c)
{
    // Being abstract is a matter of this flag alone; the C++ class has no pure virtual function.
    c.Name("AppScripts", "AbstractScript").Image("AppScripts").Flags(kTypeAttrPublic | kTypeAttrAbstract);
}
void ZemblaDescribe(ClassBuilder<ReadsItselfInConstructor>& c)
{
    c.Name("AppScripts", "ReadsItselfInConstructor").Image("AppScripts").Flags(kTypeAttrPublic);
}
void ZemblaDescribe(ClassBuilder<DestroysItselfAgain>& c)
{
    c.Name("AppScripts", "DestroysItselfAgain").Image("AppScripts").Flags(kTypeAttrPublic);
    c.Method<&DestroysItselfAgain::Awake>("Awake", kPublic);
    c.Method<&DestroysItselfAgain::OnDestroy>("OnDestroy", kPublic);
}
void ZemblaDescribe(ClassBuilder<Settings>& c)
{
    c.Name("AppScripts", "Settings").Image("AppScripts").Flags(kTypeAttrPublic);
    c.Method<&Settings::Awake>("Awake", kPublic);
    c.Method<&Settings::OnEnable>("OnEnable", kPublic);
}
void ZemblaDescribe(ClassBuilder<UserAuthorizationDialog>& c)
{
    c.Name("AppScripts", "UserAuthorizationDialog").Image("AppScripts").Flags(kTypeAttrPublic);
}
ZEMBLA_REGISTER(Recorder);
ZEMBLA_REGISTER(ThrowingAwake);
ZEMBLA_REGISTER(BadDeclarations);
ZEMBLA_REGISTER(GoodSignatures);
ZEMBLA_REGISTER(BaseUpdate);
ZEMBLA_REGISTER(DerivedUpdate);
ZEMBLA_REGISTER(AbstractScript);
ZEMBLA_REGISTER(ReadsItselfInConstructor);
ZEMBLA_REGISTER(DestroysItselfAgain);
ZEMBLA_REGISTER(Settings);
ZEMBLA_REGISTER(UserAuthorizationDialog);

void ScriptComponentTest::SetUp()
{
    StartMonoTestRuntime();
    CallLog().clear();
    m_Calls = static_cast<DelayedCallManager*>(
        AllocateInstanceID(ProduceObjectOfClass<DelayedCallManager>(kMemBaseObject, kCreationModeRegister)));
    // The old occupant has to be read before the next line replaces it, since TearDown puts it
    // back.
    m_PreviousCalls = GetGameManagerPtrFromSlot(kDelayedCallManagerSlot);
    SetGameManagerInSlot(kDelayedCallManagerSlot, m_Calls);
}

void ScriptComponentTest::TearDown()
{
    // The list holds instance IDs instead of pointers, so an object the test has already destroyed
    // resolves to null and is passed over.
    for (int32_t instanceID : m_Created)
    {
        if (::Object* object = DereferenceInstanceID(instanceID))
            DestroyObjectImmediate(object, kDestroyObjectForced);
    }
    // The slot is handed back before m_Calls is freed, so it never refers to a freed manager. The
    // objects above are destroyed earlier still, while the test's own manager is in place.
    SetGameManagerInSlot(kDelayedCallManagerSlot, m_PreviousCalls);
    DestroyAndFreeObject(m_Calls);
    // Managed handles of native records (coroutines) free them when finalized.
    for (int i = 0; i < 3; ++i)
    {
        // One round may not be enough, since a finalizer can let go of objects that only the next
        // collection finds unreachable.
        ScriptingCollectGarbage();
        RunPendingFinalizers();
    }
}

GameObject& ScriptComponentTest::NewGameObject(const char* name, bool active)
{
    // Switched off before it is returned, so a script added to an inactive object never sees it
    // active first. The ID is recorded in either case for TearDown.
    GameObject& gameObject = CreateGameObjectWithName(name);
    if (!active)
        gameObject.SetActive(false);
    m_Created.push_back(gameObject.GetInstanceID());
    return gameObject;
}

::MonoBehaviour& ScriptComponentTest::AddScript(GameObject& gameObject, zembla::Class* klass, bool enabled)
{
    auto* behaviour = static_cast<::MonoBehaviour*>(
        ProduceObject(::MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    behaviour->Reset();
    if (!enabled)
        behaviour->SetEnabled(false);
    // The order matters: the enabled state is settled before the component is attached, and waking
    // comes last, when the behaviour has both its game object and its script class. Waking earlier
    // would run without the class.
    gameObject.AttachComponent(*behaviour);
    behaviour->SetScriptFromClass(klass, nullptr);
    behaviour->AwakeAfterLoad(4);
    return *behaviour;
}

void ScriptComponentTest::RunDelayedCalls(int mask)
{
    // Goes to the fixture's manager directly, not through the slot, and runs just the kinds of
    // call that the mask selects.
    m_Calls->Update(mask);
}

void ScriptComponentTest::RunUpdate()
{
    // Behaviours come first, so a script's Update is in the log before anything the frame-clock
    // calls add in the same frame.
    GetBehaviourManager().Update();
    RunDelayedCalls(kDelayedCallFrameClock);
}
} // namespace mono_test
