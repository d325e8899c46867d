// The serialized forms of game objects, components, transforms, behaviours,
// names and tags: round trips through every stream kind, the type trees,
// converting reads of older layouts, damaged input and the load-time repairs
// of data read through them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Objects/BaseClasses/Behaviour.h"
#include "Runtime/Objects/BaseClasses/BehaviourManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Objects/BaseClasses/TagManager.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
// A behaviour that joins the update manager while enabled and active.
class ListedBehaviour : public Behaviour
{
public:
    // The node holds this behaviour's address and is a member of it, so being listed needs no
    // allocation and the entry lives as long as the behaviour does.
    ListedBehaviour(MemoryLabel label, CreationMode mode) : Behaviour(label, mode), m_Node(this) {}
    bool IsListed() const { return m_Node.IsInList(); }

protected:
    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_Node, 0); }
    // The node unlinks itself from its neighbours, so the manager isn't asked.
    void RemoveFromManager() override { m_Node.RemoveFromList(); }

private:
    BehaviourListNode m_Node;
};

// Adds no fields of its own, so its stream form is just what NamedObject writes.
class NamedThing : public NamedObject
{
public:
    NamedThing(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}
};

// Makes an object that has an instance ID but was neither reset nor awoken; a test that relies on
// default values has to call Reset itself. The ID is needed because the links in the streams are
// written as instance IDs and resolved through them.
template <class T> T& Produce()
{
    return *static_cast<T*>(
        AllocateInstanceID(ProduceObjectOfClass<T>(kMemBaseObject, kCreationModeRegister)));
}

// Writes the object in native byte order and gathers the result into one vector. The writer keeps
// its data in blocks of 256 bytes, so byte i lies at i % 256 in block i / 256: byte 300 is byte 44
// of block 1.
std::vector<uint8_t> WriteNative(Object& object, uint32_t flags = 0)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(flags);
    write.GetCachedWriter().InitWrite(memory);
    object.TransferWrite(write);
    // Writing has to be completed before the length and the blocks are read, or the end of the
    // data could be missing from them.
    write.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetFileLength()));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetCacheBlocks()[i / 256][i % 256];
    return bytes;
}

// The bytes as a block stream a reader can be bound to.
struct ByteSource
{
    explicit ByteSource(const std::vector<uint8_t>& bytes) : memory(kMemTempAlloc)
    {
        CacheCursorWriter cursor;
        cursor.InitWrite(memory);
        cursor.WriteLarge(bytes.data(), bytes.size());
        cursor.CompleteWriting();
        // The block size must be the writer's 256, since the reader finds its bytes by dividing
        // positions by it.
        reader = std::make_unique<MemoryCacherReadBlocks>(memory.GetCacheBlocks(),
                                                          static_cast<int32_t>(bytes.size()), 256);
    }
    // Declared before the reader, which works on these blocks. Members are destroyed in reverse
    // order, so the reader goes first.
    BlockMemoryCacheWriter memory;
    std::unique_ptr<MemoryCacherReadBlocks> reader;
};

// The two overloads pair a reader type with the object's matching virtual method, so ReadStream
// can be one template for both byte orders.
void RunRead(Object& object, StreamRead& transfer)
{
    object.TransferRead(transfer);
}
void RunRead(Object& object, SwappedStreamRead& transfer)
{
    object.TransferSwappedRead(transfer);
}

// Returns the bytes consumed.
template <class Reader>
uint64_t ReadStream(Object& object, const std::vector<uint8_t>& bytes, uint32_t flags = 0)
{
    ByteSource source(bytes);
    Reader transfer(flags, object.GetMemoryLabel());
    // The reader is bound to the whole of the bytes, so a caller can compare the returned count
    // with their size to see whether the read stopped short.
    transfer.GetCachedReader().InitRead(*source.reader, 0, bytes.size());
    RunRead(object, transfer);
    return transfer.GetCachedReader().EndRead();
}

// Reads bytes whose layout is described by the stored tree instead of by the current code. Fields
// are looked up in that tree by name, so one that it doesn't have leaves the object's value as it
// was. Renaming nodes or lowering the version in the tree is therefore enough to imitate older
// data.
void ReadConverting(Object& object, const std::vector<uint8_t>& bytes, const TypeTree& stored,
                    uint32_t flags = 0)
{
    ByteSource source(bytes);
    ConvertingRead transfer(stored.Root(), 0, bytes.size(), flags, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(*source.reader, 0, bytes.size());
    // Zero means that the root wasn't begun. No field is read then, and EndTransfer is left out
    // because it pairs with a begun transfer.
    if (transfer.BeginTransfer("Base", ClassIDToName(object.GetClassID()), nullptr, true) != 0)
    {
        object.TransferConvertingRead(transfer);
        transfer.EndTransfer();
    }
    transfer.GetCachedReader().EndRead();
}

// The native stream form written by hand, for damaged or contradictory data.
struct Bytes
{
    std::vector<uint8_t> data;
    // The type of the argument decides how many bytes are added, which is why callers spell it
    // out: Put(uint8_t(1)) adds one byte and Put(int32_t(1)) four.
    template <class T> Bytes& Put(T value)
    {
        AppendValue(data, value, false);
        return *this;
    }
    Bytes& Ref(const Object* object)
    {
        // A link takes 12 bytes: the instance ID in four, then a 64-bit zero. A null object gives
        // zeros throughout.
        return Put(object != nullptr ? object->GetInstanceID() : 0).Put(int64_t(0));
    }
    // Writes the length without the terminator, the characters, then zeros up to a multiple of
    // four. "twice" at an aligned position takes 4 + 5 + 3 = 12 bytes. The padding is counted from
    // the start of data, so it fits the stream only if data begins at position 0.
    Bytes& Text(const char* text)
    {
        Put(static_cast<int32_t>(std::strlen(text)));
        data.insert(data.end(), text, text + std::strlen(text));
        while (data.size() % 4 != 0)
            data.push_back(0);
        return *this;
    }
};

// A game object's stream form: the entries, layer 0, the name, tag 0, active.
std::vector<uint8_t> GameObjectBytes(const std::vector<Component*>& components, const char* name)
{
    // An entry is 16 bytes, a class ID and a link. One component and the name "bare" give 4 + 16
    // for the list, 4 for the layer, 4 + 4 for the name, 2 for the tag and 1 for the active flag,
    // 35 in all. The components must not be null, since their class IDs are read.
    Bytes bytes;
    bytes.Put(static_cast<int32_t>(components.size()));
    for (Component* component : components)
        bytes.Put(int32_t(component->GetClassID())).Ref(component);
    bytes.Put(uint32_t(0)).Text(name).Put(uint16_t(0)).Put(uint8_t(1));
    return bytes.data;
}

// A transform's stream form with identity values and the given links.
std::vector<uint8_t> TransformBytes(const GameObject* gameObject, const std::vector<const Object*>& children,
                                    const Object* father)
{
    Bytes bytes;
    bytes.Ref(gameObject);
    // Rotation as x, y, z, w, then position, then scale, in the order of the type tree; the first
    // 1 is the w of the identity rotation. With the 12-byte link and the 16-byte rotation in
    // front, the position starts at byte 28, and the tests that patch it rely on that.
    const float values[10] = {0, 0, 0, 1, 0, 0, 0, 1, 1, 1};
    for (float value : values)
        bytes.Put(value);
    bytes.Put(static_cast<int32_t>(children.size()));
    for (const Object* child : children)
        bytes.Ref(child);
    bytes.Ref(father);
    return bytes.data;
}

// A type tree node as plain values, so that an expected tree can be written as a table. Nodes are
// listed parent first, and the depth alone tells which node belongs to which. The struct holds
// just pointers to the texts, so the tree has to outlive it.
struct Node
{
    int depth;
    const char* type;
    const char* name;
    int32_t size;
    uint32_t metaFlags;
    int version;
};

std::vector<Node> Nodes(const TypeTree& tree)
{
    std::vector<Node> nodes;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeTreeCursor node(&tree, i);
        nodes.push_back(Node{node.GetNode().m_Depth, node.Type(), node.Name(), node.ByteSize(),
                             node.MetaFlags(), node.Version()});
    }
    return nodes;
}

void ExpectNodes(const TypeTree& tree, const std::vector<Node>& expected)
{
    const std::vector<Node> actual = Nodes(tree);
    // The loop indexes both lists with one counter, so different lengths must stop here. A failed
    // assertion leaves this helper only; the calling test goes on.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(expected[i].depth, actual[i].depth);
        EXPECT_STREQ(expected[i].type, actual[i].type);
        EXPECT_STREQ(expected[i].name, actual[i].name);
        EXPECT_EQ(expected[i].size, actual[i].size);
        EXPECT_EQ(expected[i].metaFlags, actual[i].metaFlags);
        EXPECT_EQ(expected[i].version, actual[i].version);
    }
}

// One class's round trip: a filled source, a fresh target, what must match.
struct RoundTripCase
{
    // The makers return references to objects on the heap, which the test destroys after check has
    // run. check therefore sees both objects alive and may compare pointers that they share.
    const char* name;
    std::function<Object&()> makeSource;
    std::function<Object&()> makeTarget;
    std::function<void(Object& source, Object& target)> check;
};

std::vector<RoundTripCase> RoundTripCases()
{
    return {
        {"GameObject",
         []() -> Object&
         {
             GameObject* gameObject = MakeGameObject("Round Trip");
             // Together with the transform from MakeGameObject this makes two entries, the count
             // that check asserts before it indexes the list.
             gameObject->AttachComponent(Produce<ListedBehaviour>());
             gameObject->SetLayer(9);
             gameObject->SetTag(5);
             gameObject->SetActive(false);
             return *gameObject;
         },
         []() -> Object& { return Produce<GameObject>(); },
         [](Object& source, Object& target)
         {
             GameObject& from = static_cast<GameObject&>(source);
             GameObject& to = static_cast<GameObject&>(target);
             ASSERT_EQ(2, to.GetComponentCount());
             for (int i = 0; i < 2; ++i)
             {
                 // Same addresses, not equal copies: a link is resolved through the instance ID,
                 // so the target ends up listing the source's own components.
                 EXPECT_EQ(&from.GetComponentAtIndex(i), &to.GetComponentAtIndex(i));
                 EXPECT_EQ(from.GetComponentClassIDAtIndex(i), to.GetComponentClassIDAtIndex(i));
             }
             EXPECT_EQ(9u, to.GetLayer());
             EXPECT_EQ(5, to.GetTag());
             EXPECT_STREQ("Round Trip", to.GetName());
             EXPECT_FALSE(to.IsActive());
         }},
        {"Transform",
         []() -> Object&
         {
             // A parent above and a child below, so that both kinds of hierarchy link are filled
             // in the stream.
             Transform* parent = MakeTransform("parent");
             Transform* transform = MakeTransform("middle", parent);
             MakeTransform("leaf", transform);
             transform->SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(2, 2, 2));
             return *transform;
         },
         []() -> Object& { return Produce<Transform>(); },
         [](Object& source, Object& target)
         {
             Transform& from = static_cast<Transform&>(source);
             Transform& to = static_cast<Transform&>(target);
             EXPECT_EQ(from.GetGameObjectPtr(), to.GetGameObjectPtr());
             EXPECT_EQ(from.GetParent(), to.GetParent());
             ASSERT_EQ(1, to.GetChildrenCount());
             EXPECT_EQ(&from.GetChild(0), &to.GetChild(0));
             EXPECT_EQ(from.GetLocalPosition(), to.GetLocalPosition());
             EXPECT_EQ(from.GetLocalRotation(), to.GetLocalRotation());
             EXPECT_EQ(from.GetLocalScale(), to.GetLocalScale());
             // The scale type isn't a field of the stream. The target has to work it out from the
             // scale (2, 2, 2) that it read.
             EXPECT_EQ(kScaleTypeUniform, to.GetScaleType());
         }},
        {"RectTransform",
         []() -> Object&
         {
             RectTransform& rect = Produce<RectTransform>();
             rect.SetAnchorMin(Vector2f(0.1f, 0.2f));
             rect.SetAnchorMax(Vector2f(0.9f, 0.8f));
             rect.SetAnchoredPosition(Vector2f(5, -6));
             rect.SetSizeDelta(Vector2f(30, 40));
             rect.SetPivot(Vector2f(0, 1));
             return rect;
         },
         []() -> Object& { return Produce<RectTransform>(); },
         [](Object& source, Object& target)
         {
             RectTransform& from = static_cast<RectTransform&>(source);
             RectTransform& to = static_cast<RectTransform&>(target);
             EXPECT_EQ(from.GetAnchorMin(), to.GetAnchorMin());
             EXPECT_EQ(from.GetAnchorMax(), to.GetAnchorMax());
             EXPECT_EQ(from.GetAnchoredPosition(), to.GetAnchoredPosition());
             EXPECT_EQ(from.GetSizeDelta(), to.GetSizeDelta());
             EXPECT_EQ(from.GetPivot(), to.GetPivot());
             EXPECT_EQ(from.GetLocalPosition(), to.GetLocalPosition());
         }},
        {"Behaviour",
         []() -> Object&
         {
             GameObject* gameObject = MakeGameObject("owner");
             ListedBehaviour& behaviour = Produce<ListedBehaviour>();
             gameObject->AttachComponent(behaviour);
             behaviour.SetEnabled(false);
             return behaviour;
         },
         []() -> Object& { return Produce<ListedBehaviour>(); },
         [](Object& source, Object& target)
         {
             EXPECT_FALSE(static_cast<Behaviour&>(target).GetEnabled());
             EXPECT_EQ(static_cast<Component&>(source).GetGameObjectPtr(),
                       static_cast<Component&>(target).GetGameObjectPtr());
         }},
        {"NamedObject",
         []() -> Object&
         {
             NamedThing& thing = Produce<NamedThing>();
             thing.SetName("a name of odd length");
             return thing;
         },
         []() -> Object& { return Produce<NamedThing>(); },
         [](Object&, Object& target) { EXPECT_STREQ("a name of odd length", target.GetName()); }},
        {"TagManager",
         []() -> Object&
         {
             TagManager& manager = Produce<TagManager>();
             manager.Reset();
             dynamic_array<EngineString> tags;
             tags.push_back(EngineString("Enemy"));
             tags.push_back(EngineString("Pickup"));
             manager.ApplyReadTags(tags);
             manager.RegisterDefaultLayer(9, "Terrain");
             SortingLayerEntry front;
             front.name = "Back";
             front.uniqueID = 7;
             dynamic_array<SortingLayerEntry> layers;
             // The new layer is put in front of the default one, which moves the default layer
             // from index 0 to index 1.
             layers.push_back(front);
             layers.push_back(manager.GetSortingLayers()[0]);
             manager.ApplyReadSortingLayers(layers);
             return manager;
         },
         []() -> Object& { return Produce<TagManager>(); },
         [](Object&, Object& target)
         {
             TagManager& to = static_cast<TagManager&>(target);
             // Tags from the list are numbered from 20000 in their order. MainCamera wasn't in the
             // list and keeps its number 5.
             EXPECT_EQ(20000, to.StringToTag("Enemy"));
             EXPECT_EQ(20001, to.StringToTag("Pickup"));
             EXPECT_EQ(5, to.StringToTag("MainCamera"));
             EXPECT_STREQ("Terrain", to.LayerToName(9).c_str());
             // Values are counted from the default layer: "Back" is at index 0 and the default at
             // index 1, which gives 0 - 1 = -1.
             EXPECT_EQ(-1, to.GetSortingLayerValueFromUniqueID(7));
             EXPECT_EQ(1, to.GetDefaultSortingLayerIndex());
         }},
    };
}

void DestroyAll(const std::vector<Object*>& objects)
{
    for (Object* object : objects)
    {
        if (object == nullptr || GetInstanceIDMap()->Find(object->GetInstanceID()) == nullptr)
            continue;
        // Targets share the source's links: they are freed without touching what they list.
        DestroyAndFreeObject(object);
    }
}

// The root game object of the source, destroyed with its hierarchy.
void DestroySource(Object& source)
{
    // The class decides what is destroyed. A game object stands for itself and a component for its
    // owner; an object that leads to no game object, such as the tag manager or the unattached
    // RectTransform, is freed alone.
    GameObject* gameObject = nullptr;
    if (IsDerivedFrom(source.GetClassID(), GameObject::kClassID))
        gameObject = static_cast<GameObject*>(&source);
    else if (IsDerivedFrom(source.GetClassID(), Component::kClassID))
        gameObject = static_cast<Component&>(source).GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        DestroyAndFreeObject(&source);
        return;
    }
    Transform* transform = gameObject->GetTransformPtr();
    // The source can sit in the middle of a hierarchy, as the Transform case does with a parent
    // and a leaf. Starting from the root takes all of it along.
    while (transform != nullptr && transform->GetParent() != nullptr)
        transform = transform->GetParent();
    DestroyObjectImmediate(transform != nullptr ? &transform->GetGameObject() : gameObject, 0);
}
} // namespace

TEST(SerializedForm, EveryClassRoundTripsThroughTheNativeAndTheSwappedStream)
{
    for (bool swapped : {false, true})
    {
        for (const RoundTripCase& entry : RoundTripCases())
        {
            SCOPED_TRACE(std::string(entry.name) + (swapped ? " swapped" : " native"));
            Object& source = entry.makeSource();
            Object& target = entry.makeTarget();
            std::vector<uint8_t> bytes = WriteNative(source);
            uint64_t consumed = 0;
            if (swapped)
            {
                // The other byte order is made from the native bytes by walking the source's type
                // tree. The tree has to describe the stream exactly, since a wrong size or a
                // missing field would shift the swapping of everything after it.
                TypeTree tree;
                GenerateTypeTree(source, tree, 0);
                ASSERT_TRUE(SwapObjectBytes(tree, bytes));
                consumed = ReadStream<SwappedStreamRead>(target, bytes, kTransferOtherByteOrder);
            }
            else
                consumed = ReadStream<StreamRead>(target, bytes);
            // Equal sizes show that reading and writing agree on the layout, padding included.
            EXPECT_EQ(bytes.size(), consumed);
            entry.check(source, target);
            // The target goes first, while the objects it links to still exist. They belong to the
            // source, whose destruction then takes them.
            DestroyAll({&target});
            DestroySource(source);
        }
    }
}

TEST(SerializedForm, GameObjectTypeTreeListsItsFieldsWithVersionFour)
{
    GameObject* gameObject = MakeGameObject("tree");
    TypeTree tree;
    GenerateTypeTree(*gameObject, tree, 0);
    // A size of -1 marks a node whose length depends on its content, such as a string or an array,
    // and the nodes that hold one. The pair has a fixed size: 4 for the class ID and 12 for the
    // link make 16. 65601 is 0x10041, the value that the children of a transform carry too. The
    // last column is the version, which is 4 at the root and 1 elsewhere.
    ExpectNodes(tree, {
                          {0, "GameObject", "Base", -1, 0x8000, 4},
                          {1, "vector", "m_Component", -1, 65601, 1},
                          {2, "Array", "Array", -1, 65601, 1},
                          {3, "int", "size", 4, 65601, 1},
                          {3, "pair", "data", 16, 65601, 1},
                          {4, "int", "first", 4, 65601, 1},
                          {4, "PPtr<Component>", "second", 12, 65601, 1},
                          {5, "int", "m_FileID", 4, 65601, 1},
                          {5, "SInt64", "m_PathID", 8, 65601, 1},
                          {1, "unsigned int", "m_Layer", 4, 0, 1},
                          {1, "string", "m_Name", -1, 0x8000, 1},
                          {2, "Array", "Array", -1, 0x4001, 1},
                          {3, "int", "size", 4, 1, 1},
                          {3, "char", "data", 1, 1, 1},
                          {1, "UInt16", "m_Tag", 2, 0, 1},
                          {1, "bool", "m_IsActive", 1, 0, 1},
                      });

    // Cloning leaves the component list out.
    GenerateTypeTree(*gameObject, tree, kTransferLeaveOutHierarchyLinks);
    // Node 0 is the root, so node 1 is the first field. With the list left out, that is the layer.
    EXPECT_STREQ("m_Layer", TypeTreeCursor(&tree, 1).Name());
    DestroyObjectImmediate(gameObject, 0);
}

TEST(SerializedForm, TransformTypeTreeListsLocalStateThenTheLinks)
{
    Transform* transform = MakeTransform("tree");
    TypeTree tree;
    GenerateTypeTree(*transform, tree, 0);
    std::vector<Node> expected = {
        {0, "Transform", "Base", -1, 0, 1},
        {1, "PPtr<GameObject>", "m_GameObject", 12, 65601, 1},
        {2, "int", "m_FileID", 4, 65601, 1},
        {2, "SInt64", "m_PathID", 8, 65601, 1},
    };
    const char* vectors[3][2] = {
        {"Quaternionf", "m_LocalRotation"}, {"Vector3f", "m_LocalPosition"}, {"Vector3f", "m_LocalScale"}};
    const char* components[] = {"x", "y", "z", "w"};
    // The rotation has four floats and 16 bytes, the other two have three floats and 12 bytes.
    // This is also the order in which TransformBytes writes them.
    for (int v = 0; v < 3; ++v)
    {
        expected.push_back({1, vectors[v][0], vectors[v][1], v == 0 ? 16 : 12, 0x800, 1});
        for (int c = 0; c < (v == 0 ? 4 : 3); ++c)
            expected.push_back({2, "float", components[c], 4, 0x800, 1});
    }
    const std::vector<Node> links = {
        {1, "vector", "m_Children", -1, 0x10041, 1},
        {2, "Array", "Array", -1, 0x10041, 1},
        {3, "int", "size", 4, 0x10041, 1},
        {3, "PPtr<Transform>", "data", 12, 0x10041, 1},
        {4, "int", "m_FileID", 4, 0x10041, 1},
        {4, "SInt64", "m_PathID", 8, 0x10041, 1},
        {1, "PPtr<Transform>", "m_Father", 12, 0x10001, 1},
        {2, "int", "m_FileID", 4, 0x10001, 1},
        {2, "SInt64", "m_PathID", 8, 0x10001, 1},
    };
    expected.insert(expected.end(), links.begin(), links.end());
    ExpectNodes(tree, expected);

    GenerateTypeTree(*transform, tree, kTransferLeaveOutHierarchyLinks);
    // The root, the rotation with four floats, then position and scale with three each: 1 + 5 + 4
    // + 4 = 14. The flag thus leaves out the link to the game object as well as the children and
    // the father.
    EXPECT_EQ(1u + 5 + 4 + 4, tree.GetNodeCount());
    DestroyObjectImmediate(&transform->GetGameObject(), 0);
}

TEST(SerializedForm, ConvertingReadKeepsTheDefaultOfARenamedFieldAndReadsTheRest)
{
    Transform& source = Produce<Transform>();
    source.Reset();
    source.SetLocalTRS(Vector3f(4, 5, 6), Quaternionf(0, 0, 0.6f, 0.8f), Vector3f(1, 2, 3));
    TypeTree stored;
    GenerateTypeTree(source, stored, 0);
    // Only the name in the stored tree changes, not the bytes. To the reader this looks like data
    // written when the field had another name.
    for (size_t i = 0; i < stored.GetNodeCount(); ++i)
    {
        if (std::strcmp(TypeTreeCursor(&stored, i).Name(), "m_LocalPosition") == 0)
            stored.SetFieldName(TypeTreeCursor(&stored, i), "m_OldPosition");
    }
    const std::vector<uint8_t> bytes = WriteNative(source);

    Transform& target = Produce<Transform>();
    // Gives the target a known position, which the check below expects to find unchanged.
    target.Reset();
    ReadConverting(target, bytes, stored);
    // Not (4, 5, 6), since the tree has no field of that name. The scale lies behind the position
    // in the stream and still arrives, so the 12 unclaimed bytes were stepped over.
    EXPECT_EQ(Vector3f(0, 0, 0), target.GetLocalPosition());
    EXPECT_EQ(source.GetLocalRotation(), target.GetLocalRotation());
    EXPECT_EQ(Vector3f(1, 2, 3), target.GetLocalScale());
    // Derived after reading, from a scale whose axes differ.
    EXPECT_EQ(kScaleTypeNonUniform, target.GetScaleType());
    DestroyAll({&source, &target});
}

TEST(SerializedForm, RectTransformReadsTheOldPositionNameIntoTheAnchoredPosition)
{
    RectTransform& source = Produce<RectTransform>();
    source.SetAnchoredPosition(Vector2f(12, -7));
    TypeTree stored;
    GenerateTypeTree(source, stored, 0);
    // m_Position is a name that the rect transform accepts for its anchored position, unlike the
    // made-up name in the test above.
    for (size_t i = 0; i < stored.GetNodeCount(); ++i)
    {
        if (std::strcmp(TypeTreeCursor(&stored, i).Name(), "m_AnchoredPosition") == 0)
            stored.SetFieldName(TypeTreeCursor(&stored, i), "m_Position");
    }
    RectTransform& target = Produce<RectTransform>();
    ReadConverting(target, WriteNative(source), stored);
    // The value arrives instead of being skipped, so removing the lookup of the old name would
    // lose the anchored position of such data.
    EXPECT_EQ(Vector2f(12, -7), target.GetAnchoredPosition());
    DestroyAll({&source, &target});
}

TEST(SerializedForm, GameObjectOfVersionThreeInAFileReadsAsActive)
{
    GameObject& source = Produce<GameObject>();
    TypeTree stored;
    GenerateTypeTree(source, stored, 0);
    // Only the version number is lowered; the bytes keep the present layout. Any difference in the
    // result therefore comes from the version check in the transfer.
    stored.GetNode(0).m_Version = 3;
    const std::vector<uint8_t> bytes = WriteNative(source);
    for (bool persistent : {false, true})
    {
        GameObject& target = Produce<GameObject>();
        // Has to be set before the read, which decides on the active flag by it.
        target.SetIsPersistent(persistent);
        ReadConverting(target, bytes, stored);
        // Both passes read the same bytes, so it isn't the stored flag that decides here: for
        // version 3 a persistent object becomes active and another one doesn't.
        EXPECT_EQ(persistent, target.IsActive());
        DestroyAll({&target});
    }
    DestroyAll({&source});
}

namespace
{
// The layout of version 1: the layer names as 32 fields of their own.
struct TagManagerVersion1
{
    dynamic_array<EngineString> tags;
    EngineString layers[32];
    dynamic_array<SortingLayerEntry> sortingLayers;

    // The same method builds the type tree and writes the data, so the two can't disagree about
    // names or order.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(tags, "tags", 2048);
        for (int i = 0; i < 32; ++i)
        {
            char name[64];
            // The field name is made from the index: 3 gives "Builtin Layer 3" and 8 gives "User
            // Layer 8". A reader has to form the same names to find the fields.
            std::snprintf(name, sizeof(name), i < 8 ? "Builtin Layer %d" : "User Layer %d", i);
            transfer.Transfer(layers[i], name);
            // Names differ in length, so each is aligned before the next field starts. The tree
            // build goes through the same call and learns of the alignment.
            transfer.Align();
        }
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};
} // namespace

TEST(SerializedForm, TagManagerVersionOneNamesUserLayersFromTheirOwnFields)
{
    TagManagerVersion1 old;
    old.tags.push_back(EngineString("Enemy"));
    // Index 3 is below 8 and so counts as built-in. It gets a name to show that the read doesn't
    // take it over.
    old.layers[3] = "Ignored Builtin";
    old.layers[8] = "Ground";
    old.layers[9] = "Water Deep";
    TypeTree stored;
    {
        TypeTreeBuild build(stored, 0);
        // The root is opened by hand because this struct isn't an Object and can't be given to
        // GenerateTypeTree. Version 1 is what makes the tag manager look for the separate layer
        // fields.
        build.BeginTransfer("Base", "TagManager", nullptr, 0);
        build.SetVersion(1);
        old.Transfer(build);
        build.EndTransfer();
    }
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    // The same steps as in WriteNative, which takes an Object and so can't be used for this
    // struct.
    StreamWrite write(0);
    write.GetCachedWriter().InitWrite(memory);
    old.Transfer(write);
    write.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetFileLength()));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetCacheBlocks()[i / 256][i % 256];

    TagManager& manager = Produce<TagManager>();
    ReadConverting(manager, bytes, stored);
    // Fields below 8 are passed over: layer 3 stays without a name, and layer 4 below keeps its
    // built-in "Water" although its stored name was empty.
    EXPECT_STREQ("", manager.LayerToName(3).c_str());
    EXPECT_STREQ("Ground", manager.LayerToName(8).c_str());
    EXPECT_STREQ("Water Deep", manager.LayerToName(9).c_str());
    EXPECT_STREQ("Water", manager.LayerToName(4).c_str());
    EXPECT_EQ(20000, manager.StringToTag("Enemy"));
    // The old data has no sorting layers at all, yet one with the ID 0 is there afterwards, so the
    // list isn't left empty by such a read.
    ASSERT_EQ(1u, manager.GetSortingLayers().size());
    EXPECT_EQ(0u, manager.GetSortingLayers()[0].uniqueID);
    DestroyObjectImmediate(&manager, 0);
}

TEST(SerializedForm, DamagedCountsAreRefusedWithoutAllocatingOrCrashing)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The first count claims 0x40000000 entries; at 16 bytes each they would need 16 GiB, while
    // four bytes follow. The other two cases start with an empty component list and a layer, so
    // that the read gets as far as the length of the name.
    const std::vector<Case> cases = {
        {"component count beyond the data", Bytes().Put(int32_t(0x40000000)).Put(int32_t(1)).data},
        {"negative name length",
         Bytes().Put(int32_t(0)).Put(uint32_t(0)).Put(int32_t(-5)).Put(int32_t(0)).data},
        {"name longer than the data", Bytes().Put(int32_t(0)).Put(uint32_t(0)).Put(int32_t(1 << 30)).data},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        GameObject& target = Produce<GameObject>();
        {
            LogCapture capture;
            capture.Expect("is corrupted", 1);
            ReadStream<StreamRead>(target, entry.bytes);
        }
        // A refused count leaves an empty list and an empty name behind, and the object can still
        // be destroyed normally.
        EXPECT_EQ(0, target.GetComponentCount());
        EXPECT_STREQ("", target.GetName());
        DestroyAll({&target});
    }
}

TEST(SerializedForm, LinksToObjectsOfTheWrongClassReadAsMissing)
{
    GameObject* owner = MakeGameObject("owner");
    GameObject* stranger = MakeGameObject("stranger");
    Transform& transform = Produce<Transform>();
    owner->AttachComponentNoAwake(transform);
    // The game object "stranger" is named as a child and as the father, where a transform is
    // required. The second child is a real transform, but one that doesn't name this transform as
    // its parent.
    ReadStream<StreamRead>(transform, TransformBytes(owner, {stranger, &stranger->GetTransform()}, stranger));
    EXPECT_EQ(nullptr, transform.GetParent());
    // A child of the wrong class keeps its place as a null entry. Code that walks the children
    // between the read and CheckConsistency has to expect that.
    ASSERT_EQ(2, transform.GetChildrenCount());
    EXPECT_EQ(nullptr, transform.GetChildren()[0]);

    // Component's link to its game object is checked the same way.
    ListedBehaviour& behaviour = Produce<ListedBehaviour>();
    // The link names a transform where a game object is required.
    ReadStream<StreamRead>(behaviour,
                           Bytes().Ref(&transform).Put(uint8_t(1)).Put(uint8_t(0)).Put(uint16_t(0)).data);
    EXPECT_EQ(nullptr, behaviour.GetGameObjectPtr());
    DestroyAll({&behaviour});

    {
        LogCapture capture;
        // One message for each child: the null entry can't be loaded, and the stranger's transform
        // has no link back to this one. Both are dropped, which leaves the count of 0 below.
        capture.Expect("CheckConsistency: Transform child can't be loaded", 1);
        capture.Expect("CheckConsistency: Transform child has another parent", 1);
        transform.CheckConsistency();
    }
    EXPECT_EQ(0, transform.GetChildrenCount());
    DestroyObjectImmediate(owner, 0);
    DestroyObjectImmediate(stranger, 0);
}

namespace
{
struct RepairCase
{
    const char* name;
    // A text to look for in the log and how often it must appear.
    std::vector<std::pair<const char*, int>> messages;
    // Builds the game object, reads the damaged data and checks the repair.
    std::function<void()> run;
};
} // namespace

TEST(SerializedForm, LoadTimeRepairsFixDataReadThroughTheTransfers)
{
    const std::vector<RepairCase> cases = {
        {"two entries for one component keep one",
         {{"Object GameObject (named 'twice') has multiple entries of the same Behaviour component. Removing it!",
           1}},
         []
         {
             GameObject& gameObject = Produce<GameObject>();
             Transform& transform = Produce<Transform>();
             ListedBehaviour& behaviour = Produce<ListedBehaviour>();
             // Attaching first gives each component its link to the game object. Without it the
             // check would also report broken references, which this case doesn't expect.
             gameObject.AttachComponentNoAwake(transform);
             gameObject.AttachComponentNoAwake(behaviour);
             // The list that is read takes the place of the one built by attaching, so it holds
             // three entries and not five.
             ReadStream<StreamRead>(gameObject,
                                    GameObjectBytes({&transform, &behaviour, &behaviour}, "twice"));
             gameObject.CheckConsistency();
             ASSERT_EQ(2, gameObject.GetComponentCount());
             EXPECT_EQ(&behaviour, &gameObject.GetComponentAtIndex(1));
             DestroyObjectImmediate(&gameObject, 0);
         }},
        {"a component another game object owns is removed and hidden",
         {{"Failed to load component (Behaviour)! Removing it!", 1}},
         []
         {
             GameObject* owner = MakeGameObject("owner");
             GameObject* lister = MakeGameObject("lister");
             ListedBehaviour& behaviour = Produce<ListedBehaviour>();
             owner->AttachComponentNoAwake(behaviour);
             ReadStream<StreamRead>(*lister,
                                    GameObjectBytes({&lister->GetTransform(), &behaviour}, "lister"));
             lister->CheckConsistency();
             ASSERT_EQ(1, lister->GetComponentCount());
             EXPECT_EQ(&lister->GetTransform(), &lister->GetComponentAtIndex(0));
             // Only the wrong list is changed. The owner still has its transform and the
             // behaviour, hence the count of 2.
             EXPECT_EQ(owner, behaviour.GetGameObjectPtr());
             EXPECT_EQ(2, owner->GetComponentCount());
             // The flags are set on the behaviour itself, so its rightful owner sees them as well.
             EXPECT_EQ(61, behaviour.GetHideFlags());
             DestroyObjectImmediate(lister, 0);
             DestroyObjectImmediate(owner, 0);
         }},
        {"a listed component without its game-object link gets it back",
         {{"Component (Behaviour) has a broken GameObject reference. Fixing!", 1}},
         []
         {
             GameObject* gameObject = MakeGameObject("unlinked");
             ListedBehaviour& behaviour = Produce<ListedBehaviour>();
             ASSERT_EQ(nullptr, behaviour.GetGameObjectPtr());
             // The behaviour is listed but names no game object, so the link goes one way only.
             // The repair trusts the list here; in the case before, the behaviour named another
             // owner and the list had to give way.
             ReadStream<StreamRead>(*gameObject,
                                    GameObjectBytes({&gameObject->GetTransform(), &behaviour}, "unlinked"));
             gameObject->CheckConsistency();
             ASSERT_EQ(2, gameObject->GetComponentCount());
             EXPECT_EQ(&behaviour, &gameObject->GetComponentAtIndex(1));
             EXPECT_EQ(gameObject, behaviour.GetGameObjectPtr());
             DestroyObjectImmediate(gameObject, 0);
         }},
        {"a transform beside a rect transform leaves the rect transform first with its children and values",
         {{"GameObject has multiple Transform components! Merged into single one.", 1}},
         []
         {
             GameObject& gameObject = Produce<GameObject>();
             ListedBehaviour& behaviour = Produce<ListedBehaviour>();
             Transform& transform = Produce<Transform>();
             RectTransform& rect = Produce<RectTransform>();
             transform.Reset();
             rect.Reset();
             // The behaviour comes first on purpose, so that the check has to move the surviving
             // transform to the front.
             gameObject.AttachComponentNoAwake(behaviour);
             gameObject.AttachComponentNoAwake(transform);
             gameObject.AttachComponentNoAwake(rect);
             GameObject* child = MakeGameObject("child");
             // The child is linked both ways through the data, as a file holds it.
             ReadStream<StreamRead>(child->GetTransform(), TransformBytes(child, {}, &transform));
             std::vector<uint8_t> bytes = TransformBytes(&gameObject, {&child->GetTransform()}, nullptr);
             // Byte 12 + 16 is behind the link and the rotation, so this replaces the zero
             // position with (3, 4, 5).
             const float position[3] = {3, 4, 5};
             std::memcpy(bytes.data() + 12 + 16, position, sizeof(position));
             // The plain transform gets its child and position before the game object is checked,
             // so the merge has something to carry over to the rect.
             ReadStream<StreamRead>(transform, bytes);
             ReadStream<StreamRead>(gameObject, GameObjectBytes({&behaviour, &transform, &rect}, "merged"));
             gameObject.CheckConsistency();
             ASSERT_EQ(2, gameObject.GetComponentCount());
             // The rect stays, at index 0 in front of the behaviour, and takes over what the plain
             // transform held. The child's link upwards has to change too, from the removed
             // transform to the rect, as checked further down.
             EXPECT_EQ(&rect, &gameObject.GetComponentAtIndex(0));
             EXPECT_EQ(RectTransform::kClassID, gameObject.GetComponentClassIDAtIndex(0));
             EXPECT_EQ(Vector3f(3, 4, 5), rect.GetLocalPosition());
             // The anchored position follows the merged position, so the
             // rect's own update keeps it.
             EXPECT_EQ(Vector2f(3, 4), rect.GetAnchoredPosition());
             rect.UpdateRect();
             EXPECT_EQ(Vector3f(3, 4, 5), rect.GetLocalPosition());
             ASSERT_EQ(1, rect.GetChildrenCount());
             EXPECT_EQ(&child->GetTransform(), &rect.GetChild(0));
             EXPECT_EQ(&rect, child->GetTransform().GetParent());
             DestroyObjectImmediate(&gameObject, 0);
         }},
        {"no transform gets a new one first",
         {{"Transform component could not be found on game object. Adding one!", 1}},
         []
         {
             GameObject& gameObject = Produce<GameObject>();
             ListedBehaviour& behaviour = Produce<ListedBehaviour>();
             gameObject.AttachComponentNoAwake(behaviour);
             ReadStream<StreamRead>(gameObject, GameObjectBytes({&behaviour}, "bare"));
             gameObject.CheckConsistency();
             // The behaviour was the only entry, so the new transform makes two. It is put in
             // front of the behaviour and not appended.
             ASSERT_EQ(2, gameObject.GetComponentCount());
             EXPECT_EQ(Transform::kClassID, gameObject.GetComponentClassIDAtIndex(0));
             EXPECT_EQ(&gameObject, gameObject.GetComponentAtIndex(0).GetGameObjectPtr());
             DestroyObjectImmediate(&gameObject, 0);
         }},
        {"a loaded transform that names an object given a new one becomes its transform with its children",
         {{"Transform component could not be found on game object. Adding one!", 1},
          {"CheckConsistency: GameObject does not reference component Transform. Fixing.", 1}},
         []
         {
             // The object's entry for its transform could not be loaded: it
             // gets a new one, then its own transform, which holds the
             // links of the hierarchy, is read and names it.
             GameObject& gameObject = Produce<GameObject>();
             ListedBehaviour& behaviour = Produce<ListedBehaviour>();
             gameObject.AttachComponentNoAwake(behaviour);
             ReadStream<StreamRead>(gameObject, GameObjectBytes({&behaviour}, "renewed"));
             // Adds a first transform and logs the first of the two expected messages. The second
             // comes from the check of the loaded transform.
             gameObject.CheckConsistency();
             Transform& loaded = Produce<Transform>();
             loaded.Reset();
             GameObject* child = MakeGameObject("child");
             // The child can name its father before that one is read, because Produce has already
             // given it an instance ID.
             ReadStream<StreamRead>(child->GetTransform(), TransformBytes(child, {}, &loaded));
             std::vector<uint8_t> bytes = TransformBytes(&gameObject, {&child->GetTransform()}, nullptr);
             const float position[3] = {3, 4, 5};
             std::memcpy(bytes.data() + 12 + 16, position, sizeof(position));
             ReadStream<StreamRead>(loaded, bytes);
             // The loaded transform names the game object but isn't in its list. It takes the
             // place of the one added above instead of being listed beside it, so the count stays
             // at 2.
             loaded.CheckConsistency();
             ASSERT_EQ(2, gameObject.GetComponentCount());
             EXPECT_EQ(&loaded, &gameObject.GetComponentAtIndex(0));
             EXPECT_EQ(&behaviour, &gameObject.GetComponentAtIndex(1));
             EXPECT_EQ(Vector3f(3, 4, 5), loaded.GetLocalPosition());
             ASSERT_EQ(1, loaded.GetChildrenCount());
             EXPECT_EQ(&loaded, child->GetTransform().GetParent());
             // Destroying the object takes the child with it: no child is
             // left naming a freed parent.
             const int32_t childID = child->GetInstanceID();
             DestroyObjectImmediate(&gameObject, 0);
             EXPECT_EQ(nullptr, GetInstanceIDMap()->Find(childID));
         }},
        {"a child listed twice is listed once",
         {{"CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
           1}},
         []
         {
             GameObject* parent = MakeGameObject("parent");
             GameObject* child = MakeGameObject("child", &parent->GetTransform());
             Transform& childTransform = child->GetTransform();
             // The child was already linked both ways by MakeGameObject. The read puts two entries
             // in place of the one.
             ReadStream<StreamRead>(parent->GetTransform(),
                                    TransformBytes(parent, {&childTransform, &childTransform}, nullptr));
             parent->GetTransform().CheckConsistency();
             EXPECT_EQ(1, parent->GetTransform().GetChildrenCount());
             DestroyObjectImmediate(parent, 0);
         }},
        {"a child under the wrong father leaves that list",
         {{"CheckConsistency: Transform child has another parent", 1}},
         []
         {
             GameObject* father = MakeGameObject("father");
             GameObject* other = MakeGameObject("other");
             GameObject* child = MakeGameObject("child", &father->GetTransform());
             // The child still names "father", since only the list of "other" is read. That link
             // decides: "other" loses the entry and "father" keeps its own.
             ReadStream<StreamRead>(other->GetTransform(),
                                    TransformBytes(other, {&child->GetTransform()}, nullptr));
             other->GetTransform().CheckConsistency();
             EXPECT_EQ(0, other->GetTransform().GetChildrenCount());
             EXPECT_EQ(1, father->GetTransform().GetChildrenCount());
             DestroyObjectImmediate(father, 0);
             DestroyObjectImmediate(other, 0);
         }},
        {"a parent cycle is broken",
         {{"CheckConsistency: Transform parent chain forms a cycle; removed the link to the parent", 1}},
         []
         {
             GameObject* first = MakeGameObject("first");
             GameObject* second = MakeGameObject("second");
             Transform& a = first->GetTransform();
             Transform& b = second->GetTransform();
             // Each of the two names the other as its child and as its father, so going up from
             // either one never reaches a root.
             ReadStream<StreamRead>(a, TransformBytes(first, {&b}, &b));
             ReadStream<StreamRead>(b, TransformBytes(second, {&a}, &a));
             // The order decides who becomes the root. The first one checked loses its link to the
             // parent, and the second stays below it and drops it from its own children.
             a.CheckConsistency();
             b.CheckConsistency();
             EXPECT_EQ(nullptr, a.GetParent());
             EXPECT_EQ(&a, b.GetParent());
             ASSERT_EQ(1, a.GetChildrenCount());
             EXPECT_EQ(0, b.GetChildrenCount());
             // A world position depends on the parents, so getting one also shows that the chain
             // now ends.
             EXPECT_EQ(Vector3f(0, 0, 0), b.GetPosition());
             // The second object is a child of the first by now and is destroyed with it.
             DestroyObjectImmediate(first, 0);
         }},
    };
    for (const RepairCase& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        // Made anew for each case and alive until the case has ended, so that its expectations
        // also cover what is logged while the case destroys its objects.
        LogCapture capture;
        for (const auto& message : entry.messages)
            capture.Expect(message.first, message.second);
        entry.run();
    }
}
