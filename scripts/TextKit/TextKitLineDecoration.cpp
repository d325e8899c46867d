// The vertex strip of an underline or strike-through run, the same for both
// text components: three quads of the font's low-line glyph, the caps at the
// glyph's own width (halved for a run shorter than the glyph) and a middle
// that samples a thin band at the glyph's centre, so the strip stretches
// without distortion.

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/TextKit/TextKitTextInfo.h"

#include <algorithm>

namespace text_kit
{
using zembla::Ref;

// Writes 12 vertices at vertexIndex into the first mesh and moves the index past them. On an early
// return the index is unchanged, so the caller's next quad simply follows the previous one.
void TextKitBase::AppendLineDecoration(Vector3 start, Vector3 end, int32_t& vertexIndex, float startScale,
                                       float endScale, float maxScale, Color32 color32)
{
    if (m_underlineGlyph == nullptr)
    {
        if (!m_quietMissingGlyphs)
            OrvexEngine::Debug::LogWarning(
                Ref<zembla::Object>(
                    zembla::String::FromUtf8("Text: the font has no underline glyph (95); no line is drawn.")
                        .AsObject()),
                Ref<OrvexEngine::Object>(this));
        return;
    }
    if (m_layoutInfo == nullptr || m_activeTypeface == nullptr)
        return;
    TextKitMeshBuffers& buffers = (*m_layoutInfo->meshes)[0];
    // Resize is given a quad count, rounded up: at index 20, (20 + 12 + 3) / 4 gives 8 quads, or
    // 32 vertices. Only the vertex array's length is tested, so the coordinate and colour arrays
    // must be at least as long.
    if (buffers.vertices == nullptr || vertexIndex + 12 > buffers.vertices->Length())
        buffers.Resize((vertexIndex + 12 + 3) / 4);

    // Both ends take the lower height, which keeps the strip level when the run's ends differ.
    start.y = std::min(start.y, end.y);
    end.y = start.y;
    const TextKitGlyph& g = *m_underlineGlyph;
    const float p = m_materialPadding;
    const float m = maxScale;
    const float length = end.x - start.x;
    // Each cap is half the scaled glyph width. With width 10 and scale 2, a run of 50 has caps of
    // 10 and a middle of 30; a run of 12 has caps of 6 and a middle of no width.
    const float cap = length < g.width * m ? length * 0.5f : g.width * 0.5f * m;

    const Vector3 below(0.0f, -(g.height + p) * m, 0.0f);
    const Vector3 above(0.0f, p * m, 0.0f);
    const Vector3 capX(cap, 0.0f, 0.0f);
    Vector3 q[12];
    // Each quad runs bottom left, top left, top right, bottom right. Neighbouring quads repeat the
    // shared edge because their texture coordinates differ there.
    q[0] = start + below;
    q[1] = start + above;
    q[2] = q[1] + capX;
    q[3] = q[0] + capX;
    q[4] = q[3];
    q[5] = q[2];
    q[6] = end + Vector3(-cap, p * m, 0.0f);
    q[7] = end + Vector3(-cap, -(g.height + p) * m, 0.0f);
    q[8] = q[7];
    q[9] = q[6];
    q[10] = end + above;
    q[11] = end + below;

    Ref<TextKitFaceInfo> face = m_typeface != nullptr ? m_typeface->get_faceInfo() : nullptr;
    const float atlasW = face != nullptr && face->atlasWidth != 0.0f ? face->atlasWidth : 1.0f;
    const float atlasH = face != nullptr && face->atlasHeight != 0.0f ? face->atlasHeight : 1.0f;
    // The padding is rescaled by each end's scale relative to the largest; a zero scale would
    // divide by zero.
    const float ps = m != 0.0f ? p * startScale / m : 0.0f;
    const float pe = m != 0.0f ? p * endScale / m : 0.0f;
    // Glyph positions count down from the sheet's top while v counts up, hence the subtraction
    // from 1.
    const float y0 = 1.0f - (g.y + p + g.height) / atlasH;
    const float y1 = 1.0f - (g.y - p) / atlasH;
    const float x0 = (g.x - ps) / atlasW;
    const float xm = (g.x - ps + g.width * 0.5f) / atlasW;
    const float xe1 = (pe + g.x + g.width * 0.5f) / atlasW;
    const float xe2 = (pe + g.x + g.width) / atlasW;
    const float xmLow = xm - 0.001f * xm;
    const float xmHigh = xm + 0.001f * xm;
    const Vector2 uv0[12] = {{x0, y0},     {x0, y1},     {xm, y1},  {xm, y0},  {xmLow, y0}, {xmLow, y1},
                             {xmHigh, y1}, {xmHigh, y0}, {xe1, y0}, {xe1, y1}, {xe2, y1},   {xe2, y0}};

    Ref<OrvexEngine::RectTransform> rect = get_rectTransform();
    const float lossyZ = rect != nullptr ? rect->get_lossyScale().z : get_transform()->get_lossyScale().z;
    const float s = lossyZ * m;
    // Position along the run from 0 to 1: with length 100 and caps of 10, the inner edges get 0.1
    // and 0.9. A zero length gives 0 instead of a division by zero.
    const auto t = [&q, &start, length](int32_t k)
    { return length != 0.0f ? (q[k].x - start.x) / length : 0.0f; };
    const Vector2 uv1[12] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {t(2), 1.0f}, {t(2), 0.0f},
                             {t(4), 0.0f}, {t(4), 1.0f}, {t(6), 1.0f}, {t(6), 0.0f},
                             {t(8), 0.0f}, {t(8), 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};

    for (int32_t k = 0; k < 12; ++k)
    {
        const int32_t v = vertexIndex + k;
        (*buffers.vertices)[v] = q[k];
        (*buffers.texCoords0)[v] = uv0[k];
        (*buffers.texCoords1)[v] = PackTexCoord(uv1[k].x, uv1[k].y, s);
        (*buffers.colors)[v] = color32;
    }
    vertexIndex += 12;
}
} // namespace text_kit
