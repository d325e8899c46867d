// Fuzz target over what the sprite kit reads from Data and from a texture
// packer. The first byte picks the reader, the rest is its input:
// - 0: the stored fields of a sprite collection, which is then prepared,
//   looked up by id and by name, has its material slots resolved and shows
//   its sprites on a sprite;
// - 1: a text up to the first zero byte, then the stored fields of a bitmap
//   font, which draws that text on a text mesh (style codes, kerning and the
//   gradient on);
// - 2: a texture packer's text, from which a collection is built over a
//   texture and its sprites shown.
// Data the kit's readers refuse raises a managed exception by design (an
// index, null-reference, format or argument error); the target checks that
// nothing else happens.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Testing/fuzz/GuardedStep.h"
#include "Testing/Scripting/StoredScriptFields.h"
#include "scripts/SpriteKit/FontData.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/SpriteKit/tests/fuzz/SpriteKitFuzzScene.h"

namespace
{
using sprite_kit::zorpFontData;
using sprite_kit::zorpSprite;
using sprite_kit::zorpSpriteCollectionData;
using sprite_kit::zorpTextMesh;
using zembla::Ref;
using zembla::String;

// The sprites shown of one collection, at most.
constexpr int32_t kShownSprites = 8;

sprite_kit_fuzz::Scene* gScene = nullptr;

template <class T> T* NewScript(const char* name)
{
    return gScene->NewScript<T>(name);
}

using sprite_kit_fuzz::DestroyObjectOf;

void ShowSprites(zorpSpriteCollectionData* data)
{
    zorpSprite* sprite = NewScript<zorpSprite>("Sprite");
    int32_t count = 0;
    GuardedStep([&] { count = data->get_SpriteCount(); });
    for (int32_t id = 0; id < std::min(count, kShownSprites); ++id)
        GuardedStep(
            [&]
            {
                if (data->IsValidSpriteId(id))
                    sprite->SelectSprite(Ref<zorpSpriteCollectionData>(data), id);
            });
    DestroyObjectOf(sprite);
}

void ReadCollection(const uint8_t* data, size_t size)
{
    zorpSpriteCollectionData* collection = NewScript<zorpSpriteCollectionData>("Atlas");
    stored_fields::ReadStoredFields(data, size, collection, zembla::ClassOf<zorpSpriteCollectionData>());
    GuardedStep([&] { collection->Effective(); });
    GuardedStep([&] { collection->ResolveMaterialSlots(); });
    GuardedStep([&] { collection->get_FirstValidEntry(); });
    GuardedStep(
        [&]
        {
            Ref<zorpSpriteCollectionData> effective = collection->Effective();
            const int32_t count = std::min(effective->entries->Length(), kShownSprites);
            for (int32_t id = 0; id < count; ++id)
                if ((*effective->entries)[id] != nullptr)
                    collection->GetEntryByName((*effective->entries)[id]->spriteName);
        });
    GuardedStep([&] { collection->IndexOfSpriteName(String::FromUtf8("missing")); });
    ShowSprites(collection);
    DestroyObjectOf(collection);
}

void DrawWithFont(const uint8_t* data, size_t size)
{
    const void* zero = std::memchr(data, 0, size);
    const size_t textSize =
        zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
    const size_t fieldsAt = std::min(size, textSize + 1);
    zorpFontData* font = NewScript<zorpFontData>("Font");
    stored_fields::ReadStoredFields(data + fieldsAt, size - fieldsAt, font, zembla::ClassOf<zorpFontData>());
    zorpTextMesh* label = NewScript<zorpTextMesh>("Label");
    GuardedStep(
        [&]
        {
            label->set_StyleCodes(true);
            label->set_Kerning(true);
            label->set_UseGradient(true);
            label->set_WrapEnabled(true);
            label->set_WrapWidth(40);
            label->set_MaxChars(256);
            label->set_Text(String::FromUtf8(std::string(reinterpret_cast<const char*>(data), textSize)));
            label->set_Font(Ref<zorpFontData>(font));
            label->Commit();
        });
    GuardedStep([&] { label->FitToPixels(); });
    GuardedStep([&] { label->GetEstimatedMeshBoundsForString(label->get_Text()); });
    DestroyObjectOf(label);
    DestroyObjectOf(font);
}

void BuildFromPackerText(const uint8_t* data, size_t size)
{
    Ref<zorpSpriteCollectionData> built;
    GuardedStep(
        [&]
        {
            built = zorpSpriteCollectionData::CreateFromTexturePacker(
                sprite_kit::zorpSpriteSizing::DefaultSizing(),
                String::FromUtf8(std::string(reinterpret_cast<const char*>(data), size)),
                Ref<OrvexEngine::Texture>(gScene->texture.Get()));
        });
    if (built == nullptr)
        return;
    ShowSprites(built.Get());
    DestroyObjectOf(built.Get());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gScene = sprite_kit_fuzz::StartScene("sprite-kit-fuzzer").release();
    if (gScene == nullptr)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0] % 3)
    {
    case 0:
        ReadCollection(data + 1, size - 1);
        break;
    case 1:
        DrawWithFont(data + 1, size - 1);
        break;
    default:
        BuildFromPackerText(data + 1, size - 1);
        break;
    }
    gScene->EndFrame();
    return 0;
}
