#pragma once

// The resource names under which the kit finds its assets.

namespace text_kit
{
// The two line-breaking character sets of a font asset (text assets).
constexpr const char* kNoBreakAfterResource = "TextKit/LineBreaking Leading Characters";
constexpr const char* kNoBreakBeforeResource = "TextKit/LineBreaking Following Characters";
// The settings asset (a TextKitSettings).
constexpr const char* kTextKitSettingsResource = "TextKit Settings";
// The style sheet used when the settings name none.
constexpr const char* kTextKitStyleSheetResource = "TextKit/Style Sheets/Default Style Sheet";
// The folder that <font> loads font assets and materials from: the prefix
// is followed by the tag's value characters.
constexpr const char* kTextKitFontFolder = "TextKit/Fonts & Materials/";
// The sprite asset inline sprites use when neither the manager nor the
// settings name one.
constexpr const char* kTextKitSpriteAssetResource = "TextKit/Sprite Assets/Default Sprite Asset";
// The font asset a text without one falls back to.
constexpr const char* kTextKitDefaultFontResource = "TextKit/Fonts & Materials/DejaVuSans SDF";
// The name of the child object that draws a text's inline sprites.
constexpr const char* kTextKitInlineGraphicName = "Inline Graphic";
} // namespace text_kit
