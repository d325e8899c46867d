#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Primitives/PrimitiveFactory.h"
#include "Testing/LogCapture.h"

namespace
{
std::vector<int> s_Journal;

template <int kID> class StandInComponent : public Component
{
public:
    StandInComponent(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kID; }
    void Reset() override { s_Journal.push_back(kID); }
};

class ScopedStandIn
{
public:
    // The class ID must be registered, since the entry is dereferenced at once. The cast is needed
    // because the lookup gives a const pointer to the registry's own entry.
    ScopedStandIn(int classID, ClassFactory factory) : m_Info(const_cast<ClassInfo*>(FindClassInfo(classID)))
    {
        m_Previous = m_Info->factory;
        m_Info->factory = factory;
    }
    // Puts the saved factory back, so tests that run later find the class as it was.
    ~ScopedStandIn() { m_Info->factory = m_Previous; }

private:
    ClassInfo* m_Info;
    ClassFactory m_Previous;
};

std::vector<int> ComponentClasses(const GameObject& gameObject)
{
    std::vector<int> classes;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        classes.push_back(gameObject.GetComponentAtIndex(i).GetClassID());
    return classes;
}
} // namespace

TEST(Primitive, KindsOutsideTheTableMakeNothing)
{
    dynamic_array<int32_t> before(kMemTempAlloc);
    // Counting before and after also catches a game object that was made and then left behind when
    // the kind was refused.
    FindObjectIDsOfClassID(GameObject::kClassID, before, false);
    EXPECT_EQ(CreatePrimitive(6), nullptr);
    EXPECT_EQ(CreatePrimitive(-1), nullptr);
    dynamic_array<int32_t> after(kMemTempAlloc);
    FindObjectIDsOfClassID(GameObject::kClassID, after, false);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(GetPrimitiveMeshName(3), std::string("Cube.fbx"));
}

TEST(Primitive, CubeHasItsComponentsInOrderAndItsColliderReset)
{
    ScopedStandIn filter(33, &ProduceObjectOfClass<StandInComponent<33>>);
    ScopedStandIn box(65, &ProduceObjectOfClass<StandInComponent<65>>);
    ScopedStandIn renderer(23, &ProduceObjectOfClass<StandInComponent<23>>);
    s_Journal.clear();
    GameObject* cube = CreatePrimitive(kPrimitiveCube);
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->GetName(), "Cube");
    EXPECT_EQ(ComponentClasses(*cube), (std::vector<int>{4, 33, 65, 23}));
    // Each component is reset twice when added; the box collider once more at the end.
    EXPECT_EQ(s_Journal, (std::vector<int>{33, 33, 65, 65, 23, 23, 65}));
    DestroyObjectImmediate(cube, 0);
}

TEST(Primitive, CapsuleWithoutACapsuleColliderClassHasFilterAndRendererOnly)
{
    ScopedStandIn filter(33, &ProduceObjectOfClass<StandInComponent<33>>);
    ScopedStandIn renderer(23, &ProduceObjectOfClass<StandInComponent<23>>);
    GameObject* capsule = CreatePrimitive(kPrimitiveCapsule);
    ASSERT_NE(capsule, nullptr);
    EXPECT_STREQ(capsule->GetName(), "Capsule");
    EXPECT_EQ(ComponentClasses(*capsule), (std::vector<int>{4, 33, 23}));
    DestroyObjectImmediate(capsule, 0);
}

TEST(Primitive, ComponentsWithoutCodeAreLeftOutAndReported)
{
    LogCapture capture;
    // One report for each of the three components that are left out, which leaves class 4 alone.
    capture.Expect("can't be produced.", 3);
    GameObject* sphere = CreatePrimitive(kPrimitiveSphere);
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(ComponentClasses(*sphere), (std::vector<int>{4}));
    DestroyObjectImmediate(sphere, 0);
}
