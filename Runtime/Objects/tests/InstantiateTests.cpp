#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"

namespace
{
struct Seen
{
    Vector3f position;
    bool hasParent;
};
std::vector<Seen> s_Seen;

// Records where its game object stands when it gets its after-load call.
class PlacementProbe : public Component
{
public:
    static constexpr int kClassID = 108;
    PlacementProbe(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override
    {
        if (awakeMode == 4 && GetGameObjectPtr() != nullptr && GetGameObject().GetTransformPtr() != nullptr)
            s_Seen.push_back(Seen{GetGameObject().GetTransform().GetPosition(),
                                  GetGameObject().GetTransform().GetParent() != nullptr});
    }
};
} // namespace

TEST(Instantiate, CloneIsPlacedBeforeAnyAfterLoadCallRuns)
{
    const ClassInfo* info = FindClassInfo(PlacementProbe::kClassID);
    ClassInfo* writable = const_cast<ClassInfo*>(info);
    const ClassFactory previous = writable->factory;
    writable->factory = &ProduceObjectOfClass<PlacementProbe>;

    Transform* prefab = MakeTransform("Prefab");
    prefab->SetPosition(Vector3f(1.0f, 1.0f, 1.0f));
    Transform* child = MakeTransform("Child", prefab);
    child->SetLocalPosition(Vector3f(0.0f, 2.0f, 0.0f));
    ASSERT_NE(AddComponent(prefab->GetGameObject(), PlacementProbe::kClassID, nullptr), nullptr);
    ASSERT_NE(AddComponent(child->GetGameObject(), PlacementProbe::kClassID, nullptr), nullptr);
    s_Seen.clear();

    const Quaternionf quarterTurn(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    GameObject* clone = static_cast<GameObject*>(
        InstantiateObject(prefab->GetGameObject(), Vector3f(10.0f, 0.0f, 0.0f), quarterTurn));
    writable->factory = previous;
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "Prefab(Clone)");
    ASSERT_EQ(s_Seen.size(), 2u);
    for (const Seen& seen : s_Seen)
    {
        if (seen.hasParent)
        {
            // The child's local offset turned a quarter about y lands on z.
            EXPECT_NEAR(seen.position.x, 10.0f, 1e-5f);
            EXPECT_NEAR(seen.position.y, 2.0f, 1e-5f);
        }
        else
        {
            EXPECT_NEAR(seen.position.x, 10.0f, 1e-5f);
            EXPECT_NEAR(seen.position.y, 0.0f, 1e-5f);
        }
    }
    const Quaternionf rotation = clone->GetTransform().GetRotation();
    EXPECT_NEAR(rotation.y, quarterTurn.y, 1e-5f);
    DestroyObjectImmediate(clone, 0);
    DestroyObjectImmediate(&prefab->GetGameObject(), 0);
}
