#include "Runtime/IMGUI/GUIClip/GUIClipState.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/IMGUI/EventType.h"
#include "Runtime/Objects/GUI/GUIEvent.h"

namespace
{
GUIClipDeviceHooks s_DeviceHooks;
Rectf s_GUIClipRect;

bool Contains(const Rectf& rect, const Vector2f& point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y &&
           point.y < rect.y + rect.height;
}
} // namespace

GUIClipDeviceHooks& GetGUIClipDeviceHooks()
{
    return s_DeviceHooks;
}

GUIClipState::GUIClipState() : m_Stack(kMemDefault) {}

GUIClip GUIClipState::MakeRootClip()
{
    GUIClip root;
    root.physicalRect = Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f);
    root.screenRect = root.physicalRect;
    root.scrollOffset = Vector2f(10000.0f, 10000.0f);
    return root;
}

void GUIClipState::BeginOnGUI(GUIEvent& event)
{
    m_AbsoluteMousePosition = event.m_MousePosition;
    m_AbsoluteLastMousePosition =
        Vector2f(event.m_MousePosition.x - event.m_Delta.x, event.m_MousePosition.y - event.m_Delta.y);
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_Stack.clear();
    m_Stack.push_back(MakeRootClip());
    Apply(event);
}

void GUIClipState::EndOnGUI(GUIEvent& event)
{
    if (event.m_Type == kEventIgnore || event.m_Type == kEventUsed)
    {
        if (!m_Stack.empty())
            m_Stack.pop_back();
    }
    else if (m_Stack.empty())
    {
        ErrorString(
            "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
        return;
    }
    else
    {
        if (m_Stack.size() > 1)
            ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are "
                        "balanced)");
        m_Stack.pop_back();
    }
    event.m_MousePosition = m_AbsoluteMousePosition;
    event.m_Delta = Vector2f(m_AbsoluteMousePosition.x - m_AbsoluteLastMousePosition.x,
                             m_AbsoluteMousePosition.y - m_AbsoluteLastMousePosition.y);
}

void GUIClipState::Push(GUIEvent& event, const Rectf& screenRect, const Vector2f& scrollOffset,
                        const Vector2f& renderOffset, bool resetOffset)
{
    if (m_Stack.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClip parent = m_Stack.back();
    const Rectf& pr = parent.physicalRect;
    Vector2f scroll = scrollOffset;

    float left = screenRect.x + pr.x + parent.scrollOffset.x;
    if (left < pr.x)
    {
        scroll.x += left - pr.x;
        left = pr.x;
    }
    float top = screenRect.y + pr.y + parent.scrollOffset.y;
    if (top < pr.y)
    {
        scroll.y += top - pr.y;
        top = pr.y;
    }
    const float right =
        std::min(parent.scrollOffset.x + pr.x + screenRect.x + screenRect.width, pr.x + pr.width);
    const float bottom =
        std::min(parent.scrollOffset.y + pr.y + screenRect.y + screenRect.height, pr.y + pr.height);
    const float width = std::max(left, right) - left;
    const float height = std::max(top, bottom) - top;

    GUIClip clip;
    clip.screenRect = screenRect;
    if (!resetOffset)
    {
        clip.physicalRect = Rectf(left, top, width, height);
        clip.scrollOffset = scroll;
        clip.globalScrollOffset = parent.globalScrollOffset + scroll;
        clip.renderOffset = parent.renderOffset + renderOffset;
    }
    else
    {
        // Undo the GUI matrix's scale and translation for this clip.
        const float tx = 1.0f / (m_Matrix.Get(0, 0) + 1e-6f);
        const float ty = 1.0f / (m_Matrix.Get(1, 1) + 1e-6f);
        clip.scrollOffset = Vector2f(tx * m_Matrix.Get(0, 3), ty * m_Matrix.Get(1, 3));
        clip.physicalRect = Rectf(left + width * (1.0f - tx) * 0.5f, top + height * (1.0f - ty) * 0.5f,
                                  width * tx, height * ty);
        clip.globalScrollOffset = parent.globalScrollOffset + clip.scrollOffset;
        clip.renderOffset = Vector2f(clip.physicalRect.x + clip.scrollOffset.x + renderOffset.x,
                                     clip.scrollOffset.y + clip.physicalRect.y + renderOffset.y);
    }
    m_Stack.push_back(clip);
    Apply(event);
}

void GUIClipState::Pop(GUIEvent& event)
{
    if (m_Stack.size() <= 1)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Stack.pop_back();
    Apply(event);
}

bool GUIClipState::SetMatrix(GUIEvent& event, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    if (!InvertMatrix4x4General(matrix.GetPtr(), inverse.GetPtr()))
    {
        ErrorString(
            "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
            "scale by 0 on Z-axis?");
        return false;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    if (!m_Stack.empty())
        Apply(event);
    return true;
}

Vector2f GUIClipState::InverseTransform(const Vector2f& point) const
{
    const Vector4f p = m_InverseMatrix.MultiplyVector4(Vector4f(point.x, point.y, 0.0f, 1.0f));
    if (std::fabs(p.w) <= 1e-7f)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(p.x / p.w, p.y / p.w);
}

Vector2f GUIClipState::Unclip(const Vector2f& absolutePoint) const
{
    const Vector2f p = InverseTransform(absolutePoint);
    if (m_Stack.empty())
        return p;
    const GUIClip& top = m_Stack.back();
    return Vector2f(p.x - top.physicalRect.x - top.scrollOffset.x,
                    p.y - top.physicalRect.y - top.scrollOffset.y);
}

void GUIClipState::Apply(GUIEvent& event)
{
    if (m_Stack.empty())
        return;
    const GUIClip& top = m_Stack.back();
    event.m_MousePosition = Unclip(m_AbsoluteMousePosition);
    m_Enabled = Contains(top.physicalRect, InverseTransform(m_AbsoluteMousePosition));
    if (event.m_Type != kEventScrollWheel)
    {
        const Vector2f last = Unclip(m_AbsoluteLastMousePosition);
        event.m_Delta = Vector2f(event.m_MousePosition.x - last.x, event.m_MousePosition.y - last.y);
    }
    m_VisibleRect =
        Rectf(-top.scrollOffset.x, -top.scrollOffset.y, top.physicalRect.width, top.physicalRect.height);
    if (event.m_Type == kEventRepaint)
    {
        if (s_DeviceHooks.SetupDeviceForClip != nullptr)
            s_DeviceHooks.SetupDeviceForClip(top, m_Matrix, m_PixelsPerPoint);
        SetGUIClipRect(m_VisibleRect);
    }
}

namespace
{
// The point through the matrix, divided by w; (0, 0) for a w of 1e-7 or less.
Vector2f ProjectPoint(const Matrix4x4f& matrix, float x, float y)
{
    const Vector4f p = matrix.MultiplyVector4(Vector4f(x, y, 0.0f, 1.0f));
    if (std::fabs(p.w) <= 1e-7f)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(p.x / p.w, p.y / p.w);
}
} // namespace

Matrix4x4f CalculateGUIClipProjection(const GUIClip& top, const Matrix4x4f& guiMatrix, float pixelsPerPoint,
                                      float width, float height)
{
    const Rectf& physical = top.physicalRect;
    const Vector2f origin =
        ProjectPoint(guiMatrix, physical.x - top.renderOffset.x, physical.y - top.renderOffset.y);
    const float sx = width > 0.0f ? std::max(physical.width, 0.0f) / width : 0.0f;
    const float sy = height > 0.0f ? std::max(physical.height, 0.0f) / height : 0.0f;
    Matrix4x4f placement;
    placement.SetTranslate(Vector3f(sx * origin.x, sy * origin.y, 0.0f));
    placement.Scale(Vector3f(sx, sy, 1.0f));

    const Vector2f scroll = ProjectPoint(guiMatrix, -top.scrollOffset.x, -top.scrollOffset.y);
    const float left = sx * scroll.x;
    const float topEdge = sy * scroll.y;
    const float ppp = pixelsPerPoint > 0.0f ? pixelsPerPoint : 1.0f;
    Matrix4x4f projection;
    projection.SetOrtho(left, left + physical.width / ppp, topEdge + physical.height / ppp, topEdge, -1.0f,
                        100.0f);
    projection *= placement;
    projection *= guiMatrix;
    return projection;
}

Matrix4x4f CalculateGUIClipTextureMatrix(const Rectf& rect)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    const bool empty = rect.width <= 0.0f || rect.height <= 0.0f;
    const float scaleX = empty ? 0.0f : 0.875f / rect.width;
    const float scaleY = empty ? 0.0f : 0.875f / rect.height;
    matrix.Get(0, 0) = scaleX;
    matrix.Get(1, 1) = scaleY;
    matrix.Get(0, 3) = empty ? 0.0f : 0.0625f - rect.x * scaleX;
    matrix.Get(1, 3) = empty ? 0.0f : 0.0625f - rect.y * scaleY;
    return matrix;
}

void SetGUIClipRect(const Rectf& rect)
{
    s_GUIClipRect = rect;
    if (s_DeviceHooks.SetClipTextureMatrix != nullptr)
        s_DeviceHooks.SetClipTextureMatrix(CalculateGUIClipTextureMatrix(rect));
}

const Rectf& GetGUIClipRect()
{
    return s_GUIClipRect;
}
