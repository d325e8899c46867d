/*
 * Checks which assets survive an unload pass. The references form a chain from a component in the
 * scene to a material and on to a texture, next to one asset kept by a flag and one that nothing
 * refers to. Survival is tested by instance ID, since the objects themselves may be gone.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Objects/GarbageCollection/GenericSlowGarbageCollector.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"

namespace
{
// An asset that may refer to another one.
class LinkedAsset : public NamedObject
{
public:
    LinkedAsset(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}
    // Reports the link, so that code walking references through a PPtrRemap can get from this
    // asset to the next.
    void TransferRemap(PPtrRemap& transfer) override { transfer.Transfer(m_Next, "m_Next"); }
    PPtr<Object> m_Next;
};

// A scene component that refers to an asset.
class AssetUser : public Component
{
public:
    AssetUser(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    void TransferRemap(PPtrRemap& transfer) override { transfer.Transfer(m_Asset, "m_Asset"); }
    PPtr<Object> m_Asset;
};

LinkedAsset& MakeAsset(int hideFlags = 0)
{
    LinkedAsset* asset = static_cast<LinkedAsset*>(
        AllocateInstanceID(ProduceObjectOfClass<LinkedAsset>(kMemBaseObject, kCreationModeRegister)));
    asset->SetHideFlags(hideFlags);
    return *asset;
}

bool IsAlive(int32_t instanceID)
{
    // Looks only at the map, so it also works for an ID whose object has been destroyed.
    return GetInstanceIDMap()->Find(instanceID) != nullptr;
}
} // namespace

TEST(UnusedAsset, ReachableAndKeptAssetsSurviveTheRestIsUnloaded)
{
    LinkedAsset& texture = MakeAsset();
    LinkedAsset& material = MakeAsset();
    material.m_Next = PPtr<Object>(&texture);
    LinkedAsset& kept = MakeAsset(32); // hide flag 32 is the kept bit (19) of the flags word
    LinkedAsset& orphan = MakeAsset();
    // Taken while all four are alive; the orphan's reference must not be used after the first
    // pass.
    const int32_t ids[] = {texture.GetInstanceID(), material.GetInstanceID(), kept.GetInstanceID(),
                           orphan.GetInstanceID()};

    GameObject* scene = MakeGameObject("Renderer");
    AssetUser* user = static_cast<AssetUser*>(
        AllocateInstanceID(ProduceObjectOfClass<AssetUser>(kMemBaseObject, kCreationModeRegister)));
    scene->AttachComponent(*user);
    user->m_Asset = PPtr<Object>(&material);

    // The texture survives only by way of the material, as the component does not refer to it
    // directly.
    UnloadUnusedAssets(false);
    EXPECT_TRUE(IsAlive(ids[0]));
    EXPECT_TRUE(IsAlive(ids[1]));
    EXPECT_TRUE(IsAlive(ids[2]));
    EXPECT_FALSE(IsAlive(ids[3]));

    // Once nothing refers to the material, it and its texture go; the kept one stays.
    user->m_Asset = PPtr<Object>();
    UnloadUnusedAssets(false);
    EXPECT_FALSE(IsAlive(ids[0]));
    EXPECT_FALSE(IsAlive(ids[1]));
    EXPECT_TRUE(IsAlive(ids[2]));
    UnloadUnusedAssets(false);
    EXPECT_TRUE(IsAlive(ids[2]));

    DestroyObjectImmediate(scene, 0);
    // No pass unloads the kept asset, so the test has to destroy it.
    DestroyObjectImmediate(&kept, 0);
}
