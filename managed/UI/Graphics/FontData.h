#pragma once

// FontData: the stored typographic settings of a UI text (font, size, style,
// best fit, alignment, rich text, overflow, line spacing). FontUpdateTracker:
// per font, the enabled texts drawn with it, which are told when the font's
// glyph texture is rebuilt; it listens to the font event exactly while some
// font has texts.
//
// Main thread only.

#include "Platform/Zembla/corlib/Dictionary.h"
#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/OrvexEngine/TextMesh.h"

namespace OrvexEngine
{
class Text;

class FontData final : public zembla::Object, public ISerializationCallbackReceiver
{
    ZEMBLA_CLASS(FontData, zembla::Object)
public:
    // A new record with the defaults (no font) each time.
    static zembla::Ref<FontData> get_defaultSettings();

    // ---- one plain get and set per field ----
    zembla::Ref<Font> get_font() { return font; }
    void set_font(zembla::Ref<Font> value) { font = value; }
    int32_t get_fontSize() { return fontSize; }
    void set_fontSize(int32_t value) { fontSize = value; }
    int32_t get_fontStyle() { return fontStyle; }
    void set_fontStyle(int32_t value) { fontStyle = value; }
    bool get_autoSize() { return autoSize; }
    void set_autoSize(bool value) { autoSize = value; }
    int32_t get_autoSizeMin() { return autoSizeMin; }
    void set_autoSizeMin(int32_t value) { autoSizeMin = value; }
    int32_t get_autoSizeMax() { return autoSizeMax; }
    void set_autoSizeMax(int32_t value) { autoSizeMax = value; }
    int32_t get_alignment() { return alignment; }
    void set_alignment(int32_t value) { alignment = value; }
    bool get_alignByGlyphGeometry() { return alignByGlyphGeometry; }
    void set_alignByGlyphGeometry(bool value) { alignByGlyphGeometry = value; }
    bool get_richText() { return richText; }
    void set_richText(bool value) { richText = value; }
    int32_t get_horizontalWrap() { return horizontalWrap; }
    void set_horizontalWrap(int32_t value) { horizontalWrap = value; }
    int32_t get_verticalWrap() { return verticalWrap; }
    void set_verticalWrap(int32_t value) { verticalWrap = value; }
    float get_lineSpacing() { return lineSpacing; }
    void set_lineSpacing(float value) { lineSpacing = value; }

    void OnBeforeSerialize() override {}
    // Stored sizes brought into range: the size 0 to 300, the best-fit
    // minimum 0 to the size, the maximum the size to 300.
    void OnAfterDeserialize() override;

    // ---- fields, in order; set without validation ----
    zembla::Ref<Font> font;
    int32_t fontSize;
    int32_t fontStyle;
    bool autoSize;
    int32_t autoSizeMin;
    int32_t autoSizeMax;
    int32_t alignment;
    bool alignByGlyphGeometry;
    bool richText;
    int32_t horizontalWrap;
    int32_t verticalWrap;
    float lineSpacing;
};

class FontUpdateTracker final : public zembla::Object
{
    ZEMBLA_CLASS(FontUpdateTracker, zembla::Object)
public:
    using TextList = zembla::List<zembla::Ref<Text>>;
    using TextsByFont = zembla::Dictionary<zembla::Ref<Font>, zembla::Ref<TextList>>;

    // Nothing for a text without a font; a text is listed once.
    static void Track(zembla::Ref<Text> t);
    // The font's entry goes with its last text, the subscription with the
    // last entry.
    static void Untrack(zembla::Ref<Text> t);
    // Every text of the font refreshed, the count read again each step.
    static void OnFontTextureRebuilt(zembla::Ref<Font> font);

    // The tracked texts of the font, or null.
    static zembla::Ref<TextList> TextsOf(zembla::Ref<Font> font);
    static bool IsSubscribed() { return !s_Handler.IsNull(); }

    static zembla::Ref<TextsByFont> trackedTexts;
    // The subscribed handler while some font has texts.
    static zembla::Ref<FontTextureRebuilt> s_Handler;
};
} // namespace OrvexEngine
