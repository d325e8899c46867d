#pragma once

#include <string>
#include <utility>
#include <vector>

typedef struct _FcConfig FcConfig;

// The system's font matching: a family name with bold and italic traits
// matched against the installed typefaces, the family mandatory.
struct PlatformFontFile
{
    std::string fontName; // the match's PostScript name
    std::string familyName;
    std::string styleName;
    std::string filePath; // at most 255 bytes; empty when nothing matches
    bool bold = false;
    bool italic = false;
};

// The installed typeface of that family (compared ignoring case and blanks)
// closest to the traits; the empty record when the family is not installed.
PlatformFontFile FindSystemFont(const char* familyName, bool bold, bool italic);

// The system's fallback family names, in the order the font code tries them.
const std::vector<std::string>& GetPlatformFallbackFontNames();

namespace ios
{
// The font configuration matched against; null (the default) is the
// process's current one. Tests set their own over their fixture fonts and
// restore null; the caller keeps the configuration alive while it is set.
void SetFontConfiguration(FcConfig* config);
FcConfig* GetFontConfiguration();

// Families matched in place of a requested one ("Helvetica" -> "DejaVu Sans"
// on a machine without it); empty by default. A scenario sets it before the
// first font look-up.
void SetFontFamilyAliases(std::vector<std::pair<std::string, std::string>> aliases);
} // namespace ios
