/*
 * Fills and range-checks the stored text settings, and keeps lists of texts by font so that a
 * rebuilt glyph texture reaches the texts that use it. Track files a text under its current font
 * and Untrack looks it up the same way, so a text has to be untracked before its font is changed.
 * The dictionary and the subscribed delegate are static: the first font entry subscribes to the
 * font event, and the removal of the last one unsubscribes. OnFontTextureRebuilt then serves all
 * fonts through the one subscription.
 */
#include "managed/UI/Graphics/FontData.h"

#include <algorithm>

#include "managed/UI/Graphics/Text.h"

namespace OrvexEngine
{
using zembla::Ref;

namespace
{
// Upper bound of the font size and of the best-fit maximum after loading.
constexpr int32_t kLargestFontSize = 300;
}

Ref<FontData> FontData::get_defaultSettings()
{
    Ref<FontData> data = zembla::New<FontData>();
    data->fontSize = 14;
    data->lineSpacing = 1.0f;
    data->fontStyle = 0;
    data->autoSize = false;
    data->autoSizeMin = 10;
    data->autoSizeMax = 40;
    data->alignment = 0;
    data->horizontalWrap = 0;
    data->verticalWrap = 0;
    data->richText = true;
    data->alignByGlyphGeometry = false;
    return data;
}

void FontData::OnAfterDeserialize()
{
    // The size is clamped first because the other two lines use it as a bound; once it lies in 0
    // to 300, neither of them can pass std::clamp a low bound above its high one. For example, a
    // stored size 14 with minimum 20 and maximum 10 becomes 14, 14 and 14, and a stored size 400
    // with maximum 40 becomes 300 and 300.
    fontSize = std::clamp(fontSize, 0, kLargestFontSize);
    autoSizeMin = std::clamp(autoSizeMin, 0, fontSize);
    autoSizeMax = std::clamp(autoSizeMax, fontSize, kLargestFontSize);
}

Ref<FontUpdateTracker::TextsByFont> FontUpdateTracker::trackedTexts;
Ref<FontTextureRebuilt> FontUpdateTracker::s_Handler;

Ref<FontUpdateTracker::TextList> FontUpdateTracker::TextsOf(Ref<Font> font)
{
    Ref<TextList> texts;
    // The dictionary is made by the first Track, so before that every font has no list.
    if (!trackedTexts.IsNull())
        trackedTexts->TryGetValue(font, &texts);
    return texts;
}

void FontUpdateTracker::Track(Ref<Text> t)
{
    Ref<Font> font = t->get_font();
    if (!OrvexEngine::Object::op_Implicit(font.Get()))
        return;
    if (trackedTexts.IsNull())
        trackedTexts = zembla::New<TextsByFont>();
    Ref<TextList> texts;
    if (!trackedTexts->TryGetValue(font, &texts))
    {
        // Only the first entry subscribes. Untrack leaves the emptied dictionary in place, so this
        // is also the path that subscribes again later.
        if (trackedTexts->get_Count() == 0 && s_Handler.IsNull())
        {
            zembla::Method* handler =
                zembla::FindMethod(zembla::ClassOf<FontUpdateTracker>(), "OnFontTextureRebuilt", 1, 2);
            // The handler is static, hence the null target. The delegate is kept because Untrack
            // must hand the same one back to unsubscribe.
            s_Handler = zembla::NewDelegate<FontTextureRebuilt>(Ref<zembla::Object>(), handler);
            Font::add_textureRebuilt(s_Handler);
        }
        texts = zembla::New<TextList>();
        trackedTexts->Add(font, texts);
    }
    // Compared by reference, so tracking the same text again changes nothing.
    for (int32_t i = 0; i < texts->get_Count(); ++i)
        if (texts->get_Item(i).Get() == t.Get())
            return;
    texts->Add(t);
}

void FontUpdateTracker::Untrack(Ref<Text> t)
{
    Ref<Font> font = t->get_font();
    if (!OrvexEngine::Object::op_Implicit(font.Get()))
        return;
    Ref<TextList> texts = TextsOf(font);
    if (texts.IsNull())
        return;
    for (int32_t i = 0; i < texts->get_Count(); ++i)
        if (texts->get_Item(i).Get() == t.Get())
        {
            texts->RemoveAt(i);
            break;
        }
    // Other texts still use the font, so its entry and the subscription stay.
    if (texts->get_Count() > 0)
        return;
    trackedTexts->Remove(font);
    if (trackedTexts->get_Count() == 0 && !s_Handler.IsNull())
    {
        Font::remove_textureRebuilt(s_Handler);
        s_Handler = Ref<FontTextureRebuilt>();
    }
}

void FontUpdateTracker::OnFontTextureRebuilt(Ref<Font> font)
{
    // The event names the font that was rebuilt; one without tracked texts is ignored.
    Ref<TextList> texts = TextsOf(font);
    if (texts.IsNull())
        return;
    // A text may untrack itself on the way: the count is read every step.
    for (int32_t i = 0; i < texts->get_Count(); ++i)
        texts->get_Item(i)->RefreshForFontTexture();
}

void ZemblaDescribe(zembla::ClassBuilder<FontData>& c)
{
    using F = FontData;
    c.Name("OrvexEngine.UI", "FontData")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    c.Implements<ISerializationCallbackReceiver>();
    ZEMBLA_FIELD(c, F, font, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, fontSize, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, fontStyle, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, autoSize, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, autoSizeMin, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, autoSizeMax, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, alignment, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, alignByGlyphGeometry, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, richText, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, horizontalWrap, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, verticalWrap, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, lineSpacing, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&F::OnBeforeSerialize>("OnBeforeSerialize", kVirtual);
    c.Method<&F::OnAfterDeserialize>("OnAfterDeserialize", kVirtual);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&F::get_defaultSettings>("get_defaultSettings", kAccessor | zembla::kMethodAttrStatic);
// One use gives the getter and setter entries of a property: font yields get_font and set_font.
// The second statement has no semicolon because the use supplies it.
#define ORVEX_FONT_DATA_ACCESSORS(name)                                                                      \
    c.Method<&F::get_##name>("get_" #name, kAccessor);                                                       \
    c.Method<&F::set_##name>("set_" #name, kAccessor)
    ORVEX_FONT_DATA_ACCESSORS(font);
    ORVEX_FONT_DATA_ACCESSORS(fontSize);
    ORVEX_FONT_DATA_ACCESSORS(fontStyle);
    ORVEX_FONT_DATA_ACCESSORS(autoSize);
    ORVEX_FONT_DATA_ACCESSORS(autoSizeMin);
    ORVEX_FONT_DATA_ACCESSORS(autoSizeMax);
    ORVEX_FONT_DATA_ACCESSORS(alignment);
    ORVEX_FONT_DATA_ACCESSORS(alignByGlyphGeometry);
    ORVEX_FONT_DATA_ACCESSORS(richText);
    ORVEX_FONT_DATA_ACCESSORS(horizontalWrap);
    ORVEX_FONT_DATA_ACCESSORS(verticalWrap);
    ORVEX_FONT_DATA_ACCESSORS(lineSpacing);
#undef ORVEX_FONT_DATA_ACCESSORS
}
ZEMBLA_REGISTER(FontData);

void ZemblaDescribe(zembla::ClassBuilder<FontUpdateTracker>& c)
{
    using T = FontUpdateTracker;
    // Sealed and abstract together: neither derived from nor instantiated, as all its state and
    // methods are static.
    c.Name("OrvexEngine.UI", "FontUpdateTracker")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed | zembla::kTypeAttrAbstract);
    c.StaticField("trackedTexts", &T::trackedTexts, zembla::kFieldAttrPrivate);
    c.StaticField("s_Handler", &T::s_Handler, zembla::kFieldAttrPrivate);
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Method<&T::Track>("Track", kStatic);
    c.Method<&T::Untrack>("Untrack", kStatic);
    // Track finds the handler by this name and its one parameter, so the two have to change
    // together.
    c.Method<&T::OnFontTextureRebuilt>("OnFontTextureRebuilt",
                                       zembla::kMethodAttrPrivate | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(FontUpdateTracker);
} // namespace OrvexEngine
