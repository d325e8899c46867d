#pragma once

// The text kit's font asset of a distance-field font, written as a serialized
// file of live objects: the asset's script, the asset itself (a scriptable
// object whose stored fields are the kit's records), its Alpha8 atlas and
// its material, at fixed local identifiers.
//
// WriteFontAssetFile needs the object model and the scripting runtime running
// with the kit's classes; the objects it makes are destroyed again.

#include "Tools/FontAssetMaker/DistanceFieldFont.h"

#include <cstdint>
#include <string>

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
};

// The file's bytes; false, with a message, when an object cannot be made.
bool MakeFontAssetFile(const DistanceFieldFont& font, const FontAssetDescription& description,
                       std::vector<uint8_t>& bytes, std::string& error);
bool WriteFontAssetFile(const DistanceFieldFont& font, const FontAssetDescription& description,
                        const std::string& path, std::string& error);
} // namespace font_asset_maker
