/*
 * Exercises the path from a GenericBinding to a written field: hash the names, bind the curve to a
 * target, then store values and wake what changed. The fixture gives each test a fresh binding
 * cache and a small hierarchy, and Bind resolves a binding against an object the test picks. Probe
 * components append a line to the fixture's wakes list when an animated change reaches them, so
 * tests can check how often and in which order objects wake as well as the stored values. The
 * cache is global, so it is rebuilt before and after each test, and a pointer to it is valid only
 * until the next cleanup.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/Bindings/AnimationBinding.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"
#include "Runtime/Animation/tests/BindingTestSupport.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"
#include "Testing/LogCapture.h"

namespace
{
// Hashes a whole string in one go, slashes and dots included, as the reference for hashes that are
// built up piece by piece.
uint32_t Crc(const char* text)
{
    return CRC32End(CRC32Update(CRC32Begin(), text, std::strlen(text)));
}

// The probe keeps the pointer to the wakes list, so the list must outlive it. The fixture's list
// does, because TearDown destroys the objects before the fixture's members go.
template <class T> T& AddProbe(GameObject& gameObject, std::vector<std::string>* wakes)
{
    T* probe = static_cast<T*>(ProduceObject(T::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    probe->Reset();
    gameObject.AttachComponent(*probe);
    // Only the wake-ups of animated changes are recorded.
    probe->wakes = wakes;
    return *probe;
}

// The path is an already finished hash, with 0 for the animated root itself. The custom type keeps
// its default here; tests that want a custom binding set it on the result.
GenericBinding PropertyBinding(uint32_t path, int classID, const char* attribute, bool pptr = false)
{
    GenericBinding binding;
    binding.path = path;
    binding.classID = static_cast<uint16_t>(classID);
    binding.attribute = ComputeAttributeHash(attribute);
    binding.isPPtrCurve = pptr ? 1 : 0;
    return binding;
}

// A value array over caller-owned floats and integers.
struct Values
{
    // The array points into the two vectors and copies nothing. Writing an element in place, such
    // as floats[7], is seen by the next apply, while growing a vector or copying the whole struct
    // would leave the array pointing at other storage.
    explicit Values(std::vector<float> f, std::vector<int32_t> i = {})
        : floats(std::move(f)), ints(std::move(i))
    {
        array.m_FloatCount = static_cast<uint32_t>(floats.size());
        array.m_FloatValues = floats.data();
        array.m_IntCount = static_cast<uint32_t>(ints.size());
        array.m_IntValues = ints.data();
    }
    std::vector<float> floats;
    std::vector<int32_t> ints;
    kinetra::ValueArray array;
};

// A custom binding that keeps the last value it was handed.
class RecordingBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return last; }
    void SetFloatValue(const BoundCurve&, float value) const override { last = value; }
    void SetPPtrValue(const BoundCurve&, int32_t instanceID) const override { lastID = instanceID; }
    int32_t GetPPtrValue(const BoundCurve&) const override { return lastID; }
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& out) const override
    {
        // Attribute 0 is the one binding refused: -1 tells the binder that nothing was bound, and
        // the curve ends up as kUnbound.
        if (binding.attribute == 0)
            return -1;
        bound = &target;
        out.attribute = binding.attribute;
        // The curve's kind does not come from this value: the test that registers the binding
        // under custom type 21 expects kind 21.
        return 100002;
    }
    // The interface's methods are const, so the recorded state has to be mutable.
    mutable float last = 0.0f;
    mutable int32_t lastID = 0;
    mutable Object* bound = nullptr;
};

// Holds a root with one child, "Hips". Objects that a test adds must be parented somewhere below
// the root, since TearDown destroys that hierarchy and nothing else.
class AnimationBindingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh cache: the program's classes may have filled slots of the one start-up made.
        CleanupAnimationBindingCache();
        InitializeAnimationBindingCache();
        // Fetched after the initialise call, because the cleanup before it ends the life of the
        // previous cache. A test that rebuilds the cache has to fetch this pointer again.
        cache = GetAnimationBindingCache();
        root = MakeGameObject("Root");
        child = MakeGameObject("Hips", root->GetTransformPtr());
    }
    void TearDown() override
    {
        DestroyGameObjectHierarchy(*root);
        // The tests after this one bind through a cache too: a fresh one stays.
        CleanupAnimationBindingCache();
        InitializeAnimationBindingCache();
    }

    // Paths are relative to the animated root, so the root's own name is not part of the hash.
    uint32_t ChildPath() const { return CRC32End(AppendPathHash(CRC32Begin(), "Hips")); }
    // Hands the object's transform straight to BindCurve, so the path is not used to find the
    // object; that is why some tests get by with an arbitrary path of 1. The result of BindCurve
    // is dropped, and a failure shows as kind kUnbound.
    BoundCurve Bind(const GenericBinding& binding, GameObject& on)
    {
        BoundCurve bound;
        BindCurve(*cache, binding, on.GetTransform(), bound);
        return bound;
    }

    AnimationBindingCache* cache = nullptr;
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    std::vector<std::string> wakes;
};
} // namespace

TEST(AnimationBindingHashes, PathsJoinWithSlashesAndAttributesWithDots)
{
    // This is the running state, not a finished hash. Children extend it, and CRC32End is applied
    // only to a copy at the end; extending a finished value would give a different hash from that
    // of the joined string.
    const uint32_t hips = AppendPathHash(CRC32Begin(), "Hips");
    EXPECT_EQ(Crc("Hips"), CRC32End(hips));
    EXPECT_EQ(Crc("Hips/Spine"), CRC32End(AppendPathHash(hips, "Spine")));
    EXPECT_EQ(Crc("m_Color.r"),
              CRC32End(AppendAttributeHash(AppendAttributeHash(CRC32Begin(), "m_Color"), "r")));

    const uint32_t* table = BuildCrc32Table();
    EXPECT_TRUE(IsCrc32TableReady());
    // Both entries belong to the standard reflected CRC-32 table, so a table built from another
    // polynomial or bit order fails here.
    EXPECT_EQ(0x77073096u, table[1]);
    EXPECT_EQ(0x2D02EF8Du, table[255]);
}

TEST(AnimationBindingOrder, TransformsFirstByChannelThenTheRestFieldByField)
{
    auto make = [](int classID, uint32_t attribute, uint32_t path, uint8_t pptr = 0, uint8_t custom = 0)
    {
        GenericBinding binding;
        binding.classID = static_cast<uint16_t>(classID);
        binding.attribute = attribute;
        binding.path = path;
        binding.isPPtrCurve = pptr;
        binding.customType = custom;
        return binding;
    };
    const GenericBinding scale = make(4, kBindTransformScale, 1);
    const GenericBinding rotation = make(4, kBindTransformRotation, 9);
    const GenericBinding euler = make(4, kBindTransformEuler, 9);
    // The paths run against the expected order on purpose: position has 50, rotation 9 and scale
    // 1. Position still sorts first, which shows that the channel outranks the path.
    const GenericBinding position = make(4, kBindTransformPosition, 50);
    const GenericBinding gameObject = make(1, 7, 3);
    const GenericBinding probe = make(324, 1, 3);
    const GenericBinding probePPtr = make(324, 1, 3, 1);
    const GenericBinding probeCustom = make(324, 1, 3, 1, 21);

    EXPECT_TRUE(GenericBindingLess(position, rotation));
    EXPECT_TRUE(GenericBindingLess(rotation, scale));
    // A rotation and an Euler binding of one path are equivalent.
    EXPECT_FALSE(GenericBindingLess(rotation, euler));
    EXPECT_FALSE(GenericBindingLess(euler, rotation));
    // The game object's class ID 1 is below the transform's 4, yet it sorts after scale. Transform
    // bindings come first as a group, and class IDs order only the rest.
    EXPECT_TRUE(GenericBindingLess(scale, gameObject));
    EXPECT_TRUE(GenericBindingLess(gameObject, probe));
    // From here two neighbours differ in one field each: first the object-reference flag, then the
    // custom type, 0 against 21. The final check reverses the last pair, so a comparison that
    // always says "less" fails.
    EXPECT_TRUE(GenericBindingLess(probe, probePPtr));
    EXPECT_TRUE(GenericBindingLess(probePPtr, probeCustom));
    EXPECT_FALSE(GenericBindingLess(probeCustom, probePPtr));
}

TEST_F(AnimationBindingTest, OnlyAChildsActiveStateBindsAndSmallValuesDeactivateIt)
{
    // Path 0 means the animated root. Its active state must not bind, whereas the same attribute
    // under the child's path does.
    GenericBinding own = PropertyBinding(0, GameObject::kClassID, "m_IsActive");
    EXPECT_EQ(kUnbound, Bind(own, *root).kind);

    GenericBinding theChild = PropertyBinding(ChildPath(), GameObject::kClassID, "m_IsActive");
    const BoundCurve bound = Bind(theChild, *child);
    ASSERT_EQ(kBindGameObjectActive, bound.kind);
    EXPECT_EQ(child, bound.targetObject);
    EXPECT_EQ(1.0f, GetBoundFloatValue(bound));
    // The call returns false although the child is switched off, so the return value here does not
    // tell whether the active state changed. 0.0005 counts as zero, and the later -1 counts as on,
    // so it is the size of the value that matters and not its sign.
    EXPECT_FALSE(SetBoundFloatValue(bound, 0.0005f));
    EXPECT_FALSE(child->IsActive());
    EXPECT_EQ(0.0f, GetBoundFloatValue(bound));
    SetBoundFloatValue(bound, -1.0f);
    EXPECT_TRUE(child->IsActive());
}

TEST_F(AnimationBindingTest, FloatsAndBooleansBindOtherFieldsDoNot)
{
    AnimatedProbe& probe = AddProbe<AnimatedProbe>(*child, &wakes);
    struct Case
    {
        const char* attribute;
        bool pptr;
        int kind;
        // The exact address expected in the bound curve. Comparing addresses catches a binding
        // that has the right kind but the wrong field, for example offset.x in place of offset.y.
        const void* field;
    } cases[] = {
        {"m_Speed", false, kBindFloat, &probe.speed}, {"m_Enabled", false, kBindBool, &probe.enabled},
        {"m_Flag", false, kBindBool, &probe.flag},    {"m_Offset.y", false, kBindFloat, &probe.offset.y},
        {"m_Count", false, kUnbound, nullptr},     // an integer field is not animatable as a float
        {"m_PlainByte", false, kUnbound, nullptr}, // nor a byte without the boolean flag
        {"m_Hidden", false, kUnbound, nullptr},    // nor a field flagged not animatable
        {"m_Speed", true, kUnbound, nullptr},      // an object-reference curve needs a reference field
        {"m_Missing", false, kUnbound, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        const BoundCurve bound =
            Bind(PropertyBinding(ChildPath(), AnimatedProbe::kClassID, c.attribute, c.pptr), *child);
        EXPECT_EQ(c.kind, bound.kind);
        EXPECT_EQ(c.field, bound.targetPtr);
        EXPECT_EQ(c.kind == kUnbound ? nullptr : &probe, bound.targetObject);
    }
    // A class the game object lacks fails.
    EXPECT_EQ(kUnbound, Bind(PropertyBinding(ChildPath(), AnimatedProbe::kClassID, "m_Speed"), *root).kind);
}

TEST_F(AnimationBindingTest, EveryFieldOfAWideClassBindsToItselfAndNoOtherName)
{
    // One class with many fields puts the name lookup under load: each name must lead to its own
    // element of values, and a similar name that no field has must not land on a neighbour.
    auto& probe = *static_cast<WideProbe*>(
        ProduceObject(WideProbe::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    probe.Reset();
    child->AttachComponent(probe);
    for (int i = 0; i < WideProbe::kFieldCount; ++i)
    {
        SCOPED_TRACE(i);
        const std::string name = WideProbe::FieldName(i);
        const BoundCurve bound =
            Bind(PropertyBinding(ChildPath(), WideProbe::kClassID, name.c_str()), *child);
        EXPECT_EQ(kBindFloat, bound.kind);
        EXPECT_EQ(&probe.values[i], bound.targetPtr);
        const std::string absent = "m_X" + std::to_string(i);
        EXPECT_EQ(kUnbound,
                  Bind(PropertyBinding(ChildPath(), WideProbe::kClassID, absent.c_str()), *child).kind);
    }
}

TEST_F(AnimationBindingTest, BooleansTakeTheThresholdOnEitherSideAndFloatsReportChanges)
{
    AnimatedProbe& probe = AddProbe<AnimatedProbe>(*child, &wakes);
    const BoundCurve flag = Bind(PropertyBinding(ChildPath(), AnimatedProbe::kClassID, "m_Enabled"), *child);
    // Setting a boolean returns whether it changed. -0.5 turns it on, 0.0005 turns it off again,
    // and the final 0 finds it already off and returns false.
    EXPECT_TRUE(SetBoundFloatValue(flag, -0.5f));
    EXPECT_TRUE(probe.enabled);
    EXPECT_EQ(1.0f, GetBoundFloatValue(flag));
    EXPECT_TRUE(SetBoundFloatValue(flag, 0.0005f));
    EXPECT_FALSE(probe.enabled);
    EXPECT_FALSE(SetBoundFloatValue(flag, 0.0f));

    const BoundCurve speed = Bind(PropertyBinding(ChildPath(), AnimatedProbe::kClassID, "m_Speed"), *child);
    Values twice({2.5f});
    ApplyFloatValues(&speed, 1, twice.array);
    ApplyFloatValues(&speed, 1, twice.array);
    EXPECT_EQ(2.5f, probe.speed);
    // One entry for everything above. The second apply stores the same 2.5 and wakes nobody, and
    // the direct SetBoundFloatValue calls on the flag left no entry either: waking is done by
    // ApplyFloatValues, not by the single setter.
    EXPECT_EQ(std::vector<std::string>({"Hips 16"}), wakes);
}

TEST_F(AnimationBindingTest, EachRunOfChangesOnOneObjectWakesItOnce)
{
    GameObject& other = *MakeGameObject("Spine", child->GetTransformPtr());
    AddProbe<AnimatedProbe>(*child, &wakes);
    AddProbe<AnimatedProbe>(other, &wakes);
    const uint32_t otherPath = CRC32End(AppendPathHash(AppendPathHash(CRC32Begin(), "Hips"), "Spine"));
    // A curve's index is also the index of its value. The unbound curve in the middle therefore
    // uses up 3.0 without storing it, the second object gets 4.0 and the last curve gets 5.0.
    BoundCurve curves[] = {
        Bind(PropertyBinding(ChildPath(), AnimatedProbe::kClassID, "m_Speed"), *child),
        Bind(PropertyBinding(ChildPath(), AnimatedProbe::kClassID, "m_Offset.x"), *child),
        BoundCurve{},
        Bind(PropertyBinding(otherPath, AnimatedProbe::kClassID, "m_Speed"), other),
        Bind(PropertyBinding(ChildPath(), AnimatedProbe::kClassID, "m_Offset.z"), *child),
    };
    Values values({1.0f, 2.0f, 3.0f, 4.0f, 5.0f});
    ApplyFloatValues(curves, 5, values.array);
    // Hips appears twice because its last curve comes after Spine's. Only neighbouring changes on
    // one object share a wake-up; changes are not gathered over the whole array.
    EXPECT_EQ(std::vector<std::string>({"Hips 16", "Spine 16", "Hips 16"}), wakes);

    // Curves past the array's values are left alone.
    wakes.clear();
    // With a single value only curve 0 is applied. It moves the speed from 1 to 7, hence one
    // wake-up of Hips and none of Spine.
    Values shorter({7.0f});
    ApplyFloatValues(curves, 5, shorter.array);
    EXPECT_EQ(std::vector<std::string>({"Hips 16"}), wakes);
}

TEST_F(AnimationBindingTest, LongRunsOnOneObjectStoreEveryValueAndEndAtAnotherKind)
{
    AnimatedProbe& first = AddProbe<AnimatedProbe>(*child, &wakes);
    GameObject& other = *MakeGameObject("Spine", child->GetTransformPtr());
    AnimatedProbe& second = AddProbe<AnimatedProbe>(other, &wakes);
    const uint32_t otherPath = CRC32End(AppendPathHash(AppendPathHash(CRC32Begin(), "Hips"), "Spine"));
    auto on = [&](const char* attribute)
    { return Bind(PropertyBinding(ChildPath(), AnimatedProbe::kClassID, attribute), *child); };
    // A run of seven floats on one object (a field may take two curves: the
    // later one is what stays), a boolean of it, then another object.
    const BoundCurve curves[] = {
        on("m_Speed"),    on("m_Offset.x"),
        on("m_Offset.y"), on("m_Offset.z"),
        on("m_Speed"),    on("m_Offset.x"),
        on("m_Offset.y"), on("m_Enabled"),
        on("m_Offset.z"), Bind(PropertyBinding(otherPath, AnimatedProbe::kClassID, "m_Speed"), other),
    };
    Values values({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 1.0f, 9.0f, 10.0f});
    ApplyFloatValues(curves, 10, values.array);
    // The speed is written by curve 0 with 1 and by curve 4 with 5, so 5 stays. In the same way
    // offset.x goes from 2 to 6 and offset.y from 3 to 7, while offset.z has only its 9.
    EXPECT_EQ(5.0f, first.speed);
    EXPECT_EQ(6.0f, first.offset.x);
    EXPECT_EQ(7.0f, first.offset.y);
    EXPECT_EQ(9.0f, first.offset.z);
    EXPECT_TRUE(first.enabled);
    EXPECT_EQ(10.0f, second.speed);
    // The boolean between the floats does not split the run: all nine curves on Hips lead to one
    // wake-up.
    EXPECT_EQ(std::vector<std::string>({"Hips 16", "Spine 16"}), wakes);

    // Again: the doubled fields change back and forth, the other object's
    // value stays, so only the first object wakes.
    wakes.clear();
    values.floats[7] = 0.0f;
    ApplyFloatValues(curves, 10, values.array);
    EXPECT_FALSE(first.enabled);
    EXPECT_EQ(std::vector<std::string>({"Hips 16"}), wakes);
}

TEST_F(AnimationBindingTest, TablesAreKeptPerExactClass)
{
    AddProbe<AnimatedProbe>(*child, &wakes);
    GameObject& other = *MakeGameObject("Spine", root->GetTransformPtr());
    AnimatedProbeVariant& variant = AddProbe<AnimatedProbeVariant>(other, &wakes);
    // The base class's table is made first; the variant's field still binds
    // through a binding of the base class ID.
    EXPECT_EQ(kBindFloat,
              Bind(PropertyBinding(ChildPath(), AnimatedProbe::kClassID, "m_Speed"), *child).kind);
    // The binding names the base class, but the component found is the variant, and m_Gain is
    // looked up in the variant's own table. A table chosen by the binding's class ID would be the
    // base one made just above.
    const BoundCurve gain = Bind(PropertyBinding(1, AnimatedProbe::kClassID, "m_Gain"), other);
    EXPECT_EQ(kBindFloat, gain.kind);
    EXPECT_EQ(&variant.gain, gain.targetPtr);
    EXPECT_NE(nullptr, cache->classTables[AnimatedProbe::kClassID]);
    EXPECT_NE(nullptr, cache->classTables[AnimatedProbeVariant::kClassID]);
}

TEST_F(AnimationBindingTest, ClassIDsAndCustomTypesWithoutASlotFail)
{
    // Registration takes the address of this local, so curves bound through it must not be used
    // after the test body ends.
    RecordingBinding custom;
    RegisterCustomBinding(AnimatedProbe::kClassID, 21, &custom);
    AnimatedProbe& probe = AddProbe<AnimatedProbe>(*child, &wakes);

    GenericBinding binding = PropertyBinding(ChildPath(), AnimatedProbe::kClassID, "m_Speed");
    binding.customType = 21;
    const BoundCurve bound = Bind(binding, *child);
    // For a custom binding the kind is the custom type itself, and later reads and writes go
    // through customBinding instead of a field address.
    ASSERT_EQ(21, bound.kind);
    EXPECT_EQ(&custom, bound.customBinding);
    // The custom binding is handed the component of the bound class, not its game object.
    EXPECT_EQ(&probe, custom.bound);
    SetBoundFloatValue(bound, 0.75f);
    EXPECT_EQ(0.75f, custom.last);
    EXPECT_EQ(0.75f, GetBoundFloatValue(bound));

    // Object references go through the custom binding too; it reports no
    // change, so nothing is woken.
    GenericBinding reference = binding;
    reference.isPPtrCurve = 1;
    const BoundCurve referenceCurve = Bind(reference, *child);
    ASSERT_EQ(21, referenceCurve.kind);
    Values ids({}, {42});
    ApplyPPtrValues(&referenceCurve, 1, ids.array);
    EXPECT_EQ(42, custom.lastID);
    EXPECT_EQ(42, GetBoundPPtrValue(referenceCurve));
    EXPECT_TRUE(wakes.empty());

    binding.attribute = 0; // the custom binding refuses it
    EXPECT_EQ(kUnbound, Bind(binding, *child).kind);

    struct Case
    {
        int classID;
        uint8_t customType;
    } failing[] = {{400, 0},
                   {327, 0},
                   {AnimatedProbe::kClassID, 30},
                   {AnimatedProbe::kClassID, 26},
                   {AnimatedProbe::kClassID, 22},
                   {95, 0},
                   {114, 0}};
    for (const Case& c : failing)
    {
        // Packs both values into one number for the failure message: class 400 with custom type 0
        // shows as 40000.
        SCOPED_TRACE(c.classID * 100 + c.customType);
        GenericBinding bad = PropertyBinding(ChildPath(), 0, "m_Speed");
        bad.classID = static_cast<uint16_t>(c.classID);
        bad.customType = c.customType;
        // A failed bind has to leave the result fully unbound, so the kind and the target object
        // are checked as well as the return value.
        BoundCurve result;
        EXPECT_FALSE(BindCurve(*cache, bad, child->GetTransform(), result));
        EXPECT_EQ(kUnbound, result.kind);
        EXPECT_EQ(nullptr, result.targetObject);
    }

    LogCapture log;
    log.Expect("out of range", 1);
    // Custom type 26 is refused with one message, which fits the failing case for 26 above; type
    // 22 fails there too, as nothing was registered for it.
    RegisterCustomBinding(AnimatedProbe::kClassID, 26, &custom);
}

TEST_F(AnimationBindingTest, ARectTransformFloatWriteMarksItsPositionChanged)
{
    GameObject& panel = *MakeGameObject("Panel", root->GetTransformPtr(), true, RectTransform::kClassID);
    const BoundCurve pivot = Bind(PropertyBinding(1, RectTransform::kClassID, "m_Pivot.x"), panel);
    ASSERT_EQ(kBindFloat, pivot.kind);
    // Creating the panel may leave change flags behind. They are flushed and checked to be zero,
    // so that the flag seen at the end can only come from the float write.
    panel.GetTransform().FlushPendingChanges();
    ASSERT_EQ(0, panel.GetTransform().GetPendingChangeFlags());
    Values values({0.25f});
    ApplyFloatValues(&pivot, 1, values.array);
    EXPECT_EQ(kPositionChanged, panel.GetTransform().GetPendingChangeFlags() & kPositionChanged);
}

TEST_F(AnimationBindingTest, GlobalListOneDropsScriptTablesAndCleanupUnsubscribes)
{
    // The list belongs to the global callbacks, not to the cache, so this reference stays usable
    // while the cache is torn down and rebuilt.
    const auto& list = GetGlobalCallbacks().didPreloadGlobalGameManagers;
    auto subscribed = [&list] { return list.Contains(&ClearScriptPropertyTables); };
    EXPECT_TRUE(subscribed());
    EXPECT_EQ(ComputeAttributeHash("m_IsActive"), cache->isActiveHash);
    CleanupAnimationBindingCache();
    // From here until the cache is fetched again below, the fixture's own cache pointer is stale
    // and must not be used.
    EXPECT_EQ(nullptr, GetAnimationBindingCache());
    EXPECT_FALSE(subscribed());
    ClearScriptPropertyTables(); // nothing to clear without a cache
    InitializeAnimationBindingCache();
    cache = GetAnimationBindingCache();
}
