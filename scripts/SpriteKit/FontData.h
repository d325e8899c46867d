#pragma once

// The kit's bitmap fonts. zorpFontData is the run-time font: glyph quads and
// texture coordinates by character code (a table, or a keyed set for sparse
// codes), kerning pairs, the line height, the material that draws the glyphs
// (stored, a private copy, or the live material of a sprite collection), an
// optional gradient texture and optional per-platform variants loaded by
// resource key. zorpFont is the authoring-side source of a font; at run time
// it only brings its own data up to date. Main thread only.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Dictionary.h"
#include "Platform/Zembla/corlib/List.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"
#include "scripts/SpriteKit/SpriteSizing.h"

namespace sprite_kit
{
// One character of a font: its quad relative to the pen, in font units.
class zorpGlyph : public zembla::Object
{
    ZEMBLA_CLASS(zorpGlyph, zembla::Object)
public:
    Vector3 corner0;
    Vector3 corner1;
    Vector3 uv0;
    Vector3 uv1;
    bool uvRotated;
    ArrayRef<Vector2> gradientUVs;
    float advance;
    int32_t channel;
};

// Extra advance between two character codes.
class zorpKerningPair : public zembla::Object
{
    ZEMBLA_CLASS(zorpKerningPair, zembla::Object)
public:
    int32_t first;
    int32_t second;
    float amount;
};

class zorpFontData : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpFontData, OrvexEngine::MonoBehaviour)
public:
    using GlyphDictionary = zembla::Dictionary<int32_t, zembla::Ref<zorpGlyph>>;

    void Ctor();

    // The data to draw with: this object, or the current platform's variant
    // loaded by key, with its live material set up. A variant that does not
    // load raises NullReferenceException.
    zembla::Ref<zorpFontData> get_FontEffective();
    // Fills the live material: the stored one, a private copy, or the
    // collection's live material of the same slot.
    void SetUpMaterial();
    // Builds the keyed glyph dictionary once, when the glyphs are keyed.
    void BuildGlyphLookup();
    // Stores the dictionary in the serialized key and value lists.
    void SetGlyphLookup(zembla::Ref<GlyphDictionary> lookup);
    // Drops a loaded variant and the live material reference.
    void ReleasePlatformVariant();
    // Destroys the private material copy (never a collection's material).
    void DestroyPrivateMaterial();
    void OnDestroy();

    // The glyph drawn for the code: the keyed entry or table element, else
    // the one of code 0. A keyed set without code 0 raises the dictionary's
    // key error, a null entry or element the null-reference error.
    // `substituted` receives the code actually used.
    zorpGlyph* LookupGlyph(int32_t code, int32_t& substituted);
    zorpGlyph* LookupGlyph(int32_t code)
    {
        int32_t substituted = 0;
        return LookupGlyph(code, substituted);
    }

    int32_t dataVersion;
    float lineAdvance;
    ArrayRef<zembla::Ref<zorpGlyph>> glyphTable;
    zembla::Ref<zembla::List<int32_t>> glyphKeys;
    zembla::Ref<zembla::List<zembla::Ref<zorpGlyph>>> glyphValues;
    ArrayRef<zembla::Ref<zembla::String>> platformNames;
    ArrayRef<zembla::Ref<zembla::String>> platformResourceKeys;
    zembla::Ref<zorpFontData> effectiveData;
    bool hasPlatformVariants;
    bool authoringFlag;
    bool privateMaterial;
    bool channelPacked;
    bool alphaPremultiplied;
    zembla::Ref<zorpSpriteCollectionData> spriteCollection;
    zembla::Ref<GlyphDictionary> glyphLookup;
    bool keyedGlyphs;
    ArrayRef<zembla::Ref<zorpKerningPair>> kerningPairs;
    int64_t authoringValue;
    zembla::Ref<OrvexEngine::Material> sourceMaterial;
    zembla::Ref<OrvexEngine::Material> liveMaterial;
    zembla::Ref<OrvexEngine::Object> authoringRef;
    bool hasGradientTexture;
    int32_t gradientSteps;
    Vector2 unitsPerTexel;
    float inverseOrthoSize;
    float halfReferenceHeight;
};

// The source settings of a font, from which the font-building tool writes
// its zorpFontData.
class zorpFont : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpFont, OrvexEngine::MonoBehaviour)
public:
    static constexpr int32_t currentVersion = 1;

    void Ctor();
    // Brings data of an older version up to date, logging one line.
    void UpgradeFont();

    zembla::Ref<OrvexEngine::Object> sourceRef1;
    zembla::Ref<OrvexEngine::Object> sourceRef2;
    zembla::Ref<OrvexEngine::Object> sourceRef3;
    zembla::Ref<OrvexEngine::Object> sourceRef4;
    bool toolFlag1;
    bool toolFlag2;
    bool toolFlag3;
    bool legacyPixelUnits;
    int32_t legacyTargetHeight;
    float legacyOrthoSize;
    zembla::Ref<zorpSpriteSizing> fontSizing;
    int32_t toolNumber;
    bool toolFlag4;
    bool toolFlag5;
    zembla::Ref<OrvexEngine::Object> sourceRef5;
    zembla::Ref<OrvexEngine::Object> sourceRef6;
    int32_t dataVersion;
};
} // namespace sprite_kit
