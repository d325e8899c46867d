/*
 * Keeps a mesh in step with the settings of one text. A setter stores its value, marks what became
 * stale and, if the text was clean, puts it in the update queue; the queue commits its texts in
 * LateUpdate or when CommitAll asks. Commit redoes text or colours within the existing arrays
 * where it can and otherwise goes through BuildMesh, which allocates them anew. baseColors keeps
 * the colours before tinting, so a colour change needs a new tint but no new layout. The settings
 * live in textParams and are reached through Params, which first moves in values saved in the
 * legacy fields.
 */
#include "scripts/SpriteKit/TextMesh.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Debug.h"
#include "scripts/SpriteKit/BaseSprite.h"
#include "scripts/SpriteKit/KitCamera.h"
#include "scripts/SpriteKit/KitObjects.h"

#include <string>

namespace sprite_kit
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using OrvexEngine::Mesh;
using zembla::Array;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr const char* kQueueObjectName = "zorpTextUpdateQueue";
constexpr const char* kOldFontDataError =
    "zorpTextMesh.FitToPixels: the font's data is too old to fit to pixels; "
    "rebuild the font: ";
constexpr OrvexEngine::HideFlags kHiddenInHierarchyAndInspector = static_cast<OrvexEngine::HideFlags>(3);
constexpr int32_t kQueueCapacity = 64;

Color White()
{
    return Color(1.0f, 1.0f, 1.0f, 1.0f);
}

// A channel of the untinted colour times the tint, in whole bytes.
uint8_t Tinted(uint8_t base, uint8_t tint)
{
    // The product is computed as int, at most 65025, so it cannot overflow. The division rounds
    // down: 128 x 128 / 255 gives 64, while a tint of 255 leaves the base unchanged.
    return static_cast<uint8_t>(base * tint / 255);
}
} // namespace

// The legacy fields get the same defaults as the parameters, because the first upgrade copies them
// over whatever textParams holds. Starting out dirty also means that setters called before the
// first build do not queue the text; Awake builds it anyway.
void zorpTextMesh::Ctor()
{
    formattedText = String::Empty();
    legacyText = String::Empty();
    legacyColor = White();
    legacyColor2 = White();
    legacyAnchor = 6;
    legacyScale = Vector3(1.0f, 1.0f, 1.0f);
    legacyMaxChars = 16;
    textParams = zembla::New<zorpTextParams>();
    dirtyFlags = zorpTextUpdateFlags::DirtyBuffers;
}

// Settings should be read and written through this call: a value written straight into textParams
// before the upgrade would be overwritten by the legacy one.
zorpTextParams& zorpTextMesh::Params()
{
    UpgradeParams();
    return *textParams;
}

// Copies the legacy settings once and then marks the parameters, so later calls return at the
// first test and keep newer values. sortingOrder has no legacy field here and stays as it is.
void zorpTextMesh::UpgradeParams()
{
    zorpTextParams& p = *textParams;
    if (p.upgraded == 1)
        return;
    p.font = legacyFont;
    p.text = legacyText;
    p.color = legacyColor;
    p.color2 = legacyColor2;
    p.useGradient = legacyUseGradient;
    p.gradientIndex = legacyGradientIndex;
    p.anchor = legacyAnchor;
    p.scale = legacyScale;
    p.kerning = legacyKerning;
    p.maxChars = legacyMaxChars;
    p.styleCodes = legacyStyleCodes;
    p.wrapEnabled = legacyWrapEnabled;
    p.wrapWidth = legacyWrapWidth;
    p.spacing = legacySpacing;
    p.lineSpacing = legacyLineSpacing;
    p.upgraded = 1;
}

// ---- properties ----

Ref<String> zorpTextMesh::get_Text()
{
    // This is the text as it was set; the wrapped form is in formattedText.
    return Params().text;
}

void zorpTextMesh::set_Text(Ref<String> value)
{
    // No text shows nothing, as the empty text does.
    Params().text = value == nullptr ? String::Empty() : value;
    MarkDirty(zorpTextUpdateFlags::DirtyText);
}

Color zorpTextMesh::get_Color()
{
    return Params().color;
}

void zorpTextMesh::set_Color(Color value)
{
    Params().color = value;
    // Colours do not affect the layout, so the commit can tint again from baseColors without
    // building glyphs.
    MarkDirty(zorpTextUpdateFlags::DirtyColor);
}

Color zorpTextMesh::get_Color2()
{
    return Params().color2;
}

void zorpTextMesh::set_Color2(Color value)
{
    Params().color2 = value;
    MarkDirty(zorpTextUpdateFlags::DirtyColor);
}

bool zorpTextMesh::get_UseGradient()
{
    return Params().useGradient;
}

void zorpTextMesh::set_UseGradient(bool value)
{
    Params().useGradient = value;
    MarkDirty(zorpTextUpdateFlags::DirtyColor);
}

int32_t zorpTextMesh::get_Anchor()
{
    return Params().anchor;
}

void zorpTextMesh::set_Anchor(int32_t value)
{
    Params().anchor = value;
    MarkDirty(zorpTextUpdateFlags::DirtyText);
}

Vector3 zorpTextMesh::get_Scale()
{
    return Params().scale;
}

void zorpTextMesh::set_Scale(Vector3 value)
{
    Params().scale = value;
    MarkDirty(zorpTextUpdateFlags::DirtyText);
}

bool zorpTextMesh::get_Kerning()
{
    return Params().kerning;
}

void zorpTextMesh::set_Kerning(bool value)
{
    Params().kerning = value;
    MarkDirty(zorpTextUpdateFlags::DirtyText);
}

int32_t zorpTextMesh::get_MaxChars()
{
    return Params().maxChars;
}

// The arrays and the triangle list are sized by maxChars, so this setter asks for a full build and
// not just new text.
void zorpTextMesh::set_MaxChars(int32_t value)
{
    Params().maxChars = value;
    MarkDirty(zorpTextUpdateFlags::DirtyBuffers);
}

int32_t zorpTextMesh::get_GradientIndex()
{
    return Params().gradientIndex;
}

void zorpTextMesh::set_GradientIndex(int32_t value)
{
    zorpTextParams& p = Params();
    // Without a font there are no steps to wrap around.
    const int32_t steps = p.font == nullptr ? 0 : p.font->gradientSteps;
    // With no steps the value is kept as given. Otherwise it wraps, so 10 with 8 steps becomes 2.
    // Steps of -1 are handled apart because the remainder of the smallest int by -1 is undefined
    // in C++, and the result would be 0 in any case.
    if (steps == 0)
        p.gradientIndex = value;
    else if (steps == -1)
        p.gradientIndex = 0;
    else
        p.gradientIndex = value % steps;
    // The gradient row is written into the second texture coordinates by the geometry build, so
    // this is a text change and not a colour change.
    MarkDirty(zorpTextUpdateFlags::DirtyText);
}

bool zorpTextMesh::get_StyleCodes()
{
    return Params().styleCodes;
}

void zorpTextMesh::set_StyleCodes(bool value)
{
    Params().styleCodes = value;
    MarkDirty(zorpTextUpdateFlags::DirtyText);
}

bool zorpTextMesh::get_WrapEnabled()
{
    return Params().wrapEnabled;
}

void zorpTextMesh::set_WrapEnabled(bool value)
{
    zorpTextParams& p = Params();
    // An unchanged value returns before marking, which spares the text a rebuild.
    if (p.wrapEnabled == value)
        return;
    p.wrapEnabled = value;
    MarkDirty(zorpTextUpdateFlags::DirtyText);
}

int32_t zorpTextMesh::get_WrapWidth()
{
    return Params().wrapWidth;
}

void zorpTextMesh::set_WrapWidth(int32_t value)
{
    zorpTextParams& p = Params();
    if (p.wrapWidth == value)
        return;
    p.wrapWidth = value;
    MarkDirty(zorpTextUpdateFlags::DirtyText);
}

float zorpTextMesh::get_Spacing()
{
    return Params().spacing;
}

void zorpTextMesh::set_Spacing(float value)
{
    zorpTextParams& p = Params();
    if (p.spacing == value)
        return;
    p.spacing = value;
    MarkDirty(zorpTextUpdateFlags::DirtyText);
}

float zorpTextMesh::get_LineSpacing()
{
    return Params().lineSpacing;
}

void zorpTextMesh::set_LineSpacing(float value)
{
    zorpTextParams& p = Params();
    if (p.lineSpacing == value)
        return;
    p.lineSpacing = value;
    MarkDirty(zorpTextUpdateFlags::DirtyText);
}

Ref<zorpFontData> zorpTextMesh::get_Font()
{
    return Params().font;
}

// Needs a font, as value is used at once. effectiveFont has to be replaced before ApplyMaterial,
// which takes the material from it. Marking the text is enough even if the new font has a gradient
// texture, since Commit notices missing second coordinates and turns to a full build.
void zorpTextMesh::set_Font(Ref<zorpFontData> value)
{
    Params().font = value;
    effectiveFont = value->get_FontEffective();
    ApplyMaterial();
    MarkDirty(zorpTextUpdateFlags::DirtyText);
}

// The renderer is the source of the answer, not the stored parameter, so a change made directly on
// the renderer is seen.
int32_t zorpTextMesh::get_SortingOrder()
{
    UpgradeParams();
    return get_RendererComponent()->get_sortingOrder();
}

void zorpTextMesh::set_SortingOrder(int32_t value)
{
    zorpTextParams& p = Params();
    Ref<OrvexEngine::Renderer> renderer = get_RendererComponent();
    // Compared with the renderer's value; when that already matches, the stored parameter is not
    // touched either.
    if (renderer->get_sortingOrder() == value)
        return;
    p.sortingOrder = value;
    renderer->set_sortingOrder(value);
}

Ref<OrvexEngine::Renderer> zorpTextMesh::get_RendererComponent()
{
    return CachedComponent(*this, rendererCache);
}

// ---- marking and committing ----

void zorpTextMesh::MarkDirty(zorpTextUpdateFlags flags)
{
    // Only the step from clean to dirty queues the text. Further marks before the commit just add
    // bits, so ten setter calls in a row lead to one queue entry and one commit.
    const bool wasClean = dirtyFlags == zorpTextUpdateFlags::DirtyNone;
    dirtyFlags = dirtyFlags | flags;
    if (wasClean)
        zorpTextUpdateQueue::Enqueue(Ref<zorpTextMesh>(this));
}

// Without reallocate, BuildMesh still acts only if a full build was already marked or no live mesh
// exists. With it, a clean text is queued as well, but BuildMesh clears the flags, so the later
// commit finds nothing left to redo.
void zorpTextMesh::Rebuild(bool reallocate)
{
    if (reallocate)
        MarkDirty(zorpTextUpdateFlags::DirtyBuffers);
    BuildMesh();
}

// Fetches the effective font and its material again before building, so changes in the font itself
// are picked up too.
void zorpTextMesh::ForceRebuild()
{
    zorpTextParams& p = Params();
    if (p.font != nullptr)
    {
        effectiveFont = p.font->get_FontEffective();
        ApplyMaterial();
    }
    Rebuild(true);
}

// Brings queued texts up to date now, for callers that cannot wait for LateUpdate. It covers every
// queued text, not just one.
void zorpTextMesh::CommitAll()
{
    zorpTextUpdateQueue::Flush();
}

// Must run before glyphs are looked up. Without a font in the parameters it leaves effectiveFont
// as it was. Because it goes through Params, it also makes textParams fit to be passed on
// directly.
void zorpTextMesh::ResolveFont()
{
    zorpTextParams& p = Params();
    if (p.font == nullptr)
        return;
    effectiveFont = p.font->get_FontEffective();
    effectiveFont->BuildGlyphLookup();
}

void zorpTextMesh::RefreshFormattedText()
{
    formattedText = FormatText(Params().text);
}

// The order matters: recalculating replaces the bounds with those of the vertices, and the depth
// bias is then applied to that fresh result. Biasing first would be lost.
void zorpTextMesh::RecalculateBounds()
{
    textMesh->RecalculateBounds();
    textMesh->set_bounds(DepthBiasedBounds(textMesh->get_bounds(), Params().sortingOrder));
}

void zorpTextMesh::TintColors()
{
    // A channel-packed font hands the untinted colours to the mesh as they
    // are; once the font is another, the tint needs an array of its own, or
    // each pass would tint the tinted colours again.
    if (colors == nullptr || colors.Get() == baseColors.Get())
        colors = Array<Color32>::New(baseColors->Length());
    // Reads baseColors and writes colors, so repeated tinting starts from the same untinted values
    // each time.
    TintInto(colors, baseColors, 0, baseColors->Length(), Params(), effectiveFont->alphaPremultiplied);
}

// The pattern of two vertices per tint is counted from start, so start must be the first vertex of
// a quad. tinted and untinted use the same indices.
void zorpTextMesh::TintInto(const ArrayRef<Color32>& tinted, const ArrayRef<Color32>& untinted, int32_t start,
                            int32_t count, zorpTextParams& p, bool premultiplied)
{
    // Tints are converted to bytes once, ahead of the loop.
    const Color32 tintA = Color32::op_Implicit(p.color);
    // Without the gradient both pairs of a quad get the same colour and color2 has no effect.
    const Color32 tintB = Color32::op_Implicit(p.useGradient ? p.color2 : p.color);
    // A range inside both arrays is walked by pointer, a quad's two top
    // vertices then its two bottom ones; any other range goes element by
    // element, each index checked.
    if (count <= 0)
        return;
    // The sum is taken in 64 bits, as start + count could overflow an int and pass the test with a
    // negative result.
    const bool inside = start >= 0 && untinted != nullptr && tinted != nullptr &&
                        int64_t(start) + count <= untinted->Length() &&
                        int64_t(start) + count <= tinted->Length();
    if (inside)
    {
        const Color32* source = untinted->Data() + start;
        Color32* target = tinted->Data() + start;
        for (int32_t k = 0; k < count; ++k)
        {
            // k & 3 is the position in the quad: vertex 5 gives 1 and takes tintA, vertex 6 gives
            // 2 and takes tintB.
            const Color32 t = (k & 3) < 2 ? tintA : tintB;
            const Color32 c = source[k];
            uint8_t r = Tinted(c.r, t.r);
            uint8_t g = Tinted(c.g, t.g);
            uint8_t b = Tinted(c.b, t.b);
            const uint8_t a = Tinted(c.a, t.a);
            // Premultiplying uses the alpha after tinting, so fading the tint darkens the colour
            // along with it: red 200 with alpha 128 becomes 100.
            if (premultiplied)
            {
                r = Tinted(r, a);
                g = Tinted(g, a);
                b = Tinted(b, a);
            }
            target[k] = Color32(r, g, b, a);
        }
        return;
    }
    for (int32_t i = start; i < start + count; ++i)
    {
        const Color32 t = (i - start) % 4 < 2 ? tintA : tintB;
        const Color32 s = (*untinted)[i];
        uint8_t r = Tinted(s.r, t.r);
        uint8_t g = Tinted(s.g, t.g);
        uint8_t b = Tinted(s.b, t.b);
        const uint8_t a = Tinted(s.a, t.a);
        if (premultiplied)
        {
            r = Tinted(r, a);
            g = Tinted(g, a);
            b = Tinted(b, a);
        }
        (*tinted)[i] = Color32(r, g, b, a);
    }
}

// Brings the mesh up to date with the least work the flags allow: a full build, new text in the
// existing arrays, or a new tint. Text comes before colour, since the tint reads the untinted
// colours the text build writes.
void zorpTextMesh::Commit()
{
    ResolveFont();
    if (effectiveFont == nullptr)
        return;
    // ResolveFont skips this when the parameters have no font, yet an effective font from earlier
    // may still be in use and needs its lookup.
    effectiveFont->BuildGlyphLookup();
    // A font that gained a gradient texture needs the second UVs, which only
    // a full build makes.
    const bool missingUv2s = effectiveFont->hasGradientTexture && uv2s == nullptr;
    if (missingUv2s)
        dirtyFlags = dirtyFlags | zorpTextUpdateFlags::DirtyBuffers;
    // A mesh destroyed from outside is treated like missing buffers and made again.
    if (HasFlag(dirtyFlags, zorpTextUpdateFlags::DirtyBuffers) || !IsLive(textMesh.Get()))
    {
        BuildMesh();
        dirtyFlags = zorpTextUpdateFlags::DirtyNone;
        return;
    }
    zorpFontData& font = *effectiveFont;
    // The arrays are still the right size here, because a change of maxChars would have taken the
    // branch above. The text flag stays set through this block, so the MarkDirty inside adds the
    // colour bit without queueing the text again.
    if (HasFlag(dirtyFlags, zorpTextUpdateFlags::DirtyText))
    {
        RefreshFormattedText();
        zorpTextGeometry::BuildGeometry(
            positions, uvs, uv2s, baseColors, 0,
            zorpTextGeometry::PrepareContext(textParams, effectiveFont, formattedText).Get());
        textMesh->set_vertices(positions);
        textMesh->set_uv(uvs);
        if (font.hasGradientTexture)
            textMesh->set_uv2(uv2s);
        // Packed fonts are not tinted: the mesh gets the channel masks themselves, and colors and
        // baseColors become the same array.
        if (font.channelPacked)
        {
            colors = baseColors;
            textMesh->set_colors32(colors);
        }
        // Inline colour codes may have changed the untinted colours.
        if (Params().styleCodes)
            MarkDirty(zorpTextUpdateFlags::DirtyColor);
        RecalculateBounds();
    }
    // For a packed font a colour change has nothing to update, so the flag is dropped without
    // work.
    if (font.channelPacked || !HasFlag(dirtyFlags, zorpTextUpdateFlags::DirtyColor))
    {
        dirtyFlags = zorpTextUpdateFlags::DirtyNone;
        return;
    }
    TintColors();
    textMesh->set_colors32(colors);
    dirtyFlags = zorpTextUpdateFlags::DirtyNone;
}

// Allocates the arrays, fills them and hands them to the mesh. Without a live effective font it
// does nothing and leaves the flags as they are.
void zorpTextMesh::BuildMesh()
{
    if (!IsLive(effectiveFont.Get()))
        return;
    // A live mesh is rebuilt only when its buffers are marked; text or colour marks alone are left
    // to Commit.
    if (!HasFlag(dirtyFlags, zorpTextUpdateFlags::DirtyBuffers) && IsLive(textMesh.Get()))
        return;
    zorpFontData& font = *effectiveFont;
    // Wrapping and building both look up glyphs, so the lookup comes first, and the text is
    // formatted before the context takes it.
    font.BuildGlyphLookup();
    RefreshFormattedText();
    zorpTextContext* context =
        zorpTextGeometry::PrepareContext(textParams, effectiveFont, formattedText).Get();
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    zorpTextGeometry::BufferSizes(context, vertexCount, indexCount);
    // Fresh arrays are needed because their length follows maxChars. The second coordinates exist
    // only for a font with a gradient texture, and their absence is what Commit later tests for.
    positions = Array<Vector3>::New(vertexCount);
    uvs = Array<Vector2>::New(vertexCount);
    colors = Array<Color32>::New(vertexCount);
    baseColors = Array<Color32>::New(vertexCount);
    uv2s = font.hasGradientTexture ? Array<Vector2>::New(vertexCount) : nullptr;
    ArrayRef<int32_t> indices = Array<int32_t>::New(indexCount);

    zorpTextGeometry::BuildGeometry(positions, uvs, uv2s, baseColors, 0, context);
    // Comes after the geometry, since inline codes decide the untinted colours.
    if (font.channelPacked)
        colors = baseColors;
    else
        TintColors();
    zorpTextGeometry::BuildIndices(indices, 0, 0, context);

    // A first build creates the mesh and attaches it to the filter; later builds keep the same
    // object, so the filter needs no change.
    if (!IsLive(textMesh.Get()))
    {
        textMesh = NewKitMesh();
        CachedComponent(*this, meshFilterRef)->set_mesh(textMesh);
    }
    else
    {
        // Old triangles must go before the vertex count changes: going from 16 to 8 characters
        // leaves 32 vertices, while the old indices reach up to 63.
        textMesh->Clear();
    }
    textMesh->set_vertices(positions);
    textMesh->set_uv(uvs);
    if (font.hasGradientTexture)
        textMesh->set_uv2(uv2s);
    // Set after the vertices, because the indices refer to them.
    textMesh->set_triangles(indices);
    textMesh->set_colors32(colors);
    RecalculateBounds();
    dirtyFlags = zorpTextUpdateFlags::DirtyNone;
}

void zorpTextMesh::ApplyMaterial()
{
    Ref<OrvexEngine::Renderer> renderer = get_RendererComponent();
    if (!IsLive(renderer.Get()) || effectiveFont == nullptr)
        return;
    // Assigning is skipped when the renderer already shares the right material.
    if (OrvexEngine::Object::op_Inequality(renderer->get_sharedMaterial().Get(),
                                           effectiveFont->liveMaterial.Get()))
        renderer->set_material(effectiveFont->liveMaterial);
}

// ---- wrapping, counting and measuring ----

Ref<String> zorpTextMesh::FormatText(Ref<String> source)
{
    // Wrap measures glyphs, so the font and its lookup must be in place first.
    ResolveFont();
    return Wrap(source);
}

// Returns a copy of the text with line breaks added where a line would pass the width, or the
// source itself when wrapping is off or cannot be measured. Style codes are carried over without
// adding to the width.
Ref<String> zorpTextMesh::Wrap(Ref<String> source)
{
    zorpTextParams& p = Params();
    if (!p.wrapEnabled || p.wrapWidth == 0 || effectiveFont == nullptr ||
        (effectiveFont->unitsPerTexel.x == 0.0f && effectiveFont->unitsPerTexel.y == 0.0f))
        return source;
    zorpFontData& font = *effectiveFont;
    const std::u16string_view s = source->View();
    const int32_t length = static_cast<int32_t>(s.size());
    const float sx = p.scale.x;
    // The wrap width is counted in texels and converted to units: 200 texels of 0.05 give a limit
    // of 10. Glyph widths are scaled before being compared with it, so a larger text scale puts
    // fewer characters on a line.
    const float limit = font.unitsPerTexel.x * static_cast<float>(p.wrapWidth);

    std::u16string out;
    out.reserve(s.size());
    // The last break is remembered twice, as an index into the output and into the source, since
    // added newlines make the two drift apart. A widthAtSpace above 0 means the current line has a
    // space to break at.
    int32_t lastBreak = -1;
    int32_t lastBreakSource = -1;
    float widthAtSpace = 0.0f;
    float lineWidth = 0.0f;
    bool skip = false;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = s[static_cast<size_t>(i)];
        int32_t substituted = 0;
        zorpGlyph* glyph = font.LookupGlyph(c, substituted);
        if (skip)
        {
            skip = false;
            continue;
        }
        // This is also the character written to the output at the end of the turn, so wrapped text
        // holds what the lookup reported, not necessarily the source character.
        const char16_t control = c == u'^' ? u'^' : static_cast<char16_t>(substituted);
        if (control == u'^' && p.styleCodes && i + 1 < length)
        {
            const char16_t next = s[static_cast<size_t>(i) + 1];
            if (next != u'^')
            {
                out.push_back(u'^');
                // A code cut off by the end of the text is copied as far as it goes: for "^cf0"
                // the length 5 is limited to the 3 characters left.
                const int32_t n = std::min(zorpTextGeometry::StyleCodeLength(next), length - i - 1);
                out.append(s.substr(static_cast<size_t>(i) + 1, static_cast<size_t>(n)));
                i += n;
                continue;
            }
            out.push_back(u'^');
            skip = true;
        }
        if (control == u' ')
        {
            // A space is never tested against the limit, so it may hang over the edge instead of
            // starting the next line.
            widthAtSpace = lineWidth + sx * (glyph->advance + p.spacing);
            lastBreak = static_cast<int32_t>(out.size());
            lastBreakSource = i;
            lineWidth = widthAtSpace;
        }
        else if (control == u'\n')
        {
            // A newline already in the text starts a fresh line, and earlier spaces no longer
            // count as places to break.
            lastBreak = static_cast<int32_t>(out.size());
            lastBreakSource = i;
            widthAtSpace = 0.0f;
            lineWidth = 0.0f;
        }
        else if (lineWidth + glyph->corner1.x * sx > limit)
        {
            if (widthAtSpace > 0.0f)
            {
                // The word moves to a new line after the last space.
                out.resize(static_cast<size_t>(lastBreak) + 1);
                out.push_back(u'\n');
                // With advances and right corners of 1 and a limit of 4, "ab cd" overflows at d,
                // as 4 + 1 > 4. The output is cut back to "ab ", a newline follows, and the loop
                // resumes at c with width 0, giving "ab " and "cd" on two lines.
                i = lastBreakSource;
                // Clearing this also ends the retry: if the moved word still does not fit, the
                // next overflow finds no space and breaks inside the word, so the loop cannot go
                // back to the same space forever.
                widthAtSpace = 0.0f;
                lineWidth = 0.0f;
                continue;
            }
            // A word longer than the line breaks where it passes the limit.
            out.push_back(u'\n');
            // The glyph that did not fit is the first one on the new line.
            lineWidth = (glyph->advance + p.spacing) * sx;
        }
        else
        {
            lineWidth += sx * (glyph->advance + p.spacing);
        }
        out.push_back(control);
    }
    return String::FromUtf16(out);
}

// Counts characters of the wrapped text without style codes or recognised newlines, and without
// regard to maxChars.
int32_t zorpTextMesh::CountCharacters()
{
    ResolveFont();
    // With these marks pending, formattedText may belong to older settings. It is refreshed here,
    // but the flags stay, so the mesh still gets its commit.
    if (HasFlag(dirtyFlags, zorpTextUpdateFlags::DirtyText) ||
        HasFlag(dirtyFlags, zorpTextUpdateFlags::DirtyBuffers))
        RefreshFormattedText();
    const bool styleCodes = Params().styleCodes;
    const std::u16string_view text = formattedText->View();
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t count = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = text[static_cast<size_t>(i)];
        // A newline is left out only if the font's lookup reports it as one; otherwise it is
        // counted like any character.
        if (c == u'\n' && effectiveFont != nullptr)
        {
            int32_t substituted = 0;
            effectiveFont->LookupGlyph(c, substituted);
            if (substituted == u'\n')
                continue;
        }
        if (c == u'^' && styleCodes && i + 1 < length)
        {
            const char16_t next = text[static_cast<size_t>(i) + 1];
            if (next == u'^')
            {
                // An escaped caret counts once, and the extra step passes over its second half.
                ++count;
                ++i;
            }
            else
            {
                i += zorpTextGeometry::StyleCodeLength(next);
            }
            continue;
        }
        ++count;
    }
    return count;
}

int32_t zorpTextMesh::VisibleCharCount()
{
    return std::min(CountCharacters(), Params().maxChars);
}

// Measures the string as given, without wrapping it. The formatted text in the context plays no
// part, as MeasureText works on its own argument; the context only supplies font and settings.
Vector2 zorpTextMesh::MeasureString(Ref<String> source)
{
    ResolveFont();
    return zorpTextGeometry::MeasureText(
        source, zorpTextGeometry::PrepareContext(textParams, effectiveFont, formattedText).Get());
}

// Wraps and measures the string and places it by the anchor, as a build would, but leaves the mesh
// untouched. It needs an effective font.
OrvexEngine::Bounds zorpTextMesh::GetEstimatedMeshBoundsForString(Ref<String> source)
{
    ResolveFont();
    zorpTextParams& p = Params();
    zorpTextContext* context =
        zorpTextGeometry::PrepareContext(textParams, effectiveFont, formattedText).Get();
    const Vector2 dims = zorpTextGeometry::MeasureText(Wrap(source), context);
    const float y = zorpTextGeometry::VerticalOffset(context, dims.y);
    const float x = zorpTextGeometry::HorizontalOffset(context, dims.x);
    const float lineStep = (effectiveFont->lineAdvance + p.lineSpacing) * p.scale.y;
    // y is the first baseline, so adding a line step gives the top edge and adding half the
    // negative height gives the centre. Two lines of step 10 at the top anchor: height -20, y =
    // -10, centre -10 - 10 + 10 = -10, size 20, thus from 0 down to -20.
    return OrvexEngine::Bounds(Vector3(x + 0.5f * dims.x, y + 0.5f * dims.y + lineStep, 0.0f),
                               Vector3(dims.x, -dims.y, 0.0f));
}

void zorpTextMesh::FitToPixels()
{
    ResolveFont();
    zorpFontData& font = *effectiveFont;
    zorpCamera::FitSource source = zorpCamera::FitSource::NoCamera;
    const float scale =
        zorpCamera::PixelFitScale(*this, font.inverseOrthoSize, font.halfReferenceHeight, source);
    // The message does not stop the fit; the scale is still applied below.
    if (source == zorpCamera::FitSource::KitCamera && font.dataVersion <= 0)
        OrvexEngine::Debug::LogError(String::FromUtf8(kOldFontDataError + NameOf(this)),
                                     Ref<OrvexEngine::Object>(this));
    // Going through the setter marks the text, so the glyphs are laid out again at the new scale.
    set_Scale(zorpCamera::SignedScale(scale, Params().scale));
}

bool zorpTextMesh::UsesCollection(Ref<zorpSpriteCollectionData> collection)
{
    zorpTextParams& p = Params();
    // A text whose collection cannot be told answers yes for any collection.
    if (p.font == nullptr || p.font->spriteCollection == nullptr)
        return true;
    return OrvexEngine::Object::op_Equality(p.font->spriteCollection.Get(), collection.Get());
}

bool zorpTextMesh::GradientCodesActive()
{
    return Params().styleCodes && effectiveFont->hasGradientTexture;
}

// ---- engine entry points ----

void zorpTextMesh::Awake()
{
    zorpTextParams& p = Params();
    if (p.font != nullptr)
        effectiveFont = p.font->get_FontEffective();
    // Marks the buffers so that BuildMesh does not return early, whatever state the flags are in.
    dirtyFlags = zorpTextUpdateFlags::DirtyBuffers;
    BuildMesh();
    if (p.font != nullptr)
        ApplyMaterial();
    // Cleared even when no font allowed a build. Otherwise a later setter would find the text
    // already dirty and would not queue it.
    dirtyFlags = zorpTextUpdateFlags::DirtyNone;
}

// The mesh belongs to this component and goes with it. It is taken from the filter, so whichever
// mesh is attached there at this point is the one destroyed.
void zorpTextMesh::OnDestroy()
{
    Ref<OrvexEngine::MeshFilter> filter = CachedComponent(*this, meshFilterRef);
    if (!IsLive(filter.Get()))
        return;
    textMesh = filter->get_sharedMesh();
    if (!IsLive(textMesh.Get()))
        return;
    OrvexEngine::Object::DestroyImmediate(textMesh.Get(), true);
    filter->set_mesh(nullptr);
}

// ---- the queue ----

Ref<zorpTextUpdateQueue> zorpTextUpdateQueue::instance;

void zorpTextUpdateQueue::Ctor()
{
    pending = zembla::New<zembla::List<Ref<zorpTextMesh>>>(kQueueCapacity);
}

// Looks for the queue in three steps: the cached one if still alive, then one present in the
// scene, then a new hidden object. The new object is kept across scene loads, so waiting texts are
// not lost with a scene.
Ref<zorpTextUpdateQueue> zorpTextUpdateQueue::Instance()
{
    if (IsLive(instance.Get()))
        return instance;
    instance = OrvexEngine::Object::FindObjectOfType<zorpTextUpdateQueue>();
    if (instance == nullptr)
    {
        OrvexEngine::GameObject* holder = OrvexEngine::GameObject::New(kQueueObjectName);
        holder->set_hideFlags(kHiddenInHierarchyAndInspector);
        instance = holder->AddComponent<zorpTextUpdateQueue>();
        OrvexEngine::Object::DontDestroyOnLoad(holder);
    }
    return instance;
}

void zorpTextUpdateQueue::Enqueue(Ref<zorpTextMesh> textMesh)
{
    Instance()->pending->Add(textMesh);
}

void zorpTextUpdateQueue::Flush()
{
    Instance()->FlushPending();
}

void zorpTextUpdateQueue::FlushPending()
{
    // The count is fixed before the walk, so texts queued by a commit are appended behind it and
    // not processed in this pass.
    const int32_t count = pending->get_Count();
    // A commit that raises (a font whose variant does not load) must not keep
    // the others from committing, nor stay queued to raise in every frame:
    // the first error is raised again once the walk is done.
    Ref<zembla::Exception> firstError;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<zorpTextMesh> textMesh = pending->get_Item(i);
        // A text destroyed while waiting is passed over, and its entry is removed with the rest
        // below.
        if (!IsLive(textMesh.Get()))
            continue;
        try
        {
            textMesh->Commit();
        }
        catch (const zembla::ManagedThrow& thrown)
        {
            // Later errors are dropped; only the first can be raised again.
            if (firstError == nullptr)
                firstError = thrown.GetException();
        }
    }
    // A mesh queued by a commit stays queued for the next flush.
    if (pending->get_Count() == count)
        pending->Clear();
    else
        for (int32_t i = 0; i < count; ++i)
            pending->RemoveAt(0);
    // Raised after the entries are removed, so the queue is already in order when the error leaves
    // this method.
    if (firstError != nullptr)
        zembla::Raise(firstError);
}

void zorpTextUpdateQueue::Start()
{
    StartCoroutine(FlushOnce());
}

// The co_return makes this a coroutine even though it never waits: it flushes once and ends.
Ref<zembla::IEnumerator> zorpTextUpdateQueue::FlushOnce()
{
    Flush();
    co_return;
}

void zorpTextUpdateQueue::LateUpdate()
{
    // Changes made to a text earlier in the frame are gathered into one commit here.
    Flush();
}

// ---- metadata ----

ZEMBLA_ENUM(zorpTextUpdateFlags)
{
    c.Name("", "zorpTextUpdateFlags").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpTextMesh>& c)
{
    using T = zorpTextMesh;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    // Fields marked this way are not saved; Awake and the builds fill them again. The legacy
    // fields and textParams are saved, and the upgraded mark inside the parameters tells whether
    // the copy has already been made.
    constexpr uint32_t kRunTime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpTextMesh").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequiresSpriteMeshComponents);
    ZEMBLA_FIELD(c, T, effectiveFont, kRunTime);
    ZEMBLA_FIELD(c, T, formattedText, kRunTime);
    ZEMBLA_FIELD(c, T, legacyFont, kPublic);
    ZEMBLA_FIELD(c, T, legacyText, kPublic);
    ZEMBLA_FIELD(c, T, legacyColor, kPublic);
    ZEMBLA_FIELD(c, T, legacyColor2, kPublic);
    ZEMBLA_FIELD(c, T, legacyUseGradient, kPublic);
    ZEMBLA_FIELD(c, T, legacyGradientIndex, kPublic);
    ZEMBLA_FIELD(c, T, legacyAnchor, kPublic);
    ZEMBLA_FIELD(c, T, legacyScale, kPublic);
    ZEMBLA_FIELD(c, T, legacyKerning, kPublic);
    ZEMBLA_FIELD(c, T, legacyMaxChars, kPublic);
    ZEMBLA_FIELD(c, T, legacyStyleCodes, kPublic);
    ZEMBLA_FIELD(c, T, legacyWrapEnabled, kPublic);
    ZEMBLA_FIELD(c, T, legacyWrapWidth, kPublic);
    ZEMBLA_FIELD(c, T, legacySpacing, kPublic);
    ZEMBLA_FIELD(c, T, legacyLineSpacing, kPublic);
    ZEMBLA_FIELD(c, T, textParams, kPublic);
    ZEMBLA_FIELD(c, T, positions, kRunTime);
    ZEMBLA_FIELD(c, T, uvs, kRunTime);
    ZEMBLA_FIELD(c, T, uv2s, kRunTime);
    ZEMBLA_FIELD(c, T, colors, kRunTime);
    ZEMBLA_FIELD(c, T, baseColors, kRunTime);
    ZEMBLA_FIELD(c, T, dirtyFlags, kRunTime);
    ZEMBLA_FIELD(c, T, textMesh, kRunTime);
    ZEMBLA_FIELD(c, T, meshFilterRef, kRunTime);
    ZEMBLA_FIELD(c, T, rendererCache, kRunTime);
    c.Method<&T::get_Text>("get_Text", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&T::set_Text>("set_Text", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&T::get_Color>("get_Color", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&T::set_Color>("set_Color", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&T::CommitAll>("CommitAll", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
    c.Method<&T::Awake>("Awake", kMessage);
    c.Method<&T::OnDestroy>("OnDestroy", kMessage);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpTextUpdateQueue>& c)
{
    using Q = zorpTextUpdateQueue;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpTextUpdateQueue").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, Q, pending, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.StaticField("instance", &Q::instance, zembla::kFieldAttrPrivate);
    c.Method<&Q::Start>("Start", kMessage);
    c.Method<&Q::LateUpdate>("LateUpdate", kMessage);
}

ZEMBLA_REGISTER(zorpTextMesh);
ZEMBLA_REGISTER(zorpTextUpdateQueue);
} // namespace sprite_kit
