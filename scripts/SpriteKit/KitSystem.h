#pragma once

// zorpKitSystem: the kit's settings asset, loaded from the application's
// resources (or made in memory when there is none). It lists the asset
// platforms (resolution variants of collections and fonts) and a table of
// resources that kit data names by key; keyed loads go through holder assets
// in a resource folder of their own, so that data can name an asset without
// a reference that would keep it loaded. The static current platform selects
// which variants fonts and collections load. Main thread only.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Component.h"

namespace sprite_kit
{
// Resource path of the settings asset, and folder of the holder assets.
constexpr const char* kKitSystemResourcePath = "SpriteKit/zorpKitSystem";
constexpr const char* kResourceHolderFolder = "SpriteKit/Resources/";

// One resolution variant of the kit's assets.
class zorpAssetPlatform : public zembla::Object
{
    ZEMBLA_CLASS(zorpAssetPlatform, zembla::Object)
public:
    void Ctor();
    void Ctor(zembla::Ref<zembla::String> platformName, float platformScale);

    zembla::Ref<zembla::String> name;
    float scale;
};

// An asset that kit data names by key, found under its resource name.
class zorpResourceEntry : public zembla::Object
{
    ZEMBLA_CLASS(zorpResourceEntry, zembla::Object)
public:
    void Ctor();

    zembla::Ref<zembla::String> assetPath;
    zembla::Ref<zembla::String> assetKey;
    zembla::Ref<zembla::String> resourceName;
};

// The asset a keyed resource wraps.
class zorpResourceHolder : public OrvexEngine::ScriptableObject
{
    ZEMBLA_CLASS(zorpResourceHolder, OrvexEngine::ScriptableObject)
public:
    zembla::Ref<OrvexEngine::Object> asset;
};

class zorpKitSystem : public OrvexEngine::ScriptableObject
{
    ZEMBLA_CLASS(zorpKitSystem, OrvexEngine::ScriptableObject)
public:
    // The three default platforms at scales 1, 2 and 4; no resources.
    void Ctor();

    // The settings asset: loaded, or else made, on first use; kept across
    // scene loads.
    static zembla::Ref<zorpKitSystem> KitInstance();
    // The settings asset when it is loaded or can be; never makes one.
    static zembla::Ref<zorpKitSystem> KitInstanceIfLoaded();

    // The selected platform's name; empty until one is selected.
    static zembla::Ref<zembla::String> get_CurrentPlatform();
    // Stores a different name; true when it changed.
    static bool set_CurrentPlatform(zembla::Ref<zembla::String> value);

    // The platform of that name (ordinal) in the loaded settings; null
    // without settings or without a match.
    static zembla::Ref<zorpAssetPlatform> FindPlatform(zembla::Ref<zembla::String> platformName);

    // The asset of the first resource entry with that key (ordinal), when it
    // is a T; else null.
    template <class T> static zembla::Ref<T> LoadByKey(zembla::Ref<zembla::String> key)
    {
        return AsType<T>(LoadObjectByKey(key));
    }
    // The asset the holder of that resource name wraps, when it is a T; else null.
    template <class T> static zembla::Ref<T> LoadResource(zembla::Ref<zembla::String> name)
    {
        return AsType<T>(LoadHeldObject(name));
    }

    static zembla::Ref<OrvexEngine::Object> LoadObjectByKey(zembla::Ref<zembla::String> key);
    // On this settings asset: the asset of its first resource entry with that
    // key (ordinal), empty slots skipped; null without one.
    zembla::Ref<OrvexEngine::Object> ObjectByKey(zembla::Ref<zembla::String> key);
    // The same, when it is a T.
    template <class T> zembla::Ref<T> ResourceByKey(zembla::Ref<zembla::String> key)
    {
        return AsType<T>(ObjectByKey(key));
    }
    // The resource key of the current platform's variant: the key beside the
    // first name equal to the current platform (ordinal), or the first key
    // when no name matches or the matching key is empty.
    static zembla::Ref<zembla::String>
    VariantKey(const zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>>& names,
               const zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>>& keys);
    static zembla::Ref<OrvexEngine::Object> LoadHeldObject(zembla::Ref<zembla::String> name);

    zembla::Ref<zembla::Array<zembla::Ref<zorpAssetPlatform>>> platforms;
    zembla::Ref<zembla::Array<zembla::Ref<zorpResourceEntry>>> resources;

    static zembla::Ref<zorpKitSystem> instance;
    static zembla::Ref<zembla::String> currentPlatform;

private:
    template <class T> static zembla::Ref<T> AsType(zembla::Ref<OrvexEngine::Object> found)
    {
        if (found == nullptr ||
            !zembla::ClassIsSubclassOf(found->GetManagedClass(), zembla::ClassOf<T>(), true))
            return nullptr;
        return zembla::Ref<T>::FromObjectUnchecked(found.AsObject());
    }
};
} // namespace sprite_kit
