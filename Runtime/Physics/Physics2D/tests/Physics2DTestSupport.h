#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Physics2D/Body2D.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/ColliderEffector2D.h"
#include "Runtime/Physics/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/CacheCursorWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

// Bytes written by a transfer function (one StreamWrite).
template <class Source> std::vector<uint8_t> WriteWith(const Source& source)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(0);
    write.GetCachedWriter().InitWrite(memory);
    source(write);
    write.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetFileLength()));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetCacheBlocks()[i / 256][i % 256];
    return bytes;
}

// Reads stored data of another layout (its type tree built from `stored`)
// into the object, as the loader does for data of an older version.
template <class Stored> void ReadConverting(Object& object, Stored& stored, const char* typeName)
{
    TypeTree tree;
    {
        TypeTreeBuild build(tree, 0);
        build.BeginTransfer("Base", typeName, nullptr, 0);
        stored.Transfer(build);
        build.EndTransfer();
    }
    const std::vector<uint8_t> bytes = WriteWith([&](StreamWrite& w) { stored.Transfer(w); });
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    CacheCursorWriter cursor;
    cursor.InitWrite(memory);
    cursor.WriteLarge(bytes.data(), bytes.size());
    cursor.CompleteWriting();
    MemoryCacherReadBlocks reader(memory.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    ConvertingRead transfer(tree.Root(), 0, bytes.size(), 0, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(reader, 0, bytes.size());
    if (transfer.BeginTransfer("Base", typeName, nullptr, true) != 0)
    {
        object.TransferConvertingRead(transfer);
        transfer.EndTransfer();
    }
    transfer.GetCachedReader().EndRead();
}

// The 2D rigid body of the tests (class 50, registered in this program
// only): a library body of its own, made when the component joins the
// manager and gone when it leaves, listed in the manager's first body list.
class TestBody2D : public Body2D
{
public:
    TestBody2D(MemoryLabel label, CreationMode mode) : Body2D(label, mode) {}
    void SetBodyType(b2BodyType type);
    static void RegisterClass();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
};

// A hinge to the ground body at the body's origin whose motor pushes with at
// most `maximumTorque`: its reaction torque is that torque with the sign of
// `motorSpeed` while the body cannot catch up with the motor.
class TestJoint2D : public JointComponent2D
{
public:
    TestJoint2D(MemoryLabel label, CreationMode mode) : JointComponent2D(label, mode) {}
    void CreateJoint() override;
    static void RegisterClass();

    float motorSpeed = 1000.0f;
    float maximumTorque = 50.0f;
    int created = 0;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
};

// One message a ContactRecorder2D received.
struct Received2D
{
    std::string message;
    std::string receiver;
    // The other collider of a trigger message, the view of a collision.
    Collider2D* other;
    Collision2DView view;
    Collision2DRecord record;
};

// A component that records the 2D contact and joint messages its game object
// receives (class 324, registered in this program only), and runs `onMessage`
// when one arrives.
class ContactRecorder2D : public Behaviour
{
public:
    static constexpr int kClassID = 324;
    ContactRecorder2D(MemoryLabel label, CreationMode mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    static void InitializeClass();

    static std::vector<Received2D>& Log();
    static std::function<void(const Received2D&)>& OnMessage();
    // The messages of the log named `message` (all when empty) as
    // "message receiver" lines.
    static std::vector<std::string> Lines(const std::string& message = std::string());

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// An effector (class 248, registered in this program only) that counts the
// calls its colliders' contacts make and answers as it is set up.
class TestEffector2D : public ColliderEffector2D
{
public:
    TestEffector2D(MemoryLabel label, CreationMode mode) : ColliderEffector2D(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();

    bool OnContactBegin(const EffectorContact2D& contact) override;
    void OnContactAdded(const EffectorContact2D&) override { ++added; }
    void OnContactPreSolve(const EffectorContact2D&) override { ++preSolved; }
    bool IgnoresCollider(const Collider2D& other) const override { return &other == ignored; }
    bool GetUseColliderMask() const override { return useColliderMask; }
    uint32_t GetColliderMask() const override { return colliderMask; }

    bool keepContacts = true;
    bool useColliderMask = false;
    uint32_t colliderMask = ~0u;
    const Collider2D* ignored = nullptr;
    int begun = 0;
    int added = 0;
    int preSolved = 0;
    // The collider and the side of the last contact that began.
    const Collider2D* lastCollider = nullptr;
    const Collider2D* lastOther = nullptr;

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// Game objects with 2D colliders on the world's ground body, destroyed
// after the test; the project's 2D settings and the clock the fixed step
// reads, installed for the test and taken out after it.
class Physics2DTest : public ::testing::Test
{
protected:
    Physics2DTest();
    ~Physics2DTest() override;

    GameObject& MakeObject(bool active = true);
    GameObject& MakeNamed(const char* name);
    // Runs one fixed step of the 2D world at 50 steps a second.
    void Step();
    template <class T> T& Add(GameObject& object)
    {
        Component* component = AddComponent(object, T::kClassID, nullptr);
        EXPECT_NE(nullptr, component);
        return *static_cast<T*>(component);
    }
    template <class T> T& MakeCollider(bool active = true) { return Add<T>(MakeObject(active)); }
    template <class T> T& MakeObjectOfClass()
    {
        T* object = static_cast<T*>(ProduceObject(T::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        object->Reset();
        m_Assets.push_back(object);
        return *object;
    }

    Physics2DSettings& settings;

private:
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
    GameManager* m_PreviousSettings;
    GameManager* m_PreviousTime;
    Object* m_Time;
    b2Vec2 m_PreviousGravity;
};
