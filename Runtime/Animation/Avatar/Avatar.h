#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Animation/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Player/Objects/ObjectLinkList.h"

// The skeleton an animator drives and, for humanoids, the human on top of it
// (class 90). Its avatar constant lives in chained blocks of its own; a read
// constant whose indices leave their skeletons is refused, so the animators
// only ever see a constant they can index safely. Objects that derive data
// from the avatar link their list into its dependents and hear
// "OnDidModifyAvatar". Main thread (or the loading thread) only.
class Avatar : public NamedObject
{
public:
    static constexpr int kClassID = 90;
    static const char* GetTypeString() { return "Avatar"; }

    Avatar(MemoryLabel label, CreationMode mode);
    ~Avatar() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    // Rebuilds the human map when its length differs from the human
    // skeleton's node count.
    void CheckConsistency() override;
    static void RegisterClass();

    // The constant, or null when there is none or it was refused.
    const kinetra::AvatarConstant* GetAsset() const { return m_AvatarValid ? m_Avatar : nullptr; }
    // A constant with a human whose skeleton has nodes.
    bool IsHuman() const;
    // Links the dependent's list and this avatar's dependents to each other.
    void AddObjectUser(ObjectLinkList& userList) { ObjectLinkList::AddLink(userList, m_Dependents); }
    ObjectLinkList& GetDependents() { return m_Dependents; }

    uint32_t GetAvatarSize() const { return m_AvatarSize; }
    void SetAvatarSize(uint32_t size) { m_AvatarSize = size; }
    const kinetra::memory::ChainedAllocator& GetAvatarAllocator() const { return m_AvatarAllocator; }
    // The constant as read, refused or not (tools and tests).
    kinetra::AvatarConstant* GetStoredConstant() { return m_Avatar; }

    // Text kept for 32-bit IDs; the first text of a key wins.
    std::map<uint32_t, EngineString> m_TOS;

private:
    template <class TransferFunction> void TransferConstant(TransferFunction& transfer);
    // Checks the constant's indices; `allowHumanMapRepair` accepts a human
    // map of another length, which keeps the constant unusable until
    // CheckConsistency has rebuilt it.
    void ValidateConstant(bool allowHumanMapRepair);

    kinetra::memory::ChainedAllocator m_AvatarAllocator;
    kinetra::AvatarConstant* m_Avatar = nullptr;
    uint32_t m_AvatarSize = 0;
    bool m_AvatarValid = false;
    ObjectLinkList m_Dependents;
};
