#pragma once

// The text kit's font asset of a distance-field font, written as a serialized
// file of live objects: the asset's script, the asset itself (a scriptable
// object whose stored fields are the kit's records), its Alpha8 atlas and
// its material, at fixed local identifiers.
//
// The objects can also be made live (MakeFontAssetObjects), so that another
// file (the sample Data's) holds them and its objects refer to the asset.
//
// Both need the object model and the scripting runtime running with the
// kit's classes; the objects made are destroyed again.

#include "Tools/FontAssetMaker/DistanceFieldFont.h"
#include "scripts/TextKit/TextKitFontAsset.h"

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

private:
    friend bool MakeFontAssetObjects(const DistanceFieldFont&, const FontAssetDescription&, FontAssetObjects&,
                                     std::string&);
    void Adopt(::Object* object);
    std::vector<::Object*> m_Objects;
};

// The font's atlas into the texture (Alpha8, kept readable); false, with a
// message, when the texture cannot take it.
bool FillAtlasTexture(Texture2D& texture, const DistanceFieldFont& font, std::string& error);

// The asset's objects made live into `objects` (empty before); false, with a
// message, when one cannot be made.
bool MakeFontAssetObjects(const DistanceFieldFont& font, const FontAssetDescription& description,
                          FontAssetObjects& objects, std::string& error);

// The file's bytes; false, with a message, when an object cannot be made.
bool MakeFontAssetFile(const DistanceFieldFont& font, const FontAssetDescription& description,
                       std::vector<uint8_t>& bytes, std::string& error);
bool WriteFontAssetFile(const DistanceFieldFont& font, const FontAssetDescription& description,
                        const std::string& path, std::string& error);
} // namespace font_asset_maker
