#pragma once

// The geometry types of style drawing and measuring.

#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Objects/Transform/RectTransform.h"

// Where text and image of a content land inside the content rectangle.
struct GUIStyle::ContentLayout
{
    Rectf imageRect;
    Rectf textRect;
    // The block holding both.
    Vector2f totalSize = Vector2f(0.0f, 0.0f);
};
