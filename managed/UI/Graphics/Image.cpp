/*
 * Draws a sprite as a UI graphic, reports its natural size to layout and tests pointer hits
 * against its alpha. The setters store a value and mark the graphic dirty only when it changed;
 * OnPopulateMesh then picks the simple, sliced, tiled or filled builder by the stored type.
 * ShownSprite decides which of two sprites is drawn, and get_pixelsPerUnit converts sprite pixels
 * to rect units for borders and sizes. The sliced and filled builders work in static arrays shared
 * by all images, so the arrays must exist before a build and two builds must not overlap.
 * AcceptsRaycastAt goes the opposite way, from a point on the rect back to a place in the sprite's
 * texture.
 */
#include "managed/UI/Graphics/Image.h"

#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/OrvexException.h"
#include "managed/UI/PropertyChangeHelpers.h"

#include <cmath>

namespace OrvexEngine
{
using zembla::Ref;
using DataUtility = Sprites::DataUtility;

// Scratch for BuildSlicedMesh: four points on the diagonal from the lower-left to the upper-right
// corner. Point i holds the i-th cut line of both axes, x and y, so four points describe the whole
// grid of nine parts.
Ref<zembla::Array<Vector2>> Image::s_EdgePositions;
Ref<zembla::Array<Vector2>> Image::s_EdgeUVs;
// Scratch for BuildFilledMesh and its helpers: one quad in the order lower left, upper left, upper
// right, lower right. The contents hold only from filling them to the next AddCornerQuad.
Ref<zembla::Array<Vector3>> Image::s_QuadPositions;
Ref<zembla::Array<Vector3>> Image::s_QuadUVs;

namespace
{
// The centre tiles of one tiled image at most: a mesh holds 65,000 vertices.
constexpr float kMaxTiles = 65000.0f / 4.0f - 1000.0f;

// The engine's own conversion to bool is asked instead of comparing the pointer with null, since a
// reference can outlast the object it names.
bool Alive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Implicit(object);
}

// Index 0 to 3 reads x, y, z, w. In a border vector that is left, bottom, right, top, so axis and
// axis + 2 are the two opposite borders of one axis.
float Axis(const Vector4& v, int32_t i)
{
    return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w;
}
float& Axis(Vector4& v, int32_t i)
{
    return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w;
}
float Axis(const Vector2& v, int32_t i)
{
    return i == 0 ? v.x : v.y;
}
// The reference lets MapToSprite change one coordinate in place inside a loop over both axes.
float& Axis(Vector2& v, int32_t i)
{
    return i == 0 ? v.x : v.y;
}

// Borders (in rect units) shrunk in proportion on an axis the rect is too
// small for.
Vector4 FitBorders(Vector4 border, const Rect& rect)
{
    const Vector2 size(rect.width, rect.height);
    for (int32_t axis = 0; axis <= 1; ++axis)
    {
        const float combined = Axis(border, axis) + Axis(border, axis + 2);
        const float available = Axis(size, axis);
        // The test for zero keeps the division defined when an axis has no borders. Borders of 30
        // and 10 on a rect 20 wide give a scale of 0.5 and become 15 and 5, which meet without
        // overlapping.
        if (combined != 0.0f && available < combined)
        {
            const float scale = available / combined;
            Axis(border, axis) *= scale;
            Axis(border, axis + 2) *= scale;
        }
    }
    return border;
}

// The arrays' xy set to the part of the area (lerped by fx, fy) and of the UVs.
void SetSubQuad(Vector3* positions, Vector3* uvs, const Vector4& v, const Vector4& t, float fx0, float fx1,
                float fy0, float fy1)
{
    // Corners 0 and 1 share the low x and corners 0 and 3 the low y, which fixes the corner order
    // that the radial cut and AddCornerQuad rely on. Only x and y are written; z keeps what the
    // arrays held.
    positions[0].x = positions[1].x = Mathf::Lerp(v.x, v.z, fx0);
    positions[2].x = positions[3].x = Mathf::Lerp(v.x, v.z, fx1);
    positions[0].y = positions[3].y = Mathf::Lerp(v.y, v.w, fy0);
    positions[1].y = positions[2].y = Mathf::Lerp(v.y, v.w, fy1);
    uvs[0].x = uvs[1].x = Mathf::Lerp(t.x, t.z, fx0);
    uvs[2].x = uvs[3].x = Mathf::Lerp(t.x, t.z, fx1);
    uvs[0].y = uvs[3].y = Mathf::Lerp(t.y, t.w, fy0);
    uvs[1].y = uvs[2].y = Mathf::Lerp(t.y, t.w, fy1);
}

// Moves corners of an axis-aligned quad so that a wedge about the given corner remains, bounded by
// the ray with cosine c and sine s. With invert false the wedge lies against the horizontal edge
// through that corner, with invert true against the vertical one. The quad keeps four points, so
// two of them may coincide and one triangle then has no area.
void CutRadialCorners(Vector3* xy, float c, float s, bool invert, int32_t corner)
{
    const int32_t i0 = corner, i1 = (corner + 1) % 4, i2 = (corner + 2) % 4, i3 = (corner + 3) % 4;
    if ((corner & 1) == 1)
    {
        // Dividing by the larger of the two stretches the ray from the unit circle to the border
        // of the quad. The larger component becomes 1, and the other tells how far along the far
        // edge the ray leaves.
        if (s > c)
        {
            c /= s;
            s = 1.0f;
            if (invert)
            {
                xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, c);
                xy[i2].x = xy[i1].x;
            }
        }
        else if (c > s)
        {
            s /= c;
            c = 1.0f;
            if (!invert)
            {
                xy[i2].y = Mathf::Lerp(xy[i0].y, xy[i2].y, s);
                xy[i3].y = xy[i2].y;
            }
        }
        else
        {
            // On the exact diagonal the ray ends in the opposite corner, so both parts are 1. The
            // other two branches would reach the same point by a division.
            c = 1.0f;
            s = 1.0f;
        }
        if (!invert)
            xy[i3].x = Mathf::Lerp(xy[i0].x, xy[i2].x, c);
        else
            xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, s);
    }
    else
    {
        // Corner 0, not inverted, at 30 degrees: c is 0.866 and s 0.5, so s becomes 0.577 and c 1.
        // Corners 1 and 2 both end at the right edge, 0.577 of the way up, leaving a triangle on
        // the bottom edge.
        if (c > s)
        {
            s /= c;
            c = 1.0f;
            if (!invert)
            {
                xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, s);
                xy[i2].y = xy[i1].y;
            }
        }
        else if (s > c)
        {
            c /= s;
            s = 1.0f;
            if (invert)
            {
                xy[i2].x = Mathf::Lerp(xy[i0].x, xy[i2].x, c);
                xy[i3].x = xy[i2].x;
            }
        }
        else
        {
            c = 1.0f;
            s = 1.0f;
        }
        // This last step moves the corner next to the pivot along its edge, or up to the point
        // already set above when the ray leaves through the nearer side.
        if (invert)
            xy[i3].y = Mathf::Lerp(xy[i0].y, xy[i2].y, s);
        else
            xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, c);
    }
}

// Cuts the quad to a wedge of `fill` quarter turns about the corner; false
// when nothing is left to draw.
bool CutRadial(Vector3* positions, Vector3* uvs, float fill, bool invert, int32_t corner)
{
    if (fill < 0.001f)
        return false;
    // From one corner to the next, the horizontal and vertical edges change places in the turning
    // direction. Flipping the flag on odd corners keeps the caller's meaning the same at all four:
    // true sweeps clockwise, false counterclockwise.
    if ((corner & 1) == 1)
        invert = !invert;
    // A full wedge that is not inverted needs no cut. An inverted full one goes on with an angle
    // of zero, which leaves the corners where they are.
    if (!invert && fill > 0.999f)
        return true;
    float angle = Mathf::Clamp01(fill);
    // An inverted wedge is what remains beyond the ray, so the ray turns by the complement: a fill
    // of one third puts it at 60 degrees and keeps the 30 degrees next to the vertical edge.
    if (invert)
        angle = 1.0f - angle;
    // The factor is half of pi, as a fill of 1 is a quarter turn.
    angle *= 1.5707964f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Positions and UVs are cut with the same c and s, so each moved vertex still shows the texel
    // that belongs to its place and the picture is uncovered, not distorted.
    CutRadialCorners(positions, c, s, invert, corner);
    CutRadialCorners(uvs, c, s, invert, corner);
    return true;
}

// A C++ catch clause sees only the wrapper of a managed exception, so its kind has to be read from
// the class of the exception inside.
bool IsOrvexException(const zembla::ManagedThrow& thrown)
{
    return zembla::ClassIsSubclassOf(thrown.GetException()->GetManagedClass(),
                                     zembla::ClassOf<OrvexException>(), false);
}
} // namespace

void Image::Ctor()
{
    MaskableGraphic::Ctor();
    m_Type = Simple;
    m_KeepAspect = false;
    m_DrawCenter = true;
    m_FillMethod = RadialFull;
    m_FillFraction = 1.0f;
    m_Clockwise = true;
    m_FillStart = 0;
    // A threshold of 1 or more turns the alpha test off, so a new image takes hits on its whole
    // rect.
    m_AlphaHitThreshold = 1.0f;
    useMeshOverloads = false;
    MakeScratchArrays();
}

// Can be called repeatedly: the four arrays are made together, so the first one stands for all of
// them.
void Image::MakeScratchArrays()
{
    if (!s_EdgePositions.IsNull())
        return;
    s_EdgePositions = zembla::Array<Vector2>::New(4);
    s_EdgeUVs = zembla::Array<Vector2>::New(4);
    s_QuadPositions = zembla::Array<Vector3>::New(4);
    s_QuadUVs = zembla::Array<Vector3>::New(4);
}

// ---- members ----

Ref<Sprite> Image::ShownSprite()
{
    // The swap sprite wins as long as it is alive. Once it is cleared or destroyed, the assigned
    // sprite shows again without further action on m_Sprite; the result may still be null or dead,
    // so callers test it.
    return Alive(m_SwapSprite.Get()) ? m_SwapSprite : m_Sprite;
}

void Image::set_sprite(Ref<Sprite> value)
{
    // A different sprite can change the texture and the preferred size as well as the mesh, hence
    // everything is marked and not just the geometry.
    if (SetReferenceIfChanged(m_Sprite, value))
        MarkAllDirty();
}

void Image::set_swapSprite(Ref<Sprite> value)
{
    if (SetReferenceIfChanged(m_SwapSprite, value))
        MarkAllDirty();
}

void Image::set_type(int32_t value)
{
    if (SetValueIfChanged(m_Type, value))
        MarkGeometryDirty();
}

void Image::set_keepAspect(bool value)
{
    if (SetValueIfChanged(m_KeepAspect, value))
        MarkGeometryDirty();
}

void Image::set_drawCenter(bool value)
{
    if (SetValueIfChanged(m_DrawCenter, value))
        MarkGeometryDirty();
}

void Image::set_fillMethod(int32_t value)
{
    if (SetValueIfChanged(m_FillMethod, value))
    {
        MarkGeometryDirty();
        // What a start number means depends on the method: a corner, a side or merely one of two
        // ends. The old number is therefore dropped, and a caller that changes both must set the
        // method before the start.
        m_FillStart = 0;
    }
}

void Image::set_fillFraction(float value)
{
    // Clamping before the comparison means that setting 1.5 on an image already at 1 counts as no
    // change and causes no rebuild.
    if (SetValueIfChanged(m_FillFraction, Mathf::Clamp01(value)))
        MarkGeometryDirty();
}

void Image::set_clockwise(bool value)
{
    if (SetValueIfChanged(m_Clockwise, value))
        MarkGeometryDirty();
}

void Image::set_fillStart(int32_t value)
{
    if (SetValueIfChanged(m_FillStart, value))
        MarkGeometryDirty();
}

bool Image::get_hasSpriteBorder()
{
    Ref<Sprite> shown = ShownSprite();
    if (!Alive(shown.Get()))
        return false;
    const Vector4 border = shown->get_border();
    // The sum of squares is positive as soon as one border is not zero.
    return border.x * border.x + border.y * border.y + border.z * border.z + border.w * border.w > 0.0f;
}

float Image::get_pixelsPerUnit()
{
    // The assigned sprite gives the density even while a swap sprite is shown, and 100 stands in
    // for a missing sprite or canvas. A sprite at 200 on a canvas at 100 gives 2, so 64 of its
    // pixels cover 32 units.
    const float spritePixels = Alive(m_Sprite.Get()) ? m_Sprite->get_pixelsPerUnit() : 100.0f;
    Ref<Canvas> canvas = get_canvas();
    const float canvasPixels = Alive(canvas.Get()) ? canvas->get_referencePixelsPerUnit() : 100.0f;
    return spritePixels / canvasPixels;
}

Ref<Texture> Image::get_drawTexture()
{
    // The choice falls through from the shown sprite's texture to the material's main texture and
    // then to the shared white one, so an image without a sprite still draws as a plain coloured
    // area.
    Ref<Sprite> shown = ShownSprite();
    if (Alive(shown.Get()))
    {
        Ref<Texture2D> texture = shown->get_texture();
        if (Alive(texture.Get()))
            return Ref<Texture>(texture.Get());
    }
    Ref<Material> material = get_material();
    if (Alive(material.Get()))
    {
        Ref<Texture> main = material->get_mainTexture();
        if (Alive(main.Get()))
            return main;
    }
    return Ref<Texture>(get_sharedWhiteTexture().Get());
}

void Image::ResizeToNative()
{
    Ref<Sprite> shown = ShownSprite();
    if (!Alive(shown.Get()))
        return;
    const Rect spriteRect = shown->get_rect();
    const float ppu = get_pixelsPerUnit();
    Ref<RectTransform> rect = get_rectTransform();
    // With both anchors at one point the size delta is the size itself; with anchors apart it
    // would be added to the distance between them. A sprite of 128 by 64 pixels at a ratio of 2
    // becomes 64 by 32.
    rect->set_anchorMax(rect->get_anchorMin());
    rect->set_sizeDelta(Vector2(spriteRect.width / ppu, spriteRect.height / ppu));
    MarkAllDirty();
}

void Image::OnAfterDeserialize()
{
    // Stored data reaches the fields without passing the setters, so their ranges are restored
    // here. Horizontal and vertical fills have starts 0 and 1, the radial ones 0 to 3; a stored 2
    // with a horizontal fill becomes 0.
    const bool straight = m_FillMethod == Horizontal || m_FillMethod == Vertical;
    if (m_FillStart < 0 || (straight && m_FillStart > 1) || m_FillStart > 3)
        m_FillStart = 0;
    m_FillFraction = Mathf::Clamp01(m_FillFraction);
}

float Image::get_preferredWidth()
{
    Ref<Sprite> shown = ShownSprite();
    if (!Alive(shown.Get()))
        return 0.0f;
    // Sliced and tiled images can stretch or repeat their centre, so they ask just for the
    // sprite's minimum size. The other types ask for the full width of the sprite.
    const float pixels = m_Type == Sliced || m_Type == Tiled ? DataUtility::GetMinSize(shown.Get()).x
                                                             : shown->get_rect().width;
    return pixels / get_pixelsPerUnit();
}

float Image::get_preferredHeight()
{
    Ref<Sprite> shown = ShownSprite();
    if (!Alive(shown.Get()))
        return 0.0f;
    const float pixels = m_Type == Sliced || m_Type == Tiled ? DataUtility::GetMinSize(shown.Get()).y
                                                             : shown->get_rect().height;
    return pixels / get_pixelsPerUnit();
}

// ---- mesh building ----

void Image::OnPopulateMesh(Ref<VertexHelper> vh)
{
    // Without a live sprite the base class builds the mesh, whatever the type is.
    if (!Alive(ShownSprite().Get()))
    {
        MaskableGraphic::OnPopulateMesh(vh);
        return;
    }
    MakeScratchArrays();
    // A stored type outside the four modes draws as the plain one.
    switch (m_Type)
    {
    case Sliced:
        BuildSlicedMesh(vh.Get());
        break;
    case Tiled:
        BuildTiledMesh(vh.Get());
        break;
    case Filled:
        BuildFilledMesh(vh.Get(), m_KeepAspect);
        break;
    default:
        BuildSimpleMesh(vh.Get(), m_KeepAspect);
        break;
    }
}

Vector4 Image::GetDrawArea(bool keepAspect)
{
    Ref<Sprite> shown = ShownSprite();
    const bool hasSprite = Alive(shown.Get());
    const Vector4 padding =
        hasSprite ? DataUtility::GetPadding(shown.Get()) : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    Vector2 size(0.0f, 0.0f);
    if (hasSprite)
    {
        const Rect spriteRect = shown->get_rect();
        size = Vector2(spriteRect.width, spriteRect.height);
    }
    Rect r = GetPixelSnappedRect();
    // The default rounding mode rounds halves to even. A sprite without
    // pixels on an axis has no padding to cut there.
    const float w = std::nearbyint(size.x);
    const float h = std::nearbyint(size.y);
    const Vector4 v(w != 0.0f ? padding.x / w : 0.0f, h != 0.0f ? padding.y / h : 0.0f,
                    w != 0.0f ? (w - padding.z) / w : 1.0f, h != 0.0f ? (h - padding.w) / h : 1.0f);
    if (keepAspect && size.x * size.x + size.y * size.y > 0.0f)
    {
        const float spriteRatio = size.x / size.y;
        const float rectRatio = r.width / r.height;
        const Vector2 pivot = get_rectTransform()->get_pivot();
        // The axis on which the rect is too long is shortened, and the pivot divides the freed
        // space. A 200 by 100 sprite in a 100 by 100 rect gets a height of 50, and with a pivot of
        // 0.5 it moves up by 25.
        if (spriteRatio > rectRatio)
        {
            const float old = r.height;
            r.height = r.width * (1.0f / spriteRatio);
            r.y += (old - r.height) * pivot.y;
        }
        else
        {
            const float old = r.width;
            r.width = r.height * spriteRatio;
            r.x += (old - r.width) * pivot.x;
        }
    }
    return Vector4(r.x + r.width * v.x, r.y + r.height * v.y, r.x + r.width * v.z, r.y + r.height * v.w);
}

void Image::BuildSimpleMesh(VertexHelper* vh, bool keepAspect)
{
    const Vector4 v = GetDrawArea(keepAspect);
    Ref<Sprite> shown = ShownSprite();
    const Vector4 uv =
        Alive(shown.Get()) ? DataUtility::GetOuterUV(shown.Get()) : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    vh->Clear();
    AddRectQuad(vh, Vector2(v.x, v.y), Vector2(v.z, v.w), Color32::op_Implicit(m_Color), Vector2(uv.x, uv.y),
                Vector2(uv.z, uv.w));
}

void Image::BuildSlicedMesh(VertexHelper* vh)
{
    // With no border there is nothing to keep unstretched, so one quad does. The aspect setting is
    // not applied in this mode, hence the false.
    if (!get_hasSpriteBorder())
    {
        BuildSimpleMesh(vh, false);
        return;
    }
    Sprite* shown = ShownSprite().Get();
    const Vector4 outer = DataUtility::GetOuterUV(shown);
    const Vector4 inner = DataUtility::GetInnerUV(shown);
    const Vector4 padding = DataUtility::GetPadding(shown);
    const float ppu = get_pixelsPerUnit();
    const Rect r = GetPixelSnappedRect();
    // The borders are fitted to the rect so that the inner cut lines do not cross when the rect is
    // smaller than both borders together.
    const Vector4 b = FitBorders(shown->get_border() / ppu, r);
    const Vector4 p = padding / ppu;

    // The lines are first measured from the rect's own corner. A rect 100 wide with borders of 10
    // and no padding has them at 0, 10, 90 and 100; the loop below then moves them to the rect's
    // position.
    Vector2* edges = s_EdgePositions->Data();
    edges[0] = Vector2(p.x, p.y);
    edges[3] = Vector2(r.width - p.z, r.height - p.w);
    edges[1] = Vector2(b.x, b.y);
    edges[2] = Vector2(r.width - b.z, r.height - b.w);
    for (int32_t i = 0; i < 4; ++i)
    {
        edges[i].x += r.x;
        edges[i].y += r.y;
    }
    Vector2* uvs = s_EdgeUVs->Data();
    uvs[0] = Vector2(outer.x, outer.y);
    uvs[1] = Vector2(inner.x, inner.y);
    uvs[2] = Vector2(inner.z, inner.w);
    uvs[3] = Vector2(outer.z, outer.w);

    const Color32 color = Color32::op_Implicit(m_Color);
    vh->Clear();
    for (int32_t x = 0; x < 3; ++x)
        for (int32_t y = 0; y < 3; ++y)
        {
            // Column 1 and row 1 meet in the centre part; leaving it out makes a frame.
            if (!m_DrawCenter && x == 1 && y == 1)
                continue;
            // The part in column x and row y takes its horizontal limits from points x and x + 1
            // and its vertical ones from y and y + 1. Corners thus keep their size, while edges
            // stretch along one axis and the centre along both.
            AddRectQuad(vh, Vector2(edges[x].x, edges[y].y), Vector2(edges[x + 1].x, edges[y + 1].y), color,
                        Vector2(uvs[x].x, uvs[y].y), Vector2(uvs[x + 1].x, uvs[y + 1].y));
        }
}

void Image::BuildTiledMesh(VertexHelper* vh)
{
    Ref<Sprite> shownRef = ShownSprite();
    Sprite* shown = shownRef.Get();
    Vector4 outer(0.0f, 0.0f, 0.0f, 0.0f), inner(0.0f, 0.0f, 0.0f, 0.0f), border(0.0f, 0.0f, 0.0f, 0.0f);
    Vector2 s(100.0f, 100.0f);
    if (Alive(shown))
    {
        outer = DataUtility::GetOuterUV(shown);
        inner = DataUtility::GetInnerUV(shown);
        border = shown->get_border();
        const Rect spriteRect = shown->get_rect();
        s = Vector2(spriteRect.width, spriteRect.height);
    }
    const float ppu = get_pixelsPerUnit();
    const Rect r = GetPixelSnappedRect();
    // A tile is the sprite without its borders, at its natural size: 100 pixels with borders of 10
    // and 10 at a ratio of 2 make 40 units. The unfitted borders are used here, as a small rect
    // does not change the size of a tile.
    float tileW = (s.x - border.x - border.z) / ppu;
    float tileH = (s.y - border.y - border.w) / ppu;
    // Positions use the fitted borders, so in a rect too small for them xMin and xMax meet and
    // there is no centre to tile on that axis.
    const Vector4 b = FitBorders(border / ppu, r);
    const float xMin = b.x, xMax = r.width - b.z, yMin = b.y, yMax = r.height - b.w;
    // Borders as large as the sprite or larger leave no tile: the centre is
    // then one tile over the whole of it, so the loops always end.
    if (tileW <= 0.0f)
        tileW = xMax - xMin;
    if (tileH <= 0.0f)
        tileH = yMax - yMin;
    // Tiles so small that the centre would need more quads than a mesh holds
    // grow, evenly on both axes, until it fits.
    const float across = xMax > xMin && tileW > 0.0f ? std::ceil((xMax - xMin) / tileW) : 0.0f;
    const float up = yMax > yMin && tileH > 0.0f ? std::ceil((yMax - yMin) / tileH) : 0.0f;
    if (across * up > kMaxTiles)
    {
        const float grow = std::sqrt(across * up / kMaxTiles);
        tileW *= grow;
        tileH *= grow;
    }

    const Vector2 uvMin(inner.x, inner.y);
    const Vector2 uvMax(inner.z, inner.w);
    const Color32 color = Color32::op_Implicit(m_Color);
    // All positions below are measured from the rect's corner, and its offset is added only here.
    const auto quad = [&](float x0, float y0, float x1, float y1, Vector2 uv0, Vector2 uv1)
    { AddRectQuad(vh, Vector2(x0 + r.x, y0 + r.y), Vector2(x1 + r.x, y1 + r.y), color, uv0, uv1); };
    vh->Clear();

    // The last tile of a row or column is cut, and its UV range with it.
    const auto clipTile = [](float start, float& end, float limit, float uvLow, float uvHigh, float& clipped)
    {
        // A tile from 80 to 120 with a limit of 100 shows half of its range, so UVs of 0.2 to 0.6
        // end at 0.4. The output is written only on a cut, so callers start it at the upper UV.
        // Setting the end to the limit also ends the caller's loop.
        if (end > limit)
        {
            clipped = uvLow + (uvHigh - uvLow) * (limit - start) / (end - start);
            end = limit;
        }
    };

    if (m_DrawCenter)
    {
        float clippedY = uvMax.y;
        for (float y1 = yMin; y1 < yMax;)
        {
            float y2 = y1 + tileH;
            clipTile(y1, y2, yMax, uvMin.y, uvMax.y, clippedY);
            // Set anew for each row, because the previous row may have left the value of its cut
            // last tile. The value for y needs no reset, as only the last row cuts it.
            float clippedX = uvMax.x;
            for (float x1 = xMin; x1 < xMax;)
            {
                float x2 = x1 + tileW;
                clipTile(x1, x2, xMax, uvMin.x, uvMax.x, clippedX);
                quad(x1, y1, x2, y2, uvMin, Vector2(clippedX, clippedY));
                // The next tile starts at the very value where this one ended, so no gap from
                // rounding opens between neighbours.
                x1 = x2;
            }
            y1 = y2;
        }
    }
    if (!get_hasSpriteBorder())
        return;

    {
        float clippedY = uvMax.y;
        for (float y1 = yMin; y1 < yMax;)
        {
            float y2 = y1 + tileH;
            clipTile(y1, y2, yMax, uvMin.y, uvMax.y, clippedY);
            // The left and right borders repeat upwards in the same steps as the centre rows, so
            // their patterns line up. Across, each shows its whole border strip from the outer to
            // the inner UV.
            quad(0.0f, y1, xMin, y2, Vector2(outer.x, uvMin.y), Vector2(uvMin.x, clippedY));
            quad(xMax, y1, r.width, y2, Vector2(uvMax.x, uvMin.y), Vector2(outer.z, clippedY));
            y1 = y2;
        }
    }
    {
        float clippedX = uvMax.x;
        for (float x1 = xMin; x1 < xMax;)
        {
            float x2 = x1 + tileW;
            clipTile(x1, x2, xMax, uvMin.x, uvMax.x, clippedX);
            // The bottom and top borders repeat sideways in the steps of the centre columns.
            quad(x1, 0.0f, x2, yMin, Vector2(uvMin.x, outer.y), Vector2(clippedX, uvMin.y));
            quad(x1, yMax, x2, r.height, Vector2(uvMin.x, uvMax.y), Vector2(clippedX, outer.w));
            x1 = x2;
        }
    }
    // The corners are drawn once each and do not repeat. They and the border strips appear also
    // when the centre is switched off.
    quad(0.0f, 0.0f, xMin, yMin, Vector2(outer.x, outer.y), Vector2(uvMin.x, uvMin.y));
    quad(xMax, 0.0f, r.width, yMin, Vector2(uvMax.x, outer.y), Vector2(outer.z, uvMin.y));
    quad(0.0f, yMax, xMin, r.height, Vector2(outer.x, uvMax.y), Vector2(uvMin.x, outer.w));
    quad(xMax, yMax, r.width, r.height, Vector2(uvMax.x, uvMax.y), Vector2(outer.z, outer.w));
}

void Image::AddCornerQuad(VertexHelper* vh, Color32 color)
{
    const Vector3* positions = s_QuadPositions->Data();
    const Vector3* uvs = s_QuadUVs->Data();
    // The triangles count from the vertices already in the mesh, because a radial fill adds up to
    // four quads to one mesh. They share the diagonal from corner 0 to corner 2, so either may
    // have no area after a cut.
    const int32_t start = vh->get_vertexCount();
    for (int32_t i = 0; i < 4; ++i)
        vh->AddVertex(positions[i], color, Vector2(uvs[i].x, uvs[i].y));
    vh->AddTriangle(start, start + 1, start + 2);
    vh->AddTriangle(start + 2, start + 3, start);
}

void Image::BuildFilledMesh(VertexHelper* vh, bool keepAspect)
{
    // Clearing comes before the early return, so an almost empty fill leaves an empty mesh and not
    // the previous one.
    vh->Clear();
    if (m_FillFraction < 0.001f)
        return;
    Vector4 v = GetDrawArea(keepAspect);
    Ref<Sprite> shown = ShownSprite();
    const Vector4 outer =
        Alive(shown.Get()) ? DataUtility::GetOuterUV(shown.Get()) : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    float tx0 = outer.x, ty0 = outer.y, tx1 = outer.z, ty1 = outer.w;

    if (m_FillMethod == Horizontal)
    {
        // A straight fill shortens the area and the UV range by the same fraction, so the picture
        // is cut and not squeezed. From the right end, a quarter of an area from 0 to 200 runs
        // from 150 to 200 and shows the last quarter of the UVs.
        const float fill = (tx1 - tx0) * m_FillFraction;
        if (m_FillStart == 1)
        {
            v.x = v.z - (v.z - v.x) * m_FillFraction;
            tx0 = tx1 - fill;
        }
        else
        {
            v.z = v.x + (v.z - v.x) * m_FillFraction;
            tx1 = tx0 + fill;
        }
    }
    else if (m_FillMethod == Vertical)
    {
        const float fill = (ty1 - ty0) * m_FillFraction;
        if (m_FillStart == 1)
        {
            v.y = v.w - (v.w - v.y) * m_FillFraction;
            ty0 = ty1 - fill;
        }
        else
        {
            v.w = v.y + (v.w - v.y) * m_FillFraction;
            ty1 = ty0 + fill;
        }
    }

    Vector3* positions = s_QuadPositions->Data();
    Vector3* uvs = s_QuadUVs->Data();
    const auto reset = [&]
    {
        positions[0] = Vector3(v.x, v.y, 0.0f);
        positions[1] = Vector3(v.x, v.w, 0.0f);
        positions[2] = Vector3(v.z, v.w, 0.0f);
        positions[3] = Vector3(v.z, v.y, 0.0f);
        uvs[0] = Vector3(tx0, ty0, 0.0f);
        uvs[1] = Vector3(tx0, ty1, 0.0f);
        uvs[2] = Vector3(tx1, ty1, 0.0f);
        uvs[3] = Vector3(tx1, ty0, 0.0f);
    };
    reset();
    const Color32 color = Color32::op_Implicit(m_Color);
    // A straight fill has already been cut above, and a full image needs no wedge, so both are a
    // single quad.
    if (m_FillFraction >= 1.0f || m_FillMethod == Horizontal || m_FillMethod == Vertical)
    {
        AddCornerQuad(vh, color);
        return;
    }
    // The whole UV range is kept apart, as the scratch arrays are overwritten for each part below
    // and every part is derived from the full area.
    const Vector4 t(tx0, ty0, tx1, ty1);
    if (m_FillMethod == RadialQuarter)
    {
        // The start number is directly the corner about which the wedge turns.
        if (CutRadial(positions, uvs, m_FillFraction, m_Clockwise, m_FillStart))
            AddCornerQuad(vh, color);
    }
    else if (m_FillMethod == RadialHalf)
    {
        // The area is halved, and both halves turn about the middle of one side: bottom, left, top
        // or right for starts 0 to 3. For starts 2 and 3 the halves change places, so that side 0
        // stays the first in a clockwise sweep.
        for (int32_t side = 0; side < 2; ++side)
        {
            const int32_t even = m_FillStart > 1 ? 1 : 0;
            float fx0, fx1, fy0, fy1;
            if (m_FillStart == 0 || m_FillStart == 2)
            {
                fy0 = 0.0f;
                fy1 = 1.0f;
                fx0 = side == even ? 0.0f : 0.5f;
                fx1 = side == even ? 0.5f : 1.0f;
            }
            else
            {
                fx0 = 0.0f;
                fx1 = 1.0f;
                fy0 = side == even ? 0.5f : 0.0f;
                fy1 = side == even ? 1.0f : 0.5f;
            }
            SetSubQuad(positions, uvs, v, t, fx0, fx1, fy0, fy1);
            // The fraction is spread over two quarter turns. At 0.75 clockwise, side 0 gets 1.5,
            // clamped to 1, and side 1 gets 0.5; counterclockwise the two change roles.
            const float value = m_Clockwise ? m_FillFraction * 2.0f - static_cast<float>(side)
                                            : m_FillFraction * 2.0f - static_cast<float>(1 - side);
            // The corner is the one that the half shares with the middle of the side. For start 0,
            // side 0 is the left half with corner 3, its lower right, and side 1 the right half
            // with corner 0.
            if (CutRadial(positions, uvs, Mathf::Clamp01(value), m_Clockwise, (side + m_FillStart + 3) % 4))
                AddCornerQuad(vh, color);
        }
    }
    else if (m_FillMethod == RadialFull)
    {
        // The quadrants are visited clockwise from the lower left, in the order of the corners of
        // a quad.
        for (int32_t corner = 0; corner < 4; ++corner)
        {
            const float fx0 = corner < 2 ? 0.0f : 0.5f;
            const float fy0 = corner == 0 || corner == 3 ? 0.0f : 0.5f;
            SetSubQuad(positions, uvs, v, t, fx0, fx0 + 0.5f, fy0, fy0 + 0.5f);
            // k is the quadrant's place in a clockwise sweep. With start 0 and a fraction of 0.375
            // the total is 1.5 quarter turns: the lower left is full, the upper left half filled,
            // and the others fall to zero or below and are skipped.
            const int32_t k = (corner + m_FillStart) % 4;
            const float value = m_Clockwise ? m_FillFraction * 4.0f - static_cast<float>(k)
                                            : m_FillFraction * 4.0f - static_cast<float>(3 - k);
            // The corner opposite to the quadrant's own is the centre of the whole area, about
            // which all four wedges turn.
            if (CutRadial(positions, uvs, Mathf::Clamp01(value), m_Clockwise, (corner + 2) % 4))
                AddCornerQuad(vh, color);
        }
    }
}

// ---- alpha hit test ----

Vector2 Image::MapToSprite(Vector2 local, const Rect& r, Sprite* mapped)
{
    const Rect spriteRect = mapped->get_rect();
    const Vector2 spriteSize(spriteRect.width, spriteRect.height);
    const Vector2 rectSize(r.width, r.height);
    // Simple and filled images stretch the sprite evenly, so one proportion per axis is enough.
    // The point is measured from the lower-left corner of the rect.
    if (m_Type != Sliced && m_Type != Tiled)
        return Vector2(local.x * spriteSize.x / r.width, local.y * spriteSize.y / r.height);

    const Vector4 border = mapped->get_border();
    const Vector4 b = FitBorders(border / get_pixelsPerUnit(), r);
    for (int32_t axis = 0; axis <= 1; ++axis)
    {
        float& value = Axis(local, axis);
        const float size = Axis(rectSize, axis);
        const float low = Axis(b, axis), high = Axis(b, axis + 2);
        if (value <= low)
            continue;
        if (size - value <= high)
        {
            // Near the far edge the distance to that edge is kept: on a rect 200 wide, 195 becomes
            // 95 in a sprite 100 wide.
            value -= size - Axis(spriteSize, axis);
            continue;
        }
        // With borders of 10, a ratio of 1 and the same sizes, the middle at 100 maps by share to
        // 50 when sliced. When tiled, the 90 units past the border wrap at a centre of 80 to 10,
        // and the border added back gives 20.
        const float spriteLow = Axis(border, axis);
        const float centre = Axis(spriteSize, axis) - spriteLow - Axis(border, axis + 2);
        // A sprite whose borders leave no centre draws one stretched tile:
        // it maps as the sliced centre does.
        if (m_Type == Tiled && centre > 0.0f)
            value = Mathf::Repeat(value - low, centre) + spriteLow;
        else
            value = Mathf::Lerp(spriteLow, spriteLow + centre, Mathf::InverseLerp(low, size - high, value));
    }
    return local;
}

bool Image::AcceptsRaycastAt(Vector2 screenPoint, Ref<Camera> eventCamera)
{
    // This early return spares the texture read for images that do not use the test. The filter
    // can only reject a hit; in all cases where no alpha can be read it accepts.
    if (m_AlphaHitThreshold >= 1.0f)
        return true;
    Ref<Sprite> shown = ShownSprite();
    if (!Alive(shown.Get()))
        return true;
    Ref<RectTransform> rectTransform = get_rectTransform();
    Vector2 local;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform, screenPoint, eventCamera, local);
    const Rect r = GetPixelSnappedRect();
    const Vector2 pivot = rectTransform->get_pivot();
    // The local point is relative to the pivot; adding the pivot's share of the size measures it
    // from the lower-left corner, as MapToSprite expects.
    local.x += pivot.x * r.width;
    local.y += pivot.y * r.height;
    // Without an assigned sprite the swap sprite's own rect and border map the point.
    local = MapToSprite(local, r, Alive(m_Sprite.Get()) ? m_Sprite.Get() : shown.Get());
    try
    {
        Ref<Texture2D> texture = shown->get_texture();
        if (!Alive(texture.Get()))
            return true;
        const Rect t = shown->get_textureRect();
        // The point is moved into the sprite's part of the texture and divided by the texture's
        // size. With a part starting at 64, a point at 8 and a texture 256 wide, u is 72 / 256, or
        // 0.28125. A part without width uses its start and avoids a division by zero.
        const float u = Mathf::Lerp(t.x, t.x + t.width, t.width != 0.0f ? local.x / t.width : 0.0f) /
                        static_cast<float>(texture->get_width());
        const float v = Mathf::Lerp(t.y, t.y + t.height, t.height != 0.0f ? local.y / t.height : 0.0f) /
                        static_cast<float>(texture->get_height());
        return texture->GetPixelBilinear(u, v).a >= m_AlphaHitThreshold;
    }
    catch (const zembla::ManagedThrow& thrown)
    {
        // Only the engine's own exceptions are turned into a log entry and an accepted hit, so the
        // image stays clickable. Others are passed on unchanged.
        if (!IsOrvexException(thrown))
            throw;
        Ref<zembla::String> message = zembla::String::Concat(
            zembla::String::FromUtf8("The image's alpha hit test cannot read its sprite texture: "),
            thrown.GetException()->get_Message(),
            zembla::String::FromUtf8(" The hit is accepted; make the texture readable to test its alpha."));
        Debug::LogError(Ref<zembla::Object>(message.AsObject()), Ref<OrvexEngine::Object>(this));
        return true;
    }
}

void ZemblaDescribe(zembla::ClassBuilder<Image>& c)
{
    using I = Image;
    c.Name("OrvexEngine.UI", "Image").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>("UI/Image");
    c.Implements<ISerializationCallbackReceiver>();
    c.Implements<ILayoutElement>();
    c.Implements<IRaycastLocationFilter>();
    ZEMBLA_FIELD(c, I, m_Sprite, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    // The swap sprite and the alpha threshold are marked as not serialized: they are state of the
    // running program and start from their defaults after loading.
    ZEMBLA_FIELD(c, I, m_SwapSprite, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, I, m_Type, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, I, m_KeepAspect, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, I, m_DrawCenter, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, I, m_FillMethod, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, I, m_FillFraction, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, I, m_Clockwise, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, I, m_FillStart, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, I, m_AlphaHitThreshold, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    constexpr uint32_t kScratch = zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly;
    c.StaticField("s_EdgePositions", &I::s_EdgePositions, kScratch);
    c.StaticField("s_EdgeUVs", &I::s_EdgeUVs, kScratch);
    c.StaticField("s_QuadPositions", &I::s_QuadPositions, kScratch);
    c.StaticField("s_QuadUVs", &I::s_QuadUVs, kScratch);
    c.Method<&I::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&I::get_sprite>("get_sprite", kAccessor);
    c.Method<&I::set_sprite>("set_sprite", kAccessor);
    c.Method<&I::get_swapSprite>("get_swapSprite", kAccessor);
    c.Method<&I::set_swapSprite>("set_swapSprite", kAccessor);
    c.Method<&I::get_type>("get_type", kAccessor);
    c.Method<&I::set_type>("set_type", kAccessor);
    c.Method<&I::get_keepAspect>("get_keepAspect", kAccessor);
    c.Method<&I::set_keepAspect>("set_keepAspect", kAccessor);
    c.Method<&I::get_drawCenter>("get_drawCenter", kAccessor);
    c.Method<&I::set_drawCenter>("set_drawCenter", kAccessor);
    c.Method<&I::get_fillMethod>("get_fillMethod", kAccessor);
    c.Method<&I::set_fillMethod>("set_fillMethod", kAccessor);
    c.Method<&I::get_fillFraction>("get_fillFraction", kAccessor);
    c.Method<&I::set_fillFraction>("set_fillFraction", kAccessor);
    c.Method<&I::get_clockwise>("get_clockwise", kAccessor);
    c.Method<&I::set_clockwise>("set_clockwise", kAccessor);
    c.Method<&I::get_fillStart>("get_fillStart", kAccessor);
    c.Method<&I::set_fillStart>("set_fillStart", kAccessor);
    c.Method<&I::get_alphaHitThreshold>("get_alphaHitThreshold", kAccessor);
    c.Method<&I::set_alphaHitThreshold>("set_alphaHitThreshold", kAccessor);
    c.Method<&I::get_hasSpriteBorder>("get_hasSpriteBorder", kAccessor);
    c.Method<&I::get_pixelsPerUnit>("get_pixelsPerUnit", kAccessor);
    c.Method<&I::get_drawTexture>("get_drawTexture", kVirtual | zembla::kMethodAttrSpecialName);
    // The cast names the signature, so that the overload taking a VertexHelper is the one
    // registered.
    c.Method<static_cast<void (I::*)(Ref<VertexHelper>)>(&I::OnPopulateMesh)>("OnPopulateMesh", kVirtual);
    c.Method<&I::ResizeToNative>("ResizeToNative", kVirtual);
    c.Method<&I::OnBeforeSerialize>("OnBeforeSerialize", kVirtual);
    c.Method<&I::OnAfterDeserialize>("OnAfterDeserialize", kVirtual);
    c.Method<&I::CalculateHorizontalInput>("CalculateHorizontalInput", kVirtual);
    c.Method<&I::CalculateVerticalInput>("CalculateVerticalInput", kVirtual);
    // Layout and raycast code reaches these members through the interfaces declared above, so they
    // are registered as virtual.
    c.Method<&I::get_minWidth>("get_minWidth", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&I::get_preferredWidth>("get_preferredWidth", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&I::get_flexibleWidth>("get_flexibleWidth", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&I::get_minHeight>("get_minHeight", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&I::get_preferredHeight>("get_preferredHeight", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&I::get_flexibleHeight>("get_flexibleHeight", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&I::get_layoutPriority>("get_layoutPriority", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&I::AcceptsRaycastAt>("AcceptsRaycastAt", kVirtual);
}
ZEMBLA_REGISTER(Image);
} // namespace OrvexEngine
