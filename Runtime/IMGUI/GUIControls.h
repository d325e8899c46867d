#pragma once

// The two controls the native side draws itself: the label and the button
// behind the scripts' GUI.Label and GUI.Button.

#include "Runtime/Objects/Transform/RectTransform.h"

class GUIState;
class GUIStyle;
struct GUIContentData;

namespace GUI
{
// A clickable button; true on the event that clicks it (a mouse release
// inside after a press inside, or Space with keyboard focus).
bool DoButton(GUIState& state, const Rectf& rect, const GUIContentData& content, const GUIStyle& style);
// Draws the content on repaint; its tooltip shows while the mouse is over it.
void DoLabel(GUIState& state, const Rectf& rect, const GUIContentData& content, const GUIStyle& style);
} // namespace GUI
