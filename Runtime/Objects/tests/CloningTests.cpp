/*
 * Clones hierarchies, single components and assets, then checks which references move to the
 * clones and which stay. Two test classes are installed as factories on existing registry rows for
 * the life of the fixture, so the ordinary creation calls produce them. Their transfer methods
 * carry the data between source and clone: values are written and read back, and references go
 * through a remap step from source IDs to clone IDs. The last test exercises that remap table
 * directly. Each fixture test destroys its sources and clones itself.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"

namespace
{
// Stand-ins for a renderer with a reference and a value, and for a material
// with a serialized name, installed on their registered rows for the test.
class LinkComponent : public Component
{
public:
    // Has to match the registry row whose factory is swapped, because creation and component
    // lookup both go by this ID.
    static constexpr int kClassID = 23;
    LinkComponent(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }

    // One template serves writing, reading and remapping, so the three cannot disagree about the
    // fields or their order. A new field has to be added here to survive cloning.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Target, "m_Target");
        transfer.Transfer(m_Value, "m_Value");
    }
    void TransferWrite(StreamWrite& transfer) override { Transfer(transfer); }
    void TransferRead(StreamRead& transfer) override { Transfer(transfer); }
    void TransferRemap(PPtrRemap& transfer) override { Transfer(transfer); }

    PPtr<Object> m_Target;
    int32_t m_Value = 0;
};

class NamedAsset : public NamedObject
{
public:
    static constexpr int kClassID = 21;
    NamedAsset(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The name travels through m_Text and not through NamedObject's own storage, so the write
        // and read overrides have to copy it in and out.
        transfer.Transfer(m_Text, "m_Name");
        transfer.Align();
    }
    void TransferWrite(StreamWrite& transfer) override
    {
        // Refreshes the copy first; otherwise a name set since the last transfer would not reach
        // the stream.
        m_Text = GetName();
        Transfer(transfer);
    }
    void TransferRead(StreamRead& transfer) override
    {
        Transfer(transfer);
        // Must follow the transfer, since m_Text holds the serialized name only from then on.
        SetName(m_Text.c_str());
    }

    EngineString m_Text;
};

class ScopedStandIn
{
public:
    // The registry hands out const records, so the cast is needed to patch the shared one in
    // place. The class ID must be registered, because the record is dereferenced without a null
    // check.
    ScopedStandIn(int classID, ClassFactory factory) : m_Info(const_cast<ClassInfo*>(FindClassInfo(classID)))
    {
        m_Previous = m_Info->factory;
        m_Info->factory = factory;
    }
    // Puts the earlier factory back even when a test leaves early through a failed ASSERT, so
    // later tests create the regular class again.
    ~ScopedStandIn() { m_Info->factory = m_Previous; }

private:
    ClassInfo* m_Info;
    ClassFactory m_Previous;
};

class Cloning : public testing::Test
{
protected:
    LinkComponent& AddLink(GameObject& gameObject, Object* target, int32_t value)
    {
        // The downcast holds only while the fixture's factory is installed on this row. The same
        // applies to the cast in MakeAsset.
        LinkComponent& link =
            *static_cast<LinkComponent*>(AddComponent(gameObject, LinkComponent::kClassID, nullptr));
        link.m_Target = PPtr<Object>(target);
        link.m_Value = value;
        return link;
    }
    NamedAsset& MakeAsset(const char* name)
    {
        NamedAsset& asset =
            *static_cast<NamedAsset*>(ProduceObject(21, 0, kMemBaseObject, kCreationModeRegister));
        asset.SetName(name);
        return asset;
    }

    // As fixture members, both replacements are in place before the test body starts and are
    // undone after it ends.
    ScopedStandIn m_Link{LinkComponent::kClassID, &ProduceObjectOfClass<LinkComponent>};
    ScopedStandIn m_Asset{NamedAsset::kClassID, &ProduceObjectOfClass<NamedAsset>};
};
} // namespace

TEST_F(Cloning, ReferencesInsideTheHierarchyPointAtTheClones)
{
    NamedAsset& material = MakeAsset("Stone");
    Transform* root = MakeTransform("Root");
    Transform* left = MakeTransform("Left", root);
    Transform* right = MakeTransform("Right", root);
    // The two links refer to each other, so one has to start with a null target and is patched
    // once the other exists. The cycle checks that references resolve whichever object is cloned
    // first.
    LinkComponent& leftLink = AddLink(left->GetGameObject(), nullptr, 7);
    LinkComponent& rightLink = AddLink(right->GetGameObject(), &leftLink, 8);
    leftLink.m_Target = PPtr<Object>(&rightLink);
    AddLink(root->GetGameObject(), &material, 9);

    GameObject* clone = static_cast<GameObject*>(CloneObject(root->GetGameObject()));
    ASSERT_NE(clone, nullptr);
    // Only the root of the clone gets the suffix; the children keep their plain names.
    EXPECT_STREQ(clone->GetName(), "Root(Clone)");
    Transform& cloneRoot = clone->GetTransform();
    ASSERT_EQ(cloneRoot.GetChildrenCount(), 2);
    EXPECT_EQ(cloneRoot.GetParent(), nullptr);
    GameObject& cloneLeft = cloneRoot.GetChild(0).GetGameObject();
    GameObject& cloneRight = cloneRoot.GetChild(1).GetGameObject();
    EXPECT_STREQ(cloneLeft.GetName(), "Left");
    auto* cloneLeftLink = static_cast<LinkComponent*>(cloneLeft.FindComponentByExactClassID(23));
    auto* cloneRightLink = static_cast<LinkComponent*>(cloneRight.FindComponentByExactClassID(23));
    auto* cloneRootLink = static_cast<LinkComponent*>(clone->FindComponentByExactClassID(23));
    ASSERT_NE(cloneLeftLink, nullptr);
    ASSERT_NE(cloneRightLink, nullptr);
    EXPECT_NE(cloneLeftLink, &leftLink);
    // The expected ID belongs to the cloned partner. A reference copied without remapping would
    // still carry the ID of the source's right link.
    EXPECT_EQ(cloneLeftLink->m_Target.GetInstanceID(), cloneRightLink->GetInstanceID());
    EXPECT_EQ(cloneRightLink->m_Target.GetInstanceID(), cloneLeftLink->GetInstanceID());
    EXPECT_EQ(cloneLeftLink->m_Value, 7);
    EXPECT_EQ(cloneRightLink->m_Value, 8);
    // A reference outside the hierarchy is kept.
    EXPECT_EQ(cloneRootLink->m_Target.GetInstanceID(), material.GetInstanceID());

    DestroyObjectImmediate(clone, 0);
    DestroyObjectImmediate(&root->GetGameObject(), 0);
    DestroyObjectImmediate(&material, 0);
}

TEST_F(Cloning, ComponentCloneComesWithItsWholeGameObjectAndChildRootHasNoParent)
{
    Transform* parent = MakeTransform("Parent");
    Transform* child = MakeTransform("Child", parent);
    MakeTransform("Grandchild", child);
    LinkComponent& link = AddLink(child->GetGameObject(), nullptr, 3);

    // Cloning a component returns the matching component on the new game object, not the game
    // object itself, which is why the cast is to LinkComponent.
    auto* clone = static_cast<LinkComponent*>(CloneObject(link));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, &link);
    EXPECT_EQ(clone->m_Value, 3);
    GameObject& cloneObject = clone->GetGameObject();
    EXPECT_STREQ(cloneObject.GetName(), "Child(Clone)");
    // The source sits below "Parent", but the clone becomes a root: the hierarchy is copied
    // downwards only.
    EXPECT_EQ(cloneObject.GetTransform().GetParent(), nullptr);
    ASSERT_EQ(cloneObject.GetTransform().GetChildrenCount(), 1);
    EXPECT_STREQ(cloneObject.GetTransform().GetChild(0).GetGameObject().GetName(), "Grandchild");

    DestroyObjectImmediate(&cloneObject, 0);
    DestroyObjectImmediate(&parent->GetGameObject(), 0);
}

TEST_F(Cloning, AnAssetIsClonedAloneWithItsSerializedName)
{
    NamedAsset& material = MakeAsset("Stone");
    Object* clone = CloneObject(material);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, &material);
    EXPECT_EQ(clone->GetClassID(), 21);
    // The name has to pass through the stream to get here: "Stone" is written from m_Text, read
    // back, set on the clone and then given the suffix.
    EXPECT_STREQ(clone->GetName(), "Stone(Clone)");
    DestroyObjectImmediate(clone, 0);
    DestroyObjectImmediate(&material, 0);
}

TEST(TempRemapTable, FindsSourcesAndLeavesOtherReferencesUnchanged)
{
    TempRemapTable table;
    table.push_back({-20, -120});
    table.push_back({5, 105});
    table.push_back({-4, -104});
    // Entries go in as -20, 5, -4 and are sorted to -20, -4, 5 before the first lookup. Sorting
    // comes after the last push_back.
    table.SortBySource();
    ASSERT_NE(table.Find(5), table.end());
    EXPECT_EQ(table.Find(5)->second, 105);
    EXPECT_EQ(table.Find(6), table.end());
    RemapFunctorTempRemapTable functor(table);
    EXPECT_EQ(functor.GenerateInstanceID(-20, 0), -120);
    // -22 is not in the table and comes back as it is, which is how references to objects outside
    // the cloned set survive. A null reference, ID 0, stays 0 in the same way.
    EXPECT_EQ(functor.GenerateInstanceID(-22, 7), -22);
    EXPECT_EQ(functor.GenerateInstanceID(0, 0), 0);
}
