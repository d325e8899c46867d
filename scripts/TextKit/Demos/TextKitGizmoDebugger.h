#pragma once

// TextKitGizmoDebugger: makes a text's layout visible in the gizmo pass. Beside
// a 3D text or a canvas text it draws, as gizmo lines, the box of every character with its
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
#include "scripts/TextKit/TextKitUI.h"

namespace text_kit
{
class TextKitGizmoDebugger : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitGizmoDebugger, OrvexEngine::MonoBehaviour)
public:
    void Ctor() {}
    // Which text this object has: 0 none, 1 a 3D text, 2 a canvas text.
    static constexpr int32_t kNoText = 0;
    static constexpr int32_t k3DText = 1;
    static constexpr int32_t kUIText = 2;

    // Finds the texts again (and the transform, once); the 3D text first.
    void OnEnable();
    // The summary, then the shapes whose switch is on.
    void OnDrawGizmos();

    // The same for both kinds of text.
    void DrawCharacterBoxes(zembla::Ref<TextKitBase> text);
    void DrawWordBoxes(zembla::Ref<TextKitBase> text);
    void DrawLinkBoxes(zembla::Ref<TextKitBase> text);
    // A 3D line's box spans its first to its last character, with the
    // line's baseline; a canvas line's box spans its visible characters,
    // and its baseline (its first character's) all of them.
    void DrawLineBoxes(zembla::Ref<TextKit3D> text);
    void DrawLineBoxes(zembla::Ref<TextKitUI> text);
    // The 3D text's renderer bounds; the canvas text's mesh bounds moved to
    // its position (neither turned nor scaled).
    void DrawMeshBounds(zembla::Ref<TextKit3D> text);
    void DrawMeshBounds(zembla::Ref<TextKitUI> text);
    // The four sides p1-p2, p2-p3, p3-p4 and p4-p1 in the colour.
    void OutlineQuad(OrvexEngine::Vector3 p1, OrvexEngine::Vector3 p2, OrvexEngine::Vector3 p3,
                     OrvexEngine::Vector3 p4, OrvexEngine::Color color);
    // The rectangle of the two corners in the plane z = 0.
    void OutlineRect(OrvexEngine::Vector3 bottomLeft, OrvexEngine::Vector3 topRight,
                     OrvexEngine::Color color);

    int32_t m_textKind;
    bool m_drawCharacterBoxes;
    bool m_drawWordBoxes;
    bool m_drawLinkBoxes;
    bool m_drawLineBoxes;
    bool m_drawMeshBounds;
    zembla::Ref<zembla::String> m_countsSummary;
    zembla::Ref<TextKit3D> m_text3D;
    zembla::Ref<TextKitUI> m_textUI;
    zembla::Ref<OrvexEngine::Transform> m_ownTransform;

private:
    OrvexEngine::Vector3 ToWorld(float x, float y);
    // One box per line of the characters first .. first + count - 1 (a word's
    // or a link's).
    void DrawSpanBoxes(TextKitBase& text, int32_t first, int32_t count, OrvexEngine::Color color);
    // The line's record when its first and last characters lie within the
    // counts and it is to be drawn (not a lone line feed, not past the line
    // limit, not off the shown page); else null.
    const TextKitLineRecord* DrawnLine(TextKitBase& text, int32_t l);
};
} // namespace text_kit
