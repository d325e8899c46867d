#pragma once

// The platform's image view: a view showing one image (none when null). Made
// with an image it takes the image's size. This platform draws nothing; the
// image is kept for whoever asks. Main thread only.

#include <utility>

#include "Platform/iOS/UIKit/Image.h"
#include "Platform/iOS/UIKit/Touch.h"

namespace ios
{
class UIImageView : public UIView
{
public:
    explicit UIImageView(UIImagePtr image)
        : UIView(image != nullptr ? image->GetWidth() : 0.0, image != nullptr ? image->GetHeight() : 0.0),
          m_Image(std::move(image))
    {
    }
    const UIImagePtr& image() const { return m_Image; }
    void setImage(UIImagePtr image) { m_Image = std::move(image); }

private:
    UIImagePtr m_Image;
};
} // namespace ios
