#pragma once

// The path line view, as far as the camera rig reaches it: the marker that
// follows the current time along the path. The lines come with the path
// view's own scripts.

#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
class PathLineView : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(PathLineView, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();

    static zembla::Ref<PathLineView> instance;

    zembla::Ref<OrvexEngine::Transform> markerTransform;
};
} // namespace app_scripts
