#pragma once

// BrightnessControl: dims a line with the distance of the control's game
// object from the 3D camera, blending it towards LineRegistry::dimColor; the
// line manager runs the distance check of every control at a fixed interval.
// It can also show and hide the line with its own visibility and destroy the
// line with itself. Main thread only.

#include "managed/OrvexEngine/Component.h"
#include "scripts/Lines/LineRegistry.h"

namespace line_kit
{
class BrightnessControl : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(BrightnessControl, OrvexEngine::MonoBehaviour)
public:
    // The line must exist and have at least one vertex colour.
    void Setup(zembla::Ref<LineObject> line, bool controlVisibility);
    zembla::Ref<IndexRef> get_entryIndex() { return entryIndex; }
    void set_controlsVisibility(bool value) { controlsVisibility = value; }

    // ---- engine messages ----
    void OnBecameVisible();
    void OnBecameInvisible();
    void OnDestroy();

    zembla::Ref<IndexRef> entryIndex;
    zembla::Ref<LineObject> controlledLine;
    bool controlsVisibility;
    bool destroyed;
};
} // namespace line_kit
