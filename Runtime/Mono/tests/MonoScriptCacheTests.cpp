/*
 * Checks how a script class becomes a cache of callback methods, and what is built around it:
 * scripts bound to behaviours, managed wrappers of native objects, and threads attached to the
 * scripting runtime. A cache's table holds the fixed callbacks first and the message slots after
 * them; a refused callback leaves its slot null. BuiltCache makes private caches for looking into
 * the table, while behaviours of one class share a counted cache from the manager. Two tests in
 * between check that text assets keep their bytes and read older data.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/MonoScriptCache.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Mono/Scripts/TextAsset.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Testing/LogCapture.h"
#include "Testing/OldLayoutRead.h"

using namespace mono_test;
using zembla::ClassOf;

namespace
{
// A cache built on its own, outside the shared map.
struct BuiltCache
{
    // A null class works too: it has a key of its own, "ClassNotFound", and gives a cache with an
    // empty method table.
    explicit BuiltCache(zembla::Class* klass) : cache(BuildScriptCache(GetScriptCacheKey(klass), klass)) {}
    // Deleted outright and not through the reference count, which fits a cache that was never
    // handed to a behaviour.
    ~BuiltCache() { delete cache; }
    ScriptingMethodPtr Message(const char* name) const
    {
        // Message slots follow the fixed callbacks, so the message with ID 3 is at kMethodCount +
        // 3. The name has to be a registered message, as its ID goes straight into the index, and
        // the class a valid script type, as the table is otherwise empty.
        return cache->methods[kMethodCount + static_cast<size_t>(GetMessageHandler()->MessageNameToID(name))];
    }
    MonoScriptCache* cache;
};
} // namespace

using MonoScriptCacheTest = ScriptComponentTest;

TEST_F(MonoScriptCacheTest, WronglyDeclaredCallbacksAreRefusedOneByOne)
{
    // The capture has to be in place before the cache is built, because the build itself reports
    // the refused declarations.
    LogCapture capture;
    capture.Expect("Script error (BadDeclarations): Update() can not take parameters.");
    capture.Expect("Script error (BadDeclarations): Awake() can not be a coroutine.");
    capture.Expect("Script error: OnCollisionEnter\nThis message parameter has to be of type: Collision\n");
    capture.Expect(
        "Script error (BadDeclarations): OnRenderImage.\nThe function must have exactly 2 parameters.\n"
        "The function will be ignored.");
    // This text stops before the first type name. The loop at the end checks how the message goes
    // on after it, so that name itself is left open.
    capture.Expect(
        "Script error(BadDeclarations): OnAudioFilterRead.\nThe function parameters have to be of type: ");
    BuiltCache built(ClassOf<BadDeclarations>());
    const dynamic_array<ScriptingMethodPtr>& methods = built.cache->methods;
    EXPECT_EQ(methods[kUpdate], nullptr);
    EXPECT_EQ(methods[kAwake], nullptr);
    // Start isn't among the expected errors although this slot is null: the method is found under
    // kCoroutineStart instead. Recorder's Start, in the next test, fills both slots.
    EXPECT_EQ(methods[kStart], nullptr);
    EXPECT_NE(methods[kCoroutineStart], nullptr);
    EXPECT_EQ(methods[kRenderImageFilter], nullptr);
    EXPECT_EQ(methods[kAudioFilterRead], nullptr);
    // One bad callback doesn't spoil the class: LateUpdate is still stored next to the refused
    // ones.
    EXPECT_NE(methods[kLateUpdate], nullptr);
    EXPECT_EQ(built.Message("OnCollisionEnter"), nullptr);
    for (const CapturedLogMessage& message : capture.Messages())
    {
        if (message.message.find("OnAudioFilterRead") != std::string::npos)
        {
            EXPECT_NE(message.message.find(" and Int32.\nThe function will be ignored."), std::string::npos)
                << message.message;
        }
    }
}

TEST_F(MonoScriptCacheTest, AcceptedSignaturesAreStored)
{
    BuiltCache built(ClassOf<GoodSignatures>());
    EXPECT_NE(built.Message("OnCollisionEnter"), nullptr);
    EXPECT_NE(built.cache->methods[kAudioFilterRead], nullptr);
    BuiltCache recorder(ClassOf<Recorder>());
    EXPECT_NE(recorder.Message("OnCollisionEnter"), nullptr);
    EXPECT_NE(recorder.cache->methods[kStart], nullptr);
    EXPECT_NE(recorder.cache->methods[kCoroutineStart], nullptr);
}

TEST_F(MonoScriptCacheTest, MostDerivedInstanceMethodWins)
{
    BuiltCache derived(ClassOf<DerivedUpdate>());
    // A method of the class itself hides the one in its base, so Update comes from DerivedUpdate.
    // FixedUpdate is still taken from BaseUpdate, so inherited callbacks count as well.
    EXPECT_EQ(ScriptingMethodGetClass(derived.cache->methods[kUpdate]), ClassOf<DerivedUpdate>());
    EXPECT_EQ(ScriptingMethodGetClass(derived.cache->methods[kFixedUpdate]), ClassOf<BaseUpdate>());
    EXPECT_EQ(derived.cache->methods[kLateUpdate], nullptr);
}

TEST_F(MonoScriptCacheTest, ClassesAreClassified)
{
    struct Case
    {
        zembla::Class* klass;
        int32_t type;
    };
    const Case cases[] = {
        {ClassOf<Recorder>(), kScriptTypeMonoBehaviourDerived},
        {ClassOf<Settings>(), kScriptTypeScriptableObjectDerived},
        {ClassOf<Calls>(), kScriptTypeClassNotDerived},
        {ClassOf<AbstractScript>(), kScriptTypeClassIsAbstract},
        {nullptr, kScriptTypeClassMissing},
    };
    for (const Case& each : cases)
    {
        BuiltCache built(each.klass);
        EXPECT_EQ(built.cache->scriptType, each.type);
        // An invalid script type has a table of size 0, not one full of nulls, so the type has to
        // be checked before a slot such as kUpdate is read.
        EXPECT_EQ(built.cache->methods.size(),
                  IsValidScriptType(each.type)
                      ? kMethodCount + static_cast<size_t>(GetMessageHandler()->GetMessageCount())
                      : 0u);
    }
    EXPECT_EQ(GetScriptCacheKey(nullptr), "ClassNotFound");
    EXPECT_EQ(GetScriptCacheKey(ClassOf<Recorder>()), "AppScripts:AppScripts:Recorder");
    // An empty class name is written as 'Unknown', so the message still reads as a sentence.
    EXPECT_EQ(FormatScriptTypeError(kScriptTypeClassIsAbstract, ""),
              "The class named 'Unknown' is abstract. The script class can't be abstract!");
}

TEST_F(MonoScriptCacheTest, BehavioursOfOneClassShareOneCacheFreedWithTheLast)
{
    ScriptingManager& manager = GetMonoManager();
    // Counts are compared with this starting value, as caches of other classes may already be in
    // the map.
    const size_t before = manager.GetScriptCacheCount();
    GameObject& gameObject = NewGameObject("Player");
    ::MonoBehaviour& first = AddScript(gameObject, ClassOf<BaseUpdate>());
    ::MonoBehaviour& second = AddScript(gameObject, ClassOf<BaseUpdate>());
    ASSERT_EQ(first.GetScriptCache(), second.GetScriptCache());
    // Two behaviours make 3 references, so one is held besides theirs. Destroying the first leaves
    // 2; destroying the second removes the cache from the map, so the extra reference doesn't keep
    // it there.
    EXPECT_EQ(first.GetScriptCache()->refCount.load(), 3);
    EXPECT_EQ(manager.GetScriptCacheCount(), before + 1);
    DestroyObjectImmediate(&first, 0);
    EXPECT_EQ(second.GetScriptCache()->refCount.load(), 2);
    DestroyObjectImmediate(&second, 0);
    EXPECT_EQ(manager.GetScriptCacheCount(), before);
}

using ScriptBindingTest = ScriptComponentTest;

TEST_F(ScriptBindingTest, SettingTheSameScriptKeepsTheInstance)
{
    // Made before the behaviour, so that AddScript binds to this script object and the IDs can be
    // compared.
    MonoScript* script = CreateMonoScriptForClass(ClassOf<Recorder>());
    m_Created.push_back(script->GetInstanceID());
    // The assembly name keeps its ".dll" ending, which the cache key leaves out.
    EXPECT_EQ(script->GetAssemblyName(), "AppScripts.dll");
    GameObject& gameObject = NewGameObject("Player");
    ::MonoBehaviour& behaviour = AddScript(gameObject, ClassOf<Recorder>());
    EXPECT_EQ(behaviour.GetScriptInstanceID(), script->GetInstanceID());
    ScriptingObjectPtr instance = behaviour.GetInstance();
    // Setting the script that is already bound must not make a new instance, or the values held in
    // the old one's fields would be lost.
    behaviour.SetScript(script->GetInstanceID());
    EXPECT_EQ(behaviour.GetInstance(), instance);

    ::MonoBehaviour& clone = AddScript(gameObject, ClassOf<BaseUpdate>());
    // The clone starts with BaseUpdate and changes over to Recorder. It gets an instance of its
    // own, so the two behaviours don't share script state.
    clone.CopyScriptFrom(behaviour);
    EXPECT_EQ(clone.GetScriptInstanceID(), script->GetInstanceID());
    EXPECT_EQ(clone.GetScriptClass(), ClassOf<Recorder>());
    EXPECT_NE(clone.GetInstance(), instance);
    EXPECT_EQ(ObjectToString(&clone), "Player (AppScripts.Recorder)");
    // The ID stays on the fixture's list after this, so the cleanup has to cope with an ID that no
    // longer has an object.
    DestroyObjectImmediate(script, 0);
}

TEST_F(ScriptBindingTest, AbstractClassLeavesTheBehaviourWithoutInstance)
{
    GameObject& gameObject = NewGameObject("Player");
    LogCapture capture;
    capture.Expect(
        "The class named 'AppScripts.AbstractScript' is abstract. The script class can't be abstract!");
    ::MonoBehaviour& behaviour = AddScript(gameObject, ClassOf<AbstractScript>());
    // The component itself is still added and returned; it merely has no managed instance, so a
    // user of GetInstance has to expect null.
    EXPECT_EQ(behaviour.GetInstance(), nullptr);
}

TEST_F(ScriptBindingTest, MissingScriptIsReportedWithTheGameObjectsName)
{
    GameObject& gameObject = NewGameObject("Hero");
    LogCapture capture;
    capture.Expect("The referenced script on this Behaviour (Game Object 'Hero') is missing!");
    // A null class stands for the missing script. The report names the game object, which is what
    // lets a user find it in a scene.
    AddScript(gameObject, nullptr);
}

TEST_F(ScriptBindingTest, ConstructorSeesItsLinkedEngineObject)
{
    GameObject& gameObject = NewGameObject("Player");
    // Static, because the test has no hold on the instance while its constructor runs. It's reset
    // so that a value from an earlier run can't satisfy the check.
    ReadsItselfInConstructor::s_SeenInstanceID = 0;
    ::MonoBehaviour& behaviour = AddScript(gameObject, ClassOf<ReadsItselfInConstructor>());
    // The link to the native object has to be set before the constructor runs; set afterwards, the
    // constructor couldn't have read this ID.
    EXPECT_EQ(ReadsItselfInConstructor::s_SeenInstanceID, behaviour.GetInstanceID());
    EXPECT_EQ(ScriptingObjectGetCachedPtr(behaviour.GetInstance()), &behaviour);
}

TEST(TextAsset, KeepsEveryByteOfItsScript)
{
    TextAsset* asset =
        static_cast<TextAsset*>(ProduceObject(TextAsset::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    ASSERT_NE(asset, nullptr);
    EXPECT_TRUE(asset->GetScript().empty());
    // The length is given because of the zero byte in the middle: taken as a plain C string, the
    // literal would end after "ab", with 2 bytes instead of 5.
    const EngineString bytes("ab\0cd", 5);
    EXPECT_TRUE(asset->SetScriptText(bytes));
    EXPECT_EQ(asset->GetScript().size(), 5u);
    EXPECT_EQ(asset->GetClassNameText(), "");
    DestroyAndFreeObject(asset);
}

namespace
{
// A text asset's layout from before it kept its path name.
struct TextAssetWithoutPathName
{
    EngineString name;
    EngineString script;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The order and names of these transfers are the old layout. Each string is followed by an
        // alignment step, as its length can end anywhere: the 5 bytes of "notes" would leave the
        // next field off its boundary.
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(script, "m_Script", 0x4000001);
        transfer.Align();
    }
};
} // namespace

TEST(TextAsset, DataWithoutAPathNameStillReadsTheNameAndTheText)
{
    TextAssetWithoutPathName old{EngineString("notes"), EngineString("line one\nline two")};
    TextAsset* asset =
        static_cast<TextAsset*>(ProduceObject(TextAsset::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    ASSERT_NE(asset, nullptr);
    // The old data has no field for the path name, so that one stays empty while name and text are
    // matched and read.
    EXPECT_TRUE(ReadOldLayout(old, "TextAsset", *asset));
    EXPECT_STREQ(asset->GetName(), "notes");
    EXPECT_EQ(asset->GetScript(), EngineString("line one\nline two"));
    EXPECT_TRUE(asset->GetPathName().empty());
    DestroyAndFreeObject(asset);
}

using ScriptingWrapperTest = ScriptComponentTest;

TEST_F(ScriptingWrapperTest, WrapperIsMadeOnceOfTheNearestManagedClass)
{
    GameObject& gameObject = NewGameObject("Player");
    Transform* transform = gameObject.GetTransformPtr();
    ScriptingObjectPtr first = ScriptingWrapperFor(transform);
    ASSERT_NE(first, nullptr);
    // The same wrapper has to come back each time: with two wrappers for one transform, managed
    // code comparing references would see two objects.
    EXPECT_EQ(ScriptingWrapperFor(transform), first);
    EXPECT_EQ(ScriptingObjectGetInstanceID(first), transform->GetInstanceID());
    EXPECT_EQ(ScriptingObjectGetClass(first), ClassOf<OrvexEngine::Transform>());
}

TEST_F(ScriptingWrapperTest, DestroyNowDisablesBehavioursOfTheObjectAndItsDirectChildren)
{
    GameObject& root = NewGameObject("Root");
    GameObject& child = NewGameObject("Child");
    GameObject& grandchild = NewGameObject("Grandchild");
    child.GetTransform().SetParent(&root.GetTransform(), 1);
    grandchild.GetTransform().SetParent(&child.GetTransform(), 1);
    ::MonoBehaviour& onRoot = AddScript(root, ClassOf<BaseUpdate>());
    ::MonoBehaviour& onChild = AddScript(child, ClassOf<BaseUpdate>());
    ::MonoBehaviour& onGrandchild = AddScript(grandchild, ClassOf<BaseUpdate>());
    // Kept as a number, since the reference to root can't be used once the object is gone.
    const int32_t rootID = root.GetInstanceID();
    // A delay of 0 still doesn't destroy at once. Behaviours on the root and its direct child are
    // disabled right away, the grandchild's stays enabled, and the root can be looked up until the
    // delayed calls of the frame clock run.
    DestroyObjectDelayedChecked(rootID, 0.0f);
    EXPECT_FALSE(onRoot.GetEnabled());
    EXPECT_FALSE(onChild.GetEnabled());
    EXPECT_TRUE(onGrandchild.GetEnabled());
    EXPECT_NE(DereferenceInstanceID(rootID), nullptr);
    RunDelayedCalls(kDelayedCallFrameClock);
    EXPECT_EQ(DereferenceInstanceID(rootID), nullptr);
}

TEST_F(ScriptingWrapperTest, FindObjectsOfTypeSkipsInactiveSceneObjects)
{
    GameObject& inactive = NewGameObject("Hidden", false);
    AddScript(inactive, ClassOf<BaseUpdate>());
    ScriptingObjectPtr type = ScriptingClassGetSystemType(ClassOf<BaseUpdate>());
    // Mode 1 leaves out the script on the inactive object and gives an empty array, not null. Mode
    // 0 finds it, which shows that the object was there to be skipped.
    ScriptingArrayPtr scene = FindObjectsOfTypeWithMode(type, 1);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(ScriptingArrayLength(scene), 0);
    EXPECT_EQ(ScriptingArrayLength(FindObjectsOfTypeWithMode(type, 0)), 1);
}

TEST_F(ScriptingWrapperTest, ScriptableObjectMadeWithNewWarnsOnceAndWorks)
{
    // Creating the managed object directly is what new does in a script; the native object behind
    // it comes with the adoption below.
    ScriptingObjectPtr made = ScriptingObjectNew(ClassOf<Settings>());
    LogCapture capture;
    capture.Expect(
        "AppScripts.Settings must be instantiated using the ScriptableObject.CreateInstance method instead "
        "of new Settings.");
    AdoptScriptableObjectCreatedWithNew(made);
    // The second adoption finds the native object in place, so neither the warning nor Awake and
    // OnEnable come again.
    AdoptScriptableObjectCreatedWithNew(made);
    ::Object* native = ScriptingObjectGetCachedPtr(made);
    ASSERT_NE(native, nullptr);
    m_Created.push_back(native->GetInstanceID());
    EXPECT_EQ(JoinedCallLog(), "Settings.Awake Settings.OnEnable");

    LogCapture missing;
    missing.Expect("Instance of Nothing couldn't be created because there is no script with that name.");
    EXPECT_EQ(CreateScriptableObjectByName("Nothing"), nullptr);
}

// Attachments are counted for each thread, and four foreign threads can be attached at a time.
// Four holders attach and wait, a fifth thread is refused, and once the holders have let go a
// later one gets in.
TEST(ScriptingThreadAttach, FourForeignThreadsAtATime)
{
    StartMonoTestRuntime();
    std::mutex mutex;
    std::condition_variable changed;
    int attached = 0;
    bool release = false;
    std::vector<std::thread> holders;
    for (int i = 0; i < 4; ++i)
    {
        holders.emplace_back(
            [&]
            {
                // Attaching twice on one thread succeeds and has to be matched by two detaches;
                // the third detach below returns false because nothing is left to undo.
                const bool first = ScriptingAttachCurrentThread(ScriptingGetDomain()) != nullptr;
                const bool second = ScriptingAttachCurrentThread(ScriptingGetDomain()) != nullptr;
                std::unique_lock<std::mutex> lock(mutex);
                attached += first && second ? 1 : 0;
                changed.notify_all();
                // Waiting gives up the mutex, so the other holders can add themselves to the count
                // while this one keeps its attachment.
                changed.wait(lock, [&] { return release; });
                lock.unlock();
                EXPECT_TRUE(ScriptingDetachCurrentThread());
                EXPECT_TRUE(ScriptingDetachCurrentThread());
                EXPECT_FALSE(ScriptingDetachCurrentThread());
            });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The four places have to be taken before the fifth thread tries, or it could get a free
        // one. The condition is tested before sleeping, so holders that were quicker than this
        // wait aren't missed.
        changed.wait(lock, [&] { return attached == 4; });
    }
    // Starts as true, so that false can come from nothing but a refused attach. laterAttached
    // below starts the other way round for the same reason.
    bool fifthAttached = true;
    std::thread([&] { fifthAttached = ScriptingAttachCurrentThread(ScriptingGetDomain()) != nullptr; })
        .join();
    EXPECT_FALSE(fifthAttached);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Changed under the mutex, so a holder can't test the flag, miss the notification and then
        // sleep on.
        release = true;
        changed.notify_all();
    }
    // Joined before the last attempt, because a holder has surely detached and freed its place
    // only when its thread has ended.
    for (std::thread& holder : holders)
        holder.join();
    bool laterAttached = false;
    std::thread(
        [&]
        {
            laterAttached = ScriptingAttachCurrentThread(ScriptingGetDomain()) != nullptr;
            ScriptingDetachCurrentThread();
        })
        .join();
    EXPECT_TRUE(laterAttached);
}
