/*
 * Lays text out through the native generator and remembers the last input and outcome, so that
 * repeated requests cost only a comparison. Populate compares string and settings with the stored
 * ones and falls through to PopulateAlways, which stores the new input, marks the three result
 * lists stale, validates the settings and calls the core. The list getters then copy vertices,
 * characters and lines on first use after a generation. The preferred-size queries run through the
 * same Populate and so replace the remembered result. The rest describes the types and their
 * fields to the type system.
 */
#include "managed/OrvexEngine/TextGenerator.h"

#include "Platform/Zembla/BindingSlot.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Math/Mathf.h"

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;

namespace
{
bool CloseColors(Color a, Color b)
{
    // All four channels count, alpha included, so a change in transparency alone makes two
    // settings differ.
    return Mathf::Approximately(a.r, b.r) && Mathf::Approximately(a.g, b.g) &&
           Mathf::Approximately(a.b, b.b) && Mathf::Approximately(a.a, b.a);
}

bool CloseVectors(Vector2 a, Vector2 b)
{
    return Mathf::Approximately(a.x, b.x) && Mathf::Approximately(a.y, b.y);
}

void LogWarningText(const char* text)
{
    Debug::LogWarning(Ref<zembla::Object>(zembla::String::FromUtf8(text).AsObject()));
}
} // namespace

bool TextGeneratorSettings::Equals(const TextGeneratorSettings& other) const
{
    // The chain stops at the first difference, so the engine-object comparison of the fonts runs
    // only when everything else matches. A field added to the settings has to be added here too;
    // otherwise Populate would treat a change in it as no change and return the old result.
    return CloseColors(color, other.color) && fontSize == other.fontSize &&
           Mathf::Approximately(scaleFactor, other.scaleFactor) &&
           Mathf::Approximately(lineSpacing, other.lineSpacing) && fontStyle == other.fontStyle &&
           richText == other.richText && textAnchor == other.textAnchor &&
           alignByGlyphBounds == other.alignByGlyphBounds && bestFit == other.bestFit &&
           bestFitMinSize == other.bestFitMinSize && bestFitMaxSize == other.bestFitMaxSize &&
           updateBounds == other.updateBounds && verticalOverflow == other.verticalOverflow &&
           horizontalOverflow == other.horizontalOverflow && CloseVectors(extents, other.extents) &&
           CloseVectors(pivot, other.pivot) && keepOutOfBounds == other.keepOutOfBounds &&
           OrvexEngine::Object::op_Equality(font.Get(), other.font.Get());
}

void TextGenerator::Ctor(int32_t capacity)
{
    // Four vertices make one character quad, and one extra quad is reserved, matching the one
    // get_characterCountVisible subtracts. A capacity of 50 gives (50 + 1) * 4 = 204 vertices and
    // 51 characters. The line list starts at 20 whatever the capacity.
    m_Verts = zembla::New<zembla::List<UIVertex>>((capacity + 1) * 4);
    m_Characters = zembla::New<zembla::List<UICharInfo>>(capacity + 1);
    m_Lines = zembla::New<zembla::List<UILineInfo>>(20);
    static constinit BindingSlot<TextGenerator_Lifetime::Function> s_Binding{
        "OrvexEngine.TextGenerator::Init()"};
    s_Binding(this);
}

void TextGenerator::Dispose()
{
    // Finalize calls this as well, so an object that was disposed explicitly can arrive here a
    // second time.
    static constinit BindingSlot<TextGenerator_Lifetime::Function> s_Binding{
        "OrvexEngine.TextGenerator::Dispose_cpp()"};
    s_Binding(this);
}

bool TextGenerator::Populate(zembla::Ref<zembla::String> text, TextGeneratorSettings settings)
{
    // m_HasGenerated is tested first because the stored string and settings mean nothing before
    // the first generation, and Invalidate clears only this flag to force a new one. The
    // remembered outcome may be false: a generation that failed is not retried until the string or
    // the settings change or Invalidate is called.
    if (m_HasGenerated && zembla::String::op_Equality(text, m_LastString) && settings.Equals(m_LastSettings))
        return m_LastValid;
    return PopulateAlways(text, settings);
}

bool TextGenerator::PopulateAlways(zembla::Ref<zembla::String> text, TextGeneratorSettings settings)
{
    m_LastString = text;
    m_HasGenerated = true;
    // The lists still hold the previous generation's results. Clearing the flags makes each getter
    // refill its list on the next request, and a list nobody asks for is not copied at all.
    m_CachedVerts = false;
    m_CachedCharacters = false;
    m_CachedLines = false;
    // The caller's settings are stored, not the validated copy, because Populate compares against
    // what the caller passes. With a non-dynamic font and fontSize 14, validation yields 0;
    // storing that 0 would make the next identical call compare 14 with 0, generate again and log
    // the warning again.
    m_LastSettings = settings;
    TextGeneratorSettings v = ValidatedSettings(settings);
    static constinit BindingSlot<TextGenerator_Populate::Function> s_Binding{
        "OrvexEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(OrvexEngine.TextGenerator,System.String,"
        "OrvexEngine.Font,OrvexEngine.Color&,System.Int32,System.Single,System.Single,OrvexEngine.FontStyle,"
        "System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,"
        "OrvexEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean,"
        "System.Boolean)"};
    // The argument order is that of the signature above and not that of the struct: scaleFactor
    // comes before lineSpacing, and alignByGlyphBounds is last. Neighbours often share a type, so
    // the compiler would not notice a swap, for example of the two overflow modes. The colour
    // travels as a pointer to the local v, which outlives the call.
    m_LastValid =
        s_Binding(this, text.Get(), v.font.Get(), &v.color, v.fontSize, v.scaleFactor, v.lineSpacing,
                  v.fontStyle, v.richText, v.bestFit, v.bestFitMinSize, v.bestFitMaxSize, v.verticalOverflow,
                  v.horizontalOverflow, v.updateBounds, v.textAnchor, v.extents.x, v.extents.y, v.pivot.x,
                  v.pivot.y, v.keepOutOfBounds, v.alignByGlyphBounds);
    return m_LastValid;
}

TextGeneratorSettings TextGenerator::ValidatedSettings(TextGeneratorSettings settings)
{
    // A font that fails the engine-object test never reaches get_dynamic and is treated like a
    // non-dynamic one. The settings arrive by value, so the changes below do not touch the
    // caller's copy.
    if (OrvexEngine::Object::op_Implicit(settings.font.Get()) && settings.font->get_dynamic())
        return settings;
    // Either override is enough to clear both, so size 0 with style 1 also warns. Settings that
    // ask for neither pass without a message, which keeps plain use of a non-dynamic font quiet.
    if (settings.fontSize != 0 || settings.fontStyle != 0)
    {
        LogWarningText("Font size and style overrides are only supported for dynamic fonts.");
        settings.fontSize = 0;
        settings.fontStyle = 0;
    }
    if (settings.bestFit)
    {
        LogWarningText("Best fit is only supported for dynamic fonts.");
        settings.bestFit = false;
    }
    return settings;
}

float TextGenerator::GetPreferredWidth(zembla::Ref<zembla::String> text, TextGeneratorSettings settings)
{
    // These edits affect only the by-value copy, but Populate stores it as the last input. Laying
    // out with bounded overflow, measuring, then laying out with the first settings again
    // therefore generates three times, and the vertices available after measuring belong to the
    // measured layout.
    settings.horizontalOverflow = 1;
    settings.verticalOverflow = 1;
    // The answer is read back from the extents below, so the bounds update is forced on whatever
    // the caller chose.
    settings.updateBounds = true;
    Populate(text, settings);
    return get_rectExtents().width;
}

float TextGenerator::GetPreferredHeight(zembla::Ref<zembla::String> text, TextGeneratorSettings settings)
{
    // The horizontal mode stays as the caller set it, unlike in GetPreferredWidth, since the
    // height depends on how lines are allowed to run.
    settings.verticalOverflow = 1;
    settings.updateBounds = true;
    Populate(text, settings);
    return get_rectExtents().height;
}

Rect TextGenerator::get_rectExtents()
{
    static constinit BindingSlot<TextGenerator_RectOut::Function> s_Binding{
        "OrvexEngine.TextGenerator::INTERNAL_get_rectExtents(OrvexEngine.Rect&)"};
    // The core writes the rectangle through the pointer; it starts zeroed so that it never holds
    // indeterminate values.
    Rect rect{};
    s_Binding(this, &rect);
    return rect;
}

namespace
{
// Shared body of the three list getters: fill is the matching public Get method, applied to the
// generator's own list. The flag is set only after the fill returns, so an interrupted fill is
// attempted again. The returned reference is to the generator's list and not a copy, so a caller
// that keeps it sees it refilled when the getter runs after a later generation.
template <class E>
Ref<zembla::List<E>> CachedResults(TextGenerator* generator, Ref<zembla::List<E>>& list, bool& cached,
                                   void (TextGenerator::*fill)(Ref<zembla::List<E>>))
{
    if (!cached)
    {
        (generator->*fill)(list);
        cached = true;
    }
    return list;
}
} // namespace

Ref<zembla::List<UIVertex>> TextGenerator::get_verts()
{
    return CachedResults(this, m_Verts, m_CachedVerts, &TextGenerator::GetVertices);
}

Ref<zembla::List<UICharInfo>> TextGenerator::get_characters()
{
    return CachedResults(this, m_Characters, m_CachedCharacters, &TextGenerator::GetCharacters);
}

Ref<zembla::List<UILineInfo>> TextGenerator::get_lines()
{
    return CachedResults(this, m_Lines, m_CachedLines, &TextGenerator::GetLines);
}

void TextGenerator::GetVertices(Ref<zembla::List<UIVertex>> vertices)
{
    // Called directly, this copies on every call and leaves m_CachedVerts alone; only get_verts
    // uses that flag. GetCharacters and GetLines work alike.
    static constinit BindingSlot<TextGenerator_GetResults::Function> s_Binding{
        "OrvexEngine.TextGenerator::GetVerticesInternal(System.Object)"};
    s_Binding(this, vertices.AsObject());
}

void TextGenerator::GetCharacters(Ref<zembla::List<UICharInfo>> characters)
{
    static constinit BindingSlot<TextGenerator_GetResults::Function> s_Binding{
        "OrvexEngine.TextGenerator::GetCharactersInternal(System.Object)"};
    s_Binding(this, characters.AsObject());
}

void TextGenerator::GetLines(Ref<zembla::List<UILineInfo>> lines)
{
    static constinit BindingSlot<TextGenerator_GetResults::Function> s_Binding{
        "OrvexEngine.TextGenerator::GetLinesInternal(System.Object)"};
    s_Binding(this, lines.AsObject());
}

int32_t TextGenerator::get_lineCount()
{
    static constinit BindingSlot<TextGenerator_IntGetter::Function> s_Binding{
        "OrvexEngine.TextGenerator::get_lineCount()"};
    return s_Binding(this);
}

int32_t TextGenerator::get_vertexCount()
{
    static constinit BindingSlot<TextGenerator_IntGetter::Function> s_Binding{
        "OrvexEngine.TextGenerator::get_vertexCount()"};
    return s_Binding(this);
}

int32_t TextGenerator::get_characterCountVisible()
{
    // Also keeps the Length call below away from a null string, which is the state before the
    // first generation.
    if (zembla::String::IsNullOrEmpty(m_LastString))
        return 0;
    // Four vertices per character, less one extra quad. For "hello" with 24 vertices this gives
    // (24 - 4) / 4 = 5. With no vertices it gives -1, which the max below raises to 0, and the min
    // keeps the count from exceeding the string's length.
    const int32_t glyphs = (get_vertexCount() - 4) / 4;
    return std::min(m_LastString->Length(), std::max(0, glyphs));
}

void ZemblaDescribe(zembla::ClassBuilder<UICharInfo>& c)
{
    c.Name("OrvexEngine", "UICharInfo")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, UICharInfo, cursorPos, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, UICharInfo, charWidth, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(UICharInfo);

void ZemblaDescribe(zembla::ClassBuilder<UILineInfo>& c)
{
    c.Name("OrvexEngine", "UILineInfo")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, UILineInfo, startCharIdx, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, UILineInfo, height, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, UILineInfo, topY, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(UILineInfo);

void ZemblaDescribe(zembla::ClassBuilder<TextGeneratorSettings>& c)
{
    using S = TextGeneratorSettings;
    // The managed name differs from the C++ one: by name, this type is found as
    // TextGenerationSettings.
    c.Name("OrvexEngine", "TextGenerationSettings").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, S, font, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, color, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, fontSize, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, lineSpacing, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, richText, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, scaleFactor, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, fontStyle, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, textAnchor, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, alignByGlyphBounds, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, bestFit, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, bestFitMinSize, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, bestFitMaxSize, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, updateBounds, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, verticalOverflow, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, horizontalOverflow, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, extents, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, pivot, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, keepOutOfBounds, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(TextGeneratorSettings);

void ZemblaDescribe(zembla::ClassBuilder<TextGenerator>& c)
{
    using T = TextGenerator;
    c.Name("OrvexEngine", "TextGenerator")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, T, m_Ptr, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, m_LastString, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, m_LastSettings, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, m_HasGenerated, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, m_LastValid, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, m_Verts, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, m_Characters, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, m_Lines, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, m_CachedVerts, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, m_CachedCharacters, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, T, m_CachedLines, zembla::kFieldAttrPrivate);
    constexpr uint32_t kCtor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    // Both overloads go in under the constructor name, and the casts select which Ctor is meant.
    c.Method<static_cast<void (T::*)()>(&T::Ctor)>(".ctor", kCtor);
    c.Method<static_cast<void (T::*)(int32_t)>(&T::Ctor)>(".ctor", kCtor);
    constexpr uint32_t kPublic = zembla::kMethodAttrPublic;
    c.Method<&T::Dispose>("Dispose", kPublic);
    c.Method<&T::Invalidate>("Invalidate", kPublic);
    c.Method<&T::Populate>("Populate", kPublic);
    // This and ValidatedSettings are public in C++ but described as private, so managed code sees
    // Populate as the entry point.
    c.Method<&T::PopulateAlways>("PopulateAlways", zembla::kMethodAttrPrivate);
    c.Method<&T::ValidatedSettings>("ValidatedSettings", zembla::kMethodAttrPrivate);
    c.Method<&T::GetPreferredWidth>("GetPreferredWidth", kPublic);
    c.Method<&T::GetPreferredHeight>("GetPreferredHeight", kPublic);
    c.Method<&T::GetVertices>("GetVertices", kPublic);
    c.Method<&T::GetCharacters>("GetCharacters", kPublic);
    c.Method<&T::GetLines>("GetLines", kPublic);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&T::get_rectExtents>("get_rectExtents", kAccessor);
    c.Method<&T::get_verts>("get_verts", kAccessor);
    c.Method<&T::get_characters>("get_characters", kAccessor);
    c.Method<&T::get_lines>("get_lines", kAccessor);
    c.Method<&T::get_vertexCount>("get_vertexCount", kAccessor);
    c.Method<&T::get_lineCount>("get_lineCount", kAccessor);
    c.Method<&T::get_characterCountVisible>("get_characterCountVisible", kAccessor);
}
ZEMBLA_REGISTER(TextGenerator);
} // namespace OrvexEngine
