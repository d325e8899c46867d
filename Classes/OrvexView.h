#pragma once

#include "Classes/UI/OrvexRenderingView.h"
#include "Platform/iOS/UIKit/Screen.h"
#include "Platform/iOS/UIKit/Touch.h"

// The game view: the view the engine renders into on the main screen. It
// tells the core its size in pixels and its content orientation, hands every
// touch event to the core's touch store, and rebuilds the main display's
// surface when its size or the rendering settings change. One instance, made
// at launch; main thread only.
class OrvexView : public OrvexRenderingView
{
public:
    // A frame in points at a content scale factor; initFromMainScreen takes the
    // main screen's bounds and scale.
    OrvexView(double width, double height, double scale = 1.0);
    static OrvexView* initFromMainScreen();

    void TouchesBegan(const ios::UITouchRef* touches, int count, const ios::UIEvent& event) override;
    void TouchesMoved(const ios::UITouchRef* touches, int count, const ios::UIEvent& event) override;
    void TouchesEnded(const ios::UITouchRef* touches, int count, const ios::UIEvent& event) override;
    void TouchesCancelled(const ios::UITouchRef* touches, int count, const ios::UIEvent& event) override;

    // Reports the size (points) to the core and takes back the orientation.
    void onUpdateSurfaceSize(double width, double height);
    // A changed bounds size marks the surface for rebuilding.
    void layoutSubviews();
    void willRotateToOrientation(int to, int from);
    // Rebuilds the surface (and draws a frame) when marked.
    void didRotate();
    // Rebuilds when the requested size or settings differ from the surface's.
    void recreateGLESSurfaceIfNeeded();
    void recreateGLESSurface();

    int contentOrientation() const { return _curOrientation; }
    bool recreateView() const { return _recreateView; }
    double surfaceWidth() const { return _surfaceSize.width; }
    double surfaceHeight() const { return _surfaceSize.height; }

private:
    // The size last reported to the core, in points.
    ios::CGSize _surfaceSize;
    int _curOrientation = 0;
    bool _recreateView = false;
};

// Makes the game view (once) in points and makes it the store's main view.
OrvexView& CreateMainOrvexView(double width, double height);
// Null before the game UI shows.
OrvexView* GetGameView();
// Makes the view the game view and the store's main view; an earlier game
// view is freed.
void SetMainOrvexView(OrvexView* view);
// Drops the game view (tests).
void DestroyMainOrvexView();
