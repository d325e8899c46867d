#pragma once

// The clip stack of one display's GUI: nested clip rectangles with their scroll
// and render offsets, the GUI matrix with its inverse, and the event's mouse
// position seen from the innermost clip.

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Objects/Transform/RectTransform.h"

class GUIEvent;

// One stack entry.
struct GUIClip
{
    // The clip in absolute GUI coordinates, already cut by its parent.
    Rectf physicalRect;
    // The rectangle that was pushed, in the parent's coordinates.
    Rectf screenRect;
    Vector2f scrollOffset = Vector2f(0.0f, 0.0f);
    // This clip's scroll offset plus all its parents'.
    Vector2f globalScrollOffset = Vector2f(0.0f, 0.0f);
    Vector2f renderOffset = Vector2f(0.0f, 0.0f);
};

// What the device does for a clip on repaint; installed by the rendering side,
// nothing happens while it is null.
struct GUIClipDeviceHooks
{
    // Points viewport and projection at the top clip under the GUI matrix.
    void (*SetupDeviceForClip)(const GUIClip& top, const Matrix4x4f& guiMatrix,
                               float pixelsPerPoint) = nullptr;
    // Sets the built-in "_GUIClipTextureMatrix".
    void (*SetClipTextureMatrix)(const Matrix4x4f& matrix) = nullptr;
};
GUIClipDeviceHooks& GetGUIClipDeviceHooks();

class GUIClipState
{
public:
    GUIClipState();

    // Starts a pass: identity matrix, the stack holding the root clip only.
    void BeginOnGUI(GUIEvent& event);
    // Ends a pass, checking that only the root is left (not for ignored or used events).
    void EndOnGUI(GUIEvent& event);
    void Push(GUIEvent& event, const Rectf& screenRect, const Vector2f& scrollOffset,
              const Vector2f& renderOffset, bool resetOffset);
    void Pop(GUIEvent& event);
    // Empties the stack (after a script exception).
    void Clear() { m_Stack.clear(); }

    // False (and an error, the matrix unchanged) for a singular matrix.
    bool SetMatrix(GUIEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    const Matrix4x4f& GetInverseMatrix() const { return m_InverseMatrix; }

    // Absolute GUI coordinates to the top clip's local ones.
    Vector2f Unclip(const Vector2f& absolutePoint) const;

    // The top clip's visible rectangle in its own coordinates.
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    // The mouse lies inside the top clip.
    bool GetEnabled() const { return m_Enabled; }
    int GetCount() const { return static_cast<int>(m_Stack.size()); }
    const GUIClip* GetTopClip() const { return m_Stack.empty() ? nullptr : &m_Stack.back(); }
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }

    float m_PixelsPerPoint = 1.0f;

    static GUIClip MakeRootClip();

private:
    dynamic_array<GUIClip> m_Stack;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition = Vector2f(0.0f, 0.0f);
    Vector2f m_AbsoluteLastMousePosition = Vector2f(0.0f, 0.0f);
    Rectf m_VisibleRect;
    bool m_Enabled = false;

    void Apply(GUIEvent& event);
    Vector2f InverseTransform(const Vector2f& point) const;
};

// The projection that draws a clip's local coordinates where the clip lies on
// a width x height target under the GUI matrix (view and world identity).
Matrix4x4f CalculateGUIClipProjection(const GUIClip& top, const Matrix4x4f& guiMatrix, float pixelsPerPoint,
                                      float width, float height);

// The clip texture matrix for a rectangle: the rectangle lands on texture
// coordinates 1/16 to 15/16 of the 16 x 16 clip texture. A rectangle 0 wide
// or high gets scale and translation 0, so every point falls on the texture's
// transparent border and nothing is drawn.
Matrix4x4f CalculateGUIClipTextureMatrix(const Rectf& rect);
// Remembers the rectangle and hands its clip texture matrix to the device.
void SetGUIClipRect(const Rectf& rect);
const Rectf& GetGUIClipRect();
