/*
 * Checks that animation curves bind to fields of managed script instances and write to them. Small
 * script classes are described to the scripting runtime, and the fixture attaches them to game
 * objects as behaviours. ScriptBinding builds a binding from hashes and a script reference, and
 * Bind resolves it to a BoundCurve that points straight at the field in the instance; the apply
 * functions then write through that pointer and notify the script. The lookup goes through one
 * property table per script class, kept in the global binding cache. The fixture therefore
 * replaces the cache before and after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Bindings/AnimationBinding.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"
#include "Runtime/Animation/tests/ScriptTestSupport.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "managed/OrvexEngine/Component.h"

namespace script_binding_scripts
{
using zembla::Ref;

// Collects the name of each behaviour told that animation changed its fields. The list lives as
// long as the process, so SetUp has to clear it.
std::vector<std::string>& AppliedLog()
{
    static std::vector<std::string> log;
    return log;
}

// A structure used as a script field, so that an attribute with a dot in it, target.x, has
// something to reach.
struct Aim
{
    ZEMBLA_VALUE_TYPE(Aim)
    float x;
    float y;
};

// Has one field for each kind of attribute the tests ask for, including kinds that must not bind:
// an integer, a whole structure and a reference to another script.
class Driven : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(Driven, OrvexEngine::MonoBehaviour)
public:
    void OnDidApplyAnimationProperties() { AppliedLog().push_back(get_name()->ToUtf8()); }

    float speed;
    bool grounded;
    int32_t count;
    Aim target;
    Ref<OrvexEngine::Transform> follow;
    Ref<Driven> partner;
};

// A second script class, for a behaviour that does not run the bound script.
class Bystander : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(Bystander, OrvexEngine::MonoBehaviour)
public:
    float speed;
};

constexpr uint32_t kSerializable = zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable;

// C++ keeps no field names at run time, so a field has to be named here as well as declared. The
// overloads differ only in the builder's class.
void ZemblaDescribe(zembla::ClassBuilder<Aim>& c)
{
    c.Name("AppScripts", "Aim").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, Aim, x, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Aim, y, zembla::kFieldAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<Driven>& c)
{
    c.Name("AppScripts", "Driven").Image("AppScripts").Flags(kSerializable);
    // The callback is registered by name next to the fields; the test that applies curves counts
    // its calls.
    c.Method<&Driven::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties",
                                                     zembla::kMethodAttrPublic);
    ZEMBLA_FIELD(c, Driven, speed, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Driven, grounded, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Driven, count, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Driven, target, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Driven, follow, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Driven, partner, zembla::kFieldAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<Bystander>& c)
{
    c.Name("AppScripts", "Bystander").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, Bystander, speed, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(Aim);
ZEMBLA_REGISTER(Driven);
ZEMBLA_REGISTER(Bystander);

// Hashes one path from the start value through the final step. The result is a finished hash and
// not a state that more path parts can be appended to.
uint32_t PathOf(const char* name)
{
    return CRC32End(AppendPathHash(CRC32Begin(), name));
}

class ScriptBindingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The runtime has to be up before the script assets are made below, since they are built
        // from runtime classes.
        StartScriptingOnce();
        AppliedLog().clear();
        // Cleaning up and initializing again gives an empty cache. The pointer is fetched after
        // both, because one taken earlier would belong to the cache just removed.
        CleanupAnimationBindingCache();
        InitializeAnimationBindingCache();
        cache = GetAnimationBindingCache();
        root = MakeGameObject("Root");
        child = MakeGameObject("Hips", root->GetTransformPtr());
        script = CreateMonoScriptForClass(zembla::ClassOf<Driven>());
        bystanderScript = CreateMonoScriptForClass(zembla::ClassOf<Bystander>());
    }
    void TearDown() override
    {
        // Goes first, so the behaviours are gone before the script assets they run. It also covers
        // objects a test added, which are made below root.
        DestroyGameObjectHierarchy(*root);
        DestroyAndFreeObject(script);
        DestroyAndFreeObject(bystanderScript);
        // Leaves an empty cache behind, so tables built by one test are not found by the next.
        CleanupAnimationBindingCache();
        InitializeAnimationBindingCache();
    }

    // Builds a behaviour step by step: the native object, its attachment, then the script, then
    // the awake call. When it returns, the managed instance exists and InstanceOf can read it. The
    // behaviour goes away with its game object, so callers do not free it.
    MonoBehaviour& AddScript(GameObject& gameObject, MonoScript& asset)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(
            ProduceObject(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        behaviour->Reset();
        gameObject.AttachComponent(*behaviour);
        behaviour->SetScript(asset.GetInstanceID());
        behaviour->AwakeAfterLoad(4);
        return *behaviour;
    }
    // The cast is not checked: the behaviour must run Driven and still have its instance. Calling
    // it for a Bystander would read the wrong layout.
    static Driven& InstanceOf(const MonoBehaviour& behaviour)
    {
        return *static_cast<Driven*>(ToManagedObject(behaviour.GetInstance()));
    }
    // Describes a curve on a field of Driven; the script reference is fixed to that asset. Tests
    // that need another script or a custom type change the returned copy.
    GenericBinding ScriptBinding(const char* attribute, bool pptr = false, const char* path = "Hips") const
    {
        GenericBinding binding;
        binding.path = PathOf(path);
        binding.classID = MonoBehaviour::kClassID;
        binding.script = PPtr<Object>(script->GetInstanceID());
        binding.attribute = ComputeAttributeHash(attribute);
        binding.isPPtrCurve = pptr ? 1 : 0;
        return binding;
    }
    BoundCurve Bind(const GenericBinding& binding, GameObject& on) const
    {
        BoundCurve bound;
        // The result of BindCurve is dropped because a failure also shows in the curve, whose kind
        // is then kUnbound.
        BindCurve(*cache, binding, on.GetTransform(), bound);
        return bound;
    }

    AnimationBindingCache* cache = nullptr;
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    MonoScript* script = nullptr;
    MonoScript* bystanderScript = nullptr;
};
} // namespace script_binding_scripts

using namespace script_binding_scripts;

TEST_F(ScriptBindingTest, ManagedFieldsRecordTheirInstanceOffsetsWithTheTopBit)
{
    MonoBehaviour& behaviour = AddScript(*child, *script);
    TypeTree tree(kMemTempAlloc);
    GenerateTypeTreeWithOffsets(behaviour, tree, 0);
    const auto* instance = reinterpret_cast<const uint8_t*>(behaviour.GetInstance());
    const Driven& driven = InstanceOf(behaviour);
    // Gives the value expected for a managed field: its distance from the start of the instance
    // with the top bit set. A field 24 bytes in gives 0x80000018, which is negative as an int32_t,
    // so it cannot be taken for a native offset. The sum is done unsigned and cast at the end.
    auto managed = [instance](const void* field)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<const uint8_t*>(field) - instance) |
                                    0x80000000u);
    };

    // Zero means not found. An expected managed offset has its top bit set and so is never 0,
    // which makes a missing node fail the checks below.
    int32_t speed = 0, targetX = 0, scriptField = 0;
    // Goes over the top level only. The x of the structure is one level deeper and is read as the
    // first child of target, which works because x is the first field of Aim.
    for (TypeTreeCursor node = tree.Root().FirstChild(); node.IsValid(); node = node.NextSibling())
    {
        if (std::string(node.Name()) == "speed")
            speed = node.ByteOffset();
        else if (std::string(node.Name()) == "target")
            targetX = node.FirstChild().ByteOffset();
        else if (std::string(node.Name()) == "m_Script")
            scriptField = node.ByteOffset();
    }
    EXPECT_EQ(managed(&driven.speed), speed);
    EXPECT_EQ(managed(&driven.target.x), targetX);
    // The behaviour's own fields keep their native offsets.
    EXPECT_GT(scriptField, 0);
}

TEST_F(ScriptBindingTest, AScriptsFloatBoolStructAndComponentReferenceFieldsBind)
{
    MonoBehaviour& behaviour = AddScript(*child, *script);
    Driven& driven = InstanceOf(behaviour);
    // The expected kind and field address for each attribute. A row with kUnbound expects null for
    // the field and for the target object too.
    struct Case
    {
        const char* attribute;
        bool pptr;
        int kind;
        const void* field;
    } cases[] = {
        {"speed", false, kBindFloat, &driven.speed},
        {"grounded", false, kBindBool, &driven.grounded},
        {"target.x", false, kBindFloat, &driven.target.x},
        {"follow", true, kBindScriptObjectReference, &driven.follow},
        {"count", false, kUnbound, nullptr},     // an integer is not animatable
        {"follow", false, kUnbound, nullptr},    // a float curve needs a float or boolean field
        {"speed", true, kUnbound, nullptr},      // a reference curve needs a reference field
        {"partner", true, kUnbound, nullptr},    // references to scripts are not animated
        {"target", false, kUnbound, nullptr},    // the structure itself is no value
        {"m_Enabled", false, kUnbound, nullptr}, // the behaviour's own fields are not the script's
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.attribute) + (c.pptr ? " (reference curve)" : ""));
        // A failed lookup is repeated here among successful ones on purpose: it must neither bind
        // nor add a second table.
        const BoundCurve bound = Bind(ScriptBinding(c.attribute, c.pptr), *child);
        EXPECT_EQ(c.kind, bound.kind);
        EXPECT_EQ(c.field, bound.targetPtr);
        EXPECT_EQ(c.kind == kUnbound ? nullptr : &behaviour, bound.targetObject);
    }

    // One table for the script class: the reference entry names the engine
    // class of its field, and the script reference gave none.
    ASSERT_EQ(1u, cache->scriptTables.size());
    const PropertyTable& table = *cache->scriptTables[0];
    EXPECT_EQ(static_cast<const void*>(zembla::ClassOf<Driven>()), table.scriptClass);
    const PropertyTableEntry* follow = table.Find(ComputeAttributeHash("follow"));
    ASSERT_NE(nullptr, follow);
    EXPECT_EQ(kPropertyObjectReference, follow->type);
    EXPECT_EQ(Transform::kClassID, follow->classID);
    EXPECT_EQ(nullptr, table.Find(ComputeAttributeHash("partner")));
    // The class id belongs to reference entries; a float entry has -1 there.
    EXPECT_EQ(-1, table.Find(ComputeAttributeHash("target.x"))->classID);

    // Another behaviour of the class binds through the same table at its own instance.
    GameObject& other = *MakeGameObject("Spine", root->GetTransformPtr());
    MonoBehaviour& second = AddScript(other, *script);
    // The address lies in the second instance although the table is shared, so the table cannot
    // hold addresses of the first one.
    EXPECT_EQ(&InstanceOf(second).speed, Bind(ScriptBinding("speed", false, "Spine"), other).targetPtr);
    EXPECT_EQ(1u, cache->scriptTables.size());
}

TEST_F(ScriptBindingTest, CurvesDriveTheManagedFieldsAndWakeTheScriptOncePerRun)
{
    MonoBehaviour& behaviour = AddScript(*child, *script);
    Driven& driven = InstanceOf(behaviour);
    const BoundCurve floats[] = {Bind(ScriptBinding("speed"), *child),
                                 Bind(ScriptBinding("grounded"), *child),
                                 Bind(ScriptBinding("target.x"), *child)};
    kinetra::ValueArray values;
    // The -0.5 goes to a boolean field and must come out true: what counts is being different from
    // zero, not being positive.
    float numbers[] = {2.5f, -0.5f, 7.0f};
    values.m_FloatCount = 3;
    // The value array only points at the numbers, which must stay alive as long as it is used.
    // Each curve takes the value at its own position.
    values.m_FloatValues = numbers;
    ApplyFloatValues(floats, 3, values);
    EXPECT_EQ(2.5f, driven.speed);
    EXPECT_TRUE(driven.grounded);
    EXPECT_EQ(7.0f, driven.target.x);
    // Three fields were written, but the callback ran once, after a run of curves on the same
    // behaviour.
    EXPECT_EQ(std::vector<std::string>({"Hips"}), AppliedLog());
    // The same values again change nothing and wake nobody.
    ApplyFloatValues(floats, 3, values);
    EXPECT_EQ(1u, AppliedLog().size());

    const BoundCurve follow = Bind(ScriptBinding("follow", true), *child);
    // A reference curve carries instance ids, not pointers, so its values travel in the integer
    // part of the value array.
    int32_t ids[] = {root->GetTransform().GetInstanceID()};
    values.m_IntCount = 1;
    values.m_IntValues = ids;
    ApplyPPtrValues(&follow, 1, values);
    ASSERT_FALSE(driven.follow.IsNull());
    EXPECT_EQ(root->GetTransform().GetInstanceID(), GetBoundPPtrValue(follow));
    EXPECT_EQ(2u, AppliedLog().size());
    // The result tells whether the reference changed. Setting the same id gives false; id 0 clears
    // the field and gives true, and reading it back gives 0.
    EXPECT_FALSE(SetBoundPPtrValue(follow, ids[0]));
    EXPECT_TRUE(SetBoundPPtrValue(follow, 0));
    EXPECT_TRUE(driven.follow.IsNull());
    EXPECT_EQ(0, GetBoundPPtrValue(follow));
}

TEST_F(ScriptBindingTest, BindingsWithoutTheirScriptsBehaviourOrInstanceFail)
{
    // The child does have a script behaviour, only not one that runs the bound script, so finding
    // some behaviour must not be enough.
    AddScript(*child, *bystanderScript);
    GameObject& other = *MakeGameObject("Spine", root->GetTransformPtr());
    MonoBehaviour& released = AddScript(other, *script);
    // Takes away the managed instance but keeps the native behaviour. The script matches, yet
    // there is no memory a curve could write to.
    released.ReleaseInstance();

    GenericBinding noScript = ScriptBinding("speed");
    noScript.script = PPtr<Object>(0);
    GenericBinding notAScript = ScriptBinding("speed");
    // The id belongs to an existing object of another type, so the reference resolves and the type
    // has to be checked after that.
    notAScript.script = PPtr<Object>(child->GetInstanceID());
    struct Case
    {
        const char* what;
        GenericBinding binding;
        GameObject* on;
    } cases[] = {
        {"no script", noScript, child},
        {"a game object for a script", notAScript, child},
        {"no behaviour runs the script", ScriptBinding("speed"), child},
        {"the behaviour has no instance", ScriptBinding("speed", false, "Spine"), &other},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BoundCurve bound;
        EXPECT_FALSE(BindCurve(*cache, c.binding, c.on->GetTransform(), bound));
        EXPECT_EQ(kUnbound, bound.kind);
        EXPECT_EQ(nullptr, bound.targetObject);
    }
    // None of these failures reaches the point where a table is built, so a failed bind of this
    // kind leaves nothing in the cache.
    EXPECT_TRUE(cache->scriptTables.empty());
}

TEST_F(ScriptBindingTest, GlobalListOneDropsScriptTablesAndTheNextBindRebuildsThem)
{
    MonoBehaviour& behaviour = AddScript(*child, *script);
    ASSERT_EQ(kBindFloat, Bind(ScriptBinding("speed"), *child).kind);
    ASSERT_EQ(1u, cache->scriptTables.size());
    const auto& list = GetGlobalCallbacks().didPreloadGlobalGameManagers;
    // Runs the list by hand in its own order, in place of the moment when the engine would.
    // Nothing is loaded.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]();
    EXPECT_TRUE(cache->scriptTables.empty());
    // Binding after the drop has to find the class again and arrive at the same field of the same
    // instance.
    const BoundCurve again = Bind(ScriptBinding("speed"), *child);
    EXPECT_EQ(&InstanceOf(behaviour).speed, again.targetPtr);
    EXPECT_EQ(1u, cache->scriptTables.size());
}

namespace
{
// A custom binding that records the object it was bound to.
class TargetRecorder : public IAnimationBinding
{
public:
    // The accessors do nothing, since the test looks only at which object BindValue is given.
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    int BindValue(Object& target, const GenericBinding&, BoundCurve&) const override
    {
        bound = &target;
        return 100002;
    }
    // Mutable because BindValue is const in the interface but has to remember its target.
    mutable Object* bound = nullptr;
};
} // namespace

TEST_F(ScriptBindingTest, ACustomBindingOfAScriptTakesTheBehaviourRunningIt)
{
    // The other script is attached first, so taking the first behaviour on the object would give
    // the wrong target.
    AddScript(*child, *bystanderScript);
    MonoBehaviour& behaviour = AddScript(*child, *script);
    TargetRecorder custom;
    RegisterCustomBinding(MonoBehaviour::kClassID, 22, &custom);
    GenericBinding binding = ScriptBinding("speed");
    binding.customType = 22;
    const BoundCurve bound = Bind(binding, *child);
    // The kind of the curve is the registered custom type and not the number that BindValue
    // returned.
    EXPECT_EQ(22, bound.kind);
    EXPECT_EQ(&behaviour, bound.targetObject);
    EXPECT_EQ(&behaviour, custom.bound);
}
