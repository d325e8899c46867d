#pragma once

// TextKitGizmoDebugger: makes a text's layout visible in the gizmo pass. Beside
// a 3D text it draws, as gizmo lines, the box of every character with its
// ascender and descender, the boxes of words and links (one per line they
// cover), the box and baseline of every line and the mesh bounds, each behind
// its own switch, and keeps a one-line summary of the text-info counts. Hidden
// characters (past the visible limits, or off the shown page in page mode)
// are left out; every loop is bounded by the text info's counts, never by its
// arrays' lengths.
//
// Main thread only.

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "scripts/TextKit/TextKit3D.h"

namespace text_kit
{
class TextKitGizmoDebugger : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitGizmoDebugger, OrvexEngine::MonoBehaviour)
public:
    void Ctor() {}
    // Finds the text again (and the transform, once).
    void OnEnable();
    // The summary, then the shapes whose switch is on.
    void OnDrawGizmos();

    void DrawCharacterBoxes(zembla::Ref<TextKit3D> text);
    void DrawWordBoxes(zembla::Ref<TextKit3D> text);
    void DrawLinkBoxes(zembla::Ref<TextKit3D> text);
    void DrawLineBoxes(zembla::Ref<TextKit3D> text);
    void DrawMeshBounds(zembla::Ref<TextKit3D> text);
    // The four sides p1-p2, p2-p3, p3-p4 and p4-p1 in the colour.
    void OutlineQuad(OrvexEngine::Vector3 p1, OrvexEngine::Vector3 p2, OrvexEngine::Vector3 p3,
                     OrvexEngine::Vector3 p4, OrvexEngine::Color color);
    // The rectangle of the two corners in the plane z = 0.
    void OutlineRect(OrvexEngine::Vector3 bottomLeft, OrvexEngine::Vector3 topRight, OrvexEngine::Color color);

    int32_t m_textKind;
    bool m_drawCharacterBoxes;
    bool m_drawWordBoxes;
    bool m_drawLinkBoxes;
    bool m_drawLineBoxes;
    bool m_drawMeshBounds;
    zembla::Ref<zembla::String> m_countsSummary;
    zembla::Ref<TextKit3D> m_text3D;
    zembla::Ref<OrvexEngine::Transform> m_ownTransform;

private:
    OrvexEngine::Vector3 ToWorld(float x, float y);
    // One box per line of the characters first .. first + count - 1 (a word's
    // or a link's).
    void DrawSpanBoxes(TextKit3D& text, int32_t first, int32_t count, OrvexEngine::Color color);
};
} // namespace text_kit
