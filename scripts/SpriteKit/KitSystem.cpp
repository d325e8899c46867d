/*
 * Finds the kit's one settings object and uses it to turn string keys into loaded assets. A key is
 * matched against the settings' resource entries, the entry's resource name leads to a holder
 * object in the resources, and the holder's asset is the result. Callers with per-platform data
 * first pick a key by the current platform name. The settings instance and that platform name are
 * static state shared by all callers, and both are filled on first use, so no set-up call is
 * needed.
 */
#include "scripts/SpriteKit/KitSystem.h"
#include "scripts/SpriteKit/KitObjects.h"

#include "managed/OrvexEngine/Resources.h"

namespace sprite_kit
{
using OrvexEngine::Resources;
using zembla::Array;
using zembla::Ref;
using zembla::String;

// Can still hold a handle after the engine object is destroyed, so readers test it with IsLive and
// not against null.
Ref<zorpKitSystem> zorpKitSystem::instance;
Ref<String> zorpKitSystem::currentPlatform;

namespace
{
// Not unloaded as unused; and, for what the kit makes, never saved.
constexpr int32_t kHideFlagsKeepLoaded = 32;
// Contains the keep-loaded bit as well: 52 & 32 is 32.
constexpr int32_t kHideFlagsKitCreated = 52;

template <class T> Ref<zembla::Object> TypeArgument()
{
    return Ref<zembla::Object>(reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<T>()));
}

// The settings asset in the resources, or null; an object of another type
// counts as none.
Ref<zorpKitSystem> LoadSettings()
{
    Ref<OrvexEngine::Object> loaded =
        Resources::Load(String::FromUtf8(kKitSystemResourcePath), TypeArgument<zorpKitSystem>());
    if (loaded == nullptr ||
        !zembla::ClassIsSubclassOf(loaded->GetManagedClass(), zembla::ClassOf<zorpKitSystem>(), true))
        return nullptr;
    // The unchecked cast relies on the class test just above, so keep the two together.
    return Ref<zorpKitSystem>::FromObjectUnchecked(loaded.AsObject());
}
} // namespace

void zorpAssetPlatform::Ctor()
{
    scale = 1.0f;
}

void zorpAssetPlatform::Ctor(Ref<String> platformName, float platformScale)
{
    name = platformName;
    scale = platformScale;
}

void zorpResourceEntry::Ctor()
{
    assetPath = String::Empty();
    assetKey = String::Empty();
    resourceName = String::Empty();
}

void zorpKitSystem::Ctor()
{
    // Default platforms, where the scale equals the number in the name, for example "2x" with 2.0.
    platforms = Array<Ref<zorpAssetPlatform>>::New(3);
    (*platforms)[0] = zembla::New<zorpAssetPlatform>(String::FromUtf8("1x"), 1.0f);
    (*platforms)[1] = zembla::New<zorpAssetPlatform>(String::FromUtf8("2x"), 2.0f);
    (*platforms)[2] = zembla::New<zorpAssetPlatform>(String::FromUtf8("4x"), 4.0f);
    resources = Array<Ref<zorpResourceEntry>>::New(0);
}

// Returns the live cached settings, else the asset from the resources, else a newly created
// object. The result is cached, so changes made to it at run time are seen by later callers.
Ref<zorpKitSystem> zorpKitSystem::KitInstance()
{
    if (IsLive(instance.Get()))
        return instance;
    // The asset survives scene loads by staying out of the unused-asset
    // sweep (the scene manager's own mark takes game objects only); one made
    // here is also never saved.
    Ref<zorpKitSystem> settings = LoadSettings();
    if (settings != nullptr)
    {
        // The bit is OR-ed in so that flags already set survive: 1 becomes 33, and 33 stays 33.
        settings->set_hideFlags(
            static_cast<OrvexEngine::HideFlags>(settings->get_hideFlags() | kHideFlagsKeepLoaded));
    }
    else
    {
        Ref<OrvexEngine::ScriptableObject> created =
            OrvexEngine::ScriptableObject::CreateInstanceFromType(TypeArgument<zorpKitSystem>());
        settings = Ref<zorpKitSystem>::FromObject(created.AsObject());
        if (settings != nullptr)
            settings->set_hideFlags(static_cast<OrvexEngine::HideFlags>(kHideFlagsKitCreated));
    }
    // If creation gave null, null is stored and the next call goes through the whole search again.
    instance = settings;
    return instance;
}

// Unlike KitInstance, this creates nothing, leaves the cache unset and does not touch the hide
// flags. Without a live instance it asks the resources on every call and may return null.
Ref<zorpKitSystem> zorpKitSystem::KitInstanceIfLoaded()
{
    if (IsLive(instance.Get()))
        return instance;
    return LoadSettings();
}

Ref<String> zorpKitSystem::get_CurrentPlatform()
{
    if (currentPlatform == nullptr)
        currentPlatform = String::Empty();
    return currentPlatform;
}

// Returns true only when the stored name was replaced, so a caller can skip platform-dependent
// work on false.
bool zorpKitSystem::set_CurrentPlatform(Ref<String> value)
{
    if (String::op_Equality(get_CurrentPlatform(), value))
        return false;
    currentPlatform = value;
    return true;
}

// Null means no settings, no platform list or no matching name. Asking for a platform never brings
// a settings object into being.
Ref<zorpAssetPlatform> zorpKitSystem::FindPlatform(Ref<String> platformName)
{
    Ref<zorpKitSystem> settings = KitInstanceIfLoaded();
    if (settings == nullptr || settings->platforms == nullptr)
        return nullptr;
    for (Ref<zorpAssetPlatform>& platform : *settings->platforms)
        if (platform != nullptr && String::op_Equality(platform->name, platformName))
            return platform;
    return nullptr;
}

Ref<OrvexEngine::Object> zorpKitSystem::LoadObjectByKey(Ref<String> key)
{
    Ref<zorpKitSystem> settings = KitInstance();
    return settings != nullptr ? settings->ObjectByKey(key) : nullptr;
}

// The first entry with the key decides. If its holder fails to load the result is null, and later
// entries with the same key are not tried.
Ref<OrvexEngine::Object> zorpKitSystem::ObjectByKey(Ref<String> key)
{
    if (resources == nullptr)
        return nullptr;
    for (Ref<zorpResourceEntry>& entry : *resources)
        if (entry != nullptr && String::op_Equality(entry->assetKey, key))
            return LoadHeldObject(entry->resourceName);
    return nullptr;
}

// The arrays run in parallel: with names "1x", "2x" and current platform "2x", keys[1] is chosen.
// Neither array may be null, keys must reach as far as any matching name, and it needs at least
// one element for the fallback.
Ref<String> zorpKitSystem::VariantKey(const Ref<zembla::Array<Ref<String>>>& names,
                                      const Ref<zembla::Array<Ref<String>>>& keys)
{
    Ref<String> platform = get_CurrentPlatform();
    Ref<String> key;
    for (int32_t i = 0; i < names->Length(); ++i)
    {
        if (String::op_Equality((*names)[i], platform))
        {
            key = (*keys)[i];
            break;
        }
    }
    // Covers both no matching platform and a match whose key was left blank; either way the first
    // key stands in.
    if (String::IsNullOrEmpty(key))
        key = (*keys)[0];
    return key;
}

// Loads the holder by folder plus name and returns the object it refers to, not the holder itself.
// A missing resource or one of another type gives null.
Ref<OrvexEngine::Object> zorpKitSystem::LoadHeldObject(Ref<String> name)
{
    Ref<String> path = String::Concat(String::FromUtf8(kResourceHolderFolder), name);
    Ref<OrvexEngine::Object> loaded = Resources::Load(path, TypeArgument<zorpResourceHolder>());
    if (loaded == nullptr ||
        !zembla::ClassIsSubclassOf(loaded->GetManagedClass(), zembla::ClassOf<zorpResourceHolder>(), true))
        return nullptr;
    return Ref<zorpResourceHolder>::FromObjectUnchecked(loaded.AsObject())->asset;
}

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
// For the two plain data types kept in the settings' arrays; the holder and the settings, which
// are loaded as engine objects, are described as public only.
constexpr uint32_t kSerializable = zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<zorpAssetPlatform>& c)
{
    c.Name("", "zorpAssetPlatform").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, zorpAssetPlatform, name, kPublic);
    ZEMBLA_FIELD(c, zorpAssetPlatform, scale, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpResourceEntry>& c)
{
    c.Name("", "zorpResourceEntry").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, zorpResourceEntry, assetPath, kPublic);
    ZEMBLA_FIELD(c, zorpResourceEntry, assetKey, kPublic);
    ZEMBLA_FIELD(c, zorpResourceEntry, resourceName, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpResourceHolder>& c)
{
    c.Name("", "zorpResourceHolder").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, zorpResourceHolder, asset, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpKitSystem>& c)
{
    c.Name("", "zorpKitSystem").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, zorpKitSystem, platforms, kPublic);
    ZEMBLA_FIELD(c, zorpKitSystem, resources, kPublic);
    // Statics are registered by address under a literal name, so renaming the member means
    // changing the string too.
    c.StaticField("instance", &zorpKitSystem::instance, zembla::kFieldAttrPrivate);
    c.StaticField("currentPlatform", &zorpKitSystem::currentPlatform, zembla::kFieldAttrPrivate);
}

ZEMBLA_REGISTER(zorpAssetPlatform);
ZEMBLA_REGISTER(zorpResourceEntry);
ZEMBLA_REGISTER(zorpResourceHolder);
ZEMBLA_REGISTER(zorpKitSystem);
} // namespace sprite_kit
