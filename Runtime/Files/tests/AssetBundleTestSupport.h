#pragma once

#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Object.h"

// The start-up registered the class; the derivation table is (re)built here
// because the Files test program may not have run the class list yet.
inline void EnsureAssetBundleClassRegistered()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    InitializeClassRegistry();
}

inline AssetBundle* NewAssetBundle(int32_t instanceID = 0)
{
    EnsureAssetBundleClassRegistered();
    Object* object = ProduceObject(AssetBundle::kClassID, instanceID, kMemBaseObject, kCreationModeRegister);
    return static_cast<AssetBundle*>(object);
}

inline AssetInfo MakeAssetInfo(int32_t preloadIndex, int32_t preloadSize, int32_t instanceID)
{
    AssetInfo info;
    info.preloadIndex = preloadIndex;
    info.preloadSize = preloadSize;
    info.asset = PPtr<Object>(instanceID);
    return info;
}
