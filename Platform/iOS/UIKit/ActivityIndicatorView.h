#pragma once

// The platform's spinning activity indicator: a view of one of the platform's
// indicator styles that spins between startAnimating and stopAnimating. This
// platform draws nothing; the style and the spinning state are kept for
// whoever asks. Main thread only.

#include "Platform/iOS/UIKit/Touch.h"

namespace ios
{
class UIActivityIndicatorView : public UIView
{
public:
    UIActivityIndicatorView(double width, double height, int style) : UIView(width, height), m_Style(style) {}

    int Style() const { return m_Style; }
    bool IsAnimating() const { return m_Animating; }
    void startAnimating() { m_Animating = true; }
    void stopAnimating() { m_Animating = false; }

private:
    int m_Style;
    bool m_Animating = false;
};
} // namespace ios
