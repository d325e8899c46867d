/*
 * Packs the sky scene's icons into one atlas texture, wraps it in a material and a sprite
 * collection, and puts sprites from that collection on scene objects. BuildSkySpriteKit has to
 * succeed first: it leaves the material, the texture and the collection in the shared context, and
 * the sprite helpers dereference the material and the collection without a check. The helpers then
 * find an entry by its name, so the art's names, the button table and the callers' strings must
 * agree. A name that matches nothing is logged and sets the context's missingArt flag, while the
 * build carries on.
 */
#include "Tools/SampleData/SkySceneParts.h"

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Tools/SampleData/SkyArt.h"
#include "managed/OrvexEngine/Material.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"
#include "scripts/SpriteKit/SpriteEntry.h"
#include "scripts/sky/FadeTweenEffect.h"

#include <cstring>
#include <vector>

namespace
{
// Every icon's square before trimming, in texels, and the transparent
// margin around each packed part (two texels: the bilinear filter of a
// sprite's edge reaches one, none reaches a neighbour).
constexpr int kSkyIconTexels = 64;
constexpr int kSkyAtlasPadding = 2;
// An entry's whole square is one unit across; a sprite's own scale gives
// its size in the scene.
constexpr float kSkyIconUnits = 1.0f;
// The size of a button's icon, in interface units (the button is one).
constexpr float kSkyButtonIconSize = 0.7f;

// The icon each button of the scene shows, by the button's object name.
struct SkyButtonIconName
{
    const char* button;
    // Must equal the name of an atlas entry, since SpriteOn looks it up by text.
    const char* entry;
};
// SkyButtonIcon compares whole object names with this table, so renaming a button in the scene
// means changing its row here too. Two buttons may share an entry, as the two "back" rows do.
constexpr SkyButtonIconName kSkyButtonIcons[] = {
    {"Tab 0 Button", "tab-settings"},
    {"Tab 1 Button", "tab-list"},
    {"Tab 2 Button", "tab-sky"},
    {"Snapshot Button", "snapshot"},
    {"Reminder Button", "reminder"},
    {"Compass Button", "compass"},
    {"Back Button", "back"},
    {"List Back", "back"},
    {"Alternative View Button", "alternative"},
    {"Star Field Button", "star-field"},
    {"Star Field Close", "close"},
    {"List Button", "list"},
    {"Path Button", "path"},
    {"Reminder Mode", "mode"},
    {"Follow Button", "follow"},
    {"Review Button", "review"},
};

// One entry of the collection from its packed part: a quad over the trimmed
// texels, its box inside the whole icon's square centred on the origin.
zembla::Ref<sprite_kit::zorpSpriteEntry> MakeEntry(const SkyArtAtlas& atlas, const SkyArtEntry& part,
                                                   const zembla::Ref<OrvexEngine::Material>& material)
{
    zembla::Ref<sprite_kit::zorpSpriteEntry> entry = zembla::New<sprite_kit::zorpSpriteEntry>();
    entry->spriteName = zembla::String::FromUtf8(part.name);
    // Units per texel: with a 64-texel icon this is 1/64, so every entry has the same scale
    // however much of it was trimmed away.
    const float s = kSkyIconUnits / static_cast<float>(atlas.iconSize);
    entry->unitsPerTexel = OrvexEngine::Vector2(s, s);
    const float half = 0.5f * static_cast<float>(atlas.iconSize);
    // Texel rows run down the image, y up the sprite.
    const float left = (static_cast<float>(part.trimX) - half) * s;
    // For a 64-texel icon with trimX 8 and width 48, left is (8 - 32) / 64 = -0.375 and right is
    // (56 - 32) / 64 = 0.375. With trimY 4 and height 40, top is (32 - 4) / 64 = 0.4375 and bottom
    // is (32 - 44) / 64 = -0.1875, so the part keeps its off-centre place in the icon.
    const float right = (static_cast<float>(part.trimX + part.width) - half) * s;
    const float top = (half - static_cast<float>(part.trimY)) * s;
    const float bottom = (half - static_cast<float>(part.trimY + part.height)) * s;
    // Both boxes hold their centre first and their size second, not two corners.
    entry->fullBox = zembla::Array<OrvexEngine::Vector3>::New(2);
    (*entry->fullBox)[0] = OrvexEngine::Vector3(0.0f, 0.0f, 0.0f);
    (*entry->fullBox)[1] = OrvexEngine::Vector3(kSkyIconUnits, kSkyIconUnits, 0.0f);
    entry->trimmedBox = zembla::Array<OrvexEngine::Vector3>::New(2);
    (*entry->trimmedBox)[0] = OrvexEngine::Vector3(0.5f * (left + right), 0.5f * (top + bottom), 0.0f);
    (*entry->trimmedBox)[1] = OrvexEngine::Vector3(right - left, top - bottom, 0.0f);
    // The texture coordinates a thousandth of a texel inside the part.
    constexpr float kInset = 0.001f;
    const float width = static_cast<float>(atlas.image.width),
                height = static_cast<float>(atlas.image.height);
    const float uMin = (static_cast<float>(part.x) + kInset) / width;
    const float uMax = (static_cast<float>(part.x + part.width) - kInset) / width;
    // V runs up while the part's rows run down, so the part's last row gives vMin and its first
    // row vMax. In an atlas 256 texels high, a part at y 2 with height 40 spans about 0.836 to
    // 0.992.
    const float vMin = 1.0f - (static_cast<float>(part.y + part.height) - kInset) / height;
    const float vMax = 1.0f - (static_cast<float>(part.y) + kInset) / height;
    entry->meshPositions = zembla::Array<OrvexEngine::Vector3>::New(4);
    entry->meshUVs = zembla::Array<OrvexEngine::Vector2>::New(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        // The corners go bottom left, bottom right, top left, top right. Positions and UVs are
        // filled from the same two flags, so they cannot fall out of step.
        const bool atRight = i % 2 == 1, atTop = i / 2 == 1;
        (*entry->meshPositions)[i] = OrvexEngine::Vector3(atRight ? right : left, atTop ? top : bottom, 0.0f);
        (*entry->meshUVs)[i] = OrvexEngine::Vector2(atRight ? uMax : uMin, atTop ? vMax : vMin);
    }
    // Empty arrays, not null ones: the quad carries no normals or tangents.
    entry->meshNormals = zembla::Array<OrvexEngine::Vector3>::New(0);
    entry->meshTangents = zembla::Array<OrvexEngine::Vector4>::New(0);
    entry->atlasMaterial = material;
    return entry;
}
} // namespace

bool BuildSkySpriteKit(SkySceneContext& context, std::string& error)
{
    SkyArtAtlas art;
    // Nothing has been added to the scene or the context yet, so a failure here leaves both as
    // they were.
    if (!BuildSkyArtAtlas(SkyArtFolder(), kSkyIconTexels, kSkyAtlasPadding, art, error))
        return false;
    SkySceneBuilder& scene = context.scene;
    OwnedObjects& owned = context.owned;
    Texture2D& atlas = static_cast<Texture2D&>(*owned.Produce(Texture2D::kClassID));
    atlas.SetName("Sky Atlas");
    // One level: a smaller level would blend neighbouring parts together.
    atlas.InitTexture(art.image.width, art.image.height, kTexFormatRGBA32, 0, 1, -1, nullptr);
    // The texture's rows run from the bottom.
    std::vector<ColorRGBA32> texels(static_cast<size_t>(art.image.width) * art.image.height);
    for (int y = 0; y < art.image.height; ++y)
        for (int x = 0; x < art.image.width; ++x)
        {
            // Reads the image upside down: row 0 of the texture takes the image's last row.
            // MakeEntry's V coordinates rely on this flip, so the two must change together.
            const uint8_t* at = &art.image.rgba[((art.image.height - 1 - y) * art.image.width + x) * 4];
            texels[y * art.image.width + x] = ColorRGBA32(at[0], at[1], at[2], at[3]);
        }
    atlas.SetPixels32(0, texels.data(), static_cast<int>(texels.size()));
    Shader& shader = static_cast<Shader&>(*owned.Produce(Shader::kClassID));
    // Unlike the atlas and the material, the shader is not added to the writer as an object. Its
    // instance ID is mapped to a path ID, and the record added next must carry the same ID for the
    // material's reference to resolve.
    context.writer.MapExternalReference(shader.GetInstanceID(), 0, kSkySpriteShaderPathID);
    AddShaderRecord(context.writer.GetDescription(),
                    MakeTexturedShader(kSkySpriteShaderPathID, "Sky/Sprite", false));
    Material& material = static_cast<Material&>(*owned.Produce(Material::kClassID));
    material.SetName("Sky Sprites");
    material.SetShader(&shader);
    FastPropertyName mainTexture;
    mainTexture.index = FastPropertyName::LookupOrRegister("_MainTex");
    material.GetSavedProperties().m_TexEnvs[mainTexture].m_Texture = PPtr<Texture>(&atlas);
    // One below the queue of the path view's lines and two below that of its markers, which are
    // meant to draw over the sprites.
    material.SetCustomRenderQueue(3000);
    context.writer.Add(atlas);
    context.writer.Add(material);
    context.spriteMaterial = &material;
    context.spriteAtlas = &atlas;

    GameObject& holder = scene.Object("Sprite Collection");
    auto& collection = scene.Script<sprite_kit::zorpSpriteCollectionData>(holder);
    // One managed material serves the collection's list, its main material and every entry.
    const zembla::Ref<OrvexEngine::Material> managedMaterial = scene.Managed<OrvexEngine::Material>(material);
    collection.collectionName = zembla::String::FromUtf8("Sky Sprites");
    collection.materials = zembla::Array<zembla::Ref<OrvexEngine::Material>>::New(1);
    (*collection.materials)[0] = managedMaterial;
    collection.mainMaterial = managedMaterial;
    const int32_t count = static_cast<int32_t>(art.entries.size());
    collection.entries = zembla::Array<zembla::Ref<sprite_kit::zorpSpriteEntry>>::New(count);
    // Entries keep the art's order, so a sprite's index is also its part's index in the atlas.
    for (int32_t i = 0; i < count; ++i)
        (*collection.entries)[i] = MakeEntry(art, art.entries[i], managedMaterial);
    context.spriteCollection = &collection;
    return true;
}

namespace
{
// The sprite of the named entry on the object, `size` units across.
sprite_kit::zorpSprite& SpriteOn(SkySceneContext& context, GameObject& object, const char* entry, float size)
{
    const std::string name = object.GetName();
    AddComponentsByName(object, "MeshFilter", "MeshRenderer", nullptr);
    // Index 2 counts on the object holding one component, its transform, before the two added
    // above. Call this before giving the object any other component, or the cast takes the wrong
    // one.
    MeshRenderer& renderer = static_cast<MeshRenderer&>(object.GetComponentAtIndex(2));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(context.spriteMaterial->GetInstanceID(), 0);
    auto& sprite = context.scene.Script<sprite_kit::zorpSprite>(object);
    sprite.spriteCollection = context.spriteCollection;
    // The size in the sprite's own scale: the scripts scale and bounce the
    // object's transform.
    sprite.spriteScale = OrvexEngine::Vector3(size, size, 1.0f);
    // -1 marks "not found" until the search ends; if two entries had the same name, the later one
    // would win.
    sprite.spriteIndex = -1;
    zembla::Array<zembla::Ref<sprite_kit::zorpSpriteEntry>>& entries = *context.spriteCollection->entries;
    for (int32_t i = 0; i < entries.Length(); ++i)
        if (entries[i]->spriteName->ToUtf8() == entry)
            sprite.spriteIndex = i;
    if (sprite.spriteIndex < 0)
    {
        ErrorString(
            ("the sky scene's sprite " + name + " names the atlas entry " + entry + ", which the art has not")
                .c_str());
        // Falls back to the first entry so that the index stays valid, and leaves the flag to
        // report the gap.
        sprite.spriteIndex = 0;
        context.missingArt = true;
    }
    return sprite;
}
} // namespace

sprite_kit::zorpSprite& SkySprite(SkySceneContext& context, const char* name, GameObject& parent,
                                  const Vector3f& position, const char* entry, float size)
{
    return SpriteOn(context, context.scene.Object(name, &parent, position), entry, size);
}

void SkyButtonIcon(SkySceneContext& context, GameObject& button, app_scripts::FadeTweenEffect& fader)
{
    const std::string name = button.GetName();
    const char* entry = nullptr;
    for (const SkyButtonIconName& icon : kSkyButtonIcons)
        if (name == icon.button)
            entry = icon.entry;
    if (entry == nullptr)
    {
        ErrorString(("the sky scene's button " + name + " has no icon").c_str());
        context.missingArt = true;
        // Without an entry name there is nothing to draw, so the button gets no icon object and
        // its fader is left unchanged.
        return;
    }
    // In front of the button's back (half a unit behind its object).
    sprite_kit::zorpSprite& icon =
        SkySprite(context, (name + " Icon").c_str(), button, Vector3f(0, 0, 0.2f), entry, kSkyButtonIconSize);
    AppendFaderSprite(fader, icon);
}

// Managed arrays have a fixed length, so adding a sprite means building a longer array: a fader
// with two sprites gets a new array of three, the old two first. A null list counts as empty.
void AppendFaderSprite(app_scripts::FadeTweenEffect& fader, sprite_kit::zorpSprite& sprite)
{
    const int32_t count = fader.sprites != nullptr ? fader.sprites->Length() : 0;
    zembla::Ref<zembla::Array<zembla::Ref<sprite_kit::zorpBaseSprite>>> sprites =
        zembla::Array<zembla::Ref<sprite_kit::zorpBaseSprite>>::New(count + 1);
    for (int32_t i = 0; i < count; ++i)
        (*sprites)[i] = (*fader.sprites)[i];
    (*sprites)[count] = &sprite;
    fader.sprites = sprites;
}

SkySpritePart SkyMarkSprite(SkySceneContext& context, const char* name, GameObject& parent,
                            const Vector3f& position, const char* entry, float size, const float colour[4])
{
    // Makes the object itself instead of going through SkySprite, because the caller gets both the
    // object and the sprite back.
    GameObject& object = context.scene.Object(name, &parent, position);
    sprite_kit::zorpSprite& sprite = SpriteOn(context, object, entry, size);
    sprite.tintColor = OrvexEngine::Color(colour[0], colour[1], colour[2], colour[3]);
    return {object, sprite};
}

SkyFadingPart SkyFadingIcon(SkySceneContext& context, const char* name, GameObject& parent,
                            const Vector3f& position, const char* entry, float size, const float colour[4])
{
    // The panel is given zero width and height: it supplies the object and the fader, and the icon
    // is its child at the same place.
    SkyFadingPart part = SkyFadingPanel(context, name, parent, position, 0.0f, 0.0f, colour);
    sprite_kit::zorpSprite& sprite = SkySprite(context, (std::string(name) + " Icon").c_str(), part.object,
                                               Vector3f(0, 0, 0), entry, size);
    sprite.tintColor = OrvexEngine::Color(colour[0], colour[1], colour[2], colour[3]);
    // Sets the whole list, where AppendFaderSprite would keep earlier sprites, so the icon is the
    // only sprite this fader holds.
    part.fader.sprites = RefArray<sprite_kit::zorpBaseSprite>({&sprite});
    return part;
}
