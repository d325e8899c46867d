#pragma once

// The kit-wide assets: the settings (default font, sprite set and style
// sheet, and the defaults of a new text's switches), the named styles that a
// <style> tag expands, and the style sheet that keys them by name hash. Both
// class-wide instances are found by resource name on first use and kept for
// the process.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Dictionary.h"
#include "Platform/Zembla/corlib/List.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/TextKit/TextKitFontAsset.h"

#include <cstdint>

namespace text_kit
{
class TextKitSpriteAsset;

// A named pair of rich-text fragments: one laid out where the style opens,
// one where it closes.
class TextKitTextStyle : public zembla::Object
{
    ZEMBLA_CLASS(TextKitTextStyle, zembla::Object)
public:
    // An unnamed style with empty fragments and no codes.
    void Ctor();

    zembla::Ref<zembla::String> get_name() { return m_name; }
    void set_name(zembla::Ref<zembla::String> value);
    int32_t get_hashCode() { return m_hashCode; }
    void set_hashCode(int32_t value) { m_hashCode = value; }
    zembla::Ref<zembla::String> get_openMarkup() { return m_openMarkup; }
    zembla::Ref<zembla::String> get_closeMarkup() { return m_closeMarkup; }
    zembla::Ref<zembla::Array<int32_t>> get_openCodes() { return m_openCodes; }
    zembla::Ref<zembla::Array<int32_t>> get_closeCodes() { return m_closeCodes; }
    // Sets both fragments (the stored form); the codes follow at RebuildCodes.
    void SetMarkup(zembla::Ref<zembla::String> openMarkup, zembla::Ref<zembla::String> closeMarkup);

    // The hash of the name, and each fragment as one code per UTF-16 unit.
    void RebuildCodes();

    zembla::Ref<zembla::String> m_name;
    int32_t m_hashCode;
    zembla::Ref<zembla::String> m_openMarkup;
    zembla::Ref<zembla::String> m_closeMarkup;
    zembla::Ref<zembla::Array<int32_t>> m_openCodes;
    zembla::Ref<zembla::Array<int32_t>> m_closeCodes;
};

class TextKitStyleSheet : public OrvexEngine::ScriptableObject
{
    ZEMBLA_CLASS(TextKitStyleSheet, OrvexEngine::ScriptableObject)
public:
    using StyleList = zembla::List<zembla::Ref<TextKitTextStyle>>;
    using StyleLookup = zembla::Dictionary<int32_t, zembla::Ref<TextKitTextStyle>>;

    void Ctor();

    // The sheet in use: the settings' default sheet, else the sheet resource.
    // The lookup is left as it is.
    static zembla::Ref<TextKitStyleSheet> get_instance();
    // With a settings resource: the sheet as for instance, its lookup built
    // once per process. Without one nothing is loaded.
    static zembla::Ref<TextKitStyleSheet> LoadStylesAsset();

    // The lookup again from the list: every style's codes rebuilt, the first
    // style of a hash kept.
    void BuildStyleLookup();
    // The style under the name hash, or null.
    zembla::Ref<TextKitTextStyle> FindStyle(int32_t hashCode);
    // The style under the old hash moves to the new one; an absent old hash
    // changes nothing.
    void RekeyStyles(int32_t oldHash, int32_t newHash);

    zembla::Ref<StyleList> get_styles() { return m_styles; }

    static zembla::Ref<TextKitStyleSheet> s_instance;
    static bool s_lookupBuilt;
    zembla::Ref<StyleList> m_styles;
    zembla::Ref<StyleLookup> m_stylesByHash;
};

class TextKitSettings : public OrvexEngine::ScriptableObject
{
    ZEMBLA_CLASS(TextKitSettings, OrvexEngine::ScriptableObject)
public:
    void Ctor() {}

    // The settings resource, loaded when none is kept yet; null without one.
    static zembla::Ref<TextKitSettings> get_instance();
    static zembla::Ref<TextKitSettings> LoadSettingsAsset() { return get_instance(); }
    static zembla::Ref<TextKitSettings> CurrentSettings() { return get_instance(); }
    static zembla::Ref<TextKitFontAsset> DefaultTypeface();
    // The sprite asset inline graphics managers use when they have none.
    static zembla::Ref<TextKitSpriteAsset> DefaultSpriteSet();
    static zembla::Ref<TextKitStyleSheet> DefaultStyles();

    static zembla::Ref<TextKitSettings> s_instance;
    bool m_wrapWords;
    bool m_useKerning;
    bool m_addExtraPadding;
    bool m_silenceWarnings;
    zembla::Ref<TextKitFontAsset> m_defaultTypeface;
    zembla::Ref<TextKitSpriteAsset> m_defaultSpriteSet;
    zembla::Ref<TextKitStyleSheet> m_defaultStyles;
};
} // namespace text_kit
