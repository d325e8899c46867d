#include "Runtime/Serialize/Transfer/IDCollectorFunctor.h"

#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kStrongPPtrMask) == 0)
        return instanceID;
    Object* object = InstanceIDToObject(instanceID, kInstanceIDToObjectThreadSafe);
    if (object == nullptr)
        return instanceID;
    if (!m_IDs->insert(instanceID).second)
        return instanceID;
    PPtrRemap remap(0, false);
    remap.SetGenerateIDFunctor(this);
    object->TransferRemap(remap);
    return instanceID;
}

void CollectReferencedObjects(Object& object, std::set<int32_t>& ids)
{
    IDCollectorFunctor collector(ids);
    collector.GenerateInstanceID(object.GetInstanceID(), kStrongPPtrMask);
}
