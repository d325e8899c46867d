/*
 * Resolves which font data and material to draw with, and finds glyphs by character code.
 * get_FontEffective picks this object or a loaded platform variant, caches it in effectiveData and
 * has SetUpMaterial fill its liveMaterial, which doubles as the sign that the cache is still good.
 * A keyed font stores its glyphs as two parallel lists, from which BuildGlyphLookup must make the
 * dictionary before LookupGlyph is used. zorpFont only carries its legacy sizing values over into
 * its sizing object.
 */
#include "scripts/SpriteKit/FontData.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/Debug.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteKit/KitSystem.h"

namespace sprite_kit
{
using OrvexEngine::Material;
using zembla::Array;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr const char* kMissingMaterialError =
    "zorpFontData: the sprite collection has no live material for the font ";
constexpr const char* kUpgradeLeadIn = "Upgraded font ";
constexpr const char* kMissingKey = "The given key was not present in the dictionary.";
} // namespace

void zorpFontData::Ctor()
{
    // Empty arrays and lists in place of null let LookupGlyph and BuildGlyphLookup take a length
    // or count without a null check.
    glyphTable = Array<Ref<zorpGlyph>>::New(0);
    glyphKeys = zembla::New<zembla::List<int32_t>>();
    glyphValues = zembla::New<zembla::List<Ref<zorpGlyph>>>();
    platformNames = Array<Ref<String>>::New(0);
    platformResourceKeys = Array<Ref<String>>::New(0);
    kerningPairs = Array<Ref<zorpKerningPair>>::New(0);
    gradientSteps = 1;
    inverseOrthoSize = 1.0f;
    halfReferenceHeight = 1.0f;
}

Ref<zorpFontData> zorpFontData::get_FontEffective()
{
    // The cache counts only while both the data and its material are live. Once either is
    // destroyed or dropped, as ReleasePlatformVariant does, the steps below run again.
    if (IsLive(effectiveData.Get()) && IsLive(effectiveData->liveMaterial.Get()))
        return effectiveData;
    if (!hasPlatformVariants)
    {
        // A font without variants is its own effective data, so callers use both kinds through the
        // same reference.
        effectiveData = Ref<zorpFontData>(this);
        SetUpMaterial();
        return effectiveData;
    }
    effectiveData = zorpKitSystem::LoadByKey<zorpFontData>(
        zorpKitSystem::VariantKey(platformNames, platformResourceKeys));
    // A variant that did not load leaves none, and setting it up raises.
    effectiveData->SetUpMaterial();
    return effectiveData;
}

void zorpFontData::SetUpMaterial()
{
    // Without a private copy the stored material itself is used, so a change made through
    // liveMaterial also reaches whatever else uses that material.
    if (!privateMaterial)
    {
        liveMaterial = sourceMaterial;
        return;
    }
    if (spriteCollection != nullptr)
    {
        Ref<zorpSpriteCollectionData> collection = spriteCollection->Effective();
        // The two material arrays run in parallel: if the stored material is found in slot 2,
        // liveMaterials[2] is taken. The first match wins when a material is listed twice.
        const int32_t count = LengthOf(collection->materials);
        for (int32_t i = 0; i < count; ++i)
        {
            if (OrvexEngine::Object::op_Equality((*collection->materials)[i].Get(), sourceMaterial.Get()))
            {
                liveMaterial = (*collection->liveMaterials)[i];
                break;
            }
        }
        // No match leaves liveMaterial as it was, so the error is logged only when no live
        // material remains from before. The font then still counts as not set up, and the next
        // get_FontEffective tries again.
        if (!IsLive(liveMaterial.Get()))
            OrvexEngine::Debug::LogError(String::FromUtf8(kMissingMaterialError + NameOf(this)),
                                         Ref<OrvexEngine::Object>(this));
        return;
    }
    // The copy belongs to this object, and DestroyPrivateMaterial is what removes it. Each call
    // that reaches this line makes a new one.
    liveMaterial = Ref<Material>(OrvexEngine::Object::Instantiate<Material>(sourceMaterial.Get()));
    liveMaterial->set_hideFlags(kKitCreatedHideFlags);
}

void zorpFontData::BuildGlyphLookup()
{
    // A font that uses glyphTable needs no dictionary, and one that is already built is kept, so
    // repeated calls are cheap.
    if (!keyedGlyphs || glyphLookup != nullptr)
        return;
    const int32_t count = glyphKeys->get_Count();
    Ref<GlyphDictionary> lookup = zembla::New<GlyphDictionary>(count);
    // Key i belongs to value i, so the two lists must have the same length and order.
    for (int32_t i = 0; i < count; ++i)
        lookup->Add(glyphKeys->get_Item(i), glyphValues->get_Item(i));
    // Assigned only when complete: if filling it raises midway, the field stays null and a later
    // call starts afresh.
    glyphLookup = lookup;
}

void zorpFontData::SetGlyphLookup(Ref<GlyphDictionary> lookup)
{
    const int32_t count = lookup->get_Count();
    glyphKeys = zembla::New<zembla::List<int32_t>>(count);
    glyphValues = zembla::New<zembla::List<Ref<zorpGlyph>>>(count);
    // Keys are copied first and each value is then fetched by its key, which keeps the lists in
    // step. Only the stored lists change here; glyphLookup is left as it is.
    for (int32_t i = 0; i < count; ++i)
        glyphKeys->Add(lookup->KeyAt(i));
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<zorpGlyph> glyph;
        lookup->TryGetValue(glyphKeys->get_Item(i), &glyph);
        glyphValues->Add(glyph);
    }
}

void zorpFontData::ReleasePlatformVariant()
{
    // Without variants effectiveData is this object itself and may stay; clearing the material is
    // enough to make get_FontEffective set it up again.
    if (hasPlatformVariants && IsLive(effectiveData.Get()))
        effectiveData = nullptr;
    // Only the reference goes. DestroyPrivateMaterial finds the copy through it, so that method
    // has to be called first if the copy is to be destroyed.
    liveMaterial = nullptr;
}

void zorpFontData::DestroyPrivateMaterial()
{
    // These conditions mirror the last branch of SetUpMaterial, the only one that creates a
    // material. After the other two, liveMaterial is the stored material or one of the
    // collection's, which must survive this font.
    if (privateMaterial && spriteCollection == nullptr && liveMaterial != nullptr)
        OrvexEngine::Object::DestroyImmediate(liveMaterial.Get());
}

void zorpFontData::OnDestroy()
{
    DestroyPrivateMaterial();
}

zorpGlyph* zorpFontData::LookupGlyph(int32_t code, int32_t& substituted)
{
    zorpGlyph* glyph = nullptr;
    if (keyedGlyphs)
    {
        Ref<zorpGlyph> found;
        // With entries for 0 and 65, asking for 66 returns the glyph of 0 and sets substituted to
        // 0, so the caller can tell that another glyph was drawn.
        if (glyphLookup->TryGetValue(code, &found))
            substituted = code;
        else if (glyphLookup->TryGetValue(0, &found))
            substituted = 0;
        else
            zembla::RaiseArgumentException(kMissingKey);
        // The raw pointer stays valid after the local reference ends because the dictionary still
        // holds the glyph.
        glyph = found.Get();
    }
    else
    {
        // Table codes are plain indices: in a table of 128, code 65 gives element 65, while 200
        // and -1 both give element 0.
        substituted = code >= 0 && code < glyphTable->Length() ? code : 0;
        glyph = (*glyphTable)[substituted].Get();
    }
    // A table made in code may hold nulls: reading one is the script's error.
    if (glyph == nullptr)
        zembla::RaiseNullReferenceException();
    return glyph;
}

// ---- zorpFont ----

void zorpFont::Ctor()
{
    legacyTargetHeight = 640;
    legacyOrthoSize = 1.0f;
    fontSizing = zorpSpriteSizing::DefaultSizing();
    toolNumber = 1;
}

void zorpFont::UpgradeFont()
{
    if (dataVersion >= currentVersion)
        return;
    // Logged before dataVersion changes, so that the line names the version the data came from.
    OrvexEngine::Debug::Log(
        String::FromUtf8(kUpgradeLeadIn + NameOf(this) + kUpgradeJoiner + std::to_string(dataVersion)));
    if (dataVersion == 0)
        fontSizing->SetLegacy(legacyPixelUnits, legacyOrthoSize, static_cast<float>(legacyTargetHeight));
    // Set last, this makes any further call return at the first test.
    dataVersion = currentVersion;
}

// ---- metadata ----

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
// Fields with these flags are worked out at run time and not stored. The content of the glyph
// dictionary is stored through glyphKeys and glyphValues instead.
constexpr uint32_t kRunTime = zembla::kFieldAttrPublic | zembla::kFieldAttrNotSerialized;
constexpr uint32_t kSerializable = zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<zorpGlyph>& c)
{
    using G = zorpGlyph;
    c.Name("", "zorpGlyph").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, G, corner0, kPublic);
    ZEMBLA_FIELD(c, G, corner1, kPublic);
    ZEMBLA_FIELD(c, G, uv0, kPublic);
    ZEMBLA_FIELD(c, G, uv1, kPublic);
    ZEMBLA_FIELD(c, G, uvRotated, kPublic);
    ZEMBLA_FIELD(c, G, gradientUVs, kPublic);
    ZEMBLA_FIELD(c, G, advance, kPublic);
    ZEMBLA_FIELD(c, G, channel, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpKerningPair>& c)
{
    using K = zorpKerningPair;
    c.Name("", "zorpKerningPair").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, K, first, kPublic);
    ZEMBLA_FIELD(c, K, second, kPublic);
    ZEMBLA_FIELD(c, K, amount, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpFontData>& c)
{
    using F = zorpFontData;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpFontData").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, F, dataVersion, kPublic);
    ZEMBLA_FIELD(c, F, lineAdvance, kPublic);
    ZEMBLA_FIELD(c, F, glyphTable, kPublic);
    ZEMBLA_FIELD(c, F, glyphKeys, kPublic);
    ZEMBLA_FIELD(c, F, glyphValues, kPublic);
    ZEMBLA_FIELD(c, F, platformNames, kPublic);
    ZEMBLA_FIELD(c, F, platformResourceKeys, kPublic);
    ZEMBLA_FIELD(c, F, effectiveData, kRunTime);
    ZEMBLA_FIELD(c, F, hasPlatformVariants, kPublic);
    ZEMBLA_FIELD(c, F, authoringFlag, kPublic);
    ZEMBLA_FIELD(c, F, privateMaterial, kPublic);
    ZEMBLA_FIELD(c, F, channelPacked, kPublic);
    ZEMBLA_FIELD(c, F, alphaPremultiplied, kPublic);
    ZEMBLA_FIELD(c, F, spriteCollection, kPublic);
    ZEMBLA_FIELD(c, F, glyphLookup, kRunTime);
    ZEMBLA_FIELD(c, F, keyedGlyphs, kPublic);
    ZEMBLA_FIELD(c, F, kerningPairs, kPublic);
    ZEMBLA_FIELD(c, F, authoringValue, kPublic);
    ZEMBLA_FIELD(c, F, sourceMaterial, kPublic);
    ZEMBLA_FIELD(c, F, liveMaterial, kRunTime);
    ZEMBLA_FIELD(c, F, authoringRef, kPublic);
    ZEMBLA_FIELD(c, F, hasGradientTexture, kPublic);
    ZEMBLA_FIELD(c, F, gradientSteps, kPublic);
    ZEMBLA_FIELD(c, F, unitsPerTexel, kPublic);
    ZEMBLA_FIELD(c, F, inverseOrthoSize, kPublic);
    ZEMBLA_FIELD(c, F, halfReferenceHeight, kPublic);
    c.Method<&F::OnDestroy>("OnDestroy", kMessage);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpFont>& c)
{
    using F = zorpFont;
    c.Name("", "zorpFont").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, F, sourceRef1, kPublic);
    ZEMBLA_FIELD(c, F, sourceRef2, kPublic);
    ZEMBLA_FIELD(c, F, sourceRef3, kPublic);
    ZEMBLA_FIELD(c, F, sourceRef4, kPublic);
    ZEMBLA_FIELD(c, F, toolFlag1, kPublic);
    ZEMBLA_FIELD(c, F, toolFlag2, kPublic);
    ZEMBLA_FIELD(c, F, toolFlag3, kPublic);
    ZEMBLA_FIELD(c, F, legacyPixelUnits, kPublic);
    ZEMBLA_FIELD(c, F, legacyTargetHeight, kPublic);
    ZEMBLA_FIELD(c, F, legacyOrthoSize, kPublic);
    ZEMBLA_FIELD(c, F, fontSizing, kPublic);
    ZEMBLA_FIELD(c, F, toolNumber, kPublic);
    ZEMBLA_FIELD(c, F, toolFlag4, kPublic);
    ZEMBLA_FIELD(c, F, toolFlag5, kPublic);
    ZEMBLA_FIELD(c, F, sourceRef5, kPublic);
    ZEMBLA_FIELD(c, F, sourceRef6, kPublic);
    ZEMBLA_FIELD(c, F, dataVersion, kPublic);
}

ZEMBLA_REGISTER(zorpGlyph);
ZEMBLA_REGISTER(zorpKerningPair);
ZEMBLA_REGISTER(zorpFontData);
ZEMBLA_REGISTER(zorpFont);
} // namespace sprite_kit
