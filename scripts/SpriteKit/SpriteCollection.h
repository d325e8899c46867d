#pragma once

// zorpSpriteCollection: the settings from which the kit's authoring tool
// writes a zorpSpriteCollectionData (source images with their per-image
// settings, sprite sheets, fonts, platform variants, the sizing). At run time
// the component and its records only keep their stored data, bring old data
// up to the current format, and offer copy, compare, reset and validity.
// The tool's options are kept as stored fields of their types and defaults;
// nothing here reads them. Main thread only.

#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Resources.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "scripts/SpriteKit/SpriteEntry.h"
#include "scripts/SpriteKit/SpriteSizing.h"

namespace sprite_kit
{
template <class E> using ListRef = zembla::Ref<zembla::List<E>>;
using ObjectRef = zembla::Ref<OrvexEngine::Object>;

// One outline of a source image's collider: closed, or an open path.
class zorpOutlineLoop : public zembla::Object
{
    ZEMBLA_CLASS(zorpOutlineLoop, zembla::Object)
public:
    void Ctor();
    // At least three points when closed, two when open.
    bool IsValid();
    void CopyFrom(zembla::Ref<zorpOutlineLoop> other);
    bool Matches(zembla::Ref<zorpOutlineLoop> other);

    bool closed;
    ArrayRef<Vector2> points;
};

// A named part of a source image.
class zorpSourceRegion : public zembla::Object
{
    ZEMBLA_CLASS(zorpSourceRegion, zembla::Object)
public:
    void Ctor();
    void CopyFrom(zembla::Ref<zorpSourceRegion> other);
    bool Matches(zembla::Ref<zorpSourceRegion> other);

    zembla::Ref<zembla::String> regionName;
    int32_t regionKind;
    Vector2 regionMin;
    Vector2 regionMax;
    int32_t regionValue;
};

// The settings of one source image. The preview texture is neither stored
// nor copied nor compared.
// Its plain value fields: type, name, default, whether equality compares it.
#define ZORP_SOURCE_VALUE_FIELDS(X)                                                                          \
    X(bool, selected, false, false)                                                                          \
    X(bool, extraPadding, false, true)                                                                       \
    X(int32_t, sourceKind, 0, true)                                                                          \
    X(int32_t, anchorKind, 4, true)                                                                          \
    X(int32_t, anchorX, 0, true)                                                                             \
    X(int32_t, anchorY, 0, true)                                                                             \
    X(bool, editorState, false, false)                                                                       \
    X(bool, dicing, false, true)                                                                             \
    X(bool, customCollider, false, true)                                                                     \
    X(int32_t, diceWidth, 64, true)                                                                          \
    X(int32_t, diceHeight, 64, true)                                                                         \
    X(int32_t, padAmount, 0, true)                                                                           \
    X(int32_t, padKind, 0, true)                                                                             \
    X(int32_t, colliderKind, 0, true)                                                                        \
    X(int32_t, colliderColor, 0, true)                                                                       \
    X(bool, colliderConvex, false, true)                                                                     \
    X(bool, colliderSmooth, false, true)                                                                     \
    X(int32_t, boxMinX, 0, true)                                                                             \
    X(int32_t, boxMinY, 0, true)                                                                             \
    X(int32_t, boxMaxX, 0, true)                                                                             \
    X(int32_t, boxMaxY, 0, true)                                                                             \
    X(int32_t, sliceLeft, 0, true)                                                                           \
    X(int32_t, sliceRight, 0, true)                                                                          \
    X(int32_t, sliceTop, 0, true)                                                                            \
    X(int32_t, sliceBottom, 0, true)                                                                         \
    X(int32_t, trimKind, 0, true)                                                                            \
    X(int32_t, extrudeKind, 0, true)                                                                         \
    X(int32_t, outlineScale, 1, true)                                                                        \
    X(bool, mirrorX, false, true)                                                                            \
    X(bool, mirrorY, false, true)                                                                            \
    X(int32_t, physicsOverride, 0, true)

class zorpSpriteSourceSettings : public zembla::Object
{
    ZEMBLA_CLASS(zorpSpriteSourceSettings, zembla::Object)
public:
    void Ctor();
    // Every field but the preview texture; outlines, regions and attach
    // points are copied record by record into new containers.
    void CopyFrom(zembla::Ref<zorpSpriteSourceSettings> other);
    void Reset();
    // Names as strings, the texture and the linked object by identity,
    // vectors by the engine's equality, records one by one; the selection,
    // the preview and the editor state are not compared.
    bool Matches(zembla::Ref<zorpSpriteSourceSettings> other);

    zembla::Ref<zembla::String> sourceName;
    bool selected;
    bool extraPadding;
    Vector3 sourceScale;
    zembla::Ref<OrvexEngine::Texture2D> sourceTexture;
    zembla::Ref<OrvexEngine::Texture2D> previewTexture;
    int32_t sourceKind;
    int32_t anchorKind;
    int32_t anchorX;
    int32_t anchorY;
    ObjectRef linkedObject;
    bool editorState;
    bool dicing;
    ArrayRef<zembla::Ref<zorpOutlineLoop>> colliderOutlines;
    bool customCollider;
    int32_t diceWidth;
    int32_t diceHeight;
    int32_t padAmount;
    int32_t padKind;
    int32_t colliderKind;
    int32_t colliderColor;
    bool colliderConvex;
    bool colliderSmooth;
    int32_t boxMinX;
    int32_t boxMinY;
    int32_t boxMaxX;
    int32_t boxMaxY;
    int32_t sliceLeft;
    int32_t sliceRight;
    int32_t sliceTop;
    int32_t sliceBottom;
    int32_t trimKind;
    int32_t extrudeKind;
    ListRef<zembla::Ref<zorpSourceRegion>> regions;
    Vector2 colliderMin;
    Vector2 colliderMax;
    ArrayRef<zembla::Ref<zorpOutlineLoop>> edgeOutlines;
    int32_t outlineScale;
    bool mirrorX;
    bool mirrorY;
    int32_t physicsOverride;
    ListRef<zembla::Ref<zorpAttachPointEntry>> attachPoints;
};

// What new sources start with.
class zorpSourceDefaults : public zembla::Object
{
    ZEMBLA_CLASS(zorpSourceDefaults, zembla::Object)
public:
    static constexpr int32_t kRecordVersion = 1;
    void Ctor();

    int32_t defaultKind;
    Vector3 defaultScale;
    int32_t defaultAnchor;
    int32_t defaultPadding;
    ObjectRef defaultLinked;
};

// A sprite sheet: a texture cut into cells.
class zorpSheetSource : public zembla::Object
{
    ZEMBLA_CLASS(zorpSheetSource, zembla::Object)
public:
    static constexpr int32_t kRecordVersion = 1;
    void Ctor();
    void CopyFrom(zembla::Ref<zorpSheetSource> other);
    bool Matches(zembla::Ref<zorpSheetSource> other);
    // The texture's name, or a fixed text without a texture.
    zembla::Ref<zembla::String> get_DisplayName();

    zembla::Ref<OrvexEngine::Texture2D> texture;
    int32_t cellWidth;
    int32_t cellHeight;
    int32_t cellSpacingX;
    int32_t cellSpacingY;
    int32_t cellAnchor;
    Vector3 sheetScale;
    bool sheetDicing;
    bool sheetTrim;
    int32_t sheetOffsetX;
    int32_t sheetOffsetY;
    int32_t sheetPadding;
    int32_t sheetColliderKind;
    int32_t sheetAnchorX;
    int32_t sheetAnchorY;
    int32_t sheetColumns;
    int32_t sheetRows;
    int32_t sheetExtrude;
};

// A bitmap font to bring into the collection.
class zorpFontSource : public zembla::Object
{
    ZEMBLA_CLASS(zorpFontSource, zembla::Object)
public:
    void Ctor();
    void CopyFrom(zembla::Ref<zorpFontSource> other);
    // A fixed text without its description or texture, else the
    // description's name, marked when it has no font data yet.
    zembla::Ref<zembla::String> get_DisplayName();
    // Active with every reference set.
    bool IsValid();

    bool active;
    ObjectRef fontDescription;
    ObjectRef fontTexture;
    bool useGradient;
    bool dupeCaps;
    int32_t fontPadding;
    ObjectRef fontData;
    ObjectRef fontEditorData;
    int32_t fontCharPadX;
    int32_t fontCharPadY;
    int32_t fontSizeX;
    int32_t fontSizeY;
};

// The collection of one platform (name and asset).
class zorpPlatformSource : public zembla::Object
{
    ZEMBLA_CLASS(zorpPlatformSource, zembla::Object)
public:
    void Ctor();
    void CopyFrom(zembla::Ref<zorpPlatformSource> other);
    // Named, with its asset set.
    bool IsValid();

    zembla::Ref<zembla::String> platformName;
    ObjectRef platformAsset;
};

// An asset the collection's output links by name.
class zorpLinkedAsset : public zembla::Object
{
    ZEMBLA_CLASS(zorpLinkedAsset, zembla::Object)
public:
    void Ctor();
    void CopyFrom(zembla::Ref<zorpLinkedAsset> other);
    bool Matches(zembla::Ref<zorpLinkedAsset> other);

    zembla::Ref<zembla::String> assetName;
    ObjectRef asset;
    int32_t assetIndex;
};

class zorpSpriteCollection : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpSpriteCollection, OrvexEngine::MonoBehaviour)
public:
    static constexpr int32_t collectionFormatVersion = 4;

    void Ctor();

    bool HasSeveralPlatforms();
    ArrayRef<zembla::Ref<OrvexEngine::Texture2D>> get_LegacyTextures() { return legacyTextures; }
    void set_LegacyTextures(ArrayRef<zembla::Ref<OrvexEngine::Texture2D>> value) { legacyTextures = value; }
    // Brings stored data of an older format up to date in place, logging one
    // line with the component's name and old version.
    void UpgradeCollection();

    ArrayRef<zembla::Ref<zorpSpriteSourceSettings>> legacySourceSettings;
    ArrayRef<zembla::Ref<OrvexEngine::Texture2D>> legacyTextures;
    ArrayRef<zembla::Ref<zorpSheetSource>> sheetSources;
    ArrayRef<zembla::Ref<zorpFontSource>> fontSources;
    zembla::Ref<zorpSourceDefaults> sourceDefaults;
    ListRef<zembla::Ref<zorpPlatformSource>> platformSources;
    bool toolOption7;
    bool toolOption8;
    int32_t toolOption9;
    int32_t toolOption10;
    int32_t toolOption11;
    int32_t toolOption12;
    int32_t toolOption13;
    int32_t toolOption14;
    int32_t toolOption15;
    int32_t toolOption16;
    int32_t toolOption17;
    int32_t toolOption18;
    bool toolOption19;
    bool toolOption20;
    ArrayRef<zembla::Ref<zorpSpriteSourceSettings>> sourceSettings;
    ArrayRef<zembla::Ref<OrvexEngine::Material>> materials;
    ArrayRef<zembla::Ref<OrvexEngine::Texture2D>> textures;
    ArrayRef<zembla::Ref<OrvexEngine::TextAsset>> pngPages;
    ObjectRef toolObject25;
    ObjectRef toolObject26;
    ArrayRef<zembla::Ref<OrvexEngine::TextAsset>> toolOption27;
    bool legacyUsePixelsPerMeter;
    int32_t legacyTargetHeight;
    float legacyOrthoSize;
    zembla::Ref<zorpSpriteSizing> collectionSizing;
    float toolOption32;
    float toolOption33;
    ListRef<zembla::Ref<zorpLinkedAsset>> linkedAssets;
    bool toolOption35;
    int32_t toolOption36;
    int32_t toolOption37;
    bool toolOption38;
    bool toolOption39;
    int32_t toolOption40;
    int32_t toolOption41;
    float toolOption42;
    bool toolOption43;
    bool toolOption44;
    zorpPhysicsKind toolOption45;
    int32_t toolOption46;
    int32_t toolOption47;
    float toolOption48;
    int32_t authoringVersion;
    zembla::Ref<zembla::String> toolOption50;
};
} // namespace sprite_kit
