#include "Tools/SampleData/SkySceneParts.h"

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "managed/OrvexEngine/Material.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"
#include "scripts/SpriteKit/SpriteEntry.h"

#include <vector>

namespace
{
// The sprite kit's atlas: one white cell of 4 x 4 texels, each sprite a
// square of it tinted by its sprite's colour.
constexpr int kSkyAtlasTexels = 4;
constexpr float kSkySpriteHalfSize = 0.15f;
} // namespace

void BuildSkySpriteKit(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    OwnedObjects& owned = context.owned;
    Texture2D& atlas = static_cast<Texture2D&>(*owned.Produce(Texture2D::kClassID));
    atlas.SetName("Sky Atlas");
    atlas.InitTexture(kSkyAtlasTexels, kSkyAtlasTexels, kTexFormatRGBA32, 0, 1, -1, nullptr);
    const std::vector<ColorRGBA32> texels(kSkyAtlasTexels * kSkyAtlasTexels, ColorRGBA32(255, 255, 255, 255));
    atlas.SetPixels32(0, texels.data(), static_cast<int>(texels.size()));
    Shader& shader = static_cast<Shader&>(*owned.Produce(Shader::kClassID));
    context.writer.MapExternalReference(shader.GetInstanceID(), 0, kSkySpriteShaderPathID);
    AddShaderRecord(context.writer.GetDescription(),
                    MakeTexturedShader(kSkySpriteShaderPathID, "Sky/Sprite", false));
    Material& material = static_cast<Material&>(*owned.Produce(Material::kClassID));
    material.SetName("Sky Sprites");
    material.SetShader(&shader);
    FastPropertyName mainTexture;
    mainTexture.index = FastPropertyName::LookupOrRegister("_MainTex");
    material.GetSavedProperties().m_TexEnvs[mainTexture].m_Texture = PPtr<Texture>(&atlas);
    material.SetCustomRenderQueue(3000);
    context.writer.Add(atlas);
    context.writer.Add(material);
    context.spriteMaterial = &material;

    GameObject& holder = scene.Object("Sprite Collection");
    auto& collection = scene.Script<sprite_kit::zorpSpriteCollectionData>(holder);
    const zembla::Ref<OrvexEngine::Material> managedMaterial = scene.Managed<OrvexEngine::Material>(material);
    collection.collectionName = zembla::String::FromUtf8("Sky Sprites");
    collection.materials = zembla::Array<zembla::Ref<OrvexEngine::Material>>::New(1);
    (*collection.materials)[0] = managedMaterial;
    collection.mainMaterial = managedMaterial;
    zembla::Ref<sprite_kit::zorpSpriteEntry> entry = zembla::New<sprite_kit::zorpSpriteEntry>();
    const float h = kSkySpriteHalfSize;
    entry->spriteName = zembla::String::FromUtf8("white");
    const float unitsPerTexel = 2.0f * h / kSkyAtlasTexels;
    entry->unitsPerTexel = OrvexEngine::Vector2(unitsPerTexel, unitsPerTexel);
    for (sprite_kit::ArrayRef<OrvexEngine::Vector3>* box : {&entry->fullBox, &entry->trimmedBox})
    {
        *box = zembla::Array<OrvexEngine::Vector3>::New(2);
        (**box)[0] = OrvexEngine::Vector3(0.0f, 0.0f, 0.0f);
        (**box)[1] = OrvexEngine::Vector3(2.0f * h, 2.0f * h, 0.0f);
    }
    entry->meshPositions = zembla::Array<OrvexEngine::Vector3>::New(4);
    entry->meshUVs = zembla::Array<OrvexEngine::Vector2>::New(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        const int32_t column = i % 2, row = i / 2;
        const float right = static_cast<float>(column), top = static_cast<float>(row);
        (*entry->meshPositions)[i] =
            OrvexEngine::Vector3((2.0f * right - 1.0f) * h, (2.0f * top - 1.0f) * h, 0.0f);
        (*entry->meshUVs)[i] = OrvexEngine::Vector2(right, top);
    }
    entry->meshNormals = zembla::Array<OrvexEngine::Vector3>::New(0);
    entry->meshTangents = zembla::Array<OrvexEngine::Vector4>::New(0);
    entry->atlasMaterial = managedMaterial;
    collection.entries = zembla::Array<zembla::Ref<sprite_kit::zorpSpriteEntry>>::New(1);
    (*collection.entries)[0] = entry;
    context.spriteCollection = &collection;
}

sprite_kit::zorpSprite& SkySprite(SkySceneContext& context, const char* name, GameObject& parent,
                                  const Vector3f& position)
{
    GameObject& object = context.scene.Object(name, &parent, position);
    AddComponentsByName(object, "MeshFilter", "MeshRenderer", nullptr);
    MeshRenderer& renderer = static_cast<MeshRenderer&>(object.GetComponentAtIndex(2));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(context.spriteMaterial->GetInstanceID(), 0);
    auto& sprite = context.scene.Script<sprite_kit::zorpSprite>(object);
    sprite.spriteCollection = context.spriteCollection;
    sprite.spriteIndex = 0;
    return sprite;
}
