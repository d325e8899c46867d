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
} // namespace text_kit
