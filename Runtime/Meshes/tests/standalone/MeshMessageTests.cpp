// The messages a mesh sends the objects in its user list, and the mesh class
// in the class registry, in a process of its own: a listening class has to be
// registered before the message tables are built.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

namespace
{
// Messages in order of arrival, shared by the handler and the test, which clears it before a step
// it wants to look at.
std::vector<std::string> s_Received;

// Turns a message into one line of text: its name, the receiver's name, the parameter kind as a
// number, and "mesh" if the parameter is a non-null pointer. The cast relies on the registered
// messages carrying a mesh pointer.
void Record(Object* receiver, int32_t messageID, MessageData& data)
{
    const Mesh* mesh = reinterpret_cast<const Mesh*>(data.value);
    s_Received.push_back(std::string(GetMessageHandler()->MessageIDToName(messageID)) + " " +
                         receiver->GetName() + " " + std::to_string(data.kind) +
                         (mesh != nullptr ? " mesh" : ""));
}

// A minimal listener whose only job is to sit in a mesh's user list and have its messages
// recorded.
class MeshUser : public NamedObject
{
public:
    static constexpr int kClassID = 326;
    MeshUser(MemoryLabel label, CreationMode mode) : NamedObject(label, mode), node(this) {}
    int GetClassID() const override { return kClassID; }

    static void RegisterClass()
    {
        RegisterObjectClass(kClassID, NamedObject::kClassID, "MeshUser", sizeof(MeshUser),
                            &ProduceObjectOfClass<MeshUser>, false);
    }
    // Registers one handler for the three mesh messages, each with the parameter kind that the
    // message itself declares.
    static void InitializeClass()
    {
        for (const MessageIdentifier* message :
             {&kOnDidModifyMesh, &kOnDidModifyMeshBounds, &kOnDidModifyMeshDelete})
            RegisterMessageHandler(kClassID, *message, &Record, message->parameterKind);
    }

    // The link that goes into the mesh's user list. It is built with this object, which is how a
    // list entry leads back to its receiver.
    ListNode<Object> node;
};

// Creates the user by class ID through the registry, so the class must have been registered by the
// environment first.
MeshUser& NewUser(const char* name)
{
    MeshUser* user =
        static_cast<MeshUser*>(ProduceObject(MeshUser::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    user->SetName(name);
    return *user;
}
} // namespace

TEST(MeshMessages, UsersHearOfEditsBoundsAndDeletion)
{
    Mesh* mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister));
    MeshUser& first = NewUser("first");
    MeshUser& second = NewUser("second");
    mesh->AddObjectUser(first.node);
    mesh->AddObjectUser(second.node);
    s_Received.clear();

    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    // One edit sends two messages, and both users hear of the edit before either hears of the
    // bounds.
    mesh->SetVertices(positions, 3);
    EXPECT_EQ(s_Received,
              (std::vector<std::string>{"OnDidModifyMesh first 43 mesh", "OnDidModifyMesh second 43 mesh",
                                        "OnDidModifyMeshBounds first 43 mesh",
                                        "OnDidModifyMeshBounds second 43 mesh"}));
    s_Received.clear();
    // These two calls together give a single round of messages, the one about bounds; the submesh
    // change adds nothing to the record.
    mesh->SetSubMeshCount(2, false);
    mesh->SetBounds(AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2)));
    EXPECT_EQ(s_Received.size(), 2u);
    EXPECT_EQ(s_Received[0], "OnDidModifyMeshBounds first 43 mesh");

    // A destroyed user drops out of the list, so the deletion message below reaches just the first
    // one. Deleting the mesh also unlinks the remaining node, which lets that user be destroyed
    // afterwards.
    DestroyAndFreeObject(&second);
    s_Received.clear();
    DestroyAndFreeObject(mesh);
    EXPECT_EQ(s_Received, (std::vector<std::string>{"OnDidModifyMeshDelete first 43 mesh"}));
    EXPECT_FALSE(first.node.IsInList());
    DestroyAndFreeObject(&first);
}

TEST(MeshClass, TheClassRegistryProducesMeshes)
{
    ASSERT_TRUE(IsClassRegistered(Mesh::kClassID));
    EXPECT_STREQ(ClassIDToName(Mesh::kClassID), "Mesh");
    EXPECT_TRUE(IsDerivedFrom(Mesh::kClassID, NamedObject::kClassID));
    Object* object = ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetClassID(), Mesh::kClassID);
    // A newly produced mesh starts with one submesh, not zero.
    EXPECT_EQ(static_cast<Mesh*>(object)->GetSubMeshCount(), 1);
    DestroyAndFreeObject(object);
}

// The object model with the mesh user class.
class MeshUserEnvironment : public ObjectModelTestEnvironment
{
protected:
    // Hands over the class callbacks while the environment is still collecting classes, ahead of
    // the message tables being built.
    void RegisterTestClasses() override
    {
        RegisterClassCallbacks(MeshUser::kClassID, &MeshUser::RegisterClass, &MeshUser::InitializeClass,
                               nullptr, nullptr);
    }
};

// Memory and the static initializations must be up before the environment is created, and they are
// taken down in reverse order after the tests. GoogleTest owns the environment and deletes it.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    InstallTestLogListener();
    testing::AddGlobalTestEnvironment(new MeshUserEnvironment);
    const int result = RUN_ALL_TESTS();
    RemoveTestLogListener();
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
    return result;
}
