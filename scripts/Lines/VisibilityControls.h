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
class VisibilityControl : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(VisibilityControl, OrvexEngine::MonoBehaviour)
public:
    void Setup(zembla::Ref<LineObject> line, bool makeBounds);
    zembla::Ref<IndexRef> get_entryIndex() { return entryIndex; }
    void OnBecameVisible();
    void OnBecameInvisible();
    void OnDestroy();

    zembla::Ref<IndexRef> entryIndex;
    zembla::Ref<LineObject> controlledLine;
    bool destroyed;
};

class VisibilityControlAlways : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(VisibilityControlAlways, OrvexEngine::MonoBehaviour)
public:
    void Setup(zembla::Ref<LineObject> line);
    zembla::Ref<IndexRef> get_entryIndex() { return entryIndex; }
    void OnDestroy();

    zembla::Ref<IndexRef> entryIndex;
    zembla::Ref<LineObject> controlledLine;
    bool destroyed;
};

class VisibilityControlStatic : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(VisibilityControlStatic, OrvexEngine::MonoBehaviour)
public:
    void Setup(zembla::Ref<LineObject> line, bool makeBounds);
    zembla::Ref<IndexRef> get_entryIndex() { return entryIndex; }
    void OnBecameVisible();
    void OnBecameInvisible();
    void OnDestroy();
    // Draws the line, waits one frame, and hides the line when the bounds
    // renderer is not visible then.
    zembla::Ref<zembla::IEnumerator> CheckFirstFrame();

    zembla::Ref<IndexRef> entryIndex;
    zembla::Ref<LineObject> controlledLine;
    bool destroyed;
};
} // namespace line_kit
