#pragma once

// A resource table of the test's own in the resource manager's slot, and the
// kit-system statics cleared, for tests of keyed loads. Assets made through it
// are destroyed afterwards and the previous table is put back.

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/ScopedResourceTable.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/SpriteKit/KitSystem.h"

#include <string>
#include <vector>

namespace sprite_kit_test
{
inline ::Object* NativeOf(OrvexEngine::Object* object)
{
    return ScriptingObjectGetCachedPtr(FromManagedObject(object));
}

template <class T> zembla::Ref<T> CreateAsset()
{
    zembla::Ref<OrvexEngine::ScriptableObject> created =
        OrvexEngine::ScriptableObject::CreateInstanceFromType(
            zembla::Ref<zembla::Object>(reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<T>())));
    return zembla::Ref<T>::FromObject(created.AsObject());
}

class KitResources
{
public:
    KitResources()
    {
        sprite_kit::zorpKitSystem::instance = nullptr;
        sprite_kit::zorpKitSystem::currentPlatform = nullptr;
    }
    ~KitResources()
    {
        sprite_kit::zorpKitSystem::instance = nullptr;
        sprite_kit::zorpKitSystem::currentPlatform = nullptr;
        for (::Object* object : m_Assets)
            DestroyObjectImmediate(object, 0);
    }
    KitResources(const KitResources&) = delete;
    KitResources& operator=(const KitResources&) = delete;

    // Lists the asset in the resource table under the path.
    void List(const std::string& path, OrvexEngine::Object* asset) { m_Table.List(path, NativeOf(asset)); }
    // A script asset destroyed after the test.
    template <class T> zembla::Ref<T> Made()
    {
        zembla::Ref<T> asset = CreateAsset<T>();
        m_Assets.push_back(NativeOf(asset.Get()));
        return asset;
    }
    void Track(OrvexEngine::Object* asset) { m_Assets.push_back(NativeOf(asset)); }
    // A holder listed under the resource name, wrapping the object.
    zembla::Ref<sprite_kit::zorpResourceHolder> Holder(const char* resourceName, OrvexEngine::Object* wrapped)
    {
        zembla::Ref<sprite_kit::zorpResourceHolder> holder = Made<sprite_kit::zorpResourceHolder>();
        holder->asset = wrapped;
        List(std::string(sprite_kit::kResourceHolderFolder) + resourceName, holder.Get());
        return holder;
    }
    // Settings listed where the kit looks for them, with one entry per
    // (key, resource name) pair.
    zembla::Ref<sprite_kit::zorpKitSystem>
    Settings(std::initializer_list<std::pair<const char*, const char*>> keyed)
    {
        zembla::Ref<sprite_kit::zorpKitSystem> settings = Made<sprite_kit::zorpKitSystem>();
        settings->resources = zembla::Array<zembla::Ref<sprite_kit::zorpResourceEntry>>::New(
            static_cast<int32_t>(keyed.size()));
        int32_t i = 0;
        for (const auto& [key, resourceName] : keyed)
        {
            zembla::Ref<sprite_kit::zorpResourceEntry> entry = zembla::New<sprite_kit::zorpResourceEntry>();
            entry->assetKey = zembla::String::FromUtf8(key);
            entry->resourceName = zembla::String::FromUtf8(resourceName);
            (*settings->resources)[i++] = entry;
        }
        List(sprite_kit::kKitSystemResourcePath, settings.Get());
        return settings;
    }

private:
    ScopedResourceTable m_Table;
    std::vector<::Object*> m_Assets;
};
} // namespace sprite_kit_test
