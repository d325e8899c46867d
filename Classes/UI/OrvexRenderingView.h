#pragma once

#include <memory>

#include "Platform/iOS/QuartzCore/Layer.h"
#include "Platform/iOS/UIKit/Touch.h"

namespace mtl
{
class CAMetalLayer;
}

// A view the engine renders into: its layer is of the class chosen once for
// the selected rendering API (an OpenGL ES layer for 2 and 3, a Metal layer
// for 4, none before InitializeForAPI or for any other number). Main thread.
class OrvexRenderingView : public ios::UIView
{
public:
    OrvexRenderingView(double width, double height);
    ~OrvexRenderingView() override;

    // Called once at launch, before any such view exists.
    static void InitializeForAPI(int api);
    // 0 none, 1 OpenGL ES layer, 2 Metal layer.
    static int layerClass();

    ios::CAEAGLLayer* eaglLayer() const { return m_EAGLLayer.get(); }
    mtl::CAMetalLayer* metalLayer() const { return m_MetalLayer.get(); }

private:
    std::unique_ptr<ios::CAEAGLLayer> m_EAGLLayer;
    std::unique_ptr<mtl::CAMetalLayer> m_MetalLayer;
};
