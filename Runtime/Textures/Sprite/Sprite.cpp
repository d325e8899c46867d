/*
 * Keeps a sprite's render data usable and answers geometry questions about it: pivot, padding, UV
 * rectangles, bounds and outline. Loading a sprite recomputes its vertex UVs from the texture
 * size, the rectangles and the packing rotation, but only while its rebuild mark is set. The
 * vertices live in reference-counted data that several holders may share, so they are copied
 * before being written. Rectangles, border and offset are in texture pixels; dividing by
 * m_PixelsToUnits gives local units.
 */
#include "Runtime/Textures/Sprite/Sprite.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Textures/Sprite/SpriteOutline.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

const char* const kSpriteNotRectanglePackedMessage =
    "Sprite is not rectangle-packed. TextureRect is invalid.";

namespace
{
// Sprites are registered by the player's class list.
struct SpriteClassRegistration
{
    // Runs during static initialization and only hands over the callback; the class itself is
    // registered when RegisterClass is called.
    SpriteClassRegistration()
    {
        InstallPlayerClassCallbacks(Sprite::kClassID, &Sprite::RegisterClass, nullptr, nullptr, nullptr);
    }
} s_SpriteClassRegistration;
} // namespace

// ---------------------------------------------------------------------------
// SpriteRenderData

SpriteRenderData::SpriteRenderData()
    : textureRect(), textureRectOffset(0.0f, 0.0f), settingsRaw(0), uvTransform(1.0f, 0.0f, 1.0f, 0.0f),
      rebuildMark(true), sharedData(ORVEX_NEW(SharedSpriteRenderData, kMemSprites)())
{
}

SpriteRenderData::~SpriteRenderData()
{
    // Gives up one reference only, so a holder that acquired the data for reading can keep using
    // it after this object is gone.
    sharedData->Release(kMemSprites);
}

// Copy-on-write: a sole owner keeps its block, otherwise this object moves to a private copy. Call
// it before any write to sharedData.
void SpriteRenderData::UnshareData()
{
    if (sharedData->GetRefCount() == 1)
        return;
    SharedSpriteRenderData* copy = ORVEX_NEW(SharedSpriteRenderData, kMemSprites)(*sharedData);
    // The old block is released after the copy is made, because the copy reads from it.
    sharedData->Release(kMemSprites);
    sharedData = copy;
}

void SpriteRenderData::RebuildUVs(bool force, const Vector2f& pivot, const Rectf& rect)
{
    if (!rebuildMark && !force)
        return;
    const Texture2D* resolved = texture;
    // Leaves the mark set when there is no texture, so a later call can still do the work.
    if (resolved == nullptr)
        return;
    // The UVs are written in place; without this, other holders of the block would see their
    // vertices change.
    UnshareData();
    GenerateSpriteUVs(sharedData->vertices, *resolved, pivot, rect, uvTransform, textureRect,
                      textureRectOffset, GetPackingRotation());
    rebuildMark = false;
}

void GenerateSpriteUVs(dynamic_array<SpriteVertex>& vertices, const Texture2D& texture, const Vector2f& pivot,
                       const Rectf& rect, const Vector4f& uvTransform, const Rectf& textureRect,
                       const Vector2f& textureRectOffset, int rotation)
{
    // An out-of-range rotation leaves the existing UVs untouched.
    if (rotation > kSPRRotate90 || rotation < 0)
        return;
    const float width = static_cast<float>(texture.GetGLWidth());
    const float height = static_cast<float>(texture.GetGLHeight());
    // mx and my are the right and top edges of the sprite's area in texture pixels; fx and fy are
    // the left and bottom edges, already normalized. With rect and textureRect 64 wide, pivot 0.5,
    // no rect offset and uvTransform.y 132, mx is 164 and the left edge is 100.
    const float mx = textureRectOffset.x + textureRect.width + uvTransform.y - rect.width * pivot.x;
    const float my = textureRectOffset.y + textureRect.height + uvTransform.w - rect.height * pivot.y;
    const float fx = (mx - textureRect.width) / width;
    const float fy = (my - textureRect.height) / height;
    for (SpriteVertex& vertex : vertices)
    {
        const float x = vertex.pos.x * uvTransform.x + uvTransform.y;
        const float y = vertex.pos.y * uvTransform.z + uvTransform.w;
        switch (rotation)
        {
        case kSPRNone:
            vertex.uv = Vector2f(x / width, y / height);
            break;
        case kSPRFlipHorizontal:
            // Mirrors by subtracting from the sum of both edges: with edges 100 and 164, x = 100
            // maps to 164 and x = 110 to 154.
            vertex.uv = Vector2f(fx + mx / width - x / width, y / height);
            break;
        case kSPRFlipVertical:
            vertex.uv = Vector2f(x / width, fy + my / height - y / height);
            break;
        case kSPRRotate180:
            vertex.uv = Vector2f(fx + mx / width - x / width, fy + my / height - y / height);
            break;
        // Reached for kSPRRotate90: the axes swap, so position y drives u, still with the
        // horizontal scale and offset, and position x drives v.
        default:
            vertex.uv = Vector2f((vertex.pos.y * uvTransform.x + uvTransform.y) / width,
                                 (vertex.pos.x * uvTransform.z + uvTransform.w) / height);
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Sprite

Sprite::Sprite(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode), m_Rect(), m_Offset(0.0f, 0.0f), m_Border(0.0f, 0.0f, 0.0f, 0.0f),
      m_PixelsToUnits(100.0f), m_Extrude(0), m_IsPolygon(false)
{
}

Sprite::~Sprite() = default;

void Sprite::RegisterClass()
{
    RegisterBaseClassIfNeeded(NamedObject::kClassID);
    RegisterObjectClass(kClassID, NamedObject::kClassID, "Sprite", sizeof(Sprite),
                        &ProduceObjectOfClass<Sprite>, false);
}

// The offset is measured from the rectangle's centre, so this reduces to 0.5 + offset / size:
// width 64 with offset 16 gives 0.75.
Vector2f Sprite::GetPivot() const
{
    const Rectf& r = m_RD.textureRect;
    const float x = ((r.x + r.width * 0.5f + m_Offset.x) - r.x) / r.width;
    const float y = ((r.y + r.height * 0.5f + m_Offset.y) - r.y) / r.height;
    return Vector2f(x, y);
}

void Sprite::AwakeAfterLoad(int awakeMode)
{
    NamedObject::AwakeAfterLoad(awakeMode);
    // Not forced, so waking again costs nothing unless the mark was set anew.
    m_RD.RebuildUVs(false, GetPivot(), m_Rect);
}

// The margins trimmed off the full rectangle, as left, bottom, right, top. A width of 64 with
// offset 4 and a texture rectangle 50 wide leaves 10 on the right.
Vector4f Sprite::GetPadding() const
{
    const Rectf& r = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    return Vector4f(o.x, o.y, m_Rect.width - (o.x + r.width), m_Rect.height - (o.y + r.height));
}

Vector4f Sprite::GetOuterUV() const
{
    const Texture2D* texture = m_RD.texture;
    if (texture == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const float a = 1.0f / static_cast<float>(texture->GetGLWidth());
    const float b = 1.0f / static_cast<float>(texture->GetGLHeight());
    const Rectf& r = m_RD.textureRect;
    // Minimum corner, then maximum corner: x 64 and width 32 in a 256-wide texture give 0.25 and
    // 0.375.
    return Vector4f(a * r.x, b * r.y, a * (r.x + r.width), b * (r.y + r.height));
}

Vector4f Sprite::GetInnerUV() const
{
    const Texture2D* texture = m_RD.texture;
    if (texture == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const float a = 1.0f / static_cast<float>(texture->GetGLWidth());
    const float b = 1.0f / static_cast<float>(texture->GetGLHeight());
    const Rectf& r = m_RD.textureRect;
    const Vector4f padding = GetPadding();
    // Borders count from the full rectangle's edges, while textureRect starts after the padding,
    // so the padding is taken off first: r.x 100, border 12 and padding 4 put the inner edge at
    // 108.
    return Vector4f(a * (r.x + m_Border.x - padding.x), b * (r.y + m_Border.y - padding.y),
                    a * (r.x + r.width - (m_Border.z - padding.z)),
                    b * (r.y + r.height - (m_Border.w - padding.w)));
}

AABB Sprite::GetBounds(const Vector2f& offset) const
{
    // The pivot is the local origin: width 64, offset 16 and 100 pixels per unit span -0.48 to
    // 0.16. The parameter offset is added after the division, so it is in units.
    const float x0 = (-m_Rect.width * 0.5f - m_Offset.x) / m_PixelsToUnits + offset.x;
    const float x1 = (m_Rect.width * 0.5f - m_Offset.x) / m_PixelsToUnits + offset.x;
    const float y0 = (-m_Rect.height * 0.5f - m_Offset.y) / m_PixelsToUnits + offset.y;
    const float y1 = (m_Rect.height * 0.5f - m_Offset.y) / m_PixelsToUnits + offset.y;
    const Vector3f minimum(std::min(x0, x1), std::min(y0, y1), 0.0f);
    const Vector3f maximum(std::max(x0, x1), std::max(y0, y1), 0.0f);
    const Vector3f center = (minimum + maximum) * 0.5f;
    // The z extent is a fixed 0.1, which keeps the flat sprite's box from having zero depth.
    const Vector3f extent((maximum.x - minimum.x) * 0.5f, (maximum.y - minimum.y) * 0.5f, 0.1f);
    return AABB(center, extent);
}

Rectf Sprite::GetTextureRectForScripts() const
{
    if (!IsTextureRectValid())
        RaiseOrvexException("%s", kSpriteNotRectanglePackedMessage);
    return m_RD.textureRect;
}

void Sprite::GenerateOutline(uint32_t alphaTolerance, uint32_t holeDetection,
                             dynamic_array<dynamic_array<Vector2f>>& paths, int extrude, float detail)
{
    if (m_IsPolygon)
    {
        // Another thread may replace nothing here, but the shared data is
        // held for as long as it is read.
        SharedSpriteRenderData* data = m_RD.AcquireReadOnlyData();
        // Exactly one path comes back, and whatever the caller's array held is dropped. The
        // tolerance, hole, extrude and detail arguments have no effect on polygon sprites.
        paths.resize_initialized(1);
        paths[0].clear();
        GetSpriteOutlineFromMesh(data->indices, data->vertices, paths[0]);
        // Must pair with the acquire above; a leftover reference would make UnshareData copy
        // needlessly.
        data->Release(kMemSprites);
        return;
    }
    // A negative extrude selects the sprite's own setting; zero is taken literally.
    const uint32_t reach = extrude < 0 ? m_Extrude : static_cast<uint32_t>(extrude);
    GenerateSpriteOutline(m_RD.texture, m_Rect, m_Offset, alphaTolerance, holeDetection, reach, 1, true,
                          m_PixelsToUnits, detail, &paths, nullptr, nullptr, nullptr, nullptr);
    // Brings the generated points from pixels to local units; the polygon branch returns before
    // this and uses the mesh positions unscaled.
    const float scale = 1.0f / m_PixelsToUnits;
    for (dynamic_array<Vector2f>& path : paths)
    {
        for (Vector2f& point : path)
            point = point * scale;
    }
}

// Only sets the marks; the UVs change at each sprite's next RebuildUVs call that finds a texture.
void MarkAllSpritesForRebuild()
{
    dynamic_array<Object*> sprites(kMemTempAlloc);
    FindObjectsOfClassID(Sprite::kClassID, sprites, false);
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->GetRenderData().rebuildMark = true;
}
