/*
 * Builds a one-entry collection that covers a whole texture, puts it on a holder object and
 * selects it on the sprite beside this component. Create first tears down the previous result,
 * then stores its arguments in the fields, from which the form without arguments and ForceBuild
 * repeat the build. The holder and the entry's material belong to this component, so a rebuild and
 * OnDestroy both go through the same teardown.
 */
#include "scripts/SpriteKit/SpriteFromTexture.h"

#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/SpriteKit/GeometryBuilder.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteKit/Sprite.h"

namespace sprite_kit
{
using OrvexEngine::Rect;
using zembla::Array;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr const char* kObjectPrefix = "Texture Sprite - ";
constexpr const char* kCollectionPrefix = "Texture Sprite Data - ";
constexpr const char* kSpriteName = "Texture";
constexpr const char* kAddedSpriteMessage =
    "No sprite on the object of a texture sprite; a plain sprite was added";
// Not saved, hidden in the inspector.
constexpr OrvexEngine::HideFlags kHiddenMaterialFlags = static_cast<OrvexEngine::HideFlags>(54);

// An object without a name gives the bare prefix, as a null name is replaced by the empty string.
Ref<String> Prefixed(const char* prefix, OrvexEngine::Object* object)
{
    Ref<String> name = object->get_name();
    return String::Concat(String::FromUtf8(prefix), name == nullptr ? String::Empty() : name);
}
} // namespace

void zorpSpriteFromTexture::Ctor()
{
    sizing = zembla::New<zorpSpriteSizing>();
    anchor = AnchorPoint::Center;
}

Vector2 zorpSpriteFromTexture::AnchorOffset(AnchorPoint anchorPoint, int32_t width, int32_t height)
{
    return zorpGeometryBuilder::AnchorOffset(anchorPoint, width, height);
}

Ref<zorpBaseSprite> zorpSpriteFromTexture::get_SpriteComponent()
{
    // IsLive is asked rather than a null test, so a cached component that has since been destroyed
    // is looked up again.
    if (IsLive(spriteComponent.Get()))
        return spriteComponent;
    spriteComponent = GetComponent<zorpBaseSprite>();
    if (!IsLive(spriteComponent.Get()))
    {
        OrvexEngine::Debug::Log(String::FromUtf8(kAddedSpriteMessage));
        spriteComponent = Ref<zorpBaseSprite>(get_gameObject()->AddComponent<zorpSprite>());
    }
    return spriteComponent;
}

// The material is reached through the first entry and destroyed before the holder. The collection
// is a component of the holder, so destroying its game object removes both.
void zorpSpriteFromTexture::DestroyGeneratedData()
{
    if (generatedData == nullptr)
        return;
    ArrayRef<Ref<zorpSpriteEntry>> entries = generatedData->entries;
    if (entries != nullptr && entries->Length() > 0)
    {
        Ref<OrvexEngine::Material> material = (*entries)[0]->atlasMaterial;
        if (IsLive(material.Get()))
            OrvexEngine::Object::DestroyImmediate(material.Get());
    }
    if (IsLive(generatedData.Get()))
        OrvexEngine::Object::DestroyImmediate(generatedData->get_gameObject());
    // Makes HasGeneratedData answer false and lets a repeated call return at once, which
    // ForceBuild and OnDestroy after an earlier teardown rely on.
    generatedData = nullptr;
}

void zorpSpriteFromTexture::Create(Ref<zorpSpriteSizing> spriteSizing, Ref<OrvexEngine::Texture> texture,
                                   AnchorPoint anchorPoint)
{
    // Runs before the texture is tested, so a null texture still removes the old collection. The
    // stored texture, sizing and anchor then keep their earlier values.
    DestroyGeneratedData();
    if (texture == nullptr)
        return;
    if (sizing == nullptr)
        sizing = zembla::New<zorpSpriteSizing>();
    // Copies the values, so later changes to the caller's sizing do not reach this component. When
    // Create() passes the component's own sizing, the object is copied onto itself and nothing
    // changes.
    sizing->CopyFrom(spriteSizing);
    sourceTexture = texture;
    anchor = anchorPoint;

    Ref<OrvexEngine::GameObject> holder =
        zembla::New<OrvexEngine::GameObject>(Prefixed(kObjectPrefix, texture.Get()).Get());
    OrvexEngine::Transform* transform = holder->get_transform();
    transform->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
    transform->set_localRotation(OrvexEngine::Quaternion::get_identity());
    transform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
    holder->set_hideFlags(kKitCreatedHideFlags);

    const int32_t width = texture->get_width();
    const int32_t height = texture->get_height();
    ArrayRef<Ref<String>> names = Array<Ref<String>>::New(1);
    (*names)[0] = String::FromUtf8(kSpriteName);
    // A 64 x 32 texture gives the region (0, 0, 64, 32). The anchor below is measured in the same
    // pixels.
    ArrayRef<Rect> regions = Array<Rect>::New(1);
    (*regions)[0] = Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    ArrayRef<Vector2> anchors = Array<Vector2>::New(1);
    (*anchors)[0] = AnchorOffset(anchorPoint, width, height);
    // One flag per region, left at false because the texture is used unturned.
    ArrayRef<bool> rotated = Array<bool>::New(1);

    // The texture is its own atlas, so its width and height serve as the atlas size, and null
    // frames mean nothing was trimmed.
    generatedData = zorpSpriteCollectionData::CreateFromTexture(holder, texture, sizing, names, regions,
                                                                nullptr, anchors, width, height, rotated);
    // Without a collection the teardown has no way to find the holder, so it is destroyed here.
    // The sprite component has not been touched at this point.
    if (generatedData == nullptr)
    {
        OrvexEngine::Object::DestroyImmediate(holder.Get());
        return;
    }
    generatedData->collectionName = Prefixed(kCollectionPrefix, texture.Get());
    Ref<OrvexEngine::Material> material = (*generatedData->entries)[0]->atlasMaterial;
    material->set_name(generatedData->collectionName.Get());
    material->set_hideFlags(kHiddenMaterialFlags);

    // Comes last, when the collection is complete and named. Id 0 is its only entry, and the call
    // may add a sprite to the object.
    get_SpriteComponent()->SelectSprite(generatedData, 0);
}

void zorpSpriteFromTexture::Create()
{
    Create(sizing, sourceTexture, anchor);
}

// Create tears down as well; its second call finds nothing left and returns.
void zorpSpriteFromTexture::ForceBuild()
{
    DestroyGeneratedData();
    Create(sizing, sourceTexture, anchor);
}

void zorpSpriteFromTexture::OnDestroy()
{
    DestroyGeneratedData();
    // The renderer may still refer to the material destroyed just above, so its reference is
    // cleared.
    Ref<OrvexEngine::Renderer> renderer = GetComponent<OrvexEngine::Renderer>();
    if (IsLive(renderer.Get()))
        renderer->set_material(nullptr);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpSpriteFromTexture>& c)
{
    using T = zorpSpriteFromTexture;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpSpriteFromTexture").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, T, sourceTexture, kPublic);
    ZEMBLA_FIELD(c, T, sizing, kPublic);
    ZEMBLA_FIELD(c, T, anchor, kPublic);
    ZEMBLA_FIELD(c, T, generatedData, kPublic);
    ZEMBLA_FIELD(c, T, spriteComponent, kPublic);
    // OnDestroy is the only method described by name; Create and ForceBuild are not.
    c.Method<&T::OnDestroy>("OnDestroy", kMessage);
}

ZEMBLA_REGISTER(zorpSpriteFromTexture);
} // namespace sprite_kit
