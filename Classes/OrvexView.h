#pragma once

#include "Platform/iOS/UIKit/Touch.h"

// The game view: it takes the whole screen and hands every touch event to
// the core's touch store. One instance, made when the game UI shows; main
// thread only.
class OrvexView : public ios::UIView
{
public:
    OrvexView(double width, double height) : ios::UIView(width, height) {}

    void TouchesBegan(const ios::UITouchRef* touches, int count, const ios::UIEvent& event) override;
    void TouchesMoved(const ios::UITouchRef* touches, int count, const ios::UIEvent& event) override;
    void TouchesEnded(const ios::UITouchRef* touches, int count, const ios::UIEvent& event) override;
    void TouchesCancelled(const ios::UITouchRef* touches, int count, const ios::UIEvent& event) override;
};

// Makes the game view (once) in points and makes it the store's main view.
OrvexView& CreateMainOrvexView(double width, double height);
// Null before the game UI shows.
OrvexView* GetMainOrvexView();
