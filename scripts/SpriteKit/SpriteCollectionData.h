#pragma once

// zorpSpriteCollectionData: a collection of sprites, the component every
// sprite kind reads its entries from. A collection may stand in for
// per-platform variants, loaded by resource key; every look-up goes through
// the effective data, which is prepared once (material slots, live material
// copies, atlas pages decoded from PNG text assets) and indexed by sprite name
// on the first look-up by name. What it makes at run time carries the kit's
// hide flags and is destroyed with it. Main thread only.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Dictionary.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Resources.h"
#include "managed/OrvexEngine/Texture.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "scripts/SpriteKit/SpriteEntry.h"

namespace sprite_kit
{
class zorpSpriteCollectionData : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpSpriteCollectionData, OrvexEngine::MonoBehaviour)
public:
    // The version data built at run time carries.
    static constexpr int32_t kRuntimeDataVersion = 3;
    // The suffix the authoring tool gives the objects it writes collections to.
    static constexpr const char* kDataObjectSuffix = " Data";

    void Ctor();

    // The data object really used: this one, or the variant of the current
    // platform loaded by its resource key; prepared (Init) before it is
    // returned. A variant that does not load raises NullReferenceException.
    zembla::Ref<zorpSpriteCollectionData> Effective();
    // One-time preparation of this object: live materials (copies when the
    // pages are decoded here), decoded atlas pages, each entry's live material.
    // A material slot or page number out of range raises the index error.
    void Init();
    // Sets every entry's material slot from its atlas material, once; logs an
    // error and changes nothing when the collection has no material at all.
    void ResolveMaterialSlots();

    int32_t get_SpriteCount();
    // The id of the first entry of that name, else the default.
    int32_t IndexOfSpriteName(zembla::Ref<zembla::String> name);
    int32_t IndexOfSpriteName(zembla::Ref<zembla::String> name, int32_t defaultId);
    zembla::Ref<zorpSpriteEntry> GetEntryByName(zembla::Ref<zembla::String> name);
    bool IsValidSpriteId(int32_t id);
    zembla::Ref<zorpSpriteEntry> get_FirstValidEntry();
    int32_t get_FirstValidSpriteId();

    // Destroys the decoded pages of the effective data and of this object and
    // forgets the effective data; the next Effective prepares it again.
    void ReleasePlatformData();
    void DestroyLiveTextures();
    // Unloads the stored atlas textures of the effective data and destroys its
    // decoded pages.
    void UnloadTextures();

    bool get_builtAtRuntime() { return builtAtRuntime; }
    void set_builtAtRuntime(bool value) { builtAtRuntime = value; }

    void OnDestroy();

    int32_t dataVersion;
    bool materialSlotsResolved;
    bool usesPngTextures;
    ArrayRef<zembla::Ref<zorpSpriteEntry>> entries;
    zembla::Ref<zembla::Dictionary<zembla::Ref<zembla::String>, int32_t>> entryIndexByName;
    bool colorsPremultiplied;
    zembla::Ref<OrvexEngine::Material> mainMaterial;
    ArrayRef<zembla::Ref<OrvexEngine::Material>> materials;
    ArrayRef<zembla::Ref<OrvexEngine::Material>> liveMaterials;
    ArrayRef<zembla::Ref<OrvexEngine::Texture2D>> liveTextures;
    ArrayRef<zembla::Ref<OrvexEngine::Texture>> textures;
    ArrayRef<zembla::Ref<OrvexEngine::TextAsset>> pngTextures;
    ArrayRef<int32_t> materialTexturePage;
    OrvexEngine::FilterMode textureFilter;
    bool textureMipmaps;
    bool authoringSwitch;
    zembla::Ref<zembla::String> authoringText1;
    zembla::Ref<zembla::String> collectionName;
    zembla::Ref<zembla::String> authoringText2;
    int32_t authoringNumber;
    float inverseOrthoSize;
    float halfReferenceHeight;
    int32_t buildStamp;
    zembla::Ref<zembla::String> authoringText3;
    bool authoringFlag2;
    bool hasPlatformVariants;
    ArrayRef<zembla::Ref<zembla::String>> platformNames;
    ArrayRef<zembla::Ref<zembla::String>> platformResourceKeys;
    zembla::Ref<zorpSpriteCollectionData> effectiveData;
    bool builtAtRuntime;

private:
    void BuildNameIndex();
};
} // namespace sprite_kit
