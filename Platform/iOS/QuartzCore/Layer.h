#pragma once

#include <string>

#include "Platform/iOS/UIKit/Screen.h"
#include "Platform/iOS/UIKit/Touch.h"

namespace ios
{
// The layer behind a view: its bounds are the view's, its contents scale the
// view's content scale factor. An OpenGL ES layer carries the drawable
// properties a context reads when it gives a renderbuffer the layer's
// storage. Main thread only.
class CAEAGLLayer
{
public:
    explicit CAEAGLLayer(const UIView& view) : m_View(view) {}
    CAEAGLLayer(const CAEAGLLayer&) = delete;
    CAEAGLLayer& operator=(const CAEAGLLayer&) = delete;

    CGSize bounds() const { return {m_View.BoundsWidth(), m_View.BoundsHeight()}; }
    double contentsScale() const { return m_View.ContentScaleFactor(); }
    // The storage size a renderbuffer gets from this layer: bounds times the
    // contents scale, rounded to whole pixels.
    int pixelWidth() const;
    int pixelHeight() const;

    bool opaque = false;
    bool retainedBacking = true;
    std::string colorFormat;

private:
    const UIView& m_View;
};
} // namespace ios
