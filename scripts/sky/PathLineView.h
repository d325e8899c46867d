#pragma once

// The path line view, as far as the camera rig and the clock reach it: the
// marker that follows the current time along the path, and the call that
// shows it. The lines and the marker's presentation come with the path
// view's own scripts; until then ShowPathMarker changes nothing.

#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
class PathLineView : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(PathLineView, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();
    virtual void ShowPathMarker(bool ignored, bool turnCamera);

    static zembla::Ref<PathLineView> instance;

    zembla::Ref<OrvexEngine::Transform> markerTransform;
};
} // namespace app_scripts
