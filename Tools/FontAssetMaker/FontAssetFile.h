#pragma once

// The text kit's font asset of a distance-field font, written as a serialized
// file of live objects: the asset's script, the asset itself (a scriptable
// object whose stored fields are the kit's records), its Alpha8 atlas and
// its material, at fixed local identifiers. The same file holds the kit's
// settings asset, naming the font as the default typeface, and a style sheet
// (no styles yet) that the settings name as their default sheet.
//
// The objects can also be made live (MakeFontAssetObjects), so that another
// file (the sample Data's) holds them and its objects refer to the asset.
//
// Both need the object model and the scripting runtime running with the
// kit's classes; the objects made are destroyed again.

#include "Tools/FontAssetMaker/DistanceFieldFont.h"
#include "scripts/TextKit/TextKitFontAsset.h"
#include "scripts/TextKit/TextKitStyles.h"

#include <cstdint>
#include <string>
#include <vector>

class MonoBehaviour;
class MonoScript;
class Material;
class Shader;
class Texture2D;

namespace font_asset_maker
{
constexpr int64_t kFontAssetScriptPathID = 1;
constexpr int64_t kFontAssetPathID = 2;
constexpr int64_t kFontAtlasPathID = 3;
constexpr int64_t kFontMaterialPathID = 4;
// A file's objects are read in path order, and a scripted asset read before
// its script has no class: each script comes before its asset, and the sheet
// before the settings that refer to it.
constexpr int64_t kStyleSheetScriptPathID = 5;
constexpr int64_t kStyleSheetPathID = 6;
constexpr int64_t kKitSettingsScriptPathID = 7;
constexpr int64_t kKitSettingsPathID = 8;

// The stored creation settings' render mode and packing mode of these atlases.
constexpr int32_t kDistanceFieldRenderMode = 1;
constexpr int32_t kShelfPackingMode = 1;

struct FontAssetDescription
{
    // The asset's object name ("<name> Atlas" and "<name> Material" for the others).
    std::string name;
    // Noted in the creation settings.
    std::string sourceFontPath;
    uint8_t tabSpaceCount = 10;
    // The material's shader; none leaves it unset.
    Shader* shader = nullptr;
};

// A font asset's live objects, destroyed (newest first) with their holder.
class FontAssetObjects
{
public:
    FontAssetObjects() = default;
    FontAssetObjects(const FontAssetObjects&) = delete;
    FontAssetObjects& operator=(const FontAssetObjects&) = delete;
    ~FontAssetObjects();

    MonoScript* script = nullptr;
    MonoBehaviour* behaviour = nullptr;
    Texture2D* atlas = nullptr;
    Material* material = nullptr;
    // The asset's managed side, its lookup tables built.
    zembla::Ref<text_kit::TextKitFontAsset> asset;

    // Made by MakeKitSettingsObjects.
    MonoScript* settingsScript = nullptr;
    MonoBehaviour* settingsBehaviour = nullptr;
    MonoScript* styleSheetScript = nullptr;
    MonoBehaviour* styleSheetBehaviour = nullptr;
    zembla::Ref<text_kit::TextKitSettings> settings;
    zembla::Ref<text_kit::TextKitStyleSheet> styleSheet;

    // The object is destroyed with the holder (null is ignored).
    void Adopt(::Object* object);

private:
    std::vector<::Object*> m_Objects;
};

// The font's atlas into the texture (Alpha8, kept readable); false, with a
// message, when the texture cannot take it.
bool FillAtlasTexture(Texture2D& texture, const DistanceFieldFont& font, std::string& error);

// The asset's objects made live into `objects` (empty before); false, with a
// message, when one cannot be made.
bool MakeFontAssetObjects(const DistanceFieldFont& font, const FontAssetDescription& description,
                          FontAssetObjects& objects, std::string& error);

// The kit's settings ("<name> Settings", the made font as their default
// typeface) and style sheet ("<name> Style Sheet", the settings' default
// sheet) into `objects`, which holds a made font asset; false, with a message,
// when one cannot be made.
bool MakeKitSettingsObjects(const FontAssetDescription& description, FontAssetObjects& objects,
                            std::string& error);

// The file's bytes (the font asset, the settings and the style sheet); false,
// with a message, when an object cannot be made.
bool MakeFontAssetFile(const DistanceFieldFont& font, const FontAssetDescription& description,
                       std::vector<uint8_t>& bytes, std::string& error);
bool WriteFontAssetFile(const DistanceFieldFont& font, const FontAssetDescription& description,
                        const std::string& path, std::string& error);
} // namespace font_asset_maker
