/*
 * Serves sprite look-ups from a collection that may stand for itself or hand over to a platform
 * variant. Look-ups go through Effective, which picks and caches the collection to use and runs
 * Init on it, so materials are ready before entries are read. Init works once and takes a non-null
 * liveMaterials as its sign of being done; the name index is likewise built on first need.
 * Textures and material copies made from embedded image data belong to the collection and are
 * destroyed with it, while stored materials are destroyed only if the collection was built at run
 * time.
 */
#include "scripts/SpriteKit/SpriteCollectionData.h"

#include "managed/OrvexEngine/Debug.h"
#include "scripts/SpriteKit/KitSystem.h"

namespace sprite_kit
{
using OrvexEngine::Material;
using OrvexEngine::Texture2D;
using zembla::Array;
using zembla::Dictionary;
using zembla::Ref;
using zembla::String;

namespace
{
// Not saved, not unloaded as unused: what the kit makes at run time.
constexpr int32_t kHideFlagsKitCreated = 52;

// Objects marked this way are not cleaned up as unused, so the collection has to destroy them
// itself through DestroyAll.
void MarkKitCreated(OrvexEngine::Object* object)
{
    object->set_hideFlags(static_cast<OrvexEngine::HideFlags>(kHideFlagsKitCreated));
}

// Accepts a null array and empty slots. The array keeps its references to the destroyed objects,
// so a caller that goes on using it must replace it.
template <class T> void DestroyAll(const ArrayRef<Ref<T>>& objects)
{
    if (objects == nullptr)
        return;
    for (Ref<T>& object : *objects)
        if (object != nullptr)
            OrvexEngine::Object::DestroyImmediate(object.Get());
}
} // namespace

void zorpSpriteCollectionData::Ctor()
{
    liveTextures = Array<Ref<Texture2D>>::New(0);
    pngTextures = Array<Ref<OrvexEngine::TextAsset>>::New(0);
    materialTexturePage = Array<int32_t>::New(0);
    textureFilter = OrvexEngine::FilterMode::Bilinear;
    authoringText2 = String::Empty();
    inverseOrthoSize = 1.0f;
    halfReferenceHeight = 1.0f;
    authoringText3 = String::Empty();
}

// Returns the collection that really holds the sprites. The choice is kept until
// ReleasePlatformData clears it; Init runs on each call but returns at once when already done.
Ref<zorpSpriteCollectionData> zorpSpriteCollectionData::Effective()
{
    if (effectiveData != nullptr)
    {
        effectiveData->Init();
        return effectiveData;
    }
    if (!hasPlatformVariants)
    {
        // Without variants the collection caches itself, so later calls take the short path above.
        effectiveData = Ref<zorpSpriteCollectionData>(this);
        Init();
        return effectiveData;
    }
    // Init is called on the variant directly, so the variant's own platform settings are not
    // consulted. If loading gives null, the cache stays null and the next call loads again.
    effectiveData = zorpKitSystem::LoadByKey<zorpSpriteCollectionData>(
        zorpKitSystem::VariantKey(platformNames, platformResourceKeys));
    // A variant that did not load leaves none, and preparing it raises.
    effectiveData->Init();
    return effectiveData;
}

void zorpSpriteCollectionData::Init()
{
    // ReleasePlatformData sets this array back to null, which lets the next call prepare
    // everything anew.
    if (liveMaterials != nullptr)
        return;
    if (entries == nullptr)
        entries = Array<Ref<zorpSpriteEntry>>::New(0);
    if (materials == nullptr)
        materials = Array<Ref<Material>>::New(0);
    liveMaterials = Array<Ref<Material>>::New(materials->Length());

    if (!usesPngTextures)
    {
        // Here the live materials are the stored ones themselves, not copies, which is why
        // OnDestroy must not destroy them in this case.
        for (int32_t i = 0; i < materials->Length(); ++i)
            (*liveMaterials)[i] = (*materials)[i];
        for (Ref<zorpSpriteEntry>& entry : *entries)
            entry->liveMaterial = entry->atlasMaterial;
        return;
    }

    const bool decoded = pngTextures != nullptr && pngTextures->Length() > 0;
    if (decoded)
    {
        liveTextures = Array<Ref<Texture2D>>::New(pngTextures->Length());
        for (int32_t i = 0; i < pngTextures->Length(); ++i)
        {
            // The small size is only a placeholder until the image data is loaded into the page.
            Ref<Texture2D> page =
                zembla::New<Texture2D>(4, 4, OrvexEngine::TextureFormat::ARGB32, textureMipmaps);
            MarkKitCreated(page.Get());
            // A page that does not decode keeps the placeholder contents.
            page->LoadImage((*pngTextures)[i]->get_bytes());
            (*liveTextures)[i] = page;
            page->set_filterMode(textureFilter);
            page->Apply(textureMipmaps, true);
        }
    }
    for (int32_t i = 0; i < materials->Length(); ++i)
    {
        Ref<Material> stored = (*materials)[i];
        if (stored == nullptr)
            continue; // an empty slot stays empty
        // The page is assigned to a copy because setting it on the stored material would change
        // that shared object.
        Ref<Material> copy(OrvexEngine::Object::Instantiate<Material>(stored.Get()));
        MarkKitCreated(copy.Get());
        (*liveMaterials)[i] = copy;
        if (decoded)
        {
            // Without a page map each material uses page 0. With the map {0, 0, 1} the third
            // material gets page 1. A map that is not empty needs a valid page number for each
            // material that is present.
            const int32_t page = materialTexturePage == nullptr || materialTexturePage->Length() == 0
                                     ? 0
                                     : (*materialTexturePage)[i];
            copy->set_mainTexture(Ref<OrvexEngine::Texture>((*liveTextures)[page].Get()));
        }
    }
    // Entries find their copy by slot, not by atlasMaterial as in the branch above, so
    // materialSlot must already be a valid index into materials. A slot whose stored material is
    // missing gives null.
    for (Ref<zorpSpriteEntry>& entry : *entries)
        entry->liveMaterial = (*liveMaterials)[entry->materialSlot];
}

// Turns each entry's material reference into its index in materials, once per effective
// collection. With materials {null, A, B, A}, an entry using A gets 1, one using B gets 2, and one
// with no material or an unlisted one falls back to 1, the first slot in use.
void zorpSpriteCollectionData::ResolveMaterialSlots()
{
    Ref<zorpSpriteCollectionData> data = Effective();
    if (data->materialSlotsResolved)
        return;
    Ref<Dictionary<Ref<Material>, int32_t>> slotOf =
        zembla::New<Dictionary<Ref<Material>, int32_t>>(data->materials->Length());
    int32_t firstMaterial = -1;
    for (int32_t i = 0; i < data->materials->Length(); ++i)
    {
        Ref<Material> material = (*data->materials)[i];
        if (material == nullptr)
            continue;
        if (firstMaterial < 0)
            firstMaterial = i;
        // A material listed twice keeps its first slot.
        if (!slotOf->ContainsKey(material))
            slotOf->Add(material, i);
    }
    // The resolved flag stays unset on this path, so a later call tries again.
    if (firstMaterial < 0)
    {
        OrvexEngine::Debug::LogError(
            String::Concat(
                String::FromUtf8("Sprite collection has no material to resolve material slots against: "),
                get_name())
                .AsObject(),
            Ref<OrvexEngine::Object>(this));
        return;
    }
    for (Ref<zorpSpriteEntry>& entry : *data->entries)
    {
        int32_t slot = firstMaterial;
        if (entry->atlasMaterial != nullptr && !slotOf->TryGetValue(entry->atlasMaterial, &slot))
            slot = firstMaterial;
        entry->materialSlot = slot;
    }
    data->materialSlotsResolved = true;
}

// Maps names to positions in entries. Once built, the index is not refreshed, so names or entries
// changed later are not seen. The names "a", "b", "a" give a the id 0 and b the id 1.
void zorpSpriteCollectionData::BuildNameIndex()
{
    if (entryIndexByName != nullptr || entries == nullptr)
        return;
    // Published only when whole: an unnamed entry raises, and the next
    // look-up tries again.
    Ref<Dictionary<Ref<String>, int32_t>> index =
        zembla::New<Dictionary<Ref<String>, int32_t>>(entries->Length());
    for (int32_t i = 0; i < entries->Length(); ++i)
    {
        Ref<String> name = (*entries)[i]->spriteName;
        if (!index->ContainsKey(name))
            index->Add(name, i); // of two equal names the first keeps its id
    }
    entryIndexByName = index;
}

int32_t zorpSpriteCollectionData::get_SpriteCount()
{
    return Effective()->entries->Length();
}

int32_t zorpSpriteCollectionData::IndexOfSpriteName(Ref<String> name)
{
    return IndexOfSpriteName(name, 0);
}

int32_t zorpSpriteCollectionData::IndexOfSpriteName(Ref<String> name, int32_t defaultId)
{
    Ref<zorpSpriteCollectionData> data = Effective();
    // The index is built and read on the effective collection, so the id is a position in that
    // collection's entries, not necessarily in this one's.
    data->BuildNameIndex();
    int32_t id = defaultId;
    if (!data->entryIndexByName->TryGetValue(name, &id))
        id = defaultId;
    return id;
}

// Uses -1 as the default because real ids start at 0, which keeps "not found" apart from the first
// sprite.
Ref<zorpSpriteEntry> zorpSpriteCollectionData::GetEntryByName(Ref<String> name)
{
    const int32_t id = IndexOfSpriteName(name, -1);
    if (id == -1)
        return nullptr;
    return (*Effective()->entries)[id];
}

bool zorpSpriteCollectionData::IsValidSpriteId(int32_t id)
{
    Ref<zorpSpriteCollectionData> data = Effective();
    // The range test must come first, since the entry is read next.
    if (id < 0 || id >= data->entries->Length())
        return false;
    return (*data->entries)[id]->IsValid();
}

// Returns -1 when there are no entries or none is valid; get_FirstValidEntry turns that into null.
int32_t zorpSpriteCollectionData::get_FirstValidSpriteId()
{
    Ref<zorpSpriteCollectionData> data = Effective();
    for (int32_t i = 0; i < data->entries->Length(); ++i)
        if ((*data->entries)[i]->IsValid())
            return i;
    return -1;
}

Ref<zorpSpriteEntry> zorpSpriteCollectionData::get_FirstValidEntry()
{
    const int32_t id = get_FirstValidSpriteId();
    return id < 0 ? nullptr : (*Effective()->entries)[id];
}

void zorpSpriteCollectionData::DestroyLiveTextures()
{
    DestroyAll(liveTextures);
    // An empty array instead of the old one means a second call finds nothing to destroy twice.
    liveTextures = Array<Ref<Texture2D>>::New(0);
}

void zorpSpriteCollectionData::UnloadTextures()
{
    Ref<zorpSpriteCollectionData> data = Effective();
    if (data->textures != nullptr)
    {
        for (Ref<OrvexEngine::Texture>& texture : *data->textures)
        {
            if (texture == nullptr)
                continue;
            // A texture of another kind raises here instead of being unloaded.
            if (!zembla::ClassIsSubclassOf(texture->GetManagedClass(), zembla::ClassOf<Texture2D>(), false))
                zembla::RaiseInvalidCastException();
            OrvexEngine::Resources::UnloadAsset(Ref<OrvexEngine::Object>(texture.Get()));
        }
    }
    // The live materials are kept, so Init does not decode the pages again until liveMaterials has
    // been cleared.
    data->DestroyLiveTextures();
}

void zorpSpriteCollectionData::ReleasePlatformData()
{
    // When the effective collection is this one, the first call already empties liveTextures and
    // the second does nothing.
    if (effectiveData != nullptr)
        effectiveData->DestroyLiveTextures();
    DestroyLiveTextures();
    effectiveData = nullptr;
    // This only drops the references. OnDestroy therefore destroys the material copies before it
    // calls this method.
    liveMaterials = nullptr;
}

void zorpSpriteCollectionData::OnDestroy()
{
    // Three cases: a collection built at run time owns its materials, one with embedded images
    // owns its copies and pages, and otherwise the materials are shared and left alone.
    if (builtAtRuntime)
    {
        DestroyAll(materials);
    }
    else if (usesPngTextures)
    {
        DestroyAll(liveMaterials);
        DestroyAll(liveTextures);
        // Replacing both arrays keeps ReleasePlatformData from destroying the same pages again.
        liveMaterials = Array<Ref<Material>>::New(0);
        liveTextures = Array<Ref<Texture2D>>::New(0);
    }
    ReleasePlatformData();
}

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
// For fields rebuilt while running. Were liveMaterials stored, a loaded collection could look
// prepared and Init would return without doing its work.
constexpr uint32_t kNotStored = zembla::kFieldAttrPublic | zembla::kFieldAttrNotSerialized;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<zorpSpriteCollectionData>& c)
{
    using D = zorpSpriteCollectionData;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpSpriteCollectionData").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, D, dataVersion, kPublic);
    ZEMBLA_FIELD(c, D, materialSlotsResolved, kPublic);
    ZEMBLA_FIELD(c, D, usesPngTextures, kPublic);
    ZEMBLA_FIELD(c, D, entries, kPublic);
    ZEMBLA_FIELD(c, D, entryIndexByName, kNotStored);
    ZEMBLA_FIELD(c, D, colorsPremultiplied, kPublic);
    ZEMBLA_FIELD(c, D, mainMaterial, kPublic);
    ZEMBLA_FIELD(c, D, materials, kPublic);
    ZEMBLA_FIELD(c, D, liveMaterials, kNotStored);
    ZEMBLA_FIELD(c, D, liveTextures, kNotStored);
    ZEMBLA_FIELD(c, D, textures, kPublic);
    ZEMBLA_FIELD(c, D, pngTextures, kPublic);
    ZEMBLA_FIELD(c, D, materialTexturePage, kPublic);
    ZEMBLA_FIELD(c, D, textureFilter, kPublic);
    ZEMBLA_FIELD(c, D, textureMipmaps, kPublic);
    ZEMBLA_FIELD(c, D, authoringSwitch, kPublic);
    ZEMBLA_FIELD(c, D, authoringText1, kPublic);
    ZEMBLA_FIELD(c, D, collectionName, kPublic);
    ZEMBLA_FIELD(c, D, authoringText2, kPublic);
    ZEMBLA_FIELD(c, D, authoringNumber, kPublic);
    ZEMBLA_FIELD(c, D, inverseOrthoSize, kPublic);
    ZEMBLA_FIELD(c, D, halfReferenceHeight, kPublic);
    ZEMBLA_FIELD(c, D, buildStamp, kPublic);
    ZEMBLA_FIELD(c, D, authoringText3, kPublic);
    ZEMBLA_FIELD(c, D, authoringFlag2, kPublic);
    ZEMBLA_FIELD(c, D, hasPlatformVariants, kPublic);
    ZEMBLA_FIELD(c, D, platformNames, kPublic);
    ZEMBLA_FIELD(c, D, platformResourceKeys, kPublic);
    ZEMBLA_FIELD(c, D, effectiveData, kNotStored);
    ZEMBLA_FIELD(c, D, builtAtRuntime, kPublic);
    c.Method<&D::get_builtAtRuntime>("get_builtAtRuntime",
                                     zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&D::set_builtAtRuntime>("set_builtAtRuntime",
                                     zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&D::OnDestroy>("OnDestroy", kMessage);
}

ZEMBLA_REGISTER(zorpSpriteCollectionData);
} // namespace sprite_kit
