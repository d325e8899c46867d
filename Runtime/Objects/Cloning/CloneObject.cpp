#include "Runtime/Objects/Cloning/CloneObject.h"

#include <algorithm>

#include "Runtime/Objects/BaseClasses/AwakeAfterLoadQueue.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
constexpr int kRectTransformClassID = 224;
// The reading side also marks the data as coming from a clone of a live object.
constexpr uint32_t kCloneReadFlags = 0x10000000u | kTransferLeaveOutHierarchyLinks;
constexpr const char* kCloneSuffix = "(Clone)";

// Under the instance-ID map lock.
Object* ProduceCloneOf(const Object& source)
{
    return ProduceObject(source.GetClassID(), 0, kMemBaseObject, kCreationModeRegisterNoLock);
}

void CloneSingleObject(Object& source, TempRemapTable& table)
{
    if (Object* clone = ProduceCloneOf(source))
        table.push_back(TempRemapTable::Pair(source.GetInstanceID(), clone->GetInstanceID()));
}

Transform* CloneGameObjectHierarchy(GameObject& source, Transform* sourceTransform, TempRemapTable& table)
{
    GameObject* clone = static_cast<GameObject*>(
        ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreationModeRegisterNoLock));
    if (clone == nullptr)
        return nullptr;
    table.push_back(TempRemapTable::Pair(source.GetInstanceID(), clone->GetInstanceID()));
    GameObject::CopyStateForClone(source, *clone);

    for (int i = 0; i < source.GetComponentCount(); ++i)
    {
        Component& component = source.GetComponentAtIndex(i);
        Object* componentClone = ProduceCloneOf(component);
        if (componentClone == nullptr)
            continue;
        clone->AttachComponentNoAwake(static_cast<Component&>(*componentClone));
        table.push_back(TempRemapTable::Pair(component.GetInstanceID(), componentClone->GetInstanceID()));
    }

    if (sourceTransform == nullptr)
        return nullptr;
    Transform* cloneTransform = clone->GetTransformPtr();
    if (cloneTransform == nullptr)
        return nullptr;
    cloneTransform->CopyLocalTRS(*sourceTransform);
    for (int i = 0; i < sourceTransform->GetChildrenCount(); ++i)
    {
        Transform& child = sourceTransform->GetChild(i);
        if (child.GetGameObjectPtr() == nullptr)
            continue;
        Transform* childClone = CloneGameObjectHierarchy(child.GetGameObject(), &child, table);
        if (childClone != nullptr)
            childClone->SetParent(cloneTransform, Transform::kDisableTransformMessage);
    }
    return cloneTransform;
}

void CollectAndProduceClones(Object& object, TempRemapTable& table)
{
    table.reserve(TempRemapTable::kInitialReserve);
    GameObject* root = DynamicCastToGameObject(&object);
    if (root == nullptr)
        if (Component* component = DynamicCastToComponent(&object))
            root = component->GetGameObjectPtr();

    LockInstanceIDMap();
    if (root != nullptr)
        CloneGameObjectHierarchy(*root, root->GetTransformPtr(), table);
    else
        CloneSingleObject(object, table);
    UnlockInstanceIDMap();
    table.SortBySource();
}

void AppendCloneSuffix(Object& clone)
{
    EngineString name(clone.GetName());
    name += kCloneSuffix;
    clone.SetName(name.c_str());
}
} // namespace

void TempRemapTable::SortBySource()
{
    std::sort(m_Pairs.begin(), m_Pairs.end(), [](const Pair& a, const Pair& b) { return a.first < b.first; });
}

TempRemapTable::const_iterator TempRemapTable::Find(int32_t sourceID) const
{
    const_iterator it = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), sourceID,
                                         [](const Pair& pair, int32_t key) { return pair.first < key; });
    return it != m_Pairs.end() && it->first == sourceID ? it : m_Pairs.end();
}

int32_t RemapFunctorTempRemapTable::GenerateInstanceID(int32_t instanceID, uint32_t /*metaFlags*/)
{
    TempRemapTable::const_iterator it = m_Table->Find(instanceID);
    return it != m_Table->end() ? it->second : instanceID;
}

Object* CloneObjectImpl(Object& object, TempRemapTable& table)
{
    const int32_t sourceID = object.GetInstanceID();
    CollectAndProduceClones(object, table);

    BlockMemoryCacheWriter memoryWriter(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(table);
    PPtrRemap remap(kTransferLeaveOutHierarchyLinks, true);
    remap.SetGenerateIDFunctor(&functor);

    for (const TempRemapTable::Pair& pair : table)
    {
        Object* source = DereferenceInstanceID(pair.first);
        if (source == nullptr)
            continue;
        const int classID = source->GetClassID();
        // Their state and links were copied while the clones were produced.
        if (classID == GameObject::kClassID || classID == Transform::kClassID)
            continue;
        Object* clone = DereferenceInstanceID(pair.second);
        if (clone == nullptr)
            continue;

        StreamWrite write(kTransferLeaveOutHierarchyLinks, StreamWrite::kRunningPlatform);
        write.GetCachedWriter().InitWrite(memoryWriter);
        source->TransferWrite(write);
        write.GetCachedWriter().CompleteWriting();

        const uint64_t length = memoryWriter.GetFileLength();
        MemoryCacherReadBlocks reader(memoryWriter.GetBlockCount() != 0 ? memoryWriter.GetCacheBlocks()
                                                                        : nullptr,
                                      static_cast<int32_t>(length), BlockMemoryCacheWriter::kBlockSize);
        StreamRead read(kCloneReadFlags, clone->GetMemoryLabel());
        read.GetCachedReader().InitRead(reader, 0, length);
        clone->TransferRead(read);
        read.GetCachedReader().EndRead();
    }
    // The references move to the clones once every clone holds its data: a
    // script field that refers to another clone takes that clone's script
    // instance, which exists only after the clone has been read.
    for (const TempRemapTable::Pair& pair : table)
    {
        Object* source = DereferenceInstanceID(pair.first);
        if (source == nullptr)
            continue;
        const int classID = source->GetClassID();
        if (classID == GameObject::kClassID || classID == Transform::kClassID)
            continue;
        if (Object* clone = DereferenceInstanceID(pair.second))
            clone->TransferRemap(remap);
    }

    TempRemapTable::const_iterator it = table.Find(sourceID);
    return it != table.end() ? DereferenceInstanceID(it->second) : nullptr;
}

Object* InstantiateObjectImpl(Object& object, const Vector3f& position, const Quaternionf& rotation,
                              TempRemapTable& table)
{
    Object* clone = CloneObjectImpl(object, table);
    if (clone == nullptr)
        return nullptr;
    Transform* transform = nullptr;
    if (GameObject* gameObject = DynamicCastToGameObject(clone))
        transform = gameObject->GetTransformPtr();
    else if (Component* component = DynamicCastToComponent(clone))
    {
        GameObject* owner = component->GetGameObjectPtr();
        transform = owner != nullptr ? owner->GetTransformPtr() : nullptr;
    }
    AppendCloneSuffix(*clone);
    if (transform != nullptr)
    {
        if (transform->GetClassID() == kRectTransformClassID)
            transform->AwakeAfterLoad(0);
        transform->SetPosition(position);
        transform->SetRotationNormalized(rotation);
    }
    return clone;
}

void AwakeClones(const TempRemapTable& table)
{
    AwakeAfterLoadQueue queue(kMemTempAlloc);
    queue.Reserve(table.size());
    for (const TempRemapTable::Pair& pair : table)
    {
        Object* clone = DereferenceInstanceID(pair.second);
        if (clone == nullptr)
            continue;
        clone->SetHideFlags(0);
        queue.Add(*clone);
    }
    queue.AwakeAll(4, false);
}

Object* CloneObject(Object& object)
{
    TempRemapTable table;
    Object* clone = CloneObjectImpl(object, table);
    if (clone != nullptr)
        AppendCloneSuffix(*clone);
    AwakeClones(table);
    return clone;
}

Object* InstantiateObject(Object& object, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable table;
    Object* clone = InstantiateObjectImpl(object, position, rotation, table);
    AwakeClones(table);
    return clone;
}
