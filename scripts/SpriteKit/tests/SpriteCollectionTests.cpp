// The authoring-side collection: defaults, the upgrade of old data, and copy,
// compare, reset and validity over its records, stored form included.

#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/SpriteKit/SpriteCollection.h"
#include "scripts/SpriteKit/tests/StoredFields.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_kit::zorpAttachPointEntry;
using sprite_kit::zorpOutlineLoop;
using sprite_kit::zorpSizingKind;
using sprite_kit::zorpSourceRegion;
using sprite_kit::zorpSpriteCollection;
using sprite_kit::zorpSpriteSourceSettings;
using zembla::Array;
using zembla::Ref;
using zembla::String;

// The array is sized from the list first and then filled by index, so the loop holds exactly the
// points given. An empty list gives an array of length 0, not a null one.
Ref<zorpOutlineLoop> Loop(bool closed, std::initializer_list<Vector2> points)
{
    Ref<zorpOutlineLoop> loop = zembla::New<zorpOutlineLoop>();
    loop->closed = closed;
    loop->points = Array<Vector2>::New(static_cast<int32_t>(points.size()));
    int32_t i = 0;
    for (const Vector2& p : points)
        (*loop->points)[i++] = p;
    return loop;
}

// A source with something in every kind of field.
Ref<zorpSpriteSourceSettings> FilledSource()
{
    // Each call builds its own arrays and records, so a test may change one filled source without
    // touching another.
    Ref<zorpSpriteSourceSettings> source = zembla::New<zorpSpriteSourceSettings>();
    source->sourceName = String::FromUtf8("hero");
    source->sourceScale = Vector3(2.0f, 1.0f, 1.0f);
    source->diceWidth = 32;
    source->colliderMin = Vector2(1.0f, 2.0f);
    source->colliderOutlines = Array<Ref<zorpOutlineLoop>>::New(1);
    (*source->colliderOutlines)[0] = Loop(true, {Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)});
    Ref<zorpSourceRegion> region = zembla::New<zorpSourceRegion>();
    region->regionName = String::FromUtf8("head");
    region->regionMax = Vector2(4.0f, 4.0f);
    // regions and attachPoints are lists that a new source already owns, so they are added to
    // directly. colliderOutlines is an array, which cannot grow and is replaced as a whole above.
    source->regions->Add(region);
    Ref<zorpAttachPointEntry> point = zembla::New<zorpAttachPointEntry>();
    point->pointName = String::FromUtf8("hand");
    point->offset = Vector3(1.0f, 0.0f, 0.0f);
    source->attachPoints->Add(point);
    return source;
}

// Gives each test its own script world, so collections and objects made by one test are not seen
// by the next.
class AuthoringCollection : public ::testing::Test
{
protected:
    void SetUp() override { m_World = std::make_unique<script_world::ScriptWorld>(); }
    void TearDown() override { m_World.reset(); }
    // Puts the collection on a new object of the given name. That name matters to callers: the
    // upgrade's log line and the display names checked below contain it. The pointer does not own
    // the collection, so use it only before TearDown ends the world.
    zorpSpriteCollection* NewCollection(const char* name)
    {
        return m_World->AddScript<zorpSpriteCollection>(m_World->NewObject(name));
    }

    std::unique_ptr<script_world::ScriptWorld> m_World;
};

// Guards the values that a collection and its records have before anything sets them. Other tests
// lean on them, for example by writing a value that differs from the default to show that a copy
// took place.
TEST_F(AuthoringCollection, ANewCollectionHoldsTheDefaults)
{
    zorpSpriteCollection* collection = NewCollection("Atlas");
    // A new collection starts at version 0, which is also the oldest version the upgrade test
    // feeds in, so UpgradeCollection acts on it until the version is raised.
    EXPECT_EQ(collection->authoringVersion, 0);
    EXPECT_EQ(collection->platformSources->get_Count(), 0);
    EXPECT_EQ(collection->linkedAssets->get_Count(), 0);
    EXPECT_EQ(collection->toolOption10, 2048);
    EXPECT_TRUE(collection->toolOption20);
    EXPECT_EQ(collection->legacyTargetHeight, 640);
    EXPECT_FLOAT_EQ(collection->legacyOrthoSize, 10.0f);
    EXPECT_EQ(collection->collectionSizing->kind, zorpSizingKind::PixelsPerMeter);
    EXPECT_FLOAT_EQ(collection->collectionSizing->pixelsPerMeter, 100.0f);
    EXPECT_FLOAT_EQ(collection->toolOption42, 0.1f);
    EXPECT_EQ(collection->toolOption46, -1);
    // Unlike the platform and linked asset lists, the source array starts as null, so code must
    // allocate it before storing a source and must allow for null when reading.
    EXPECT_TRUE(collection->sourceSettings.IsNull());
    EXPECT_FALSE(collection->HasSeveralPlatforms());

    Ref<zorpSpriteSourceSettings> source = zembla::New<zorpSpriteSourceSettings>();
    EXPECT_EQ(source->anchorKind, 4);
    EXPECT_EQ(source->diceWidth, 64);
    EXPECT_EQ(source->outlineScale, 1);
    EXPECT_TRUE(Vector3::op_Equality(source->sourceScale, Vector3(1, 1, 1)));
    EXPECT_EQ(source->colliderOutlines->Length(), 0);
    // The two outline arrays start differently: colliderOutlines is empty but present,
    // edgeOutlines is null. Code that walks both has to handle each form.
    EXPECT_TRUE(source->edgeOutlines.IsNull());
    EXPECT_EQ(zembla::New<sprite_kit::zorpLinkedAsset>()->assetIndex, -1);
    EXPECT_TRUE(zembla::New<sprite_kit::zorpFontSource>()->active);
    EXPECT_EQ(zembla::New<sprite_kit::zorpSheetSource>()->cellAnchor, 4);
}

// Runs the upgrade from three starting versions to show which steps apply to which. Sizing is
// converted in all three cases, the legacy textures are dropped from versions 0 and 2 but not from
// 3, and toolOption36 is rewritten from version 0 only.
TEST_F(AuthoringCollection, OldDataUpgradesOnceWithOneLogLine)
{
    struct Case
    {
        int32_t version;
        bool usePixels;
        zorpSizingKind kind;
        // True when the upgrade is expected to leave the legacy texture array null.
        bool texturesMoved;
        // The expected toolOption36. Each case starts from 5, so 5 means the upgrade kept the
        // value and 1 means it wrote its own.
        int32_t option36;
    };
    const Case cases[] = {
        {0, false, zorpSizingKind::Explicit, true, 1},
        {2, true, zorpSizingKind::PixelsPerMeter, true, 5},
        {3, false, zorpSizingKind::Explicit, false, 5},
    };
    for (const Case& c : cases)
    {
        zorpSpriteCollection* collection = NewCollection("Old atlas");
        collection->authoringVersion = c.version;
        collection->toolOption36 = 5;
        collection->legacyUsePixelsPerMeter = c.usePixels;
        collection->legacyOrthoSize = 6.0f;
        collection->legacyTargetHeight = 768;
        collection->sourceSettings = Array<Ref<zorpSpriteSourceSettings>>::New(1);
        (*collection->sourceSettings)[0] = zembla::New<zorpSpriteSourceSettings>();
        // The source array and the legacy array both have length 1. The texture slot stays
        // unassigned because the test asks only whether the array itself is still there.
        Ref<Array<Ref<OrvexEngine::Texture2D>>> legacy = Array<Ref<OrvexEngine::Texture2D>>::New(1);
        collection->set_LegacyTextures(legacy);

        // A fresh capture for each case, so the expected count of one applies to one collection.
        LogCapture log;
        collection->UpgradeCollection();
        // The second call finds version 4 and must do nothing. If it ran the steps again, the log
        // line would be counted twice.
        collection->UpgradeCollection();
        log.Expect("Old atlas from version", 1);
        EXPECT_EQ(collection->authoringVersion, 4) << c.version;
        EXPECT_EQ(collection->collectionSizing->kind, c.kind) << c.version;
        if (c.kind == zorpSizingKind::Explicit)
        {
            // Explicit sizing takes over the old fields, 6 for the orthographic size and 768 for
            // the height, both chosen to differ from the defaults of 10 and 640.
            EXPECT_FLOAT_EQ(collection->collectionSizing->orthoSize, 6.0f);
            EXPECT_FLOAT_EQ(collection->collectionSizing->referenceHeight, 768.0f);
        }
        else
        {
            // The upgrade writes 1 here, not the 100 that a new collection starts with, so old
            // data must not simply be left with the default.
            EXPECT_FLOAT_EQ(collection->collectionSizing->pixelsPerMeter, 1.0f);
        }
        EXPECT_EQ(collection->get_LegacyTextures().IsNull(), c.texturesMoved) << c.version;
        EXPECT_EQ(collection->toolOption36, c.option36) << c.version;
        EXPECT_EQ(collection->toolOption38, c.version == 0);
    }
}

// Takes one pair of sources through copying, single changes and a reset. The source is never
// changed, so it stays the fixed side of each comparison.
TEST_F(AuthoringCollection, CopyThenCompareIsEqualAndResetRestoresTheDefaults)
{
    Ref<zorpSpriteSourceSettings> source = FilledSource();
    Ref<zorpSpriteSourceSettings> copy = zembla::New<zorpSpriteSourceSettings>();
    // The two must differ at first, otherwise the match after CopyFrom would prove nothing.
    EXPECT_FALSE(copy->Matches(source));
    copy->CopyFrom(source);
    EXPECT_TRUE(copy->Matches(source));
    // These compare references, not contents. A shared array or region would still pass Matches,
    // but a later edit of the copy would then change the source as well and the checks below could
    // not see a difference.
    EXPECT_NE(copy->colliderOutlines, source->colliderOutlines) << "outlines are copied deeply";
    EXPECT_NE((*copy->colliderOutlines)[0]->points, (*source->colliderOutlines)[0]->points);
    EXPECT_NE(copy->regions->get_Item(0), source->regions->get_Item(0));

    // Each kind of field tells the two apart; the selection does not.
    copy->selected = !source->selected;
    EXPECT_TRUE(copy->Matches(source)) << "the selection is not compared";
    (*(*copy->colliderOutlines)[0]->points)[2] = Vector2(0, 2);
    EXPECT_FALSE(copy->Matches(source)) << "an outline point";
    // Copying again undoes the previous change, so each failed match below comes from one
    // difference alone.
    copy->CopyFrom(source);
    copy->regions->get_Item(0)->regionName = String::FromUtf8("body");
    EXPECT_FALSE(copy->Matches(source)) << "a region";
    copy->CopyFrom(source);
    copy->attachPoints->get_Item(0)->offset = Vector3(2, 0, 0);
    EXPECT_FALSE(copy->Matches(source)) << "an attach point";
    copy->CopyFrom(source);
    copy->sliceTop = 3;
    EXPECT_FALSE(copy->Matches(source)) << "a value field";

    copy->Reset();
    EXPECT_TRUE(copy->Matches(zembla::New<zorpSpriteSourceSettings>()));
    // Checked directly as well as through Matches, which could not reveal a field that it does not
    // compare. The copy held 32 and one region before the reset.
    EXPECT_EQ(copy->diceWidth, 64);
    EXPECT_EQ(copy->regions->get_Count(), 0);
}

// Starts from incomplete records and fills or empties one part at a time, so each check shows
// which part decides validity.
TEST_F(AuthoringCollection, RecordsWithMissingPartsAreNotValid)
{
    EXPECT_TRUE(Loop(true, {Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)})->IsValid());
    // Two points are enough for an open loop but not for a closed one, which needs three to
    // enclose an area.
    EXPECT_FALSE(Loop(true, {Vector2(0, 0), Vector2(1, 0)})->IsValid());
    EXPECT_TRUE(Loop(false, {Vector2(0, 0), Vector2(1, 0)})->IsValid());
    EXPECT_FALSE(zembla::New<zorpOutlineLoop>()->IsValid()) << "no points at all";

    // Serves as a non-null object wherever a record needs a reference. Its name is what the font's
    // display name is built from.
    zorpSpriteCollection* target = NewCollection("Variant");
    Ref<sprite_kit::zorpPlatformSource> platform = zembla::New<sprite_kit::zorpPlatformSource>();
    platform->platformName = String::FromUtf8("2x");
    EXPECT_FALSE(platform->IsValid()) << "an empty source";
    platform->platformAsset = Ref<OrvexEngine::Object>(target);
    EXPECT_TRUE(platform->IsValid());
    platform->platformName = String::Empty();
    EXPECT_FALSE(platform->IsValid()) << "no name";

    Ref<sprite_kit::zorpFontSource> font = zembla::New<sprite_kit::zorpFontSource>();
    EXPECT_FALSE(font->IsValid());
    EXPECT_FALSE(String::IsNullOrEmpty(font->get_DisplayName()));
    // Fills three of the four references, leaving only fontData null, so the failure below can
    // come only from that one.
    font->fontDescription = font->fontTexture = font->fontEditorData = Ref<OrvexEngine::Object>(target);
    EXPECT_FALSE(font->IsValid()) << "no font data";
    EXPECT_NE(font->get_DisplayName()->ToUtf8(), "Variant") << "marked as without data";
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // longer text still begins with the object's name.
    EXPECT_EQ(font->get_DisplayName()->ToUtf8().rfind("Variant", 0), 0u);
    font->fontData = Ref<OrvexEngine::Object>(target);
    EXPECT_TRUE(font->IsValid());
    EXPECT_EQ(font->get_DisplayName()->ToUtf8(), "Variant");
    // An inactive font is not valid even with all of its references in place.
    font->active = false;
    EXPECT_FALSE(font->IsValid());

    Ref<sprite_kit::zorpSheetSource> sheet = zembla::New<sprite_kit::zorpSheetSource>();
    EXPECT_FALSE(String::IsNullOrEmpty(sheet->get_DisplayName())) << "a fixed text without a texture";
    Ref<OrvexEngine::Texture2D> texture = zembla::New<OrvexEngine::Texture2D>(4, 4);
    texture->set_name(String::FromUtf8("Sheet page").Get());
    sheet->texture = texture;
    EXPECT_EQ(sheet->get_DisplayName()->ToUtf8(), "Sheet page");
    Ref<sprite_kit::zorpSheetSource> sheetCopy = zembla::New<sprite_kit::zorpSheetSource>();
    sheetCopy->CopyFrom(sheet);
    EXPECT_TRUE(sheetCopy->Matches(sheet));
    sheetCopy->sheetScale = Vector3(2, 1, 1);
    EXPECT_FALSE(sheetCopy->Matches(sheet));
    // The test made this texture itself and not through the world, so it destroys it here, after
    // the last use of the sheets that refer to it.
    OrvexEngine::Object::DestroyImmediate(texture.Get());

    Ref<sprite_kit::zorpLinkedAsset> linked = zembla::New<sprite_kit::zorpLinkedAsset>();
    linked->assetName = String::FromUtf8("shadow");
    linked->asset = Ref<OrvexEngine::Object>(target);
    Ref<sprite_kit::zorpLinkedAsset> linkedCopy = zembla::New<sprite_kit::zorpLinkedAsset>();
    linkedCopy->CopyFrom(linked);
    EXPECT_TRUE(linkedCopy->Matches(linked));
    linkedCopy->asset = nullptr;
    EXPECT_FALSE(linkedCopy->Matches(linked)) << "references by identity";

    target->platformSources->Add(platform);
    // The same record is added twice, and its name was emptied above, so the result rests on the
    // number of entries and not on their being distinct or valid.
    target->platformSources->Add(platform);
    EXPECT_TRUE(target->HasSeveralPlatforms());
}

// Fills a collection with values that differ from the defaults, so a field left out of the stored
// form shows up as a default in the copy.
TEST_F(AuthoringCollection, TheStoredFormKeepsTheRecords)
{
    zorpSpriteCollection* collection = NewCollection("Stored");
    collection->sourceSettings = Array<Ref<zorpSpriteSourceSettings>>::New(1);
    (*collection->sourceSettings)[0] = FilledSource();
    // Both slots are empty. Only the length is compared, and 2 cannot be mistaken for a null or
    // empty array.
    collection->set_LegacyTextures(Array<Ref<OrvexEngine::Texture2D>>::New(2));
    collection->authoringVersion = 4;
    collection->toolOption42 = 0.25f;

    zorpSpriteCollection* copy = NewCollection("Copy");
    sprite_kit_test::CopyStoredFields(collection, copy, zembla::ClassOf<zorpSpriteCollection>());
    // Stops the test if the array did not arrive whole, since the next line reads element 0. The
    // copy's own array was null before.
    ASSERT_EQ(copy->sourceSettings->Length(), 1);
    EXPECT_TRUE((*copy->sourceSettings)[0]->Matches((*collection->sourceSettings)[0]));
    EXPECT_EQ(copy->get_LegacyTextures()->Length(), 2) << "the private legacy list is stored";
    EXPECT_EQ(copy->authoringVersion, 4);
    EXPECT_FLOAT_EQ(copy->toolOption42, 0.25f);
}
} // namespace
