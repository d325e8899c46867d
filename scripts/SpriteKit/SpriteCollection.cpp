/*
 * Holds the stored settings of a sprite collection: small records for images, sheets, fonts,
 * platforms and linked assets, and the component that owns them. Constructors set the defaults
 * that differ from plain ones, CopyFrom makes a record equal to another, and Matches compares two;
 * records nested in arrays or lists go through the CopyRecords and SameRecords templates.
 * UpgradeCollection moves data of older formats into the current fields and then stamps the
 * version. The descriptions at the end make the fields known to the class system, so a new field
 * has to be added there as well as to the code that copies and compares it.
 */
#include "scripts/SpriteKit/SpriteCollection.h"

#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Serialization.h"
#include "scripts/SpriteKit/KitObjects.h"

namespace sprite_kit
{
using zembla::Array;
using zembla::List;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr const char* kUpgradeStart = "Upgraded sprite collection ";
constexpr const char* kNoSheetTexture = "Empty sprite sheet";
constexpr const char* kNoFontSource = "Empty font";
constexpr const char* kFontWithoutData = " (no font data)";

bool SameString(const Ref<String>& a, const Ref<String>& b)
{
    return String::op_Equality(a, b);
}

// Copies of each record of the array into a new array (null stays null).
template <class R> ArrayRef<Ref<R>> CopyRecords(const ArrayRef<Ref<R>>& from)
{
    if (from == nullptr)
        return nullptr;
    ArrayRef<Ref<R>> to = Array<Ref<R>>::New(from->Length());
    for (int32_t i = 0; i < from->Length(); ++i)
    {
        // A fresh record for each element, so later edits to the copy do not reach the source.
        // Elements are handed to CopyFrom without a null check, so the containers are expected to
        // hold no null records.
        Ref<R> record = zembla::New<R>();
        record->CopyFrom((*from)[i]);
        (*to)[i] = record;
    }
    return to;
}

template <class R> ListRef<Ref<R>> CopyRecords(const ListRef<Ref<R>>& from)
{
    if (from == nullptr)
        return nullptr;
    ListRef<Ref<R>> to = zembla::New<List<Ref<R>>>();
    for (int32_t i = 0; i < from->get_Count(); ++i)
    {
        Ref<R> record = zembla::New<R>();
        record->CopyFrom(from->get_Item(i));
        to->Add(record);
    }
    return to;
}

// The same count and every record matching its counterpart; a missing
// container counts as empty.
template <class R> bool SameRecords(const ArrayRef<Ref<R>>& a, const ArrayRef<Ref<R>>& b)
{
    // Equal lengths are settled first, which keeps the index within both arrays in the loop below.
    // Records are compared by position, so the same records in another order do not match.
    if (LengthOf(a) != LengthOf(b))
        return false;
    for (int32_t i = 0; i < LengthOf(a); ++i)
        if (!(*a)[i]->Matches((*b)[i]))
            return false;
    return true;
}

template <class R> int32_t CountOf(const ListRef<Ref<R>>& list)
{
    // Lets SameRecords treat a null list as an empty one: null against an empty list gives 0 and
    // 0, the loop does not run, neither list is read, and the result is true.
    return list == nullptr ? 0 : list->get_Count();
}

template <class R> bool SameRecords(const ListRef<Ref<R>>& a, const ListRef<Ref<R>>& b)
{
    if (CountOf(a) != CountOf(b))
        return false;
    for (int32_t i = 0; i < CountOf(a); ++i)
        if (!a->get_Item(i)->Matches(b->get_Item(i)))
            return false;
    return true;
}
} // namespace

// ---- zorpOutlineLoop ----

void zorpOutlineLoop::Ctor()
{
    // A new loop is closed and therefore needs three points before IsValid accepts it.
    closed = true;
}

bool zorpOutlineLoop::IsValid()
{
    // Two points make a valid open path but not a valid closed loop, which needs at least a
    // triangle.
    return LengthOf(points) >= (closed ? 3 : 2);
}

void zorpOutlineLoop::CopyFrom(Ref<zorpOutlineLoop> other)
{
    closed = other->closed;
    if (other->points == nullptr)
    {
        points = nullptr;
        return;
    }
    // The points are values, so filling a new array is enough to make the two loops independent of
    // each other.
    points = Array<Vector2>::New(other->points->Length());
    for (int32_t i = 0; i < points->Length(); ++i)
        (*points)[i] = (*other->points)[i];
}

bool zorpOutlineLoop::Matches(Ref<zorpOutlineLoop> other)
{
    // The length check has to come before the loop, which indexes both arrays with the same
    // counter. A closed loop and an open path with the same points are different outlines.
    if (closed != other->closed || LengthOf(points) != LengthOf(other->points))
        return false;
    for (int32_t i = 0; i < LengthOf(points); ++i)
        if (!Vector2::op_Equality((*points)[i], (*other->points)[i]))
            return false;
    return true;
}

// ---- zorpSourceRegion ----

void zorpSourceRegion::Ctor()
{
    regionName = String::Empty();
}

void zorpSourceRegion::CopyFrom(Ref<zorpSourceRegion> other)
{
    // The name is taken over as a reference to the same string object, while the remaining fields
    // are plain values.
    regionName = other->regionName;
    regionKind = other->regionKind;
    regionMin = other->regionMin;
    regionMax = other->regionMax;
    regionValue = other->regionValue;
}

bool zorpSourceRegion::Matches(Ref<zorpSourceRegion> other)
{
    return SameString(regionName, other->regionName) && regionKind == other->regionKind &&
           Vector2::op_Equality(regionMin, other->regionMin) &&
           Vector2::op_Equality(regionMax, other->regionMax) && regionValue == other->regionValue;
}

// ---- zorpSpriteSourceSettings ----

void zorpSpriteSourceSettings::Ctor()
{
    sourceName = String::Empty();
    sourceScale = Vector3(1.0f, 1.0f, 1.0f);
// The field list in the header is expanded here with its default column, giving lines such as
// anchorKind = 4 and diceWidth = 64. CopyFrom and Matches expand the same list, so a value field
// added to it gets its default, copy and comparison together; the class member and the line in
// ZemblaDescribe still have to be written by hand.
#define ZORP_SET_DEFAULT(type, name, value, compared) name = value;
    ZORP_SOURCE_VALUE_FIELDS(ZORP_SET_DEFAULT)
#undef ZORP_SET_DEFAULT
    colliderOutlines = Array<Ref<zorpOutlineLoop>>::New(0);
    // The constructor does not create edgeOutlines. That makes no difference to Matches, where a
    // missing container equals an empty one.
    regions = zembla::New<List<Ref<zorpSourceRegion>>>();
    attachPoints = zembla::New<List<Ref<zorpAttachPointEntry>>>();
}

void zorpSpriteSourceSettings::CopyFrom(Ref<zorpSpriteSourceSettings> other)
{
    sourceName = other->sourceName;
    sourceScale = other->sourceScale;
    // The texture and the linked object are shared with the other record, not duplicated; only the
    // outline, region and attach point records get copies of their own.
    sourceTexture = other->sourceTexture;
    linkedObject = other->linkedObject;
// This ignores the comparison column, so the selection and the editor state are copied even though
// Matches passes over them.
#define ZORP_COPY(type, name, value, compared) name = other->name;
    ZORP_SOURCE_VALUE_FIELDS(ZORP_COPY)
#undef ZORP_COPY
    colliderOutlines = CopyRecords(other->colliderOutlines);
    edgeOutlines = CopyRecords(other->edgeOutlines);
    colliderMin = other->colliderMin;
    colliderMax = other->colliderMax;
    regions = CopyRecords(other->regions);
    attachPoints = CopyRecords(other->attachPoints);
}

void zorpSpriteSourceSettings::Reset()
{
    // Copying from a newly constructed record keeps the defaults in one place, the constructor.
    // Since CopyFrom leaves out the preview texture, the current preview survives a reset.
    CopyFrom(zembla::New<zorpSpriteSourceSettings>());
}

bool zorpSpriteSourceSettings::Matches(Ref<zorpSpriteSourceSettings> other)
{
    // The single fields are compared before the containers, so most of the record-by-record work
    // is skipped once a simple difference is found.
    if (!SameString(sourceName, other->sourceName) || sourceTexture.Get() != other->sourceTexture.Get() ||
        linkedObject.Get() != other->linkedObject.Get() ||
        !Vector3::op_Equality(sourceScale, other->sourceScale) ||
        !Vector2::op_Equality(colliderMin, other->colliderMin) ||
        !Vector2::op_Equality(colliderMax, other->colliderMax))
        return false;
// The column value becomes a constant in the condition: for selected it is false, so a difference
// there cannot end the comparison, while for dicing it is true and a difference returns false.
#define ZORP_COMPARE(type, name, value, compared)                                                            \
    if ((compared) && name != other->name)                                                                   \
        return false;
    ZORP_SOURCE_VALUE_FIELDS(ZORP_COMPARE)
#undef ZORP_COMPARE
    return SameRecords(colliderOutlines, other->colliderOutlines) &&
           SameRecords(edgeOutlines, other->edgeOutlines) && SameRecords(regions, other->regions) &&
           SameRecords(attachPoints, other->attachPoints);
}

// ---- small records ----

void zorpSourceDefaults::Ctor()
{
    defaultScale = Vector3(1.0f, 1.0f, 1.0f);
    // The same value as the default of anchorKind in the source settings and of cellAnchor in a
    // sheet; the three are written separately and have to be changed together to stay equal.
    defaultAnchor = 4;
}

void zorpSheetSource::Ctor()
{
    cellAnchor = 4;
    sheetScale = Vector3(1.0f, 1.0f, 1.0f);
}

// Several fields a line: the formatter would rewrap the list on every run.
// clang-format off
#define ZORP_SHEET_VALUE_FIELDS(X)                                                                           \
    X(cellWidth) X(cellHeight) X(cellSpacingX) X(cellSpacingY) X(cellAnchor)                                 \
    X(sheetDicing) X(sheetTrim) X(sheetOffsetX) X(sheetOffsetY) X(sheetPadding)                              \
    X(sheetColliderKind) X(sheetAnchorX) X(sheetAnchorY) X(sheetColumns) X(sheetRows) X(sheetExtrude)
// clang-format on

void zorpSheetSource::CopyFrom(Ref<zorpSheetSource> other)
{
    // The texture and the scale stay outside the field list because Matches compares them in their
    // own way, by identity and by the vector equality. The list holds only fields for which a
    // plain != is right.
    texture = other->texture;
    sheetScale = other->sheetScale;
#define ZORP_COPY(name) name = other->name;
    ZORP_SHEET_VALUE_FIELDS(ZORP_COPY)
#undef ZORP_COPY
}

bool zorpSheetSource::Matches(Ref<zorpSheetSource> other)
{
    if (texture.Get() != other->texture.Get() || !Vector3::op_Equality(sheetScale, other->sheetScale))
        return false;
// Uses the same list as CopyFrom, so a field added there is both copied and compared. Leaving one
// out would let two differing sheets match.
#define ZORP_COMPARE(name)                                                                                   \
    if (name != other->name)                                                                                 \
        return false;
    ZORP_SHEET_VALUE_FIELDS(ZORP_COMPARE)
#undef ZORP_COMPARE
    return true;
}

Ref<String> zorpSheetSource::get_DisplayName()
{
    // The name is read only from a live texture; otherwise the fixed text is returned.
    return IsLive(texture.Get()) ? texture->get_name() : String::FromUtf8(kNoSheetTexture);
}

void zorpFontSource::Ctor()
{
    // A new font source is switched on, but IsValid still refuses it until its four references are
    // set.
    active = true;
}

void zorpFontSource::CopyFrom(Ref<zorpFontSource> other)
{
    active = other->active;
    fontDescription = other->fontDescription;
    fontTexture = other->fontTexture;
    useGradient = other->useGradient;
    dupeCaps = other->dupeCaps;
    fontPadding = other->fontPadding;
    // The font objects are shared by reference, so both sources point at the same data afterwards.
    // This copy is written out by hand, without a field list, and a new field needs its own line.
    fontData = other->fontData;
    fontEditorData = other->fontEditorData;
    fontCharPadX = other->fontCharPadX;
    fontCharPadY = other->fontCharPadY;
    fontSizeX = other->fontSizeX;
    fontSizeY = other->fontSizeY;
}

Ref<String> zorpFontSource::get_DisplayName()
{
    // Both references are required before a name is shown, so a live description without a texture
    // still gives the fixed text.
    if (!IsLive(fontDescription.Get()) || !IsLive(fontTexture.Get()))
        return String::FromUtf8(kNoFontSource);
    Ref<String> name = fontDescription->get_name();
    // A description named "Menu" shows as "Menu" with live font data and as "Menu (no font data)"
    // without it.
    return IsLive(fontData.Get()) ? name : String::Concat(name, String::FromUtf8(kFontWithoutData));
}

bool zorpFontSource::IsValid()
{
    // Stricter than the display name, which looks at neither the active flag nor the editor data:
    // a source can show its plain name and still be invalid.
    return active && IsLive(fontDescription.Get()) && IsLive(fontTexture.Get()) && IsLive(fontData.Get()) &&
           IsLive(fontEditorData.Get());
}

void zorpPlatformSource::Ctor()
{
    platformName = String::Empty();
}

void zorpPlatformSource::CopyFrom(Ref<zorpPlatformSource> other)
{
    platformName = other->platformName;
    platformAsset = other->platformAsset;
}

bool zorpPlatformSource::IsValid()
{
    // A newly constructed source fails here because its name is empty. A name alone is not enough
    // either; the asset must be live.
    return !String::IsNullOrEmpty(platformName) && IsLive(platformAsset.Get());
}

void zorpLinkedAsset::Ctor()
{
    assetName = String::Empty();
    // Matches compares the index, so a new record differs from one with the same name and asset at
    // index 0.
    assetIndex = -1;
}

void zorpLinkedAsset::CopyFrom(Ref<zorpLinkedAsset> other)
{
    assetName = other->assetName;
    asset = other->asset;
    assetIndex = other->assetIndex;
}

bool zorpLinkedAsset::Matches(Ref<zorpLinkedAsset> other)
{
    // The asset is compared by identity, so two different objects with equal content do not match.
    return SameString(assetName, other->assetName) && asset.Get() == other->asset.Get() &&
           assetIndex == other->assetIndex;
}

// ---- zorpSpriteCollection ----

void zorpSpriteCollection::Ctor()
{
    platformSources = zembla::New<List<Ref<zorpPlatformSource>>>();
    toolOption10 = 2048;
    toolOption12 = 2048;
    toolOption13 = 2048;
    toolOption20 = true;
    toolOption27 = Array<Ref<OrvexEngine::TextAsset>>::New(0);
    // This and legacyOrthoSize are kept beside the newer sizing object because UpgradeCollection
    // reads them when it converts old data.
    legacyTargetHeight = 640;
    legacyOrthoSize = 10.0f;
    collectionSizing = zorpSpriteSizing::DefaultSizing();
    toolOption32 = 1.0f;
    toolOption33 = 1.0f;
    linkedAssets = zembla::New<List<Ref<zorpLinkedAsset>>>();
    // Agrees with what the upgrade from version 0 sets while toolOption35 is false.
    toolOption36 = 1;
    toolOption37 = 1;
    toolOption40 = 1;
    toolOption42 = 0.1f;
    toolOption46 = -1;
    toolOption47 = 1;
    toolOption48 = 1.0f;
    toolOption50 = String::Empty();
}

bool zorpSpriteCollection::HasSeveralPlatforms()
{
    // A missing list, an empty one and a single platform all give false; two entries are the least
    // that give true.
    return CountOf(platformSources) > 1;
}

void zorpSpriteCollection::UpgradeCollection()
{
    // Makes repeated calls harmless: after one upgrade the versions are equal and nothing is
    // logged or changed.
    if (authoringVersion == collectionFormatVersion)
        return;
    // Logged before the steps, while authoringVersion still holds the old number.
    OrvexEngine::Debug::Log(
        String::FromUtf8(kUpgradeStart + NameOf(this) + kUpgradeJoiner + std::to_string(authoringVersion)));
    // The steps build on one another in ascending order and are not exclusive. Data of version 0
    // meets the version condition of all three, version 2 that of the last two, and version 3 only
    // that of the sizing step.
    if (authoringVersion == 0)
    {
        // Turns the older flag into the newer number with the sense reversed: true becomes 0 and
        // false becomes 1.
        toolOption36 = toolOption35 ? 0 : 1;
        toolOption38 = true;
    }
    // The older format kept the textures in an array parallel to the settings, paired by index.
    // With unequal lengths the pairing would be unknown, so nothing is moved and the old array is
    // kept.
    if (authoringVersion < 3 && legacyTextures != nullptr && sourceSettings != nullptr &&
        legacyTextures->Length() == sourceSettings->Length())
    {
        for (int32_t i = 0; i < sourceSettings->Length(); ++i)
            (*sourceSettings)[i]->sourceTexture = (*legacyTextures)[i];
        // Dropped once each setting holds its own texture, so the references live in one place.
        legacyTextures = nullptr;
    }
    if (authoringVersion <= 3)
    {
        // Old data may come without a sizing object, and SetLegacy needs one to write to.
        if (collectionSizing == nullptr)
            collectionSizing = zembla::New<zorpSpriteSizing>();
        collectionSizing->SetLegacy(legacyUsePixelsPerMeter, legacyOrthoSize,
                                    static_cast<float>(legacyTargetHeight));
    }
    // Written last, so an error in one of the steps leaves the old version in place and the next
    // call starts the upgrade again.
    authoringVersion = collectionFormatVersion;
}

// ---- descriptions ----

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
// Used by the records, which are stored as parts of other objects; the component's own description
// carries only the public flag.
constexpr uint32_t kRecordFlags = zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<zorpOutlineLoop>& c)
{
    using T = zorpOutlineLoop;
    c.Name("", "zorpOutlineLoop").Image("AppScripts").Flags(kRecordFlags);
    ZEMBLA_FIELD(c, T, closed, kPublic);
    ZEMBLA_FIELD(c, T, points, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpSourceRegion>& c)
{
    using T = zorpSourceRegion;
    c.Name("", "zorpSourceRegion").Image("AppScripts").Flags(kRecordFlags);
    ZEMBLA_FIELD(c, T, regionName, kPublic);
    ZEMBLA_FIELD(c, T, regionKind, kPublic);
    ZEMBLA_FIELD(c, T, regionMin, kPublic);
    ZEMBLA_FIELD(c, T, regionMax, kPublic);
    ZEMBLA_FIELD(c, T, regionValue, kPublic);
}

// The fields are listed one by one in the order of the class, not through the header's field list,
// so a value field added to that list also needs a line here.
void ZemblaDescribe(zembla::ClassBuilder<zorpSpriteSourceSettings>& c)
{
    using T = zorpSpriteSourceSettings;
    c.Name("", "zorpSpriteSourceSettings").Image("AppScripts").Flags(kRecordFlags);
    ZEMBLA_FIELD(c, T, sourceName, kPublic);
    ZEMBLA_FIELD(c, T, selected, kPublic);
    ZEMBLA_FIELD(c, T, extraPadding, kPublic);
    ZEMBLA_FIELD(c, T, sourceScale, kPublic);
    ZEMBLA_FIELD(c, T, sourceTexture, kPublic);
    // Kept out of storage, in line with CopyFrom and Matches, which also leave the preview alone.
    ZEMBLA_FIELD(c, T, previewTexture, kPublic | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, T, sourceKind, kPublic);
    ZEMBLA_FIELD(c, T, anchorKind, kPublic);
    ZEMBLA_FIELD(c, T, anchorX, kPublic);
    ZEMBLA_FIELD(c, T, anchorY, kPublic);
    ZEMBLA_FIELD(c, T, linkedObject, kPublic);
    ZEMBLA_FIELD(c, T, editorState, kPublic);
    ZEMBLA_FIELD(c, T, dicing, kPublic);
    ZEMBLA_FIELD(c, T, colliderOutlines, kPublic);
    ZEMBLA_FIELD(c, T, customCollider, kPublic);
    ZEMBLA_FIELD(c, T, diceWidth, kPublic);
    ZEMBLA_FIELD(c, T, diceHeight, kPublic);
    ZEMBLA_FIELD(c, T, padAmount, kPublic);
    ZEMBLA_FIELD(c, T, padKind, kPublic);
    ZEMBLA_FIELD(c, T, colliderKind, kPublic);
    ZEMBLA_FIELD(c, T, colliderColor, kPublic);
    ZEMBLA_FIELD(c, T, colliderConvex, kPublic);
    ZEMBLA_FIELD(c, T, colliderSmooth, kPublic);
    ZEMBLA_FIELD(c, T, boxMinX, kPublic);
    ZEMBLA_FIELD(c, T, boxMinY, kPublic);
    ZEMBLA_FIELD(c, T, boxMaxX, kPublic);
    ZEMBLA_FIELD(c, T, boxMaxY, kPublic);
    ZEMBLA_FIELD(c, T, sliceLeft, kPublic);
    ZEMBLA_FIELD(c, T, sliceRight, kPublic);
    ZEMBLA_FIELD(c, T, sliceTop, kPublic);
    ZEMBLA_FIELD(c, T, sliceBottom, kPublic);
    ZEMBLA_FIELD(c, T, trimKind, kPublic);
    ZEMBLA_FIELD(c, T, extrudeKind, kPublic);
    ZEMBLA_FIELD(c, T, regions, kPublic);
    ZEMBLA_FIELD(c, T, colliderMin, kPublic);
    ZEMBLA_FIELD(c, T, colliderMax, kPublic);
    ZEMBLA_FIELD(c, T, edgeOutlines, kPublic);
    ZEMBLA_FIELD(c, T, outlineScale, kPublic);
    ZEMBLA_FIELD(c, T, mirrorX, kPublic);
    ZEMBLA_FIELD(c, T, mirrorY, kPublic);
    ZEMBLA_FIELD(c, T, physicsOverride, kPublic);
    ZEMBLA_FIELD(c, T, attachPoints, kPublic);
}

// These defaults have no CopyFrom or Matches, so a new field needs only its declaration, a line
// here and, where it should start with a special value, one in the constructor.
void ZemblaDescribe(zembla::ClassBuilder<zorpSourceDefaults>& c)
{
    using T = zorpSourceDefaults;
    c.Name("", "zorpSourceDefaults").Image("AppScripts").Flags(kRecordFlags);
    ZEMBLA_FIELD(c, T, defaultKind, kPublic);
    ZEMBLA_FIELD(c, T, defaultScale, kPublic);
    ZEMBLA_FIELD(c, T, defaultAnchor, kPublic);
    ZEMBLA_FIELD(c, T, defaultPadding, kPublic);
    ZEMBLA_FIELD(c, T, defaultLinked, kPublic);
}

// Apart from the texture and the scale, each field here also appears in ZORP_SHEET_VALUE_FIELDS;
// the two lists are kept equal by hand.
void ZemblaDescribe(zembla::ClassBuilder<zorpSheetSource>& c)
{
    using T = zorpSheetSource;
    c.Name("", "zorpSheetSource").Image("AppScripts").Flags(kRecordFlags);
    ZEMBLA_FIELD(c, T, texture, kPublic);
    ZEMBLA_FIELD(c, T, cellWidth, kPublic);
    ZEMBLA_FIELD(c, T, cellHeight, kPublic);
    ZEMBLA_FIELD(c, T, cellSpacingX, kPublic);
    ZEMBLA_FIELD(c, T, cellSpacingY, kPublic);
    ZEMBLA_FIELD(c, T, cellAnchor, kPublic);
    ZEMBLA_FIELD(c, T, sheetScale, kPublic);
    ZEMBLA_FIELD(c, T, sheetDicing, kPublic);
    ZEMBLA_FIELD(c, T, sheetTrim, kPublic);
    ZEMBLA_FIELD(c, T, sheetOffsetX, kPublic);
    ZEMBLA_FIELD(c, T, sheetOffsetY, kPublic);
    ZEMBLA_FIELD(c, T, sheetPadding, kPublic);
    ZEMBLA_FIELD(c, T, sheetColliderKind, kPublic);
    ZEMBLA_FIELD(c, T, sheetAnchorX, kPublic);
    ZEMBLA_FIELD(c, T, sheetAnchorY, kPublic);
    ZEMBLA_FIELD(c, T, sheetColumns, kPublic);
    ZEMBLA_FIELD(c, T, sheetRows, kPublic);
    ZEMBLA_FIELD(c, T, sheetExtrude, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpFontSource>& c)
{
    using T = zorpFontSource;
    c.Name("", "zorpFontSource").Image("AppScripts").Flags(kRecordFlags);
    ZEMBLA_FIELD(c, T, active, kPublic);
    ZEMBLA_FIELD(c, T, fontDescription, kPublic);
    ZEMBLA_FIELD(c, T, fontTexture, kPublic);
    ZEMBLA_FIELD(c, T, useGradient, kPublic);
    ZEMBLA_FIELD(c, T, dupeCaps, kPublic);
    ZEMBLA_FIELD(c, T, fontPadding, kPublic);
    ZEMBLA_FIELD(c, T, fontData, kPublic);
    ZEMBLA_FIELD(c, T, fontEditorData, kPublic);
    ZEMBLA_FIELD(c, T, fontCharPadX, kPublic);
    ZEMBLA_FIELD(c, T, fontCharPadY, kPublic);
    ZEMBLA_FIELD(c, T, fontSizeX, kPublic);
    ZEMBLA_FIELD(c, T, fontSizeY, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpPlatformSource>& c)
{
    using T = zorpPlatformSource;
    c.Name("", "zorpPlatformSource").Image("AppScripts").Flags(kRecordFlags);
    ZEMBLA_FIELD(c, T, platformName, kPublic);
    ZEMBLA_FIELD(c, T, platformAsset, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpLinkedAsset>& c)
{
    using T = zorpLinkedAsset;
    c.Name("", "zorpLinkedAsset").Image("AppScripts").Flags(kRecordFlags);
    ZEMBLA_FIELD(c, T, assetName, kPublic);
    ZEMBLA_FIELD(c, T, asset, kPublic);
    ZEMBLA_FIELD(c, T, assetIndex, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpSpriteCollection>& c)
{
    using T = zorpSpriteCollection;
    constexpr uint32_t kStored = zembla::kFieldAttrPrivate;
    c.Name("", "zorpSpriteCollection").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Zorp Kit/Backend/zorpSpriteCollection");
    // Described as private, unlike the component's other fields, and therefore marked with
    // SerializeField so that they are still stored. The upgrade depends on this for
    // legacyTextures, which it reads from old data.
    ZEMBLA_FIELD(c, T, legacySourceSettings, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, T, legacyTextures, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, T, sheetSources, kPublic);
    ZEMBLA_FIELD(c, T, fontSources, kPublic);
    ZEMBLA_FIELD(c, T, sourceDefaults, kPublic);
    ZEMBLA_FIELD(c, T, platformSources, kPublic);
    ZEMBLA_FIELD(c, T, toolOption7, kPublic);
    ZEMBLA_FIELD(c, T, toolOption8, kPublic);
    ZEMBLA_FIELD(c, T, toolOption9, kPublic);
    ZEMBLA_FIELD(c, T, toolOption10, kPublic);
    ZEMBLA_FIELD(c, T, toolOption11, kPublic);
    ZEMBLA_FIELD(c, T, toolOption12, kPublic);
    ZEMBLA_FIELD(c, T, toolOption13, kPublic);
    ZEMBLA_FIELD(c, T, toolOption14, kPublic);
    ZEMBLA_FIELD(c, T, toolOption15, kPublic);
    ZEMBLA_FIELD(c, T, toolOption16, kPublic);
    ZEMBLA_FIELD(c, T, toolOption17, kPublic);
    ZEMBLA_FIELD(c, T, toolOption18, kPublic);
    ZEMBLA_FIELD(c, T, toolOption19, kPublic);
    ZEMBLA_FIELD(c, T, toolOption20, kPublic);
    ZEMBLA_FIELD(c, T, sourceSettings, kPublic);
    ZEMBLA_FIELD(c, T, materials, kPublic);
    ZEMBLA_FIELD(c, T, textures, kPublic);
    ZEMBLA_FIELD(c, T, pngPages, kPublic);
    ZEMBLA_FIELD(c, T, toolObject25, kPublic);
    ZEMBLA_FIELD(c, T, toolObject26, kPublic);
    ZEMBLA_FIELD(c, T, toolOption27, kPublic);
    // The three legacy sizing fields have to stay described: without them the stored values of
    // version 3 and older would not reach SetLegacy.
    ZEMBLA_FIELD(c, T, legacyUsePixelsPerMeter, kPublic);
    ZEMBLA_FIELD(c, T, legacyTargetHeight, kPublic);
    ZEMBLA_FIELD(c, T, legacyOrthoSize, kPublic);
    ZEMBLA_FIELD(c, T, collectionSizing, kPublic);
    ZEMBLA_FIELD(c, T, toolOption32, kPublic);
    ZEMBLA_FIELD(c, T, toolOption33, kPublic);
    ZEMBLA_FIELD(c, T, linkedAssets, kPublic);
    ZEMBLA_FIELD(c, T, toolOption35, kPublic);
    ZEMBLA_FIELD(c, T, toolOption36, kPublic);
    ZEMBLA_FIELD(c, T, toolOption37, kPublic);
    ZEMBLA_FIELD(c, T, toolOption38, kPublic);
    ZEMBLA_FIELD(c, T, toolOption39, kPublic);
    ZEMBLA_FIELD(c, T, toolOption40, kPublic);
    ZEMBLA_FIELD(c, T, toolOption41, kPublic);
    ZEMBLA_FIELD(c, T, toolOption42, kPublic);
    ZEMBLA_FIELD(c, T, toolOption43, kPublic);
    ZEMBLA_FIELD(c, T, toolOption44, kPublic);
    ZEMBLA_FIELD(c, T, toolOption45, kPublic);
    ZEMBLA_FIELD(c, T, toolOption46, kPublic);
    ZEMBLA_FIELD(c, T, toolOption47, kPublic);
    ZEMBLA_FIELD(c, T, toolOption48, kPublic);
    // Stored with the data, so an upgraded collection that is saved and loaded again is recognised
    // as current and not converted a second time.
    ZEMBLA_FIELD(c, T, authoringVersion, kPublic);
    ZEMBLA_FIELD(c, T, toolOption50, kPublic);
}

// Each class described above has its registration here; a new record needs both.
ZEMBLA_REGISTER(zorpOutlineLoop);
ZEMBLA_REGISTER(zorpSourceRegion);
ZEMBLA_REGISTER(zorpSpriteSourceSettings);
ZEMBLA_REGISTER(zorpSourceDefaults);
ZEMBLA_REGISTER(zorpSheetSource);
ZEMBLA_REGISTER(zorpFontSource);
ZEMBLA_REGISTER(zorpPlatformSource);
ZEMBLA_REGISTER(zorpLinkedAsset);
ZEMBLA_REGISTER(zorpSpriteCollection);
} // namespace sprite_kit
