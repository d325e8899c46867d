// Physic materials: the stored form, the kit material each owns, the kit's
// default material and a kit that refuses more materials.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/tests/PhysicsSettingsFixture.h"
#include "Runtime/Physics/tests/PhysicsTestSupport.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace physics_test;

// The log callback is a plain function without a context pointer, so what it records goes into a
// file-level variable. Each logged line overwrites the one before.
int32_t s_LoggedInstanceID = 0;
void RecordInstanceID(const char*, EngineString&, EngineString&, int, EngineString&, int*, uint32_t,
                      int32_t instanceID)
{
    s_LoggedInstanceID = instanceID;
}

class PhysicMaterialTest : public PhysicsWorldTest
{
protected:
    // The log callback is global and is cleared even for tests that never set it. The materials
    // are destroyed before the world, so its colliders and manager are still there when they go.
    void TearDown() override
    {
        SetLogPreprocessCallback(nullptr);
        for (PhysicMaterial* material : m_Materials)
            DestroyObjectImmediate(material, 0);
        PhysicsWorldTest::TearDown();
    }
    // Makes a registered material with the values of Reset, such as a friction of 0.6. The tests
    // call AwakeAfterLoad themselves when they need its kit material.
    PhysicMaterial& MakeMaterial()
    {
        PhysicMaterial* material = static_cast<PhysicMaterial*>(
            ProduceObject(PhysicMaterial::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        EXPECT_NE(nullptr, material);
        material->Reset();
        m_Materials.push_back(material);
        return *material;
    }
    // The object has no Rigidbody, so its shape is static and does not move in the tests.
    BoxCollider& StaticBox(const char* name)
    {
        GameObject& gameObject = MakeObject(name, Vector3f(0, 0, 0));
        return *static_cast<BoxCollider*>(AddComponent(gameObject, BoxCollider::kClassID, nullptr));
    }
    std::vector<PhysicMaterial*> m_Materials;
};

TEST_F(PhysicMaterialTest, OldBouncynessDataLoadsIntoBounciness)
{
    PhysicMaterial& material = MakeMaterial();
    TypeTree tree;
    GenerateTypeTree(material, tree, 0);
    // Renaming the field in the type tree makes the file look like one written with the older
    // name, while the bytes keep their layout.
    RenameField(tree, "bounciness", "bouncyness");
    std::vector<uint8_t> bytes;
    AppendValue(bytes, int32_t(0), false); // the empty name
    for (float value : {0.25f, 0.5f, 0.75f})
        AppendValue(bytes, value, false);
    AppendValue(bytes, int32_t(1), false);
    AppendValue(bytes, int32_t(3), false);

    SerializedFileDescription description;
    SerializedFileDescription::Type type;
    type.typeID = PhysicMaterial::kClassID;
    type.tree = &tree;
    description.types.push_back(type);
    SerializedFileDescription::Object object;
    object.pathID = 1;
    object.typeID = PhysicMaterial::kClassID;
    object.classID = PhysicMaterial::kClassID;
    object.bytes = bytes;
    description.objects.push_back(object);
    InMemorySerializedFile memory(WriteSerializedFile(description));
    int result = -1;
    SerializedFile* file = memory.Open(&result);
    ASSERT_EQ(SerializedFile::kInitRead, result);
    bool converted = false;
    PhysicMaterial& loaded = MakeMaterial();
    file->ReadObject(1, 0, true, nullptr, &converted, loaded);
    file->Release();
    // The file's tree differs from the current one, so the object is read with a conversion, and
    // the value under the old name has to arrive in bounciness.
    EXPECT_TRUE(converted);
    EXPECT_EQ(0.25f, loaded.GetDynamicFriction());
    EXPECT_EQ(0.5f, loaded.GetStaticFriction());
    EXPECT_EQ(0.75f, loaded.GetBounciness());
    EXPECT_EQ(1, loaded.GetFrictionCombine());
    EXPECT_EQ(3, loaded.GetBounceCombine());
}

TEST_F(PhysicMaterialTest, BouncinessIsStoredAsGivenAndReachesTheKitClamped)
{
    PhysicMaterial& material = MakeMaterial();
    // A value of 1.5 lies above the kit's upper limit. The kit material gets 1.0, while the object
    // keeps 1.5 and writes it out again.
    material.SetBounciness(1.5f);
    material.SetFrictionCombine(physicskit::kCombineMax);
    material.AwakeAfterLoad(0);
    ASSERT_NE(nullptr, material.GetKitMaterial());
    EXPECT_EQ(1.0f, material.GetKitMaterial()->getRestitution());
    // This friction was not set above; it is the default from Reset.
    EXPECT_EQ(0.6f, material.GetKitMaterial()->getStaticFriction());
    EXPECT_EQ(physicskit::kCombineMax, material.GetKitMaterial()->getFrictionCombineMode());

    MemoryStream stream;
    StreamWrite write(0);
    write.GetCachedWriter().InitWrite(stream.writer);
    material.TransferWrite(write);
    write.GetCachedWriter().CompleteWriting();
    const std::vector<uint8_t> bytes = stream.Bytes();
    ASSERT_GE(bytes.size(), 16u);
    float stored = 0.0f;
    // The empty name is a count of 4 bytes and the two frictions take 8, which puts bounciness at
    // offset 12.
    std::memcpy(&stored, bytes.data() + 12, sizeof(stored)); // after the name and both frictions
    EXPECT_EQ(1.5f, stored);
}

TEST_F(PhysicMaterialTest, CollidersHandTheirMaterialsKitMaterialToTheirShapes)
{
    PhysicMaterial& material = MakeMaterial();
    material.AwakeAfterLoad(0);
    BoxCollider& box = StaticBox("Box");
    EXPECT_EQ(GetDefaultKitMaterial(), box.GetShape()->getMaterial());
    // The new material reaches the existing shape at once. Recreate below makes another shape,
    // which must look the material up again.
    box.SetMaterial(material.GetInstanceID());
    EXPECT_EQ(material.GetKitMaterial(), box.GetShape()->getMaterial());
    box.Recreate();
    EXPECT_EQ(material.GetKitMaterial(), box.GetShape()->getMaterial());
}

TEST_F(PhysicMaterialTest, TheDefaultMaterialsValuesReachTheKitDefaultThatBareShapesUse)
{
    PhysicMaterial& material = MakeMaterial();
    material.AwakeAfterLoad(0);
    m_Manager->SetDefaultMaterial(material.GetInstanceID());
    EXPECT_EQ(&material, m_Manager->GetCachedDefaultMaterial());
    BoxCollider& bare = StaticBox("Bare");
    // The pointer is taken before the values change. Reading the new values through it shows that
    // they are written into the kit's one default material, and that the default is not replaced
    // by another.
    physicskit::Material* kitDefault = bare.GetShape()->getMaterial();
    EXPECT_EQ(GetDefaultKitMaterial(), kitDefault);
    material.SetDynamicFriction(0.1f);
    material.SetBounciness(0.3f);
    material.AwakeAfterLoad(0);
    EXPECT_EQ(0.1f, kitDefault->getDynamicFriction());
    EXPECT_EQ(0.3f, kitDefault->getRestitution());
    // Clearing the default must also undo the values it left in the kit, or shapes without a
    // material would keep them.
    m_Manager->SetDefaultMaterial(0);
    EXPECT_EQ(0.6f, kitDefault->getDynamicFriction()) << "without a default the engine's values return";
    EXPECT_EQ(0.0f, kitDefault->getRestitution());
}

TEST_F(PhysicMaterialTest, AFullKitTableIsReportedWithTheMaterialAndTheNextAwakeRetries)
{
    physicskit::Physics& physics = *GetPhysicsObject();
    std::vector<physicskit::Material*> fillers;
    // Every free slot of the kit's table is used up, so the next creation has to fail.
    while (physics.getNbMaterials() < physicskit::kMaxMaterials)
        fillers.push_back(physics.createMaterial(0.5f, 0.5f, 0.0f));
    PhysicMaterial& material = MakeMaterial();
    SetLogPreprocessCallback(&RecordInstanceID);
    {
        LogCapture capture;
        // One failure gives two lines, one about the table and one that tells the user about the
        // limit.
        capture.Expect("Material table is full", 1);
        capture.Expect(
            "Could not create Material. Maybe you have too many materials in your scene. Only 65535 are "
            "allowed.",
            1);
        material.AwakeAfterLoad(0);
    }
    // The recorded ID belongs to the last line logged, which therefore names the material that
    // failed.
    EXPECT_EQ(material.GetInstanceID(), s_LoggedInstanceID);
    EXPECT_EQ(nullptr, material.GetKitMaterial());
    material.ApplyTo(); // nothing to write into
    // One freed slot is enough. The next AwakeAfterLoad tries again, so the earlier failure must
    // not be remembered as final.
    fillers.back()->release();
    fillers.pop_back();
    material.AwakeAfterLoad(0);
    EXPECT_NE(nullptr, material.GetKitMaterial());
    // The physics object is shared beyond this test, so a table left full would make later
    // materials fail.
    while (!fillers.empty())
    {
        fillers.back()->release();
        fillers.pop_back();
    }
}

TEST_F(PhysicMaterialTest, AReleasedMaterialLivesOnWhileAShapeUsesIt)
{
    PhysicMaterial& material = MakeMaterial();
    material.AwakeAfterLoad(0);
    BoxCollider& box = StaticBox("Box");
    box.SetMaterial(material.GetInstanceID());
    physicskit::Material* kitMaterial = material.GetKitMaterial();
    const uint32_t count = GetPhysicsObject()->getNbMaterials();
    // The material gives up its reference and the kit's count drops by one, yet the shape holds
    // its own reference, so the pointer and its values can still be read through the shape.
    material.ReleaseKitMaterial();
    EXPECT_EQ(nullptr, material.GetKitMaterial());
    EXPECT_EQ(count - 1, GetPhysicsObject()->getNbMaterials());
    EXPECT_EQ(kitMaterial, box.GetShape()->getMaterial());
    EXPECT_EQ(0.6f, box.GetShape()->getMaterial()->getStaticFriction());
    // A new shape asks the material again, finds no kit material there and falls back to the
    // default.
    box.Recreate();
    EXPECT_EQ(GetDefaultKitMaterial(), box.GetShape()->getMaterial())
        << "a material without a kit one gives the default";
}
} // namespace

namespace
{
TEST_F(PhysicMaterialTest, ARebuiltWorldGivesEveryMaterialANewKitMaterialWithItsValues)
{
    PhysicMaterial& material = MakeMaterial();
    material.SetStaticFriction(0.2f);
    material.AwakeAfterLoad(0);
    m_Manager->SetDefaultMaterial(material.GetInstanceID());
    // The scene is rebuilt only when it has no actors, so this must hold for the call below to do
    // anything.
    ASSERT_EQ(
        0u, GetPhysicsScene()->getNbActors(physicskit::kSelectRigidStatic | physicskit::kSelectRigidDynamic));
    // The creation count is compared rather than the pointer, because a new kit material may get
    // the address of the old one.
    const uint64_t before = physicskit::GetCreationCount(physicskit::Creation::kMaterial);
    m_Manager->RecreateSceneIfEmpty();
    EXPECT_LT(before, physicskit::GetCreationCount(physicskit::Creation::kMaterial));
    ASSERT_NE(nullptr, material.GetKitMaterial());
    EXPECT_EQ(0.2f, material.GetKitMaterial()->getStaticFriction());
    // The material is also the default, so its friction must reach the kit's default material
    // after the rebuild as well.
    EXPECT_EQ(0.2f, GetDefaultKitMaterial()->getStaticFriction());
}
} // namespace
