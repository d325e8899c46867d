#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/ScriptComponentHooks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"
#include "Testing/LogCapture.h"

namespace
{
// A component of one of the classes whose code is not in the engine yet,
// made for the test through a factory installed on its registered row.
template <int kID> class StandInComponent : public Component
{
public:
    StandInComponent(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kID; }
};

class ScopedStandIn
{
public:
    template <int kID> static ScopedStandIn For()
    {
        return ScopedStandIn(kID, &ProduceObjectOfClass<StandInComponent<kID>>);
    }
    ScopedStandIn(int classID, ClassFactory factory) : m_Info(const_cast<ClassInfo*>(FindClassInfo(classID)))
    {
        m_Previous = m_Info->factory;
        m_Info->factory = factory;
    }
    ScopedStandIn(ScopedStandIn&& other) noexcept : m_Info(other.m_Info), m_Previous(other.m_Previous)
    {
        other.m_Info = nullptr;
    }
    ~ScopedStandIn()
    {
        if (m_Info != nullptr)
            m_Info->factory = m_Previous;
    }

private:
    ClassInfo* m_Info;
    ClassFactory m_Previous = nullptr;
};

std::vector<int> PlannedClasses(const AddComponentList& list)
{
    std::vector<int> classes;
    for (const AddComponentEntry& entry : list)
        classes.push_back(entry.classID);
    return classes;
}

std::vector<int> ComponentClasses(const GameObject& gameObject)
{
    std::vector<int> classes;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        classes.push_back(gameObject.GetComponentAtIndex(i).GetClassID());
    return classes;
}
} // namespace

TEST(GameObjectUtility, AddingACanvasPlansTheRectTransformFirst)
{
    GameObject* gameObject = MakeGameObject("Canvas");
    AddComponentList addList(kMemTempAlloc);
    AddComponentList pending(kMemTempAlloc);
    EngineString error;
    EXPECT_TRUE(CheckAddComponent(*gameObject, 223, nullptr, addList, pending, &error));
    EXPECT_EQ(PlannedClasses(addList), (std::vector<int>{224, 223}));
    EXPECT_EQ(PlannedClasses(pending), (std::vector<int>{223, 224}));
    DestroyObjectImmediate(gameObject, 0);
}

TEST(GameObjectUtility, AddRefusalsReplaceTheCallersText)
{
    auto meshFilter = ScopedStandIn::For<33>();
    auto light = ScopedStandIn::For<108>();
    GameObject* gameObject = MakeGameObject("Lamp");
    ASSERT_NE(AddComponent(*gameObject, 33, nullptr), nullptr);
    ASSERT_NE(AddComponent(*gameObject, 108, nullptr), nullptr);

    struct Case
    {
        int classID;
        const char* message;
    };
    const Case cases[] = {
        {108,
         "Can't add component 'Light' to Lamp because such a component is already added to the game object!"},
        {212,
         "Can't add component 'SpriteRenderer' to Lamp because it conflicts with the existing 'MeshFilter' "
         "derived component!"},
        {56,
         "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived "
         "from 'Collider' instead."},
        {43, "Can't add component because 'Mesh' is not derived from Component."},
    };
    for (const Case& c : cases)
    {
        EngineString error("old text");
        EXPECT_EQ(AddComponent(*gameObject, c.classID, &error), nullptr) << c.classID;
        EXPECT_STREQ(error.c_str(), c.message);
    }
    EXPECT_EQ(ComponentClasses(*gameObject), (std::vector<int>{4, 33, 108}));
    DestroyObjectImmediate(gameObject, 0);
}

namespace
{
// Script hooks over one made-up script asset: class `s_ScriptClass`, named
// "Mover", of the type the test sets.
struct FakeScripts
{
    static inline int s_ScriptClassTag = 0;
    static inline void* s_ScriptClass = &s_ScriptClassTag;
    static inline int32_t s_Type = 0;
    static inline bool s_Editor = false;
    static inline std::vector<void*> s_Bound;
    static inline bool s_DestroyOnBind = false;
    // What the script requires, and what a second script, "Rail", requires.
    static inline std::vector<ScriptRequirement> s_Required;
    static inline int s_RailClassTag = 0;
    static inline void* s_RailClass = &s_RailClassTag;
    static inline std::vector<ScriptRequirement> s_RailRequired;
    // The script each bound behaviour has.
    static inline std::map<const Object*, void*> s_BoundTo;

    static EngineString ClassName(const Object&) { return EngineString("Mover"); }
    static int32_t Order(const Object&) { return 0; }
    static bool Describe(void* scriptClass, ScriptDescription& description)
    {
        if (scriptClass != s_ScriptClass)
            return false;
        description.name = "Mover";
        description.scriptType = s_Type;
        description.isEditorScript = s_Editor;
        return true;
    }
    static bool FindByName(const char* name, void*& scriptClass)
    {
        if (std::string(name) != "Mover")
            return false;
        scriptClass = s_ScriptClass;
        return true;
    }
    static void Bind(Object& behaviour, void* scriptClass)
    {
        s_Bound.push_back(scriptClass);
        s_BoundTo[&behaviour] = scriptClass;
        if (s_DestroyOnBind)
            DestroyObjectImmediate(&behaviour, kDestroyObjectForced);
    }
    static int32_t Required(void* scriptClass, ScriptRequirement* out, int32_t capacity)
    {
        const std::vector<ScriptRequirement> none;
        const std::vector<ScriptRequirement>& list = scriptClass == s_ScriptClass ? s_Required
                                                     : scriptClass == s_RailClass ? s_RailRequired
                                                                                  : none;
        const int32_t count = static_cast<int32_t>(list.size());
        for (int32_t i = 0; i < count && i < capacity; ++i)
            out[i] = list[static_cast<size_t>(i)];
        return count;
    }
    static bool BehaviourIsOf(const Object& behaviour, void* scriptClass)
    {
        const auto found = s_BoundTo.find(&behaviour);
        return found != s_BoundTo.end() && found->second == scriptClass;
    }
    static bool DerivesFrom(void* scriptClass, void* baseClass) { return scriptClass == baseClass; }
    // A second behaviour of the script is refused while this is set.
    static inline bool s_SingleInstance = false;
    static bool SingleInstanceConflict(GameObject& gameObject, void* scriptClass, EngineString* error)
    {
        if (!s_SingleInstance || scriptClass != s_ScriptClass ||
            gameObject.CountComponentsDerivedFrom(114) == 0)
            return false;
        if (error != nullptr)
            *error = "one Mover only";
        return true;
    }
    static inline const ScriptComponentHooks kHooks = {
        &ClassName,     &Order,      &Describe, &FindByName, &Bind, &Required, &SingleInstanceConflict,
        &BehaviourIsOf, &DerivesFrom};
};

class ScriptStandIn : public Component
{
public:
    ScriptStandIn(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return 114; }
    bool IsScriptComponent() const override { return true; }
};

class ScriptPlanner : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GetScriptComponentHooks();
        SetScriptComponentHooks(&FakeScripts::kHooks);
        FakeScripts::s_Type = 0;
        FakeScripts::s_Editor = false;
        FakeScripts::s_Bound.clear();
        FakeScripts::s_DestroyOnBind = false;
        FakeScripts::s_Required.clear();
        FakeScripts::s_RailRequired.clear();
        FakeScripts::s_BoundTo.clear();
        FakeScripts::s_SingleInstance = false;
    }
    void TearDown() override { SetScriptComponentHooks(m_Previous); }

    ScopedStandIn m_Script{114, &ProduceObjectOfClass<ScriptStandIn>};
    const ScriptComponentHooks* m_Previous = nullptr;
};
} // namespace

TEST_F(ScriptPlanner, UnusableScriptsAreRefusedByType)
{
    GameObject* gameObject = MakeGameObject("Walker");
    struct Case
    {
        int32_t type;
        bool editor;
        const char* message;
    };
    const Case cases[] = {
        {-4, false, "Can't add script behaviour Mover. The script class can't be abstract!"},
        {-6, false, "Can't add script behaviour Mover. Generic MonoBehaviours are not supported!"},
        {-7, false,
         "Script Mover has not finished compilation yet. Please wait until compilation of the script has "
         "finished and try again."},
        {-2, false, "Can't add script behaviour Mover. The script needs to derive from MonoBehaviour!"},
        {1, false, "Can't add script behaviour Mover. The script needs to derive from MonoBehaviour!"},
        {-1, false, "Can't add script behaviour Mover. The script needs to derive from MonoBehaviour!"},
        {-4, true,
         "Can't add script behaviour Mover because it is an editor script. To attach a script it needs to be "
         "outside the 'Editor' folder."},
    };
    for (const Case& c : cases)
    {
        FakeScripts::s_Type = c.type;
        FakeScripts::s_Editor = c.editor;
        AddComponentList addList(kMemTempAlloc);
        AddComponentList pending(kMemTempAlloc);
        EngineString error("old text");
        EXPECT_FALSE(
            CheckAddComponent(*gameObject, 114, FakeScripts::s_ScriptClass, addList, pending, &error))
            << c.type;
        EXPECT_STREQ(error.c_str(), c.message);
        EXPECT_TRUE(addList.empty());
        EXPECT_EQ(AddComponentByName(*gameObject, "Mover", nullptr), nullptr);
    }
    EXPECT_TRUE(FakeScripts::s_Bound.empty());
    EXPECT_EQ(ComponentClasses(*gameObject), (std::vector<int>{4}));
    DestroyObjectImmediate(gameObject, 0);
}

TEST_F(ScriptPlanner, ScriptNamesAddBoundBehavioursAndAScriptlessClassIsNotChecked)
{
    GameObject* gameObject = MakeGameObject("Walker");
    EngineString error;
    Component* added = AddComponentByName(*gameObject, "Mover", &error);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(FakeScripts::s_Bound, (std::vector<void*>{FakeScripts::s_ScriptClass}));

    // An editor script that is a usable behaviour is not refused.
    FakeScripts::s_Editor = true;
    AddComponentList planned(kMemTempAlloc);
    AddComponentList visited(kMemTempAlloc);
    EXPECT_TRUE(CheckAddComponent(*gameObject, 114, FakeScripts::s_ScriptClass, planned, visited, &error));

    // A class without script asset is planned as it is.
    int otherClass = 0;
    AddComponentList addList(kMemTempAlloc);
    AddComponentList pending(kMemTempAlloc);
    FakeScripts::s_Type = -4;
    EXPECT_TRUE(CheckAddComponent(*gameObject, 114, &otherClass, addList, pending, &error));
    ASSERT_EQ(addList.size(), 1u);
    EXPECT_EQ(addList[0].scriptClass, &otherClass);

    EXPECT_EQ(ComponentClasses(*gameObject), (std::vector<int>{4, 114}));
    DestroyObjectImmediate(gameObject, 0);
}

TEST_F(ScriptPlanner, AScriptsRequiredClassesAreAddedBeforeItOnceEach)
{
    auto meshFilter = ScopedStandIn::For<33>();
    auto meshRenderer = ScopedStandIn::For<23>();
    FakeScripts::s_Required = {{33, nullptr}, {23, nullptr}};
    GameObject* bare = MakeGameObject("Sprite");
    ASSERT_NE(AddComponent(*bare, 114, FakeScripts::s_ScriptClass, nullptr), nullptr);
    EXPECT_EQ(ComponentClasses(*bare), (std::vector<int>{4, 33, 23, 114}));

    GameObject* prepared = MakeGameObject("Prepared sprite");
    ASSERT_NE(AddComponent(*prepared, 33, nullptr), nullptr);
    ASSERT_NE(AddComponent(*prepared, 114, FakeScripts::s_ScriptClass, nullptr), nullptr);
    EXPECT_EQ(ComponentClasses(*prepared), (std::vector<int>{4, 33, 23, 114}))
        << "a present class is not added again";

    // An abstract requirement refuses the script and adds nothing.
    FakeScripts::s_Required = {{56, nullptr}};
    GameObject* refused = MakeGameObject("Refused");
    EngineString error;
    EXPECT_EQ(AddComponent(*refused, 114, FakeScripts::s_ScriptClass, &error), nullptr);
    EXPECT_NE(error.find("Add required component of type"), EngineString::npos) << error.c_str();
    EXPECT_EQ(ComponentClasses(*refused), (std::vector<int>{4}));
    for (GameObject* gameObject : {bare, prepared, refused})
        DestroyObjectImmediate(gameObject, 0);
}

// A script required by a script comes before it, once: not again when the
// object has one, nor when it requires the first one back.
TEST_F(ScriptPlanner, AScriptRequiredByAScriptIsAddedOnceBeforeIt)
{
    auto meshFilter = ScopedStandIn::For<33>();
    FakeScripts::s_Required = {{114, FakeScripts::s_RailClass}, {33, nullptr}};
    FakeScripts::s_RailRequired = {{114, FakeScripts::s_ScriptClass}};
    GameObject* bare = MakeGameObject("Train");
    ASSERT_NE(AddComponent(*bare, 114, FakeScripts::s_ScriptClass, nullptr), nullptr);
    EXPECT_EQ(ComponentClasses(*bare), (std::vector<int>{4, 114, 33, 114}));
    EXPECT_EQ(FakeScripts::s_Bound,
              (std::vector<void*>{FakeScripts::s_RailClass, FakeScripts::s_ScriptClass}));

    FakeScripts::s_RailRequired.clear();
    GameObject* railed = MakeGameObject("Railed train");
    ASSERT_NE(AddComponent(*railed, 114, FakeScripts::s_RailClass, nullptr), nullptr);
    FakeScripts::s_Bound.clear();
    ASSERT_NE(AddComponent(*railed, 114, FakeScripts::s_ScriptClass, nullptr), nullptr);
    EXPECT_EQ(FakeScripts::s_Bound, (std::vector<void*>{FakeScripts::s_ScriptClass})) << "its rail is kept";
    EXPECT_EQ(ComponentClasses(*railed), (std::vector<int>{4, 114, 33, 114}));
    for (GameObject* gameObject : {bare, railed})
        DestroyObjectImmediate(gameObject, 0);
}

TEST_F(ScriptPlanner, ASingleInstanceScriptIsRefusedASecondTimeAfterTheScriptChecks)
{
    FakeScripts::s_SingleInstance = true;
    GameObject* gameObject = MakeGameObject("Walker");
    ASSERT_NE(AddComponent(*gameObject, 114, FakeScripts::s_ScriptClass, nullptr), nullptr);
    EngineString error;
    EXPECT_EQ(AddComponent(*gameObject, 114, FakeScripts::s_ScriptClass, &error), nullptr);
    EXPECT_STREQ("one Mover only", error.c_str());
    // An unusable script is refused for that first.
    FakeScripts::s_Type = -4;
    EXPECT_EQ(AddComponent(*gameObject, 114, FakeScripts::s_ScriptClass, &error), nullptr);
    EXPECT_STREQ("Can't add script behaviour Mover. The script class can't be abstract!", error.c_str());
    EXPECT_EQ(ComponentClasses(*gameObject), (std::vector<int>{4, 114}));
    DestroyObjectImmediate(gameObject, 0);
}

TEST_F(ScriptPlanner, BehaviourDestroyedWhileBindingGivesNull)
{
    GameObject* gameObject = MakeGameObject("Walker");
    FakeScripts::s_DestroyOnBind = true;
    EXPECT_EQ(AddComponent(*gameObject, 114, FakeScripts::s_ScriptClass, nullptr), nullptr);
    EXPECT_EQ(FakeScripts::s_Bound.size(), 1u);
    EXPECT_EQ(ComponentClasses(*gameObject), (std::vector<int>{4}));
    DestroyObjectImmediate(gameObject, 0);
}

TEST(GameObjectUtility, AddComponentCreatesRequiredClassesAndMultipleAllowedOnes)
{
    auto textMesh = ScopedStandIn::For<102>();
    auto meshRenderer = ScopedStandIn::For<23>();
    auto audioSource = ScopedStandIn::For<82>();
    GameObject* gameObject = MakeGameObject("Label");
    EngineString error;
    Component* added = AddComponentByName(*gameObject, "OrvexEngine.TextMesh", &error);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetClassID(), 102);
    EXPECT_TRUE(error.empty());
    EXPECT_NE(AddComponent(*gameObject, 82, nullptr), nullptr);
    EXPECT_NE(AddComponent(*gameObject, 82, nullptr), nullptr);
    EXPECT_EQ(ComponentClasses(*gameObject), (std::vector<int>{4, 23, 102, 82, 82}));

    EXPECT_EQ(AddComponentByName(*gameObject, "Nothing", &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add component because class 'Nothing' doesn't exist!");
    DestroyObjectImmediate(gameObject, 0);
}

TEST(GameObjectUtility, CreationFailureIsAppendedAndLoggedByName)
{
    // Light's class without a factory, whether or not its code is linked.
    ScopedStandIn unproducible(108, nullptr);
    GameObject* gameObject = MakeGameObject("Empty");
    EngineString error("first. ");
    EXPECT_EQ(AddComponent(*gameObject, 108, &error), nullptr);
    EXPECT_STREQ(error.c_str(),
                 "first. Can't add component because the component 'Light' can't be produced.");
    {
        LogCapture capture;
        capture.Expect("Can't add component because the component 'Light' can't be produced.");
        capture.Expect("Can't add component because class 'Lamp' doesn't exist!");
        AddComponentsByName(*gameObject, "Light", "Lamp", nullptr);
    }
    DestroyObjectImmediate(gameObject, 0);
}

TEST(GameObjectUtility, RemovingARequiredComponentIsRefusedUnlessForced)
{
    auto textMesh = ScopedStandIn::For<102>();
    auto meshRenderer = ScopedStandIn::For<23>();
    GameObject* gameObject = MakeGameObject("Label");
    ASSERT_NE(AddComponent(*gameObject, 102, nullptr), nullptr);
    Component* renderer = gameObject->FindComponentByExactClassID(23);
    ASSERT_NE(renderer, nullptr);

    EngineString error;
    EXPECT_FALSE(CanRemoveComponent(*renderer, &error));
    EXPECT_STREQ(error.c_str(), "Can't remove MeshRenderer because TextMesh depends on it");
    {
        LogCapture capture;
        capture.Expect("Can't remove MeshRenderer because TextMesh depends on it");
        DestroyObjectImmediate(renderer, 0);
    }
    EXPECT_EQ(gameObject->FindComponentByExactClassID(23), renderer);
    DestroyObjectImmediate(renderer, kDestroyObjectForced);
    EXPECT_EQ(gameObject->FindComponentByExactClassID(23), nullptr);
    DestroyObjectImmediate(gameObject, 0);
}

TEST(GameObjectUtility, ForcedTransformDestroyLeavesNoDanglingParentLinks)
{
    Transform* parent = MakeTransform("Parent");
    Transform* middle = MakeTransform("Middle", parent);
    Transform* child = MakeTransform("Child", middle);
    GameObject& middleObject = middle->GetGameObject();
    {
        LogCapture capture;
        capture.Expect("Can't destroy Transform component of 'Middle'.");
        DestroyObjectImmediate(middle, 0);
    }
    DestroyObjectImmediate(middle, kDestroyObjectForced);
    EXPECT_EQ(middleObject.GetTransformPtr(), nullptr);
    EXPECT_EQ(parent->GetChildrenCount(), 0);
    EXPECT_EQ(child->GetParent(), nullptr);
    DestroyObjectImmediate(&middleObject, 0);
    DestroyObjectImmediate(&child->GetGameObject(), 0);
    DestroyObjectImmediate(&parent->GetGameObject(), 0);
}

TEST(GameObjectUtility, ChildBeingActivatedSurvivesItsParentsDestructionAsARoot)
{
    Transform* parent = MakeTransform("Parent");
    Transform* busy = MakeTransform("Busy", parent);
    Transform* sibling = MakeTransform("Sibling", parent);
    const int32_t parentID = parent->GetGameObject().GetInstanceID();
    const int32_t siblingID = sibling->GetInstanceID();
    std::vector<std::string> journal;
    JournalComponent& listener = JournalComponent::AddTo(busy->GetGameObject(), &journal);
    // While the child is being deactivated, its parent's hierarchy goes away.
    listener.onDeactivate = [](JournalComponent& component)
    {
        component.onDeactivate = nullptr;
        Transform* root = component.GetGameObject().GetTransform().GetParent();
        LogCapture capture;
        capture.Expect("GameObject is already being activated or deactivated.", 2);
        capture.Expect("Cannot destroy GameObject while it is being activated or deactivated.", 2);
        DestroyObjectImmediate(&root->GetGameObject(), 0);
    };
    busy->GetGameObject().SetActive(false);
    EXPECT_EQ(busy->GetParent(), nullptr);
    EXPECT_EQ(DereferenceInstanceID(parentID), nullptr);
    EXPECT_EQ(DereferenceInstanceID(siblingID), nullptr);
    EXPECT_EQ(busy->GetLocalPosition().x, 0.0f);
    DestroyObjectImmediate(&busy->GetGameObject(), 0);
}

TEST(GameObjectUtility, TextFormsAndHierarchyPaths)
{
    Transform* a = MakeTransform("A");
    Transform* b = MakeTransform("B", a);
    Transform* c = MakeTransform("C", b);
    EXPECT_STREQ(GetSceneHierarchyPath(c).c_str(), "A/B/C");
    EXPECT_STREQ(GetSceneHierarchyPath(&a->GetGameObject()).c_str(), "A");
    EXPECT_STREQ(FormatSceneHierarchyPath(c).c_str(), "Scene hierarchy path \"A/B/C\"");
    EXPECT_STREQ(GetSceneHierarchyPath(nullptr).c_str(), "");
    EXPECT_STREQ(FormatSceneHierarchyPath(nullptr).c_str(), "");
    EXPECT_STREQ(ObjectToString(nullptr).c_str(), "null");
    EXPECT_STREQ(ObjectToString(c).c_str(), "C (OrvexEngine.Transform)");

    auto light = ScopedStandIn::For<108>();
    GameObject& sun = CreateGameObject("Sun", "Light", nullptr);
    EXPECT_STREQ(ObjectToString(sun.FindComponentByExactClassID(108)).c_str(), "Sun (OrvexEngine.Light)");
    EXPECT_EQ(ComponentClasses(sun), (std::vector<int>{4, 108}));
    DestroyObjectImmediate(&sun, 0);
    DestroyObjectImmediate(&a->GetGameObject(), 0);
}

TEST(GameObjectUtility, FindByTagAndInParents)
{
    auto light = ScopedStandIn::For<108>();
    Transform* root = MakeTransform("Root");
    Transform* leaf = MakeTransform("Leaf", root);
    Component* rootLight = AddComponent(root->GetGameObject(), 108, nullptr);
    EXPECT_EQ(FindComponentInParentsByExactClassID(leaf->GetGameObject(), 108), rootLight);
    EXPECT_EQ(FindComponentInParentsByExactClassID(leaf->GetGameObject(), 20), nullptr);

    leaf->GetGameObject().SetTag(5);
    dynamic_array<GameObject*> found(kMemTempAlloc);
    FindGameObjectsWithTag(5, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], &leaf->GetGameObject());
    DestroyObjectImmediate(&root->GetGameObject(), 0);
}
