#pragma once

// The visibility controls tie a 3D line to a game object so that the line
// manager redraws it only as often as needed:
// - VisibilityControl: the line follows the object's transform, is redrawn
//   every frame while visible and hidden while its bounds box is out of view;
// - VisibilityControlAlways: follows the transform, redrawn every frame, never
//   hidden;
// - VisibilityControlStatic: the line's points are moved into world space once;
//   redrawn when the 3D camera moves, hidden while its box is out of view.
// The box is an invisible bounds renderer on the control's own game object,
// whose culling sends the show and hide messages. Main thread only.

#include "managed/OrvexEngine/Component.h"
#include "scripts/Lines/LineRegistry.h"

namespace zembla
{
class IEnumerator;
}

namespace line_kit
{
// What the three controls share: the registry entry, the line, and the
// removal that runs once.
class LineControl : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(LineControl, OrvexEngine::MonoBehaviour)
public:
    zembla::Ref<IndexRef> get_entryIndex() { return entryIndex; }

    zembla::Ref<IndexRef> entryIndex;
    zembla::Ref<LineObject> controlledLine;
    bool destroyed;

protected:
    // Shows the line and redraws it at once with the registry's draw.
    void ShowAndDraw(void (*draw)(int32_t index));
    void Hide();
    // Unregisters the entry and destroys the line, the first time only.
    void RemoveOnce(void (*unregister)(int32_t index));
};

class VisibilityControl : public LineControl
{
    ZEMBLA_CLASS(VisibilityControl, LineControl)
public:
    void Setup(zembla::Ref<LineObject> line, bool makeBounds);
    void OnBecameVisible();
    void OnBecameInvisible();
    void OnDestroy();
};

class VisibilityControlAlways : public LineControl
{
    ZEMBLA_CLASS(VisibilityControlAlways, LineControl)
public:
    void Setup(zembla::Ref<LineObject> line);
    void OnDestroy();
};

class VisibilityControlStatic : public LineControl
{
    ZEMBLA_CLASS(VisibilityControlStatic, LineControl)
public:
    void Setup(zembla::Ref<LineObject> line, bool makeBounds);
    void OnBecameVisible();
    void OnBecameInvisible();
    void OnDestroy();
    // Draws the line, waits one frame, and hides the line when the bounds
    // renderer is not visible then.
    zembla::Ref<zembla::IEnumerator> CheckFirstFrame();
};
} // namespace line_kit
