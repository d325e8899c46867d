// Bitmap font data on a script world: the glyph look-up of tables and keyed
// sets, platform variants loaded by key, the live material, and the source
// font's format upgrade.

#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "scripts/SpriteKit/tests/FontFixture.h"
#include "scripts/SpriteKit/tests/StoredFields.h"

namespace
{
using OrvexEngine::Material;
using OrvexEngine::testing::RaisedException;
using sprite_kit::zorpFont;
using sprite_kit::zorpFontData;
using sprite_kit::zorpGlyph;
using sprite_kit::zorpKitSystem;
using sprite_kit::zorpSizingKind;
using sprite_kit_test::TestGlyph;
using zembla::Array;
using zembla::Ref;
using zembla::String;

Ref<String> Text(const char* text)
{
    return String::FromUtf8(text);
}

class FontDataTest : public sprite_kit_test::FontTest
{
protected:
    // A keyed font with glyphs for the codes.
    zorpFontData* KeyedFont(std::initializer_list<int32_t> codes)
    {
        // The font gets an empty table, so look-ups depend on the keyed glyphs. Keys and values
        // are parallel lists: the glyph at an index belongs to the code at the same index.
        zorpFontData* font = NewFont(0, "Keyed");
        font->keyedGlyphs = true;
        for (int32_t code : codes)
        {
            font->glyphKeys->Add(code);
            font->glyphValues->Add(TestGlyph(code));
        }
        // The look-up is built from the lists as they are now; codes added to the lists later are
        // not found through it.
        font->BuildGlyphLookup();
        return font;
    }
    // A stand-in font whose variants are listed under the keys.
    zorpFontData* StandIn(std::initializer_list<const char*> names, std::initializer_list<const char*> keys)
    {
        // Names and keys are matched by index. They are separate arrays, so a test can give a
        // platform an empty key.
        zorpFontData* font = NewFont(0, "Stand-in");
        font->hasPlatformVariants = true;
        font->platformNames = Array<Ref<String>>::New(static_cast<int32_t>(names.size()));
        int32_t i = 0;
        for (const char* name : names)
            (*font->platformNames)[i++] = Text(name);
        font->platformResourceKeys = Array<Ref<String>>::New(static_cast<int32_t>(keys.size()));
        i = 0;
        for (const char* key : keys)
            (*font->platformResourceKeys)[i++] = Text(key);
        return font;
    }
    zorpFontData* Variant(const char* resourceName)
    {
        // The name serves the font, its material and the resource. Loading takes two steps:
        // Settings maps a key to this name, and the holder registered here gives the font for the
        // name.
        zorpFontData* variant = NewFont(4, resourceName);
        variant->sourceMaterial = NewMaterial(resourceName);
        m_Table->Holder(resourceName, variant);
        return variant;
    }
};

TEST_F(FontDataTest, ATableDrawsGlyphZeroForCodesPastItsEnd)
{
    zorpFontData* font = NewFont(128);
    // Starts at a value no look-up gives here, so a result that was not written would show.
    int32_t substituted = -1;
    EXPECT_EQ(font->LookupGlyph(65, substituted), (*font->glyphTable)[65].Get());
    EXPECT_EQ(substituted, 65);
    EXPECT_EQ(font->LookupGlyph(200, substituted), (*font->glyphTable)[0].Get());
    EXPECT_EQ(substituted, 0) << "callers compare the substituted code with control characters";
}

TEST_F(FontDataTest, AKeyedSetFallsBackToCodeZeroAndFailsWithoutIt)
{
    // The values follow the order of the codes, so item 0 is code 0's glyph and item 1 is code
    // 65's. Code 66 is not in the set and is drawn with item 0.
    zorpFontData* font = KeyedFont({0, 65});
    int32_t substituted = -1;
    EXPECT_EQ(font->LookupGlyph(65, substituted), font->glyphValues->get_Item(1).Get());
    EXPECT_EQ(font->LookupGlyph(66, substituted), font->glyphValues->get_Item(0).Get());
    EXPECT_EQ(substituted, 0);

    // Without code 0 there is nothing to fall back to, so the missing code raises instead of
    // returning a null glyph.
    zorpFontData* sparse = KeyedFont({65});
    EXPECT_EQ(RaisedException([&] { sparse->LookupGlyph(66); }).first, "System.ArgumentException");
}

TEST_F(FontDataTest, TheKeyedLookupIsBuiltOnceAndStoresBackInOrder)
{
    zorpFontData* font = KeyedFont({10, 65});
    // Keeps the first look-up for comparison by identity, so a rebuild with equal contents would
    // be noticed as well.
    Ref<zorpFontData::GlyphDictionary> built = font->glyphLookup;
    // The lists now hold three glyphs, yet the count below stays two because the build returns
    // when a look-up exists.
    font->glyphKeys->Add(66);
    font->glyphValues->Add(TestGlyph(66));
    font->BuildGlyphLookup();
    EXPECT_EQ(font->glyphLookup.Get(), built.Get());
    EXPECT_EQ(font->glyphLookup->get_Count(), 2) << "the second build does nothing";

    Ref<zorpFontData::GlyphDictionary> replacement = zembla::New<zorpFontData::GlyphDictionary>();
    // Added as 7 and then 3, so that sorted keys would differ from the expected order. Storing the
    // look-up replaces the earlier keys 10, 65 and 66.
    replacement->Add(7, TestGlyph(7));
    replacement->Add(3, TestGlyph(3));
    font->SetGlyphLookup(replacement);
    ASSERT_EQ(font->glyphKeys->get_Count(), 2);
    EXPECT_EQ(font->glyphKeys->get_Item(0), 7);
    EXPECT_EQ(font->glyphKeys->get_Item(1), 3);
    // TestGlyph writes its code into uv0.x, so this checks that the value moved together with its
    // key.
    EXPECT_EQ(font->glyphValues->get_Item(1)->uv0.x, 3.0f);

    // Filled by hand and not through KeyedFont, which builds the look-up itself and would raise
    // before the check could catch it.
    zorpFontData* duplicated = NewFont(0, "Duplicated");
    duplicated->keyedGlyphs = true;
    duplicated->glyphKeys->Add(1);
    duplicated->glyphKeys->Add(1);
    duplicated->glyphValues->Add(TestGlyph(1));
    duplicated->glyphValues->Add(TestGlyph(1));
    EXPECT_EQ(RaisedException([&] { duplicated->BuildGlyphLookup(); }).first, "System.ArgumentException");
}

TEST_F(FontDataTest, AFontWithoutVariantsIsItsOwnEffectiveData)
{
    zorpFontData* font = NewFont(4);
    font->sourceMaterial = NewMaterial("glyphs");
    // Asking for the effective data also sets the live material up; nothing else in this test does
    // so.
    EXPECT_EQ(font->get_FontEffective().Get(), font);
    EXPECT_EQ(font->liveMaterial.Get(), font->sourceMaterial.Get());
}

TEST_F(FontDataTest, PlatformVariantsLoadByKeyAndFallBackToTheFirstKey)
{
    zorpFontData* low = Variant("font low");
    zorpFontData* high = Variant("font high");
    // Maps each key to the resource name its variant was registered under.
    m_Table->Settings({{"low key", "font low"}, {"high key", "font high"}});
    struct Case
    {
        const char* platform;
        const char* secondKey;
        zorpFontData* expected;
    };
    const Case cases[] = {
        {"2x", "high key", high},
        {"2x", "", low},         // the platform matches but its key is empty
        {"4x", "high key", low}, // no platform matches
    };
    for (const Case& c : cases)
    {
        zorpFontData* font = StandIn({"1x", "2x"}, {"low key", c.secondKey});
        zorpKitSystem::set_CurrentPlatform(Text(c.platform));
        EXPECT_EQ(font->get_FontEffective().Get(), c.expected) << c.platform << " / " << c.secondKey;
        EXPECT_EQ(c.expected->liveMaterial.Get(), c.expected->sourceMaterial.Get());
    }
}

TEST_F(FontDataTest, ADroppedVariantMaterialResolvesAgainAndAMissingVariantRaises)
{
    zorpFontData* low = Variant("font low");
    m_Table->Settings({{"low key", "font low"}});
    zorpFontData* font = StandIn({"1x"}, {"low key"});
    ASSERT_EQ(font->get_FontEffective().Get(), low);

    low->ReleasePlatformVariant();
    EXPECT_TRUE(low->liveMaterial.IsNull());
    EXPECT_EQ(font->get_FontEffective().Get(), low);
    EXPECT_EQ(low->liveMaterial.Get(), low->sourceMaterial.Get())
        << "the second call set the material up again";

    font->ReleasePlatformVariant();
    EXPECT_TRUE(font->effectiveData.IsNull());
    zorpFontData* missing = StandIn({"1x"}, {"no such key"});
    EXPECT_EQ(RaisedException([&] { missing->get_FontEffective(); }).first, "System.NullReferenceException");
}

TEST_F(FontDataTest, APrivateMaterialIsACopyOrTheCollectionsLiveMaterial)
{
    zorpFontData* font = NewFont(4);
    font->privateMaterial = true;
    font->sourceMaterial = NewMaterial("glyphs");
    font->SetUpMaterial();
    // This reference outlasts the destruction, so the engine object behind it can be tested
    // afterwards.
    Ref<Material> copy = font->liveMaterial;
    ASSERT_FALSE(copy.IsNull());
    EXPECT_NE(copy.Get(), font->sourceMaterial.Get());
    EXPECT_EQ(static_cast<int32_t>(copy->get_hideFlags()), 52);
    font->DestroyPrivateMaterial();
    // The engine's own test for a living object: the reference is still not null, but the material
    // behind it has been destroyed.
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(copy.Get()));

    sprite_kit::zorpSpriteCollectionData* atlas = NewCollection({});
    // The font's source material is put second, so that taking the collection's first material
    // would fail. The font receives the live material at the index where its source material is
    // found.
    atlas->materials = sprite_kit_test::ArrayOf<Ref<Material>>({NewMaterial("other"), font->sourceMaterial});
    font->spriteCollection = atlas;
    // Cleared because the field still refers to the destroyed copy, and the next set-up should
    // start from nothing.
    font->liveMaterial = nullptr;
    font->SetUpMaterial();
    EXPECT_EQ(font->liveMaterial.Get(), (*atlas->Effective()->liveMaterials)[1].Get());
    // The font is still marked as having a private material, but this one belongs to the
    // collection and may be in use by its sprites, so the call must leave it alive.
    font->DestroyPrivateMaterial();
    EXPECT_TRUE(OrvexEngine::Object::op_Implicit(font->liveMaterial.Get()))
        << "a collection's material is kept";

    // The collection is still set, so the material is looked for there and not copied: the result
    // is a message and no live material.
    font->sourceMaterial = NewMaterial("not in the atlas");
    font->liveMaterial = nullptr;
    LogCapture log;
    font->SetUpMaterial();
    log.Expect("no live material for the font Font");
    EXPECT_TRUE(font->liveMaterial.IsNull());
}

TEST_F(FontDataTest, TheSourceFontUpgradesOnceWithOneLine)
{
    zorpFont* current = m_World->AddScript<zorpFont>(m_World->NewObject("Current"));
    // Already at the current version, so the upgrade must neither log nor touch the sizing; the
    // values checked below are those a new font has.
    current->dataVersion = 1;
    {
        LogCapture log;
        current->UpgradeFont();
        EXPECT_TRUE(log.Messages().empty());
    }
    EXPECT_EQ(current->fontSizing->kind, zorpSizingKind::PixelsPerMeter);
    EXPECT_EQ(current->fontSizing->pixelsPerMeter, 100.0f);

    struct Case
    {
        bool pixelUnits;
        zorpSizingKind kind;
        float pixelsPerMeter;
        float orthoSize;
        float referenceHeight;
    };
    // Pixel units become one pixel per metre and ignore the legacy 3.5 and 480, so size and height
    // keep 10 and 640. Otherwise the sizing is explicit and takes 3.5 and 480, while
    // pixelsPerMeter keeps its 100.
    const Case cases[] = {
        {true, zorpSizingKind::PixelsPerMeter, 1.0f, 10.0f, 640.0f},
        {false, zorpSizingKind::Explicit, 100.0f, 3.5f, 480.0f},
    };
    for (const Case& c : cases)
    {
        zorpFont* old = m_World->AddScript<zorpFont>(m_World->NewObject("Old"));
        old->legacyPixelUnits = c.pixelUnits;
        old->legacyOrthoSize = 3.5f;
        old->legacyTargetHeight = 480;
        LogCapture log;
        old->UpgradeFont();
        log.Expect("Old from version 0");
        // The first call raised the version to 1, so this one must return without a second
        // message.
        old->UpgradeFont();
        EXPECT_EQ(log.Messages().size(), 1u) << "upgraded data is not upgraded again";
        EXPECT_EQ(old->dataVersion, 1);
        EXPECT_EQ(old->fontSizing->kind, c.kind);
        EXPECT_EQ(old->fontSizing->pixelsPerMeter, c.pixelsPerMeter);
        EXPECT_EQ(old->fontSizing->orthoSize, c.orthoSize);
        EXPECT_EQ(old->fontSizing->referenceHeight, c.referenceHeight);
    }
}
} // namespace

namespace
{
using sprite_kit_test::CopyStoredFields;

TEST_F(FontDataTest, StoredFontDataKeepsItsGlyphsAndLeavesItsRunTimeStateBehind)
{
    // KeyedFont also builds the look-up, so the source has one that the copy could wrongly
    // receive.
    zorpFontData* font = KeyedFont({0, 65});
    font->lineAdvance = 1.5f;
    font->gradientSteps = 3;
    font->unitsPerTexel = OrvexEngine::Vector2(0.25f, 0.5f);
    // Filled in addition to the keyed glyphs, so that one copy covers both ways of storing them.
    font->glyphTable = Array<Ref<zorpGlyph>>::New(2);
    (*font->glyphTable)[1] = TestGlyph(1, 2.5f);
    (*font->glyphTable)[1]->channel = 3;
    (*font->glyphTable)[1]->uvRotated = true;
    (*font->glyphTable)[0] = TestGlyph(0);
    font->kerningPairs = Array<Ref<sprite_kit::zorpKerningPair>>::New(1);
    (*font->kerningPairs)[0] = zembla::New<sprite_kit::zorpKerningPair>();
    (*font->kerningPairs)[0]->first = 65;
    (*font->kerningPairs)[0]->amount = -0.5f;
    // Given a value so that the null in the copy means the field is not stored, and not that there
    // was nothing to store.
    font->effectiveData = Ref<zorpFontData>(font);

    // Starts without keyed glyphs or a table of two, so the values checked below must come from
    // the copying.
    zorpFontData* copy = NewFont(0, "Copy");
    CopyStoredFields(font, copy, zembla::ClassOf<zorpFontData>());
    EXPECT_EQ(copy->dataVersion, 2);
    EXPECT_EQ(copy->lineAdvance, 1.5f);
    EXPECT_EQ(copy->gradientSteps, 3);
    EXPECT_EQ(copy->unitsPerTexel.y, 0.5f);
    EXPECT_TRUE(copy->keyedGlyphs);
    EXPECT_EQ(copy->glyphTable->Length(), 2);
    ASSERT_EQ(copy->glyphKeys->get_Count(), 2);
    EXPECT_EQ(copy->glyphKeys->get_Item(1), 65);
    ASSERT_EQ(copy->glyphValues->get_Count(), 2);
    // The glyph with code 65 is still second, beside its key, so the two lists have kept their
    // pairing.
    EXPECT_EQ(copy->glyphValues->get_Item(1)->uv0.x, 65.0f);
    ASSERT_EQ(copy->glyphTable->Length(), 2);
    EXPECT_EQ((*copy->glyphTable)[1]->advance, 2.5f);
    EXPECT_EQ((*copy->glyphTable)[1]->channel, 3);
    EXPECT_TRUE((*copy->glyphTable)[1]->uvRotated);
    EXPECT_EQ((*copy->glyphTable)[1]->gradientUVs->Length(), 4);
    ASSERT_EQ(copy->kerningPairs->Length(), 1);
    EXPECT_EQ((*copy->kerningPairs)[0]->amount, -0.5f);
    EXPECT_TRUE(copy->glyphLookup.IsNull()) << "the look-up is built at run time";
    EXPECT_TRUE(copy->effectiveData.IsNull());
}
} // namespace
