/*
 * Looks up an installed typeface through fontconfig and reports its names, file and actual traits.
 * A requested family first passes through the alias table, then fontconfig sorts the fonts by
 * closeness, and the first one that really carries the family wins. The configuration and the
 * aliases are process-wide settings, read at each look-up without a lock, so they must not change
 * while one runs.
 */
#include "Platform/iOS/CoreText/PlatformFonts.h"

#include <fontconfig/fontconfig.h>

#include <cctype>

namespace
{
FcConfig* s_Configuration = nullptr;
std::vector<std::pair<std::string, std::string>> s_Aliases;

// Family names compare without case and without blanks, as the system's
// descriptor matching does.
std::string FoldFamilyName(const char* name)
{
    // For example, "Helvetica Neue" and "helveticaneue" both fold to "helveticaneue". The cast to
    // unsigned char is needed because tolower is undefined for negative values, which bytes of
    // non-ASCII names can be.
    std::string folded;
    for (const char* c = name; *c != '\0'; ++c)
    {
        if (*c == ' ' || *c == '\t')
            continue;
        folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*c))));
    }
    return folded;
}

const char* ResolveAlias(const char* familyName)
{
    // The first alias that matches wins and its target is not looked up again, so aliases do not
    // chain. The result points into s_Aliases or is the argument itself, and is valid only until
    // the aliases are replaced.
    const std::string folded = FoldFamilyName(familyName);
    for (const std::pair<std::string, std::string>& alias : s_Aliases)
    {
        if (FoldFamilyName(alias.first.c_str()) == folded)
            return alias.second.c_str();
    }
    return familyName;
}

std::string PatternString(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr)
        return std::string();
    return std::string(reinterpret_cast<const char*>(value));
}

bool FamilyMatches(FcPattern* font, const std::string& wanted)
{
    FcChar8* family = nullptr;
    // A font can list several family names, for instance one per language, so each index is tried
    // until fontconfig reports no more.
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i)
    {
        if (family != nullptr && FoldFamilyName(reinterpret_cast<const char*>(family)) == wanted)
            return true;
    }
    return false;
}
} // namespace

PlatformFontFile FindSystemFont(const char* familyName, bool bold, bool italic)
{
    PlatformFontFile record;
    if (familyName == nullptr || familyName[0] == '\0')
        return record;
    const char* family = ResolveAlias(familyName);
    FcConfig* config = s_Configuration;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return record;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // A null config makes fontconfig use its current one. The substitution may add other families
    // to the pattern, which is why the wanted name is taken from `family` and not read back from
    // the pattern.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The sorted list always holds something; only a font of the family counts.
    FcFontSet* fonts = FcFontSort(config, pattern, FcTrue, nullptr, &result);
    const std::string wanted = FoldFamilyName(family);
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i)
    {
        FcPattern* font = fonts->fonts[i];
        if (!FamilyMatches(font, wanted))
            continue;
        const std::string path = PatternString(font, FC_FILE);
        // A path that is too long is passed over, not cut; the next font of the family gets its
        // chance.
        if (path.empty() || path.size() > 255)
            continue;
        // These defaults stand when the font does not state the property.
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        record.fontName = PatternString(font, FC_POSTSCRIPT_NAME);
        record.familyName = PatternString(font, FC_FAMILY);
        record.styleName = PatternString(font, FC_STYLE);
        record.filePath = path;
        // The traits describe the font found, not the request: a bold request to a family with
        // only a regular face gives bold = false. Demibold (180) is below FC_WEIGHT_BOLD (200) and
        // does not count as bold, while oblique counts as italic.
        record.bold = weight >= FC_WEIGHT_BOLD;
        record.italic = slant != FC_SLANT_ROMAN;
        break;
    }
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcPatternDestroy(pattern);
    return record;
}

const std::vector<std::string>& GetPlatformFallbackFontNames()
{
    static const std::vector<std::string> kNames = {
        "Hiragino Kaku Gothic ProN",
        "Heiti TC",
        "Heiti SC",
        "AppleSDGothic Neo",
        "Apple SD Gothic Neo",
        ".Sukhumvit Set UI",
        "AppleGothic",
        "Noto Sans Yi",
        "Helvetica",
        "Helvetica Neue",
        "Arial Hebrew",
        "Kohinoor Devanagari",
        "Kohinoor Bangla",
        "Kohinoor Telugu",
        ".LastResort",
    };
    return kNames;
}

namespace ios
{
void SetFontConfiguration(FcConfig* config)
{
    s_Configuration = config;
}

FcConfig* GetFontConfiguration()
{
    return s_Configuration;
}

void SetFontFamilyAliases(std::vector<std::pair<std::string, std::string>> aliases)
{
    s_Aliases = std::move(aliases);
}
} // namespace ios
