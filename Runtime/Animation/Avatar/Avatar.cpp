/*
 * Loads an avatar's skeleton constant, checks it and decides whether others may use it. A read
 * places the constant in the avatar's own allocator through TransferConstant and ends in
 * ValidateConstant, whose verdict in m_AvatarValid makes GetAsset return the constant or null. A
 * human map of the wrong length passes that first check but keeps the avatar unusable until
 * CheckConsistency has rebuilt the map, so that call has to follow the read. Objects linked in
 * m_Dependents are told after loading and again before destruction.
 */
#include "Runtime/Animation/Avatar/Avatar.h"

#include <cstdio>
#include <new>
#include <type_traits>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Serialize/TransferInstantiation.h"

Avatar::Avatar(MemoryLabel label, CreationMode mode) : NamedObject(label, mode), m_Dependents(this) {}

Avatar::~Avatar()
{
    m_Dependents.Clear();
    m_TOS.clear();
    // The constant lies inside the allocator's blocks, so the pointer and the flag are dropped
    // before Release takes the memory away. Nothing deletes the constant separately.
    m_Avatar = nullptr;
    m_AvatarValid = false;
    m_AvatarAllocator.Release();
}

void Avatar::RegisterClass()
{
    RegisterBaseClassIfNeeded(NamedObject::kClassID);
    RegisterObjectClass(kClassID, NamedObject::kClassID, "Avatar", sizeof(Avatar),
                        &ProduceObjectOfClass<Avatar>, false);
}

void Avatar::CleanupBeforeDestroy()
{
    // The message goes out while the links still exist; after Clear it would reach nobody.
    m_Dependents.SendMessageToAll(kOnDidModifyAvatar);
    m_Dependents.Clear();
    NamedObject::CleanupBeforeDestroy();
}

void Avatar::AwakeAfterLoad(int awakeMode)
{
    NamedObject::AwakeAfterLoad(awakeMode);
    m_Dependents.SendMessageToAll(kOnDidModifyAvatar);
}

bool Avatar::IsHuman() const
{
    return m_Avatar != nullptr && kinetra::IsHumanoid(*m_Avatar);
}

void Avatar::CheckConsistency()
{
    NamedObject::CheckConsistency();
    if (m_Avatar == nullptr || !kinetra::IsHumanoid(*m_Avatar))
        return;
    const kinetra::Skeleton& humanSkeleton = *m_Avatar->m_Human->m_Skeleton;
    const uint32_t nodes = humanSkeleton.m_Count;
    // Only the lengths are compared, so a map of the right length is kept entry for entry. With 52
    // nodes and a stored map of 50, a new array of 52 is built.
    if (nodes == m_Avatar->m_HumanSkeletonIndexCount)
        return;
    int32_t* map = kinetra::memory::AllocateArray<int32_t>(m_AvatarAllocator, nodes, 4);
    if (map == nullptr)
    {
        ErrorStringObject("The avatar's human map could not be rebuilt: the avatar has no runtime data.",
                          GetInstanceID());
        m_AvatarValid = false;
        return;
    }
    // The old entries stay in the allocator with the rest of the blob.
    for (uint32_t i = 0; i < nodes; ++i)
        map[i] = 0;
    if (!m_Avatar->m_AvatarSkeleton.IsNull())
        kinetra::BuildSkeletonIndexMap(humanSkeleton, *m_Avatar->m_AvatarSkeleton, map);
    else
        for (uint32_t i = 0; i < nodes; ++i)
            map[i] = -1;
    // The new array and its count have to be in place before the strict check, which judges the
    // constant as it then stands and can make the avatar usable.
    m_Avatar->m_HumanSkeletonIndexArray.Set(map);
    m_Avatar->m_HumanSkeletonIndexCount = nodes;
    ValidateConstant(false);
}

void Avatar::ValidateConstant(bool allowHumanMapRepair)
{
    // Starting from false means that each early return below leaves GetAsset returning null.
    m_AvatarValid = false;
    if (m_Avatar == nullptr)
        return;
    char problem[160] = {};
    // When repair is allowed, a constant that passes here is tested again strictly. Passing only
    // the lenient test logs no error but leaves the avatar unusable for now.
    if (!kinetra::IsAvatarConstantConsistent(*m_Avatar, allowHumanMapRepair, problem, sizeof(problem)))
    {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "The avatar '%s' (instance ID %d) is refused: %s. The avatar has no runtime data.",
                      GetName(), GetInstanceID(), problem);
        ErrorStringObject(message, GetInstanceID());
        return;
    }
    // A human map of another length waits for CheckConsistency.
    m_AvatarValid =
        allowHumanMapRepair ? kinetra::IsAvatarConstantConsistent(*m_Avatar, false, nullptr, 0) : true;
}

template <class TransferFunction> void Avatar::TransferConstant(TransferFunction& transfer)
{
    if (m_Avatar == nullptr)
    {
        // The stored size is a hint: a size beyond what the stream still
        // holds cannot be the constant's and reserves nothing.
        if constexpr (TransferFunction::kIsReading)
        {
            if (m_AvatarSize != 0 && m_AvatarSize <= transfer.GetCachedReader().GetBytesLeft())
                m_AvatarAllocator.Reserve(m_AvatarSize);
        }
        else if constexpr (TransferFunction::kIsWriting)
        {
            if (m_AvatarSize != 0)
                m_AvatarAllocator.Reserve(m_AvatarSize);
        }
        void* memory =
            m_AvatarAllocator.Allocate(sizeof(kinetra::AvatarConstant), alignof(kinetra::AvatarConstant));
        if (memory == nullptr)
        {
            ErrorStringObject("The avatar's constant could not be allocated: the avatar has no runtime data.",
                              GetInstanceID());
            if constexpr (TransferFunction::kIsReading)
                transfer.GetCachedReader().ReportCorruptedOnce();
            return;
        }
        // Built in place once per avatar; a later transfer finds m_Avatar set and works on the
        // same constant.
        m_Avatar = new (memory) kinetra::AvatarConstant();
    }
    // Transfers that have m_UserData carry the allocator in it for this one call. The former value
    // is put back so that an enclosing user of the field finds its own data again.
    if constexpr (requires { transfer.m_UserData; })
    {
        void* previous = transfer.m_UserData;
        transfer.m_UserData = static_cast<kinetra::memory::Allocator*>(&m_AvatarAllocator);
        transfer.Transfer(*m_Avatar, "m_Avatar");
        transfer.m_UserData = previous;
    }
    else
        transfer.Transfer(*m_Avatar, "m_Avatar");
    if constexpr (TransferFunction::kIsReading)
        ValidateConstant(true);
}

template <class TransferFunction> void Avatar::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // The size has to come before the constant, because TransferConstant uses it to reserve
    // memory.
    transfer.Transfer(m_AvatarSize, "m_AvatarSize");
    // The constant and the texts hold no object references.
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        TransferConstant(transfer);
        transfer.Transfer(m_TOS, "m_TOS");
    }
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Avatar)
