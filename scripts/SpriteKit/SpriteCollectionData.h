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
#include "scripts/SpriteKit/SpriteSizing.h"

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

    // ---- collections built while the program runs (SpriteCollectionBuilder.cpp) ----
    // Regions are pixel rectangles with y counted from the top of the atlas;
    // anchors are pixel points inside each sprite's frame, y from the top.
    // A null names, regions or anchors array raises NullReferenceException;
    // names, anchors, frames or rotation flags shorter than the regions
    // raise the index error. Frames and rotation flags may be null. Without
    // the kit's unlit shader nothing is built: an error is logged and the
    // answer is null.
    static zembla::Ref<zorpSpriteCollectionData>
    CreateFromTexture(zembla::Ref<OrvexEngine::Texture> texture, zembla::Ref<zorpSpriteSizing> sizing,
                      ArrayRef<zembla::Ref<zembla::String>> names, ArrayRef<OrvexEngine::Rect> regions,
                      ArrayRef<Vector2> anchors);
    static zembla::Ref<zorpSpriteCollectionData> CreateFromTexture(zembla::Ref<OrvexEngine::Texture> texture,
                                                                   zembla::Ref<zorpSpriteSizing> sizing,
                                                                   OrvexEngine::Rect region, Vector2 anchor);
    static zembla::Ref<zorpSpriteCollectionData>
    CreateFromTexture(zembla::Ref<OrvexEngine::Texture> texture, zembla::Ref<zorpSpriteSizing> sizing,
                      ArrayRef<zembla::Ref<zembla::String>> names, ArrayRef<OrvexEngine::Rect> regions,
                      ArrayRef<OrvexEngine::Rect> frames, ArrayRef<Vector2> anchors, int32_t atlasWidth,
                      int32_t atlasHeight, ArrayRef<bool> rotated);
    // The same on the given game object (null makes a new one).
    static zembla::Ref<zorpSpriteCollectionData>
    CreateFromTexture(zembla::Ref<OrvexEngine::GameObject> target, zembla::Ref<OrvexEngine::Texture> texture,
                      zembla::Ref<zorpSpriteSizing> sizing, ArrayRef<zembla::Ref<zembla::String>> names,
                      ArrayRef<OrvexEngine::Rect> regions, ArrayRef<OrvexEngine::Rect> frames,
                      ArrayRef<Vector2> anchors, int32_t atlasWidth, int32_t atlasHeight,
                      ArrayRef<bool> rotated);
    // The sprites a texture packer's line text lists over the texture. An
    // "s" or "o" line of fewer than five items raises the index error, an
    // item that is not a whole number FormatException; nothing is built then.
    static zembla::Ref<zorpSpriteCollectionData>
    CreateFromTexturePacker(zembla::Ref<zorpSpriteSizing> sizing, zembla::Ref<zembla::String> packerText,
                            zembla::Ref<OrvexEngine::Texture> texture);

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
