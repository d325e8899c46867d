/*
 * Finds the kit's settings and style sheet once, keeps them in class-wide fields, and turns named
 * styles into code arrays that can be looked up by name hash. The settings come first, since they
 * may name the sheet to use; the sheet resource is the fallback. FindStyle and RekeyStyles read
 * only the lookup, not the list, so BuildStyleLookup must have run before they can find anything.
 * LoadStylesAsset takes care of that, while get_instance only finds the sheet.
 */
#include "scripts/TextKit/TextKitStyles.h"

#include "managed/OrvexEngine/Serialization.h"
#include "managed/OrvexEngine/Resources.h"
#include "scripts/TextKit/TextKitInlineGraphics.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"
#include "scripts/TextKit/TextKitResourceNames.h"
#include "scripts/TextKit/TextKitResources.h"
#include "scripts/TextKit/TextKitUtilities.h"

namespace text_kit
{
using zembla::Array;
using zembla::Ref;
using zembla::String;

zembla::Ref<TextKitStyleSheet> TextKitStyleSheet::s_instance;
// One flag for the class, not one per sheet. Once it is set, LoadStylesAsset does not build again,
// so styles added to the list later become findable only after a direct call to BuildStyleLookup.
bool TextKitStyleSheet::s_lookupBuilt = false;
zembla::Ref<TextKitSettings> TextKitSettings::s_instance;

namespace
{
// A null text gives an empty array, not null. Each UTF-16 unit becomes one code, so "<b>" gives
// 60, 98, 62, and a character outside the basic plane takes two entries.
Ref<Array<int32_t>> CodesOf(Ref<String> text)
{
    const int32_t length = text == nullptr ? 0 : text->get_Length();
    Ref<Array<int32_t>> codes = Array<int32_t>::New(length);
    for (int32_t i = 0; i < length; ++i)
        (*codes)[i] = text->View()[static_cast<size_t>(i)];
    return codes;
}

// The settings' default sheet, else the sheet resource.
Ref<TextKitStyleSheet> SheetFrom(Ref<TextKitSettings> settings)
{
    // Null settings and settings without a default sheet both fall through to the resource.
    if (settings != nullptr && settings->m_defaultStyles != nullptr)
        return settings->m_defaultStyles;
    return LoadKitResource<TextKitStyleSheet>(kTextKitStyleSheetResource);
}
} // namespace

// ---- styles --------------------------------------------------------------------

void TextKitTextStyle::Ctor()
{
    m_name = String::Empty();
    m_openMarkup = String::Empty();
    m_closeMarkup = String::Empty();
}

// Only the name changes. The hash stays that of the old name until RebuildCodes or set_hashCode,
// and a sheet's lookup keeps its old key until RekeyStyles or a new build.
void TextKitTextStyle::set_name(Ref<String> value)
{
    if (!String::op_Equality(m_name, value))
        m_name = value;
}

// The code arrays still describe the previous fragments after this call, until RebuildCodes runs.
void TextKitTextStyle::SetMarkup(Ref<String> openMarkup, Ref<String> closeMarkup)
{
    m_openMarkup = openMarkup;
    m_closeMarkup = closeMarkup;
}

void TextKitTextStyle::RebuildCodes()
{
    m_hashCode = static_cast<int32_t>(TextKitUtilities::HashText(m_name));
    m_openCodes = CodesOf(m_openMarkup);
    m_closeCodes = CodesOf(m_closeMarkup);
    // Raised last, so that listeners find the new hash and both new code arrays in place.
    // BuildStyleLookup calls this method per style, so a build over five styles raises the event
    // five times.
    TextKitEvents::RaiseStylesChanged(true);
}

// ---- style sheet ---------------------------------------------------------------

void TextKitStyleSheet::Ctor()
{
    m_styles = zembla::New<StyleList>(1);
    // The lookup is not serialized, so it starts empty here and is filled by BuildStyleLookup.
    m_stylesByHash = zembla::New<StyleLookup>();
}

Ref<TextKitStyleSheet> TextKitStyleSheet::get_instance()
{
    // If neither source yields a sheet, the field stays null and the next call tries again.
    if (s_instance == nullptr)
        s_instance = SheetFrom(LoadKitResource<TextKitSettings>(kTextKitSettingsResource));
    return s_instance;
}

Ref<TextKitStyleSheet> TextKitStyleSheet::LoadStylesAsset()
{
    if (s_instance == nullptr)
    {
        Ref<TextKitSettings> settings = LoadKitResource<TextKitSettings>(kTextKitSettingsResource);
        // Unlike get_instance, this does not fall back to the sheet resource when the settings
        // resource is absent. A sheet already kept by get_instance is still used below.
        if (settings != nullptr)
            s_instance = SheetFrom(settings);
    }
    if (s_instance != nullptr && !s_lookupBuilt)
        s_instance->BuildStyleLookup();
    return s_instance;
}

void TextKitStyleSheet::BuildStyleLookup()
{
    // Emptied first, so styles that were removed from the list or renamed do not survive under
    // their old hashes.
    m_stylesByHash->Clear();
    for (int32_t i = 0; i < m_styles->get_Count(); ++i)
    {
        Ref<TextKitTextStyle> style = m_styles->get_Item(i);
        if (style == nullptr)
            continue;
        // Must come before the key is read, because it recomputes m_hashCode from the current
        // name.
        style->RebuildCodes();
        // With two styles both named "Title", the first in the list is kept under the hash. The
        // second stays in the list, with its codes rebuilt, but FindStyle does not return it.
        if (!m_stylesByHash->ContainsKey(style->m_hashCode))
            m_stylesByHash->Add(style->m_hashCode, style);
    }
    s_lookupBuilt = true;
}

Ref<TextKitTextStyle> TextKitStyleSheet::FindStyle(int32_t hashCode)
{
    Ref<TextKitTextStyle> style;
    return m_stylesByHash->TryGetValue(hashCode, &style) ? style : nullptr;
}

void TextKitStyleSheet::RekeyStyles(int32_t oldHash, int32_t newHash)
{
    Ref<TextKitTextStyle> style;
    if (!m_stylesByHash->TryGetValue(oldHash, &style))
        return;
    // Replaces whatever style was under the new hash. The style's own m_hashCode is not touched,
    // so the caller sets that separately.
    m_stylesByHash->set_Item(newHash, style);
    // With equal hashes the removal would delete the entry just written, hence the test. Moving 5
    // to 9 writes 9 and then removes 5.
    if (newHash != oldHash)
        m_stylesByHash->Remove(oldHash);
}

// ---- settings ------------------------------------------------------------------

Ref<TextKitSettings> TextKitSettings::get_instance()
{
    // A failed load is not remembered: while the resource is absent, each call looks for it again.
    if (s_instance == nullptr)
        s_instance = LoadKitResource<TextKitSettings>(kTextKitSettingsResource);
    return s_instance;
}

// A null result has two causes: no settings resource, or settings that name no typeface.
Ref<TextKitFontAsset> TextKitSettings::DefaultTypeface()
{
    Ref<TextKitSettings> settings = get_instance();
    return settings == nullptr ? nullptr : settings->m_defaultTypeface;
}

Ref<TextKitSpriteAsset> TextKitSettings::DefaultSpriteSet()
{
    Ref<TextKitSettings> settings = get_instance();
    return settings == nullptr ? nullptr : settings->m_defaultSpriteSet;
}

// Gives only what the settings name, without the fallback to the sheet resource that
// TextKitStyleSheet::get_instance has.
Ref<TextKitStyleSheet> TextKitSettings::DefaultStyles()
{
    Ref<TextKitSettings> settings = get_instance();
    return settings == nullptr ? nullptr : settings->m_defaultStyles;
}

// ---- description ---------------------------------------------------------------

namespace
{
constexpr uint32_t kStored = zembla::kFieldAttrPrivate;
// For fields rebuilt while running, which must stay out of the stored asset.
constexpr uint32_t kRunTime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
constexpr uint32_t kMethod = zembla::kMethodAttrPublic;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<TextKitTextStyle>& c)
{
    using S = TextKitTextStyle;
    c.Name("", "TextKitTextStyle")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, S, m_name, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, S, m_hashCode, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, S, m_openMarkup, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, S, m_closeMarkup, kStored).Attribute<OrvexEngine::SerializeField>();
    // The codes are stored with the style, yet RebuildCodes replaces them from the name and
    // markup, so the markup is what decides their content.
    ZEMBLA_FIELD(c, S, m_openCodes, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, S, m_closeCodes, kStored).Attribute<OrvexEngine::SerializeField>();
    c.Method<&S::RebuildCodes>("RebuildCodes", kMethod);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitStyleSheet>& c)
{
    using S = TextKitStyleSheet;
    c.Name("", "TextKitStyleSheet")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    c.StaticField("s_instance", &S::s_instance, zembla::kFieldAttrPrivate);
    c.StaticField("s_lookupBuilt", &S::s_lookupBuilt, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, S, m_styles, kStored).Attribute<OrvexEngine::SerializeField>();
    // Kept out of the asset because it can be derived from m_styles at any time.
    ZEMBLA_FIELD(c, S, m_stylesByHash, kRunTime);
    c.Method<&S::get_instance>("get_instance", kStatic);
    c.Method<&S::LoadStylesAsset>("LoadStylesAsset", kStatic);
    c.Method<&S::BuildStyleLookup>("BuildStyleLookup", kMethod);
    c.Method<&S::FindStyle>("FindStyle", kMethod);
    c.Method<&S::RekeyStyles>("RekeyStyles", kMethod);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitSettings>& c)
{
    using S = TextKitSettings;
    c.Name("", "TextKitSettings")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    c.StaticField("s_instance", &S::s_instance, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, S, m_wrapWords, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, S, m_useKerning, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, S, m_addExtraPadding, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, S, m_silenceWarnings, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, S, m_defaultTypeface, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, S, m_defaultSpriteSet, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, S, m_defaultStyles, kStored).Attribute<OrvexEngine::SerializeField>();
    c.Method<&S::get_instance>("get_instance", kStatic);
    // This and CurrentSettings are further names for get_instance, so all three return the same
    // kept object.
    c.Method<&S::LoadSettingsAsset>("LoadSettingsAsset", kStatic);
    c.Method<&S::CurrentSettings>("CurrentSettings", kStatic);
    c.Method<&S::DefaultTypeface>("DefaultTypeface", kStatic);
    c.Method<&S::DefaultSpriteSet>("DefaultSpriteSet", kStatic);
    c.Method<&S::DefaultStyles>("DefaultStyles", kStatic);
}

ZEMBLA_REGISTER(TextKitTextStyle);
ZEMBLA_REGISTER(TextKitStyleSheet);
ZEMBLA_REGISTER(TextKitSettings);
} // namespace text_kit
