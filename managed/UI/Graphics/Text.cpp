/*
 * Turns a string and its font settings into glyph quads for the canvas and answers the layout
 * system's size questions. Setters compare with the stored value and, on a change, mark geometry
 * or layout dirty; OnPopulateMesh later runs the drawing generator and hands its vertices, scaled
 * to local units, to a VertexHelper. Measuring goes through a second generator, so it does not
 * disturb the layout kept for drawing. Both paths share BuildGenerationSettings and
 * get_pixelsPerUnit, and must undo the same scale. From OnEnable to OnDisable the text is tracked
 * with FontUpdateTracker, and RefreshForFontTexture drops the cached glyph layout.
 */
#include "managed/UI/Graphics/Text.h"

#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/UI/Graphics/CanvasUpdateRegistry.h"

namespace OrvexEngine
{
using zembla::Ref;

namespace
{
// Goes through the engine's own conversion to bool rather than a pointer test, so a destroyed
// object whose managed part still exists counts as missing, just like null.
bool Alive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Implicit(object);
}

// Reports whether the field really changed, so setters can skip the dirty marks for a repeated
// value. A float NaN never equals itself and therefore counts as a change each time.
template <class V> bool StoreIfChanged(V& field, V value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

void Text::Ctor()
{
    MaskableGraphic::Ctor();
    fontData = FontData::get_defaultSettings();
    text = zembla::String::FromUtf8("");
    // Four slots, one quad: the scratch array that AddQuads fills and passes to AddQuad when it
    // works a quad at a time.
    quadVertices = zembla::Array<UIVertex>::New(4);
    useMeshOverloads = false;
}

Ref<TextGenerator> Text::get_cachedGenerator()
{
    if (cachedGenerator.IsNull())
    {
        // The length serves only as a size hint at creation. A longer string set later keeps this
        // same generator.
        const int32_t length = text.IsNull() ? 0 : text->Length();
        cachedGenerator = length > 0 ? zembla::New<TextGenerator>(length) : zembla::New<TextGenerator>();
    }
    return cachedGenerator;
}

// Kept apart from the drawing generator because measuring uses other extents; sharing one would
// replace the layout whose vertices are drawn.
Ref<TextGenerator> Text::get_layoutGenerator()
{
    if (layoutGenerator.IsNull())
        layoutGenerator = zembla::New<TextGenerator>();
    return layoutGenerator;
}

// Tries the font material's texture, since that holds the glyphs, then the text's own material,
// then the base class. A live font material without a live texture falls through to the next
// choice, while the text's own material ends the search whatever its texture is.
Ref<Texture> Text::get_drawTexture()
{
    Ref<Font> font = get_font();
    if (Alive(font.Get()))
    {
        Ref<Material> material = font->get_material();
        if (Alive(material.Get()))
        {
            Ref<Texture> main = material->get_mainTexture();
            if (Alive(main.Get()))
                return main;
        }
    }
    if (Alive(m_Material.Get()))
        return m_Material->get_mainTexture();
    return MaskableGraphic::get_drawTexture();
}

void Text::set_font(Ref<Font> value)
{
    if (OrvexEngine::Object::op_Equality(fontData->font.Get(), value.Get()))
        return;
    // Untrack and Track receive only the text, not a font, so the first has to run while fontData
    // still holds the old font and the second after the new one is stored. Swapping either with
    // the assignment would leave the text registered under the wrong font.
    FontUpdateTracker::Untrack(Ref<Text>(this));
    fontData->font = value;
    FontUpdateTracker::Track(Ref<Text>(this));
    MarkAllDirty();
}

void Text::set_text(Ref<zembla::String> value)
{
    if (zembla::String::IsNullOrEmpty(value))
    {
        // Null and empty count as the same content, so going from one to the other marks nothing.
        if (zembla::String::IsNullOrEmpty(text))
            return;
        text = zembla::String::FromUtf8("");
        MarkGeometryDirty();
        return;
    }
    if (zembla::String::op_Equality(text, value))
        return;
    text = value;
    MarkGeometryDirty();
    MarkLayoutDirty();
}

// Generates one setter per setting that can alter both the glyph quads and the preferred size,
// hence the two marks. The setting's name must match the FontData field, as it is pasted into both
// the method name and the field access.
#define ORVEX_TEXT_SETTING(Name, Type)                                                                       \
    void Text::set_##Name(Type value)                                                                        \
    {                                                                                                        \
        if (!StoreIfChanged(fontData->Name, value))                                                          \
            return;                                                                                          \
        MarkGeometryDirty();                                                                                 \
        MarkLayoutDirty();                                                                                   \
    }
ORVEX_TEXT_SETTING(fontSize, int32_t)
ORVEX_TEXT_SETTING(fontStyle, int32_t)
ORVEX_TEXT_SETTING(autoSize, bool)
ORVEX_TEXT_SETTING(autoSizeMin, int32_t)
ORVEX_TEXT_SETTING(autoSizeMax, int32_t)
ORVEX_TEXT_SETTING(alignment, int32_t)
ORVEX_TEXT_SETTING(richText, bool)
ORVEX_TEXT_SETTING(horizontalWrap, int32_t)
ORVEX_TEXT_SETTING(verticalWrap, int32_t)
ORVEX_TEXT_SETTING(lineSpacing, float)
#undef ORVEX_TEXT_SETTING

void Text::set_alignByGlyphGeometry(bool value)
{
    if (StoreIfChanged(fontData->alignByGlyphGeometry, value))
        MarkGeometryDirty();
}

// The number of generator units per local unit. Drawing multiplies positions by its inverse and
// the preferred sizes are divided by it, so all three must see the same value.
float Text::get_pixelsPerUnit()
{
    Ref<Canvas> canvas = get_canvas();
    if (!Alive(canvas.Get()))
        return 1.0f;
    Ref<Font> font = get_font();
    if (Alive(font.Get()) && !font->get_dynamic())
    {
        const int32_t ownSize = font->get_fontSize();
        // Rules out a division by zero and a zero or negative scale, either of which would spoil
        // the inverse taken in OnPopulateMesh.
        if (fontData->fontSize < 1 || ownSize < 1)
            return 1.0f;
        // A bitmap font cannot be rasterised at another size, so its quads are stretched instead.
        // With a font of size 16 and a text size of 32 this gives 0.5, and OnPopulateMesh then
        // scales the vertices by 1 / 0.5 = 2.
        return static_cast<float>(ownSize) / static_cast<float>(fontData->fontSize);
    }
    return canvas->get_scaleFactor();
}

TextGeneratorSettings Text::BuildGenerationSettings(Vector2 extents)
{
    TextGeneratorSettings settings{};
    settings.extents = extents;
    Ref<Font> font = get_font();
    // The requested sizes apply only to dynamic fonts. For any other font they keep their initial
    // values, and get_pixelsPerUnit brings the text size in through the scale.
    if (Alive(font.Get()) && font->get_dynamic())
    {
        settings.fontSize = fontData->fontSize;
        settings.bestFitMinSize = fontData->autoSizeMin;
        settings.bestFitMaxSize = fontData->autoSizeMax;
    }
    settings.textAnchor = fontData->alignment;
    settings.alignByGlyphBounds = fontData->alignByGlyphGeometry;
    settings.scaleFactor = get_pixelsPerUnit();
    settings.color = m_Color;
    settings.font = font;
    settings.pivot = get_rectTransform()->get_pivot();
    settings.richText = fontData->richText;
    settings.lineSpacing = fontData->lineSpacing;
    settings.fontStyle = fontData->fontStyle;
    settings.bestFit = fontData->autoSize;
    settings.updateBounds = false;
    settings.verticalOverflow = fontData->verticalWrap;
    settings.horizontalOverflow = fontData->horizontalWrap;
    return settings;
}

// Anchors run row by row from the top left: 0 to 2 are the top, 3 to 5 the middle, 6 to 8 the
// bottom, each from left to right. As y points up, the top row has y = 1; anchor 5, for example,
// is the middle of the right edge, (1, 0.5).
Vector2 Text::AnchorPivot(int32_t anchor)
{
    switch (anchor)
    {
    case 0:
        return Vector2(0.0f, 1.0f);
    case 1:
        return Vector2(0.5f, 1.0f);
    case 2:
        return Vector2(1.0f, 1.0f);
    case 3:
        return Vector2(0.0f, 0.5f);
    case 4:
        return Vector2(0.5f, 0.5f);
    case 5:
        return Vector2(1.0f, 0.5f);
    case 6:
        return Vector2(0.0f, 0.0f);
    case 7:
        return Vector2(0.5f, 0.0f);
    case 8:
        return Vector2(1.0f, 0.0f);
    default:
        return Vector2(0.0f, 0.0f);
    }
}

void Text::OnPopulateMesh(Ref<VertexHelper> toFill)
{
    // Returns before toFill is cleared, so without a font the helper keeps whatever it held.
    if (!Alive(get_font().Get()))
        return;
    // Populating may make a dynamic font rebuild its texture and call back into
    // RefreshForFontTexture. The flag makes that call return early, so the generator is not
    // invalidated while its vertices are being read.
    ignoreFontTextureChanges = true;
    Ref<RectTransform> rectTransform = get_rectTransform();
    const Rect r = rectTransform->get_rect();
    Ref<TextGenerator> generator = get_cachedGenerator();
    generator->Populate(get_text(), BuildGenerationSettings(Vector2(r.width, r.height)));

    // Pixel snapping moves the whole text by one offset, taken at the point of the rectangle where
    // the text is anchored. For x = -50, width = 100 and a centred anchor, the reference is -50 +
    // 100 * 0.5 = 0. Moving every vertex alike keeps the glyph shapes and spacing intact.
    const Vector2 p = AnchorPivot(fontData->alignment);
    const Vector2 reference(r.x + (r.x + r.width - r.x) * p.x, r.y + (r.y + r.height - r.y) * p.y);
    const Vector2 snapped = PixelSnapPoint(reference);
    const Vector2 offset(snapped.x - reference.x, snapped.y - reference.y);
    const bool moves = offset.x != 0.0f || offset.y != 0.0f;

    Ref<zembla::List<UIVertex>> verts = generator->get_verts();
    const float scale = 1.0f / get_pixelsPerUnit();
    // The generator's last four vertices are not drawn.
    const int32_t n = verts->get_Count() - 4;
    // Cleared even when no quads follow, so a text that became empty loses its old glyphs. With 12
    // generated vertices n is 8, two quads; with 4 or fewer nothing is added.
    toFill->Clear();
    const UIVertex* source = n > 0 ? verts->_items->Data() : nullptr;
    // The callable works on a copy, leaving the generator's vertices unscaled. It must return the
    // same result for the same input, because AddQuads can call it a second time for the last
    // vertices. The offset is added after scaling, since it is already in local units.
    toFill->AddQuads(
        source, n > 0 ? n : 0,
        [&](const UIVertex& from)
        {
            UIVertex v = from;
            v.position.x *= scale;
            v.position.y *= scale;
            v.position.z *= scale;
            if (moves)
            {
                v.position.x += offset.x;
                v.position.y += offset.y;
            }
            return v;
        },
        quadVertices.Get());
    ignoreFontTextureChanges = false;
}

void Text::ApplyGeometry()
{
    if (Alive(get_font().Get()))
        MaskableGraphic::ApplyGeometry();
}

void Text::OnEnable()
{
    MaskableGraphic::OnEnable();
    // A disabled text is untracked and hears of no texture rebuild, so glyph coordinates cached
    // before may be stale by now.
    get_cachedGenerator()->Invalidate();
    FontUpdateTracker::Track(Ref<Text>(this));
}

void Text::OnDisable()
{
    FontUpdateTracker::Untrack(Ref<Text>(this));
    MaskableGraphic::OnDisable();
}

void Text::RefreshForFontTexture()
{
    // A destroyed text can still be called from the tracker's list; it takes itself out there and
    // touches nothing else.
    if (!Alive(this))
    {
        FontUpdateTracker::Untrack(Ref<Text>(this));
        return;
    }
    if (ignoreFontTextureChanges)
        return;
    // Comes before the activity test, so an inactive text also drops its old glyph coordinates and
    // lays out afresh when next drawn.
    get_cachedGenerator()->Invalidate();
    if (!IsActive())
        return;
    // Within a running canvas pass the geometry is regenerated at once, instead of being marked
    // for an update later on.
    if (CanvasUpdateRegistry::IsInGraphicPass() || CanvasUpdateRegistry::IsInLayoutPass())
        ApplyGeometry();
    else
        MarkAllDirty();
}

float Text::get_preferredWidth()
{
    // Zero extents, as the width is what is being asked for. The generator measures in scaled
    // units: a result of 300 at a scale factor of 2 is a preferred width of 150.
    const TextGeneratorSettings settings = BuildGenerationSettings(Vector2(0.0f, 0.0f));
    return get_layoutGenerator()->GetPreferredWidth(text, settings) / get_pixelsPerUnit();
}

float Text::get_preferredHeight()
{
    // The height depends on where lines wrap, so the current width is passed in. The answer holds
    // only for that width and has to be asked for again once horizontal layout has changed it.
    const TextGeneratorSettings settings =
        BuildGenerationSettings(Vector2(get_rectTransform()->get_rect().width, 0.0f));
    return get_layoutGenerator()->GetPreferredHeight(text, settings) / get_pixelsPerUnit();
}

void ZemblaDescribe(zembla::ClassBuilder<Text>& c)
{
    using T = Text;
    c.Name("OrvexEngine.UI", "Text").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>("UI/Text");
    c.Implements<ILayoutElement>();
    // Only the settings and the string are serialized. The generators are made again on demand and
    // the quad scratch comes from Ctor.
    ZEMBLA_FIELD(c, T, fontData, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, T, text, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, T, cachedGenerator, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, T, layoutGenerator, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, T, ignoreFontTextureChanges, zembla::kFieldAttrFamily | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, T, quadVertices,
                 zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly | zembla::kFieldAttrNotSerialized);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    // Several registered names differ from the C++ ones, here and for GetGenerationSettings,
    // GetTextAnchorPivot and FontTextureChanged. Lookups by name see the string, so renaming the
    // C++ method must leave it alone.
    c.Method<&T::get_cachedGenerator>("get_cachedTextGenerator", kAccessor);
    c.Method<&T::get_layoutGenerator>("get_cachedTextGeneratorForLayout", kAccessor);
    c.Method<&T::get_drawTexture>("get_drawTexture", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&T::get_font>("get_font", kAccessor);
    c.Method<&T::set_font>("set_font", kAccessor);
    c.Method<&T::get_text>("get_text", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&T::set_text>("set_text", kVirtual | zembla::kMethodAttrSpecialName);
// Registers a getter and setter pair from one name; the last statement lacks its semicolon because
// each use supplies it.
#define ORVEX_TEXT_ACCESSORS(name)                                                                           \
    c.Method<&T::get_##name>("get_" #name, kAccessor);                                                       \
    c.Method<&T::set_##name>("set_" #name, kAccessor)
    ORVEX_TEXT_ACCESSORS(fontSize);
    ORVEX_TEXT_ACCESSORS(fontStyle);
    ORVEX_TEXT_ACCESSORS(autoSize);
    ORVEX_TEXT_ACCESSORS(autoSizeMin);
    ORVEX_TEXT_ACCESSORS(autoSizeMax);
    ORVEX_TEXT_ACCESSORS(alignment);
    ORVEX_TEXT_ACCESSORS(alignByGlyphGeometry);
    ORVEX_TEXT_ACCESSORS(richText);
    ORVEX_TEXT_ACCESSORS(horizontalWrap);
    ORVEX_TEXT_ACCESSORS(verticalWrap);
    ORVEX_TEXT_ACCESSORS(lineSpacing);
#undef ORVEX_TEXT_ACCESSORS
    c.Method<&T::get_pixelsPerUnit>("get_pixelsPerUnit", kAccessor);
    c.Method<&T::BuildGenerationSettings>("GetGenerationSettings", zembla::kMethodAttrPublic);
    c.Method<&T::AnchorPivot>("GetTextAnchorPivot", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
    // The cast picks one overload, as the class also brings the base class's OnPopulateMesh
    // overloads into scope.
    c.Method<static_cast<void (T::*)(Ref<VertexHelper>)>(&T::OnPopulateMesh)>("OnPopulateMesh", kVirtual);
    c.Method<&T::ApplyGeometry>("ApplyGeometry", kVirtual);
    c.Method<&T::OnEnable>("OnEnable", kVirtual);
    c.Method<&T::OnDisable>("OnDisable", kVirtual);
    c.Method<&T::RefreshForFontTexture>("FontTextureChanged", zembla::kMethodAttrPublic);
    c.Method<&T::CalculateHorizontalInput>("CalculateHorizontalInput", kVirtual);
    c.Method<&T::CalculateVerticalInput>("CalculateVerticalInput", kVirtual);
    c.Method<&T::get_minWidth>("get_minWidth", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&T::get_preferredWidth>("get_preferredWidth", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&T::get_flexibleWidth>("get_flexibleWidth", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&T::get_minHeight>("get_minHeight", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&T::get_preferredHeight>("get_preferredHeight", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&T::get_flexibleHeight>("get_flexibleHeight", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&T::get_layoutPriority>("get_layoutPriority", kVirtual | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(Text);
} // namespace OrvexEngine
